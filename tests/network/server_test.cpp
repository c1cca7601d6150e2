/*
 * Tests Server in process with raw TCP clients, comparing its log lines, its reply bytes and its
 * table of clients after single calls of PollMultiplex. Time comes from a clock the test moves by
 * hand, so the 30-second deadline is checked without waiting. The usual path is to connect, run a
 * pass that accepts, write a frame, wait until its bytes are queued at the server's socket and run
 * another pass. Without that wait a pass could see no input, or only part of a frame. The table of
 * scenarios covers single frames; the tests after it cover deadlines, full capacity, dropped
 * clients, shutdown and starting.
 */
#include "network/server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "network/flavour.h"
#include "network/server_gamestate.h"
#include "settings/settings.h"
#include "tests/audio/log_lines.h"
#include "tests/network/loopback.h"
#include "tests/support/capture.h"

namespace server_test {

using nettest::Bytes;
using nettest::Concat;
using nettest::Fd;
using nettest::Frame;

// Three different values, so that a mixed-up field changes the payload. They must match the 5, 7,
// 9 in the expected game state frames.
static GameStateValues FixedGameState() {
  return GameStateValues{5, 7, 9};
}

static std::vector<char> GoodAuth(std::size_t size = kAuthSize) {
  std::vector<char> payload = AuthPayload(HashJoinCode(devel_join_code.Get()), 133);
  // A smaller size cuts the payload off while the header made by Frame still fits it, so the frame
  // is complete but too short for an auth. A larger size pads it with zeros.
  payload.resize(size, 0);
  return payload;
}

// The whole answer to a good auth, valid as it stands for client id 1; with another id just its
// length can be used.
const Bytes kHelloAndState =
    Concat(Frame(kServerHello, ServerHelloPayload(133, 1)), Frame(kGameState, GameStatePayload(5, 7, 9)));

// An in-process server on a free port, a wall clock the test sets, and raw loopback clients.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameStateSource(FixedGameState);
    server = std::make_unique<Server>(0);
    // The lambda reads the member now at each call, so adding to now is enough to move the
    // server's time.
    server->SetClock([this] { return now; });
    testsupport::CaptureStreams capture;
    ASSERT_EQ(0, server->Start());
    capture.Out();
    // Port 0 lets the system choose, so the real number can be asked for only after Start has
    // bound the socket.
    port = nettest::PortOf(server->ListenFd());
  }
  void TearDown() override {
    testsupport::CaptureStreams capture;
    // The server goes first, while the game state source is still set and its destructor's line is
    // still captured.
    server.reset();
    SetGameStateSource(nullptr);
  }

  // One pass; its log lines without their line numbers.
  std::string Pass() {
    testsupport::CaptureStreams capture;
    server->PollMultiplex();
    return testsupport::WithoutLineNumbers(capture.Out());
  }

  // A raw client, accepted by one pass.
  int Connect() {
    int fd = nettest::ConnectRaw(port);
    // The exact match means that no other client may have input waiting or be due for a timeout,
    // and that a place must be free.
    EXPECT_EQ("PollMultiplex) poll: new connection\nNewClient) 127.0.0.1 connected\n", Pass());
    return fd;
  }

  // A raw client whose auth the server has answered.
  int Authenticated() {
    int fd = Connect();
    // The last key belongs to the newest client, because ids count up.
    const int id = server->Clients().rbegin()->first;
    nettest::WriteRaw(fd, Frame(kAuth, GoodAuth()));
    EXPECT_TRUE(WaitInput(id, 4 + static_cast<int>(kAuthSize)));
    Pass();
    EXPECT_TRUE(server->Clients().at(id)->m_authenticated);
    return fd;
  }

  // Waits until the server's socket of client id has n bytes queued.
  bool WaitInput(int id, int n) {
    int fd = server->Clients().at(id)->m_connection.Fd();
    // With n = 0 this ends at once. The client has to be registered, since at() throws for an
    // unknown id; otherwise the wait lasts up to about two seconds.
    for (int i = 0; i < 2000 && nettest::Pending(fd) < n; ++i) poll(nullptr, 0, 1);
    return nettest::Pending(fd) >= n;
  }

  std::int64_t now = 1000;
  std::unique_ptr<Server> server;
  int port = 0;
};

