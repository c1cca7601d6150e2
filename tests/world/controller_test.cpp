#include "world/controller.h"

#include <gtest/gtest.h>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/oshelpers.h"

namespace {

TEST(Controller, OneForTheProcessTrackingTheNextPointerPositions) {
  Controller* c = GlobController();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, GlobController());
  EXPECT_EQ(c->recenter_count, 3);
  EXPECT_EQ(c->last_mouse_x, -1000000);
  EXPECT_EQ(c->last_mouse_y, -1000000);

  c->recenter_count = 0;
  c->last_mouse_x = 12;
  c->last_mouse_y = 34;
  c->ResetMouseCenter();
  EXPECT_EQ(c->recenter_count, 3);
  EXPECT_EQ(c->last_mouse_x, -1000000);
  EXPECT_EQ(c->last_mouse_y, -1000000);
}

TEST(Controller, OutlivesTheShutDownOfProgramWideObjects) {
  Controller* c = GlobController();
  DestroyGlobals__();
  EXPECT_EQ(GlobController(), c);
  c->ResetMouseCenter();
}

TEST(Controller, CapturingThePointerResetsTheTracking) {
  Controller* c = GlobController();
  c->recenter_count = 0;
  c->last_mouse_x = 5;
  c->last_mouse_y = 6;
  HideCursor();
  EXPECT_EQ(c->recenter_count, 3);
  EXPECT_EQ(c->last_mouse_x, -1000000);
  EXPECT_EQ(c->last_mouse_y, -1000000);
}

}  // namespace
