// Receiving frames through Connection over loopback TCP, against a bare recv loop of the same bytes.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "network/connection.h"

namespace {

// Holding the bytes per iteration nearly constant, whatever the payload size, lets the sizes be
// compared by the cost of their framing.
constexpr std::size_t kStreamBytes = 4 << 20;

// A connected loopback TCP pair: the sending and the receiving descriptor.
struct TcpPair {
  // Connects both ends on one thread: the kernel completes the connection into the listener's
  // backlog, so connect returns before accept is called. The struct closes neither descriptor;
  // that is left to its user.
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t len = sizeof a;
    // The bind asked for port 0, so the kernel picked a free one; this reads it back into the
    // address that connect uses.
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    sender = socket(AF_INET, SOCK_STREAM, 0);
    connect(sender, reinterpret_cast<sockaddr*>(&a), sizeof a);
    receiver = accept(listener, nullptr, nullptr);
    close(listener);
  }
  int sender;
  int receiver;
};

// Frames of the given payload size, filling about kStreamBytes.
std::vector<char> FrameStream(std::size_t payload, std::size_t* frames) {
  // The count rounds down to whole frames, so an iteration ends on a frame boundary and the next
  // starts on a header. A payload of 4096 gives 4194304 / 4100 = 1023 frames, or 4194300 bytes.
  std::vector<char> out;
  *frames = kStreamBytes / (payload + 4);
  for (std::size_t i = 0; i < *frames; ++i) {
    // Two little-endian 16-bit fields, the id and the payload size, so a payload must stay below
    // 65536. A size of 4096 is sent as 0x00, 0x10.
    char header[4] = {static_cast<char>(i & 0xFF), 0, static_cast<char>(payload & 0xFF),
                      static_cast<char>(payload >> 8)};
    out.insert(out.end(), header, header + 4);
    out.insert(out.end(), payload, static_cast<char>(i));
  }
  return out;
}

// send may take only part of the buffer, so the loop resumes at the first unsent byte.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// process.
void SendAll(int fd, const std::vector<char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The result is not needed: callers try to receive again whether data came or the 100 ms ran out.
void WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, 100);
}

void Report(benchmark::State& state, std::size_t bytes, std::size_t frames) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * frames), benchmark::Counter::kIsRate);
}

void BM_ReceiveThroughConnection(benchmark::State& state) {
  std::size_t frames = 0;
  const std::vector<char> stream = FrameStream(static_cast<std::size_t>(state.range(0)), &frames);
  TcpPair pair;
  Connection conn(pair.receiver);
  for (auto _ : state) {
    // A thread of its own, since a blocking send of the whole stream could fill the socket buffers
    // and stall with nobody reading. std::cref keeps std::thread from copying the 4 MiB in each
    // iteration.
    std::thread sender(SendAll, pair.sender, std::cref(stream));
    std::size_t got = 0;
    while (got < frames) {
      if (StrongPtr<NetMessage> m = conn.ReceiveMsg()) {
        benchmark::DoNotOptimize(m->data.data());
        ++got;
      } else {
        WaitReadable(pair.receiver);
      }
    }
    sender.join();
  }
  Report(state, stream.size(), frames);
  close(pair.sender);
}

void BM_BareRecvLoop(benchmark::State& state) {
  std::size_t frames = 0;
  const std::vector<char> stream = FrameStream(static_cast<std::size_t>(state.range(0)), &frames);
  TcpPair pair;
  std::vector<char> buf(65537);
  for (auto _ : state) {
    std::thread sender(SendAll, pair.sender, std::cref(stream));
    std::size_t got = 0;
    // Counts bytes, as nothing here parses frames; stopping at exactly the stream's size leaves
    // the socket empty for the next iteration.
    while (got < stream.size()) {
      ssize_t n = recv(pair.receiver, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n > 0) {
        benchmark::DoNotOptimize(buf.data());
        got += static_cast<std::size_t>(n);
      } else {
        WaitReadable(pair.receiver);
      }
    }
    sender.join();
  }
  Report(state, stream.size(), frames);
  close(pair.sender);
  close(pair.receiver);
}

// Frames per iteration fall from 209715 at 16 bytes to 63 at 65534. Real time is used because CPU
// time would leave out the waits in poll.
BENCHMARK(BM_ReceiveThroughConnection)->Arg(16)->Arg(256)->Arg(4096)->Arg(65534)->UseRealTime();
BENCHMARK(BM_BareRecvLoop)->Arg(16)->Arg(256)->Arg(4096)->Arg(65534)->UseRealTime();

}  // namespace
