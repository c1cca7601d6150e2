/*
 * Turns a byte stream into whole messages and back. Outgoing frames are built in one vector and
 * written to the stream; incoming bytes collect in the ring, where a header is consumed first and
 * its id and size are kept until the payload has fully arrived. HasMessage advances that state and
 * ReceiveMsg ends it by taking the payload out. The payload builders and readers share two
 * little-endian helpers, so the wire layout does not depend on the host's byte order.
 */
#include "network/connection.h"

#include <cstring>

#include "network/flavour.h"
#include "network/ringfill.h"
#include "utils/check.h"

namespace {

// Room for a header and every 16-bit payload size.
constexpr std::size_t kRingSize = 65537;
constexpr std::size_t kHeaderSize = 4;

// Lowest byte first: 0x0102 in 2 bytes becomes 02 01. Bits above the requested bytes are dropped.
void PutLE(std::vector<char>* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller checks beforehand that offset + bytes lies within the vector.
std::uint64_t GetLE(const std::vector<char>& in, std::size_t offset, int bytes) {
  std::uint64_t value = 0;
  // Going through unsigned char keeps a byte such as 0xFF from sign-extending over the higher
  // ones.
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  return value;
}

}  // namespace

Connection::Connection(int descriptor) : m_stream(descriptor), m_buffer(kRingSize) {}

Connection::Connection(const std::string& host, int port) : m_stream(host, port), m_buffer(kRingSize) {}

void Connection::SendMsg(int id, const void* data, unsigned int size_) {
  if (!m_stream.Ok()) return;
  VCHECK(size_ < 0xFFFF, "size_<0xFFff");
  std::vector<char> frame;
  frame.reserve(kHeaderSize + size_);
  // Only the low 16 bits of the id travel.
  PutLE(&frame, static_cast<std::uint16_t>(id), 2);
  PutLE(&frame, size_, 2);
  if (size_ > 0)
    frame.insert(frame.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size_);
  // A frame goes out whole or the stream ends: half a frame would garble every later one.
  std::size_t sent = 0;
  // Write may take just part of the frame, so each round resumes at the first unsent byte.
  while (sent < frame.size()) {
    int n = m_stream.Write(frame.data() + sent, frame.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  if (sent < frame.size()) m_stream.Close();
}

void Connection::SendMsg(const StrongPtr<NetMessage>& msg) {
  SendMsg(msg->id, msg->data.data(), static_cast<unsigned int>(msg->data.size()));
}

int Connection::do_ReadIntoBuffer() {
  return ReadStreamIntoRing(m_stream, m_buffer);
}

int Connection::ReadIntoBuffer() {
  return DrainStreamIntoRing(m_stream, m_buffer);
}

// Consumes the header, so it must not run again until that payload is taken; header_read guards
// this in FrameComplete. The bytes 128 0 16 0 give id 128 and size 16. With fewer than four bytes
// nothing is consumed.
bool Connection::ParseHeader() {
  if (m_buffer.size() < kHeaderSize) return false;
  int b0 = m_buffer.get();
  int b1 = m_buffer.get();
  int b2 = m_buffer.get();
  int b3 = m_buffer.get();
  msg_id = b0 + 256 * b1;
  msg_size = b2 + 256 * b3;
  return true;
}

bool Connection::HasMessage() {
  // The socket is read only when no whole frame waits in the ring: one system call per batch of
  // frames that arrived together rather than one per frame.
  if (FrameComplete()) return true;
  ReadIntoBuffer();
  return FrameComplete();
}

bool Connection::FrameComplete() {
  if (!header_read) {
    if (!ParseHeader()) return false;
    header_read = true;
  }
  std::size_t size = static_cast<std::size_t>(msg_size);
  // Draining stops at a full ring, so a payload larger than the ring could never become complete.
  if (size > m_buffer.capacity()) m_buffer.grow(size);
  return m_buffer.size() >= size;
}

StrongPtr<NetMessage> Connection::ReceiveMsg() {
  if (!HasMessage()) return nullptr;
  StrongPtr<NetMessage> msg(new NetMessage);
  msg->id = msg_id;
  msg->data.assign(static_cast<std::size_t>(msg_size), 0);
  m_buffer.read(msg->data.data(), msg->data.size());
  // The next bytes are a header again. Left set beside a msg_size of 0, the flag would make every
  // later call return an empty message.
  header_read = false;
  msg_id = 0;
  msg_size = 0;
  return msg;
}

std::uint64_t HashJoinCode(const std::string& join_code, std::uint64_t initial, std::uint64_t multiplier) {
  std::uint64_t value = initial;
  for (char c : join_code) {
    // The byte 0xE9 counts as -23 even where plain char is unsigned, so both ends get the same
    // hash on any platform.
    auto byte = static_cast<std::int64_t>(static_cast<signed char>(c));
    value = value * multiplier + static_cast<std::uint64_t>(byte);
  }
  return value;
}

std::vector<char> AuthPayload(std::uint64_t join_code_hash, std::uint32_t version) {
  std::vector<char> out;
  PutLE(&out, join_code_hash, 8);
  PutLE(&out, version, 4);
  out.resize(kAuthSize, 0);
  return out;
}

std::vector<char> ServerHelloPayload(std::uint32_t version, std::uint32_t client_id) {
  std::vector<char> out;
  PutLE(&out, version, 4);
  PutLE(&out, client_id, 4);
  return out;
}

// The text goes out without a terminator; the frame's size marks its end.
std::vector<char> ServerByePayload(const std::string& reason) {
  return std::vector<char>(reason.begin(), reason.end());
}

std::vector<char> GameStatePayload(std::int32_t arena, std::uint32_t level_steps, std::uint32_t total_steps) {
  std::vector<char> out;
  // The cast keeps the bit pattern, so an arena of -1 travels as FF FF FF FF.
  PutLE(&out, static_cast<std::uint32_t>(arena), 4);
  PutLE(&out, level_steps, 4);
  PutLE(&out, total_steps, 4);
  return out;
}

// Surplus bytes are ignored; on a short payload *out stays as it was.
bool ReadAuth(const NetMessage& msg, AuthFields* out) {
  if (msg.data.size() < kAuthSize) return false;
  out->join_code_hash = GetLE(msg.data, 0, 8);
  out->version = static_cast<std::uint32_t>(GetLE(msg.data, 8, 4));
  return true;
}

bool ReadServerHello(const NetMessage& msg, ServerHelloFields* out) {
  if (msg.data.size() < 8) return false;
  out->version = static_cast<std::uint32_t>(GetLE(msg.data, 0, 4));
  out->client_id = static_cast<std::uint32_t>(GetLE(msg.data, 4, 4));
  return true;
}
