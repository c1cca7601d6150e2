// One camera pass of the game view (scene, glow, composite) over a fixture arena of 1e4, 1e5 and 1e6
// points, beside a bare GL points program drawing the same vertex buffer straight to the window and the
// same drawn off screen and copied to the window, and the fixed cost of the glow and the composite, all
// together and step by step; and the frames of entering each shipped level with a million arena points
// first thing in a fresh process, beside plain frames of that many. Run under xvfb-run.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/failed_cases.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "render/composite.h"
#include "render/drawer3d.h"
#include "scriptapi/scriptapi.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "world/levellists.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The arena's program as the default scripts load it; no HUD.
bool InstallHooks() {
  return GetCoreLua()->DoString(
      "function load_scenefractal_shader(brightness)\n"
      "  local program = GetShader('$$data/arena_v.glsl', '$$data/arena_f.glsl')\n"
      "  gl.UseProgram(program)\n"
      "  gl.Uniform(gl.GetUniformLocation(program, 'brightness'), brightness)\n"
      "end\n"
      "function draw_HUD() return true end\n"
      "function override_field_of_view() end\n",
      "bench");
}

// The window, GL entry points and the world of the fixture, made once.
struct Fixture {
  bool ok = false;
  Drawer3D* drawer = nullptr;
  World* world = nullptr;
  int points = -1;
};

Fixture& Scene() {
  static Fixture f;
  static bool made = false;
  if (made) return f;
  made = true;
  ContextWrapper* c = GetContextWrapper();
  if (!glfw27::Window() && !c->OpenWindow()) return f;
  glfwSetWindowSize(glfw27::Window(), kWidth, kHeight);
  for (int i = 0; i < 100 && (c->width != kWidth || c->height != kHeight); ++i) c->Step();
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return f;
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  InstallScriptApi();
  f.world = new World();
  GlobWorldHolder()->world.reset(f.world);
  GlobWorldHolder()->last_level = game_arena.Get();
  GlobWorldHolder()->last_music = game_music_visualizer.Get();
  if (!InstallHooks()) return f;
  display_stereo_distance.Set(0);
  display_stereo_shift.Set(0);
  visual_nebula.Set(0);
  f.drawer = new Drawer3D();
  f.drawer->param_brightness.Set(1);
  f.drawer->player = f.world->player;
  f.drawer->player->flight_view.SetPose({1, 0, 0, 0}, {0, 0, 0});
  f.ok = true;
  return f;
}

// n points spread over the view, 5 to 50 units ahead, in a dim RGBE grey.
void FillArena(Fixture& f, int n) {
  if (f.points == n) return;
  SceneFractal& arena = f.world->arena;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0, 1);
  arena.points.resize(static_cast<size_t>(n));
  for (ArenaPoint& p : arena.points) {
    const float z = -5 - 45 * unit(random);
    p = {(unit(random) * 2 - 1) * -z, (unit(random) * 1.5f - 0.75f) * -z, z, 0x70808080u};
  }
  arena.produced = n;
  arena.uploaded = 0;
  arena.growth_time = 0;
  arena.offset = {0, 0, 0};
  arena.scale = 1;
  f.points = n;
}

gu::DrawParams ViewParams() {
  gu::DrawParams p;
  p.size = {kWidth, kHeight};
  p.draw_flag = gu::DrawParams::kDraw;
  return p;
}

void ScreenProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void BM_GameViewPass(benchmark::State& state) {
  Fixture& f = Scene();
  if (!f.ok) return state.SkipWithError("no GL window: run under xvfb-run");
  FillArena(f, static_cast<int>(state.range(0)));
  gu::DrawParams params = ViewParams();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    ScreenProjection();
    f.drawer->DrawPostworked(params, 0, 0, 0);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// n points uploaded by a game view pass, the camera set, and the program of DrawBarePoints.
ProgramObject* BareSetup(Fixture& f, int n) {
  FillArena(f, n);
  // The game view uploads the points into the buffer.
  gu::DrawParams params = ViewParams();
  f.drawer->DrawPostworked(params, 0, 0, 0);
  static ProgramObject* program =
      GetShaderProgram("$$data/basic_line_v.glsl", "$$data/basic_line_f.glsl", "");
  f.drawer->PrepareDraw3D(kWidth, kHeight, 0, 0, {1, 0, 0, 0});
  if (program->IsOk()) {
    glUseProgram(program->id);
    glUniform1f(glGetUniformLocation(program->id, "brightness"), 1);
  }
  return program;
}

// The least a points program does: the vertex buffer's points added up into the bound framebuffer.
void DrawBarePoints(const ProgramObject& program, SceneFractal& arena) {
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glUseProgram(program.IsOk() ? program.id : 0);
  glBindBuffer(GL_ARRAY_BUFFER, arena.buffer.Id());
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(ArenaPoint), nullptr);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ArenaPoint), reinterpret_cast<const void*>(12));
  glDrawArrays(GL_POINTS, 0, arena.uploaded);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
}

