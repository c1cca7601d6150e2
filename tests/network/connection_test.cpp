/*
 * Checks how Connection cuts a byte stream into messages and writes them, mostly with a raw socket
 * as the other end so that exact bytes can be sent and compared. A frame is a two-byte id and a
 * two-byte payload length, both low byte first, followed by the payload. Receiving is tested over
 * loopback TCP with frames split, joined and cut off by a close; sending is tested largely over
 * socket pairs, including failed writes. The payload builders, their readers and the join code
 * hash are checked against fixed values.
 */
#include "network/connection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "network/flavour.h"
#include "tests/network/loopback.h"

namespace {

using nettest::Bytes;
using nettest::Fd;
using nettest::Frame;

// Seed 5 gives 5, 12, 19 and so on. The values repeat only after 256 bytes, so shifted or swapped
// data is noticed, and different seeds tell frames apart.
Bytes Pattern(std::size_t n, unsigned seed) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((i * 7 + seed) & 0xFF);
  return out;
}

Bytes Data(const StrongPtr<NetMessage>& m) {
  return Bytes(m->data.begin(), m->data.end());
}

// Waits until at least n bytes are queued for reading on fd (two seconds at most).
bool WaitPending(int fd, int n) {
  for (int i = 0; i < 2000 && nettest::Pending(fd) < n; ++i) poll(nullptr, 0, 1);
  return nettest::Pending(fd) >= n;
}

// A Connection on the accepted end of a real loopback TCP connection, with a raw peer writing to it.
class FramingOverTcp : public ::testing::Test {
 protected:
  FramingOverTcp() : peer(nettest::ConnectRaw(listener.port)), fd(listener.Accept()), conn(fd) {}

  void Send(const Bytes& bytes) {
    // Waiting for the bytes makes the test repeatable: the next receive finds the whole piece and
    // not a part still on its way. Bytes left unread from before count towards the wait too.
    nettest::WriteRaw(peer.get(), bytes);
    ASSERT_TRUE(WaitPending(fd, static_cast<int>(bytes.size())));
  }

  // Members are built in this order, and it matters: the peer needs the listener's port, Accept()
  // needs the peer's connection, and conn needs the accepted descriptor.
  nettest::Listener listener;
  Fd peer;
  int fd;
  Connection conn;
};

TEST_F(FramingOverTcp, HeaderArrivingByteByByte) {
  Bytes payload = Pattern(16, 3);
  Bytes frame = Frame(128, payload);
  // Id 128 is 80 00 and length 16 is 10 00, low byte first.
  ASSERT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x80, 0x00, 0x10, 0x00}));
  for (int i = 0; i < 4; ++i) {
    Send({frame[i]});
    EXPECT_FALSE(conn.ReceiveMsg()) << "after header byte " << i;
  }
  // Sends 15 of the 16 payload bytes, leaving the frame one byte short.
  Send(Bytes(frame.begin() + 4, frame.end() - 1));
  EXPECT_FALSE(conn.HasMessage());
  Send({frame.back()});
  // HasMessage() has to fetch waiting bytes itself, as nothing else reads the socket after the
  // last byte is sent.
  ASSERT_TRUE(conn.HasMessage());
  StrongPtr<NetMessage> m = conn.ReceiveMsg();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, 128);
  EXPECT_EQ(Data(m), payload);
  EXPECT_FALSE(conn.ReceiveMsg());
}

TEST_F(FramingOverTcp, TwoFramesInOneReadComeOutOneByOne) {
  Bytes both = Frame(0, Pattern(8, 1));
  Bytes second = Frame(2, Pattern(12, 2));
  both.insert(both.end(), second.begin(), second.end());
  Send(both);

  StrongPtr<NetMessage> a = conn.ReceiveMsg();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(Data(a), Pattern(8, 1));
  // The first call has already emptied the socket of all 28 bytes, so the second frame must come
  // from the connection's own buffer.
  EXPECT_EQ(nettest::Pending(fd), 0);
  StrongPtr<NetMessage> b = conn.ReceiveMsg();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->id, 2);
  EXPECT_EQ(Data(b), Pattern(12, 2));
  EXPECT_FALSE(conn.ReceiveMsg());
}

