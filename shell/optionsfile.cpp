#include "shell/optionsfile.h"

#include <fstream>

#include "glhelper/config/settings.h"
#include "glhelper/config/vfs.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/oshelpers.h"
#include "utils/log.h"

int config_number = 101;
bool config_in_data_folder = false;
bool first_run = false;

namespace {

constexpr int kSavedNumber = 101;
constexpr int kLowestNumber = 100;

std::string ConfigName(int number) {
  return "config." + std::to_string(number) + ".txt";
}

}  // namespace

bool LoadOptionsFrom(const std::string& name) {
  std::string path = GetVFS()->Translate("$$data/" + name);
  std::ifstream in(path);
  bool from_data = static_cast<bool>(in);
  if (!from_data) {
    path = GetVFS()->Translate("$$userdata/" + name);
    in.open(path);
    if (!in) return false;
  }
  config_in_data_folder = from_data;
  VLOG("Loaded config from " << path);
  GetOptions().Load(in);
  return true;
}

void LoadOptions() {
  const std::string named = load_settings_from.Get();
  const std::string defaults = named.empty() ? GetVFS()->Translate("$$data/default_config.txt") : named;
  std::ifstream in(defaults);
  if (in) {
    VLOG("Loading " << defaults);
    GetOptions().Load(in);
  }
  while (config_number >= kLowestNumber) {
    if (LoadOptionsFrom(ConfigName(config_number))) break;
    --config_number;
  }
  if (config_number < kLowestNumber) {
    first_run = true;
    config_number = kSavedNumber;
    VLOG("Using default config");
  }
  // Always the newest number, also when an older file was read.
  const std::string folder = config_in_data_folder ? "$$data/" : "$$userdata/";
  settings_file_path = GetVFS()->Translate(folder + ConfigName(kSavedNumber));
  VLOG("Will store config in " << settings_file_path << " upon exit");
}

void SaveOptions() {
  config_file_version.Set(static_cast<int>(GetBuildNumber()));
  VLOG("Saving options to " << settings_file_path);
  if (settings_file_path.empty()) return;
  // The writer reports the reason on the error stream; the user's previous file stays whole.
  if (!GetOptions().SaveToFile(settings_file_path))
    VLOG("Options not saved, " << settings_file_path << " kept");
}

void LogOptions() {
  VLOG("Settings: fs=" << display_current_fullscreen.Get()
                       << " custom=" << display_current_use_custom_res.Get() << " "
                       << display_current_custom_res_x.Get() << "x" << display_current_custom_res_y.Get());
  VLOG("Rollback settings: fs=" << display_rollback_fullscreen.Get()
                                << " custom=" << display_rollback_use_custom_res.Get() << " "
                                << display_rollback_custom_res_x.Get() << "x"
                                << display_rollback_custom_res_y.Get());
  const ContextWrapper* c = GetContextWrapper();
  if (c) VLOG("actual: fs=" << (c->fullscreen ? 1 : 0) << " " << c->width << "x" << c->height);
}
