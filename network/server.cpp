/*
 * Runs a TCP server from one repeated polling call. Start opens the listening socket; each
 * PollMultiplex then drops timed-out and dead clients, polls the sockets, accepts at most one
 * connection and takes at most one message from each ready client. Failed sends and hang-ups only
 * set m_dead, and the next pass removes the client, so the map does not change under a loop that
 * is sending. A client has to present the right join-code hash before its first deadline passes.
 */
#include "network/server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "glhelper/window/oshelpers.h"
#include "network/server_gamestate.h"
#include "settings/settings.h"
#include "utils/check.h"
#include "utils/log.h"

namespace {

constexpr int kBacklog = 5;
constexpr int kPollTimeoutMs = 2;
// Every input, priority and error condition: all but POLLOUT.
constexpr short kClientEvents = 0xFB;
// POLLERR, POLLHUP, POLLNVAL.
constexpr short kHangUpEvents = 0x38;

std::int64_t WallClock() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

// Only sends; ending the connection is left to the caller.
void SendBye(Connection& connection, const std::string& reason) {
  std::vector<char> payload = ServerByePayload(reason);
  connection.SendMsg(kServerBye, payload.data(), static_cast<unsigned int>(payload.size()));
}

}  // namespace

Server::Server(int port) : m_port(port), m_clock(WallClock) {
  std::memset(&m_address, 0, sizeof m_address);
}

Server::~Server() {
  VLOG("~Server()");
  if (m_listen_fd != -1) close(m_listen_fd);
  m_clients.clear();
}

// Returns 0 on success. After any failure m_listen_fd is -1, which PollMultiplex can still pass
// on, since poll ignores negative descriptors.
int Server::Start() {
  m_address.sin_family = AF_INET;
  m_address.sin_addr.s_addr = htonl(INADDR_ANY);
  m_address.sin_port = htons(static_cast<uint16_t>(m_port));
  m_listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen_fd == -1) {
    VLOG("Error creating socket!");
    return -1;
  }
  // A port whose server just closed can be listened on again at once.
  int one = 1;
  setsockopt(m_listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // An unbound socket would listen on a port of the system's choosing: give it up instead.
  if (bind(m_listen_fd, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address) != 0) {
    VLOG("Error binding socket!");
    Stop();
    return -1;
  }
  int result = listen(m_listen_fd, kBacklog);
  if (result != 0) {
    VLOG("Error listening on socket!");
    Stop();
    return result;
  }
  VLOG("Listening on port " << m_port);
  return result;
}

void Server::Stop() {
  if (m_listen_fd == -1) return;
  shutdown(m_listen_fd, SHUT_RDWR);
  close(m_listen_fd);
  // Makes a second Stop harmless and keeps the destructor from closing a descriptor number the
  // system may have reused.
  m_listen_fd = -1;
}

// m_next_id moves only past unusable values, so it stays at the id last returned. With 1
// registered, the next call finds 1 taken and returns 2; had client 1 left first, 1 would be
// handed out again. 0 is skipped because it marks an unregistered client.
int Server::NextId() {
  int id = m_next_id;
  while (id == 0 || id == -1 || m_clients.count(id)) {
    // Adding as unsigned makes 2147483647 wrap to the lowest negative id instead of overflowing a
    // signed int.
    id = static_cast<int>(static_cast<std::uint32_t>(id) + 1u);
    m_next_id = id;
  }
  return id;
}

void Server::Register(const PConnectedClient& client) {
  client->m_id = NextId();
  m_clients[client->m_id] = client;
}

void Server::DropClient(const PConnectedClient& client) {
  // The caller's pointer may be the map's own entry.
  PConnectedClient keep = client;
  m_clients.erase(keep->m_id);
  // A pass in progress may still hold this client in its polled list; the mark makes
  // ReceiveFromClient ignore it.
  keep->m_dead = true;
}

