// The file dialog the menu's handlers ask for a file name, and the question before a save replaces a file.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A label shown in the chooser and its patterns, several separated by blanks ("*.ogg *.m3u").
using FileFilter = std::pair<std::string, std::string>;

// The folder in which the level and image dialogs open: the folder of the last file chosen in either.
extern std::string last_file_folder;

// The text before the last "/" or "\" of the path; the whole path when it has neither. Defined here:
// every dialog uses it, and a dialog links nothing of the shell.
inline std::string FolderOfPath(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(0, slash);
}

// The dialog, which the program chooses: the game links the one of shell/filepicker.cpp, test programs
// a scripted one. Each defines both of these.

// Set while a file dialog is shown. The game's events keep running inside the dialog's loop; what would
// open a second dialog or render a screenshot is ignored meanwhile.
extern bool file_dialog_open;

// Shows a modal file dialog over the game window and returns the chosen path, empty when nothing was
// chosen. It opens in folder, when not empty, and an accepted choice writes the chosen file's folder
// back. With `multiple` several files can be chosen; their paths are appended to it.
std::string FilePickerDialog(const std::string& title, const std::vector<FileFilter>& filters, bool save,
                             std::string& folder, std::vector<std::string>* multiple = nullptr);
// Asks over the game window whether an existing file may be replaced, with Replace and Cancel; true for
// Replace. Cancel, closing the question and closing the game window keep the file. Linked like
// FilePickerDialog.
bool ReplaceFileDialog(const std::string& question);

// Whether the program may write `written`, the name the save dialog confirmed as `chosen` with the
// program's extension rules applied. The dialog asked only about the name as chosen: an existing file
// that only the extended name names is replaced when the player says so.
bool MayWriteChosenFile(const std::string& chosen, const std::string& written);
