// The one logging helper: prefixed log lines on standard output, plain lines on either stream.
#pragma once

#include <sstream>
#include <string>

namespace utils {

// One line on standard output, flushed.
void OutLine(const std::string& text);
// One line on the error stream, flushed.
void ErrLine(const std::string& text);
// Flushes both streams (what a stream did not take waits at most a second more) and ends the process
// with the status at once: no exit handlers and no static destructors run, so nothing is written after
// the caller's last line and no file is tidied away.
[[noreturn]] void ExitNow(int status);

// What a script causes the program to log is bounded as the script's own lines are: while a thread
// works for a script (between BeginScriptLines and EndScriptLines, which nest), OutLine and ErrLine
// hand their lines to the sink the scripting layer installs, with what names the work (it must live
// until the work ends). The sink writes them with WriteLine. Without a sink lines are written as ever.
using ScriptLineSink = void (*)(const std::string& text, bool error_stream, const char* what);
void SetScriptLineSink(ScriptLineSink sink);
void BeginScriptLines(const char* what);
void EndScriptLines();
// Writes the line to its stream now, past the sink, without waiting: what the stream does not take at
// once (a pipe nobody reads, a stopped terminal) waits, up to a megabyte, for the next line's write or
// the end of the process; lines past that are dropped and counted in a line of their own.
void WriteLine(const std::string& text, bool error_stream);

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
