// The Sound&Music page built by the real constructor with the game's style file: its widgets edit the
// sound settings, the capture popup switches the music input, the play queue marks the track playing,
// and the play queue's and the Playlists box's buttons reach their handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/playlistbutton.h"
#include "audio/playlistnode.h"
#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_slider.h"
#include "shell/optionsfile.h"
#include "tests/shell/interface/sound_page_fixture.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/ui/clicks.h"

namespace page_sound_test {

namespace fs = std::filesystem;
using uitest::Files;
using uitest::SoundPageTest;

// The texts one after the other, each followed by "|".
static std::string Joined(const Files& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "|";
  return out;
}

// The shared fixture under this file's name.
using PageSoundTest = SoundPageTest;

TEST_F(PageSoundTest, ShowsItsRowsInOrder) {
  Build();
  EXPECT_EQ(Joined(widget_walk::LabelTexts(Page())),
            "Sound|SFX volume|Music volume |Music visualizer|"
            "Animate to: |Beat|Melody |0.5|"
            "Coloration: |None|Strong |1|"
            "Displacement: |None|Strong |1|"
            "Rate: |Slow|Fast |1|"
            "Blinkiness: |None|Strong |1|"
            "Sound capture device||"
            "Play queue (drag to reorder)|Playlists|default_playlist.m3u|"
            "Add files|Clear|Reset|Shuffle|Save|Pause|Refresh|"
            "Playlists are in " +
                playlists + "|Defaults|");
  // The registered play queue is the page's, and plays the program's current file.
  const std::vector<gu::PlaylistNode*> queues = widget_walk::NodesOf<gu::PlaylistNode>(Page());
  ASSERT_EQ(queues.size(), 1u);
  EXPECT_EQ(queues[0], GetPlaylistNode());
  EXPECT_EQ(GetPlaylistNode()->current_file.GetData().get(), current_music_file.GetData().get());
  EXPECT_EQ(widget_walk::LabelTexts(gui->mPlaylistsGrid.get()), Files{"default_playlist.m3u"});
  EXPECT_EQ(widget_walk::NodesOf<gu::PlaylistNode>(gui->mPlaylistsGrid.get()).size(), 0u);
}

// Each slider spans a range of the game's style file that holds its setting's default.
TEST_F(PageSoundTest, SlidersAndTextFieldsEditTheSettings) {
  Build();
  const std::vector<Option<float>*> order = {
      &sound_sound_volume,          &sound_music_volume,          &music_visualizer_filter_melody,
      &music_visualizer_brightness, &music_visualizer_distortion, &music_visualizer_speed,
      &music_visualizer_blinkiness};
  const std::vector<gu::SliderNode*> sliders = widget_walk::NodesOf<gu::SliderNode>(Page());
  ASSERT_GE(sliders.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    Option<float>& setting = *order[i];
    const float shown = sliders[i]->value.Get();
    EXPECT_GT(shown, 0.0f) << i;
    EXPECT_LT(shown, 1.0f) << i;
    sliders[i]->value.Set(0.0f);
    const float low = setting.Get();
    sliders[i]->value.Set(1.0f);
    EXPECT_LT(low, setting.Get()) << i;
    setting.ResetToDefault();
    EXPECT_FLOAT_EQ(sliders[i]->value.Get(), shown) << i;
  }
  // The text field of a line shows what its slider sets, and what is typed there moves the slider.
  gu::TextNode* speed_text = widget_walk::NodesOf<gu::TextNode>(Page())[19];
  sliders[5]->value.Set(1.0f);
  EXPECT_EQ(std::stof(speed_text->text.Get()), music_visualizer_speed.Get());
  speed_text->text.Set("0");
  EXPECT_EQ(music_visualizer_speed.Get(), 0.0f);
}

// Device names are shown as listed; button i chooses entry i, whose name the page shows.
TEST_F(PageSoundTest, TheCapturePopupChoosesTheMusicInput) {
  Build();
  EXPECT_EQ(widget_walk::LabelTexts(Popup()), (Files{"None", "Mic A", "Line In"}));
  // No device name was looked up in the language table; the popup's caption was.
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(SaveLanguageFile(music.File("texts")));
  }
  const std::string asked = Read(music.File("texts"));
  EXPECT_NE(asked.find("Sound capture device\n"), std::string::npos);
  for (const char* name : {"Mic A", "Line In"}) EXPECT_EQ(asked.find(name), std::string::npos) << name;
  gu::TextNode* shown = widget_walk::NodesOf<gu::TextNode>(Page())[25];
  AudioManager* audio = GetAudioManager();
  struct Case {
    const char* button;
    int index;
    const char* input;  // the capture device in use, empty for the play queue
  };
  for (const Case& c : {Case{"Line In", 2, "Line In"}, Case{"None", 0, ""}, Case{"Mic A", 1, "Mic A"}}) {
    PressButton(c.button, Popup());
    EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), c.index) << c.button;
    EXPECT_EQ(sound_capture_device.Get(), c.button);
    EXPECT_EQ(shown->text.Get(), c.button);
    EXPECT_EQ(audio->capture_device_name, c.input);
    EXPECT_NE(out.find("used_audio_capture"), std::string::npos) << c.button;
    EXPECT_EQ(widget_walk::ButtonOf(Popup(), c.button)->IsPressed(), true) << c.button;
  }
  // A number past either end wraps into the list.
  for (const std::pair<int, int>& wrap : {std::pair{4, 1}, std::pair{-1, 2}}) {
    testsupport::CaptureStreams quiet;
    gui->mCaptureDeviceIndex.Set(wrap.first);
    EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), wrap.second) << wrap.first;
    EXPECT_EQ(sound_capture_device.Get(), audio->capture_device_names[wrap.second]);
  }
}

