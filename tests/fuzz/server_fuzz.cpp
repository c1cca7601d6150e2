// Fuzz target of the server's message handling: any bytes, read as frames, reach one connected
// client's handler in turn, as a pass of the server hands them over. Each frame is 2 bytes of id, 2 of
// payload size and 1 of seconds the wall clock moves on, then the payload (cut short at the end of the
// input). The first 8 payload bytes of an auth are taken relative to the hash of the program's join
// code, so that zeros make the right code.
// Checks: ReadAuth takes exactly the payloads long enough for an auth; a frame of another id renews no
// deadline; until an auth with the right code nothing renews it, after one every auth does; a wrong
// code ends the client.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/connection.h"
#include "network/flavour.h"
#include "network/server.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::uint64_t kHash = HashJoinCode(devel_join_code.Get());
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  std::int64_t now = 1000;
  {
    Server server(0);
    server.SetClock([&now] { return now; });
    PConnectedClient client(new ConnectedClient(sv[0], now));
    server.Register(client);
    size_t at = 0;
    while (size - at >= 5 && !client->m_dead) {
      StrongPtr<NetMessage> msg(new NetMessage);
      msg->id = data[at] | data[at + 1] << 8;
      const size_t length = std::min<size_t>(data[at + 2] | data[at + 3] << 8, size - at - 5);
      now += data[at + 4];
      msg->data.assign(data + at + 5, data + at + 5 + length);
      at += 5 + length;
      if (msg->id == kAuth) {
        for (size_t i = 0; i < 8 && i < length; ++i) msg->data[i] ^= static_cast<char>(kHash >> (8 * i));
      }
      AuthFields fields;
      const bool whole_auth = ReadAuth(*msg, &fields);
      Expect(whole_auth == (msg->data.size() >= kAuthSize));
      const std::int64_t deadline = client->m_deadline;
      const bool authenticated = client->m_authenticated;
      server.ReceivedFromClient(client, msg);
      if (msg->id != kAuth) {
        Expect(client->m_deadline == deadline && client->m_authenticated == authenticated);
      } else if (!whole_auth) {
        Expect(client->m_deadline == (authenticated ? now + kClientTimeout : deadline));
      } else if (fields.join_code_hash == kHash) {
        Expect(client->m_authenticated && client->m_deadline == now + kClientTimeout);
      } else {
        Expect(client->m_dead && client->m_deadline == deadline);
      }
    }
  }
  close(sv[1]);
  return 0;
}
