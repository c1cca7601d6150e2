// The game-mode state shared with the interface.
#include "world/gamemode.h"

#include <gtest/gtest.h>

#include "glhelper/config/stylemanager.h"
#include "settings/settings.h"

namespace {

class GameMode : public ::testing::Test {
 protected:
  // The button is shared by the whole program and the tests rebind it, so the original data is
  // kept and bound again afterwards.
  void SetUp() override { saved = game_mode_button.data; }
  void TearDown() override { game_mode_button.Bind(saved); }

  StrongPtr<gu::DataAbstract, true> saved;
  gu::StyleManager style;
};

TEST_F(GameMode, OnAtStartAndFollowsTheValue) {
  EXPECT_TRUE(InGameMode());
  game_mode_button.Set(0);
  EXPECT_FALSE(InGameMode());
  game_mode_button.Set(2);
  EXPECT_TRUE(InGameMode());
}

TEST_F(GameMode, AMissingStateIsCreatedWithOne) {
  // An empty binding is legal: asking for the mode creates the value and binds it.
  game_mode_button.Bind(StrongPtr<gu::DataAbstract, true>());
  EXPECT_TRUE(InGameMode());
  ASSERT_TRUE(game_mode_button.data);
  EXPECT_EQ(game_mode_button.Get(), 1);
}

TEST_F(GameMode, AnEmptyStylePathGetsTheState) {
  game_mode_button.Bind(StrongPtr<gu::DataAbstract, true>());
  BindGameModeState(style);
  StrongPtr<gu::DataAbstract, true> at = style.GetValueAtPath("game_mode_button/state");
  ASSERT_TRUE(at);
  // Both names must hold the same object, not equal copies, so that a later Set shows through the
  // style path.
  EXPECT_EQ(at.get(), game_mode_button.data.get());
  EXPECT_EQ(at->ToString(), "1");
  game_mode_button.Set(0);
  EXPECT_EQ(at->ToString(), "0");
}

TEST_F(GameMode, AWidgetStateAlreadyThereBecomesTheState) {
  StrongPtr<gu::DataAbstract, true> widget(new gu::DataUncached<int>(0));
  style.InsertValue("game_mode_button/state", widget);
  // The value found at the path wins: its 0 replaces the state instead of being overwritten by the
  // default 1.
  BindGameModeState(style);
  EXPECT_FALSE(InGameMode());
  widget->FromString("1");
  EXPECT_TRUE(InGameMode());
}

}  // namespace
