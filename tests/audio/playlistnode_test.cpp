// The play queue (its labels need a GL context): the setting, the current track, playlists inside playlists,
// folders.
#include "audio/playlistnode.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "tests/audio/playlist_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using Files = std::vector<std::string>;

// Counts matches that do not overlap, going on behind each one. The part must not be empty,
// because the search would then find the same place again and never end.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Uses the fixture with a display but without the drawing helpers: the labels need the context,
// though nothing here looks at pixels.
class PlaylistNodeTest
    : public testsupport::PlaylistFixture<testsupport::KindFixture<testsupport::DisplayTest>> {};

TEST_F(PlaylistNodeTest, QueueSurvivesTheSetting) {
  struct Case {
    Files files;
    std::string text;
  };
  // Each path is closed by a semicolon, also the last one. A semicolon or backslash inside a path
  // gets a backslash in front, so b;c.ogg is saved as b\;c.ogg; and reads back as one entry. The
  // same file twice stays twice, and "-" stands for an empty queue.
  const std::vector<Case> cases = {
      {{}, "-"},
      {{"a.ogg"}, "a.ogg;"},
      {{"a.ogg", "b;c.ogg"}, "a.ogg;b\\;c.ogg;"},
      {{"C:\\music\\x.ogg", "$$data/y;.ogg"}, "C:\\\\music\\\\x.ogg;$$data/y\\;.ogg;"},
      {{"/m/a.ogg", "/m/a.ogg"}, "/m/a.ogg;/m/a.ogg;"},
  };
  for (const Case& c : cases) {
    Build();
    Add(c.files);
    EXPECT_EQ(music_playlist.Get(), c.text);
    // The second queue starts without rows, so whatever it holds afterwards was read from the
    // setting's text.
    Build();
    {
      testsupport::CaptureStreams cap;
      queue->LoadFromSettings();
    }
    EXPECT_EQ(QueuedFiles(), c.files) << c.text;
    EXPECT_EQ(current->value, c.files.empty() ? "" : c.files[0]) << c.text;
    EXPECT_EQ(Playing(), c.files.empty() ? std::vector<int>{} : std::vector<int>{0}) << c.text;
  }
}

TEST_F(PlaylistNodeTest, EmptySettingLoadsTheDefaultPlaylist) {
  testsupport::TempDir data;
  // Mixes both line endings and leaves the last line without one. The # line is skipped, relative
  // entries are taken from the playlist's own folder, and the absolute one stays as it is.
  data.Write("music_playlists/default_playlist.m3u", "#EXTM3U\r\none.ogg\r\nsub/two.ogg\n/abs/three.ogg");
  GetVFS()->SetFolder("data", data.Path());
  // This row must be gone after loading: the setting replaces the queue's contents and does not
  // add to them.
  Add({"old.ogg"});
  music_playlist.Set("");
  {
    testsupport::CaptureStreams cap;
    queue->LoadFromSettings();
  }
  EXPECT_EQ(QueuedFiles(), (Files{"$$data/music_playlists/one.ogg", "$$data/music_playlists/sub/two.ogg",
                                  "/abs/three.ogg"}));
  EXPECT_EQ(current->value, "$$data/music_playlists/one.ogg");
  // Loading is no change of the queue: the setting still asks for the default playlist.
  EXPECT_EQ(music_playlist.Get(), "");
}

