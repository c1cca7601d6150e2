#include "utils/log.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

namespace utils {

namespace {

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
  // One write per line, so lines of threads that log at once never mix.
  if (error_stream) {
    std::cerr << text + '\n' << std::flush;
  } else {
    std::cout << text + '\n' << std::flush;
  }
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
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace utils
