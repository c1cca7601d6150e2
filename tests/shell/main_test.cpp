// The built program's start-up switches and fatal argument vectors, run without a display: the early
// paths need none, and later ones end where the window would open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/temp_dir.h"

namespace main_test {

using shelltest::ChildProcess;
using shelltest::GameEnvironment;
using shelltest::GameProgram;

constexpr double kTimeout = 60;
const char kProgram[] = "@";  // stands for the program's path in a case's argument vector

// What main logged from its command-line line on, without the log prefixes of main's own lines.
static std::string FromCommandLine(const std::string& out) {
  const std::string mark = ":main) command line: ";
  const size_t at = out.find(mark);
  if (at == std::string::npos) return "<no command line>";
  return out.substr(at + 7);
}

struct SwitchCase {
  const char* name;
  std::vector<std::string> argv;
  int status;
  // Standard output from "command line: " on.
  const char* out_from_command_line;
  const char* err;
};

static std::vector<std::string> Expand(const std::vector<std::string>& argv) {
  std::vector<std::string> out;
  for (const std::string& a : argv) out.push_back(a == kProgram ? GameProgram() : a);
  return out;
}

static std::string ExpandText(std::string text) {
  for (size_t at; (at = text.find(kProgram)) != std::string::npos;) text.replace(at, 1, GameProgram());
  return text;
}

class MainStartSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(MainStartSwitches, ExactStreamsAndStatus) {
  const SwitchCase& c = GetParam();
  testsupport::TempDir cwd;
  ChildProcess run(GameProgram(), Expand(c.argv), GameEnvironment(""), cwd.Path());
  ASSERT_EQ(run.Wait(kTimeout), c.status);
  EXPECT_EQ(run.Err(), ExpandText(c.err));
  EXPECT_EQ(FromCommandLine(run.Out()), ExpandText(c.out_from_command_line));
}

INSTANTIATE_TEST_SUITE_P(
    Main, MainStartSwitches,
    ::testing::Values(
        SwitchCase{
            "VersionId", {kProgram, "--print_version_id"}, 0, "command line: @ --print_version_id \n133", ""},
        SwitchCase{"VersionIdWithMoreArguments",
                   {kProgram, "--print_version_id", "--nosound", "--x=1"},
                   0,
                   "command line: @ --print_version_id --nosound --x=1 \n133",
                   ""},
        SwitchCase{"EmptyBinaryName", {""}, 1, "command line:  \n", "app_name=\nfatal: Empty binary name\n"}),
    [](const ::testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.name); });

// Linux since 5.18 hands an empty argument vector over as one empty program name.
TEST(StartSwitchesTests, AnEmptyArgumentVectorIsFatal) {
  testsupport::TempDir cwd;
  ChildProcess run(GameProgram(), {}, GameEnvironment(""), cwd.Path());
  ASSERT_EQ(run.Wait(kTimeout), 1);
  EXPECT_THAT(run.Err(),
              ::testing::AnyOf("fatal: No binary name\n", "app_name=\nfatal: Empty binary name\n"));
}