void Server::AcceptClient() {
  sockaddr_in peer;
  socklen_t length = sizeof peer;
  // The client's socket is non-blocking because a blocking one could hold up the whole pass, and
  // with it every other client.
  int fd = accept4(m_listen_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd == -1) {
    VLOG("cant accept connection!");
    return;
  }
  // The limit is checked after accepting: a connection left in the queue would make every poll
  // return at once.
  if (m_clients.size() >= kMaxClients && !GiveWayToNewConnection()) {
    // Logged once per stretch of refusals; the next admitted client arms it again.
    if (!m_refusing) VLOG("refusing connections: " << kMaxClients << " clients connected");
    m_refusing = true;
    close(fd);
    return;
  }
  m_refusing = false;
  NewClient(fd, inet_ntoa(peer.sin_addr));
}

// Picks the unauthenticated client with the lowest arrival number. With arrivals 4
// (authenticated), 7 and 9, client 7 goes. Authenticated clients are never displaced, so the
// result is false when there are no others.
bool Server::GiveWayToNewConnection() {
  PConnectedClient longest;
  for (const auto& entry : m_clients) {
    const PConnectedClient& client = entry.second;
    if (!client->m_authenticated && (!longest || client->m_arrival < longest->m_arrival)) longest = client;
  }
  if (!longest) return false;
  // Logged under the accepting function, beside its refusal.
  VLOG_AS("AcceptClient",
          "client " << longest->m_name << " not authenticated, gives way to a new connection");
  DropClient(longest);
  return true;
}

void Server::NewClient(int descriptor, const std::string& address) {
  VLOG(address << " connected");
  PConnectedClient client(new ConnectedClient(descriptor, m_clock()));
  client->m_arrival = ++m_arrivals;
  Register(client);
  // The name contains the id, so it can only be built after Register.
  client->m_name = std::to_string(client->m_id) + "@" + address;
  client->m_address = address;
}

void Server::PollMultiplex() {
  for (auto it = m_clients.begin(); it != m_clients.end();) {
    PConnectedClient client = it->second;
    // Step on before a possible drop, because erasing the entry invalidates an iterator that
    // points at it.
    ++it;
    // The deadline second itself still counts as in time: a client accepted at 100 has deadline
    // 130 and is dropped once the clock reads 131.
    bool timed_out = client->m_deadline < m_clock();
    if (timed_out) {
      VLOG("client " << client->m_name << " timeout");
      SendBye(client->m_connection, "Timeout.");
    }
    if (timed_out || client->m_dead) DropClient(client);
  }

  std::vector<pollfd> fds;
  // Filled in step with fds, so polled[i] belongs to fds[i + 1]. It holds its own references
  // because AcceptClient below may add or erase map entries; a client accepted in this pass is
  // first polled in the next.
  std::vector<PConnectedClient> polled;
  fds.reserve(m_clients.size() + 1);
  polled.reserve(m_clients.size());
  fds.push_back(pollfd{m_listen_fd, POLLIN, 0});
  for (const auto& entry : m_clients) {
    fds.push_back(pollfd{entry.second->m_connection.Fd(), kClientEvents, 0});
    polled.push_back(entry.second);
  }
  if (poll(fds.data(), fds.size(), kPollTimeoutMs) < 0) VLOG("poll error " << ErrnoName(errno));

  if (fds[0].revents & POLLIN) {
    VLOG("poll: new connection");
    AcceptClient();
  }
  for (std::size_t i = 0; i < polled.size(); ++i) {
    short events = fds[i + 1].revents;
    if (!events) continue;
    const PConnectedClient& client = polled[i];
    VLOG("poll: events for " << client->m_name);
    // The hang-up bits are part of kClientEvents, so input is tried before the client is marked
    // dead: a peer that sent a frame and closed at once still gets that frame handled.
    if (events & kClientEvents) {
      VLOG("poll: input from " << client->m_name);
      ReceiveFromClient(client);
    }
    if (events & kHangUpEvents) {
      VLOG("poll: hang up or error for " << client->m_name);
      client->m_dead = true;
    }
  }
}

