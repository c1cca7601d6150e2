/*
 * Keeps one unowned pointer: setting a view replaces the last, and setting null clears it.
 */
#include "render/gameview.h"

namespace {

Drawer3D* current = nullptr;

}  // namespace

bool taking_screenshot = false;

Drawer3D* GetGameView() {
  return current;
}

void SetGameView(Drawer3D* view) {
  current = view;
}
