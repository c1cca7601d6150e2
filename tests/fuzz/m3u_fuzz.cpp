// Fuzz target of the M3U reader: any bytes become a playlist beside the fixture folder's nested
// playlists, and are read and expanded as the play queue does: three levels deep, with a budget of
// playlists read and of entry lines logged. The playlists are held in memory and read through
// memory streams, so an input costs no file operation; a name that leads to none of them reads as a
// playlist that does not open.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/m3u.h"
#include "utils/paths.h"

namespace {

namespace fs = std::filesystem;

// Where the fixture's playlists and the input seem to lie.
const char kFolder[] = "/m3u_fixture";
// Enough for every line of the largest input to list the fixture's playlists a few times over.
constexpr size_t kEntryBudget = 20000;
// Fewer than the queue's hundred reads and thousand logged lines: the same code, less repetition of it
// per input. The input and four more reach every level of nesting.
constexpr int kMaxPlaylistsRead = 5;
constexpr int kMaxLoggedEntryLines = 20;
constexpr int kMaxDepth = 3;

// The fixture's playlists by path under kFolder, read once.
std::map<std::string, std::string> ReadFixture() {
  std::map<std::string, std::string> files;
  const fs::path source = VELTRANE_SOURCE_DIR "/tests/fuzz/m3u_fixture";
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[(fs::path(kFolder) / entry.path().lexically_relative(source)).string()] = text.str();
  }
  return files;
}

struct Expansion {
  const std::map<std::string, std::string>& files;
  size_t entries = kEntryBudget;
  int playlists = kMaxPlaylistsRead;
  int log_lines = kMaxLoggedEntryLines;
};

void Expand(const std::string& path, int depth, Expansion& expansion) {
  if (expansion.playlists == 0) return;
  --expansion.playlists;
  // A virtual folder ("$$data/...") leads to none of them.
  const auto found = expansion.files.find(fs::path(path).lexically_normal().string());
  if (found == expansion.files.end() || found->second.empty()) return;
  // Read only, so the stored text serves. One stream is open at a time: they share one buffer.
  static char buffer[4096];
  FILE* file = fmemopen(const_cast<char*>(found->second.data()), found->second.size(), "r");
  if (!file) return;
  setvbuf(file, buffer, _IOFBF, sizeof buffer);
  std::vector<std::string> entries;
  ReadM3UEntries(file, path, entries, &expansion.log_lines);
  std::fclose(file);
  for (const std::string& entry : entries) {
    if (expansion.entries == 0) return;
    --expansion.entries;
    if (depth < kMaxDepth && GetExtensionLower(entry) == "m3u") Expand(entry, depth + 1, expansion);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::map<std::string, std::string> files = ReadFixture();
  const std::string input = std::string(kFolder) + "/input.m3u";
  files[input].assign(reinterpret_cast<const char*>(data), size);
  Expansion expansion{files};
  Expand(input, 1, expansion);
  return 0;
}
