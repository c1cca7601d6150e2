/*
 * Drives a NetClient over real loopback sockets and judges it by the bytes it sends and the log
 * lines it prints. The fixture connects the client to a raw listener and keeps the accepted end as
 * the server. A test writes frames there, waits until they have reached the client's socket and
 * then calls Update, whose output is compared after that single call. The last test works without
 * the fixture and covers connections that fail.
 */
#include "network/netclient.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "tests/audio/log_lines.h"
#include "tests/network/loopback.h"
#include "tests/support/capture.h"

namespace {

using nettest::Bytes;
using nettest::Concat;
using nettest::Fd;
using nettest::Frame;

constexpr std::uint64_t kHash = 0x0123456789ABCDEFull;

// A client connected to a raw loopback listener; the accepted end plays the server.
class NetClientTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so listener and client exist by the time
  // ConnectAndAccept uses them; server has to stay declared after both.
  NetClientTest() : server(ConnectAndAccept()) {}

  int ConnectAndAccept() {
    testsupport::CaptureStreams capture;
    client.Connect("127.0.0.1", listener.port, kHash);
    EXPECT_EQ("", capture.Out());
    return listener.Accept();
  }

  // One Update; its log lines without their line numbers.
  std::string Update() {
    testsupport::CaptureStreams capture;
    client.Update();
    EXPECT_EQ("", capture.Err());
    return testsupport::WithoutLineNumbers(capture.Out());
  }

  // Sends the bytes and waits until all of them wait at the client's socket.
  void Send(const Bytes& bytes) {
    nettest::WriteRaw(server.get(), bytes);
    // poll without descriptors is a sleep of 1 ms, which bounds the wait to about two seconds.
    // Bytes left unread by an earlier Update would be counted too, so a test has to drain one
    // batch before it sends the next.
    for (int i = 0; i < 2000 && nettest::Pending(client.Fd()) < static_cast<int>(bytes.size()); ++i)
      poll(nullptr, 0, 1);
    ASSERT_GE(nettest::Pending(client.Fd()), static_cast<int>(bytes.size()));
  }

  nettest::Listener listener;
  NetClient client;
  Fd server;
};

TEST_F(NetClientTest, SendsAuthOnceWithTheHashAndTheVersion) {
  const Bytes head = {0x80, 0x00, VELTRANE_EXPECTED_AUTH_SIZE,
                      0x00,  // id 128, payload size
                      0xEF, 0xCD, 0xAB,
                      0x89, 0x67, 0x45,
                      0x23, 0x01,  // the join-code hash
                      0x85, 0x00, 0x00,
                      0x00};  // version 133
  // Reads the 4 header bytes and the payload. head covers the first 16 of them (4 + 8 + 4);
  // whatever a larger payload carries after the version is checked by length alone.
  Bytes got = nettest::ReadRaw(server.get(), 4 + VELTRANE_EXPECTED_AUTH_SIZE);
  ASSERT_EQ(got.size(), 4u + VELTRANE_EXPECTED_AUTH_SIZE);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + head.size()), head);
  EXPECT_FALSE(nettest::WaitReadable(server.get(), 50)) << "more than one frame sent";
}

TEST_F(NetClientTest, LogsEachMessageTheServerSends) {
  struct Case {
    const char* name;
    Bytes frame;
    std::string log;
  };
  const std::string hello = {'\x85', 0, 0, 0, 7, 0, 0, 0};
  const std::vector<Case> cases = {
      {"server_hello", Frame(0, hello), "Update) server_hello version=133 client_id=7\n"},
      {"server_hello with a byte beyond its fields", Frame(0, hello + "x"),
       "Update) server_hello version=133 client_id=7\n"},
      {"server_hello one byte short", Frame(0, hello.substr(0, 7)), "Update) network message too short\n"},
      {"server_bye", Frame(1, std::string("Timeout.")), "Update) server_bye reason=Timeout.\n"},
      {"server_bye without a reason", Frame(1, std::string("")), "Update) server_bye reason=\n"},
      {"game_state", Frame(2, std::string(12, '\0')), "Update) unknown message id =2\n"},
      {"an id nobody sends", Frame(300, std::string("abc")), "Update) unknown message id =300\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(c.frame);
    EXPECT_EQ(c.log, Update());
    // The second Update finds nothing, which shows that the first took the whole frame, even with
    // a payload one byte too short or too long.
    EXPECT_EQ("", Update());
  }
}

TEST_F(NetClientTest, TwoMessagesArrivingTogetherTakeTwoUpdates) {
  Send(Concat(Frame(0, std::string{'\x85', 0, 0, 0, 1, 0, 0, 0}), Frame(2, std::string(12, '\0'))));
  EXPECT_EQ("Update) server_hello version=133 client_id=1\n", Update());
  EXPECT_EQ("Update) unknown message id =2\n", Update());
  EXPECT_EQ("", Update());
}

TEST_F(NetClientTest, KeepsReadingNothingOnceTheServerHasClosed) {
  Send(Frame(1, std::string("Timeout.")));
  // Closing does not discard what was sent: the bye is still read first, and the later Updates
  // meet the end of the stream.
  server.Reset();
  EXPECT_EQ("Update) server_bye reason=Timeout.\n", Update());
  EXPECT_EQ("", Update());
  EXPECT_EQ("", Update());
}

TEST(NetClientConnect, LogsWhereItCouldNotConnectToAndThenStaysQuiet) {
  nettest::Listener closed(false);  // bound but not listening: connecting is refused
  struct Case {
    std::string host;
    int port;
  };
  // The first fails in connecting, the second in resolving, since .invalid is a reserved domain
  // that never resolves. Both must end in the same log line.
  const std::vector<Case> cases = {{"127.0.0.1", closed.port}, {"nohost.invalid", 7779}};
  for (const Case& c : cases) {
    NetClient client;
    testsupport::CaptureStreams capture;
    client.Connect(c.host, c.port, kHash);
    client.Update();
    client.Update();
    EXPECT_EQ("Connect) Cannot connect to " + c.host + ":" + std::to_string(c.port) + "\n",
              testsupport::WithoutLineNumbers(capture.Out()));
    EXPECT_EQ("", capture.Err());
  }
}

}  // namespace
