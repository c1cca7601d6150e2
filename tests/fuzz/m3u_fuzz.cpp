// Fuzz target of the M3U reader: any bytes become a playlist in a copy of a fixture folder of nested
// playlists, which is read and expanded three levels deep as the play queue does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/m3u.h"
#include "utils/paths.h"

namespace {

// Enough for every line of the largest input to list the fixture's playlists a few times over.
constexpr size_t kEntryBudget = 20000;

// A private copy of the fixture folder, made once per run and removed at exit.
class Fixture {
 public:
  Fixture() {
    std::string name = (std::filesystem::temp_directory_path() / "m3u_fuzz.XXXXXX").string();
    path_ = mkdtemp(name.data()) ? name : std::string();
    std::filesystem::copy(VELTRANE_SOURCE_DIR "/tests/fuzz/m3u_fixture", path_,
                          std::filesystem::copy_options::recursive);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void Expand(const std::string& path, int depth, size_t& budget) {
  std::vector<std::string> entries;
  LoadM3U(path, entries);
  for (const std::string& entry : entries) {
    if (budget == 0) return;
    --budget;
    if (depth < 3 && GetExtensionLower(entry) == "m3u") Expand(entry, depth + 1, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::string input = fixture.Path() + "/input.m3u";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  size_t budget = kEntryBudget;
  Expand(input, 1, budget);
  return 0;
}
