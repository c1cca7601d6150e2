// The world holder driven step by step: which level a setting enters, when a change is applied, the
// level files that cannot be read, the queued commands, the replay hooks and replacing the world.
#include "world/worldholder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/window/baseglutils.h"
#include "network/server_gamestate.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/world/level_fixture.h"
#include "tests/world/test_view.h"
#include "tests/world/worldholder_fixture.h"
#include "world/command.h"
#include "world/controller.h"
#include "world/flightinputs.h"
#include "world/gameviewfocus.h"
#include "world/levellists.h"
#include "world/player.h"
#include "world/replayrecorder.h"

namespace {

using luatest::WithoutLineNumbers;

using worldtest::kLevelNames;
using worldtest::kStep;
using worldtest::WorldHolderTest;

struct ArenaCase {
  const char* name;
  int setting;
  int index;
};

class ArenaChoiceTest : public WorldHolderTest, public ::testing::WithParamInterface<ArenaCase> {};

TEST_P(ArenaChoiceTest, EntersTheWrappedLevelAndWritesItBack) {
  const ArenaCase& c = GetParam();
  game_arena.Set(c.setting);
  const std::string out = Step();
  EXPECT_EQ(Count(out, "entering level"), 1u) << out;
  EXPECT_NE(out.find(Entering(kLevelNames[c.index])), std::string::npos) << out;
  EXPECT_EQ(game_arena.Get(), c.index);
  EXPECT_EQ(holder->last_level, c.index);
  EXPECT_EQ(holder->last_music, game_music_visualizer.Get());
  EXPECT_EQ(GlobLevels()->current, kLevelNames[c.index]);
  EXPECT_FALSE(holder->LevelChanged());
  EXPECT_EQ(Count(Step(), "entering level"), 0u) << "entered once";
}

INSTANTIATE_TEST_SUITE_P(Settings, ArenaChoiceTest,
                         ::testing::Values(ArenaCase{"InRange", 2, 2}, ArenaCase{"MinusOne", -1, 4},
                                           ArenaCase{"Seven", 7, 2}, ArenaCase{"MinusSix", -6, 4}),
                         luatest::CaseName());

// Entering a level builds ahead the arena of the next level in the list, else of the one before, when
// that level builds its arena at once on entry (no transform); entering that level then takes it whole.
struct NeighbourCase {
  const char* name;
  int entered;
  std::vector<int> at_once;  // the levels without transform
  int prepared;              // whose map is built ahead; -1 none
};

class NeighbourTest : public WorldHolderTest, public ::testing::WithParamInterface<NeighbourCase> {};

// The shared map with its first coefficient made the level's own.
std::string MapOf(int level) {
  std::string text = worldtest::kGeneratorParams;
  return text.replace(0, text.find(' '), std::to_string(-6.07292 + 0.001 * level));
}

TEST_P(NeighbourTest, BuildsAheadTheArenaOfANeighbourBuiltAtOnce) {
  const NeighbourCase& c = GetParam();
  for (int level = 0; level < 5; ++level) {
    const bool at_once = std::count(c.at_once.begin(), c.at_once.end(), level) > 0;
    dir.Write(std::string("levels/") + kLevelNames[level],
              "scene{\n  generator_params=" + MapOf(level) + ";\n" +
                  (at_once ? "" : "  transform=0 0 0 1;\n") + "}\n");
  }
  game_arena.Set(c.entered);
  Step();
  SceneFractal& arena = holder->GetWorld()->arena;
  for (int level = 0; level < 5; ++level) {
    GeneratorParams map = arena.params;
    ASSERT_TRUE(ReadGeneratorText(MapOf(level), map));
    EXPECT_EQ(arena.prepared.Holds(map, kStars), level == c.prepared) << level;
  }
  if (c.prepared < 0) return;
  game_arena.Set(c.prepared);
  const std::string out = Step();
  EXPECT_NE(out.find(Entering(kLevelNames[c.prepared])), std::string::npos) << out;
  EXPECT_EQ(out.find("Total tree build time:"), std::string::npos) << out;
  EXPECT_EQ(arena.ReadyPointCount(), kStars);
}

INSTANTIATE_TEST_SUITE_P(Lists, NeighbourTest,
                         ::testing::Values(NeighbourCase{"TheNext", 1, {2}, 2},
                                           NeighbourCase{"ThePrevious", 3, {2}, 2},
                                           NeighbourCase{"TheNextBeforeThePrevious", 1, {0, 2}, 2},
                                           NeighbourCase{"WrappingBack", 0, {4}, 4},
                                           NeighbourCase{"NoneBesides", 0, {2}, -1},
                                           NeighbourCase{"NotItself", 2, {2}, -1}),
                         luatest::CaseName());

TEST_F(WorldHolderTest, AVisualizerChangeAloneReentersTheLevel) {
  game_arena.Set(1);
  Step();
  Calls();
  game_music_visualizer.Set(1);
  const std::string out = Step();
  EXPECT_EQ(out.find(Entering("2_b.txt")) != std::string::npos, true) << out;
  EXPECT_EQ(Calls().substr(0, 22), "main.lua\nvisualizer b\n");
  EXPECT_EQ(holder->last_music, 1);
}

class ForcedReentryTest : public WorldHolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  worldtest::TestView view;
};