// The peer sees the end of the stream: everything sent is read and then recv gives 0.
static bool PeerClosed(int fd) {
  char c;
  // A byte still unread makes recv return 1 and the result false, so replies have to be read
  // before this is asked. A reset gives -1 and is not accepted either.
  return nettest::WaitReadable(fd) && recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}

// One row of the table: what a fresh client sends, how far time moves, and what a single pass must
// log and answer.
struct Scenario {
  const char* name;
  Bytes sent;
  // Seconds the wall clock moves on before the pass.
  int advance;
  std::string log;
  Bytes reply;
  // Whether the client is still registered after the pass that follows.
  bool kept;
};

// The lines logged once a whole frame has come in. Half a frame gives just the first two, which is
// why that row spells them out.
const std::string kInput =
    "PollMultiplex) poll: events for 1@127.0.0.1\nPollMultiplex) poll: input from 1@127.0.0.1\n"
    "ReceiveFromClient) data from client\n";
const std::string kAuthLine = "ReceivedFromClient) auth join_code=(hidden) version=133\n";
const std::string kTodo = "ReceivedFromClient) Todo: match versions etc\n";

static std::vector<Scenario> Scenarios() {
  std::vector<char> wrong = AuthPayload(HashJoinCode("wrongcode"), 133);
  // Where an auth has 12 bytes, GoodAuth(12) is complete and is answered; in the other build the
  // same frame must be rejected as too short.
  bool steam = kAuthSize == 12;
  return {
      {"silent for 30 s stays", {}, 30, "", {}, true},
      {"silent past 30 s times out",
       {},
       31,
       "PollMultiplex) client 1@127.0.0.1 timeout\n",
       Frame(kServerBye, ServerByePayload("Timeout.")),
       false},
      {"auth answered in one pass", Frame(kAuth, GoodAuth()), 0,
       kInput + "ReceiveFromClient) id=128\n" + kAuthLine + kTodo, kHelloAndState, true},
      {"auth one byte short",
       Frame(kAuth, GoodAuth(kAuthSize - 1)),
       0,
       kInput + "ReceiveFromClient) id=128\nReceivedFromClient) network message too short\n",
       {},
       true},
      {"auth of the Steam build's 12 bytes", Frame(kAuth, GoodAuth(12)), 0,
       kInput + "ReceiveFromClient) id=128\n" +
           (steam ? kAuthLine + kTodo : "ReceivedFromClient) network message too short\n"),
       steam ? kHelloAndState : Bytes{}, true},
      {"auth with a wrong join code", Frame(kAuth, wrong), 0,
       kInput + "ReceiveFromClient) id=128\n" + kAuthLine +
           "ReceivedFromClient) client 1@127.0.0.1 wrong join code\n",
       Frame(kServerBye, ServerByePayload("Wrong join code.")), false},
      {"unknown id",
       Frame(5, {'x'}),
       0,
       kInput + "ReceiveFromClient) id=5\nReceivedFromClient) unknown message id =5\n",
       {},
       true},
      {"half a frame waits",
       {0x80, 0x00, 0x10},
       0,
       "PollMultiplex) poll: events for 1@127.0.0.1\nPollMultiplex) poll: input from 1@127.0.0.1\n",
       {},
       true},
  };
}