TEST_F(FramingOverTcp, EmptyPayloadGivesEmptyData) {
  Send(Frame(1, {}));
  StrongPtr<NetMessage> m = conn.ReceiveMsg();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, 1);
  EXPECT_TRUE(m->data.empty());
}

TEST_F(FramingOverTcp, LargestPayloadOverManyReadsBehindBufferedFrames) {
  // With its header this frame takes 65538 bytes, one more than the buffer's 65537, so it can't
  // lie there whole.
  Bytes big = Pattern(65534, 9);
  Bytes stream = Frame(5, Pattern(10, 4));
  Bytes small = Frame(6, Pattern(3, 5));
  stream.insert(stream.end(), small.begin(), small.end());
  Bytes last = Frame(0xFFFF, big);
  stream.insert(stream.end(), last.begin(), last.end());

  std::vector<StrongPtr<NetMessage>> got;
  const std::size_t chunk = 4096;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    std::size_t end = std::min(stream.size(), at + chunk);
    Send(Bytes(stream.begin() + at, stream.begin() + end));
    // Each call returns at most one message, and the first chunk holds both small frames, 21 bytes
    // together.
    for (int call = 0; call < 2; ++call) {
      if (StrongPtr<NetMessage> m = conn.ReceiveMsg()) got.push_back(m);
    }
    ASSERT_EQ(conn.Buffer().capacity(), 65537u);
    // Until the last chunk is in, the large frame is incomplete and only the two small ones may
    // have come out.
    if (end < stream.size()) {
      ASSERT_LE(got.size(), 2u) << "the large frame came out early";
    }
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]->id, 5);
  EXPECT_EQ(Data(got[0]), Pattern(10, 4));
  EXPECT_EQ(got[1]->id, 6);
  EXPECT_EQ(got[2]->id, 0xFFFF);
  EXPECT_EQ(Data(got[2]), big);
  EXPECT_EQ(conn.Buffer().capacity(), 65537u);
}

TEST_F(FramingOverTcp, ClosedPeerStillDeliversBufferedFramesThenEnds) {
  Bytes two = Frame(1, Pattern(5, 1));
  Bytes second = Frame(3, Pattern(2, 2));
  two.insert(two.end(), second.begin(), second.end());
  Send(two);
  peer.Reset();
  // Both frames are already queued when the peer closes; the close must not discard them.
  ASSERT_TRUE(nettest::WaitReadable(fd));
  EXPECT_TRUE(conn.ReceiveMsg());
  EXPECT_TRUE(conn.ReceiveMsg());
  // With the buffered frames gone, this call finds the end of the stream, and the connection stops
  // being OK.
  EXPECT_FALSE(conn.ReceiveMsg());
  EXPECT_FALSE(conn.Ok());
}

TEST(ConnectionConnect, ByNameAndPortSendsFramesToTheListener) {
  nettest::Listener listener;
  Connection conn("localhost", listener.port);
  ASSERT_TRUE(conn.Ok());
  // The system completes a connection while it waits in the listener's queue, so the client can
  // connect before Accept() is called in the same thread.
  Fd server(listener.Accept());
  conn.SendMsg(1, "Timeout.", 8);
  Bytes expect = Frame(1, {'T', 'i', 'm', 'e', 'o', 'u', 't', '.'});
  EXPECT_EQ(nettest::ReadRaw(server.get(), expect.size()), expect);

  // Descriptor -1 stands for no stream; Connect() can supply one later.
  Connection later(-1);
  EXPECT_FALSE(later.Ok());
  later.Connect("localhost", listener.port);
  EXPECT_TRUE(later.Ok());
  Fd server2(listener.Accept());
  EXPECT_NE(server2.get(), -1);
}

// A Connection on one end of a Unix socket pair, the raw peer on the other.
struct PairedConnection {
  PairedConnection() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    conn = std::make_unique<Connection>(sv[0]);
    // A plain copy of the number given to conn, kept so that tests can set socket options on that
    // end.
    mine = sv[0];
    peer = std::make_unique<Fd>(sv[1]);
  }
  std::unique_ptr<Connection> conn;
  int mine;
  std::unique_ptr<Fd> peer;
};

struct GoldenCase {
  std::string name;
  int id;
  std::vector<char> payload;
  Bytes wire;
};

std::ostream& operator<<(std::ostream& os, const GoldenCase& c) {
  return os << c.name;
}

