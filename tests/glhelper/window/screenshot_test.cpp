#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/pngloader.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "tests/support/capture.h"
// For the GL headers and the leak-check setting; the context opens its own window, so the harness
// fixture is not used.
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The program's one context, with a window of 3 x 2 pixels.
TEST(Screenshot, WritesTheWindowUnderItsNumberedNameTopRowFirst) {
  glfw27::SetHiddenWindows(true);
  ContextWrapper* ctx = GetContextWrapper();
  ctx->width = 3;
  ctx->height = 2;
  // The window opens once a process: the test run again finds it open.
  if (!glfw27::WindowOpened()) {
    ASSERT_TRUE(ctx->OpenWindow()) << "no window: tests need an X server (xvfb-run)";
  }
  ASSERT_EQ(ctx->width, 3);
  ASSERT_EQ(ctx->height, 2);
  testsupport::TempDir dir;
  GetVFS()->SetFolder("screenshots", dir.Path());

  // GL rows bottom first.
  const Bytes gl_rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255};
  glDisable(GL_DEPTH_TEST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glRasterPos2f(-1, -1);
  glDrawPixels(3, 2, GL_RGB, GL_UNSIGNED_BYTE, gl_rows.data());

  testsupport::CaptureStreams cap;
  ctx->SaveScreenshot("$$screenshots/screenshot_7.png");
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");

  PngImage image;
  ASSERT_TRUE(ReadPngFile(dir.File("screenshot_7.png"), &image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 18),
            (Bytes{255, 255, 0, 0, 255, 255, 255, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

}  // namespace