class ServerScenario : public ServerTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(ServerScenario, OnePass) {
  const Scenario& s = GetParam();
  SCOPED_TRACE(s.name);
  Fd client(Connect());
  nettest::WriteRaw(client.get(), s.sent);
  // A silent scenario sends nothing, so this returns true without waiting.
  ASSERT_TRUE(WaitInput(1, static_cast<int>(s.sent.size())));
  now += s.advance;
  EXPECT_EQ(s.log, Pass());
  EXPECT_EQ(s.reply, nettest::ReadRaw(client.get(), s.reply.size()));
  // A client marked as dead may stay in the table until the next pass, so kept is judged after a
  // second one.
  Pass();
  EXPECT_EQ(s.kept, server->Clients().count(1) == 1);
  if (!s.kept) {
    EXPECT_TRUE(PeerClosed(client.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(RawClients, ServerScenario, ::testing::ValuesIn(Scenarios()));

TEST_F(ServerTest, AuthDoesNotExemptFromTheDeadline) {
  Fd client(Connect());
  now += 20;
  nettest::WriteRaw(client.get(), Frame(kAuth, GoodAuth()));
  ASSERT_TRUE(WaitInput(1, 4 + static_cast<int>(kAuthSize)));
  Pass();
  // The client connected at 1000 and its auth at 1020 renewed the deadline. At 1050 exactly 30
  // seconds have passed, which is still allowed; at 1051 it is 31 and the client times out.
  // Without the renewal it would already be gone at 1050.
  now += 30;
  EXPECT_EQ("", Pass());
  now += 1;
  EXPECT_EQ("PollMultiplex) client 1@127.0.0.1 timeout\n", Pass());
  EXPECT_TRUE(server->Clients().empty());
}

// A stranger has only its first deadline to send a whole auth; after it, an authenticated client's
// frames of a known id renew the deadline, and a frame of an unknown id never does.
TEST_F(ServerTest, OnlyKnownFramesOfAnAuthenticatedClientRenewTheDeadline) {
  struct Case {
    const char* name;
    bool authenticated;
    Bytes frame;
    bool renews;
  };
  const std::vector<Case> cases = {
      {"stranger, unknown id", false, Frame(5, {'x'}), false},
      {"stranger, short auth", false, Frame(kAuth, GoodAuth(kAuthSize - 1)), false},
      {"stranger, a server's id", false, Frame(kServerHello, {}), false},
      {"authenticated, unknown id", true, Frame(5, {'x'}), false},
      {"authenticated, short auth", true, Frame(kAuth, GoodAuth(kAuthSize - 1)), true},
      {"authenticated, auth again", true, Frame(kAuth, GoodAuth()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fd client(Connect());
    // The table is emptied at the end of each case, so the first entry is the client just
    // connected.
    const int id = server->Clients().begin()->first;
    if (c.authenticated) {
      nettest::WriteRaw(client.get(), Frame(kAuth, GoodAuth()));
      ASSERT_TRUE(WaitInput(id, 4 + static_cast<int>(kAuthSize)));
      Pass();
    }
    // The frame arrives 29 seconds after the connection and the last pass comes at 31. A renewed
    // deadline has then run for 2 seconds, while one that was not renewed is past 30.
    now += 29;
    nettest::WriteRaw(client.get(), c.frame);
    ASSERT_TRUE(WaitInput(id, static_cast<int>(c.frame.size())));
    Pass();
    now += 2;
    EXPECT_EQ(c.renews, Pass().find(" timeout\n") == std::string::npos);
    EXPECT_EQ(c.renews, server->Clients().count(id) == 1);
    while (!server->Clients().empty()) server->DropClient(server->Clients().begin()->second);
  }
}

// Beyond its places, while every client has authenticated, the server closes a connection as soon as it
// accepts it, and says so once.
TEST_F(ServerTest, ConnectionsBeyondTheCapAreRefusedAtOnceWhenEveryClientHasAuthenticated) {
  // Fd can be neither copied nor moved. A deque builds elements in place and leaves them there as
  // it grows, which a vector could not do.
  std::deque<Fd> held;
  for (std::size_t i = 0; i < Server::kMaxClients; ++i) held.emplace_back(Authenticated());
  Fd refused(nettest::ConnectRaw(port));
  EXPECT_EQ("PollMultiplex) poll: new connection\nAcceptClient) refusing connections: 64 clients connected\n",
            Pass());
  EXPECT_TRUE(PeerClosed(refused.get()));
  Fd again(nettest::ConnectRaw(port));
  // The refusal line is missing this time: it is logged for the first refused connection, not
  // repeated for the next.
  EXPECT_EQ("PollMultiplex) poll: new connection\n", Pass());
  EXPECT_TRUE(PeerClosed(again.get()));
  EXPECT_EQ(Server::kMaxClients, server->Clients().size());
  // A place set free takes the next connection.
  server->DropClient(server->Clients().begin()->second);
  Fd next(Connect());
  EXPECT_EQ(Server::kMaxClients, server->Clients().size());
}

// With every place taken, a new connection takes the place of the client that has waited longest without
// an accepted auth, one log line each; authenticated clients keep theirs. An honest client that arrives
// in a flood of silent strangers is answered.
TEST_F(ServerTest, TheLongestWaitingStrangerGivesWayToANewConnection) {
  Fd first(Authenticated());
  std::deque<Fd> strangers;
  while (server->Clients().size() < Server::kMaxClients) strangers.emplace_back(Connect());
  // The strangers have ids 2 to 64, in the order they came.
  for (int id = 2; id <= 3; ++id) {
    Fd newcomer(nettest::ConnectRaw(port));
    EXPECT_EQ(
        "PollMultiplex) poll: new connection\nAcceptClient) client " + std::to_string(id) +
            "@127.0.0.1 not authenticated, gives way to a new connection\nNewClient) 127.0.0.1 connected\n",
        Pass());
    // The front of the deque is the oldest stranger and so the owner of the id in the log line.
    EXPECT_TRUE(PeerClosed(strangers.front().get()));
    strangers.pop_front();
    // release hands the descriptor over to the deque; otherwise newcomer would close it at the end
    // of this round and the place would not stay occupied.
    strangers.emplace_back(newcomer.release());
    EXPECT_EQ(Server::kMaxClients, server->Clients().size());
    EXPECT_EQ(0u, server->Clients().count(id));
  }
  EXPECT_EQ(1u, server->Clients().count(1)) << "the authenticated client stays";

  // The flood goes on around an honest client: it gets in, sends its auth and is answered.
  Fd honest(nettest::ConnectRaw(port));
  Pass();
  nettest::WriteRaw(honest.get(), Frame(kAuth, GoodAuth()));
  // An answer may not be there after a given pass, and a blocking recv would then stop the flood.
  nettest::SetNonBlocking(honest.get());
  std::deque<Fd> flood;
  Bytes answer;
  // The 40 passes bring at most 40 newcomers, fewer than the 62 strangers who have waited longer
  // than the honest client, so its turn to give way cannot come before the loop ends.
  for (int pass = 0; pass < 40 && answer.size() < kHelloAndState.size(); ++pass) {
    flood.emplace_back(nettest::ConnectRaw(port));
    Pass();
    unsigned char buffer[64];
    ssize_t got = recv(honest.get(), buffer, sizeof buffer, 0);
    if (got > 0) answer.insert(answer.end(), buffer, buffer + got);
  }
  ASSERT_EQ(kHelloAndState.size(), answer.size());
  std::uint32_t id = 0;
  // The id follows the 4-byte frame header and the 4-byte version, hence offset 8. It is read from
  // the answer because the connections before it have used up lower ids.
  std::memcpy(&id, answer.data() + 8, 4);
  EXPECT_EQ(
      Concat(Frame(kServerHello, ServerHelloPayload(133, id)), Frame(kGameState, GameStatePayload(5, 7, 9))),
      answer);
  EXPECT_TRUE(server->Clients().at(static_cast<int>(id))->m_authenticated);
  EXPECT_EQ(Server::kMaxClients, server->Clients().size());
  EXPECT_EQ(1u, server->Clients().count(1));
}

TEST_F(ServerTest, HangUpIsDroppedNextPassWithoutBye) {
  Fd client(Connect());
  // Lingering switched on with a time of 0 makes close send a reset instead of an orderly end of
  // stream.
  linger reset{1, 0};
  setsockopt(client.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  client.Reset();
  // No byte count shows that a reset has arrived, so this simply gives it 20 ms.
  poll(nullptr, 0, 20);
  EXPECT_EQ(
      "PollMultiplex) poll: events for 1@127.0.0.1\nPollMultiplex) poll: input from 1@127.0.0.1\n"
      "PollMultiplex) poll: hang up or error for 1@127.0.0.1\n",
      Pass());
  // The pass that notices the hang-up keeps the client registered; the following pass removes it,
  // without a log line.
  EXPECT_EQ(1u, server->Clients().count(1));
  EXPECT_EQ("", Pass());
  EXPECT_TRUE(server->Clients().empty());
}

TEST_F(ServerTest, IdsCountUpAndAFreedCurrentIdIsHandedOutAgain) {
  Fd first(Connect());
  Fd second(Connect());
  EXPECT_EQ("1@127.0.0.1", server->Clients().at(1)->m_name);
  EXPECT_EQ("2@127.0.0.1", server->Clients().at(2)->m_name);
  server->DropClient(server->Clients().at(2));
  // Id 2 was the last one handed out and is free again, so this connection gets it and the next id
  // is 3.
  Fd third(Connect());
  EXPECT_EQ("2@127.0.0.1", server->Clients().at(2)->m_name);
  EXPECT_EQ(3, server->NextId());
}

TEST_F(ServerTest, BroadcastSkipsTheExceptedClient) {
  Fd first(Connect());
  Fd second(Connect());
  const char text[] = "hi";
  // Sends 2 bytes, without the terminating zero of text, to all clients but number 1. The other
  // one therefore receives 4 header bytes and 2 of payload.
  server->Broadcast(7, text, 2, 1);
  EXPECT_EQ(Frame(7, {'h', 'i'}), nettest::ReadRaw(second.get(), 6));
  EXPECT_EQ(0, nettest::Pending(first.get()));
}

TEST_F(ServerTest, AClientThatStopsReadingIsDroppedInsteadOfBlocking) {
  Fd client(Connect());
  // A small receive buffer makes the unread data back up into the server's send buffer sooner.
  int small = 4096;
  setsockopt(client.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::vector<char> big(60000, 'x');
  testsupport::CaptureStreams capture;
  // The loop offers at most 400 * 60000 bytes, 24 MB, and ends once the client is marked dead. No
  // pass runs here, so the entry stays in the table and at(1) remains valid.
  for (int i = 0; i < 400 && !server->Clients().at(1)->m_dead; ++i)
    server->Broadcast(9, big.data(), static_cast<unsigned int>(big.size()), 0);
  EXPECT_TRUE(server->Clients().at(1)->m_dead);
  EXPECT_EQ("SendToClient) cannot send to 1@127.0.0.1, dropping it\n",
            testsupport::WithoutLineNumbers(capture.Out()));
}

TEST_F(ServerTest, DestructorLogsAndClosesEverySocket) {
  Fd client(Connect());
  testsupport::CaptureStreams capture;
  // TearDown resets the pointer again, which does nothing once it is empty.
  server.reset();
  EXPECT_EQ("~Server) ~Server()\n", testsupport::WithoutLineNumbers(capture.Out()));
  EXPECT_TRUE(PeerClosed(client.get()));
  EXPECT_EQ(-1, nettest::ConnectRaw(port));
}

TEST_F(ServerTest, StopClosesTheListeningSocket) {
  server->Stop();
  EXPECT_EQ(-1, server->ListenFd());
  EXPECT_EQ(-1, nettest::ConnectRaw(port));
  // A pass without a listening socket must return quietly.
  EXPECT_EQ("", Pass());
}

TEST(ServerStart, LogsListeningOnlyWhenListening) {
  nettest::Listener taken;
  testsupport::CaptureStreams capture;
  {
    // Both servers live in this inner block so that their destructor lines are captured before the
    // output is compared. The one that failed to bind logs its end too, and the other reports the
    // port it was given, 0, not the one the system chose.
    Server busy(taken.port);
    Server fresh(0);
    EXPECT_EQ(-1, busy.Start());
    EXPECT_EQ(-1, busy.ListenFd());
    busy.PollMultiplex();
    EXPECT_EQ(0, fresh.Start());
  }
  EXPECT_EQ(
      "Start) Error binding socket!\nStart) Listening on port 0\n~Server) ~Server()\n~Server) ~Server()\n",
      testsupport::WithoutLineNumbers(capture.Out()));
}

TEST(ServerStart, AJustClosedPortCanBeListenedOnAgain) {
  testsupport::CaptureStreams capture;
  auto first = std::make_unique<Server>(0);
  ASSERT_EQ(0, first->Start());
  int port = nettest::PortOf(first->ListenFd());
  // The server closes an open connection first, which leaves the port's side in TIME_WAIT.
  Fd client(nettest::ConnectRaw(port));
  first->PollMultiplex();
  ASSERT_EQ(1u, first->Clients().size());
  // On Linux a side in TIME_WAIT blocks a new bind to its port unless the socket has SO_REUSEADDR
  // set, so the Start below fails if the server does not ask for that.
  first.reset();
  EXPECT_TRUE(PeerClosed(client.get()));
  client.Reset();
  Server second(port);
  EXPECT_EQ(0, second.Start());
}

TEST(ServerErrnoName, NamesThePollErrors) {
  // The numbers are Linux errno values. The last two, 0 and 11, stand for values outside the named
  // set and must give the fallback name.
  const std::vector<std::pair<int, std::string>> cases = {
      {4, "EINTR"}, {9, "EBADF"}, {12, "ENOMEM"}, {14, "EFAULT"}, {22, "EINVAL"}, {0, "EWTF"}, {11, "EWTF"}};
  for (const auto& c : cases) EXPECT_EQ(c.second, Server::ErrnoName(c.first)) << c.first;
}

}  // namespace server_test
