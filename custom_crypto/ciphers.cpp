/*
 * Derives key words from pass strings and encrypts byte strings with TEA under a new key for each
 * block. A pass string runs through the SHA-1 hash into words, which the virtual AddKey adds to
 * the counter and the key. Encrypt and Decrypt draw the same sequence of block keys from counter
 * and chain, so decryption must start from the state encryption started from; calling SetKey again
 * with the same words restores it.
 */
#include "custom_crypto/ciphers.h"

#include <algorithm>

#include "utils/check.h"
#include "utils/log.h"

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;

std::uint32_t Word(std::uint64_t half, int i) {
  return static_cast<std::uint32_t>(half >> (32 * i));
}

// a += b as 128-bit numbers.
void Add128(std::uint64_t& lo, std::uint64_t& hi, std::uint64_t add_lo, std::uint64_t add_hi) {
  std::uint64_t old = lo;
  lo += add_lo;
  // A sum that wrapped is smaller than the old value, which gives the carry: all ones plus 1
  // becomes 0, so hi grows by one more.
  hi += add_hi + (lo < old ? 1 : 0);
}

std::uint64_t LoadLE(const std::string& text, std::size_t at, std::size_t n) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + i])) << (8 * i);
  return value;
}

void StoreLE(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

crypto_error::crypto_error(const std::string& message) : std::runtime_error(message) {
  utils::ErrLine("crypto_error: " + message);
}

KeyHolder::~KeyHolder() = default;

void KeyHolder::Reset() {
  Sha1Context fresh;
  hash = fresh;
}

void KeyHolder::AddKey(const std::string& pass) {
  const std::size_t n = static_cast<std::size_t>((GetKeyBits() + 31) / 32);
  const std::string text = std::string(kKeySalt) + pass;
  std::vector<unsigned int> words;
  std::int32_t index = 0;
  // Each round hashes the index, the salt and the pass on top of the earlier rounds and yields up
  // to 5 words. For 256 key bits, 8 words, index 0 gives 5 and index 5 the last 3.
  while (words.size() < n) {
    unsigned char indexBytes[4];
    for (int i = 0; i < 4; ++i)
      indexBytes[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(index) >> (8 * i));
    hash.Update(indexBytes, 4);
    hash.Update(text.data(), static_cast<std::uint32_t>(text.size()));
    unsigned char digest[Sha1Context::kDigestSize];
    // Peeking leaves the running hash open, so the next round and the next pass string still
    // depend on everything hashed so far.
    hash.PeekDigest(digest);
    for (int w = 0; w < 5 && words.size() < n; ++w) {
      words.push_back(static_cast<unsigned int>(digest[4 * w]) |
                      static_cast<unsigned int>(digest[4 * w + 1]) << 8 |
                      static_cast<unsigned int>(digest[4 * w + 2]) << 16 |
                      static_cast<unsigned int>(digest[4 * w + 3]) << 24);
    }
    index += 5;
  }
  AddKey(words);
}

CipherTEA::CipherTEA(std::uint64_t initial_chain) : chain(initial_chain), initial_chain_(initial_chain) {}

CipherTEA::~CipherTEA() {
  CipherTEA::Reset();
}

void CipherTEA::Reset() {
  key = {0, 0};
  counter = {0, 0};
  chain = initial_chain_;
  KeyHolder::Reset();
}

void CipherTEA::SetKey(const std::vector<unsigned int>& words) {
  // Starting from zero makes the addition below an assignment; the restarted hash also forgets
  // earlier pass strings.
  Reset();
  AddKey(words);
}

void CipherTEA::AddKey(const std::vector<unsigned int>& words) {
  VCHECK(int(words.size()) >= (GetKeyBits() / 32), "int(key.size())>=(GetKeyBits()/32)");
  auto half = [&words](int first) {
    return static_cast<std::uint64_t>(words[first]) | static_cast<std::uint64_t>(words[first + 1]) << 32;
  };
  Add128(counter.lo, counter.hi, half(0), half(2));
  Add128(key.lo, key.hi, half(4), half(6));
}

CipherTEA::Pair CipherTEA::NextBlockKey() {
  // The data plays no part here, so both directions get the same block keys. The chain is mixed
  // into the low counter half, the first result into the high half, and the second result into the
  // chain for the next block.
  const Pair now = counter;
  Add128(counter.lo, counter.hi, 1, 0);
  std::uint64_t a = TeaEncrypt(now.lo ^ chain, key.lo, key.hi);
  std::uint64_t b = TeaEncrypt(now.hi ^ a, key.lo, key.hi);
  chain ^= b;
  return {a, b};
}

std::uint64_t CipherTEA::EncryptBlock(std::uint64_t block) {
  Pair k = NextBlockKey();
  return TeaEncrypt(block, k.lo, k.hi);
}

std::uint64_t CipherTEA::DecryptBlock(std::uint64_t block) {
  Pair k = NextBlockKey();
  return TeaDecrypt(block, k.lo, k.hi);
}

std::string CipherTEA::Encrypt(const std::string& plain) {
  std::string out;
  if (plain.empty()) return out;
  out.reserve((plain.size() + 7) / 8 * 8);
  // The length is not recorded: 9 bytes become two blocks, and decrypting them returns 16 bytes,
  // the last 7 zero.
  for (std::size_t at = 0; at < plain.size(); at += 8) {
    std::size_t n = std::min<std::size_t>(8, plain.size() - at);
    StoreLE(out, EncryptBlock(LoadLE(plain, at, n)));
  }
  return out;
}

std::string CipherTEA::Decrypt(const std::string& encrypted) {
  std::string out;
  if (encrypted.empty()) return out;
  out.reserve(encrypted.size());
  std::size_t at = 0;
  for (; at + 8 <= encrypted.size(); at += 8) StoreLE(out, DecryptBlock(LoadLE(encrypted, at, 8)));
  // With 12 bytes, 4 are left over here. The decrypted first block is lost with the exception, but
  // counter and chain have already advanced.
  if (at < encrypted.size()) {
    utils::ErrLine("Incomplete block in Decrypt!");
    throw crypto_error("Incomplete block in Decrypt");
  }
  return out;
}

std::uint64_t CipherTEA::TeaEncrypt(std::uint64_t block, std::uint64_t key_lo, std::uint64_t key_hi) {
  std::uint32_t v0 = Word(block, 0), v1 = Word(block, 1);
  const std::uint32_t k0 = Word(key_lo, 0), k1 = Word(key_lo, 1), k2 = Word(key_hi, 0), k3 = Word(key_hi, 1);
  std::uint32_t sum = 0;
  for (int i = 0; i < 32; ++i) {
    sum += kDelta;
    v0 += ((v1 << 4) + k0) ^ (v1 + sum) ^ ((v1 >> 5) + k1);
    v1 += ((v0 << 4) + k2) ^ (v0 + sum) ^ ((v0 >> 5) + k3);
  }
  return static_cast<std::uint64_t>(v0) | static_cast<std::uint64_t>(v1) << 32;
}

std::uint64_t CipherTEA::TeaDecrypt(std::uint64_t block, std::uint64_t key_lo, std::uint64_t key_hi) {
  std::uint32_t v0 = Word(block, 0), v1 = Word(block, 1);
  const std::uint32_t k0 = Word(key_lo, 0), k1 = Word(key_lo, 1), k2 = Word(key_hi, 0), k3 = Word(key_hi, 1);
  // The sum that encryption ends on, 0xC6EF3720 after wrapping. Each cycle undoes v1 before v0,
  // because encryption computed v1 last, from the new v0.
  std::uint32_t sum = kDelta * 32;
  for (int i = 0; i < 32; ++i) {
    v1 -= ((v0 << 4) + k2) ^ (v0 + sum) ^ ((v0 >> 5) + k3);
    v0 -= ((v1 << 4) + k0) ^ (v1 + sum) ^ ((v1 >> 5) + k1);
    sum -= kDelta;
  }
  return static_cast<std::uint64_t>(v0) | static_cast<std::uint64_t>(v1) << 32;
}
