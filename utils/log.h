// The one logging helper: prefixed log lines on standard output, plain lines on either stream.
#pragma once

#include <sstream>
#include <string>

namespace utils {

// One line on standard output, flushed.
void OutLine(const std::string& text);
// One line on the error stream, flushed.
void ErrLine(const std::string& text);
// Flushes both streams and ends the process with the status at once: no exit handlers and no static
// destructors run, so nothing is written after the caller's last line and no file is tidied away.
[[noreturn]] void ExitNow(int status);

}  // namespace utils

// Writes "(" line ":" function ") " followed by the streamed text as one line on standard output.
#define VLOG(expr) VLOG_AS(__FUNCTION__, expr)

// The same under another function's name, for lines that belong to that function's log.
#define VLOG_AS(function, expr)                                       \
  do {                                                                \
    std::ostringstream vlog_text_;                                    \
    vlog_text_ << "(" << __LINE__ << ":" << function << ") " << expr; \
    ::utils::OutLine(vlog_text_.str());                               \
  } while (0)
