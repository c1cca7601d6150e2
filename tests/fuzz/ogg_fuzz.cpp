// Fuzz target of OGG loading: any bytes are opened as an OGG file and decoded to the end, files of
// more than two channels mixed down to stereo. Every read gives whole frames of the stream's format
// and no more bytes than asked for. tools/fuzz.sh makes seed files of 1, 2, 3 and 6 channels.
#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/oggdatastream.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads enough for a few seconds of any file of the input's size; a read of nothing ends the stream.
constexpr int kMaxReads = 4096;
constexpr int kReadBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("input.ogg");
  file.Write(data, size);
  OGGDataStream stream;
  if (!stream.OpenFile(file.Path())) return 0;
  const int frame = stream.GetALFormat() == AL_FORMAT_MONO16 ? 2 : 4;
  std::vector<char> buffer(kReadBytes);
  for (int i = 0; i < kMaxReads; ++i) {
    const int n = stream.Read(kReadBytes - 1, buffer.data());
    Expect(n >= 0 && n <= kReadBytes - 1 && n % frame == 0);
    if (n == 0) break;
  }
  return 0;
}