// Defaults resets the visualizer and sound settings, the capture device's name among them, but not the
// chosen input.
TEST_F(PageSoundTest, DefaultsResetsTheSoundGroup) {
  Build();
  PressButton("Mic A", Popup());
  for (gu::DataAbstract* value : SoundSettings())
    if (value != sound_capture_device.data.get()) value->FromString("0.25");
  PressButton("Defaults");
  EXPECT_EQ(sound_sound_volume.Get(), 0.8f);
  EXPECT_EQ(sound_music_volume.Get(), 1.5f);
  EXPECT_EQ(music_visualizer_filter_melody.Get(), 0.5f);
  for (Option<float>* one : {&music_visualizer_brightness, &music_visualizer_distortion,
                             &music_visualizer_speed, &music_visualizer_blinkiness})
    EXPECT_EQ(one->Get(), 1.0f);
  EXPECT_EQ(sound_capture_device.Get(), "");
  EXPECT_EQ(widget_walk::NodesOf<gu::TextNode>(Page())[25]->text.Get(), "");
  EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), 1);
  EXPECT_EQ(GetAudioManager()->capture_device_name, "Mic A");
}

// The queue is filled from music/playlist: the empty text is the default playlist, "-" nothing, else
// the escaped list.
TEST_F(PageSoundTest, TheQueueStartsFromTheSetting) {
  struct Case {
    std::string setting;
    Files queued;
  };
  const std::vector<Case> cases = {
      {"", {"$$data/music/pulse.ogg", "$$data/music/drift.ogg", "$$data/music/sparks.ogg"}},
      {"-", {}},
      {"/m/a.ogg;/m/b\\;c.ogg;", {"/m/a.ogg", "/m/b;c.ogg"}},
  };
  for (const Case& c : cases) {
    music_playlist.Set(c.setting);
    Build();
    EXPECT_EQ(Queued(), c.queued) << c.setting;
    testsupport::CaptureStreams quiet;
    gui.reset();
  }
}

