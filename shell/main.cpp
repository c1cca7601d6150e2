// The program: start-up in a fixed order, the main loop, shut-down, and the restart into a fresh copy.
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/audioanalyzer.h"
#include "audio/playlistnode.h"
#include "glhelper/config/translation.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gl/finishwithin.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/texture.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/oshelpers.h"
#include "scriptapi/scriptapi.h"
#include "scripting/limits/filepaths.h"
#include "scripting/limits/scriptwatchdog.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/testlua.h"
#include "settings/settings.h"
#include "shell/crashhandler.h"
#include "shell/gutest.h"
#include "shell/optionsfile.h"
#include "shell/orderlyend.h"
#include "shell/startup.h"
#include "shell/videomode.h"
#include "utils/log.h"
#include "utils/safefile.h"
#include "world/gameobjectfactory.h"
#include "world/globemesh.h"
#include "world/leaderboards.h"
#include "world/levellists.h"
#include "world/replayrecorder.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

constexpr char kTitle[] = "Veltrane Game";

// Runs before every initializer of the program's objects (some log, and they take a while): until then
// stray SIGUSR1 and SIGUSR2 would end the process.
void InstallSignalsFirst(int, char**, char**) {
  InstallWatchdogSignals();
}
__attribute__((section(".preinit_array"),
               used)) void (*const install_signals_first)(int, char**, char**) = InstallSignalsFirst;

// "--tests": the analyser and Lua self-tests, then the network settings.
void RunSelfTests() {
  AudioAnalyzer analyzer;
  analyzer.Reset();
  AudioAnalyzer::Validate();
  TestLua();
  std::printf("listening on: %d\n", listen_port.Get());
  std::printf("connecting to: %s\n", connect_host.Get().c_str());
  std::printf("port: %d\n", connect_port.Get());
  std::fflush(stdout);
}

void WriteLogHeader() {
  VLOG_AS("main",
          "If the game misbehaves, please send this log with a description of the problem to the "
          "veltrane_game issue tracker.");
  utils::OutLine(
      "The log is verbose as to allow me to identify sequence of \n events leading to a problem and "
      "reproduce "
      "it. Don't complain about log verbosity, it is the way I need it.");
  utils::ErrLine("app_name=" + app_name);
  utils::ErrLine("app_path=" + app_path);
  VLOG_AS("main", "id=" << VersionId());
  VLOG_AS("main", "1 CWD: " << WorkingFolder());
  VLOG_AS("main", "using " << sizeof(void*) * 8 << "bit libraries.");
  VLOG_AS("main", "sizeof(wchar_t)=" << sizeof(wchar_t));
}

const char* GLText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// The extension loader, the GL strings and the capabilities the renderer depends on.
void InitOpenGL() {
  VLOG_AS("main", "initializing opengl extensions");
  glewExperimental = GL_TRUE;
  const GLenum error = glewInit();
  if (error != GLEW_OK)
    VLOG_AS("main", "GLee error: \n" << reinterpret_cast<const char*>(glewGetErrorString(error)));
  glfw27::SetSwapInterval(display_no_vsync.Get() == 0 ? 1 : 0);
  const std::string vendor = GLText(GL_VENDOR);
  const std::string renderer = GLText(GL_RENDERER);
  const std::string version = GLText(GL_VERSION);
  const std::string extensions = GLText(GL_EXTENSIONS);
  visual_geometry_shader_enabled.Set(
      GeometryShaderSetting(version, config_file_version.Get(), visual_geometry_shader_enabled.Get()));
  VLOG_AS("main", "Vendor: " << vendor);
  VLOG_AS("main", "Renderer: " << renderer);
  VLOG_AS("main", "Version: " << version);
  VLOG_AS("main", "Extensions: \n" << extensions);
  VLOG_AS("main", "end of opengl info.");
  if (!glClampColor) utils::ErrLine("glClampColor null");
  if (!GLEW_ARB_color_buffer_float || !glClampColorARB) utils::ErrLine("glClampColorARB not available");
  if (GLEW_ARB_texture_float) {
    render_target_format = GL_RGB16F_ARB;
  } else {
    render_target_format = GL_RGB;
    gl_failed = true;
  }
  if (devel_ogl_fail.Get()) {
    render_target_format = GL_RGB;
    gl_failed = true;
    VLOG_AS("main", "Warning! devel/ogl_fail is set! Testing failure modes!");
  }
  VLOG_AS("main", "opengl extensions initialized");
  GetContextWrapper()->show_fps = false;
}

