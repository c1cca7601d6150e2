// The connecting side of the network layer: connects to a server, sends auth once and logs what the
// server sends back. It keeps nothing it receives.
#pragma once

#include <cstdint>
#include <string>

#include "network/connection.h"

class NetClient {
 public:
  NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // Blocks while the name is resolved and the TCP connection is made, then sends auth. The join code
  // arrives hashed, so its text never reaches the network layer; neither form is ever logged.
  void Connect(const std::string& host, int port, std::uint64_t join_code_hash);
  // Handles at most one received message.
  void Update();

  // The socket, -1 when there is none.
  int Fd() const { return m_connection.Fd(); }

 private:
  std::string m_host;
  std::uint64_t m_join_code_hash = 0;
  int m_port = 0;
  Connection m_connection;
};