// With the game paused no step runs: the next frame's 3D pass enters the level.
TEST_P(ForcedReentryTest, AppliedByTheNextThreeDPass) {
  Step();
  holder->ForceReenterLevel();
  testsupport::CaptureStreams cap;
  if (GetParam()) {
    holder->Draw3D(&view);
  } else {
    holder->DrawDepth3D(&view);
  }
  const std::string out = WithoutLineNumbers(cap.Out());
  EXPECT_EQ(Count(out, Entering("1_a.txt")), 1u) << out;
  EXPECT_FALSE(holder->LevelChanged());
}

INSTANTIATE_TEST_SUITE_P(Passes, ForcedReentryTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Draw3D" : "DrawDepth3D";
                         });

struct FileFaultCase {
  const char* name;
  // What stands in the level's place: nothing, or what mknod-like call makes it.
  int (*make)(const char* path, mode_t mode);
};

class LevelFileFaultTest : public WorldHolderTest, public ::testing::WithParamInterface<FileFaultCase> {};

TEST_P(LevelFileFaultTest, IsReportedAndTheCurrentLevelStays) {
  game_arena.Set(1);
  Step();
  const int player_id = GetWorld()->player->id;
  std::remove(dir.File("levels/3_c.txt").c_str());
  if (GetParam().make) {
    ASSERT_EQ(GetParam().make(dir.File("levels/3_c.txt").c_str(), 0700), 0);
  }
  Calls();
  game_arena.Set(2);
  const std::string out = Step();
  EXPECT_NE(out.find(Entering("3_c.txt")), std::string::npos) << out;
  EXPECT_EQ(out.find("World::LoadLevel"), std::string::npos) << out;
  EXPECT_EQ(err, "error loading level '" + LevelPath("3_c.txt") + "'\n");
  EXPECT_EQ(GlobLevels()->current, "2_b.txt");
  EXPECT_EQ(GetWorld()->objects->Find(player_id).get(), GetWorld()->player.get())
      << "the level was not reset";
  EXPECT_EQ(Calls().find("main.lua"), std::string::npos) << "no script ran";
  // Recorded as entered all the same: no retry until the next change.
  EXPECT_EQ(holder->last_level, 2);
  EXPECT_EQ(Count(Step(), "entering level"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, LevelFileFaultTest,
                         ::testing::Values(FileFaultCase{"Missing", nullptr}, FileFaultCase{"Folder", mkdir},
                                           // A pipe with no writer would block the open for good.
                                           FileFaultCase{"Pipe", mkfifo}),
                         luatest::CaseName());

// Start-up ends the program before this; a step must still not divide by the empty list's size.
TEST_F(WorldHolderTest, AnEmptyLevelListEntersNothing) {
  GlobLevels()->names.clear();
  game_arena.Set(3);
  EXPECT_EQ(Count(Step(), "entering level"), 0u);
  EXPECT_EQ(game_arena.Get(), 3);
  EXPECT_FALSE(holder->LevelChanged());
}

// Records when it runs and whether it is still alive.
class CountingCommand : public Command {
 public:
  CountingCommand(int* runs, int* frame, bool* destroyed)
      : runs_(runs), frame_(frame), destroyed_(destroyed) {}
  ~CountingCommand() override { *destroyed_ = true; }
  void Execute() override {
    ++*runs_;
    *frame_ = GetWorld()->frame_counter;
    if (then) GlobWorldHolder()->AddCommand(then);
    then = nullptr;
  }

  StrongPtr<Command> then;

 private:
  int* runs_;
  int* frame_;
  bool* destroyed_;
};

TEST_F(WorldHolderTest, AQueuedCommandRunsOnceAfterTheStepAndIsReleased) {
  Step();
  int runs = 0, frame = -1, later_runs = 0, later_frame = -1;
  bool destroyed = false, later_destroyed = false;
  {
    StrongPtr<CountingCommand> command(new CountingCommand(&runs, &frame, &destroyed));
    command->then = new CountingCommand(&later_runs, &later_frame, &later_destroyed);
    holder->AddCommand(command);
  }
  const int before = GetWorld()->frame_counter;
  Step();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(frame, before + 1) << "after the step's world update";
  EXPECT_TRUE(destroyed);
  // Queued while the queue ran: waits for the next step.
  EXPECT_EQ(later_runs, 0);
  EXPECT_FALSE(later_destroyed);
  Step();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(later_runs, 1);
  EXPECT_EQ(later_frame, before + 2);
  EXPECT_TRUE(later_destroyed);
  EXPECT_TRUE(holder->commands.empty());
}

TEST_F(WorldHolderTest, ALevelChangeGivesTheRecordedStepASettingsRecord) {
  testsupport::TempDir out_dir;
  const std::string path = out_dir.File("run.vrp");
  ReplayRecorder* recorder = GlobReplayRecorder();
  // A pointer moved by an earlier test would add flight-input records.
  GetWorld()->player->flight_view.SyncMousePosition();
  recorder->RecordTo(path.c_str());
  Step();
  Step();
  game_arena.Set(3);
  Step();
  recorder->Close();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Header, then per step the flag byte, its settings record when set, and the 48-byte frame.
  ASSERT_EQ(bytes.size(), 8u + (1 + 16 + 48) + (1 + 48) + (1 + 16 + 48));
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[8 + 65], 0);
  EXPECT_EQ(bytes[8 + 65 + 49], 1);
  EXPECT_EQ(bytes[8 + 65 + 49 + 1 + 4], 3) << "the arena index of the new level";
}

// A game of a few hundred steps with scripted controls, pointer motion, keys steering, lost focus and the
// editor's mode, recorded and then played back three times through the holder while the devices do
// something else.
TEST_F(WorldHolderTest, ARecordedGamePlaysBackWithoutDesync) {
  constexpr int kSteps = 300;
  testsupport::TempDir out_dir;
  const std::string path = out_dir.File("game.vrp");
  ContextWrapper* ctx = GetContextWrapper();
  ReplayRecorder* recorder = GlobReplayRecorder();
  // Both runs start as the program does: a new world that enters the level in its first step.
  auto run = [&](bool playing) {
    holder->SetWorld("", nullptr);
    holder->ForceReenterLevel();
    std::vector<math3::Vec3<double>> positions;
    std::string log;
    for (int i = 0; i < kSteps; ++i) {
      ControllerState& state = GlobController()->state;
      if (playing) {
        ctx->mouse.x += 7;
        SetGameViewFocus(i % 3 != 0);
        game_mode_button.Set(i % 4 != 0);
        GlobController()->steering_source = i % 2;
        state = ControllerState();
      } else {
        ctx->mouse.x += i % 5 == 0 ? -4 : 3;
        ctx->mouse.y += i % 7 == 0 ? 6 : -1;
        SetGameViewFocus(i < 120 || i > 150);
        game_mode_button.Set(i < 250);
        GlobController()->steering_source = (i / 40) % 2;
        const float turn = 0.3f * static_cast<float>(i % 3) - 0.3f;
        state = {turn, 0.2f, -turn, 0.8f, i % 10 == 0, i % 50 == 0};
      }
      log += Step();
      positions.push_back(GetWorld()->player->flight_view.current.position);
    }
    EXPECT_EQ(log.find("differs"), std::string::npos) << log;
    EXPECT_EQ(log.find("desync"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "entering level"), 1u) << log;
    return positions;
  };
  game_arena.Set(2);
  recorder->RecordTo(path.c_str());
  const std::vector<math3::Vec3<double>> recorded = run(false);
  recorder->Close();

  EXPECT_NE(recorded.front(), recorded.back()) << "the craft flew";
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    game_arena.Set(0);
    recorder->PlayFrom(path.c_str());
    EXPECT_EQ(run(true), recorded);
    EXPECT_EQ(GlobLevels()->current, "3_c.txt") << "the file's arena";
    EXPECT_FALSE(ctx->quit);
    // The end of the file ends the program.
    Step();
    EXPECT_EQ(recorder->GetMode(), ReplayRecorder::kIdle);
    EXPECT_TRUE(ctx->quit);
    ctx->quit = false;
    recorder->RestoreSettings();
    EXPECT_EQ(game_arena.Get(), 0) << "the viewer's arena";
  }

  GlobController()->steering_source = 0;
  SetGameViewFocus(true);
  game_mode_button.Set(1);
  GlobController()->state = ControllerState();
  ReleaseFlightInputs();
}

