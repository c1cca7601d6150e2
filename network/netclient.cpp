/*
 * Opens the client's connection, introduces itself with auth and reports the replies in the log.
 * The connection starts without a socket and gets one in Connect; an Update before that finds no
 * message and returns. Received messages change no state here beyond leaving the connection's
 * ring.
 */
#include "network/netclient.h"

#include <string>
#include <vector>

#include "glhelper/window/oshelpers.h"
#include "utils/log.h"

NetClient::NetClient() : m_connection(-1) {}

void NetClient::Connect(const std::string& host, int port, std::uint64_t join_code_hash) {
  m_host = host;
  m_port = port;
  m_join_code_hash = join_code_hash;
  m_connection.Connect(host, port);
  // The stream keeps the reason; the log shows only where to.
  if (!m_connection.Ok()) VLOG("Cannot connect to " << host << ":" << port);
  // Sends nothing when the connect failed.
  std::vector<char> auth = AuthPayload(m_join_code_hash, static_cast<std::uint32_t>(GetBuildNumber()));
  m_connection.SendMsg(kAuth, auth.data(), static_cast<unsigned int>(auth.size()));
}

void NetClient::Update() {
  // This call may read the socket. When several frames arrived together, the rest wait in the ring
  // for later updates, one each.
  if (!m_connection.HasMessage()) return;
  StrongPtr<NetMessage> msg = m_connection.ReceiveMsg();
  if (!msg) return;
  switch (msg->id) {
    case kServerHello: {
      ServerHelloFields hello;
      if (ReadServerHello(*msg, &hello))
        VLOG("server_hello version=" << hello.version << " client_id=" << hello.client_id);
      else
        VLOG("network message too short");
      break;
    }
    case kServerBye:
      // The reason has no terminator, so its length comes from the payload size.
      VLOG("server_bye reason=" << std::string(msg->data.begin(), msg->data.end()));
      break;
    default:
      VLOG("unknown message id =" << msg->id);
      break;
  }
}
