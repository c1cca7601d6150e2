// The SHA-1 hash (FIPS 180-4) as a context that can be read mid-stream and is wiped when it goes.
#pragma once

#include <cstddef>
#include <cstdint>

class Sha1Context {
 public:
  static constexpr std::size_t kDigestSize = 20;

  Sha1Context() { Start(); }
  Sha1Context(const Sha1Context&) = default;
  Sha1Context& operator=(const Sha1Context&) = default;
  ~Sha1Context() { Wipe(); }

  // The standard initial state with nothing absorbed.
  void Start();
  void Update(const void* bytes, std::uint32_t length);
  // Completes the message and writes the digest, each chaining word most significant byte first.
  void Final(unsigned char digest[kDigestSize]);
  // The digest of everything absorbed so far; the context stays as it was and can go on absorbing.
  void PeekDigest(unsigned char digest[kDigestSize]) const;
  // Sets every byte of the context to zero.
  void Wipe();

 private:
  void Transform(const unsigned char block[64]);

  std::uint32_t state_[5];
  std::uint64_t bits_;
  unsigned char block_[64];
};
