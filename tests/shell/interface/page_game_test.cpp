// The Game page: the arena and visualizer choosers wrap around their lists both ways and show the
// chosen name, the restart button enters the level again, the radio rows store the difficulty and the
// respawn place, and Defaults resets the game settings and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_tree.h"
#include "world/levellists.h"
#include "world/worldholder.h"

namespace page_game_test {

using uitest::Children;
using uitest::InterfaceTest;

// Each test here works on a freshly built interface: SetUp finds the page's ten lines from its
// "Arena " label and keeps them in rows, and Step, Shown and Button pick widgets out of rows by
// fixed index. The tests press those widgets and compare three things: the global options, the
// names held by gui, and the pressed state of the buttons. The options outlive a test, so TearDown
// puts back the ones changed here.
class PageGameTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    Build();
    // The page's rows are the lines of its flex, below the flex's outer grid.
    gu::TextNode* header = uitest::FindLabel(gui->mUIManager.root.get(), "Arena ");
    // A fatal failure in SetUp keeps the test body from running, and here it also stops before the
    // null label is followed to its parents.
    ASSERT_NE(header, nullptr);
    rows = Children(header->GetParent()->GetParent()->GetParent());
    // The tests address rows by number up to 9, so a line added to or taken from the page must be
    // followed by new indices throughout.
    ASSERT_EQ(rows.size(), 10u);
  }

  void TearDown() override {
    for (Option<int>* o : {&game_arena, &game_music_visualizer, &game_difficulty, &game_death_type})
      o->ResetToDefault();
    game_level_change_seconds.ResetToDefault();
    // This option holds fractions such as 2.5, so it can't join the list of Option<int> pointers
    // above.
    visual_gamma_correction.ResetToDefault();
    InterfaceTest::TearDown();
  }

  // The cells of a chooser row: decrement, number, increment (boxes), then the name label.
  gu::BoxNode* Step(size_t row, bool up) { return uitest::BoxOf(Children(rows[row])[up ? 2 : 0]); }
  // A cell without any text makes at(0) throw, which gtest reports as a failure of the test.
  std::string Shown(size_t row, size_t cell) { return uitest::Texts(Children(rows[row])[cell]).at(0); }

  // EXPECT is used because ASSERT macros need a function that returns void.
  gu::BoxNode* Button(size_t row, const std::string& text) {
    gu::BoxNode* box = uitest::ButtonOf(rows[row], text);
    EXPECT_NE(box, nullptr) << text;
    return box;
  }

  // Raw pointers into the tree built by SetUp, of use only while that tree stands.
  std::vector<gu::UINode*> rows;
};