TEST_F(PlaylistNodeTest, EveryChangeWritesTheSetting) {
  testsupport::TempDir folder;
  folder.Write("x.ogg", "");
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and get the folder's path
    // as an argument.
    void (*change)(gu::PlaylistNode&, const std::string& folder);
    std::string text;
  };
  const std::vector<Case> cases = {
      {"add", [](gu::PlaylistNode& q, const std::string&) { q.AddFile("c.ogg"); }, "a.ogg;b.ogg;c.ogg;"},
      {"add several",
       [](gu::PlaylistNode& q, const std::string&) {
         q.AddFiles({"c.ogg", "d.ogg"});
       },
       "a.ogg;b.ogg;c.ogg;d.ogg;"},
      {"set", [](gu::PlaylistNode& q, const std::string&) { q.SetFiles({"d.ogg"}); }, "d.ogg;"},
      {"clear", [](gu::PlaylistNode& q, const std::string&) { q.Clear(); }, "-"},
      {"folder", [](gu::PlaylistNode& q, const std::string& f) { q.AddFolder(f); }, "a.ogg;b.ogg;"},
  };
  for (const Case& c : cases) {
    Build();
    Add({"a.ogg", "b.ogg"});
    // With this value in place a change that failed to write would leave "stale" behind instead of
    // an older text that might look right.
    music_playlist.Set("stale");
    // The folder is passed with its closing slash, and the queued path is that text followed
    // directly by the file name.
    const std::string path = folder.Path() + "/";
    {
      testsupport::CaptureStreams cap;
      c.change(*queue, path);
    }
    // The temporary folder's path is known only at run time, so the table holds the first part of
    // the text and the rest is added here.
    const std::string expected = std::string(c.name) == "folder" ? c.text + path + "x.ogg;" : c.text;
    EXPECT_EQ(music_playlist.Get(), expected) << c.name;
  }
}

TEST_F(PlaylistNodeTest, NextAndPreviousTrackWrapAround) {
  struct Case {
    size_t rows;
    int current;  // -1: no current row
    bool next;
    int expected;  // -1: no row, current_file empty
  };
  // Without a current row both directions go to row 0, so going back does not start at the end.
  // Otherwise the step wraps: of 3 rows, next from 2 gives 0 and previous from 0 gives 2. A single
  // row follows itself.
  const std::vector<Case> cases = {
      {3, -1, true, 0}, {3, -1, false, 0}, {3, 0, true, 1},   {3, 1, true, 2},
      {3, 2, true, 0},  {3, 0, false, 2},  {3, 2, false, 1},  {1, 0, true, 0},
      {1, 0, false, 0}, {1, -1, false, 0}, {0, -1, true, -1}, {0, -1, false, -1},
  };
  const Files all = {"$$m/a.ogg", "$$m/b.ogg", "$$m/c.ogg"};
  for (const Case& c : cases) {
    Build();
    Add(Files(all.begin(), all.begin() + static_cast<long>(c.rows)));
    auto lines = Lines();
    if (c.current < 0) {
      queue->current_line = nullptr;
    } else {
      // Back and forth again ends on row 0, where Add had left it: with 3 rows 0, 2, 0. From there
      // the loop steps on to the wanted row.
      queue->PrevTrack();
      queue->NextTrack();
      for (int i = 0; i < c.current; ++i) queue->NextTrack();
    }
    // Replaces the file name so that the step has to write the value itself, also when it stays on
    // the same single row or, with no rows, has to empty it.
    Write(current, std::string("playing before"));
    if (c.next)
      queue->NextTrack();
    else
      queue->PrevTrack();
    const std::string where = std::to_string(c.rows) + " rows from " + std::to_string(c.current);
    EXPECT_EQ(current->value, c.expected < 0 ? "" : all[static_cast<size_t>(c.expected)]) << where;
    if (c.expected >= 0) {
      EXPECT_EQ(Playing(), std::vector<int>{c.expected}) << where;
      // The current line must be the same widget as before the step; tracks are changed by
      // choosing another row, not by making new ones.
      EXPECT_EQ(queue->current_line.Get().get(), lines[static_cast<size_t>(c.expected)]) << where;
    }
  }
}

TEST_F(PlaylistNodeTest, AddedFileBecomesCurrentOnlyWhenNoneIs) {
  Add({"a.ogg", "b.ogg"});
  EXPECT_EQ(current->value, "a.ogg");
  EXPECT_EQ(Playing(), std::vector<int>{0});
  // Emptying the value from outside is enough to count as having no current track, although
  // current_line still points at the first row. The next added file must take over both.
  Write(current, std::string());
  Add({"c.ogg"});
  EXPECT_EQ(current->value, "c.ogg");
  // The row that was current before no longer shows as playing.
  EXPECT_EQ(Playing(), std::vector<int>{2});
  EXPECT_EQ(queue->current_line.Get().get(), Lines()[2]);
}

TEST_F(PlaylistNodeTest, ClearEmptiesTheQueueAndTheCurrentFile) {
  Add({"a.ogg", "b.ogg"});
  {
    testsupport::CaptureStreams cap;
    queue->Clear();
  }
  EXPECT_EQ(queue->GetFirstChild(), nullptr);
  EXPECT_EQ(current->value, "");
  EXPECT_EQ(queue->current_line.Get().get(), nullptr);
  // After Clear the queue behaves like a new one: the first file added becomes current.
  Add({"c.ogg"});
  EXPECT_EQ(current->value, "c.ogg");
}