void Server::ReceiveFromClient(const PConnectedClient& client) {
  VCHECK(static_cast<bool>(client), "client.ok()");
  if (client->m_dead) return;
  if (!client->m_connection.Ok()) {
    VLOG("dead stream: " << client->m_name);
    client->m_dead = true;
    return;
  }
  // An incomplete frame stays in the connection's ring until more input arrives.
  if (!client->m_connection.HasMessage()) return;
  VLOG("data from client");
  StrongPtr<NetMessage> msg = client->m_connection.ReceiveMsg();
  if (!msg) return;
  VLOG("id=" << msg->id);
  ReceivedFromClient(client, msg);
}

// Auth is the one message handled. A repeated valid auth renews the deadline and is answered in
// full again.
void Server::ReceivedFromClient(const PConnectedClient& client, const StrongPtr<NetMessage>& msg) {
  // A frame of an unknown id renews no deadline.
  if (msg->id != kAuth) {
    VLOG("unknown message id =" << msg->id);
    return;
  }
  AuthFields auth;
  if (!ReadAuth(*msg, &auth)) {
    VLOG("network message too short");
    // A known frame keeps an authenticated client connected; a stranger has only its first deadline.
    if (client->m_authenticated) client->m_deadline = m_clock() + kClientTimeout;
    return;
  }
  // The hash is what a client proves itself with: it stays out of the log.
  VLOG("auth join_code=(hidden) version=" << auth.version);
  if (auth.join_code_hash != HashJoinCode(devel_join_code.Get())) {
    VLOG("client " << client->m_name << " wrong join code");
    SendBye(client->m_connection, "Wrong join code.");
    // The next pass drops the client; until then the mark keeps further frames from being handled.
    client->m_dead = true;
    return;
  }
  // From here on the client no longer gives way to new connections.
  client->m_authenticated = true;
  client->m_deadline = m_clock() + kClientTimeout;
  VLOG("Todo: match versions etc");
  std::vector<char> hello = ServerHelloPayload(static_cast<std::uint32_t>(GetBuildNumber()),
                                               static_cast<std::uint32_t>(client->m_id));
  SendToClient(client, kServerHello, hello.data(), static_cast<unsigned int>(hello.size()));
  // Comes after the hello, so the client knows its id first. If the hello failed, the stream is no
  // longer OK and this sends nothing.
  SendGameState(client);
}

void Server::SendGameState(const PConnectedClient& client) {
  GameStateValues state = CurrentGameState();
  std::vector<char> payload = GameStatePayload(state.arena, state.level_steps, state.total_steps);
  SendToClient(client, kGameState, payload.data(), static_cast<unsigned int>(payload.size()));
}

// SendToClient marks failures without erasing, so iterating over the map here stays valid.
void Server::Broadcast(int id, const void* data, unsigned int size, int except_id) {
  for (const auto& entry : m_clients) {
    if (entry.second->m_id != except_id) SendToClient(entry.second, id, data, size);
  }
}

void Server::Broadcast(const StrongPtr<NetMessage>& msg, int except_id) {
  Broadcast(msg->id, msg->data.data(), static_cast<unsigned int>(msg->data.size()), except_id);
}

void Server::SendToClient(const PConnectedClient& client, int id, const void* data, unsigned int size) {
  client->m_connection.SendMsg(id, data, size);
  // A client already marked dead is not logged a second time.
  if (client->m_connection.Ok() || client->m_dead) return;
  VLOG("cannot send to " << client->m_name << ", dropping it");
  client->m_dead = true;
}

// Any error without a case of its own is logged as "EWTF".
std::string Server::ErrnoName(int error_number) {
  switch (error_number) {
    case EINTR:
      return "EINTR";
    case EBADF:
      return "EBADF";
    case ENOMEM:
      return "ENOMEM";
    case EFAULT:
      return "EFAULT";
    case EINVAL:
      return "EINVAL";
    default:
      return "EWTF";
  }
}
