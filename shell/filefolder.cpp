/*
 * Keeps the folder shared by the dialogs and asks before a save replaces a file the chooser did
 * not ask about.
 */
#include <sys/stat.h>

#include "shell/filepicker.h"
#include "utils/log.h"

std::string last_file_folder;

bool MayWriteChosenFile(const std::string& chosen, const std::string& written) {
  struct stat st;
  // lstat examines a link itself, so even a dangling link brings up the question.
  if (written == chosen || lstat(written.c_str(), &st) != 0) return true;
  const std::string::size_type slash = written.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? written : written.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : written.substr(0, slash);
  if (ReplaceFileDialog("A file named \"" + name + "\" already exists in \"" + folder +
                        "\". Do you want to replace it?"))
    return true;
  VLOG("not replaced: " << written);
  return false;
}
