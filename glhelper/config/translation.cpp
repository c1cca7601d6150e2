#include "glhelper/config/translation.h"

#include <sstream>

#include "glhelper/config/vfs.h"
#include "utils/log.h"
#include "utils/regularfile.h"
#include "utils/safefile.h"

namespace {

// A carriage return before the newline is dropped, so that a file with CRLF ends reads like one
// with LF ends.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

LanguageTables& ProgramTables() {
  static LanguageTables tables;
  return tables;
}

}  // namespace

bool LanguageTables::LoadLanguageFile(const std::string& path) {
  VLOG("Loading language file \"" << path << "\"");
  std::string text;
  std::string why;
  if (!utils::ReadRegularFile(GetVFS()->Translate(path), utils::kTextFileLimit, &text, &why)) {
    VLOG("Language file does not exist");
    return false;
  }
  std::istringstream in(text);
  int count = 0;
  std::string line;
  for (;;) {
    std::string source;
    ReadLine(in, source);
    while (ReadLine(in, line) && line != "=") source += "\n" + line;
    std::string translation;
    // An entry cut off before its translation is dropped.
    if (!ReadLine(in, translation)) break;
    while (ReadLine(in, line) && line != ";") translation += "\n" + line;
    if (ReadLine(in, line) && !line.empty() && line[0] != '#') VLOG("Stray string in translation file! ");
    language_[source] = translation;
    ++count;
    if (!in.good()) break;
  }
  VLOG("loaded " << count << " translation entries");
  return true;
}

const char* LanguageTables::TranslateText(const char* text) {
  const char* found = FindTranslation(text);
  if (found == text) untranslated_.insert(text);
  return found;
}

const char* LanguageTables::FindTranslation(const char* text) const {
  auto it = language_.find(text);
  return it != language_.end() ? it->second.c_str() : text;
}

bool LanguageTables::SaveLanguageFile(const std::string& path) const {
  std::string text;
  for (const auto& entry : language_) text += entry.first + "\n=\n" + entry.second + "\n;\n\n";
  // A text asked for before the file was loaded may have found its translation since; writing it
  // again mapped to itself would replace that translation when the file is read back.
  for (const std::string& entry : untranslated_) {
    if (language_.count(entry) == 0) text += entry + "\n=\n" + entry + "\n;\n\n";
  }
  if (!utils::WriteFileSafely(GetVFS()->Translate(path), text)) {
    VLOG("Cannot write language file \"" << path << "\"");
    return false;
  }
  return true;
}

bool LoadLanguageFile(const std::string& path) {
  return ProgramTables().LoadLanguageFile(path);
}

const char* TranslateText(const char* text) {
  return ProgramTables().TranslateText(text);
}

const char* FindTranslation(const char* text) {
  return ProgramTables().FindTranslation(text);
}

bool SaveLanguageFile(const std::string& path) {
  return ProgramTables().SaveLanguageFile(path);
}
