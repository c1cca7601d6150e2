#include "world/controller.h"

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/oshelpers.h"

void Controller::ResetMouseCenter() {
  recenter_count = kRecenterUpdates;
  last_mouse_x = kNoMousePosition;
  last_mouse_y = kNoMousePosition;
}

Controller* GlobController() {
  // An adopted object is never registered, so shut-down leaves it alone.
  static GlobalObjectHolder<Controller> holder(new Controller());
  static bool hooked = (SetCursorCaptureHook([] { GlobController()->ResetMouseCenter(); }), true);
  (void)hooked;
  return holder.Get();
}
