// Screenshot and level file names over a temporary program folder, and the screenshot of one frame drawn
// without the menu.
#include "shell/screenshots.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/pngloader.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the caller's size check turns into a failure.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One row checks two independent things: the screenshot fields belong together, and so do
// level_index and level_path.
struct NameCase {
  const char* name;
  int screenshot_index;
  std::vector<const char*> present;  // screenshot files in the program folder
  int free_index;                    // misc/screenshot_index after FindFreeScreenshotIndex
  const char* screenshot_path;       // ScreenshotPath before the search
  int level_index;
  const char* level_path;
};

class ScreenshotsNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScreenshotsNames, PathsAndTheNextFreeIndex) {
  const NameCase& c = GetParam();
  testsupport::TempDir program_folder;
  // The folder is new for each row, so the files of one row cannot take numbers in the next.
  GetVFS()->SetFolder("screenshots", program_folder.Path());
  // Only the names matter to the search; the content is not an image.
  for (const char* file : c.present) program_folder.Write(file, "png");
  misc_screenshot_index.Set(c.screenshot_index);
  devel_save_level_index.Set(c.level_index);
  // Both paths are read before the search, which may move the index that the screenshot path is
  // built from: TwoTaken expects screenshot_0.png here and index 2 afterwards.
  EXPECT_EQ(ScreenshotPath(), c.screenshot_path);
  EXPECT_EQ(DevelLevelPath(), c.level_path);
  FindFreeScreenshotIndex();
  EXPECT_EQ(misc_screenshot_index.Get(), c.free_index);
  // The settings outlive the test, so they go back to their defaults. The checks above are
  // EXPECTs, not ASSERTs, so a failed one still gets here.
  misc_screenshot_index.ResetToDefault();
  devel_save_level_index.ResetToDefault();
}

