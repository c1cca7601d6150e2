#include "utils/log.h"

#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace utils {

namespace {

// A stream's lines that it did not take at once; past kHeldBytes a line is dropped and counted.
constexpr size_t kHeldBytes = size_t{1} << 20;
// How long the end of the process waits for a stream to take its held lines.
constexpr int kFinalWaitMilliseconds = 1000;

struct Stream {
  explicit Stream(int number) : fd(number) {}
  const int fd;
  std::string held;  // from sent on
  size_t sent = 0;
  size_t dropped = 0;  // lines dropped since the last note
};

std::mutex streams_lock;
// Made at the first line, which may come from another unit's static object, and never destroyed: the
// end of the process sends what they hold.
Stream& StreamOf(bool error_stream) {
  static Stream& out = *new Stream(STDOUT_FILENO);
  static Stream& err = *new Stream(STDERR_FILENO);
  return error_stream ? err : out;
}

// Writes what the stream takes within the milliseconds; false when it takes no more now. A write never
// waits: it follows a poll that found room for it (a pipe's atomic size, which any room in a pipe
// takes whole), or is a send to a socket that does not wait.
bool Send(Stream& stream, int milliseconds) {
  while (stream.sent < stream.held.size()) {
    pollfd ready{stream.fd, POLLOUT, 0};
    const int polled = poll(&ready, 1, milliseconds);
    if (polled < 0 && errno == EINTR) continue;
    // A closed stream takes nothing ever: what it holds is gone.
    if (polled < 0 || (ready.revents & POLLNVAL)) {
      stream.held.clear();
      stream.sent = 0;
      return false;
    }
    if (polled == 0) break;
    const char* text = stream.held.data() + stream.sent;
    const size_t size = std::min<size_t>(stream.held.size() - stream.sent, PIPE_BUF);
    ssize_t n = send(stream.fd, text, size, MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = write(stream.fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      stream.held.clear();
      stream.sent = 0;
      return false;
    }
    stream.sent += static_cast<size_t>(n);
  }
  if (stream.sent == stream.held.size()) {
    // Its room goes too: a process's heap is back where it was once its lines are out.
    std::string().swap(stream.held);
    stream.sent = 0;
  } else if (stream.sent > stream.held.size() / 2) {
    stream.held.erase(0, stream.sent);
    stream.sent = 0;
  }
  return stream.held.empty();
}

// At the end of the process: what the streams still hold, as far as they take it within a while.
void SendHeldLines() {
  std::lock_guard<std::mutex> hold(streams_lock);
  Send(StreamOf(false), kFinalWaitMilliseconds);
  Send(StreamOf(true), kFinalWaitMilliseconds);
}

// The text of a line with its end, held at the end of the stream's lines when it finds room.
bool Hold(Stream& stream, const std::string& line) {
  const size_t waiting = stream.held.size() - stream.sent;
  if (waiting > 0 && waiting + line.size() > kHeldBytes) return false;
  if (stream.held.empty()) {
    static const bool sent_at_exit = std::atexit(SendHeldLines) == 0;
    (void)sent_at_exit;
  }
  stream.held += line;
  return true;
}

std::atomic<ScriptLineSink> script_line_sink{nullptr};

// The thread's script work: how deep it nests, and what names the outermost.
thread_local int script_work = 0;
thread_local const char* script_work_name = nullptr;

// A line the sink gets; false when it is written here.
bool Routed(const std::string& text, bool error_stream) {
  const ScriptLineSink sink = script_line_sink.load(std::memory_order_acquire);
  if (script_work == 0 || !sink) return false;
  sink(text, error_stream, script_work_name);
  return true;
}

}  // namespace

void WriteLine(const std::string& text, bool error_stream) {
  // A stream the process silenced (its buffer taken away, as fuzz targets do) writes nothing.
  if (!(error_stream ? std::cerr.rdbuf() : std::cout.rdbuf())) return;
  // Lines of threads that log at once never mix; a stream that takes nothing (a pipe nobody reads, a
  // terminal stopped with Ctrl+S) never holds the thread.
  std::lock_guard<std::mutex> hold(streams_lock);
  Stream& stream = StreamOf(error_stream);
  Send(stream, 0);
  if (stream.dropped > 0) {
    // Dropped until the stream took half of what waits: one gap, one count.
    if (stream.held.size() - stream.sent > kHeldBytes / 2) {
      ++stream.dropped;
      return;
    }
    Hold(stream, "(" + std::to_string(__LINE__) + ":WriteLine) " + std::to_string(stream.dropped) +
                     " log lines dropped: the stream took no more\n");
    stream.dropped = 0;
  }
  if (!Hold(stream, text + '\n')) ++stream.dropped;
  Send(stream, 0);
}

void OutLine(const std::string& text) {
  if (!Routed(text, false)) WriteLine(text, false);
}

void ErrLine(const std::string& text) {
  if (!Routed(text, true)) WriteLine(text, true);
}

void SetScriptLineSink(ScriptLineSink sink) {
  script_line_sink.store(sink, std::memory_order_release);
}

void BeginScriptLines(const char* what) {
  if (script_work++ == 0) script_work_name = what;
}

void EndScriptLines() {
  if (script_work > 0 && --script_work == 0) script_work_name = nullptr;
}

void ExitNow(int status) {
  std::fflush(nullptr);
  SendHeldLines();
  _exit(status);
}

}  // namespace utils