// Each row starts with a mark that is drawn in the playing look only on the current track's row, and
// the mark moves with the track; rows added while the program runs get their marks too.
TEST_F(PageSoundTest, TheQueueMarksTheTrackPlaying) {
  // Tracks long enough to play through the test: a failing or ended one moves the queue on by itself.
  Files songs;
  for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) {
    songs.push_back(music.File(name));
    const std::string command = "sox -n -r 22050 -c 1 '" + songs.back() + "' synth 30 sine 440 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  music_playlist.Set(songs[0] + ";" + songs[1] + ";");
  Build();
  gu::PlaylistNode* queue = GetPlaylistNode();
  queue->AddFiles({songs[2]});
  gui->mSelectedPage.Set(kSoundPage);
  auto marks = [&] {
    uitest::RunFrames(1);
    std::vector<int> looks;
    for (gu::PlaylistLineStart* mark : widget_walk::NodesOf<gu::PlaylistLineStart>(queue)) {
      EXPECT_GT(mark->texture_size.x, 0);
      EXPECT_NE(mark->color2, mark->color0);
      looks.push_back(mark->button_state.Get());
    }
    return looks;
  };
  EXPECT_EQ(marks(), (std::vector<int>{2, 0, 0}));
  testsupport::CaptureStreams quiet;
  queue->NextTrack();
  EXPECT_EQ(marks(), (std::vector<int>{0, 2, 0}));
  queue->NextTrack();
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 2}));
}

// A track that fails to load shows "Error loading " and its path on its row. However long the path,
// the queue stays as wide as its view: every title and every delete button stays in view, and the title
// column keeps its width.
TEST_F(PageSoundTest, ALoadErrorKeepsTheQueueInItsView) {
  // The middle one is missing; the others play through the test.
  const Files songs = {music.File("a.ogg"), music.File("a_folder_of_music_with_a_long_name/b.ogg"),
                       music.File("c.ogg")};
  for (const std::string& song : {songs[0], songs[2]}) {
    const std::string command = "sox -n -r 22050 -c 1 '" + song + "' synth 30 sine 440 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  music_playlist.Set(songs[0] + ";" + songs[1] + ";" + songs[2] + ";");
  Build();
  gu::PlaylistNode* queue = GetPlaylistNode();
  gui->mSelectedPage.Set(kSoundPage);
  gu::AlignNode* view = nullptr;
  for (gu::UINode* node = queue->GetParent(); node && !view; node = node->GetParent()) {
    auto* align = dynamic_cast<gu::AlignNode*>(node);
    if (align && align->can_clip_x) view = align;
  }
  ASSERT_NE(view, nullptr);
  // The queue's width and its title column's width, once drawn.
  auto widths = [&] {
    uitest::RunFrames(1);
    double width = 0;
    for (const gu::GridNode::Track& column : queue->columns) width += column.measured;
    EXPECT_LE(width, view->available.x);
    EXPECT_LE(view->overflow.x, 0);
    return std::make_pair(width, queue->columns.at(2).measured);
  };
  const std::pair<double, double> before = widths();
  {
    testsupport::CaptureStreams quiet;
    queue->NextTrack();
    queue->ShowLoadError();
  }
  const std::vector<gu::PlaylistLineStart*> rows = widget_walk::NodesOf<gu::PlaylistLineStart>(queue);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1]->text.Get(), "Error loading " + songs[1]);
  EXPECT_EQ(widths(), before);
  EXPECT_EQ(widget_walk::NodesOf<gu::PlaylistButton>(queue).size(), 6u)
      << "three marks, three delete buttons";
}

