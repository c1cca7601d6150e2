// The one entry point of the network layer: owns at most one server and one client, replaces them on
// request and polls both once a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class NetClient;
class Server;

class Network {
 public:
  Network();
  virtual ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // The server's PollMultiplex (at most one 2 ms poll), then the client's Update.
  void Update();
  // Destroys the current server before a new one binds, so the same port can be listened on again;
  // Start's result.
  int Listen(int port);
  // Destroys the current client, closing its socket, before the new one connects.
  void Connect(const std::string& host, int port, std::uint64_t join_code_hash);
  // Destroys the client, then the server.
  void Disconnect();

 private:
  std::unique_ptr<Server> m_server;
  std::unique_ptr<NetClient> m_client;
};

// Built on the first call, also when two threads make it at once; never destroyed.
Network* GetNetwork();
