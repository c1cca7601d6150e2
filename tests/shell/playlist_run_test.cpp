// The built program started with a playlist no start can afford: a 256 MiB binary file set as the
// playlist, the images a frozen level saved under playlist names and set as the playlist, and settings
// holding a 60 MB playlist value. Each start reaches its menu, names what it refused, and quits with the
// play queue's setting within its bound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/playlistnode.h"
#include "glhelper/config/stylemanager.h"
#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"
#include "utils/paths.h"

namespace playlist_run_test {

using shelltest::ChildProcess;

static std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A level that saves six images named as playlists, sets them as the playlist and freezes in its next
// call, so the orderly end saves the settings with that playlist.
const char kBombLevel[] = R"(
local fb = TextureFramebuffer:new(64, 64, false, 6407, 6407, 5121)
fb:BindFB() gl.ClearColor(0.3, 0.2, 0.1, 1) gl.Clear(gl.COLOR_BUFFER_BIT) BindScreenFB()
local list = ''
for i = 1, 6 do
  fb:SaveImage('bomb' .. i .. '.m3u')
  list = list .. '$$userdata/script_images/bomb' .. i .. '.m3u;'
end
SetOption('music/playlist', list)
function on_screen_frame() endless_call_for_tests() end
)";

class PlaylistRunTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(display.Name().empty()); }

  struct Start {
    testsupport::TempDir home;
    std::unique_ptr<ChildProcess> run;
    std::string Settings() const { return home.File(".veltrane/config.101.txt"); }
  };

  // Starts the program in a HOME whose settings hold the playlist value (escaped as the file holds it).
  std::unique_ptr<Start> StartWith(const std::string& playlist, const std::vector<std::string>& extra = {}) {
    auto start = std::make_unique<Start>();
    shelltest::WriteDisplaySettings(
        start->home, false,
        playlist.empty() ? "" : "music{\n  playlist=" + gu::EscapeValue(playlist) + ";\n}\n");
    mkdir(start->home.File(".local").c_str(), 0755);
    mkdir(start->home.File(".local/share").c_str(), 0755);
    std::vector<std::string> env = shelltest::DisplayEnvironment();
    env.insert(env.end(), extra.begin(), extra.end());
    start->run = std::make_unique<ChildProcess>(
        folder.Program(), std::vector<std::string>{folder.Program(), "--nosound"},
        shelltest::GameEnvironment(start->home.Path(), env), start->home.Path());
    return start;
  }

  // The menu shows within the time a usable start takes even beside busy processes (unbounded, these
  // starts took minutes or ended in an abort), the refusal is named, and the quit saves a playlist
  // within its bound.
  void ExpectMenuAndBoundedSave(ChildProcess& run, const std::string& settings, const std::string& refusal) {
    ASSERT_TRUE(run.WaitForOutput("\nalign_draw_calls=", 120)) << "no menu";
    EXPECT_NE(run.Err().find(refusal), std::string::npos) << refusal << "\n" << run.Err();
    const std::string pid = std::to_string(run.Pid());
    ASSERT_EQ(std::system((testsupport::FocusWindow("--pid " + pid) + " key shift+Escape").c_str()), 0);
    ASSERT_EQ(run.Wait(60), 0);
    gu::StyleManager saved;
    std::istringstream in(Read(settings));
    ASSERT_TRUE(saved.Load(in));
    StrongPtr<gu::DataAbstract, true> value = saved.GetValueAtPath("music/playlist");
    ASSERT_TRUE(value);
    EXPECT_LE(value->ToString().size(), gu::PlaylistNode::kMaxSavedText);
  }

  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder;
};

TEST_F(PlaylistRunTest, NoPlaylistStopsAStart) {
  // A binary file of 256 MiB set as the playlist.
  testsupport::TempDir files;
  const std::string big = files.Write("big.m3u", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  ASSERT_EQ(truncate(big.c_str(), off_t{256} << 20), 0);
  std::unique_ptr<Start> binary = StartWith(big + ";");
  // Settings holding a 60 MB playlist value (the settings file's own limit is 64 MiB).
  const std::string entry = "/music/" + std::string(100, 't') + ".ogg;";
  std::string value;
  while (value.size() < (size_t{60} << 20)) value += entry;
  std::unique_ptr<Start> huge = StartWith(value);
  ExpectMenuAndBoundedSave(*binary->run, binary->Settings(), "M3U: " + big + " is not a playlist: ");
  ExpectMenuAndBoundedSave(*huge->run, huge->Settings(),
                           "Play queue: music/playlist holds " + std::to_string(value.size()) +
                               " bytes; only the entries within its first 1048576 are queued\n");
}

// A frozen level saved images named as playlists and set them as the playlist; the orderly end saved
// the settings. The next start names each and reaches the menu.
TEST_F(PlaylistRunTest, ImagesSetAsThePlaylistStopNoStart) {
#if !VELTRANE_TEST_SEAMS
  FAIL() << "the program has no test seams: configure the build with -DVELTRANE_TEST_SEAMS=ON";
#endif
  shelltest::WriteLevel(folder.Data(), "00_Bombs.txt", "00_bombs.lua", kBombLevel);
  std::unique_ptr<Start> first = StartWith(
      "", {"VELTRANE_TEST_CALL_SECONDS=1", "VELTRANE_TEST_UNSTOPPABLE_CALL=endless_call_for_tests"});
  ASSERT_EQ(first->run->Wait(90), 3);
  ASSERT_NE(Read(first->Settings()).find("bomb6.m3u"), std::string::npos) << Read(first->Settings());
  ChildProcess next(folder.Program(), {folder.Program(), "--nosound"},
                    shelltest::GameEnvironment(first->home.Path(), shelltest::DisplayEnvironment()),
                    first->home.Path());
  ExpectMenuAndBoundedSave(next, first->Settings(),
                           "M3U: $$userdata/script_images/bomb6.m3u is not a playlist: ");
}

}  // namespace playlist_run_test