TEST(StartSwitchesTests, RunTheSelfTestsAndPrintTheNetworkSettingsBeforeTheVersion) {
  testsupport::TempDir cwd;
  ChildProcess run(GameProgram(),
                   {GameProgram(), "--print_version_id", "--tests", "--connect_host=example.net"},
                   GameEnvironment(""), cwd.Path());
  ASSERT_EQ(run.Wait(kTimeout), 0) << run.Err();
  const std::string out = run.Out();
  EXPECT_NE(out.find("AudioAnalyzer::Validate() energy (must be close to 1) : "), std::string::npos);
  const std::string tail = "listening on: 7779\nconnecting to: example.net\nport: 7779\n133";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// The self-test runs the user's test.lua of the working folder, which lies outside the data folder (not
// even registered yet when the self-tests run). It reads foofunc's two results the last one first.
TEST(StartSwitchesTests, TheSelfTestRunsTestLuaOfTheWorkingFolder) {
  testsupport::TempDir cwd;
  cwd.Write("test.lua", "function foofunc() return 'A', 'B' end\n");
  ChildProcess run(GameProgram(), {GameProgram(), "--print_version_id", "--tests"}, GameEnvironment(""),
                   cwd.Path());
  ASSERT_EQ(run.Wait(kTimeout), 0) << run.Err();
  std::vector<std::string> results;
  std::istringstream out(run.Out());
  for (std::string line; std::getline(out, line);) {
    const size_t at = line.find(":TestLua) result: ");
    if (at == std::string::npos) continue;
    // The prefix's line number is the logging line's own: "(" digits.
    EXPECT_EQ(line.find_first_not_of("0123456789", 1), at) << line;
    results.push_back(line[0] + std::string("N") + line.substr(at));
  }
  EXPECT_EQ(results, std::vector<std::string>(2, "(N:TestLua) result: 'B', 'A'")) << run.Out();
  EXPECT_EQ(run.Out().find("Error 6 loading lua file 'test.lua'"), std::string::npos) << run.Out();
}

TEST(StartSwitchesTests, VersionIdAsTheThirdArgumentDoesNothing) {
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  ChildProcess run(folder.Program(), {folder.Program(), "--nosound", "--print_version_id"},
                   GameEnvironment(home.Path()), home.Path());
  // Start-up goes on up to the window, which cannot open without a display.
  ASSERT_EQ(run.Wait(kTimeout), 1);
  EXPECT_EQ(run.Out().find("\n133"), std::string::npos);
  EXPECT_NE(run.Out().find("Unable to create OpenGL window!"), std::string::npos);
}

TEST(StartSwitchesTests, MkseedsThatCannotWriteSaysSoAndFails) {
  testsupport::TempDir cwd;
  ASSERT_EQ(mkdir(cwd.File("sd.dat").c_str(), 0755), 0);
  ChildProcess run(GameProgram(), {GameProgram(), "--mkseeds"}, GameEnvironment(""), cwd.Path());
  ASSERT_EQ(run.Wait(kTimeout), 1);
  const std::string err = run.Err();
  const std::string last = "could not write sd.dat\n";
  ASSERT_GE(err.size(), last.size());
  EXPECT_EQ(err.substr(err.size() - last.size()), last);
}

// The classes register before main in one fixed order: the world's first, then the bots'.
TEST(StartSwitchesTests, TheClassesRegisterInTheirFixedOrder) {
  testsupport::TempDir cwd;
  ChildProcess run(GameProgram(), {GameProgram(), "--print_version_id"}, GameEnvironment(""), cwd.Path());
  ASSERT_EQ(run.Wait(kTimeout), 0) << run.Err();
  std::vector<std::string> lines;
  std::istringstream out(run.Out());
  for (std::string line; std::getline(out, line);) {
    const size_t at = line.find(":Register) Reg '");
    if (at != std::string::npos) lines.push_back(line.substr(at + 11));
  }
  const std::vector<std::string> classes = {
      "GameObject",    "RotatableObject", "SoundObject",    "FireworkFragment", "Player",
      "Chaser",        "BonusPod",        "SimpleBonusPod", "BouncyBall",       "AcceleratorSegment",
      "Flower",        "AgileAttacker",   "Chewer",         "Fighter",          "LevelPortal",
      "LevelPortal2",  "LevelPortalExit", "Meteorites",     "MusicWaveSource",  "Snowflake",
      "TextBillboard", "ChristmasTree"};
  std::vector<std::string> expected;
  for (size_t i = 0; i < classes.size(); ++i)
    expected.push_back("Reg '" + classes[i] + "' = " + std::to_string(i + 1));
  EXPECT_EQ(lines, expected);
}

// Where a run keeps its settings: the per-user folder, or with "--portable" (in any position, also as
// the program's name) or without a usable HOME the program's data folder.
struct FolderCase {
  const char* name;
  bool portable_name;
  std::vector<std::string> extra_args;
  const char* home;  // "@" for a temporary folder, "" for an empty HOME
  bool in_user_folder;
};

class SettingsFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SettingsFolder, FollowsPortableAndHome) {
  const FolderCase& c = GetParam();
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  std::string program = folder.Program();
  std::vector<std::string> argv = {program};
  if (c.portable_name) {
    // Started as "--portable" from its own folder.
    program = folder.Folder() + "/--portable";
    ASSERT_EQ(rename(folder.Program().c_str(), program.c_str()), 0);
    argv = {"--portable"};
  }
  argv.insert(argv.end(), c.extra_args.begin(), c.extra_args.end());
  std::vector<std::string> env = GameEnvironment("");
  if (std::string(c.home) == "@") env.push_back("HOME=" + home.Path());
  if (std::string(c.home) == "") env.push_back("HOME=");
  ChildProcess run(program, argv, env, c.portable_name ? folder.Folder() : home.Path());
  ASSERT_EQ(run.Wait(kTimeout), 1);
  const std::string store = c.in_user_folder ? home.Path() + "/.veltrane" : folder.Data();
  EXPECT_NE(run.Out().find("Will store config in " + store + "/config.101.txt upon exit\n"),
            std::string::npos)
      << run.Out();
  // The window failed: the process ends at the fatal line, and the lock file stays for the next start.
  const std::string out = run.Out();
  const std::string fatal = "and reboot. Exiting.\n";
  ASSERT_GE(out.size(), fatal.size());
  EXPECT_EQ(out.substr(out.size() - fatal.size()), fatal);
  std::ifstream lock(store + "/config.101.txt.lock");
  EXPECT_TRUE(lock.good());
}

INSTANTIATE_TEST_SUITE_P(
    Main, SettingsFolder,
    ::testing::Values(FolderCase{"UserFolder", false, {"--nosound"}, "@", true},
                      FolderCase{"PortableLast", false, {"--nosound", "--portable"}, "@", false},
                      FolderCase{"PortableAsProgramName", true, {}, "@", false},
                      FolderCase{"HomeEmpty", false, {}, "", false}),
    [](const ::testing::TestParamInfo<FolderCase>& p) { return std::string(p.param.name); });

}  // namespace main_test
