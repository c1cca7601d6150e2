#include "shell/optionsfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/fs_faults.h"

namespace {

using shelltest::OptionsFolders;

// Which of the settings files present is read, and where the settings go back.
struct SearchCase {
  const char* label;
  std::vector<std::string> files;  // "data/config.101.txt", "user/config.100.txt", ...
  const char* read;                // the one read, "" for none
  const char* saved;               // "data" or "user"
};

class OptionsSearch : public OptionsFolders, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(OptionsSearch, ReadsTheFirstFoundAndSavesTo101) {
  const SearchCase& c = GetParam();
  for (const std::string& f : c.files) {
    const bool in_data = f.rfind("data/", 0) == 0;
    const std::string name = f.substr(f.find('/') + 1);
    // Each file names itself in a setting, so the value shows which was read.
    (in_data ? data : user).Write(name, "devel{\n  lua_command=" + f + ";\n}\n");
  }
  devel_lua_command.Set("none");
  testsupport::CaptureStreams capture;
  LoadOptions();
  const std::string out = capture.Out();
  const std::string read = c.read;
  if (read.empty()) {
    EXPECT_TRUE(first_run);
    EXPECT_EQ(devel_lua_command.Get(), "none");
    EXPECT_NE(out.find(":LoadOptions) Using default config\n"), std::string::npos) << out;
  } else {
    EXPECT_FALSE(first_run);
    EXPECT_EQ(devel_lua_command.Get(), read);
    const bool in_data = read.rfind("data/", 0) == 0;
    const std::string path = (in_data ? data : user).File(read.substr(read.find('/') + 1));
    EXPECT_NE(out.find(":LoadOptionsFrom) Loaded config from " + path + "\n"), std::string::npos) << out;
  }
  const std::string saved = (std::string(c.saved) == "data" ? data : user).File("config.101.txt");
  EXPECT_EQ(settings_file_path, saved);
  EXPECT_NE(out.find(":LoadOptions) Will store config in " + saved + " upon exit\n"), std::string::npos)
      << out;
}

INSTANTIATE_TEST_SUITE_P(
    OptionsFile, OptionsSearch,
    ::testing::Values(
        SearchCase{"none", {}, "", "user"},
        SearchCase{"user100", {"user/config.100.txt"}, "user/config.100.txt", "user"},
        SearchCase{
            "bothFolders101", {"data/config.101.txt", "user/config.101.txt"}, "data/config.101.txt", "data"},
        SearchCase{"higherNumberFirst",
                   {"data/config.100.txt", "user/config.101.txt"},
                   "user/config.101.txt",
                   "user"},
        SearchCase{"data100", {"data/config.100.txt", "user/config.99.txt"}, "data/config.100.txt", "data"}),
    [](const ::testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.label); });

class OptionsFileTest : public OptionsFolders {};

TEST_F(OptionsFileTest, DefaultsComeFromTheDataFolderOrTheNamedFile) {
  data.Write("default_config.txt", "devel{\n  lua_command=from_defaults;\n}\n");
  user.Write("config.101.txt", "devel{\n  save_level_index=7;\n}\n");
  testsupport::CaptureStreams capture;
  LoadOptions();
  EXPECT_EQ(devel_lua_command.Get(), "from_defaults");
  EXPECT_EQ(devel_save_level_index.Get(), 7);
  EXPECT_NE(capture.Out().find(":LoadOptions) Loading " + data.File("default_config.txt") + "\n"),
            std::string::npos);

  // A named defaults file replaces the data folder's, and the settings file is still read over it.
  SetUp();
  testsupport::TempDir elsewhere;
  const std::string named =
      elsewhere.Write("mine.txt", "devel{\n  lua_command=named;\n  save_level_index=1;\n}\n");
  load_settings_from.Set(named);
  LoadOptions();
  EXPECT_EQ(devel_lua_command.Get(), "named");
  EXPECT_EQ(devel_save_level_index.Get(), 7);
  load_settings_from.Set("");
}

TEST_F(OptionsFileTest, SaveWritesTheWholeStoreWithTheBuildNumber) {
  testsupport::CaptureStreams capture;
  LoadOptions();
  devel_lua_command.Set("saved");
  SaveOptions();
  const std::string text = Read(user.File("config.101.txt"));
  EXPECT_NE(text.find("config_file_version=133;"), std::string::npos) << text;
  EXPECT_NE(text.find("lua_command=saved;"), std::string::npos);
  EXPECT_NE(capture.Out().find(":SaveOptions) Saving options to " + user.File("config.101.txt") + "\n"),
            std::string::npos);
  // The next start reads what was saved.
  devel_lua_command.Set("changed");
  SetUp();
  LoadOptions();
  EXPECT_EQ(devel_lua_command.Get(), "saved");
}

TEST_F(OptionsFileTest, AFailedSaveKeepsThePreviousFileAndIsLogged) {
  const std::string previous = "devel{\n  lua_command=previous;\n}\n";
  user.Write("config.101.txt", previous);
  testsupport::CaptureStreams capture;
  LoadOptions();
  devel_lua_command.Set("lost?");
  {
    // A full disk: the whole store does not fit in 2048 bytes (the captured log lines do).
    testsupport::FileSizeLimit full(2048);
    SaveOptions();
  }
  EXPECT_EQ(Read(user.File("config.101.txt")), previous);
  EXPECT_NE(capture.Out().find(":SaveOptions) Options not saved, " + user.File("config.101.txt") + " kept\n"),
            std::string::npos)
      << capture.Out();
}

TEST_F(OptionsFileTest, NothingIsWrittenWithoutAPath) {
  testsupport::CaptureStreams capture;
  SaveOptions();
  EXPECT_NE(capture.Out().find(":SaveOptions) Saving options to \n"), std::string::npos);
}

