#include "controller.h"

#include "glhelper/globalsmanager.h"

void Controller::ResetMouseCenter() {
  recenter_count = kRecenterUpdates;
  last_mouse_x = kNoMousePosition;
  last_mouse_y = kNoMousePosition;
}

Controller* GlobController() {
  // An adopted object is never registered, so shut-down leaves it alone.
  static GlobalObjectHolder<Controller> holder(new Controller());
  return holder.Get();
}
