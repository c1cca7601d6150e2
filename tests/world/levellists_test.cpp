// The level and visualizer lists over a temporary data folder: which files they list, in which order,
// and the names and paths they give.
#include "world/levellists.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

// Points "$$data" at a temporary folder before the test body runs, since a list scans its folder
// as it is built. The folder mapping and the devel setting are shared by the whole program, so the
// destructor puts both back.
class LevelListsTest : public ::testing::Test {
 protected:
  LevelListsTest() { GetVFS()->SetFolder("data", dir.Path()); }
  ~LevelListsTest() override {
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    devel_devel_mode_enabled.ResetToDefault();
  }

  void Files(const std::string& folder, const Names& names) {
    for (const std::string& n : names) dir.Write(folder + "/" + n, "");
  }

  testsupport::TempDir dir;
};

TEST_F(LevelListsTest, ListsMatchingExtensionsInByteOrderAndLogsThem) {
  // The extension is what follows the last dot, compared without regard to case. That drops
  // c.txt.bak, the dotless "txt" and "d." with its empty extension. In byte order a capital A (65)
  // comes before a small b (98).
  Files("levels", {"b.txt", "A.TXT", "a.lua", "c.txt.bak", "txt", "d.", "e.devel_txt"});
  testsupport::CaptureStreams cap;
  Levels levels;
  EXPECT_EQ(levels.names, (Names{"A.TXT", "b.txt"}));
  const std::string out = luatest::WithoutLineNumbers(cap.Out());
  // The entries follow "Files:" in the directory's own order.
  ASSERT_EQ(out.rfind("(N:LoadList) Files:\n", 0), 0u) << out;
  // The directory's order is not fixed, so the total length together with a search for each line
  // shows that exactly these two entries were logged.
  EXPECT_EQ(out.size(), std::string("(N:LoadList) Files:\n(N:LoadList) A.TXT\n(N:LoadList) b.txt\n").size());
  EXPECT_NE(out.find("(N:LoadList) A.TXT\n"), std::string::npos);
  EXPECT_NE(out.find("(N:LoadList) b.txt\n"), std::string::npos);
}

TEST_F(LevelListsTest, DevelLevelsOnlyInDevelModeAtConstruction) {
  Files("levels", {"2_b.devel_txt", "1_a.txt"});
  EXPECT_EQ(Levels().names, (Names{"1_a.txt"}));
  devel_devel_mode_enabled.Set(1);
  Levels devel;
  EXPECT_EQ(devel.names, (Names{"1_a.txt", "2_b.devel_txt"}));
  devel_devel_mode_enabled.Set(0);
  devel.LoadList();
  EXPECT_EQ(devel.names.size(), 2u) << "the extensions are fixed when the list is built";
}

TEST_F(LevelListsTest, VisualizersListLuaFiles) {
  Files("music_visualizers", {"02_waves.lua", "01_Bars.LUA", "notes.txt"});
  MusicVisualizers v;
  EXPECT_EQ(v.names, (Names{"01_Bars.LUA", "02_waves.lua"}));
  // The index refers to the sorted names. The folder already ends in a slash and another is added,
  // hence the double one.
  EXPECT_EQ(v.PathAt(1), "$$data/music_visualizers//02_waves.lua");
}

TEST_F(LevelListsTest, AMissingFolderListsNothing) {
  testsupport::CaptureStreams cap;
  Levels levels;
  EXPECT_TRUE(levels.names.empty());
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), "(N:LoadList) Files:\n");
}

// A list is a snapshot: a file added later appears only after LoadList, which replaces the old
// names rather than appending to them.
TEST_F(LevelListsTest, RescanSeesNewFiles) {
  Files("levels", {"b.txt"});
  Levels levels;
  Files("levels", {"a.txt"});
  EXPECT_EQ(levels.names, (Names{"b.txt"}));
  levels.LoadList();
  EXPECT_EQ(levels.names, (Names{"a.txt", "b.txt"}));
}

TEST_F(LevelListsTest, PathAtGivesTheEntryPathAndThrowsOutsideTheList) {
  Files("levels", {"03_Big_Arena.txt", "01_start.txt"});
  Levels levels;
  EXPECT_EQ(levels.EntryPath("x.txt"), "$$data/levels//x.txt");
  EXPECT_EQ(levels.PathAt(0), "$$data/levels//01_start.txt");
  EXPECT_EQ(levels.PathAt(1), "$$data/levels//03_Big_Arena.txt");
  // One below the list, one past its two entries, and far beyond: each must throw rather than
  // return a path.
  for (int index : {-1, 2, 1000}) {
    try {
      levels.PathAt(index);
      ADD_FAILURE() << index;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "vector::_M_range_check") << index;
    }
  }
}

// Underscores inside the shown part become spaces: "1_a.b_c.txt" is cut to "a.b_c" and shown as
// "a.b c". Without an underscore the text starts at the beginning. In "x.y_z" the last dot comes
// before the first underscore, so it does not end the text and "z" remains.
TEST(FileListDisplayName, ShowsTheTextBetweenFirstUnderscoreAndLastDot) {
  FileList list("$$data/levels/", {"txt"});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},     {"x_y", "y"},   {"1_a.b_c.txt", "a.b c"}, {"03_Big_Arena.txt", "Big Arena"},
      {"arena.txt", "arena"}, {"a_.txt", ""}, {"x.y_z", "z"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(list.DisplayName(name), shown) << name;
}

// The files have to exist before the first call of each function, because that call builds and
// scans the list; later calls return the same object.
TEST_F(LevelListsTest, GlobalListsAreBuiltOnceAndScanned) {
  Files("levels", {"1_a.txt"});
  Files("music_visualizers", {"1_v.lua"});
  Levels* levels = GlobLevels();
  EXPECT_EQ(levels, GlobLevels());
  EXPECT_EQ(levels->names, (Names{"1_a.txt"}));
  MusicVisualizers* visualizers = GlobMusicVisualizers();
  EXPECT_EQ(visualizers, GlobMusicVisualizers());
  EXPECT_EQ(visualizers->names, (Names{"1_v.lua"}));
}

}  // namespace
