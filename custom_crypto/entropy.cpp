/*
 * Feeds a key holder from two sources, device bytes and counter readings taken around many small
 * allocations, and offers the bit and text helpers that go with it. GatherEntropy passes each
 * source to the holder's pass-string AddKey, device bytes first. It does not reset the holder, so
 * the new material comes on top of what the hash has already absorbed.
 */
#include "custom_crypto/entropy.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

void AppendLE(std::string& text, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One counter reading: its low 4 bytes go into the timing text and its parity on the screen.
void Tick(std::uint64_t (*ticks)(), std::string& timing) {
  std::uint64_t t = ticks();
  AppendLE(timing, t, 4);
  std::cout << Parity(t) << std::flush;
}

}  // namespace

std::string ReadUrandom(int count, const char* device) {
  std::ifstream in(device, std::ios::binary);
  if (!in.is_open()) {
    std::cout << "Cant open /dev/urandom" << std::endl;
    std::exit(1);
  }
  std::string bytes(static_cast<std::size_t>(count), '\0');
  in.read(&bytes[0], count);
  // A short read sets the end and fail bits, so fewer than count bytes end the program too.
  if (!in.good()) {
    std::cout << "Failed to read from /dev/urandom" << std::endl;
    std::exit(1);
  }
  return bytes;
}

std::uint64_t ReadTicks() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  // Nanoseconds here, processor ticks in the branch above, so differences are comparable only on
  // the same kind of machine.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
#endif
}

void GatherEntropy(KeyHolder& holder, std::uint64_t (*ticks)()) {
  const int k = holder.GetKeyBits();
  std::cout << "Gathering entropy" << std::endl;
  const std::uint64_t t0 = ticks();
  std::string timing;
  AppendLE(timing, t0, 8);
  std::cout << Parity(t0) << std::flush;
  holder.AddKey(ReadUrandom(k / 8));
  std::cout << "*" << std::flush;
  AppendLE(timing, ticks(), 4);

  // Holds the allocations until the second loop, so that the first loop times allocating and the
  // second freeing. With 256 key bits the timing text reaches 8 + 4 + 2 * 256 * 4 = 2060 bytes.
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int j = 0; j < holder.GetKeyBits(); ++j) {
    if (j % 16 == 0) usleep(0);
    blocks.emplace_back(new char[4]);
    Tick(ticks, timing);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i % 16 == 0) usleep(0);
    blocks[i].reset();
    Tick(ticks, timing);
  }
  const std::uint64_t t1 = ticks();
  std::cout << " entropy gathering took " << (t1 - t0) << " ticks." << std::endl;
  holder.AddKey(timing);
}

int Parity(std::uint64_t value) {
  // Each fold keeps the parity of the whole in the lower half. For 7 the shift by 2 gives 6, the
  // shift by 1 gives 5, and its low bit is 1: an odd number of ones.
  value ^= value >> 32;
  value ^= value >> 16;
  value ^= value >> 8;
  value ^= value >> 4;
  value ^= value >> 2;
  value ^= value >> 1;
  return static_cast<int>(value & 1);
}

const char* DigestToText(const unsigned char* digest) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_";
  static char text[28];
  unsigned char bytes[21];
  for (int i = 0; i < 20; ++i) bytes[i] = digest[i];
  // The added zero byte makes 21 bytes, 7 groups of 3. The 28th character would hold only padding
  // bits, so the terminator takes its place.
  bytes[20] = 0;
  for (int g = 0; g < 7; ++g) {
    std::uint32_t v = static_cast<std::uint32_t>(bytes[3 * g]) << 16 |
                      static_cast<std::uint32_t>(bytes[3 * g + 1]) << 8 | bytes[3 * g + 2];
    for (int c = 0; c < 4; ++c) text[4 * g + c] = kAlphabet[(v >> (18 - 6 * c)) & 0x3F];
  }
  text[27] = 0;
  return text;
}
