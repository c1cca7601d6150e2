#include "render/gameview.h"

#include "render/drawer3d.h"
#include "settings/settings.h"
#include "shell/videomode.h"

namespace {

Drawer3D* current = nullptr;

}  // namespace

Drawer3D* GetGameView() {
  return current;
}

void SetGameView(Drawer3D* view) {
  current = view;
}

void ReturnToGame(Drawer3D* view) {
  LeaveMenu();
  if (!view) return;
  view->paused = ui_pager.Get() != 0;
  if (!view->paused) view->SetFocus();
}