TEST_F(PlaylistNodeTest, LoadErrorShowsOnTheCurrentRow) {
  Add({"$$m/a.ogg", "$$m/Intro.Theme.ogg"});
  auto lines = Lines();
  // Only the last dot starts the extension, so a name with dots in it keeps them in its label.
  EXPECT_EQ(lines[1]->text.Get(), "Intro.Theme");
  queue->NextTrack();
  queue->ShowLoadError();
  // The message names the full path, not the short title, and replaces the label of the current
  // row alone.
  EXPECT_EQ(lines[1]->text.Get(), "Error loading $$m/Intro.Theme.ogg");
  EXPECT_EQ(lines[0]->text.Get(), "a");
  // Without a current row there is no label to change, and the call must cope with that.
  queue->current_line = nullptr;
  queue->ShowLoadError();
  EXPECT_EQ(lines[0]->text.Get(), "a");
}

TEST_F(PlaylistNodeTest, PlaylistsExpandAtMostThreeLevelsDeep) {
  testsupport::TempDir dir;
  // Names itself, so without a limit the reading would never end. The file is read three times,
  // once for each level, which gives a.ogg three times; the fourth time it is skipped.
  dir.Write("self.m3u", "a.ogg\nself.m3u\n");
  // The upper case extension must be recognised as a playlist too. From here the chain reaches
  // three.m3u on the third level, so four.m3u is left out; started from three.m3u it is on the
  // second level and 4.ogg is queued.
  dir.Write("one.M3U", "1.ogg\ntwo.m3u\n");
  dir.Write("two.m3u", "2.ogg\nthree.m3u\n");
  dir.Write("three.m3u", "3.ogg\nfour.m3u\n");
  dir.Write("four.m3u", "4.ogg\n");
  // A pipe with no writer would block the open for good.
  dir.Write("haspipe.m3u", "pipe.m3u\nb.ogg\n");
  ASSERT_EQ(mkfifo(dir.File("pipe.m3u").c_str(), 0600), 0);
  const std::string d = dir.Path() + "/";
  struct Case {
    std::string playlist;
    Files files;
  };
  const std::vector<Case> cases = {
      {"self.m3u", {d + "a.ogg", d + "a.ogg", d + "a.ogg"}},
      {"one.M3U", {d + "1.ogg", d + "2.ogg", d + "3.ogg"}},
      {"three.m3u", {d + "3.ogg", d + "4.ogg"}},
      {"missing.m3u", {}},
      {"pipe.m3u", {}},
      {"haspipe.m3u", {d + "b.ogg"}},
  };
  for (const Case& c : cases) {
    // A new queue for each case, since Add appends to the rows already there.
    Build();
    Add({d + c.playlist});
    EXPECT_EQ(QueuedFiles(), c.files) << c.playlist;
  }
  // The depth count is back at zero: the next playlist expands fully again.
  Build();
  Add({d + "self.m3u"});
  EXPECT_EQ(QueuedFiles().size(), 3u);
}

TEST_F(PlaylistNodeTest, APlaylistNamingItselfOftenIsReadAHundredTimesAtMost) {
  testsupport::TempDir dir;
  std::string wide = "a.ogg\n";
  // With 50 entries naming the file itself, three levels alone would allow 1 + 50 + 2500 = 2551
  // readings. The separate limit on readings stops at 100, and each of them adds one a.ogg.
  for (int i = 0; i < 50; ++i) wide += "wide.m3u\n";
  dir.Write("wide.m3u", wide);
  const std::string d = dir.Path() + "/";
  // The second round must give the same result, so the count of readings starts afresh with every
  // add and is not used up for good.
  for (int round = 0; round < 2; ++round) {
    Build();
    testsupport::CaptureStreams cap;
    queue->AddFiles({d + "wide.m3u"});
    EXPECT_EQ(QueuedFiles(), Files(100, d + "a.ogg"));
    // The whole error output is compared, so the warning comes once however many playlists were
    // skipped.
    EXPECT_EQ(cap.Err(), "Too many nested playlists; skipping the rest from " + d + "wide.m3u\n");
    // Thousands of entries read, a thousand lines logged.
    const std::string out = cap.Out();
    // An entry is logged in one of two forms; together they may not pass a thousand lines, after
    // which a single line says that logging stops.
    EXPECT_EQ(Count(out, "LoadM3U) M3U entry ") + Count(out, "LoadM3U) rel, abs="), 1000u);
    EXPECT_EQ(Count(out, "LoadM3U) M3U: no more entries logged\n"), 1u);
  }
}

