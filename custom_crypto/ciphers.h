// Key material and the block cipher: the abstract key holder with its salted key derivation, the
// abstract cipher, and CipherTEA, a counter-keyed mode over the TEA block function. Home-made, not
// strong cryptography; nothing in the game uses it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "custom_crypto/sha1.h"

// The exception of the encryption code; building one writes "crypto_error: " and the message on
// the error stream.
class crypto_error : public std::runtime_error {
 public:
  explicit crypto_error(const std::string& message);
};

// Salt of the pass-string key derivation: 35 characters, the same for every key holder.
constexpr char kKeySalt[] = "veltrane/custom_crypto/salt/133-v1:";
static_assert(sizeof kKeySalt == 36, "the salt has 35 characters");

class KeyHolder {
 public:
  KeyHolder() = default;
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  virtual ~KeyHolder();

  virtual int GetKeyBits() = 0;
  // Restarts the running hash.
  virtual void Reset();
  virtual void SetKey(const std::vector<unsigned int>& words) = 0;
  virtual void AddKey(const std::vector<unsigned int>& words) = 0;
  // Derives (GetKeyBits() + 31) / 32 words from the salt and the pass through the running hash,
  // which goes on from everything absorbed since the last Reset.
  virtual void AddKey(const std::string& pass);

 protected:
  Sha1Context hash;
};

class Cipher : public KeyHolder {
 public:
  virtual int GetBlockBits() = 0;
  virtual std::string Encrypt(const std::string& plain) = 0;
  virtual std::string Decrypt(const std::string& encrypted) = 0;
};

class CipherTEA : public Cipher {
 public:
  // The chaining value after construction and Reset.
  static constexpr std::uint64_t kInitialChain = 0x56454C5452414E45ull;

  CipherTEA() : CipherTEA(kInitialChain) {}
  // For tests: another initial chaining value.
  explicit CipherTEA(std::uint64_t initial_chain);
  ~CipherTEA() override;

  int GetKeyBits() override { return 256; }
  int GetBlockBits() override { return 64; }
  void Reset() override;
  void SetKey(const std::vector<unsigned int>& words) override;
  // Adds words 0-3 to the counter and words 4-7 to the key, each as a 128-bit number; later words
  // are ignored.
  void AddKey(const std::vector<unsigned int>& words) override;
  using KeyHolder::AddKey;
  // Whole blocks of 8 bytes, least significant byte first; Encrypt fills a last short group with
  // zero bytes, Decrypt throws crypto_error on one after decrypting the whole blocks before it.
  std::string Encrypt(const std::string& plain) override;
  std::string Decrypt(const std::string& encrypted) override;

  // The bare TEA block function (32 cycles), the key as two 64-bit halves, low half first.
  static std::uint64_t TeaEncrypt(std::uint64_t block, std::uint64_t key_lo, std::uint64_t key_hi);
  static std::uint64_t TeaDecrypt(std::uint64_t block, std::uint64_t key_lo, std::uint64_t key_hi);

 private:
  struct Pair {
    std::uint64_t lo;
    std::uint64_t hi;
  };

  // Derives the block key from the counter and the chain, advancing both.
  Pair NextBlockKey();
  std::uint64_t EncryptBlock(std::uint64_t block);
  std::uint64_t DecryptBlock(std::uint64_t block);

  Pair key{0, 0};
  Pair counter{0, 0};
  std::uint64_t chain;
  std::uint64_t initial_chain_;
};
