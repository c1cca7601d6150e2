// Diffie-Hellman key exchange over a fixed 1536-bit safe prime with generator 2. A key holder: the
// private exponent comes from key words or pass strings. Home-made; nothing in the game uses it.
#pragma once

#include <string>

#include "custom_crypto/ciphers.h"
#include "custom_crypto/numeric.h"

// The 1536-bit MODP prime of RFC 3526, 384 upper-case hexadecimal digits.
extern const char kKeyExchangeModulus[];

class KeyExchange : public KeyHolder {
 public:
  KeyExchange();

  int GetKeyBits() override { return 512; }
  // Empties the private exponent and restarts the hash; the other numbers stay.
  void Reset() override;
  void SetKey(const std::vector<unsigned int>& words) override;
  // Adds each of the first 16 words to the matching private-key word, without carries.
  void AddKey(const std::vector<unsigned int>& words) override;
  using KeyHolder::AddKey;

  void ComputePublicKey();
  const Number& PublicKey() const { return my_public_key; }
  void SetPeerPublicKey(const Number& peer);
  // The shared key as bytes, each word least significant byte first; throws crypto_error for
  // degenerate values.
  std::string GetSharedKey();

 private:
  int g = 2;
  Number my_private_key;
  Number my_public_key;
  Number peer_public_key;
  Number shared_key;
  ModuloGroup group;
  Number m;
};
