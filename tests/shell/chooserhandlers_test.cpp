// The level and visualizer choosers wrap the chosen index into their lists, both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/handlers_fixture.h"

namespace {

// One write to a chooser over a list of ten entries, and what must come of it.
struct WrapCase {
  int written;
  int wrapped;
  // An index outside the list logs twice, first as written and then as wrapped, because the
  // corrected index is set in its turn. One already inside logs once.
  std::vector<int> logged;  // the values of the log lines, in order
};

class ChooserHandlersTest : public shelltest::HandlersTest {
 protected:
  // The tests overwrite the names in the global lists and write the global settings, so both are
  // restored here for whatever test runs next.
  void TearDown() override {
    HandlersTest::TearDown();
    game_arena.ResetToDefault();
    game_music_visualizer.ResetToDefault();
    GlobLevels()->LoadList();
    GlobMusicVisualizers()->LoadList();
  }

  // n entries whose shown names are "Entry 0", "Entry 1", ...
  static std::vector<std::string> Entries(int n) {
    std::vector<std::string> names;
    // Entry 3 becomes "03_Entry_3.txt"; the shown name drops the number prefix and the ending and
    // turns the underscore into a space.
    for (int i = 0; i < n; ++i)
      names.push_back("0" + std::to_string(i) + "_Entry_" + std::to_string(i) + ".txt");
    return names;
  }

  // The expected counterpart of Logged: the values {12, 2} give two lines, in that order. Both
  // handlers log the text "OnLevelChanged(", so only the function name before it tells them apart.
  static std::string Lines(const std::string& function, const std::vector<int>& values) {
    std::string lines;
    for (int v : values) lines += ":" + function + ") OnLevelChanged(" + std::to_string(v) + ")\n";
    return lines;
  }

  // The chooser's log lines in the output, without their line numbers.
  static std::string Logged(const std::string& out, const std::string& function) {
    std::string lines;
    const std::string mark = ":" + function + ") OnLevelChanged(";
    // Each hit is copied up to and including its line end. If the last line has none, npos + 1 is
    // 0 and the unsigned length becomes huge, so substr takes the rest.
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
      lines += out.substr(at, out.find('\n', at) + 1 - at);
    return lines;
  }
};

// With ten entries 12 wraps to 2 and 10 to 0. -21 leaves a remainder of -1 in C++, which plus 10
// is 9; adding 10 only once to -21 would still be negative.
const std::vector<WrapCase> kWrapCases = {
    {12, 2, {12, 2}}, {-1, 9, {-1, 9}}, {10, 0, {10, 0}}, {5, 5, {5}}, {-21, 9, {-21, 9}},
};

TEST_F(ChooserHandlersTest, TheLevelIndexWrapsIntoTheList) {
  GlobLevels()->names = Entries(10);
  game_arena.change_event.Connect(gui->mOnLevelChanged);
  for (const WrapCase& c : kWrapCases) {
    // Starts from an index other than the expected one, so the result can't be a leftover. It
    // comes before the capture to keep its own log line out of the comparison.
    game_arena.Set(c.wrapped == 0 ? 1 : 0);
    testsupport::CaptureStreams capture;
    game_arena.Set(c.written);
    const std::string out = capture.Out();
    EXPECT_EQ(game_arena.Get(), c.wrapped) << c.written;
    EXPECT_EQ(gui->mLevelName.Get(), "Entry " + std::to_string(c.wrapped)) << c.written;
    EXPECT_EQ(Logged(out, "OnLevelChanged"), Lines("OnLevelChanged", c.logged));
  }
}

TEST_F(ChooserHandlersTest, TheVisualizerIndexWrapsIntoTheList) {
  GlobMusicVisualizers()->names = Entries(10);
  game_music_visualizer.change_event.Connect(gui->mOnMusicVisualizerChanged);
  for (const WrapCase& c : kWrapCases) {
    game_music_visualizer.Set(c.wrapped == 0 ? 1 : 0);
    testsupport::CaptureStreams capture;
    game_music_visualizer.Set(c.written);
    const std::string out = capture.Out();
    EXPECT_EQ(game_music_visualizer.Get(), c.wrapped) << c.written;
    EXPECT_EQ(gui->mMusicVisualizerName.Get(), "Entry " + std::to_string(c.wrapped)) << c.written;
    EXPECT_EQ(Logged(out, "OnMusicVisualizerChanged"), Lines("OnMusicVisualizerChanged", c.logged));
  }
}

// With no entries there is nothing to wrap into, so even a negative index stays as written and the
// shown name is not touched.
TEST_F(ChooserHandlersTest, AnEmptyListLeavesTheIndexAndTheName) {
  GlobLevels()->names.clear();
  GlobMusicVisualizers()->names.clear();
  game_arena.change_event.Connect(gui->mOnLevelChanged);
  game_music_visualizer.change_event.Connect(gui->mOnMusicVisualizerChanged);
  gui->mLevelName.Set("before");
  gui->mMusicVisualizerName.Set("before");
  testsupport::CaptureStreams capture;
  game_arena.Set(7);
  // Taken before the visualizer is written, so it holds the level chooser's output alone. The
  // single 7 shows that no corrected index was set.
  const std::string out = capture.Out();
  game_music_visualizer.Set(-3);
  EXPECT_EQ(game_arena.Get(), 7);
  EXPECT_EQ(game_music_visualizer.Get(), -3);
  EXPECT_EQ(gui->mLevelName.Get(), "before");
  EXPECT_EQ(gui->mMusicVisualizerName.Get(), "before");
  EXPECT_EQ(Logged(out, "OnLevelChanged"), Lines("OnLevelChanged", {7}));
}

}  // namespace