// The same vertex buffer straight to the window.
void BM_BarePoints(benchmark::State& state) {
  Fixture& f = Scene();
  if (!f.ok) return state.SkipWithError("no GL window: run under xvfb-run");
  const ProgramObject* program = BareSetup(f, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DrawBarePoints(*program, f.world->arena);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor of any picture drawn off screen first: the bare points into the scene framebuffer, then that
// framebuffer copied onto the window by one textured quad without a program.
void BM_BarePointsThroughTexture(benchmark::State& state) {
  Fixture& f = Scene();
  if (!f.ok) return state.SkipWithError("no GL window: run under xvfb-run");
  const ProgramObject* program = BareSetup(f, static_cast<int>(state.range(0)));
  TextureFramebuffer& scene = *f.drawer->scene_fb;
  for (auto _ : state) {
    scene.BindFB();
    DrawBarePoints(*program, f.world->arena);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    scene.BindTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

enum GlowStep { kAll, kHalvings, kAdditions, kComposite };

// What the glow and the composite add to every pass, whatever the scene holds: all of it (step 0), or
// one step alone: the halvings down the pyramid (1), the additions back up (2), the composite (3). The
// "passes" counter is the step's number of draws over a whole level, so time / passes is a pass's cost.
void BM_GlowAndComposite(benchmark::State& state) {
  Fixture& f = Scene();
  if (!f.ok) return state.SkipWithError("no GL window: run under xvfb-run");
  FillArena(f, 10000);
  gu::DrawParams params = ViewParams();
  f.drawer->DrawPostworked(params, 0, 0, 0);
  const auto step = static_cast<GlowStep>(state.range(0));
  for (auto _ : state) {
    glPushAttrib(GL_VIEWPORT_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (step == kAll || step == kHalvings) f.drawer->BuildGlowPyramid();
    if (step == kAll || step == kAdditions) f.drawer->ApplyGlow({1, 1, 1}, {1, 1, 1});
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    BindCurrentFramebuffer();
    if (step == kAll || step == kComposite) {
      ScreenProjection();
      CompositeScene(*f.drawer->scene_fb, f.drawer->glow_tail, kWidth, kHeight, 0, 0, false, nullptr);
    }
    glFinish();
  }
  const double levels = static_cast<double>(f.drawer->glow_levels.size());
  const double passes[] = {2 * levels - 2, levels - 1, levels - 2, 1};
  state.counters["passes"] = passes[step];
}

// One frame of the game view as the main loop draws it, entering the level named first when one is
// given; returns its seconds and sets the frame time from which the cloud grows, as the main loop does.
double TimedFrame(Fixture& f, const std::string& level) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  if (!level.empty()) GlobLevels()->EnterLevel(level);
  glClear(GL_COLOR_BUFFER_BIT);
  ScreenProjection();
  gu::DrawParams params = ViewParams();
  f.drawer->DrawPostworked(params, 0, 0, 0);
  glFinish();
  ContextWrapper* context = GetContextWrapper();
  context->frame_dt = std::chrono::duration<double>(Clock::now() - t0).count();
  return context->frame_dt;
}

// At least three frames, and on until the level's cloud is complete in the buffer (the sorted cloud
// uploaded again, or at once for a level whose cloud is built on entry); the longest of them.
double FramesUntilBuilt(Fixture& f) {
  SceneFractal& arena = f.world->arena;
  double worst = 0;
  for (int frame = 0; frame < 400 && (frame < 3 || (!arena.reupload_started && !arena.finished)); ++frame) {
    worst = std::max(worst, TimedFrame(f, ""));
  }
  return worst;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

constexpr char kFirstEntrySwitch[] = "--first-level-entry";

// The child process of BM_LevelEntry: the level with the index given entered first thing in this fresh
// process at a million points, as a player meets it, with what comes with a first entry (the level's
// scripts, shaders and buffers). Writes to the result file, in milliseconds: the entry frame, the
// longest of the frames after it until its cloud is complete, the median of 9 plain frames of the
// complete cloud, and the entry frame of the level entered again (a restart, or a death).
int FirstLevelEntry(size_t index, const char* result) {
  Fixture& f = Scene();
  if (!f.ok) return 1;
  Levels* levels = GlobLevels();
  if (index >= levels->names.size()) return 2;
  const std::string name = levels->names[index];
  visual_max_scene_stars.Set(1000000);
  const double entry = TimedFrame(f, name);
  const double after = FramesUntilBuilt(f);
  std::vector<double> plain;
  for (int i = 0; i < 9; ++i) plain.push_back(TimedFrame(f, ""));
  const double again = TimedFrame(f, name);
  std::ofstream out(result);
  out << name << "\n"
      << entry * 1000 << " " << after * 1000 << " " << Median(plain) * 1000 << " " << again * 1000 << "\n";
  out.close();
  return out.good() ? 0 : 3;
}

// Runs FirstLevelEntry in a fresh process of this program, its log out of the way; false when it failed.
bool RunFirstLevelEntry(size_t index, const std::string& result) {
  static const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::string arg = std::to_string(index);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(self.c_str(), self.c_str(), kFirstEntrySwitch, arg.c_str(), result.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Entering the level with the index given, first thing in a fresh process (see FirstLevelEntry): the
// time is the worst frame, the entry or one after it until the cloud is complete. Each repetition is a
// process of its own; "max" beside the aggregates is the worst of them.
void BM_LevelEntry(benchmark::State& state) {
  static FailedCases failed;
  const int64_t index = state.range(0);
  if (failed.SkipAfterFailure(state, index)) return;
  char folder_template[] = "/tmp/veltrane_level_entry_XXXXXX";
  if (!mkdtemp(folder_template)) return failed.Fail(state, index, "no temporary folder");
  const std::string folder = folder_template;
  const std::string result = folder + "/result.txt";
  for (auto _ : state) {
    std::string name;
    double entry = 0, after = 0, plain = 0, again = 0;
    std::ifstream in;
    if (RunFirstLevelEntry(static_cast<size_t>(index), result)) in.open(result);
    if (!std::getline(in, name) || !(in >> entry >> after >> plain >> again)) {
      failed.Fail(state, index, "the entry process failed: run under xvfb-run, with a level of that index");
      break;
    }
    state.SetLabel(name);
    const double worst = std::max(entry, after);
    state.SetIterationTime(worst / 1000);
    state.counters["entry_ms"] = entry;
    state.counters["after_ms"] = after;
    state.counters["worst_ms"] = worst;
    state.counters["plain_ms"] = plain;
    state.counters["margin_ms"] = worst - plain;
    state.counters["again_ms"] = again;
  }
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_GameViewPass)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BarePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePointsThroughTexture)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GlowAndComposite)->DenseRange(kAll, kComposite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelEntry)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv) {
  // At once: no exit handlers while the arena's build thread may still run.
  if (argc == 4 && std::string(argv[1]) == kFirstEntrySwitch)
    utils::ExitNow(FirstLevelEntry(static_cast<size_t>(std::atoi(argv[2])), argv[3]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
