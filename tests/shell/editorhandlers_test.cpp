// The arena editor's values and buttons: an edit restarts the arena build once, refilling the editor
// from the world restarts nothing.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "arena/scenefractal.h"
#include "tests/shell/handlers_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// Counts arena builds begun through CountingStart; SetUp clears it, and a test may clear it again
// between steps.
int builds_started = 0;

// Counts the start and still runs the body on a real thread, so the arena is truly built and
// TearDown has a build to finish.
std::thread CountingStart(std::function<void()> body) {
  ++builds_started;
  return std::thread(std::move(body));
}

class EditorHandlersTest : public shelltest::HandlersTest {
 protected:
  // The editor is filled from the world before the count is cleared, so each test begins with
  // matching values and a count of 0, whatever the filling started.
  void SetUp() override {
    HandlersTest::SetUp();
    saved_start_ = start_arena_thread;
    start_arena_thread = CountingStart;
    testsupport::CaptureStreams quiet;
    gui->UpdateParamsView();
    builds_started = 0;
  }

  // The running build is finished first, while the world and the fixture still exist; only then do
  // the start hook and the base fixture go back.
  void TearDown() override {
    GetWorld()->arena.FinishAsyncUpdate();
    start_arena_thread = saved_start_;
    HandlersTest::TearDown();
  }

 private:
  decltype(start_arena_thread) saved_start_ = nullptr;
};

// Four edits make four starts: the count is 1 after the coefficient and 4 after the three
// parameters that follow.
TEST_F(EditorHandlersTest, EachEditRestartsTheBuildOnceOverTheEditorsValues) {
  testsupport::CaptureStreams capture;
  gui->mCoefficients[7].Set(1.25);
  const int after_one = builds_started;
  gui->mParamDt.Set(0.5);
  gui->mParamGentype.Set(0);
  gui->mParamSymmetric.Set(1);
  const std::string out = capture.Out();
  EXPECT_EQ(after_one, 1);
  EXPECT_EQ(builds_started, 4);
  const GeneratorParams& params = GetWorld()->arena.params;
  // Each editor value must land in its own generator field: mParamDt in step_length, mParamGentype
  // in normalized_steps, mParamSymmetric in mirror_x.
  EXPECT_EQ(params.coefficients[7], 1.25);
  EXPECT_EQ(params.step_length, 0.5);
  EXPECT_EQ(params.normalized_steps, 0);
  EXPECT_EQ(params.mirror_x, 1);
  EXPECT_EQ(GetWorld()->arena.growth_time, 0);
  EXPECT_NE(out.find(":OnParamChanged) \n"), std::string::npos) << out;
  EXPECT_NE(out.find(":UpdateStepperParams) \n"), std::string::npos) << out;
  EXPECT_NE(out.find(":SetAchievement) used_the_editor\n"), std::string::npos) << out;
}

// Refilling sets many editor values at once. If those counted as edits, one step would start
// further builds and log used_the_editor, so both are checked.
TEST_F(EditorHandlersTest, NextAndPreviousFractalRefillTheEditorWithoutAnotherRestart) {
  for (auto step : {&GUTest::OnNextFractal, &GUTest::OnPrevFractal}) {
    // Cleared in each pass, so that each direction has to account for exactly one start.
    builds_started = 0;
    testsupport::CaptureStreams capture;
    (gui.get()->*step)(event);
    const std::string out = capture.Out();
    EXPECT_EQ(builds_started, 1);
    EXPECT_EQ(out.find("used_the_editor"), std::string::npos);
    EXPECT_NE(out.find(":SetAchievement) used_next_prev_fractal\n"), std::string::npos);
    const GeneratorParams& params = GetWorld()->arena.params;
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(gui->mCoefficients[i].Get(), params.coefficients[i]) << i;
    EXPECT_EQ(gui->mParamDt.Get(), params.step_length);
    EXPECT_EQ(gui->mParamGentype.Get(), params.normalized_steps);
  }
}

TEST_F(EditorHandlersTest, LoadLevelRefillsTheEditorWithoutAnotherRestart) {
  // The path the scripted file dialog gives when OnLoadLevel asks for a level.
  Answer({DataFolder() + "/levels/01_Coral_Reef.txt"});
  testsupport::CaptureStreams capture;
  gui->OnLoadLevel(event);
  const std::string out = capture.Out();
  EXPECT_EQ(builds_started, 1);
  EXPECT_EQ(out.find("used_the_editor"), std::string::npos);
  const GeneratorParams& params = GetWorld()->arena.params;
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(gui->mCoefficients[i].Get(), params.coefficients[i]) << i;
}

TEST_F(EditorHandlersTest, ResetStateEntersTheLevelAgainAtTheNextStep) {
  // A real level index, so that the change to kNone below is the handler's doing.
  GlobWorldHolder()->last_level = 0;
  // Written straight into the world, past the editor: mCoefficients[3] can show 2.5 only if the
  // handler refills the editor from the world.
  GetWorld()->arena.params.coefficients[3] = 2.5;
  testsupport::CaptureStreams quiet;
  gui->MyOnResetState(event);
  EXPECT_EQ(GlobWorldHolder()->last_level, WorldHolder::kNone);
  EXPECT_EQ(gui->mCoefficients[3].Get(), 2.5);
  // The handler only forgets the last level; it starts no build itself.
  EXPECT_EQ(builds_started, 0);
}

}  // namespace
