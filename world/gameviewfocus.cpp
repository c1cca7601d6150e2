/*
 * Holds one program-wide flag that the setter overwrites.
 */
#include "world/gameviewfocus.h"

namespace {

bool focus = true;

}  // namespace

bool GameViewHasFocus() {
  return focus;
}

void SetGameViewFocus(bool f) {
  focus = f;
}