// The expected auth frame: id 0x80, the length, the hash 0x0102030405060708 low byte first, then
// version 133 as 85 00 00 00. A 16-byte layout has four more zero bytes.
Bytes AuthWire() {
  Bytes out{0x80, 0x00, static_cast<unsigned char>(VELTRANE_EXPECTED_AUTH_SIZE),
            0x00, 0x08, 0x07,
            0x06, 0x05, 0x04,
            0x03, 0x02, 0x01,
            0x85, 0x00, 0x00,
            0x00};
  if (VELTRANE_EXPECTED_AUTH_SIZE == 16) out.insert(out.end(), {0, 0, 0, 0});
  return out;
}

class MessageBytes : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MessageBytes, SentExactly) {
  PairedConnection p;
  const GoldenCase& c = GetParam();
  p.conn->SendMsg(c.id, c.payload.data(), static_cast<unsigned>(c.payload.size()));
  EXPECT_TRUE(p.conn->Ok());
  EXPECT_EQ(nettest::ReadRaw(p.peer->get(), c.wire.size()), c.wire);
  // Nothing may follow the expected bytes.
  EXPECT_EQ(nettest::Pending(p.peer->get()), 0);
}

// The wire bytes are written out by hand, so a change in byte order or field order can't hide in
// shared code. In "game_state" the length is 12 and -2 becomes FE FF FF FF.
INSTANTIATE_TEST_SUITE_P(
    Protocol, MessageBytes,
    ::testing::Values(GoldenCase{"server_hello",
                                 kServerHello,
                                 ServerHelloPayload(133, 7),
                                 {0, 0, 8, 0, 0x85, 0, 0, 0, 7, 0, 0, 0}},
                      GoldenCase{"server_bye",
                                 kServerBye,
                                 ServerByePayload("Timeout."),
                                 {1, 0, 8, 0, 'T', 'i', 'm', 'e', 'o', 'u', 't', '.'}},
                      GoldenCase{"game_state",
                                 kGameState,
                                 GameStatePayload(-2, 0x01020304u, 0xA0B0C0D0u),
                                 {2, 0, 12, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0}},
                      GoldenCase{"auth", kAuth, AuthPayload(0x0102030405060708ull, 133), AuthWire()}),
    [](const ::testing::TestParamInfo<GoldenCase>& param) { return param.param.name; });

TEST(MessageLayout, AuthLengthIsTheBuildFlavours) {
  EXPECT_EQ(kAuthSize, static_cast<std::size_t>(VELTRANE_EXPECTED_AUTH_SIZE));
}

TEST(MessageLayout, ReadersNeedTheFullLayout) {
  NetMessage auth;
  auth.data = AuthPayload(0xFEDCBA9876543210ull, 133);
  AuthFields a;
  ASSERT_TRUE(ReadAuth(auth, &a));
  EXPECT_EQ(a.join_code_hash, 0xFEDCBA9876543210ull);
  EXPECT_EQ(a.version, 133u);
  // A client of the Steam build sends 12 bytes: enough there, too short for the standalone build.
  auth.data.resize(12);
  EXPECT_EQ(ReadAuth(auth, &a), kAuthSize == 12);
  // The hash takes 8 bytes and the version 4, so 11 bytes are too few for either layout.
  auth.data.resize(11);
  EXPECT_FALSE(ReadAuth(auth, &a));

  NetMessage hello;
  hello.data = ServerHelloPayload(133, 0x80000001u);
  hello.data.push_back('x');  // bytes beyond the fields are ignored
  ServerHelloFields h;
  ASSERT_TRUE(ReadServerHello(hello, &h));
  EXPECT_EQ(h.version, 133u);
  EXPECT_EQ(h.client_id, 0x80000001u);
  // Two four-byte fields need 8 bytes, and this leaves one too few.
  hello.data.resize(7);
  EXPECT_FALSE(ReadServerHello(hello, &h));
}

