// The file dialog and the replace question of the test programs: answers from a script of answers and
// remembers every call.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/filepicker.h"

namespace testsupport {

// One call of FilePickerDialog as the caller made it.
struct FilePickerCall {
  std::string title;
  std::vector<FileFilter> filters;
  bool save = false;
  std::string folder;  // the remembered folder when the dialog opened
  bool multiple = false;
};

// One answer: the chosen paths, the first being the result; none for a cancelled dialog.
struct FilePickerAnswer {
  std::vector<std::string> paths;
};

// Answers queued for the coming dialogs, in order; a dialog with no answer left is cancelled.
std::deque<FilePickerAnswer>& FilePickerAnswers();
// Every dialog opened so far, in order.
std::vector<FilePickerCall>& FilePickerCalls();
// Answers queued for the coming replace questions, true for Replace; a question with none left is
// cancelled.
std::deque<bool>& ReplaceAnswers();
// Every replace question asked so far, in order.
std::vector<std::string>& ReplaceQuestions();

}  // namespace testsupport