// A settings file that does not read back whole is kept aside, never written over: what parsed is used,
// and the exit writes a new file beside it.
struct BrokenCase {
  const char* label;
  std::string text;
};

class BrokenSettings : public OptionsFolders, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSettings, AreKeptAsideAndWhatParsedIsUsed) {
  const std::string file = user.File("config.101.txt");
  const std::string text =
      "devel{\n  lua_command=before;\n}\n" + GetParam().text + "misc{\n  screenshot_index=5;\n}\n";
  user.Write("config.101.txt", "old broken copy");
  ASSERT_EQ(std::rename(file.c_str(), (file + ".broken").c_str()), 0);
  user.Write("config.101.txt", text);
  devel_lua_command.Set("none");
  testsupport::CaptureStreams capture;
  LoadOptions();
  EXPECT_EQ(devel_lua_command.Get(), "before");
  const std::string line = "Settings file " + file + " did not read back whole: kept as " + file +
                           ".broken.2; the settings read are used\n";
  EXPECT_NE(capture.Err().find(line), std::string::npos) << capture.Err();
  EXPECT_EQ(Read(file + ".broken.2"), text);
  EXPECT_EQ(Read(file + ".broken"), "old broken copy");
  EXPECT_EQ(settings_file_path, file);
  SaveOptions();
  EXPECT_NE(Read(file).find("lua_command=before;"), std::string::npos);
  EXPECT_EQ(Read(file + ".broken.2"), text);
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "a{";
  return text + "\n";
}

INSTANTIATE_TEST_SUITE_P(OptionsFile, BrokenSettings,
                         ::testing::Values(BrokenCase{"strayBrace", "}\n"},
                                           BrokenCase{"nested", Nested(5000)}, BrokenCase{"noName", "=5;\n"}),
                         [](const ::testing::TestParamInfo<BrokenCase>& p) {
                           return std::string(p.param.label);
                         });

// What stands in the place of a settings file, and the reason its report gives.
struct UnreadableCase {
  const char* why;
  int (*make)(const std::string& path);
};

const UnreadableCase kUnreadable[] = {
    {"Is a directory", [](const std::string& path) { return mkdir(path.c_str(), 0775); }},
    {"not a regular file", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
};

// Something else in the place of the settings file is reported, the defaults are used, and the exit
// leaves it alone.
TEST_F(OptionsFileTest, AFolderOrAPipeInPlaceOfTheFileIsReported) {
  const std::string file = user.File("config.101.txt");
  for (const UnreadableCase& c : kUnreadable) {
    SetUp();
    ASSERT_EQ(c.make(file), 0);
    devel_lua_command.Set("none");
    testsupport::CaptureStreams capture;
    LoadOptions();
    EXPECT_EQ(capture.Err(),
              "Cannot read settings file " + file + ": " + c.why + "; the defaults are used\n");
    EXPECT_NE(capture.Out().find(":LoadOptions) Will not store config in " + file +
                                 " upon exit: the file there is kept\n"),
              std::string::npos);
    EXPECT_EQ(devel_lua_command.Get(), "none");
    EXPECT_EQ(settings_file_path, "");
    SaveOptions();
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
    ASSERT_EQ(std::remove(file.c_str()), 0);
  }
}

// A named defaults file that is no regular file gets the same report; the settings file is still read.
TEST_F(OptionsFileTest, AFolderOrAPipeNamedForDefaultsIsReported) {
  testsupport::TempDir elsewhere;
  const std::string named = elsewhere.File("mine.txt");
  for (const UnreadableCase& c : kUnreadable) {
    SetUp();
    ASSERT_EQ(c.make(named), 0);
    user.Write("config.101.txt", "devel{\n  save_level_index=7;\n}\n");
    load_settings_from.Set(named);
    testsupport::CaptureStreams capture;
    LoadOptions();
    load_settings_from.Set("");
    EXPECT_EQ(capture.Err(),
              "Cannot read settings file " + named + ": " + c.why + "; the defaults are used\n");
    EXPECT_EQ(devel_save_level_index.Get(), 7);
    EXPECT_EQ(settings_file_path, user.File("config.101.txt"));
    ASSERT_EQ(std::remove(named.c_str()), 0);
  }
}

// Every setting, given hostile text, is saved and read back as it was; a name the file cannot hold is
// left out with an error line, and the rest still reads back.
TEST_F(OptionsFileTest, EverySettingReadsBackWhateverItHolds) {
  gu::StyleManager& options = GetOptions();
  std::vector<StrongPtr<gu::DataAbstract, true>> values;
  options.CollectValues("", values);
  ASSERT_GT(values.size(), 100u);
  options.SetValueFromText("}", "1");
  options.SetValueFromText("devel/a b", "1");
  for (const std::string hostile : {"}", "a;b\\c;", "{x=1;}", "//c", "/*", "\r\n\n\r", "  padded  ", "",
                                    "-1e309", "name=value;", "\\", "\t}\n}"}) {
    SCOPED_TRACE(hostile);
    for (auto& v : values) v->FromString(hostile);
    std::ostringstream first;
    testsupport::CaptureStreams capture;
    ASSERT_TRUE(options.Save(first));
    EXPECT_EQ(capture.Err(),
              "Value not saved: its name \"}\" cannot be read back\nValue not saved: its name \"a b\" cannot "
              "be read "
              "back\n");
    for (auto& v : values) v->FromString("0");
    std::istringstream in(first.str());
    ASSERT_TRUE(options.Load(in));
    std::ostringstream second;
    ASSERT_TRUE(options.Save(second));
    EXPECT_EQ(second.str(), first.str());
  }
}

}  // namespace