TEST_F(WorldHolderTest, TimeSumsTheSteps) {
  holder->time = 0;
  Step();
  Step();
  EXPECT_EQ(holder->time, static_cast<float>(kStep) + static_cast<float>(kStep));
}

TEST_F(WorldHolderTest, SetWorldReplacesTheWorldOrKeepsIt) {
  GetWorld()->frame_counter = 77;
  testsupport::CaptureStreams cap;
  holder->SetWorld("no such world", nullptr);
  EXPECT_EQ(GetWorld()->frame_counter, 77);
  holder->SetWorld("", nullptr);
  EXPECT_EQ(GetWorld()->frame_counter, 0);
  const std::string out = WithoutLineNumbers(cap.Out());
  EXPECT_EQ(out.rfind("(N:SetWorld) SetWorld failed\n", 0), 0u) << out;
  EXPECT_EQ(Count(out, "SetWorld failed"), 1u) << out;
}

TEST_F(WorldHolderTest, TheServersGameStateIsTheArenaAndTheWorldsCounters) {
  game_arena.Set(2);
  GetWorld()->frame_in_level = 12;
  GetWorld()->frame_counter = 345;
  GameStateValues state = CurrentGameState();
  EXPECT_EQ(state.arena, 2);
  EXPECT_EQ(state.level_steps, 12u);
  EXPECT_EQ(state.total_steps, 345u);
  game_arena.Set(0);
}

}  // namespace
