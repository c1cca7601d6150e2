/*
 * Drives SimpleSocketStream over real sockets: loopback listeners for connecting, a Unix socket
 * pair for reading, writing and closing. In the pair tests the stream holds one descriptor while
 * the test works the other end with raw calls, so the bytes are checked independently of the
 * class. A return of 0 is ambiguous, so the tests follow it with Ok(): nothing to read or a full
 * send buffer leaves the stream ok, a closed peer does not.
 */
#include "network/sockets.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/network/loopback.h"

namespace {

using nettest::Fd;

// Both ends of a Unix stream socket pair: the stream under test and the raw peer.
struct Pair {
  // Pair keeps no owner for mine: the tests hand it to a stream whose Close() closes it, so a
  // second owner here would close it again.
  Pair() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    mine = sv[0];
    peer = std::make_unique<Fd>(sv[1]);
  }
  int mine;
  std::unique_ptr<Fd> peer;
};

TEST(SocketStreamConnect, ConnectsByNameAndCarriesBytesBothWays) {
  nettest::Listener listener;
  SimpleSocketStream s("localhost", listener.port);
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(s.error, "");
  Fd peer(listener.Accept());
  ASSERT_NE(peer.get(), -1);

  EXPECT_EQ(s.Write("ping", 4), 4);
  EXPECT_EQ(nettest::ReadRaw(peer.get(), 4), (std::vector<unsigned char>{'p', 'i', 'n', 'g'}));
  nettest::WriteRaw(peer.get(), {'o', 'k'});
  // Read does not wait for data, so without this wait it could run before the two bytes have
  // arrived and return 0.
  ASSERT_TRUE(nettest::WaitReadable(s.fd));
  char buf[8];
  EXPECT_EQ(s.Read(buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "ok");
  EXPECT_TRUE(s.Ok());
}

TEST(SocketStreamConnect, UnresolvableNameLeavesStreamClosed) {
  SimpleSocketStream s("999.1.1.1", 7779);
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(s.fd, -1);
  EXPECT_EQ(s.error, "cant resolve host 999.1.1.1");
}

TEST(SocketStreamConnect, RefusedConnectKeepsDescriptorUntilNextConnect) {
  nettest::Listener bound(false);  // bound but not listening: the connect is refused
  SimpleSocketStream s("127.0.0.1", bound.port);
  EXPECT_FALSE(s.Ok());
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.fd, -1);
  EXPECT_EQ(s.error, "cant connect socket");

  nettest::Listener listener;
  // The same object reconnects while it still holds the descriptor of the refused attempt.
  s.Connect("localhost", listener.port);
  EXPECT_TRUE(s.Ok());
  Fd peer(listener.Accept());
  EXPECT_NE(peer.get(), -1);
}

TEST(SocketStreamConnect, NoDescriptorLeftGivesCreateError) {
  nettest::Listener listener;
  auto connectWithoutDescriptors = [&listener]() {
    // Connected once before the limit: the name lookup and the sanitizer's type check need
    // descriptors the first time only.
    SimpleSocketStream s("127.0.0.1", listener.port);
    // A limit of 0 makes new descriptors fail while open ones keep working. EXPECT_EXIT runs this
    // in a child process, so the limit does not reach the other tests and the result travels back
    // as the exit code.
    rlimit none = {0, 0};
    setrlimit(RLIMIT_NOFILE, &none);
    s.Connect("127.0.0.1", listener.port);
    _exit(!s.Ok() && s.fd == -1 && s.error == "cant create socket" ? 0 : 1);
  };
  EXPECT_EXIT(connectWithoutDescriptors(), ::testing::ExitedWithCode(0), "");
}

TEST(SocketStreamRead, NothingThereReturnsAtOnceAndStaysOk) {
  Pair p;
  SimpleSocketStream s(p.mine);
  char buf[16];
  EXPECT_EQ(s.Read(buf, sizeof buf), 0);
  EXPECT_TRUE(s.Ok());
  nettest::WriteRaw(p.peer->get(), {1, 2, 3});
  EXPECT_EQ(s.Read(buf, 2), 2);
  EXPECT_EQ(s.Read(buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], 3);
  EXPECT_TRUE(s.Ok());
}

TEST(SocketStreamRead, PeerClosedMakesStreamNotOk) {
  Pair p;
  SimpleSocketStream s(p.mine);
  nettest::WriteRaw(p.peer->get(), {7});
  p.peer->Reset();
  char buf[16];
  // The byte sent before the close is still delivered and leaves the stream ok; the end shows only
  // in the next read.
  EXPECT_EQ(s.Read(buf, sizeof buf), 1);
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(s.Read(buf, sizeof buf), 0);
  EXPECT_FALSE(s.Ok());
}

TEST(SocketStreamNoDescriptor, ReadClearsOkAndWriteLeavesIt) {
  SimpleSocketStream s(-1);
  EXPECT_FALSE(s.Ok());
  // Sets the flag by hand to show that Ok() also needs a descriptor.
  s.ok = true;
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(s.Write("abc", 3), 0);
  EXPECT_TRUE(s.ok);
  char buf[4];
  EXPECT_EQ(s.Read(buf, sizeof buf), 0);
  EXPECT_FALSE(s.ok);
}

TEST(SocketStreamLifecycle, AttachOpensAndCloseEnds) {
  Pair p;
  SimpleSocketStream s(-1);
  s.Attach(p.mine);
  EXPECT_TRUE(s.Ok());
  s.Close();
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(s.fd, -1);
  // The descriptor is closed: the peer reads the end of the stream.
  char c;
  EXPECT_EQ(recv(p.peer->get(), &c, 1, 0), 0);
}

TEST(SocketStreamWrite, ShortWritesReportTheCountTaken) {
  Pair p;
  int small = 4096;
  // One mebibyte cannot fit into this small buffer, and the non-blocking mode turns the wait for
  // space into a short count.
  setsockopt(p.mine, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  nettest::SetNonBlocking(p.mine);
  SimpleSocketStream s(p.mine);
  std::vector<char> big(1 << 20, 'x');
  int first = s.Write(big.data(), big.size());
  EXPECT_GT(first, 0);
  EXPECT_LT(static_cast<std::size_t>(first), big.size());
  EXPECT_EQ(s.Write(big.data(), big.size()), 0);  // would block
  EXPECT_TRUE(s.Ok());

  EXPECT_FALSE(s.WriteAll("0123456789"));
  EXPECT_EQ(s.error, "write failed: want to write 10 but only wrote 0");
  EXPECT_TRUE(s.Ok());
}

TEST(SocketStreamWrite, WriteAllSendsWholeText) {
  Pair p;
  SimpleSocketStream s(p.mine);
  EXPECT_TRUE(s.WriteAll("hello"));
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(nettest::ReadRaw(p.peer->get(), 5), (std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'}));
}

TEST(SocketStreamWrite, VanishedPeerEndsStreamWithoutSignal) {
  Pair p;
  SimpleSocketStream s(p.mine);
  p.peer->Reset();
  // Without MSG_NOSIGNAL this would raise SIGPIPE and end the test program.
  EXPECT_EQ(s.Write("abc", 3), 0);
  EXPECT_FALSE(s.Ok());
}

}  // namespace
