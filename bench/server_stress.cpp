// Hostile-client stress run of the server: 1,000 concurrent loopback clients send random bytes,
// oversized and wrong-size frames, trickle frames a byte at a time, connect and drop, or connect and
// send nothing, while honest clients complete their handshake: one before the flood and more while
// every place of the server is taken. The run fails (exit 1) when an honest client gets no answer, a pass
// takes too long, or descriptors or heap bytes stay above their start figures once every client has gone.
// Prints pass times and peak memory. Server and clients share one thread, so the run is the same every time;
// the server's wall clock is driven by the run. The server's log goes to the file STRESS_LOG names, else
// nowhere.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/quiet_stdout.h"
#include "network/connection.h"
#include "network/flavour.h"
#include "network/server.h"
#include "network/server_gamestate.h"
#include "settings/settings.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

// AddressSanitizer's own count of live heap bytes (its header is not installed with gcc).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// Its allocator otherwise hands freed memory back to the system in bursts whose page-table flushes
// stall a pass for most of a second: that would be measured as the server's time.
extern "C" const char* __asan_default_options() {
  return "allocator_release_to_os_interval_ms=-1";
}
#else
#include <malloc.h>
#endif

namespace {

constexpr int kHostileClients = 1000;
constexpr int kAttackPasses = 2500;
// Passes after which an honest client must have its answer.
constexpr int kHonestPasses = 200;
// Honest clients that arrive while every place is taken, one every so many passes.
constexpr int kLateHonestClients = 8;
constexpr int kLateHonestEvery = 250;
// Generous bounds for a sanitizer build on a loaded two-core machine.
constexpr double kMaxPassMs = 500;
constexpr double kMaxMedianMs = 25;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t kHeapSlack = 0;
#else
// glibc counts the chunks its thread caches keep as in use.
constexpr std::int64_t kHeapSlack = 128 * 1024;
#endif

std::int64_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

int OpenDescriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++n;
  closedir(dir);
  return n - 1;  // the directory's own descriptor
}

long PeakRssKiB() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool RaiseDescriptorLimit(rlim_t needed) {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= needed) return true;
  if (limit.rlim_max < needed) limit.rlim_max = needed;
  limit.rlim_cur = needed;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

int ConnectNonBlocking(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd == -1) return -1;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