void ShutDown(std::unique_ptr<GUTest> gui) {
  // The quit's frame: the hook shares what its scripts have left, and the drawing it queued is waited for
  // in the frame as long as a call may run. What is not drawn by then is cut off: closing the window
  // would wait for it, so the window is left to the process's end. The shut-down's own work is in no
  // frame.
  GetCoreLua()->CallGlobal("on_exit_game");
  const bool drawn = FinishWithin(kLuaCallSeconds);
  if (!drawn) VLOG_AS("main", "the drawing the quit's scripts queued is cut off");
  EndScriptFrame();
  // A played file's settings are not the viewer's: the saved ones stay as they were. Their handlers
  // belong to the interface, so this comes before it goes.
  GlobReplayRecorder()->RestoreSettings();
  VLOG_AS("main", "playlist to settings");
  if (gu::PlaylistNode* queue = GetPlaylistNode()) queue->SaveToSettings();
  VLOG_AS("main", "leaderboards update on exit");
  if (World* world = GetWorld(); world->player) Leaderboards::UploadScores(world->player->score_keeper);
  VLOG_AS("main", "after event loop exit: running in " << WorkingFolder());
  gui.reset();
  VLOG_AS("main", "onexit(1)");
  onexit(true);
  GlobReplayRecorder()->Close();
  VLOG_AS("main", "destroying context(2)");
  DestroyContext(drawn);
  StorePlatform::ShutDown();
}

// Each step of the main loop is one frame of the scripts' work.
class ScriptFrameStart : public EventReceiverFuncBase<ContextWrapper*> {
 public:
  void Call(ContextWrapper*) override { BeginScriptFrame(); }
};

}  // namespace

int main(int argc, char** argv) {
  // The arguments as received, null-terminated; what the restart runs again.
  static std::vector<char*> arg_copy(argv, argv + argc);
  arg_copy.push_back(nullptr);
  char** args = arg_copy.data();
  InstallCrashHandler();
  InstallScriptApi();

  GlobGameObjectFactory()->PropagateInheritance();
  ParseCommandLine(argc, args);
  std::string line = "command line: ";
  bool run_tests = false;
  for (int i = 0; i < argc; ++i) {
    line += std::string(args[i]) + " ";
    if (std::strcmp(args[i], "--portable") == 0) portable = true;
    if (std::strcmp(args[i], "--tests") == 0) run_tests = true;
  }
  VLOG_AS("main", line);
  if (run_tests) RunSelfTests();
  if (argc >= 2 && std::strcmp(args[1], "--print_version_id") == 0) {
    std::printf("%s", VersionId().c_str());
    std::fflush(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(args[1], "--mkseeds") == 0) return MakeSeeds() ? 0 : 1;
  if (argc < 1) {
    utils::ErrLine("fatal: No binary name");
    return 1;
  }
  app_name = CanonicalPath(args[0]);
  utils::ErrLine("app_name=" + app_name);
  if (app_name.empty()) {
    utils::ErrLine("fatal: Empty binary name");
    return 1;
  }
  initial_cwd = WorkingFolder();
  utils::ErrLine("initial_cwd=" + initial_cwd);
  app_path = AppPathOf(app_name);
  utils::ErrLine("app_path=" + app_path);

  RegisterFolders(app_path, portable, std::getenv("HOME"));
  // Where the program saves: the settings, screenshots, saved levels, script images and waypoints.
  for (const std::string& folder :
       {GetVFS()->Translate("$$data"), GetVFS()->Translate("$$userdata"),
        GetVFS()->Translate("$$screenshots"), GetVFS()->Translate("$$screenshots/devel_levels"),
        GetVFS()->Translate(kScriptImageFolder), std::string()}) {
    utils::RemoveStaleSaves(folder);
  }
  if (video_card_details.empty()) video_card_details = "are on console";
  WriteLogHeader();
  StorePlatform::StartUp();
  BuildGlobeMesh();
  VLOG_AS("main", "Globe vertices: " << GetGlobeMesh().vertices.size());

  VLOG_AS("main", "making context ");
  ContextWrapper* context = GetContextWrapper();
  glfw27::GetDesktopMode(&desktop_mode.width, &desktop_mode.height);
  VLOG_AS("main", "Binding options ");
  VideoModeConfig* video_mode = GetVideoModeConfig();
  LoadOptions();
  LoadLanguageFile(devel_language.Get());
  GlobLevels();
  InstallFrozenScriptEnd();
  WindowSizeFor(desktop_mode, &context->width, &context->height);
  VLOG_AS("main", "calling init ");
  if (!OnLaunch(*video_mode, argc, args)) utils::ExitNow(1);
  VLOG_AS("main", "initializing audio");
  CheckNoSoundSwitch(argc, args);
  GetAudioManager();
  VLOG_AS("main", "audio initialized");
  glfw27::SetWindowTitle(kTitle);
  SetWindowIcon();
  InitOpenGL();
  VLOG_AS("main", "2 CWD: " << WorkingFolder());
  VLOG_AS("main", "initializing seeds ");
  LoadSeeds();
  ShowCursor();
  VLOG_AS("main", "seeds initialized, creating user interface");
  auto gui = std::make_unique<GUTest>();
  VLOG_AS("main", "user interface created, entering event loop ");
  StartReplay();
  ScriptFrameStart frames;
  context->frame_begin_event.Connect(frames);
  context->MainLoop();

  ShutDown(std::move(gui));
  if (restart_requested) {
    VLOG_AS("main", "restarting");
    RestartProgram(args);
    std::exit(1);
  }
  VLOG_AS("main", "exiting");
  std::exit(0);
}
