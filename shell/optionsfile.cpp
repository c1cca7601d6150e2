#include "shell/optionsfile.h"

#include <sstream>

#include "audio/playlistnode.h"
#include "glhelper/config/vfs.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/oshelpers.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "utils/regularfile.h"
#include "utils/safefile.h"

int config_number = 101;
bool config_in_data_folder = false;
bool first_run = false;

namespace {

constexpr int kSavedNumber = 101;
constexpr int kLowestNumber = 100;

// A settings file that could not be read or kept aside: the exit must not write over it.
std::string kept_settings_file;

std::string ConfigName(int number) {
  return "config." + std::to_string(number) + ".txt";
}

void ReportUnread(const std::string& path, const std::string& why) {
  utils::ErrLine("Cannot read settings file " + path + ": " + why + "; the defaults are used");
}

// Reads style text into the settings; false when it did not read back whole.
bool ReadSettings(const std::string& text) {
  std::istringstream in(text);
  return GetOptions().Load(in);
}

}  // namespace

bool LoadOptionsFrom(const std::string& name) {
  std::string path = GetVFS()->Translate("$$data/" + name);
  std::string text;
  std::string why;
  bool from_data = utils::ReadIfPresent(path, utils::kSettingsFileLimit, &text, &why);
  if (!from_data) {
    path = GetVFS()->Translate("$$userdata/" + name);
    if (!utils::ReadIfPresent(path, utils::kSettingsFileLimit, &text, &why)) return false;
  }
  config_in_data_folder = from_data;
  if (!why.empty()) {
    // Something the user may still need: the defaults are used and it stays as it is.
    ReportUnread(path, why);
    kept_settings_file = path;
    return true;
  }
  VLOG("Loaded config from " << path);
  if (ReadSettings(text)) return true;
  // The settings after the fault would be lost by the exit's save: the file is kept aside whole.
  const std::string aside = utils::KeepAside(path);
  if (aside.empty()) {
    utils::ErrLine("Settings file " + path +
                   " did not read back whole and cannot be kept aside; the settings read are used");
    kept_settings_file = path;
  } else {
    utils::ErrLine("Settings file " + path + " did not read back whole: kept as " + aside +
                   "; the settings read are used");
  }
  return true;
}

void LoadOptions() {
  kept_settings_file.clear();
  const std::string named = load_settings_from.Get();
  const std::string defaults = named.empty() ? GetVFS()->Translate("$$data/default_config.txt") : named;
  std::string text;
  std::string why;
  if (utils::ReadIfPresent(defaults, utils::kSettingsFileLimit, &text, &why)) {
    if (why.empty()) {
      VLOG("Loading " << defaults);
      ReadSettings(text);
    } else {
      ReportUnread(defaults, why);
    }
  }
  while (config_number >= kLowestNumber) {
    if (LoadOptionsFrom(ConfigName(config_number))) break;
    --config_number;
  }
  BoundPlaylistSetting();
  if (config_number < kLowestNumber) {
    first_run = true;
    config_number = kSavedNumber;
    VLOG("Using default config");
  }
  // Always the newest number, also when an older file was read.
  const std::string folder = config_in_data_folder ? "$$data/" : "$$userdata/";
  settings_file_path = GetVFS()->Translate(folder + ConfigName(kSavedNumber));
  if (settings_file_path == kept_settings_file) {
    VLOG("Will not store config in " << settings_file_path << " upon exit: the file there is kept");
    settings_file_path.clear();
    return;
  }
  VLOG("Will store config in " << settings_file_path << " upon exit");
}

void SaveOptions() {
  config_file_version.Set(static_cast<int>(GetBuildNumber()));
  VLOG("Saving options to " << settings_file_path);
  if (settings_file_path.empty()) return;
  // The writer reports the reason on the error stream; the user's previous file stays whole.
  if (!utils::WriteFileSafely(settings_file_path, SettingsText()))
    VLOG("Options not saved, " << settings_file_path << " kept");
}

std::string SettingsText() {
  std::ostringstream out;
  GetOptions().Save(out);
  return out.str();
}

std::string SettingsLockPath() {
  const std::string& settings = settings_file_path.empty() ? kept_settings_file : settings_file_path;
  return settings.empty() ? std::string() : settings + ".lock";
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