TEST_F(PageSoundTest, QueueButtonsReachTheirHandlers) {
  Build();
  const Files songs = MakeMusic({"one.ogg", "two.ogg", "three.ogg", "four.ogg"});
  testsupport::FilePickerAnswers().push_back({songs});
  PressButton("Add files");
  ASSERT_EQ(testsupport::FilePickerCalls().size(), 1u);
  EXPECT_TRUE(testsupport::FilePickerCalls()[0].multiple);
  EXPECT_EQ(Queued(), songs);
  EXPECT_EQ(music_playlist.Get(), songs[0] + ";" + songs[1] + ";" + songs[2] + ";" + songs[3] + ";");

  // The shuffle swaps entry i with entry rand() % (i + 1), for i from 1 up.
  std::srand(42);
  Files shuffled = songs;
  for (size_t i = 1; i < shuffled.size(); ++i)
    std::swap(shuffled[i], shuffled[static_cast<size_t>(std::rand()) % (i + 1)]);
  std::srand(42);
  PressButton("Shuffle");
  EXPECT_EQ(Queued(), shuffled);

  // Save writes the queue's resolved paths as an M3U file in the playlists folder and lists it.
  testsupport::FilePickerAnswers().push_back({{playlists + "/mine"}});
  PressButton("Save");
  EXPECT_TRUE(testsupport::FilePickerCalls().back().save);
  EXPECT_EQ(Read(playlists + "/mine.m3u"),
            shuffled[0] + "\n" + shuffled[1] + "\n" + shuffled[2] + "\n" + shuffled[3] + "\n");
  EXPECT_EQ(Listed().size(), 2u);

  PressButton("Clear");
  EXPECT_EQ(Queued(), Files{});
  EXPECT_EQ(music_playlist.Get(), "-");
  PressButton("Reset");
  EXPECT_EQ(Queued().size(), 3u);
  EXPECT_EQ(music_playlist.Get(), "");

  gu::BoxNode* pause = widget_walk::ButtonOf(Page(), "Pause");
  for (int expected : {1, 0}) {
    PressButton("Pause");
    EXPECT_EQ(pause_music_button.Get(), expected);
    EXPECT_EQ(pause->IsPressed(), expected == 1);
  }
  // The music-pause key flips the same value: the button follows.
  pause_music_button.Set(1);
  EXPECT_TRUE(pause->IsPressed());
}

// The box lists only music and playlist files, in the folder's order; Refresh reads the folder again and
// an entry queues its file.
TEST_F(PageSoundTest, ThePlaylistsBoxListsTheFolder) {
  for (const char* name : {"b.ogg", "notes.txt", "c.MP3", "README"})
    data.Write("music_playlists/" + std::string(name), "");
  fs::create_directory(playlists + "/d.m3u");
  music_playlist.Set("-");
  Build();
  // The folder listing's order, as readdir gives it.
  Files expected;
  for (const fs::directory_entry& entry : fs::directory_iterator(playlists)) {
    const std::string name = entry.path().filename().string();
    if (name == "b.ogg" || name == "c.MP3" || name == "default_playlist.m3u") expected.push_back(name);
  }
  EXPECT_EQ(widget_walk::LabelTexts(gui->mPlaylistsGrid.get()), expected);

  data.Write("music_playlists/e.m3u", music.File("x.ogg") + "\n");
  PressButton("Refresh");
  EXPECT_EQ(widget_walk::LabelTexts(gui->mPlaylistsGrid.get()).size(), 4u);
  PressButton("e.m3u", gui->mPlaylistsGrid.get());
  EXPECT_EQ(Queued(), Files{music.File("x.ogg")});
}

// A name holding a line feed stays one entry of music/playlist, through the settings file too, and is
// left out of a saved playlist with an error.
TEST_F(PageSoundTest, ANameWithALineFeedStaysOneEntry) {
  music_playlist.Set("-");
  Build();
  const Files files = {"/m/a.ogg", "/m/b\nc.ogg"};
  {
    testsupport::CaptureStreams quiet;
    GetPlaylistNode()->SetFiles(files);
  }
  testsupport::FilePickerAnswers().push_back({{playlists + "/odd.m3u"}});
  PressButton("Save");
  EXPECT_EQ(Read(playlists + "/odd.m3u"), "/m/a.ogg\n");
  EXPECT_EQ(err, "M3U: skipped a file name holding a line break: /m/b\\nc.ogg\n");

  // Saved at exit and read back in a fresh start.
  {
    testsupport::CaptureStreams quiet;
    GetPlaylistNode()->SaveToSettings();
    SaveOptions();
    music_playlist.Set("-");
    ASSERT_TRUE(LoadOptionsFrom("config.101.txt"));
    GetPlaylistNode()->LoadFromSettings();
  }
  EXPECT_EQ(Queued(), files);
}

}  // namespace page_sound_test
