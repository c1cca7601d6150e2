/*
 * Keeps one flag that starts true and holds the last value set.
 */
#include "render/gameviewfocus.h"

namespace {

bool focus = true;

}  // namespace

bool GameViewHasFocus() {
  return focus;
}

void SetGameViewFocus(bool f) {
  focus = f;
}
