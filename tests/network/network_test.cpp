/*
 * Checks how Network handles its server and its client: what Listen, Connect, Update and
 * Disconnect log, in which order they act and which descriptors they leave open. Logged runs a
 * step and returns its output, while OpenDescriptors taken before and after shows whether a socket
 * leaked. The last test joins both halves: one Network connects to its own server and is updated
 * until the client has logged both answers.
 */
#include "network/network.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "network/netclient.h"
#include "settings/settings.h"
#include "tests/audio/log_lines.h"
#include "tests/network/loopback.h"
#include "tests/support/capture.h"

namespace network_test {

using Bytes = std::vector<unsigned char>;
using nettest::Fd;

// The descriptors this process has open.
static int OpenDescriptors() {
  // The directory stream's own descriptor is counted as well. It adds one to each result, so the
  // difference between two calls is exact while a single count is one too high.
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// A port nothing listens on now.
static int FreePort() {
  nettest::Listener probe(false);
  // probe closes its socket on return, so the port is unbound again by the time the caller uses
  // the number.
  return probe.port;
}

// Waits until the peer has taken every byte written to fd.
static bool Delivered(int fd) {
  // Starts above zero so that a failing ioctl, which leaves it alone, is not taken for delivery.
  // SIOCOUTQ counts the bytes the peer has not acknowledged yet.
  int unsent = 1;
  for (int i = 0; i < 2000 && (ioctl(fd, SIOCOUTQ, &unsent), unsent > 0); ++i) poll(nullptr, 0, 1);
  return unsent == 0;
}

// Reads what the peer sent until the end of its stream; false when the stream stays open.
static bool PeerClosed(int fd) {
  char buffer[64];
  while (nettest::WaitReadable(fd)) {
    // Data is thrown away until recv gives 0 for an orderly close or -1 for a reset; either counts
    // as closed. When WaitReadable gives up after two seconds, the stream is taken to be open.
    if (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
  }
  return false;
}

// Runs fn with standard output and error captured; its log lines without line numbers.
template <typename Fn>
std::string Logged(Fn fn, std::string* err = nullptr) {
  testsupport::CaptureStreams capture;
  fn();
  // Appends rather than assigns, so that one string can gather the errors of several calls.
  if (err) *err += capture.Err();
  return testsupport::WithoutLineNumbers(capture.Out());
}

TEST(Network, NothingSetUpdatesQuietly) {
  Network net;
  EXPECT_EQ("", Logged([&] { net.Update(); }));
  EXPECT_EQ("", Logged([&] { net.Disconnect(); }));
}

TEST(Network, DisconnectLeavesNoDescriptorOpen) {
  nettest::Listener busy;  // a port already listened on
  nettest::Listener refusing(false);
  // Name resolution opens files of its own the first time.
  Logged([] { NetClient().Connect("nohost.invalid", 7779, 1); });
  struct Case {
    const char* name;
    std::function<void(Network&)> start;
  };
  const std::vector<Case> cases = {
      {"listening", [](Network& n) { n.Listen(FreePort()); }},
      {"a server that never bound", [&](Network& n) { n.Listen(busy.port); }},
      {"connected", [&](Network& n) { n.Connect("127.0.0.1", busy.port, 1); }},
      {"connect refused", [&](Network& n) { n.Connect("127.0.0.1", refusing.port, 1); }},
      {"name not resolved", [](Network& n) { n.Connect("nohost.invalid", 7779, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Network net;
    // Taken with the listeners open and net built, so that a difference afterwards comes from
    // starting, updating and disconnecting alone.
    const int before = OpenDescriptors();
    Logged([&] {
      c.start(net);
      net.Update();
      net.Disconnect();
    });
    EXPECT_EQ(before, OpenDescriptors());
  }
  // What the busy listener accepted would otherwise stay in its queue.
  while (nettest::WaitReadable(busy.fd.get(), 0)) Fd(busy.Accept());
}

TEST(Network, ListenAgainOnTheSamePortReplacesTheServer) {
  Network net;
  const int port = FreePort();
  const std::string listening = "Start) Listening on port " + std::to_string(port) + "\n";
  const int before = OpenDescriptors();
  EXPECT_EQ(listening, Logged([&] { net.Listen(port); }));
  // The old server's line comes before the new one's: it has to let go of the port before the same
  // port can be bound again.
  EXPECT_EQ("~Server) ~Server()\n" + listening, Logged([&] { net.Listen(port); }));
  // The one extra descriptor is the new listening socket; two would mean that the replaced one was
  // left open.
  EXPECT_EQ(before + 1, OpenDescriptors());
  EXPECT_EQ("~Server) ~Server()\n", Logged([&] { net.Disconnect(); }));
  EXPECT_EQ(before, OpenDescriptors());
}

TEST(Network, ConnectAgainClosesTheFirstConnection) {
  nettest::Listener listener;
  Network net;
  const int before = OpenDescriptors();
  Logged([&] { net.Connect("127.0.0.1", listener.port, 1); });
  Fd first(listener.Accept());
  Logged([&] { net.Connect("127.0.0.1", listener.port, 1); });
  Fd second(listener.Accept());
  // The second Connect alone has to close the first connection, with no Disconnect or Update in
  // between.
  EXPECT_TRUE(PeerClosed(first.get()));
  EXPECT_EQ(before + 3, OpenDescriptors());  // the client's socket and the two accepted ends
  net.Disconnect();
  EXPECT_TRUE(PeerClosed(second.get()));
  EXPECT_EQ("", Logged([&] { net.Disconnect(); }));
  EXPECT_EQ("", Logged([&] { net.Update(); }));
}

TEST(Network, UpdatePollsTheServerThenTheClient) {
  nettest::Listener remote;
  Network net;
  const int port = FreePort();
  Logged([&] {
    net.Listen(port);
    net.Connect("127.0.0.1", remote.port, 1);
  });
  Fd remote_end(remote.Accept());
  // Both have something waiting: a message for the client, a connection for the server.
  nettest::WriteRaw(remote_end.get(), {2, 0, 0, 0});
  // Without this wait Update could run before the message has arrived. The connection made next
  // needs none, as ConnectRaw returns once it is established.
  ASSERT_TRUE(Delivered(remote_end.get()));
  Fd peer(nettest::ConnectRaw(port));
  EXPECT_EQ(
      "PollMultiplex) poll: new connection\nNewClient) 127.0.0.1 connected\n"
      "Update) unknown message id =2\n",
      Logged([&] { net.Update(); }));
  Logged([&] { net.Disconnect(); });
}

TEST(Network, GetNetworkIsBuiltOnceWhenTwoThreadsAskFirst) {
  std::atomic<bool> go{false};
  Network* seen[2] = {nullptr, nullptr};
  std::vector<std::thread> threads;
  for (Network*& slot : seen) {
    // Both threads spin until go is set, so that their first calls fall as close together as
    // possible.
    threads.emplace_back([&go, &slot] {
      while (!go) std::this_thread::yield();
      // slot refers to this thread's own element of seen, so the two writes need no lock; the
      // joins come before the elements are read.
      slot = GetNetwork();
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  ASSERT_NE(nullptr, seen[0]);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], GetNetwork());
}

// The program talking to itself: listen, connect, and frames until the client has both answers.
TEST(Network, LoopbackHandshakeKeepsTheJoinCodeOutOfEveryOutput) {
  const std::string code = devel_join_code.Get();
  const std::uint64_t hash = HashJoinCode(code);
  const int port = FreePort();
  Network net;
  const int before = OpenDescriptors();
  std::string out, err;
  out += Logged(
      [&] {
        net.Listen(port);
        net.Connect("localhost", port, hash);
      },
      &err);
  // How many updates it takes depends on when bytes arrive, so the loop runs until the line for
  // the game state, the second answer, and gives up after 500.
  for (int frame = 0; frame < 500 && out.find("unknown message id =") == std::string::npos; ++frame)
    out += Logged([&] { net.Update(); }, &err);
  out += Logged([&] { net.Disconnect(); }, &err);

  EXPECT_EQ("Start) Listening on port " + std::to_string(port) +
                "\n"
                "PollMultiplex) poll: new connection\n"
                "NewClient) 127.0.0.1 connected\n"
                "PollMultiplex) poll: events for 1@127.0.0.1\n"
                "PollMultiplex) poll: input from 1@127.0.0.1\n"
                "ReceiveFromClient) data from client\n"
                "ReceiveFromClient) id=128\n"
                "ReceivedFromClient) auth join_code=(hidden) version=133\n"
                "ReceivedFromClient) Todo: match versions etc\n"
                "Update) server_hello version=133 client_id=1\n"
                "Update) unknown message id =2\n"
                "~Server) ~Server()\n",
            out);
  EXPECT_EQ("", err);
  // Room for the 16 hex digits of a 64-bit value and the terminating zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // The code is searched for as text and its hash in decimal and in zero-padded hex, because a
  // line showing any of these forms would give it away.
  for (const std::string& secret : {code, std::to_string(hash), std::string(hex)}) {
    EXPECT_EQ(std::string::npos, out.find(secret)) << secret;
    EXPECT_EQ(std::string::npos, err.find(secret)) << secret;
  }
  EXPECT_EQ(before, OpenDescriptors());
}

}  // namespace network_test