// The queue and its setting stay within their bounds whatever is added or read from the setting: the
// entries past them, and those that are no paths, are left out with one line each; the setting the
// queue writes back is never longer than it may be.
TEST_F(PlaylistNodeTest, TheQueueAndItsSettingStayWithinTheirBounds) {
  const size_t most = gu::PlaylistNode::kMaxTracks;
  Files many;
  // Runs up to and including the limit, which makes one path more than the queue takes.
  for (size_t i = 0; i <= most; ++i) many.push_back("/m/" + std::to_string(i) + ".ogg");
  const std::string long_path = "/" + std::string(4000, 'l');
  // The numbers are written out here as the message prints them, so a change of the bounds has to
  // change this text as well.
  const std::string over = "Play queue: it holds at most 10000 tracks and 1048576 bytes of paths; ";
  struct Case {
    const char* name;
    Files files;
    size_t queued;
    std::string err;
  };
  // A long path has 1 + 4000 = 4001 bytes. 262 of them take 1048262 bytes and fit into 1048576, a
  // 263rd does not, and 300 - 262 = 38 are left out. The path with a zero byte is built with its
  // length of 7, as the literal would otherwise end at that byte.
  const std::vector<Case> cases = {
      {"one track too many", many, most, over + "1 entries not queued\n"},
      {"paths of more than 1 MiB", Files(300, long_path), 262, over + "38 entries not queued\n"},
      {"no paths",
       {"/a.ogg", std::string("/b\0.ogg", 7), "/c\x01\n.ogg", std::string(5000, 'x')},
       2,
       "Play queue: 2 entries are no paths; not queued\n"},
  };
  for (const Case& c : cases) {
    Build();
    testsupport::CaptureStreams cap;
    queue->AddFiles(c.files);
    EXPECT_EQ(QueuedFiles().size(), c.queued) << c.name;
    EXPECT_EQ(cap.Err(), c.err) << c.name;
    EXPECT_LE(music_playlist.Get().size(), gu::PlaylistNode::kMaxSavedText) << c.name;
  }
  // A full queue takes no more, and reads no playlist for it.
  Build();
  {
    testsupport::CaptureStreams cap;
    // Leaves out the last of the paths, so the queue is filled exactly to its limit without a
    // message.
    queue->AddFiles(Files(many.begin(), many.begin() + most));
    // The playlist counts as one entry that is not queued, like the track before it, which gives
    // the 2 in the message.
    queue->AddFiles({"/m/more.ogg", "/m/list.m3u"});
    EXPECT_EQ(cap.Err(), over + "2 entries not queued\n");
  }
  EXPECT_EQ(QueuedFiles().size(), most);
}

// A setting far longer than the queue saves (a file from before the bound, or edited) queues the whole
// entries within the bound's first bytes, and is written back within it.
TEST_F(PlaylistNodeTest, ASettingLongerThanTheBoundQueuesItsFirstEntries) {
  // An entry has 3 + 196 + 5 = 204 bytes. 1048576 / 204 leaves 5140 whole entries, 1048560 bytes;
  // the 16 bytes after them are the start of a cut entry, which must not be queued. This is well
  // below the limit on tracks, so only the text's bound is at work.
  const std::string entry = "/m/" + std::string(196, 'e') + ".ogg;";
  std::string text;
  while (text.size() < (size_t{70} << 20)) text += entry;
  music_playlist.Set(text);
  Build();
  testsupport::CaptureStreams cap;
  queue->LoadFromSettings();
  EXPECT_EQ(QueuedFiles().size(), gu::PlaylistNode::kMaxSavedText / entry.size());
  EXPECT_EQ(cap.Err(), "Play queue: music/playlist holds " + std::to_string(text.size()) +
                           " bytes; only the entries within its first 1048576 are queued\n");
  // Loading alone does not write the setting, so the shortened text only appears after this call.
  queue->SaveToSettings();
  EXPECT_EQ(music_playlist.Get(),
            text.substr(0, (gu::PlaylistNode::kMaxSavedText / entry.size()) * entry.size()));
}

