// The play queue's file dialogs through the scripted dialog: music added in the dialog's order, the
// queue saved as a playlist that reads back, and a failed save that claims nothing.
#include <optional>
#include <string>
#include <vector>

#include "audio/m3u.h"
#include "shell/filepicker.h"
#include "tests/shell/gutest_fixture.h"
#include "tests/support/fs_faults.h"
#include "tests/support/scripted_file_picker.h"

namespace {

using testsupport::FilePickerAnswers;
using testsupport::FilePickerCalls;
using Files = std::vector<std::string>;

// The dialog's answers and the record of its calls are lists shared by all the tests here, so
// SetUp empties both. GUTestFixture::SetUp runs first and its TearDown last.
class PlaylistHandlersTest : public shelltest::GUTestFixture {
 protected:
  void SetUp() override {
    GUTestFixture::SetUp();
    FilePickerAnswers().clear();
    FilePickerCalls().clear();
  }

  void TearDown() override {
    // An answer whose dialog never opened is still in the list at this point.
    FilePickerAnswers().clear();
    GUTestFixture::TearDown();
  }

  // Clicks the button with the dialog answering the paths; returns the standard output.
  std::string ClickAnswering(const std::string& button, const Files& answer) {
    // One answer is queued for one click. An empty list of paths stands for a cancelled dialog.
    FilePickerAnswers().push_back({answer});
    testsupport::CaptureStreams capture;
    Click(button);
    // Both streams are taken before capture goes out of scope. The error stream is kept in err
    // because the return value carries only the standard output.
    err = capture.Err();
    return capture.Out();
  }

