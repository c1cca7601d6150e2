#include "shell/filepicker.h"

std::string last_file_folder;
bool file_dialog_open = false;

std::string FolderOfPath(const std::string& path) {
  std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(0, slash);
}
