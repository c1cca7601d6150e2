#include "shell/filepicker.h"

// Minimal stand-in: answers every dialog as cancelled until the GTK file chooser is built here.
std::string FilePickerDialog(const std::string&, const std::vector<FileFilter>&, bool, std::string&,
                             std::vector<std::string>*) {
  return "";
}