  std::string err;
};

// The chosen order c, a, b is not alphabetical, so a queue that sorted its files would fail here.
TEST_F(PlaylistHandlersTest, AddedMusicIsQueuedInTheDialogsOrderAndSaved) {
  Build();
  const std::string out = ClickAnswering("add_music_button", {"/m/c.ogg", "/m/a.ogg", "/other/b.ogg"});
  EXPECT_EQ(Queue(), (Files{"/m/c.ogg", "/m/a.ogg", "/other/b.ogg"}));
  // Each path in the setting ends with a semicolon, the last one too.
  EXPECT_EQ(music_playlist.Get(), "/m/c.ogg;/m/a.ogg;/other/b.ogg;");
  EXPECT_NE(out.find(":SetAchievement) added_music\n"), std::string::npos) << out;

  // The music dialog opens in the music folder, then where the last choice was made.
  ClickAnswering("add_music_button", {});
  // The cancelled dialog counts as a call as well, which makes two. The check has to be fatal
  // because entries 0 and 1 are read below.
  ASSERT_EQ(FilePickerCalls().size(), 2u);
  const testsupport::FilePickerCall& first = FilePickerCalls()[0];
  EXPECT_FALSE(first.save);
  EXPECT_TRUE(first.multiple);
  EXPECT_EQ(first.folder, data.Path() + "/music");
  ASSERT_EQ(first.filters.size(), 2u);
  EXPECT_EQ(first.filters[0].second, "*.ogg *.m3u");
  EXPECT_EQ(first.filters[1], (FileFilter{"All files", "*"}));
  // The first choice spans two folders. The one remembered is /m, where its first path lies, not
  // /other, where its last one does.
  EXPECT_EQ(FilePickerCalls()[1].folder, "/m");
  // A cancelled dialog adds nothing.
  EXPECT_EQ(Queue().size(), 3u);
}

// The extension counts only at the very end of the name and in any letter case: list.m3U stays as
// it is, while list.m3u.bak becomes list.m3u.bak.m3u.
TEST_F(PlaylistHandlersTest, ThePlaylistNameGetsTheM3UExtensionUnlessItHasOne) {
  data.Write("music_playlists/keep", "");
  Build();
  // The queue needs an entry, since saving an empty one opens no dialog.
  GetPlaylistNode()->SetFiles({"/m/a.ogg"});
  const struct {
    std::string chosen;
    std::string written;
  } cases[] = {
      {"list", "list.m3u"},
      {"list.M3U", "list.M3U"},
      {"list.m3U", "list.m3U"},
      {"list.txt", "list.txt.m3u"},
      {"list.m3u.bak", "list.m3u.bak.m3u"},
  };
  for (const auto& c : cases) {
    ClickAnswering("save_playlist_button", {data.File(c.chosen)});
    EXPECT_EQ(Read(data.File(c.written)), "/m/a.ogg\n") << c.chosen;
  }
  // The title, the filter and the flags are checked on the first of the five calls; the starting
  // folder is checked on every one.
  const testsupport::FilePickerCall& call = FilePickerCalls().at(0);
  EXPECT_EQ(call.title, "Save playlist as M3U");
  EXPECT_EQ(call.filters, (std::vector<FileFilter>{{"M3U playlists (*.m3u)", "*.m3u"}}));
  EXPECT_TRUE(call.save);
  EXPECT_FALSE(call.multiple);
  // Every time in the playlists folder: the choice is not remembered.
  for (const testsupport::FilePickerCall& each : FilePickerCalls())
    EXPECT_EQ(each.folder, data.Path() + "/music_playlists");
}

TEST_F(PlaylistHandlersTest, ASavedPlaylistReadsBackAndIsListed) {
  // The name keep has no extension, so this file is not counted among the playlist entries below.
  data.Write("music_playlists/keep", "");
  Build();
  GetPlaylistNode()->SetFiles({"$$data/music/a.ogg", "/abs/b.ogg", "$$data/music/c.ogg"});
  const std::string out = ClickAnswering("save_playlist_button", {data.File("music_playlists/mine")});
  const std::string saved = data.File("music_playlists/mine.m3u");
  // An entry under $$data is written with the real path of the folder, while /abs/b.ogg goes out
  // as it stands. The file then holds no virtual names.
  EXPECT_EQ(Read(saved), data.Path() + "/music/a.ogg\n/abs/b.ogg\n" + data.Path() + "/music/c.ogg\n");
  Files entries;
  LoadM3U(saved, entries);
  EXPECT_EQ(entries, (Files{data.Path() + "/music/a.ogg", "/abs/b.ogg", data.Path() + "/music/c.ogg"}));
  // The test never asks for a refresh, and mine.m3u did not exist when the window was built, so
  // its entry shows that saving refreshed the list.
  ASSERT_EQ(gui->mPlaylistEntries.size(), 1u);
  EXPECT_EQ(gui->mPlaylistEntries.front().file, saved);
  EXPECT_NE(out.find(":SetAchievement) saved_custom_playlist\n"), std::string::npos) << out;
}

TEST_F(PlaylistHandlersTest, AFailedSaveIsReportedAndClaimsNothing) {
  const std::string previous = "/old/one.ogg\n";
  const std::string kept = data.Write("music_playlists/kept.m3u", previous);
  Build();
  // Virtual paths are translated without a log line, so the log stays short.
  GetPlaylistNode()->SetFiles({"$$data/" + std::string(3000, 'x') + ".ogg"});
  const struct {
    std::string name;
    std::string chosen;
    bool full_disk;
  } cases[] = {
      {"missing folder", data.File("no_such_folder/list.m3u"), false},
      {"full disk", kept, true},
  };
  for (const auto& c : cases) {
    // Declared outside the block so that the file size limit is lifted before the checks run.
    std::string out;
    {
      // The captured log lines fit; the playlist does not.
      std::optional<testsupport::FileSizeLimit> full;
      // The single entry is over 3000 characters long, so the playlist cannot fit in 2048 bytes
      // and the write fails partway.
      if (c.full_disk) full.emplace(2048);
      out = ClickAnswering("save_playlist_button", {c.chosen});
    }
    // Both chosen names already end in .m3u, so the message names them unaltered.
    EXPECT_NE(err.find("Cannot save \"" + c.chosen + "\": "), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(out.find("saved_custom_playlist"), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(out.find(":RefreshPlaylists) start"), std::string::npos) << c.name << ": " << out;
    // In the full disk case the chosen file is this very one, so its old text must survive a save
    // that failed while replacing it.
    EXPECT_EQ(Read(kept), previous) << c.name;
  }
}

TEST_F(PlaylistHandlersTest, NothingHappensWithoutAChoiceOrWithAnEmptyQueue) {
  Build();
  ClickAnswering("save_playlist_button", {data.File("music_playlists/mine")});
  EXPECT_TRUE(FilePickerCalls().empty()) << "an empty queue opens no dialog";

  GetPlaylistNode()->SetFiles({"/m/a.ogg"});
  // The first click opened no dialog and so left its answer behind. Without this the second click
  // could be given that path instead of the empty choice.
  FilePickerAnswers().clear();
  const std::string out = ClickAnswering("save_playlist_button", {});
  // One call in total: the click with the empty queue added none.
  EXPECT_EQ(FilePickerCalls().size(), 1u);
  EXPECT_EQ(out.find("saved_custom_playlist"), std::string::npos) << out;
  EXPECT_EQ(Read(data.File("music_playlists/mine.m3u")), "");
}

}  // namespace
