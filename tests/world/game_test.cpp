// Level navigation: the commands the program-wide Game queues, run after the next step, and the level
// the world holder enters from what they write.
#include "world/game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/world/level_fixture.h"
#include "world/levellists.h"
#include "world/worldholder.h"

namespace {

using luatest::WithoutLineNumbers;

using worldtest::kLevelNames;
using worldtest::kStep;

class GameTest : public worldtest::LevelListTest {
 protected:
  // One step; returns the levels it entered, one name per line.
  std::string Step() {
    testsupport::CaptureStreams cap;
    GlobWorldHolder()->Update(step_clock, kStep);
    const std::string prefix = "(N:EnterLevel) entering level " + GetVFS()->Translate("$$data/levels/") + "/";
    std::string entered;
    const std::string out = WithoutLineNumbers(cap.Out());
    for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
      const size_t start = at + prefix.size();
      entered += out.substr(start, out.find('\n', start) - start) + "\n";
    }
    return entered;
  }

  const int64_t step_clock = 0;
};

struct NavigationCase {
  const char* name;
  int start;                       // the level entered first
  std::function<void()> navigate;  // queues the commands
  int written;                     // game/arena after the step that ran them
  const char* entered;             // what the following step enters
  int arena;                       // game/arena after that
};

class NavigationTest : public GameTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationTest, RunsAfterTheStepAndTheNextStepEntersTheLevel) {
  const NavigationCase& c = GetParam();
  game_arena.Set(c.start);
  ASSERT_EQ(Step(), std::string(kLevelNames[c.start]) + "\n");
  const int before = GetWorld()->frame_counter;
  c.navigate();
  EXPECT_EQ(game_arena.Get(), c.start) << "nothing is written before the step";
  EXPECT_EQ(Step(), "") << "the command runs after the step's level check";
  EXPECT_EQ(GetWorld()->frame_counter, before + 1);
  EXPECT_EQ(game_arena.Get(), c.written);
  EXPECT_TRUE(GlobWorldHolder()->commands.empty());
  EXPECT_EQ(Step(), c.entered);
  EXPECT_EQ(game_arena.Get(), c.arena);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NavigationTest,
    ::testing::Values(
        NavigationCase{"PreviousOfTheFirst", 0, [] { GetGame()->PreviousLevel(); }, -1, "5_e.txt\n", 4},
        NavigationCase{"NextOfTheLast", 4, [] { GetGame()->NextLevel(); }, 5, "1_a.txt\n", 0},
        NavigationCase{"NextOfTheFirst", 0, [] { GetGame()->NextLevel(); }, 1, "2_b.txt\n", 1},
        NavigationCase{"SetLevelPastTheEnd", 1, [] { GetGame()->SetLevel(7); }, 7, "3_c.txt\n", 2},
        NavigationCase{"SetLevelBeforeTheStart", 1, [] { GetGame()->SetLevel(-5); }, -5, "1_a.txt\n", 0},
        NavigationCase{"CurrentLevelOfTheLast", 4, [] { GetGame()->SetCurrentLevel(); }, 4, "", 4},
        // Both run in queue order after one step; the later one decides.
        NavigationCase{"TwoInOneStep", 0,
                       [] {
                         GetGame()->SetLevel(2);
                         GetGame()->NextLevel();
                       },
                       1, "2_b.txt\n", 1}),
    luatest::CaseName());

// The setting is written back to what the holder entered; choosing it again re-enters it only when
// the holder must enter a level anyway.
TEST_F(GameTest, CurrentLevelIsEnteredAgainOnlyAfterAForcedReentry) {
  game_arena.Set(3);
  ASSERT_EQ(Step(), "4_d.txt\n");
  GetGame()->SetCurrentLevel();
  GlobWorldHolder()->ForceReenterLevel();
  EXPECT_EQ(Step(), "4_d.txt\n");
  EXPECT_EQ(game_arena.Get(), 3);
  EXPECT_EQ(Step(), "");
}

// With no shared value the current level counts as 0, and the command binds a new value.
TEST_F(GameTest, WithoutASharedValueTheLevelCountsFromZero) {
  Step();
  const StrongPtr<gu::DataAbstract, true> bound = game_arena.data;
  const std::pair<std::function<void()>, int> cases[] = {{[] { GetGame()->NextLevel(); }, 1},
                                                         {[] { GetGame()->PreviousLevel(); }, -1}};
  for (const auto& c : cases) {
    game_arena.Bind(nullptr);
    c.first();
    GlobWorldHolder()->Update(step_clock, kStep);
    EXPECT_TRUE(game_arena.data);
    EXPECT_NE(game_arena.data.get(), bound.get());
    EXPECT_EQ(game_arena.Get(), c.second);
  }
  game_arena.Bind(bound);
}

}  // namespace
