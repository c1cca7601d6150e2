#include "tests/support/scripted_file_picker.h"

namespace testsupport {

std::deque<FilePickerAnswer>& FilePickerAnswers() {
  static std::deque<FilePickerAnswer> answers;
  return answers;
}

std::vector<FilePickerCall>& FilePickerCalls() {
  static std::vector<FilePickerCall> calls;
  return calls;
}

std::deque<bool>& ReplaceAnswers() {
  static std::deque<bool> answers;
  return answers;
}

std::vector<std::string>& ReplaceQuestions() {
  static std::vector<std::string> questions;
  return questions;
}

}  // namespace testsupport

// Never set: a scripted answer comes at once, with no dialog shown meanwhile.
bool file_dialog_open = false;

// An accepted answer remembers its first path's folder and appends every path for a multiple choice,
// as the real dialog does.
std::string FilePickerDialog(const std::string& title, const std::vector<FileFilter>& filters, bool save,
                             std::string& folder, std::vector<std::string>* multiple) {
  testsupport::FilePickerCalls().push_back({title, filters, save, folder, multiple != nullptr});
  auto& answers = testsupport::FilePickerAnswers();
  if (answers.empty()) return "";
  testsupport::FilePickerAnswer answer = answers.front();
  answers.pop_front();
  if (answer.paths.empty()) return "";
  folder = FolderOfPath(answer.paths.front());
  if (multiple) multiple->insert(multiple->end(), answer.paths.begin(), answer.paths.end());
  return answer.paths.front();
}

bool ReplaceFileDialog(const std::string& question) {
  testsupport::ReplaceQuestions().push_back(question);
  auto& answers = testsupport::ReplaceAnswers();
  if (answers.empty()) return false;
  const bool replace = answers.front();
  answers.pop_front();
  return replace;
}
