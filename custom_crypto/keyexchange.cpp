/*
 * Agrees on a shared secret with a peer by modular powers of the generator. The private exponent
 * is set first, then ComputePublicKey gives the number to send, SetPeerPublicKey takes the peer's,
 * and GetSharedKey checks both and computes the result. That result is cached, and only
 * ComputePublicKey and SetPeerPublicKey clear it, so ComputePublicKey has to follow every change
 * of the private key.
 */
#include "custom_crypto/keyexchange.h"

#include "utils/check.h"

const char kKeyExchangeModulus[] =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA237327FFFFFFFFFFFFFFFF";

namespace {

const char kInvalidShared[] =
    "Computed shared key is invalid (either some serious bug or deliberate exploit).";

}  // namespace

KeyExchange::KeyExchange() : m(NumberFromHex(kKeyExchangeModulus)) {
  group.modulus = m;
  Normalize(group.modulus);
}

void KeyExchange::Reset() {
  my_private_key.clear();
  KeyHolder::Reset();
}

void KeyExchange::SetKey(const std::vector<unsigned int>& words) {
  my_private_key = words;
}

void KeyExchange::AddKey(const std::vector<unsigned int>& words) {
  const int ks = GetKeyBits() / 32;
  VCHECK(int(words.size()) >= ks, "int(key.size())>=ks");
  for (std::size_t i = 0; i < static_cast<std::size_t>(ks); ++i) {
    // Missing words start as zero, so the first call after Reset simply stores the words. Each sum
    // wraps on its own: 0xFFFFFFFF plus 1 gives 0 and leaves the next word alone.
    if (my_private_key.size() <= i) my_private_key.resize(i + 1, 0);
    my_private_key[i] += words[i];
  }
}

void KeyExchange::ComputePublicKey() {
  my_public_key = Number{static_cast<unsigned int>(g)};
  group.Power(my_public_key, my_private_key);
  shared_key.clear();
}

void KeyExchange::SetPeerPublicKey(const Number& peer) {
  peer_public_key = peer;
  Normalize(peer_public_key);
  shared_key.clear();
}

std::string KeyExchange::GetSharedKey() {
  if (shared_key.empty()) {
    Normalize(my_private_key);
    // Fewer than two words means a value below 2^32, which includes 0 and 1. Normalizing
    // beforehand matters, since zero words on top would pass this test.
    if (peer_public_key.size() < 2) throw crypto_error("Peer public key is invalid.");
    if (my_private_key.size() < 2) throw crypto_error("My private key is invalid (unitialized?).");
    if (CompareShifted(peer_public_key, m, 0) >= 0) throw crypto_error("Peer public key >= m");
    shared_key = peer_public_key;
    group.Power(shared_key, my_private_key);
    Normalize(shared_key);
    // 1 and m - 1 are what a peer value of m - 1 gives, for an even and an odd exponent.
    Number mMinusOne = m;
    subtract_helper(mMinusOne, Number{1}, 0);
    Normalize(mMinusOne);
    if (shared_key.size() < 2 || shared_key == mMinusOne) {
      // Without this the next call would find a cached value and return the rejected key instead
      // of throwing again.
      shared_key.clear();
      throw crypto_error(kInvalidShared);
    }
  }
  // The key was normalized, so its length varies: 192 bytes for 48 words, 4 fewer for each zero
  // word dropped from the top.
  std::string out;
  out.reserve(4 * shared_key.size());
  for (unsigned int word : shared_key)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((word >> (8 * b)) & 0xFF));
  return out;
}
