#include "network/network.h"

void Network::Update() {}

void Network::Connect(const std::string&, int, uint64_t) {}

void Network::Listen(int) {}

void Network::Disconnect() {}

Network* GetNetwork() {
  static Network* network = new Network();
  return network;
}
