// Start-up of the built program to its first drawn frame: the time from starting it until its window,
// read back from the X server, shows anything but black. The arena build runs on after that and is not
// counted. Beside it the reference: this program started again as a bare GLFW program that opens a
// window of the same size and shows its first frame. Run under xvfb-run.
#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// After the standard headers, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/failed_cases.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both programs open their window at this size.
constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr char kBareSwitch[] = "--bare-glfw-first-frame";
// The program itself, started again as the bare reference.
std::string self_path;

// The bare reference: a window, one grey frame, then events until Shift+Escape or the window closes.
int BareGlfwProgram() {
  if (!glfwInit()) return 1;
  GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "bare", nullptr, nullptr);
  if (!window) return 1;
  glfwMakeContextCurrent(window);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(window);
  while (!glfwWindowShouldClose(window) && !(glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS &&
                                             glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS))
    glfwWaitEventsTimeout(0.1);
  glfwTerminate();
  return 0;
}

// The first window of the process, or 0 while it has none.
Window WindowOf(pid_t pid) {
  const std::string command = "xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  unsigned long id = 0;
  if (std::fscanf(pipe, "%lu", &id) != 1) id = 0;
  pclose(pipe);
  return id;
}

bool ShowsAnything(Display* display, Window window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int y = 0; y < a.height && !lit; y += 4)
    for (int x = 0; x < a.width && !lit; x += 4) lit = (XGetPixel(image, x, y) & 0xffffff) != 0;
  XDestroyImage(image);
  return lit;
}

pid_t Start(const std::string& home, bool bare) {
  const std::string home_var = "HOME=" + home;
  const char* display = std::getenv("DISPLAY");
  const std::string display_var = std::string("DISPLAY=") + (display ? display : "");
  const char* xauth = std::getenv("XAUTHORITY");
  const std::string xauth_var = std::string("XAUTHORITY=") + (xauth ? xauth : "");
  const char* path = std::getenv("PATH");
  const std::string path_var = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
  char* env[] = {const_cast<char*>(home_var.c_str()),
                 const_cast<char*>(display_var.c_str()),
                 const_cast<char*>(xauth_var.c_str()),
                 const_cast<char*>(path_var.c_str()),
                 const_cast<char*>("LIBGL_ALWAYS_SOFTWARE=1"),
                 const_cast<char*>("ALSOFT_DRIVERS=null"),
                 const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"),
                 nullptr};
  const char* program = bare ? self_path.c_str() : VELTRANE_GAME;
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(bare ? kBareSwitch : "--nosound"), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(126);
    execve(program, argv, env);
    _exit(127);
  }
  return pid;
}

// Ends the program with its own quit key, or kills it when it does not go.
void Stop(pid_t pid, Window window) {
  if (window != 0) {
    const std::string command =
        "xdotool windowfocus --sync " + std::to_string(window) + " key shift+Escape >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) kill(pid, SIGKILL);
  }
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void FirstFrame(benchmark::State& state, bool bare) {
  static FailedCases failed;
  if (failed.SkipAfterFailure(state, bare)) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return failed.Fail(state, bare, "no display: run under xvfb-run");
  char home_template[] = "/tmp/veltrane_startup_XXXXXX";
  const std::string home = mkdtemp(home_template);
  mkdir((home + "/.veltrane").c_str(), 0755);
  std::ofstream(home + "/.veltrane/config.101.txt")
      << "display{\n  current{\n    custom_res_x=" << kWidth << ";\n    custom_res_y=" << kHeight
      << ";\n    fullscreen=0;\n    use_custom_res=1;\n  }\n  rollback{\n    fullscreen=0;\n  }\n}\n";
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(home, bare);
    Window window = 0;
    bool drawn = false;
    while (Clock::now() - start < std::chrono::seconds(30)) {
      if (window == 0) window = WindowOf(pid);
      if (window != 0 && ShowsAnything(display, window)) {
        drawn = true;
        break;
      }
      usleep(2000);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    Stop(pid, window);
    if (!drawn) {
      failed.Fail(state, bare, "no frame within 30 seconds");
      break;
    }
  }
  XCloseDisplay(display);
  std::filesystem::remove_all(home);
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  FirstFrame(state, false);
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference.
void BM_BareGlfwFirstFrame(benchmark::State& state) {
  FirstFrame(state, true);
}
BENCHMARK(BM_BareGlfwFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == kBareSwitch) return BareGlfwProgram();
  self_path = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
