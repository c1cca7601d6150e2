// One client accepted by the server: its framed connection, its name for the log and the wall-clock
// second after which it is dropped unless it sends a frame that renews it.
#pragma once

#include <cstdint>
#include <string>

#include "network/connection.h"
#include "utils/autopointers.h"

// Seconds a client may stay silent.
constexpr std::int64_t kClientTimeout = 30;

class ConnectedClient : public RefcountedContainer {
 public:
  // The socket is owned from here on; now is the wall clock in whole seconds.
  ConnectedClient(int descriptor, std::int64_t now);

  Connection m_connection;
  // Marked for removal at the next pass.
  bool m_dead = false;
  std::string m_address;
  // id@address, for the log.
  std::string m_name;
  std::int64_t m_deadline;
  // Set by an accepted auth; until then only that auth renews the deadline.
  bool m_authenticated = false;
  // Counts the server's accepted connections: a lower number waited longer.
  std::uint64_t m_arrival = 0;
  // 0 until registered.
  int m_id = 0;
};

typedef StrongPtr<ConnectedClient> PConnectedClient;
