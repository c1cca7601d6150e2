// A buffered reader over any input stream: bytes one at a time, optionally decrypted a block at a
// time, and text lines ended by CR, LF or a CR LF / LF CR pair.
#pragma once

#include <cstddef>
#include <string>

#include "custom_crypto/ciphers.h"
#include "network/circular_buffer.h"
#include "network/sockets.h"

class InputBuffer {
 public:
  // The stream and a cipher given later are not owned.
  InputBuffer(SimpleIStream* stream, int capacity);
  virtual ~InputBuffer() {}
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  // Starts over on another stream (or none) with everything buffered dropped.
  void Reset(SimpleIStream* stream);
  // Null turns decryption off; the rest of a decrypted block is still handed out first.
  void SetCipher(Cipher* cipher);

  int ReadIntoBuffer();
  int do_ReadIntoBuffer();
  int ReadSize();
  char GetFromBuffer_raw();
  // The bytes that can still be handed out; with a cipher, raw bytes count in whole blocks only.
  std::size_t Available();
  void ReadIntoCipherBuffer();
  // The next byte, or 0 with an error line when none is there.
  char GetFromBuffer();
  // The next whole line; the last unterminated one once the stream has ended.
  bool ReadLine(std::string& out);
  // Whether anything more can come out.
  bool Ok();

 private:
  std::size_t BlockSize();

  circular_buffer m_buffer;
  SimpleIStream* m_stream = nullptr;
  Cipher* m_cipher = nullptr;
  std::string m_cipher_buffer;
  int m_cipher_pos = 0;
  std::string m_line;
  char m_last_eol = 0;
};