// Closes with a reset (no lingering) or an orderly end.
void CloseClient(int fd, bool reset) {
  if (reset) {
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  close(fd);
}

std::vector<char> Frame(int id, std::size_t declared, const std::vector<char>& payload) {
  std::vector<char> out;
  out.reserve(4 + payload.size());
  for (unsigned value : {static_cast<unsigned>(id), static_cast<unsigned>(declared)}) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

enum Kind { kRandomBytes, kOversized, kWrongSize, kSlowloris, kConnectAndDrop, kSilent, kKinds };

struct Hostile {
  Kind kind;
  int fd = -1;
  // The frame that the trickling and oversized clients are sending, and how much of it went out.
  std::vector<char> pending;
  std::size_t done = 0;
};

class Attack {
 public:
  explicit Attack(int port) : port_(port), rng_(20261214), pool_(2 * 0x10000) {
    for (char& b : pool_) b = static_cast<char>(rng_() & 0xFF);
    for (int i = 0; i < kHostileClients; ++i)
      clients_.push_back(Hostile{static_cast<Kind>(i % kKinds), -1, {}, 0});
  }
  ~Attack() { CloseAll(); }

  // Connects the next client that has no socket, one per call: the server accepts one per pass.
  bool ConnectOne() {
    for (std::size_t n = 0; n < clients_.size(); ++n) {
      Hostile& c = clients_[(next_ + n) % clients_.size()];
      if (c.fd != -1) continue;
      next_ = (next_ + n + 1) % clients_.size();
      c.fd = ConnectNonBlocking(port_);
      c.pending.clear();
      c.done = 0;
      return c.fd != -1;
    }
    return false;
  }

  // Every client has its socket; from the first time on, some drop and come back.
  bool AllIn() {
    if (!ramped_)
      ramped_ = std::all_of(clients_.begin(), clients_.end(), [](const Hostile& c) { return c.fd != -1; });
    return ramped_;
  }

  // A random twentieth of the clients act.
  void Step() {
    std::uniform_int_distribution<std::size_t> pick(0, clients_.size() - 1);
    for (int i = 0; i < kHostileClients / 20; ++i) Act(clients_[pick(rng_)]);
  }

  void CloseAll() {
    for (Hostile& c : clients_) {
      if (c.fd != -1) CloseClient(c.fd, c.kind % 2 == 0);
      c.fd = -1;
    }
  }

 private:
  // n bytes (at most 64 KiB) from a random place in the pool.
  std::vector<char> RandomBytes(std::size_t n) {
    std::size_t at = rng_() % (pool_.size() - n + 1);
    return std::vector<char>(pool_.begin() + at, pool_.begin() + at + n);
  }

  // A new frame of the largest size once the last one has gone out.
  void NextFrame(Hostile& c, int id) {
    if (c.done < c.pending.size()) return;
    c.pending = Frame(id, 0xFFFF, RandomBytes(0xFFFF));
    c.done = 0;
  }

  // What goes out now; a client the server has dropped closes and comes back later.
  ssize_t Send(Hostile& c, const std::vector<char>& bytes) { return Send(c, bytes.data(), bytes.size()); }
  ssize_t Send(Hostile& c, const char* bytes, std::size_t size) {
    if (size == 0) return 0;
    ssize_t sent = send(c.fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      close(c.fd);
      c.fd = -1;
    }
    return sent;
  }

  void Act(Hostile& c) {
    if (c.fd == -1) return;
    switch (c.kind) {
      case kRandomBytes:
        Send(c, RandomBytes(1 + rng_() % 512));
        break;
      case kOversized:
        // The largest size a header can announce, then its payload in pieces of whatever goes out.
        NextFrame(c, static_cast<int>(rng_() % 128));
        {
          ssize_t sent = Send(c, c.pending.data() + c.done, c.pending.size() - c.done);
          if (sent > 0) c.done += static_cast<std::size_t>(sent);
        }
        break;
      case kWrongSize: {
        // Auth too short, and the server's own messages with sizes around theirs; once every client
        // is in, also auth of any size with a wrong join code, which gets the client dropped.
        static const int ids[] = {kAuth, kServerHello, kServerBye, kGameState, 0xFFFF};
        int id = ids[rng_() % 5];
        std::size_t size = id == kAuth && !ramped_ ? rng_() % kAuthSize : rng_() % 40;
        std::vector<char> payload = RandomBytes(size);
        if (id == kAuth && size >= 12) {
          std::vector<char> auth = AuthPayload(rng_(), 133);
          std::copy(auth.begin(), auth.begin() + 12, payload.begin());
        }
        Send(c, Frame(id, size, payload));
        break;
      }
      case kSlowloris:
        // One byte at a time of an auth frame announcing the largest size: it never completes, and
        // only the deadline gets rid of the client.
        NextFrame(c, kAuth);
        if (Send(c, c.pending.data() + c.done, 1) == 1) ++c.done;
        break;
      case kConnectAndDrop:
        // Dropping starts once every client has been in at the same time.
        if (!ramped_) break;
        CloseClient(c.fd, rng_() % 2 == 0);
        c.fd = -1;
        break;
      case kSilent: {
        // Sends nothing; once the server has let it go it comes back, wave after wave.
        char byte;
        ssize_t got = recv(c.fd, &byte, 1, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          close(c.fd);
          c.fd = -1;
        }
        break;
      }
      case kKinds:
        break;
    }
  }

  int port_;
  std::mt19937 rng_;
  std::vector<char> pool_;
  std::vector<Hostile> clients_;
  std::size_t next_ = 0;
  bool ramped_ = false;
};

// The honest client: connects, sends its auth and waits for server_hello and game_state.
class Honest {
 public:
  void Start(int port) {
    fd_ = ConnectNonBlocking(port);
    started_ = true;
  }
  bool Started() const { return started_; }
  // Sends the auth once the connection is up; true once the whole answer has come.
  bool Poll() {
    if (fd_ == -1) return false;
    if (!sent_) {
      std::vector<char> frame =
          Frame(kAuth, kAuthSize, AuthPayload(HashJoinCode(devel_join_code.Get()), 133));
      if (send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
          static_cast<ssize_t>(frame.size()))
        return false;
      sent_ = true;
    }
    char buffer[64];
    ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) answer_.insert(answer_.end(), buffer, buffer + got);
    return answer_.size() >= 28;
  }
  // server_hello (version 133 and the id given) then game_state with the run's values.
  bool AnswerRight() const {
    if (answer_.size() != 28) return false;
    std::uint32_t id = 0;
    std::memcpy(&id, answer_.data() + 8, 4);
    std::vector<char> expected = Frame(kServerHello, 8, ServerHelloPayload(133, id));
    std::vector<char> state = Frame(kGameState, 12, GameStatePayload(3, 4, 5));
    expected.insert(expected.end(), state.begin(), state.end());
    return id != 0 && answer_ == expected;
  }
  ~Honest() {
    if (fd_ != -1) close(fd_);
  }

 private:
  int fd_ = -1;
  bool started_ = false;
  bool sent_ = false;
  std::vector<char> answer_;
};

}  // namespace

