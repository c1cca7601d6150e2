// Temporary "$$data" and "$$userdata" folders and the settings files' state as at program start.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "tests/support/temp_dir.h"

namespace shelltest {

// Points the VFS at two fresh folders for each test and resets the globals that the load and save
// tests check.
class OptionsFolders : public ::testing::Test {
 protected:
  // Tests also call this midway to stand for another start: files already written stay, and so do
  // setting values other than load_settings_from.
  void SetUp() override {
    GetVFS()->SetFolder("data", data.Path());
    GetVFS()->SetFolder("userdata", user.Path());
    config_number = 101;
    config_in_data_folder = false;
    first_run = false;
    settings_file_path.clear();
    load_settings_from.Set("");
  }

  // A file that cannot be opened gives an empty string, not a failure.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  testsupport::TempDir data;
  testsupport::TempDir user;
};

}  // namespace shelltest
