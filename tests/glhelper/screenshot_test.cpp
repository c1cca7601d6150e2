/*
 * Paints known colours into a tiny hidden window, saves a screenshot and reads the PNG back to
 * compare its pixels byte by byte. The window stays open for later tests, while the temporary
 * folder behind the virtual name "screenshots" belongs to a single test.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "glhelper/baseglutils.h"
#include "glhelper/glfw27.h"
#include "glhelper/pngloader.h"
#include "glhelper/settings.h"
#include "glhelper/vfs.h"
#include "tests/support/capture.h"
// For the GL headers and the leak-check setting; the context opens its own window, so the harness
// fixture is not used.
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The program's one context with a window of 3 x 2 pixels.
class Screenshot : public testing::Test {
 protected:
  // Has to come before the window is opened in SetUp.
  static void SetUpTestSuite() { glfw27::SetHiddenWindows(true); }

  void SetUp() override {
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    if (!glfw27::Window()) {
      ctx->width = 3;
      ctx->height = 2;
      ASSERT_TRUE(ctx->OpenWindow()) << "no window: tests need an X server (xvfb-run)";
    }
    // The expected bytes fit only this size, so another size stops the test here.
    ASSERT_EQ(ctx->width, 3);
    ASSERT_EQ(ctx->height, 2);
    GetVFS()->SetFolder("screenshots", dir.Path());
  }

  // glClear obeys the scissor box, so a 1 x 1 box turns the clear into writing one pixel; y counts
  // from the bottom.
  static void Paint(int x, int y, Bytes rgb) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, 1, 1);
    glClearColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  ContextWrapper* ctx = nullptr;
  testsupport::TempDir dir;
};

TEST_F(Screenshot, WritesTheWindowUnderItsNumberedNameTopRowFirst) {
  const std::vector<Bytes> bottom = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  const std::vector<Bytes> top = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  for (int x = 0; x < 3; ++x) {
    Paint(x, 0, bottom[x]);
    Paint(x, 1, top[x]);
  }
  misc_screenshot_index.Set(7);
  testsupport::CaptureStreams cap;
  ctx->SaveScreenshot("$$screenshots/screenshot_" + std::to_string(misc_screenshot_index.Get()) + ".png");
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");

  std::string path = dir.File("screenshot_7.png");
  FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  PngImage image;
  ASSERT_TRUE(ReadPngImage(in, path, &image));
  std::fclose(in);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB);
  Bytes expected;
  // GL's row 0 is the bottom one, while the PNG starts with the top row.
  for (const auto* row : {&top, &bottom}) {
    for (const Bytes& pixel : *row) expected.insert(expected.end(), pixel.begin(), pixel.end());
  }
  // 3 x 2 pixels of 3 bytes make 18, with no padding between the 9-byte rows.
  EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 18), expected);
}

}  // namespace
