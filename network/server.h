// The listening side of the network layer: accepts clients on one TCP port, answers their auth with
// server_hello and game_state, and drops a client that stays silent, all within one PollMultiplex pass
// a frame. Accepted sockets never block, so no client can stall the caller.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "network/connectedclient.h"
#include "network/connection.h"

class Server {
 public:
  // Clients held at once, so strangers cannot take the descriptors the game needs for its own files. A
  // connection beyond them takes the place of the client that has waited longest without an accepted
  // auth, or is closed as soon as it is accepted when every client has authenticated.
  static constexpr std::size_t kMaxClients = 64;

  // The wall clock in whole seconds.
  using Clock = std::function<std::int64_t()>;

  explicit Server(int port);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the listening socket; the listen call's result, or -1 when an earlier step failed.
  int Start();
  void Stop();
  // One pass: timeouts, poll, accept, then each client's input and hang-up.
  void PollMultiplex();

  void AcceptClient();
  void NewClient(int descriptor, const std::string& address);
  void Register(const PConnectedClient& client);
  int NextId();
  void DropClient(const PConnectedClient& client);
  void ReceiveFromClient(const PConnectedClient& client);
  void ReceivedFromClient(const PConnectedClient& client, const StrongPtr<NetMessage>& msg);
  void SendGameState(const PConnectedClient& client);
  // To every client but the one whose id is except_id.
  void Broadcast(int id, const void* data, unsigned int size, int except_id);
  void Broadcast(const StrongPtr<NetMessage>& msg, int except_id);

  static std::string ErrnoName(int error_number);

  void SetClock(Clock clock) { m_clock = std::move(clock); }
  int ListenFd() const { return m_listen_fd; }
  const std::map<int, PConnectedClient>& Clients() const { return m_clients; }

 private:
  // A frame that does not go out whole (the client stopped reading, or its socket failed) drops the
  // client: waiting for it would stall the game loop, and half a frame garbles the stream.
  void SendToClient(const PConnectedClient& client, int id, const void* data, unsigned int size);
  // Drops the client that has waited longest without an accepted auth; false when there is none.
  bool GiveWayToNewConnection();

  int m_port;
  sockaddr_in m_address;
  int m_listen_fd = -1;
  int m_next_id = 1;
  std::uint64_t m_arrivals = 0;
  // Set while connections are refused, so that a flood of them is logged once.
  bool m_refusing = false;
  std::map<int, PConnectedClient> m_clients;
  Clock m_clock;
};
