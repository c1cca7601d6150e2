/*
 * Hands out bytes and lines from a stream through three stores: the ring holds raw bytes,
 * m_cipher_buffer one decrypted block with m_cipher_pos marking how much of it is used, and m_line
 * the line gathered so far. An unfinished line stays in m_line between ReadLine calls.
 * GetFromBuffer does not read the stream itself, so the ring has to be filled first, as ReadLine
 * does.
 */
#include "network/inputbuffer.h"

#include "network/ringfill.h"
#include "utils/check.h"
#include "utils/log.h"

namespace {

const char kCR = 13;
const char kLF = 10;
const char* const kNoDataForBlock =
    "Serious error: trying to ReadIntoCipherBuffer() when data is not avaliable";
const char* const kNoDataForByte = "Serious error: trying to GetFromBuffer() when data is not avaliable!";

}  // namespace

InputBuffer::InputBuffer(SimpleIStream* stream, int capacity)
    : m_buffer(capacity > 0 ? static_cast<std::size_t>(capacity) : 1) {
  Reset(stream);
}

// The cipher stays set; only the block it already decrypted is dropped.
void InputBuffer::Reset(SimpleIStream* stream) {
  m_stream = stream;
  m_buffer.clear();
  m_line.clear();
  m_cipher_buffer.clear();
  m_cipher_pos = 0;
  m_last_eol = 0;
}

void InputBuffer::SetCipher(Cipher* cipher) {
  m_cipher = cipher;
}

// Rounds bits up to whole bytes: 64 bits give 8, and 1 bit gives 1. A cipher must be set.
std::size_t InputBuffer::BlockSize() {
  return static_cast<std::size_t>((m_cipher->GetBlockBits() + 7) / 8);
}

int InputBuffer::do_ReadIntoBuffer() {
  return m_stream ? ReadStreamIntoRing(*m_stream, m_buffer) : 0;
}

int InputBuffer::ReadIntoBuffer() {
  return m_stream ? DrainStreamIntoRing(*m_stream, m_buffer) : 0;
}

int InputBuffer::ReadSize() {
  VCHECK(m_buffer.is_consistent(), "m_buffer.is_consistent()");
  return static_cast<int>(m_buffer.read_size());
}

char InputBuffer::GetFromBuffer_raw() {
  VCHECK(m_buffer.is_consistent(), "m_buffer.is_consistent()");
  return static_cast<char>(m_buffer.get());
}

// With 8-byte blocks, 3 unread decrypted bytes and 21 raw ones give 3 + 16 = 19; the last 5 wait
// for the rest of their block.
std::size_t InputBuffer::Available() {
  std::size_t rest = m_cipher_buffer.size() - static_cast<std::size_t>(m_cipher_pos);
  std::size_t raw = m_buffer.size();
  if (m_cipher) {
    std::size_t b = BlockSize();
    if (b > 1) raw -= raw % b;
  }
  return rest + raw;
}

// Replaces the current block, so it may run only when that one is used up. A short ring leaves the
// block empty, which GetFromBuffer reports as no data.
void InputBuffer::ReadIntoCipherBuffer() {
  std::size_t b = BlockSize();
  m_cipher_pos = 0;
  m_cipher_buffer.assign(b, 0);
  if (m_buffer.size() < b) {
    utils::ErrLine(kNoDataForBlock);
    m_cipher_buffer.clear();
    return;
  }
  for (std::size_t i = 0; i < b; ++i) m_cipher_buffer[i] = GetFromBuffer_raw();
  m_cipher_buffer = m_cipher->Decrypt(m_cipher_buffer);
}

char InputBuffer::GetFromBuffer() {
  // A decrypted block in hand goes out first, also after the cipher was switched off.
  if (static_cast<std::size_t>(m_cipher_pos) < m_cipher_buffer.size()) return m_cipher_buffer[m_cipher_pos++];
  if (!m_cipher) {
    if (m_buffer.size() == 0) {
      utils::ErrLine(kNoDataForByte);
      return 0;
    }
    return GetFromBuffer_raw();
  }
  ReadIntoCipherBuffer();
  if (static_cast<std::size_t>(m_cipher_pos) < m_cipher_buffer.size()) return m_cipher_buffer[m_cipher_pos++];
  utils::ErrLine(kNoDataForByte);
  return 0;
}

bool InputBuffer::ReadLine(std::string& out) {
  ReadIntoBuffer();
  while (Available() != 0) {
    char c = GetFromBuffer();
    if (c == kCR || c == kLF) {
      if (!m_line.empty()) {
        m_last_eol = c;
        out = m_line;
        m_line.clear();
        return true;
      }
      // For "ab" CR LF CR LF, the first CR ends "ab", the LF differs from m_last_eol and is
      // skipped, and the second CR matches it and yields an empty line.
      if (c == m_last_eol || m_last_eol == 0) {
        m_last_eol = c;
        out.clear();
        return true;
      }
      continue;  // the second character of a CR LF or LF CR pair
    }
    // Zero bytes ahead of a line's first character are skipped; later ones are kept.
    if (c == 0 && m_line.empty()) continue;
    m_line.push_back(c);
  }
  if (m_stream && m_stream->Ok()) return false;
  if (m_line.empty()) return false;
  out = m_line;
  m_line.clear();
  return true;
}

// Buffered data counts even after the stream has ended, so a caller looping on this still gets the
// last line.
bool InputBuffer::Ok() {
  if (!m_stream) return false;
  if (!m_line.empty() || Available() != 0) return true;
  return m_stream->Ok();
}
