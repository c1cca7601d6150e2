// Fuzz target of the stand-in store's file: any bytes are loaded as the store. A file that passes the
// checks is saved, and the saved file must load again without being set aside and save to the same
// bytes; a file that fails them is set aside.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "steam/standin/store.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("store.txt");
  const std::string aside = file.Path() + ".broken";
  file.Write(data, size);
  standin::Store store;
  store.Load(file.Path());
  if (std::filesystem::exists(aside)) {
    Expect(!std::filesystem::exists(file.Path()));
    std::filesystem::remove(aside);
    return 0;
  }
  Expect(store.Save());
  const std::string saved = Contents(file.Path());
  standin::Store again;
  again.Load(file.Path());
  Expect(!std::filesystem::exists(aside));
  Expect(again.Save());
  Expect(Contents(file.Path()) == saved);
  return 0;
}
