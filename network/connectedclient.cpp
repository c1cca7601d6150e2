/*
 * Wraps an accepted socket in a connection and starts its silence deadline.
 */
#include "network/connectedclient.h"

ConnectedClient::ConnectedClient(int descriptor, std::int64_t now)
    : m_connection(descriptor), m_deadline(now + kClientTimeout) {}
