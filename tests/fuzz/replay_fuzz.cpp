// Fuzz target of replay playback: any bytes become a replay file, which is played step by step until
// it ends, as the world holder would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "world/replayrecorder.h"

namespace {

// A private folder for the input file, made once per run and removed at exit.
class Folder {
 public:
  Folder() {
    std::string name = (std::filesystem::temp_directory_path() / "replay_fuzz.XXXXXX").string();
    path_ = mkdtemp(name.data()) ? name : std::string();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  const std::string input = folder.Path() + "/input.vrp";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ReplayRecorder recorder;
  recorder.PlayFrom(input.c_str());
  // Every step reads at least one byte, so this ends before the bound for any input.
  for (size_t step = 0; step <= size && recorder.GetMode() == ReplayRecorder::kPlaying; ++step) {
    recorder.PlayPreFrame();
    recorder.PlayFrame();
  }
  return 0;
}
