/*
 * Holds the server and client sides and forwards calls to whichever exist, so either can run alone
 * or both in one process.
 */
#include "network/network.h"

#include "network/netclient.h"
#include "network/server.h"

// Defined here because unique_ptr needs the complete Server and NetClient types to destroy them,
// and the header only declares their names.
Network::Network() = default;

Network::~Network() {
  Disconnect();
}

void Network::Update() {
  if (m_server) m_server->PollMultiplex();
  if (m_client) m_client->Update();
}

int Network::Listen(int port) {
  m_server.reset();
  m_server = std::make_unique<Server>(port);
  return m_server->Start();
}

void Network::Connect(const std::string& host, int port, std::uint64_t join_code_hash) {
  m_client.reset();
  m_client = std::make_unique<NetClient>();
  m_client->Connect(host, port, join_code_hash);
}

void Network::Disconnect() {
  m_client.reset();
  m_server.reset();
}

Network* GetNetwork() {
  // A function-local static is initialised once, even when two threads get here first together.
  static Network* const network = new Network();
  return network;
}
