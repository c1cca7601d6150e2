// Fuzz target of the buffered reader: any bytes, cut into chunks of any size, read by bytes or by
// lines, plainly or through a cipher (switched off half-way when asked), with rings of 1 to 32
// bytes. Read by bytes, the output must be the input itself, or its decryption in whole blocks.
// Input: a flags byte (bit 0 cipher, bit 1 lines, bit 2 cipher off half-way, bits 3-7 ring size - 1),
// 8 bytes of chunk sizes (each 1 to 256, used in turn), then the byte stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "custom_crypto/ciphers.h"
#include "network/inputbuffer.h"
#include "tests/fuzz/fuzz_expect.h"
#include "tests/network/fedstream.h"

namespace {

const std::vector<unsigned int> kWords = {1, 2, 3, 4, 5, 6, 7, 8};

// Takes what the reader can give now; by lines or by bytes.
void Take(InputBuffer& in, bool lines, std::string& out) {
  if (lines) {
    std::string line;
    while (in.ReadLine(line)) out += line + '\n';
    return;
  }
  for (;;) {
    in.ReadIntoBuffer();
    if (in.Available() == 0) return;
    while (in.Available() != 0) out.push_back(in.GetFromBuffer());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::size_t kHead = 9;
  if (size < kHead) return 0;
  const bool withCipher = data[0] & 1;
  const bool lines = data[0] & 2;
  const bool switchOff = withCipher && (data[0] & 4);
  const int capacity = (data[0] >> 3) + 1;
  const std::string stream(reinterpret_cast<const char*>(data + kHead), size - kHead);

  CipherTEA cipher;
  cipher.SetKey(kWords);
  FedStream fed;
  InputBuffer in(&fed, capacity);
  if (withCipher) in.SetCipher(&cipher);

  std::string out;
  std::size_t at = 0;
  for (std::size_t chunk = 0; at < stream.size(); ++chunk) {
    std::size_t n = std::min<std::size_t>(data[1 + chunk % 8] + 1u, stream.size() - at);
    fed.pending += stream.substr(at, n);
    at += n;
    if (switchOff && at >= stream.size() / 2) in.SetCipher(nullptr);
    Take(in, lines, out);
  }
  fed.ok = false;
  Take(in, lines, out);
  Expect(in.Available() == 0);
  in.GetFromBuffer();  // nothing there: an error line and 0, never a stop

  if (!lines && !switchOff) {
    if (!withCipher) {
      Expect(out == stream);
    } else if (capacity >= 8) {
      CipherTEA twin;
      twin.SetKey(kWords);
      Expect(out == twin.Decrypt(stream.substr(0, stream.size() / 8 * 8)));
    } else {
      Expect(out.empty());
    }
  }
  return 0;
}