// The search climbs from the setting's own index to the first number without a file: from 7, with
// 7 and 8 taken, it gives 9 although 0 to 6 are free. Level numbers are filled with zeros to three
// digits, so 7 becomes 007, while 1234 keeps its four. The smallest int is written as -2147483647
// - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Screenshots, ScreenshotsNames,
    ::testing::Values(NameCase{"NoFiles",
                               0,
                               {},
                               0,
                               "$$screenshots/screenshot_0.png",
                               0,
                               "$$screenshots/devel_levels/level_000.txt"},
                      NameCase{"TwoTaken",
                               0,
                               {"screenshot_0.png", "screenshot_1.png"},
                               2,
                               "$$screenshots/screenshot_0.png",
                               7,
                               "$$screenshots/devel_levels/level_007.txt"},
                      NameCase{"GapAtTheIndexStays",
                               0,
                               {"screenshot_1.png"},
                               0,
                               "$$screenshots/screenshot_0.png",
                               42,
                               "$$screenshots/devel_levels/level_042.txt"},
                      NameCase{"GapBelowIsNotReused",
                               7,
                               {"screenshot_7.png", "screenshot_8.png"},
                               9,
                               "$$screenshots/screenshot_7.png",
                               1234,
                               "$$screenshots/devel_levels/level_1234.txt"},
                      NameCase{"NeverLowered",
                               12,
                               {"screenshot_0.png"},
                               12,
                               "$$screenshots/screenshot_12.png",
                               100,
                               "$$screenshots/devel_levels/level_100.txt"},
                      NameCase{"NoZeroFillInScreenshots",
                               5,
                               {"screenshot_005.png"},
                               5,
                               "$$screenshots/screenshot_5.png",
                               5,
                               "$$screenshots/devel_levels/level_005.txt"},
                      // The last number of the setting's range is written over.
                      NameCase{"EndOfTheRangeTaken",
                               2147483645,
                               {"screenshot_2147483645.png", "screenshot_2147483646.png"},
                               2147483646,
                               "$$screenshots/screenshot_2147483645.png",
                               -2147483647 - 1,
                               "$$screenshots/devel_levels/level_-2147483648.txt"}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

// A window of 4 x 3 pixels; the frame is red in the game view and blue with the menu shown.
class TakeScreenshotTest : public ::testing::Test {
 protected:
  // The first test opens the window and loads the GL functions; a later one in the same process
  // finds it open and skips both. If an ASSERT fails here, the test body does not run, but
  // TearDown does.
  void SetUp() override {
    glfw27::SetHiddenWindows(true);
    context = GetContextWrapper();
    if (!glfw27::WindowOpened()) {
      testsupport::CaptureStreams quiet;
      context->width = 4;
      context->height = 3;
      ASSERT_TRUE(context->OpenWindow()) << "no display";
      glewExperimental = GL_TRUE;
      ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
    }
    // Each test has its own folder, so the name is pointed at it anew.
    GetVFS()->SetFolder("screenshots", dir.Path());
    context->show_fps = false;
    context->draw_screen_event.Connect(mOnDrawScreen);
  }
  // Leaves the menu page selected even after a failed test, as the setting is shared by the whole
  // program.
  void TearDown() override { ui_pager.Set(1); }

  // Notes the page and the flag while the frame is being drawn, since the test finds both changed
  // back once TakeScreenshot returns. The clear colour depends on the page, so the saved pixels
  // also tell which page was drawn.
  void OnDrawScreen(ContextWrapper*) {
    ++draws;
    modes.push_back(ui_pager.Get());
    flags.push_back(taking_screenshot);
    if (ui_pager.Get() == 0) {
      glClearColor(1, 0, 0, 1);
    } else {
      glClearColor(0, 0, 1, 1);
    }
    glClear(GL_COLOR_BUFFER_BIT);
  }

  ContextWrapper* context = nullptr;
  testsupport::TempDir dir;
  int draws = 0;
  std::vector<int> modes;
  std::vector<bool> flags;
  // Declared last and so destroyed first, before the vectors its handler fills.
  EventReceiverFunc<TakeScreenshotTest, ContextWrapper*, &TakeScreenshotTest::OnDrawScreen> mOnDrawScreen{
      this};
};

TEST_F(TakeScreenshotTest, DrawsTheGameViewWithoutTheMenuAndRestoresTheMode) {
  // Starting from the menu page gives the checks their meaning: the 0 in modes and the 1
  // afterwards can only come from a switch and a switch back.
  ui_pager.Set(1);
  TakeScreenshot("$$screenshots/shot.png");
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(modes, std::vector<int>{0});
  EXPECT_EQ(flags, std::vector<bool>{true});
  EXPECT_FALSE(taking_screenshot);
  EXPECT_EQ(ui_pager.Get(), 1);

  PngImage image;
  // Reading through the real folder also shows that the $$screenshots prefix led there.
  ASSERT_TRUE(ReadPngFile(dir.File("shot.png"), &image));
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB);
  // The header's bit depth and colour type: 8-bit RGB.
  const std::string png = ReadBytes(dir.File("shot.png"));
  // Ahead of the two bytes stand the signature (8), the chunk's length and type (4 + 4) and the
  // width and height (4 + 4), 24 in all. They are bytes 24 and 25, so the file must be longer than
  // that.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png.substr(24, 2), std::string("\x08\x02", 2));
  ASSERT_EQ(image.width, context->width);
  ASSERT_EQ(image.height, context->height);
  const size_t bytes = static_cast<size_t>(image.width * image.height * 3);
  std::vector<uint8_t> red;
  // One red triple for each pixel: 4 x 3 pixels make 36 bytes. A frame drawn with the menu page
  // would hold 0, 0, 255 instead.
  for (size_t i = 0; i < bytes; i += 3) red.insert(red.end(), {255, 0, 0});
  EXPECT_EQ(std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + bytes), red);
}

TEST_F(TakeScreenshotTest, NumberedScreenshotTakesTheNextFreeNumberAndAdvances) {
  dir.Write("screenshot_3.png", "taken");
  misc_screenshot_index.Set(3);
  // From index 3, whose file exists, the search moves to 4, the image is saved under that number,
  // and the setting ends at 5, ready for the next one.
  TakeNumberedScreenshot();
  EXPECT_EQ(misc_screenshot_index.Get(), 5);
  PngImage image;
  EXPECT_TRUE(ReadPngFile(dir.File("screenshot_4.png"), &image));
  // Unlike TakeScreenshot, this path saves without raising the draw event.
  EXPECT_EQ(draws, 0);
}

}  // namespace
