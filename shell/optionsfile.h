// The settings files: which ones are read at start-up, in which order, and where the settings are
// written back. The path written to is settings_file_path (settings/settings.h).
#pragma once

#include <string>

// The N of "config." N ".txt" being tried; 101 when the program starts.
extern int config_number;
// The settings file that was read came from "$$data/".
extern bool config_in_data_folder;
// No settings file was found.
extern bool first_run;

// Reads the first of "$$data/" + name and "$$userdata/" + name that opens; false when neither does.
bool LoadOptionsFrom(const std::string& name);
// Reads the defaults, then the settings file, and fixes settings_file_path.
void LoadOptions();
// Writes the settings store to settings_file_path through the safe file writer: a failed write keeps
// the previous file and is logged. It marks the file with this build's number (config_file_version).
void SaveOptions();
// The settings file's text as SaveOptions writes it, without the mark.
std::string SettingsText();
// The single-instance lock: beside the settings file, also when that file is kept as it is; empty before
// the settings are placed.
std::string SettingsLockPath();
// Logs the current, rollback and actual display settings.
void LogOptions();
