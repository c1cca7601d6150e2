// The start-up steps that stand on their own: program folder, virtual folders, window size, the
// geometry-shader rule, the seed file, the replay start and the restart.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "arena/shapemaker.h"
#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "world/replayrecorder.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace startup_test {

// One program path as started, and the folder that AppPathOf must take from it.
struct AppPathCase {
  const char* name;
  const char* path;
};

class AppPath : public ::testing::TestWithParam<AppPathCase> {};

TEST_P(AppPath, IsTheFolderPartOrDot) {
  EXPECT_EQ(AppPathOf(GetParam().name), GetParam().path);
}

// The cut falls at the last separator of either kind: "a/b\\c" gives "a/b", where looking for '/'
// alone would give "a". A name without a separator, or one with nothing before it such as
// "/veltrane_game", gives "." and so still names a usable folder.
INSTANTIATE_TEST_SUITE_P(
    Startup, AppPath,
    ::testing::Values(AppPathCase{"/opt/game/veltrane_game", "/opt/game"}, AppPathCase{"/veltrane_game", "."},
                      AppPathCase{"veltrane_game", "."}, AppPathCase{"bin/veltrane_game", "bin"},
                      AppPathCase{"C:\\games\\veltrane_game", "C:\\games"}, AppPathCase{"a/b\\c", "a/b"}));

// The real paths of the three folders for a program folder and a HOME value.
struct FolderCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* label;
  const char* program_folder;
  // A portable run keeps user data in the program's data folder even though HOME is set.
  bool portable;
  const char* home;      // null: unset; "@": a temporary folder
  const char* userdata;  // "@" stands for the temporary folder
};

class VirtualFolders : public ::testing::TestWithParam<FolderCase> {};

