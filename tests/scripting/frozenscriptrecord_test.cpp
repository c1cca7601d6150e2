// The record of the script files that froze: the entry the orderly end writes reads back through the
// settings file, keeps its file from loading while the file is unchanged, and is forgotten once the file
// changes or the player picks it.
#include "scripting/limits/frozenscriptrecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/support/temp_dir.h"
#include "utils/paths.h"

namespace frozenscriptrecord_test {

class FrozenScriptsTest : public testing::Test {
 protected:
  void TearDown() override { misc_frozen_scripts.Set(""); }

  // The settings the orderly end writes, read back: the record so far with the file's entry after it.
  static void RecordAtTheEnd(const std::string& path) {
    char entry[8192];
    const size_t size = WriteFrozenScriptEntry(path.c_str(), entry, sizeof entry);
    ASSERT_GT(size, 0u) << path;
    const std::string text = "misc{\n  frozen_scripts=" + gu::EscapeValue(misc_frozen_scripts.Get()) +
                             std::string(entry, size) + ";\n}\n";
    std::istringstream in(text);
    ASSERT_TRUE(GetOptions().Load(in)) << text;
  }

  static bool Refused(const std::string& path, ScriptOrigin origin = ScriptOrigin::Shared) {
    std::string why;
    const bool refused = RefusedAsFrozen(path, origin, &why);
    EXPECT_EQ(why, refused ? kFrozenScriptRefused : "") << path;
    return refused;
  }

  testsupport::TempDir dir;
};

// Names with the characters the settings file and the record escape, or that the entry uses itself.
TEST_F(FrozenScriptsTest, ARecordedFileStaysUnloadedUntilItChanges) {
  const std::vector<std::string> names = {"plain.lua", "semi;colon.lua", "back\\slash.lua", "bar|in|name.lua",
                                          "blank name.lua"};
  for (const std::string& name : names) {
    dir.Write(name, "function on_game_frame() end\n");
    RecordAtTheEnd(dir.File(name));
  }
  dir.Write("other.lua", "");
  EXPECT_FALSE(Refused(dir.File("other.lua")));
  for (const std::string& name : names) EXPECT_TRUE(Refused(dir.File(name)));
  // Changed, it loads and is forgotten; the others stay recorded.
  std::ofstream(dir.File("semi;colon.lua"), std::ios::app) << "-- mended\n";
  EXPECT_FALSE(Refused(dir.File("semi;colon.lua")));
  std::vector<std::string> left;
  SplitEscapedList(misc_frozen_scripts.Get(), left);
  EXPECT_EQ(left.size(), names.size() - 1);
  for (const std::string& name : names) EXPECT_EQ(Refused(dir.File(name)), name != "semi;colon.lua") << name;
}

TEST_F(FrozenScriptsTest, ThePlayersPickLoadsItAndForgetsIt) {
  const std::string path = dir.Write("picked.lua", "");
  RecordAtTheEnd(path);
  EXPECT_FALSE(Refused(path, ScriptOrigin::ChosenByPlayer));
  EXPECT_FALSE(Refused(path));
  EXPECT_EQ(misc_frozen_scripts.Get(), "");
}

}  // namespace frozenscriptrecord_test
