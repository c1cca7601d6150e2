// The Playlists box: which files of the playlist folders become buttons, in which order, and what a
// click on one queues.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_text.h"
#include "tests/shell/gutest_fixture.h"
#include "utils/directoryreader.h"

namespace {

// The node is borrowed from the window's tree, which a refresh rebuilds, so a Button should not be
// used after the next Refresh.
struct Button {
  std::string label;
  gu::BoxNode* node;
};

// The boxes and the labels below the node, each in tree order.
void Collect(gu::UINode* node, std::vector<gu::BoxNode*>& boxes, std::vector<std::string>& labels) {
  if (auto* box = dynamic_cast<gu::BoxNode*>(node)) boxes.push_back(box);
  if (auto* text = dynamic_cast<gu::TextNode*>(node)) labels.push_back(text->text.Get());
  // The first child is remembered because the siblings may form a ring.
  gu::UINode* first = node->GetFirstChild();
  for (gu::UINode* c = first; c; c = c->GetNext()) {
    Collect(c, boxes, labels);
    // In a ring the last child's next is the first again, and without this stop the walk would
    // never end. A list that ends in null is ended by the loop's own condition.
    if (c->GetNext() == first) break;
  }
}

class PlaylistsBoxTest : public shelltest::GUTestFixture {
 protected:
  // The box's buttons in their order: each is a box with a label beside it.
  std::vector<Button> Buttons() {
    std::vector<gu::BoxNode*> boxes;
    std::vector<std::string> labels;
    Collect(gui->mPlaylistsGrid.get(), boxes, labels);
    // A fatal check cannot be used in a function that returns a value, so the loop below also
    // stops at the shorter of the two lists.
    EXPECT_EQ(boxes.size(), labels.size());
    std::vector<Button> buttons;
    for (size_t i = 0; i < boxes.size() && i < labels.size(); ++i) buttons.push_back({labels[i], boxes[i]});
    return buttons;
  }

  // The window's own record of the listing, held apart from the labels and boxes that Buttons
  // reads from the tree.
  std::vector<std::string> EntryFiles() {
    std::vector<std::string> files;
    for (const GUTest::playlists_entry& e : gui->mPlaylistEntries) files.push_back(e.file);
    return files;
  }

  std::string Refresh() {
    testsupport::CaptureStreams capture;
    gui->RefreshPlaylists();
    return capture.Out();
  }

  // Makes the folder and its parents.
  static std::string Folder(const std::string& path) {
    // The search starts at 1 to skip the leading slash. For /t/data/music this makes /t and then
    // /t/data, and the call after the loop makes the whole path. A folder that already exists only
    // makes mkdir fail, which is ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
      mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    return path;
  }
};

// Four names qualify, whatever the case of their extension. The others have a different extension,
// none at all, or, like mp3, only the extension's letters without a dot.
TEST_F(PlaylistsBoxTest, ListsMusicAndPlaylistFilesInTheFoldersOrder) {
  const std::string folder = Folder(data.File("music_playlists"));
  for (const char* name : {"a.ogg", "B.OGG", "c.Mp3", "d.m3U", "notes.txt", "noextension", "e.wav", "mp3"})
    data.Write(std::string("music_playlists/") + name, "");
  // Folders named like music files are no entries.
  Folder(folder + "/folder.ogg");
  Folder(folder + "/list.m3u");
  Build();

  std::vector<std::string> expected;
  // The folder's order is whatever the file system gives, so the expected list is read through a
  // DirectoryReader instead of being written down. An empty name ends the reading.
  gu::DirectoryReader reader(folder);
  for (std::string name = reader.NextEntry(); !name.empty(); name = reader.NextEntry())
    for (const char* listed : {"a.ogg", "B.OGG", "c.Mp3", "d.m3U"})
      if (name == listed) expected.push_back(name);
  // Guards the test itself: were the reader to miss a file, the expected list would be too short
  // to prove anything.
  ASSERT_EQ(expected.size(), 4u);

  const std::string out = Refresh();
  EXPECT_NE(out.find(":RefreshPlaylists) start\n"), std::string::npos) << out;
  EXPECT_NE(out.find(":RefreshPlaylists) end\n"), std::string::npos) << out;
  std::vector<std::string> labels;
  std::vector<std::string> paths;
  for (const Button& b : Buttons()) labels.push_back(b.label);
  for (const std::string& name : expected) paths.push_back(folder + "/" + name);
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(EntryFiles(), paths);

  // A refresh rebuilds the box whole.
  {
    testsupport::CaptureStreams quiet;
    Click("refresh_playlists_button");
  }
  // Still four buttons, not eight: the earlier ones were replaced, not added to.
  EXPECT_EQ(Buttons().size(), 4u);
  EXPECT_EQ(EntryFiles(), paths);
}

TEST_F(PlaylistsBoxTest, TheMovedDataFolderIsListedOnlyInDevelMode) {
  Folder(data.File("root/data/music_playlists"));
  Folder(data.File("root/moved_data/music_playlists"));
  data.Write("root/data/music_playlists/shipped.m3u", "");
  data.Write("root/moved_data/music_playlists/moved.m3u", "");
  Build();
  // "$$data" is a folder below the temporary one, so that "$$data/.." stays inside it.
  GetVFS()->SetFolder("data", data.File("root/data"));

  // With devel mode on, the files of the moved folder follow those of the data folder.
  const struct {
    int devel;
    std::vector<std::string> labels;
  } cases[] = {{0, {"shipped.m3u"}}, {1, {"shipped.m3u", "moved.m3u"}}};
  // Both cases run on the same window, so the second refresh has to pick up the changed setting.
  for (const auto& c : cases) {
    devel_devel_mode_enabled.Set(c.devel);
    Refresh();
    std::vector<std::string> labels;
    for (const Button& b : Buttons()) labels.push_back(b.label);
    EXPECT_EQ(labels, c.labels) << "devel mode " << c.devel;
  }
}

TEST_F(PlaylistsBoxTest, EachClickQueuesTheFileAgain) {
  Folder(data.File("music_playlists"));
  const std::string song = data.Write("music_playlists/song.ogg", "");
  Build();
  Refresh();
  std::vector<Button> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 1u);

  testsupport::CaptureStreams capture;
  buttons[0].node->on_click->Fire();
  buttons[0].node->on_click->Fire();
  // The same file is queued twice; a duplicate is not dropped.
  EXPECT_EQ(Queue(), (std::vector<std::string>{song, song}));
  EXPECT_EQ(music_playlist.Get(), song + ";" + song + ";");
  const std::string line = ":OnClick) filebrowser OnClick " + song + "\n";
  const std::string out = capture.Out();
  const size_t first = out.find(line);
  ASSERT_NE(first, std::string::npos) << out;
  // Searching from one past the first match finds only a second line, so each click must have
  // logged its own.
  EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
}

TEST_F(PlaylistsBoxTest, AButtonOfAnEarlierListingQueuesNothing) {
  Folder(data.File("music_playlists"));
  data.Write("music_playlists/song.ogg", "");
  Build();
  Refresh();
  gu::BoxNode* old = Buttons().at(0).node;
  // This reference keeps the event sender alive after the refresh has replaced the button it
  // belonged to.
  StrongPtr<gu::GUIEventSender> old_click = old->on_click;
  Refresh();
  testsupport::CaptureStreams quiet;
  old_click->Fire();
  // The song is still in the folder and listed again, so only the age of the button keeps it out
  // of the queue.
  EXPECT_TRUE(Queue().empty());
}

}  // namespace
