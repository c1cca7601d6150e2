// Fuzz target of the language file: any bytes are read as a language file into a fresh table, which
// then translates a text and is written back and read again.
#include <cstddef>
#include <cstdint>

#include "glhelper/config/translation.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("language.txt");
  file.Write(data, size);
  LanguageTables tables;
  tables.LoadLanguageFile(file.Path());
  tables.TranslateText("Options");
  if (!tables.SaveLanguageFile(file.Path())) return 0;
  LanguageTables again;
  again.LoadLanguageFile(file.Path());
  return 0;
}
