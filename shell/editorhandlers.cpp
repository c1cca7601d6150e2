// The arena editor's handlers: generator values, seed stepping, camera and state resets.
#include <GL/glew.h>

#include <chrono>
#include <thread>

#include "render/drawer3d.h"
#include "render/gameview.h"
#include "shell/gutest.h"
#include "utils/log.h"
#include "world/leaderboards.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// Gives the restarted build a moment before the next edit restarts it again.
constexpr std::chrono::milliseconds kRestartPause(50);

// The editor's values become the generator's and the arena build starts over them.
void RestartArenaBuild(GUTest& gui) {
  gui.UpdateStepperParams();
  SceneFractal& arena = GetWorld()->arena;
  arena.growth_time = 0;
  arena.StartAsyncUpdate(0);
  std::this_thread::sleep_for(kRestartPause);
  SetAchievement("used_the_editor");
}

}  // namespace

void GUTest::UpdateStepperParams() {
  VLOG("");
  GeneratorParams& params = GetWorld()->arena.params;
  for (size_t i = 0; i < mCoefficients.size(); ++i) params.coefficients[i] = mCoefficients[i].Get();
  params.step_length = mParamDt.Get();
  params.normalized_steps = mParamGentype.Get();
  params.mirror_x = mParamSymmetric.Get();
}

void GUTest::OnParamChanged(gu::DataRef<double>&) {
  if (mUpdatingParams) return;
  VLOG("");
  RestartArenaBuild(*this);
}

void GUTest::OnParamChanged(gu::DataRef<int>&) {
  if (mUpdatingParams) return;
  VLOG("");
  RestartArenaBuild(*this);
}

void GUTest::OnNextFractal(gu::GUIEvent&) {
  if (Drawer3D* view = GetGameView()) view->NextFractal();
  UpdateParamsView();
  SetAchievement("used_next_prev_fractal");
}

void GUTest::OnPrevFractal(gu::GUIEvent&) {
  if (Drawer3D* view = GetGameView()) view->PrevFractal();
  UpdateParamsView();
  SetAchievement("used_next_prev_fractal");
}

void GUTest::OnAutoTransform(gu::GUIEvent&) {
  VLOG("On apply");
  GetWorld()->arena.AutoTransform();
}

void GUTest::MyOnResetCamera(gu::GUIEvent&) {
  if (Drawer3D* view = GetGameView()) view->ResetCamera();
}

void GUTest::MyOnResetState(gu::GUIEvent&) {
  GlobWorldHolder()->ForceReenterLevel();
  if (World* world = GetWorld(); world->player) world->player->Reset();
  UpdateParamsView();
}
