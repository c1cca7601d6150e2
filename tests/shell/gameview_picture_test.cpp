// The built program shows the game: in a small window, once the first level's arena is built, the
// window's contents read back from the X server hold lit arena points; F2 saves a numbered screenshot
// of the configured size that shows them too; Shift+Escape ends it with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "glhelper/gl/pngloader.h"
#include "tests/shell/program_runner.h"
#include "tests/shell/program_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
// The screenshot size, other than the window's.
constexpr int kShotWidth = 120;
constexpr int kShotHeight = 72;

// Pixels of an RGB image with a channel above the threshold; -1 while the file cannot be read.
int LitInPng(const std::string& path, int threshold, PngImage* image) {
  if (!ReadPngFile(path, image)) return -1;
  int lit = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const unsigned char* p = image->pixels.get() + image->row_bytes * static_cast<size_t>(y) + 3 * x;
      if (p[0] > threshold || p[1] > threshold || p[2] > threshold) ++lit;
    }
  return lit;
}

bool WaitForCount(ChildProcess& run, const std::string& text, int count, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.05) {
    const std::string out = run.Out();
    int found = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++found;
    if (found >= count) return true;
    usleep(50000);
  }
  return false;
}

struct Picture {
  int width = 0, height = 0;
  // Pixels with a channel above the threshold.
  int lit = 0;
  int brightest = 0;
};

Picture ReadWindow(unsigned long window, int threshold) {
  const shelltest::WindowPixels pixels = shelltest::ReadWindow(window);
  Picture p;
  p.width = pixels.width;
  p.height = pixels.height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int top = pixels.Brightest(x, y);
      if (top > threshold) ++p.lit;
      if (top > p.brightest) p.brightest = top;
    }
  return p;
}

TEST(GameViewPictureTest, TheFirstLevelsArenaPointsReachTheWindow) {
  // The F2 key goes to the focused window: a display where no other test's window takes the focus.
  testsupport::PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty());
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false);
  {
    // A small arena on a black background, and a player who cannot die and fade the picture out.
    std::ofstream f(home.File(".veltrane/config.101.txt"), std::ios::app);
    f << "visual{\n  max_scene_stars=2000;\n  nebula=0;\n  global_brightness=0.01;\n}\ngame{\n  "
         "death_type=0;\n}\neditor{\n  custom_res_x="
      << kShotWidth << ";\n  custom_res_y=" << kShotHeight << ";\n}\n";
  }
  // Four fixed steps a frame, so the arena build's 800 steps pass in 200 frames.
  ChildProcess run(folder.Program(), {folder.Program(), "--nosound", "--override_dt=0.06"},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), folder.Folder());
  ASSERT_TRUE(run.WaitForOutput(":EnterLevel) entering level ", 60));
  const unsigned long window = shelltest::WindowOf(run.Pid());
  ASSERT_NE(window, 0u);
  const std::string id = std::to_string(window);
  ASSERT_EQ(std::system(("xdotool windowsize --sync " + id + " " + std::to_string(kWidth) + " " +
                         std::to_string(kHeight))
                            .c_str()),
            0);
  ASSERT_TRUE(run.WaitForOutput("resize", 30));
  // The program starts paused in the menu; Escape leaves it for the game.
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key Escape").c_str()), 0);
  ASSERT_TRUE(run.WaitForOutput(":MustRestart) ", 30));
  // Entering the level finishes the build before it; the level's own build finishes at its step 800.
  // Under the sanitizers a frame takes about a third of a second of one core: on a busy machine the
  // 200 frames can take well over two minutes.
  ASSERT_TRUE(WaitForCount(run, ":FinishAsyncUpdate) ", 2, 300));
  // The frames after the build reach the window; under load the first may come late.
  Picture picture = ReadWindow(window, 64);
  for (int tries = 0; picture.lit <= 20 && tries < 200; ++tries) {
    usleep(100000);
    picture = ReadWindow(window, 64);
  }
  EXPECT_EQ(picture.width, kWidth);
  EXPECT_EQ(picture.height, kHeight);
  EXPECT_GT(picture.lit, 20) << "brightest channel " << picture.brightest;
  EXPECT_LT(picture.lit, kWidth * kHeight) << "points and their glow, not a flooded picture";

  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key F2").c_str()), 0);
  const std::string shot = folder.Folder() + "/screenshot_0.png";
  PngImage image;
  int shot_lit = -1;
  for (double waited = 0; waited < 20 && shot_lit < 0; waited += 0.1) {
    usleep(100000);
    shot_lit = LitInPng(shot, 64, &image);
  }
  ASSERT_GE(shot_lit, 0);
  EXPECT_EQ(image.width, kShotWidth);
  EXPECT_EQ(image.height, kShotHeight);
  EXPECT_GT(shot_lit, 20);
  EXPECT_LT(shot_lit, kShotWidth * kShotHeight);

  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key shift+Escape").c_str()), 0);
  ASSERT_EQ(run.Wait(30), 0);
  const std::string out = run.Out();
  EXPECT_EQ(out.find("caught GLexception"), std::string::npos);
  EXPECT_EQ(out.find("Drawer3D::DrawInternal fail"), std::string::npos);
}

}  // namespace