namespace {

GameStateValues RunGameState() {
  return GameStateValues{3, 4, 5};
}

// Runs passes and keeps their durations.
class Passes {
 public:
  // Room for every pass of the run from the start, so that the heap figures do not count it.
  explicit Passes(Server* server) : server_(server) { times_.reserve(kAttackPasses + 64); }
  void Run() {
    auto start = std::chrono::steady_clock::now();
    server_->PollMultiplex();
    times_.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  double Max() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }
  double Median() {
    if (times_.empty()) return 0;
    std::nth_element(times_.begin(), times_.begin() + times_.size() / 2, times_.end());
    return times_[times_.size() / 2];
  }
  std::size_t Count() const { return times_.size(); }

 private:
  Server* server_;
  std::vector<double> times_;
};

bool Check(bool ok, const std::string& what) {
  std::cerr << (ok ? "ok: " : "FAILED: ") << what << std::endl;
  return ok;
}

}  // namespace

int main() {
  // Both ends of every connection live in this process, plus a margin.
  const rlim_t needed = 2 * kHostileClients + 64;
  if (!RaiseDescriptorLimit(needed)) {
    std::cerr << "server_stress: cannot raise the descriptor limit to " << needed << ": "
              << std::strerror(errno) << std::endl;
    return 1;
  }
  SetGameStateSource(RunGameState);
  auto wall_start = std::chrono::steady_clock::now();
  std::int64_t now = 1000000;
  bool ok = true;
  int start_fds = 0;
  int end_fds = 0;
  std::int64_t start_heap = 0;
  std::int64_t end_heap = 0;
  std::int64_t peak_heap = 0;
  double attack_max = 0;
  double attack_median = 0;
  std::size_t attack_passes = 0;
  double timeout_pass_ms = 0;
  int peak_clients = 0;
  int honest_passes = -1;
  bool honest_right = false;
  int late_started = 0;
  int late_answered = 0;
  int late_slowest = 0;
  {
    // The server logs a few lines for every event: they go to STRESS_LOG, or nowhere.
    QuietStdout quiet(getenv("STRESS_LOG") ? getenv("STRESS_LOG") : "/dev/null");
    Server server(0);
    server.SetClock([&now] { return now; });
    if (server.Start() != 0) {
      std::cerr << "server_stress: the server could not listen" << std::endl;
      return 1;
    }
    int port = 0;
    {
      sockaddr_in a;
      socklen_t length = sizeof a;
      getsockname(server.ListenFd(), reinterpret_cast<sockaddr*>(&a), &length);
      port = ntohs(a.sin_port);
    }
    Passes passes(&server);
    Passes attack_times(&server);
    // One client in and out first, so that lazily made runtime buffers count in the start figures.
    {
      Attack warm(port);
      warm.ConnectOne();
      for (int i = 0; i < 3; ++i) passes.Run();
      warm.CloseAll();
      for (int i = 0; i < 3; ++i) passes.Run();
    }
    start_fds = OpenDescriptors();
    start_heap = HeapBytes();
    {
      Attack attack(port);
      Honest honest;
      // The honest clients that come while every place is taken, with the passes each has waited.
      std::vector<std::unique_ptr<Honest>> late;
      std::vector<int> late_passes;
      int late_due = 0;
      for (int pass = 0; pass < kAttackPasses; ++pass) {
        // The honest client arrives first; the hostile ones then take every place the server has, and
        // beyond them the places of those that have not authenticated, while it must still be answered.
        // Later honest clients come instead of a hostile one while the server is full.
        if (!honest.Started()) {
          honest.Start(port);
          honest_passes = 0;
        } else if (late_started < kLateHonestClients && pass >= late_due &&
                   server.Clients().size() == Server::kMaxClients) {
          late.push_back(std::make_unique<Honest>());
          late.back()->Start(port);
          late_passes.push_back(0);
          ++late_started;
          late_due = pass + kLateHonestEvery;
        } else {
          attack.ConnectOne();
        }
        attack.AllIn();
        attack.Step();
        attack_times.Run();
        if (honest.Started() && !honest_right) {
          ++honest_passes;
          if (honest.Poll()) honest_right = honest.AnswerRight();
          if (honest_passes > kHonestPasses) break;
        }
        bool late_failed = false;
        for (std::size_t i = 0; i < late.size(); ++i) {
          if (late_passes[i] < 0) continue;
          ++late_passes[i];
          late_slowest = std::max(late_slowest, late_passes[i]);
          if (late[i]->Poll()) {
            if (late[i]->AnswerRight()) ++late_answered;
            late_passes[i] = -1;
          } else if (late_passes[i] > kHonestPasses) {
            late_failed = true;
          }
        }
        if (late_failed) break;
        peak_clients = std::max(peak_clients, static_cast<int>(server.Clients().size()));
        peak_heap = std::max(peak_heap, HeapBytes());
        // A second of wall clock every 200 passes: no client reaches its deadline by waiting alone.
        if (pass % 200 == 199) ++now;
      }
      attack_max = attack_times.Max();
      attack_median = attack_times.Median();
      attack_passes = attack_times.Count();
      // Every client left (the slow ones included) times out in one pass and is told so.
      now += 31;
      auto start = std::chrono::steady_clock::now();
      server.PollMultiplex();
      timeout_pass_ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The clients' ends are closed now; whatever was accepted since the timeout pass hangs up.
    for (int i = 0; i < 20 && !server.Clients().empty(); ++i) passes.Run();
    ok &= Check(server.Clients().empty(), "no client is left on the server");
    end_fds = OpenDescriptors();
    end_heap = HeapBytes();
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

  std::cerr << "server_stress: " << kHostileClients << " hostile clients, " << attack_passes
            << " attack passes, peak " << peak_clients << " clients on the server\n"
            << "  pass time: median " << attack_median << " ms, longest " << attack_max
            << " ms; the timeout pass " << timeout_pass_ms << " ms\n"
            << "  peak heap " << peak_heap / (1024 * 1024) << " MiB, peak RSS " << PeakRssKiB() / 1024
            << " MiB; wall " << wall << " s\n"
            << "  descriptors " << start_fds << " at the start, " << end_fds << " at the end; heap "
            << start_heap << " bytes at the start, " << end_heap << " at the end" << std::endl;
  ok &= Check(peak_clients == static_cast<int>(Server::kMaxClients),
              "the hostile clients filled the server's places and no more");
  ok &= Check(honest_right, "the honest client got server_hello and game_state after " +
                                std::to_string(honest_passes) + " passes");
  ok &= Check(
      late_started == kLateHonestClients && late_answered == kLateHonestClients,
      std::to_string(late_answered) + " of " + std::to_string(kLateHonestClients) +
          " honest clients arriving at a full server got server_hello and game_state, the slowest after " +
          std::to_string(late_slowest) + " passes");
  ok &= Check(attack_median <= kMaxMedianMs && attack_max <= kMaxPassMs && timeout_pass_ms <= kMaxPassMs,
              "pass times stay bounded");
  ok &= Check(end_fds == start_fds, "descriptors are back at their start figure");
  ok &= Check(end_heap <= start_heap + kHeapSlack, "heap bytes are back at their start figure");
  SetGameStateSource(nullptr);
  return ok ? 0 : 1;
}
