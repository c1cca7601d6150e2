// Translation of interface texts from a language file, collecting the texts that have none.
#pragma once

#include <map>
#include <set>
#include <string>

// The language table and the texts that were asked for and not found in it.
class LanguageTables {
 public:
  // Adds the entries of a language file (a virtual path); false when it does not open.
  bool LoadLanguageFile(const std::string& path);
  // The translation of text, else text itself, remembered as untranslated. A returned translation
  // stays valid until the table changes.
  const char* TranslateText(const char* text);
  // The same without remembering anything.
  const char* FindTranslation(const char* text) const;
  // Writes the language table, then every untranslated text mapped to itself, in the format that
  // LoadLanguageFile reads; false, with the old file kept whole, when it cannot be written.
  bool SaveLanguageFile(const std::string& path) const;

 private:
  std::map<std::string, std::string> language_;
  std::set<std::string> untranslated_;
};

// The same operations on the program's one pair of tables, which live until the process ends.
bool LoadLanguageFile(const std::string& path);
const char* TranslateText(const char* text);
// For the texts of level scripts, which would otherwise stay in the program for the rest of the run.
const char* FindTranslation(const char* text);
bool SaveLanguageFile(const std::string& path);
