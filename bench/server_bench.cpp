// One server pass with no client and with as many idle clients as the server holds, beside a bare poll
// of the same descriptors with the same 2 ms timeout: what the server adds to the poll it waits in.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/quiet_stdout.h"
#include "network/server.h"

namespace {

// A started server with n accepted idle clients; the server's log goes nowhere.
class IdleClients {
 public:
  explicit IdleClients(int n) : server_(0) {
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    rlim_t needed = 2 * static_cast<rlim_t>(n) + 64;
    if (limit.rlim_cur < needed) {
      limit.rlim_cur = needed;
      if (limit.rlim_max < needed) limit.rlim_max = needed;
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) ok_ = false;
    }
    server_.SetClock([] { return std::int64_t{0}; });
    server_.Start();
    sockaddr_in a;
    socklen_t length = sizeof a;
    getsockname(server_.ListenFd(), reinterpret_cast<sockaddr*>(&a), &length);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < n && ok_; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      if (fd == -1 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd != -1) close(fd);
        ok_ = false;
        break;
      }
      clients_.push_back(fd);
      server_.PollMultiplex();
    }
    ok_ = ok_ && server_.Clients().size() == static_cast<std::size_t>(n);
  }
  ~IdleClients() {
    for (int fd : clients_) close(fd);
  }
  bool Ok() const { return ok_; }
  Server& server() { return server_; }
  // The descriptors a pass polls, in its order.
  std::vector<pollfd> PollSet() const {
    std::vector<pollfd> fds{pollfd{server_.ListenFd(), POLLIN, 0}};
    for (const auto& entry : server_.Clients())
      fds.push_back(pollfd{entry.second->m_connection.Fd(), 0xFB, 0});
    return fds;
  }

 private:
  QuietStdout quiet_;
  Server server_;
  std::vector<int> clients_;
  bool ok_ = true;
};

void BM_ServerPass(benchmark::State& state) {
  IdleClients idle(static_cast<int>(state.range(0)));
  if (!idle.Ok()) {
    state.SkipWithError("could not connect the idle clients");
    return;
  }
  for (auto _ : state) idle.server().PollMultiplex();
}
BENCHMARK(BM_ServerPass)->Arg(0)->Arg(Server::kMaxClients)->Unit(benchmark::kMicrosecond);

void BM_BarePoll(benchmark::State& state) {
  IdleClients idle(static_cast<int>(state.range(0)));
  if (!idle.Ok()) {
    state.SkipWithError("could not connect the idle clients");
    return;
  }
  std::vector<pollfd> fds = idle.PollSet();
  for (auto _ : state) benchmark::DoNotOptimize(poll(fds.data(), fds.size(), 2));
}
BENCHMARK(BM_BarePoll)->Arg(0)->Arg(Server::kMaxClients)->Unit(benchmark::kMicrosecond);

}  // namespace