// User data goes to ".veltrane" under HOME, except when the run is portable or HOME is unset or
// empty. Those three cases share the program's own data folder.
TEST_P(VirtualFolders, FollowTheProgramFolderPortableAndHome) {
  const FolderCase& c = GetParam();
  testsupport::TempDir home;
  // A std::string must not be built from a null pointer, so null becomes "" here. The call below
  // tests c.home again and passes null itself, which keeps the unset and empty cases apart.
  std::string home_value = c.home ? c.home : "";
  if (home_value == "@") home_value = home.Path();
  RegisterFolders(c.program_folder, c.portable, c.home ? home_value.c_str() : nullptr);
  std::string userdata = c.userdata;
  // rfind with position 0 is a prefix test: "@/.veltrane" becomes the temporary folder's path
  // followed by "/.veltrane".
  if (userdata.rfind("@", 0) == 0) userdata = home.Path() + userdata.substr(1);
  EXPECT_EQ(GetVFS()->Translate("$$data/x.txt"), std::string(c.program_folder) + "/data/x.txt");
  // Screenshots land in the program folder itself, with no folder of their own below it.
  EXPECT_EQ(GetVFS()->Translate("$$screenshots/s.png"), std::string(c.program_folder) + "/s.png");
  EXPECT_EQ(GetVFS()->Translate("$$userdata/config.101.txt"), userdata + "/config.101.txt");
  struct stat st;
  const bool made = stat((home.Path() + "/.veltrane").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  // The folder must exist exactly when user data goes there. The portable case has a valid HOME
  // too, so this also shows that nothing is created in a HOME that is not used.
  EXPECT_EQ(made, userdata == home.Path() + "/.veltrane");
  if (made) {
    // The mask can only be read by setting it, so the second call puts the old one back. With a
    // mask of 022 the folder's mode comes out as 0775 & ~022 = 0755.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0775u & ~static_cast<unsigned>(mask));
  }
}

INSTANTIATE_TEST_SUITE_P(Startup, VirtualFolders,
                         ::testing::Values(FolderCase{"home", "/opt/game", false, "@", "@/.veltrane"},
                                           FolderCase{"portable", "/opt/game", true, "@", "/opt/game/data"},
                                           FolderCase{"unset", "/opt/game", false, nullptr, "/opt/game/data"},
                                           FolderCase{"empty", "/opt/game", false, "", "/opt/game/data"},
                                           FolderCase{"root", ".", false, nullptr, "./data"}),
                         [](const ::testing::TestParamInfo<FolderCase>& p) {
                           return std::string(p.param.label);
                         });

// With ".veltrane" already there, registering the folders has to go on without emptying or
// replacing it, so the file written beforehand must still open.
TEST(StartupTest, AnExistingUserFolderIsKept) {
  testsupport::TempDir home;
  const std::string folder = home.File(".veltrane");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  home.Write(".veltrane/config.101.txt", "x=1;\n");
  RegisterFolders("/opt/game", false, home.Path().c_str());
  std::ifstream kept(folder + "/config.101.txt");
  EXPECT_TRUE(kept.good());
}

// Both sides must be strictly larger than 1280 x 720 for the large window. 1920 x 720 fails on its
// height and gets 1000 x 600, while 1281 x 721 just passes. A desktop size of 0 x 0 also gets the
// small window.
TEST(StartupTest, WindowSizeDependsOnTheDesktop) {
  struct Case {
    int w, h, want_w, want_h;
  };
  for (const Case& c : {Case{1280, 720, 1000, 600}, Case{1920, 720, 1000, 600}, Case{1281, 721, 1280, 720},
                        Case{1920, 1080, 1280, 720}, Case{0, 0, 1000, 600}}) {
    int w = 0, h = 0;
    WindowSizeFor(DesktopMode{c.w, c.h}, &w, &h);
    EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
  }
}

// A context of version 3.2 or 3.3 shows the two outcomes: a settings file of version 126, or -1,
// turns the setting on although 0 was loaded, while files of version 127 and 133 keep the loaded
// value. With "3.1.0 Mesa" and "2.1" the result is 0 although 1 was loaded. Text after the number
// does not matter.
TEST(StartupTest, GeometryShaderRule) {
  struct Case {
    const char* version;
    int file_version, loaded, want;
  };
  for (const Case& c : {Case{"3.1.0 Mesa", 133, 1, 0}, Case{"10.0", -1, 1, 0}, Case{"2.1", 126, 1, 0},
                        Case{"3.2.0", 126, 0, 1}, Case{"3.2.0", -1, 0, 1}, Case{"3.3", 133, 0, 0},
                        Case{"4.5 (Compatibility Profile) Mesa", 133, 1, 1}, Case{"4.1", 127, 0, 0}}) {
    EXPECT_EQ(GeometryShaderSetting(c.version, c.file_version, c.loaded), c.want) << c.version;
  }
}

// "$$data/sd.dat" fills the world's seed pool; without it the error stream says so, in these words alone,
// and the pool stays as it was.
TEST(StartupTest, TheSeedFileFillsThePoolElseItsAbsenceIsReported) {
  testsupport::TempDir data;
  // The temporary folder is still empty, so the first LoadSeeds finds no file.
  GetVFS()->SetFolder("data", data.Path());
  ShapeMaker& maker = GetWorld()->shape_maker;
  // The world is shared by the whole process, so its pool is copied here and put back at the end.
  const std::vector<uint32_t> kept = maker.seeds;
  {
    testsupport::CaptureStreams capture;
    LoadSeeds();
    EXPECT_EQ(capture.Err(), "seeds not found\n");
    EXPECT_EQ(capture.Out(), "");
  }
  EXPECT_EQ(maker.seeds, kept);

  data.Write("sd.dat", std::string("\x01\x02\x03\x04", 4));
  {
    testsupport::CaptureStreams capture;
    LoadSeeds();
    EXPECT_EQ(capture.Err(), "");
  }
  // Four bytes in the file still give a pool of full size. This is an ASSERT because the next line
  // indexes the pool.
  ASSERT_EQ(maker.seeds.size(), static_cast<size_t>(ShapeMaker::kPoolSize));
  // The file's first byte is the lowest one of the seed: 01 02 03 04 reads as 0x04030201.
  EXPECT_EQ(maker.seeds[0], 0x04030201u);
  maker.seeds = kept;
}

// "--play=FILE": a file that opens as a replay shows the game view unpaused; any other leaves the game
// as a plain start does, paused on its menu, with the reason logged.
TEST(StartupTest, APlaybackThatDoesNotStartLeavesTheGameOnItsMenu) {
  testsupport::TempDir dir;
  const std::string replay = dir.File("flight.rpl");
  // Recording and closing at once leaves a file that opens as a replay.
  GlobReplayRecorder()->RecordTo(replay.c_str());
  GlobReplayRecorder()->Close();
  // A plain open of a fifo for reading waits for a writer, and none ever comes here, so the test
  // would hang if the start-up waited on it instead of refusing it.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  const std::string text = dir.Write("notes.txt", "no replay here\n");
  struct Case {
    std::string file;
    bool plays;
    std::string log;
  };
  const std::string missing = dir.File("no_such_file");
  for (const Case& c :
       {Case{missing, false, ":PlayFrom) cannot open " + missing + ": No such file or directory\n"},
        Case{dir.File("folder"), false,
             ":PlayFrom) cannot open " + dir.File("folder") + ": Is a directory\n"},
        Case{dir.File("fifo"), false,
             ":PlayFrom) cannot open " + dir.File("fifo") + ": not a regular file\n"},
        Case{text, false, ":PlayFrom) invalid file signature\n"}, Case{replay, true, ""}}) {
    Drawer3D view;
    SetGameView(&view);
    // The state of a plain start, paused on page 1. A case that does not play has to leave both
    // values alone, and one that plays has to change both.
    view.paused = true;
    ui_pager.Set(1);
    play.Set(c.file);
    testsupport::CaptureStreams capture;
    StartReplay();
    // The mode is read before Close ends the playback.
    EXPECT_EQ(GlobReplayRecorder()->GetMode(), c.plays ? ReplayRecorder::kPlaying : ReplayRecorder::kIdle);
    GlobReplayRecorder()->Close();
    EXPECT_EQ(view.paused, !c.plays) << c.file;
    EXPECT_EQ(ui_pager.Get(), c.plays ? 0 : 1) << c.file;
    if (!c.log.empty()) {
      // Searched for rather than compared whole, because a log line begins with a source line
      // number.
      EXPECT_NE(capture.Out().find(c.log), std::string::npos) << capture.Out();
    }
    // The view dies at the end of this pass, so the global pointer to it has to go first.
    SetGameView(nullptr);
  }
  play.Set("");
  ui_pager.Set(1);
}

// Runs RestartProgram in a child and returns what the exec helper printed (its argc and arguments),
// or what the child logged when the restart failed, with its exit status.
struct ChildResult {
  // The exit status, or -1 when the child did not exit normally, for instance when a signal ended
  // it.
  int status;
  std::string out;
};

static ChildResult RestartInChild(const std::vector<std::string>& argv, const std::string& name,
                                  const char* self_exe) {
  testsupport::TempDir dir;
  const std::string out = dir.File("out");
  // A successful restart replaces the whole process, so it runs in a child. The child leaves
  // through exec or _exit, neither of which runs destructors, so its copy of dir does not delete
  // the folder that the parent still reads.
  pid_t pid = fork();
  if (pid == 0) {
    // The redirected output stays open across exec, so what the new program prints lands in the
    // same file.
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (!f) _exit(100);
    app_name = name;
    // exec wants writable, null-terminated pointers. They point into copy, which must therefore
    // outlive ptrs and not change after they are taken.
    std::vector<std::string> copy = argv;
    std::vector<char*> ptrs;
    for (std::string& s : copy) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    RestartProgram(ptrs.data(), self_exe);
    // Reached only when the restart failed. _exit does not flush stdio buffers, so without this
    // the logged reason would be lost. Status 42 then tells the parent that RestartProgram
    // returned.
    std::fflush(stdout);
    _exit(42);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  std::ifstream in(out);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// The other two candidates do not exist, so the helper's exit status 3 shows that the path in the
// first argument was run. The argument with a space must arrive as one, which the printed count of
// 3 confirms.
TEST(StartupTest, RestartRunsThePathGivenWithTheSameArguments) {
  const ChildResult r =
      RestartInChild({VELTRANE_EXEC_HELPER, "--play=a b.rec", "--nosound"}, "/nowhere", "/nowhere/self");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, std::string("3\n") + VELTRANE_EXEC_HELPER + "\n--play=a b.rec\n--nosound\n");
}

// A bare name was found through PATH: the running program's own file restarts, else app_name; the
// name the process was started with reaches the new one unchanged.
TEST(StartupTest, RestartOfAProgramFoundThroughPath) {
  // The helper is given first as the program's own file and then as app_name, each time with the
  // other one missing. The printed first argument stays "veltrane_game" in both, not the path that
  // was run.
  const ChildResult own = RestartInChild({"veltrane_game", "--x=1"}, "/nowhere", VELTRANE_EXEC_HELPER);
  EXPECT_EQ(own.status, 3);
  EXPECT_EQ(own.out, "2\nveltrane_game\n--x=1\n");
  const ChildResult named = RestartInChild({"veltrane_game", "--x=1"}, VELTRANE_EXEC_HELPER, "/nowhere/self");
  EXPECT_EQ(named.status, 3);
  EXPECT_EQ(named.out, "2\nveltrane_game\n--x=1\n");
}

TEST(StartupTest, AFailedRestartIsLoggedAndReturns) {
  const ChildResult r =
      RestartInChild({"/nowhere/veltrane_game", "--x=1"}, "/nowhere/either", "/nowhere/self");
  EXPECT_EQ(r.status, 42);
  EXPECT_NE(r.out.find("RestartProgram) restart failed: No such file or directory"), std::string::npos)
      << r.out;
}

}  // namespace startup_test
