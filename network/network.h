// The program's network object: the listening server and the client connection, polled once a frame.
// Minimal stand-in: Update polls nothing and Connect, Listen and Disconnect hold nothing until the TCP
// session layer is built on the connection and socket units.
#pragma once

#include <cstdint>
#include <string>

class Network {
 public:
  // Polls the server and the client connection, when there are any.
  void Update();
  // Replaces the client connection by a new one connected to host and port.
  void Connect(const std::string& host, int port, uint64_t join_code);
  // Replaces the server by a new one listening on the port.
  void Listen(int port);
  // Closes the client connection and the server.
  void Disconnect();
};

// Built on first call, never destroyed.
Network* GetNetwork();
