// Fuzz target of replay playback: any bytes become a replay file, which is played step by step until
// it ends, as the world holder would.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_file.h"
#include "world/replayrecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("input.vrp");
  file.Write(data, size);
  ReplayRecorder recorder;
  recorder.PlayFrom(file.Path().c_str());
  // Every step reads at least one byte, so this ends before the bound for any input.
  for (size_t step = 0; step <= size && recorder.GetMode() == ReplayRecorder::kPlaying; ++step) {
    recorder.PlayPreFrame();
    recorder.PlayFrame();
  }
  return 0;
}
