// The framed TCP connection and the messages of the protocol. A frame is a 16-bit message id and a
// 16-bit payload size, both little-endian, followed by the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/circular_buffer.h"
#include "network/sockets.h"
#include "utils/autopointers.h"

enum NetMessageId : int {
  kServerHello = 0,
  kServerBye = 1,
  kGameState = 2,
  kAuth = 128,
};

class NetMessage : public RefcountedContainer {
 public:
  int id = 0;
  std::vector<char> data;
};

class Connection {
 public:
  // An accepted socket, or -1 for a connection that is not OK until Connect or Attach.
  explicit Connection(int descriptor);
  Connection(const std::string& host, int port);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Ok() { return m_stream.Ok(); }
  void Connect(const std::string& host, int port) { m_stream.Connect(host, port); }
  void Attach(int descriptor) { m_stream.Attach(descriptor); }
  // The socket, for polling; -1 when there is none.
  int Fd() const { return m_stream.fd; }

  // One frame; nothing when the stream is not OK. size_ must be below 65535.
  void SendMsg(int id, const void* data, unsigned int size_);
  void SendMsg(const StrongPtr<NetMessage>& msg);

  // Drains the socket into the ring; the total count read.
  int ReadIntoBuffer();
  int do_ReadIntoBuffer();
  bool ParseHeader();
  // Whether a whole message is waiting, reading the socket when the ring holds none.
  bool HasMessage();
  // The next whole message, or null.
  StrongPtr<NetMessage> ReceiveMsg();

  const circular_buffer& Buffer() const { return m_buffer; }

 private:
  // Takes a header when none is pending; whether its whole payload is in the ring.
  bool FrameComplete();

  SimpleSocketStream m_stream;
  circular_buffer m_buffer;
  bool header_read = false;
  int msg_id = 0;
  int msg_size = 0;
};

// The join-code hash sent in auth: value := value * multiplier + byte, each byte counted as signed,
// in wrapping unsigned 64-bit arithmetic.
constexpr std::uint64_t kJoinHashInitial = 0xcbf29ce484222325ull;
constexpr std::uint64_t kJoinHashMultiplier = 0x100000001b3ull;
std::uint64_t HashJoinCode(const std::string& join_code, std::uint64_t initial = kJoinHashInitial,
                           std::uint64_t multiplier = kJoinHashMultiplier);

// Payloads, all integers little-endian.
// auth: the join-code hash and the version, then zero padding up to the build's kAuthSize.
std::vector<char> AuthPayload(std::uint64_t join_code_hash, std::uint32_t version);
std::vector<char> ServerHelloPayload(std::uint32_t version, std::uint32_t client_id);
std::vector<char> ServerByePayload(const std::string& reason);
std::vector<char> GameStatePayload(std::int32_t arena, std::uint32_t level_steps, std::uint32_t total_steps);

// Readers of the fields; false when the payload is shorter than the build's layout.
struct AuthFields {
  std::uint64_t join_code_hash = 0;
  std::uint32_t version = 0;
};
bool ReadAuth(const NetMessage& msg, AuthFields* out);
struct ServerHelloFields {
  std::uint32_t version = 0;
  std::uint32_t client_id = 0;
};
bool ReadServerHello(const NetMessage& msg, ServerHelloFields* out);