TEST_F(PageGameTest, ShowsItsRowsInOrder) {
  using Texts = std::vector<std::string>;
  const std::vector<Texts> expected = {{"Arena "},
                                       {"", "", "", ""},
                                       {"Animator "},
                                       {"", "", "", ""},
                                       {"Restart"},
                                       {"Difficulty"},
                                       {"None", "Easy", "Normal", "Hard", "Insane"},
                                       {"Respawn at"},
                                       {"Same spot", "Start spot"},
                                       {"Defaults"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    // What the chooser rows show depends on settings and lists, so only their four cells are
    // counted; their entries in expected just keep the indices aligned.
    if (i == 1 || i == 3) {
      EXPECT_EQ(Children(rows[i]).size(), 4u) << i;
      continue;
    }
    EXPECT_EQ(uitest::Texts(rows[i]), expected[i]) << i;
  }
}

// Each chooser row with its setting, its list and the name it shows.
TEST_F(PageGameTest, TheChoosersWrapBothWaysAndShowTheChosenName) {
  struct Chooser {
    size_t row;
    Option<int>& setting;
    FileList& list;
    gu::DataRef<std::string>& name;
  };
  for (const Chooser& c :
       {Chooser{1, game_arena, *GlobLevels(), gui->mLevelName},
        Chooser{3, game_music_visualizer, *GlobMusicVisualizers(), gui->mMusicVisualizerName}}) {
    const int count = static_cast<int>(c.list.names.size());
    // The steps below need two names or more. With 5 names, down from 0 gives 4, up gives 0 again,
    // and up once more gives 1.
    ASSERT_GE(count, 2) << c.row;
    testsupport::CaptureStreams quiet;
    c.setting.Set(0);
    uitest::Press(Step(c.row, false));
    EXPECT_EQ(c.setting.Get(), count - 1) << c.row;
    EXPECT_EQ(Shown(c.row, 1), std::to_string(count - 1)) << c.row;
    EXPECT_EQ(Shown(c.row, 3), c.list.DisplayName(c.list.names.back())) << c.row;
    EXPECT_EQ(c.name.Get(), Shown(c.row, 3)) << c.row;
    uitest::Press(Step(c.row, true));
    EXPECT_EQ(c.setting.Get(), 0) << c.row;
    EXPECT_EQ(Shown(c.row, 1), "0") << c.row;
    EXPECT_EQ(Shown(c.row, 3), c.list.DisplayName(c.list.names.front())) << c.row;
    uitest::Press(Step(c.row, true));
    EXPECT_EQ(c.setting.Get(), 1) << c.row;
  }
}

TEST_F(PageGameTest, RestartEntersTheLevelAgain) {
  // Matching the holder to the current settings makes LevelChanged false first, so a true result
  // after the press comes from the button.
  GlobWorldHolder()->last_level = game_arena.Get();
  GlobWorldHolder()->last_music = game_music_visualizer.Get();
  ASSERT_FALSE(GlobWorldHolder()->LevelChanged());
  testsupport::CaptureStreams capture;
  uitest::Press(Button(4, "Restart"));
  EXPECT_TRUE(GlobWorldHolder()->LevelChanged());
  EXPECT_NE(capture.Out().find(":UpdateParamsView) end\n"), std::string::npos);
}

TEST_F(PageGameTest, TheRadioRowsStoreTheirIndex) {
  struct Case {
    size_t row;
    const char* label;
    Option<int>& setting;
    int value;
  };
  // Neighbouring values differ, so each press has to change the setting: difficulty goes 4, 0, 3,
  // 1, 2, and the respawn place 0, then 1.
  const Case cases[] = {
      {6, "Insane", game_difficulty, 4},     {6, "None", game_difficulty, 0},
      {6, "Hard", game_difficulty, 3},       {6, "Easy", game_difficulty, 1},
      {6, "Normal", game_difficulty, 2},     {8, "Same spot", game_death_type, 0},
      {8, "Start spot", game_death_type, 1},
  };
  for (const Case& c : cases) {
    gu::BoxNode* button = Button(c.row, c.label);
    uitest::Press(button);
    EXPECT_EQ(c.setting.Get(), c.value) << c.label;
    EXPECT_TRUE(button->IsPressed()) << c.label;
  }
}

TEST_F(PageGameTest, DefaultsResetsTheGameSettingsOnly) {
  testsupport::CaptureStreams quiet;
  // Every game setting is moved off its default before the reset, for example the visualizer to 0
  // where 3 is expected back.
  game_arena.Set(1);
  game_music_visualizer.Set(0);
  game_level_change_seconds.Set(30);
  uitest::Press(Button(6, "Insane"));
  uitest::Press(Button(8, "Same spot"));
  visual_gamma_correction.Set(2.5);

  uitest::Press(Button(9, "Defaults"));
  EXPECT_EQ(game_arena.Get(), 0);
  EXPECT_EQ(game_music_visualizer.Get(), 3);
  EXPECT_EQ(game_difficulty.Get(), 1);
  EXPECT_EQ(game_death_type.Get(), 1);
  EXPECT_EQ(game_level_change_seconds.Get(), 240.0f);
  // 2.5 is exact in binary floating point, so plain equality is enough to show that the setting
  // was left alone.
  EXPECT_EQ(visual_gamma_correction.Get(), 2.5f);
  // The pressed buttons follow the settings.
  EXPECT_TRUE(Button(6, "Easy")->IsPressed());
  EXPECT_FALSE(Button(6, "Insane")->IsPressed());
  EXPECT_TRUE(Button(8, "Start spot")->IsPressed());
  EXPECT_FALSE(Button(8, "Same spot")->IsPressed());
}

}  // namespace page_game_test
