// A game view over a level list, with the Lua frame hooks counting frames, drawn as the widget tree
// draws it.
#pragma once

#include <filesystem>
#include <string>

#include "glhelper/gu/gu_manager.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/world/level_fixture.h"

namespace viewtest {

using worldtest::kNoteHooks;

// The frame hooks record their numbers in Lua globals.
constexpr const char* kFrameHooks = R"(
frames = 0
function on_pre_draw(dt, w) pre_dt = dt; pre_w = w end
function on_screen_frame(dt, w) frames = frames + 1; screen_dt = dt; screen_w = w; screen_paused = game_paused end
)";

class ViewFrameTest : public worldtest::LevelListTest {
 protected:
  void SetUp() override {
    LevelListTest::SetUp();
    // The program's shaders and pictures are made once, by the first frame that draws with them: from
    // the shipped files, as in the game, whichever test of the program draws first.
    for (const auto& file : std::filesystem::directory_iterator(VELTRANE_SOURCE_DIR "/data")) {
      const std::filesystem::path kind = file.path().extension();
      if (kind == ".glsl" || kind == ".png")
        std::filesystem::create_symlink(file, dir.File(file.path().filename()));
    }
    dir.Write("main.lua", std::string(kNoteHooks) + kFrameHooks);
    ui_pager.Set(1);
    editor_game_mode.Set(0);
    game_mode_button.Set(1);
    hud_hide_level.Set(0);
    show_radar.Set(1);
    testsupport::CaptureStreams cap;
    view = StrongPtr<Drawer3D>(new Drawer3D(manager));
    out = cap.Out();
  }

  void TearDown() override {
    view = nullptr;
    ui_pager.Set(1);
    editor_game_mode.Set(0);
    game_mode_button.Set(1);
    hud_hide_level.Set(0);
    show_radar.Set(1);
    dont_hide_mouse.Set(0);
    LevelListTest::TearDown();
  }

  // A frame drawn by the widget tree at the given size.
  void Frame(double w = kWidth, double h = kHeight, bool update = true) {
    gu::DrawParams p;
    p.size = {w, h};
    p.clip_low = {-1e20, -1e20};
    p.clip_high = {1e20, 1e20};
    p.draw_flag = gu::DrawParams::kDraw;
    view->Draw(p, update);
  }

  double Number(const std::string& expression) { return std::stod(Eval(expression)); }

  // The cursor lines of a capture.
  static std::string CursorLines(const std::string& text) {
    std::string lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(at, end - at);
      if (line.find("Cursor()") != std::string::npos) lines += luatest::WithoutLineNumbers(line);
      at = end;
    }
    return lines;
  }

  gu::UIManager manager;
  StrongPtr<Drawer3D> view;
  std::string out;
};

}  // namespace viewtest
