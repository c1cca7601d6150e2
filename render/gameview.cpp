#include "render/gameview.h"

namespace {

Drawer3D* current = nullptr;

}  // namespace

Drawer3D* GetGameView() {
  return current;
}

void SetGameView(Drawer3D* view) {
  current = view;
}
