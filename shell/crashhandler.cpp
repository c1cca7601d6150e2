#include "shell/crashhandler.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "utils/safefile.h"
#include "utils/signalhandler.h"

namespace {

constexpr int kMaxFrames = 1000;

void WriteText(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

// A stream another thread holds locked is left alone rather than waited for.
void TryFlush(FILE* stream) {
  if (ftrylockfile(stream) != 0) return;
  fflush_unlocked(stream);
  funlockfile(stream);
}

}  // namespace

void CrashBacktrace(int, siginfo_t*, void*) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // Both listings write straight to the descriptor: nothing here allocates, so a fault inside the
  // allocator cannot hang the handler.
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  TryFlush(stderr);
  WriteText("Backtrace:\n");
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  TryFlush(stdout);
  utils::RemoveUnfinishedSaves();
  // No destructors and no exit handlers: other threads may hold their locks.
  _exit(1);
}

void InstallCrashHandler() {
#if VELTRANE_CRASH_HANDLER
  // The first call loads the unwinder; in the handler it would load a library and allocate.
  void* frame;
  backtrace(&frame, 1);
  // Back to the default on entry: a fault inside the handler ends the process instead of looping.
  utils::SetSignalHandler(SIGSEGV, CrashBacktrace, SA_RESETHAND);
#endif
}

void CrashOnPurpose() {
  raise(SIGSEGV);
}