// A playlist that is no playlist adds nothing: the rows read before stay, and the next entries follow.
TEST_F(PlaylistNodeTest, AFileThatIsNoPlaylistKeepsTheQueueAsItWas) {
  testsupport::TempDir dir;
  // The length is given because the text has zero bytes in it. The line at the end would be a path
  // by itself, but one bad line makes the reader refuse the whole file, the lines it could use
  // included.
  dir.Write("bomb.m3u", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "/x.ogg\n");
  Build();
  testsupport::CaptureStreams cap;
  queue->AddFiles({"/a.ogg", dir.File("bomb.m3u"), "/b.ogg"});
  EXPECT_EQ(QueuedFiles(), (Files{"/a.ogg", "/b.ogg"}));
  EXPECT_EQ(cap.Err(),
            "M3U: " + dir.File("bomb.m3u") +
                " is not a playlist: line 3 is no path: it holds the control byte 0x1a; nothing of "
                "it is queued\n");
}

TEST_F(PlaylistNodeTest, FolderAddsItsMusicFilesInByteOrder) {
  testsupport::TempDir dir;
  // Byte order puts upper case first: B is 0x42 and a is 0x61, so B.ogg comes before a.ogg. The
  // extension is matched in either case, and the wav file, the one without extension and the
  // playlist are passed over.
  for (const char* name : {"b.OGG", "a.ogg", "c.mp3", "d.wav", "e", "B.ogg", "list.m3u"}) dir.Write(name, "");
  const std::string d = dir.Path() + "/";
  {
    testsupport::CaptureStreams cap;
    queue->AddFolder(d);
    // A folder that does not exist adds nothing and leaves the rows from the first call in place.
    queue->AddFolder(d + "missing/");
  }
  EXPECT_EQ(QueuedFiles(), (Files{d + "B.ogg", d + "a.ogg", d + "b.OGG", d + "c.mp3"}));
}

TEST_F(PlaylistNodeTest, TrackTitleIsTheFileNameWithoutItsExtension) {
  // The name starts behind the last slash or backslash and ends at its last dot. A dot in a
  // folder's name does not count, so dir.v2/plain gives plain, and a name that is only an
  // extension gives an empty title.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"$$data/music/Intro.Theme.ogg", "Intro.Theme"},
      {"C:\\music\\song.ogg", "song"},
      {"plain", "plain"},
      {"dir.v2/plain", "plain"},
      {"/m/.ogg", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetTrackTitle(c.first), c.second) << c.first;
}

TEST_F(PlaylistNodeTest, QueueWithoutCurrentFileValueMakesItsOwn) {
  // The style switches dragging off, yet the rows must be draggable all the same: the queue does
  // not leave this to the look.
  gu::UIManager& m = NewManager("_grid{draggable_rows=0;}");
  StrongPtr<gu::PlaylistNode> own(new gu::PlaylistNode(m));
  EXPECT_TRUE(own->draggable_rows);
  // Nothing has been bound or written yet, so the value has no storage; adding the first file
  // creates it.
  EXPECT_EQ(own->current_file.data, nullptr);
  {
    testsupport::CaptureStreams cap;
    own->AddFile("a.ogg");
  }
  EXPECT_EQ(own->current_file.Get(), "a.ogg");
}

TEST_F(PlaylistNodeTest, HandleHoldsTheQueue) {
  EXPECT_EQ(GetPlaylistNode(), nullptr);
  // The handle keeps one reference of its own, which makes the count go up by one and back again.
  // Setting it to null at the end also leaves it empty for the next test, as the first check here
  // expects.
  const int refs = queue->RefCount();
  SetPlaylistNode(queue.get());
  EXPECT_EQ(GetPlaylistNode(), queue.get());
  EXPECT_EQ(queue->RefCount(), refs + 1);
  SetPlaylistNode(nullptr);
  EXPECT_EQ(queue->RefCount(), refs);
}

}  // namespace
