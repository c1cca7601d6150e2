/*
 * Holds the steps that main runs around the game: finding paths, registering folders, loading or
 * making seeds, starting a replay, and ending or restarting the process. Folders must be
 * registered before LoadSeeds, which translates a "$$data" path. The steps share the program-wide
 * strings below and reach the world, the view and the recorder through their global getters.
 */
#include "shell/startup.h"

#include <GL/glew.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arena/shapemaker.h"
#include "glhelper/config/vfs.h"
#include "glhelper/window/oshelpers.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "utils/log.h"
#include "utils/safefile.h"
#include "world/replayrecorder.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// Relative to the working folder, whereas LoadSeeds reads the copy in the data folder.
constexpr char kSeedFile[] = "sd.dat";

}  // namespace

std::string app_name;
std::string initial_cwd;
std::string app_path;
bool portable = false;
std::string video_card_details;

std::string VersionId() {
  return std::to_string(GetBuildNumber());
}

std::string WorkingFolder() {
  char buffer[4095];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string CanonicalPath(const std::string& name) {
  // realpath needs room for PATH_MAX bytes when it is given a buffer.
  char buffer[PATH_MAX];
  return realpath(name.c_str(), buffer) ? std::string(buffer) : name;
}

std::string AppPathOf(const std::string& name) {
  // "/opt/game/run" gives "/opt/game"; a bare "run" gives ".".
  const size_t cut = name.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut);
  return folder.empty() ? "." : folder;
}

void RegisterFolders(const std::string& program_folder, bool portable_mode, const char* home) {
  VFS* vfs = GetVFS();
  vfs->SetFolder("data", program_folder + "/data");
  vfs->SetFolder("screenshots", program_folder);
  // A missing or empty HOME is treated like portable mode, so "userdata" is registered in either
  // case.
  if (portable_mode || !home || !*home) {
    vfs->SetFolder("userdata", program_folder + "/data");
    return;
  }
  const std::string user_folder = std::string(home) + "/.veltrane";
  // An existing folder is fine; any other failure shows where the first write into it fails.
  mkdir(user_folder.c_str(), 0775);
  vfs->SetFolder("userdata", user_folder);
}

void WindowSizeFor(const DesktopMode& desktop, int* width, int* height) {
  const bool large = desktop.width > 1280 && desktop.height > 720;
  *width = large ? 1280 : 1000;
  *height = large ? 720 : 600;
}

int GeometryShaderSetting(const std::string& gl_version, int file_version, int loaded) {
  // The GL check comes first, so settings from an old build cannot switch the shader on below
  // "3.2". A text such as "4.6.0 Driver" passes, since '4' sorts after '3'.
  if (gl_version < "3.2") return 0;
  if (file_version <= 126) return 1;
  return loaded;
}

bool MakeSeeds() {
  // A folder that cannot take the file is found before the long seed search.
  bool writable = utils::SafeFileWriter(kSeedFile).File() != nullptr;
  // The probing writer was a temporary and is already destroyed when MakeSeedFile starts.
  if (writable && MakeSeedFile(kSeedFile, GetWorld()->shape_maker)) return true;
  utils::ErrLine("could not write sd.dat");
  return false;
}

void LoadSeeds() {
  const std::string path = GetVFS()->Translate("$$data/sd.dat");
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    utils::ErrLine("seeds not found");
    return;
  }
  ReadSeedFile(path, GetWorld()->shape_maker);
}

void StartReplay() {
  ReplayRecorder* recorder = GlobReplayRecorder();
  // A recording wins when both settings are given.
  if (!record.Get().empty()) {
    recorder->RecordTo(record.Get().c_str());
  } else if (!play.Get().empty()) {
    recorder->PlayFrom(play.Get().c_str());
    // A file that did not open as a replay leaves the game as a plain start does, on its menu.
    if (recorder->GetMode() != ReplayRecorder::kPlaying) return;
    ui_pager.Set(0);
    if (Drawer3D* view = GetGameView()) view->paused = false;
  }
}

// The lock file goes last: if the process dies while stopping or saving, the file remains and the
// next OnLaunch rolls the display settings back.
void onexit(bool save) {
  GetWorld()->arena.Stop();
  if (save) SaveOptions();
  std::remove(GetVideoModeConfig()->lock_path.c_str());
}

void RestartProgram(char** argv, const char* self_exe) {
  const bool has_path = std::strchr(argv[0], '/') != nullptr;
  const std::string first = has_path ? std::string(argv[0]) : std::string(self_exe);
  Execv(first.c_str(), argv);
  // Execv returns only on failure; errno is copied at once, before another call can change it.
  int error = errno;
  if (!has_path) {
    Execv(app_name.c_str(), argv);
    error = errno;
  }
  VLOG("restart failed: " << std::strerror(error));
}