TEST(ConnectionSend, LargestPayloadAndMessageForm) {
  PairedConnection p;
  Bytes payload = Pattern(65534, 1);
  // Nobody reads until SendMsg() returns, so the socket has to take all 65538 bytes at once. The
  // length 65534 is FE FF on the wire.
  p.conn->SendMsg(7, payload.data(), 65534);
  Bytes wire = nettest::ReadRaw(p.peer->get(), 65538);
  ASSERT_EQ(wire.size(), 65538u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), (Bytes{7, 0, 0xFE, 0xFF}));
  EXPECT_EQ(Bytes(wire.begin() + 4, wire.end()), payload);

  StrongPtr<NetMessage> m(new NetMessage);
  m->id = 300;
  m->data = {'h', 'i'};
  p.conn->SendMsg(m);
  // Id 300 is 0x012C, sent as 2C 01.
  EXPECT_EQ(nettest::ReadRaw(p.peer->get(), 6), (Bytes{0x2C, 0x01, 2, 0, 'h', 'i'}));
}

// 65535 is one more than the largest payload allowed. The socket pair is made inside the death
// statement, so it belongs to the process that dies.
TEST(ConnectionSend, PayloadOf65535StopsTheProgram) {
  EXPECT_DEATH(
      {
        PairedConnection p;
        std::vector<char> payload(65535);
        p.conn->SendMsg(1, payload.data(), 65535);
      },
      "Assertion `size_<0xFFff' failed");
}

TEST(ConnectionSend, StreamNotOkSendsNothing) {
  Connection none(-1);
  none.SendMsg(0, "12345678", 8);
  EXPECT_FALSE(none.Ok());
  EXPECT_FALSE(none.ReceiveMsg());
}

TEST(ConnectionSend, ShortWriteEndsTheStreamInsteadOfLeavingHalfAFrame) {
  PairedConnection p;
  // A small send buffer, non-blocking mode and a peer that isn't reading make the write stop
  // partway through the 60004-byte frame.
  int small = 4096;
  setsockopt(p.mine, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  nettest::SetNonBlocking(p.mine);
  std::vector<char> payload(60000, 'z');
  p.conn->SendMsg(4, payload.data(), static_cast<unsigned>(payload.size()));
  EXPECT_FALSE(p.conn->Ok());
  // The peer sees part of the frame and then the end of the stream, never a later frame.
  p.conn->SendMsg(5, "x", 1);
  // Asks for more than the whole frame, so the read comes back short because the stream has ended.
  Bytes got = nettest::ReadRaw(p.peer->get(), 65536);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), payload.size() + 4);
}

// Writing to a closed socket raises SIGPIPE by default, which would kill the test program;
// reaching the last check shows that it didn't.
TEST(ConnectionSend, VanishedPeerEndsTheStreamWithoutSignal) {
  PairedConnection p;
  p.peer->Reset();
  p.conn->SendMsg(0, "12345678", 8);
  EXPECT_FALSE(p.conn->Ok());
}

struct HashCase {
  std::string text;
  std::uint64_t initial;
  std::uint64_t multiplier;
  std::uint64_t expected;
};

// Each step multiplies the hash by the multiplier and adds the next byte as a signed value, modulo
// 2^64. From 0 with multiplier 31, "ab" gives 97, then 97 * 31 + 98 = 3105.
TEST(HashJoinCode, RunningHashWithSignedBytesWraps) {
  const std::vector<HashCase> cases = {
      {"", 12345, 31, 12345},
      {"a", 0, 31, 97},
      {"ab", 0, 31, 97 * 31 + 98},
      {"abc", 7, 1000, ((7ull * 1000 + 97) * 1000 + 98) * 1000 + 99},
      {"\x80", 0, 31, 0xFFFFFFFFFFFFFF80ull},  // -128
      {"\xff\x01", 1, 2, 3},                   // (1*2 - 1)*2 + 1
      {"\x7f", 0, 31, 127},                    // the largest byte still positive
      {"a", 0xFFFFFFFFFFFFFFFFull, 2, 95},     // 2^64 - 2 + 97 wraps
      {"\x01", 0x8000000000000000ull, 2, 1},   // the product wraps to 0
      {"\x01\x01", 1, 0x100000001b3ull, 0x100000001b4ull * 0x100000001b3ull + 1},
  };
  for (const HashCase& c : cases) {
    EXPECT_EQ(HashJoinCode(c.text, c.initial, c.multiplier), c.expected)
        << "text of " << c.text.size() << " bytes";
  }
  EXPECT_EQ(HashJoinCode(""), kJoinHashInitial);
  // One character makes one step, which ties the default arguments to the two constants.
  EXPECT_EQ(HashJoinCode("x"), kJoinHashInitial * kJoinHashMultiplier + 'x');
}

}  // namespace
