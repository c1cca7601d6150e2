// Cutting and rating the lines scripts write to the log.
#include "scripting/lua/scriptlog.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <map>
#include <mutex>
#include <sstream>

#include "scripting/limits/luaprotected.h"
#include "utils/log.h"

namespace {

// Counted for a line's prefix and line break besides its text.
constexpr size_t kLineOverhead = 32;

struct Source {
  std::string last;                     // its last line
  double lines = kScriptLogBurstLines;  // repeats of it that it may write now
  double seen = 0;                      // when it last wrote or tried to
  uint64_t unwritten = 0;
};

struct ScriptLog {
  std::mutex mutex;
  ScriptLogClock clock = nullptr;
  std::map<std::string, Source> sources;
  double bytes = kScriptLogBurstBytes;  // bytes all sources may write now
  double seen = -1;
};

ScriptLog& Log() {
  static ScriptLog log;
  return log;
}

double Now(const ScriptLog& log) {
  if (log.clock) return log.clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The allowance grown by the time since it was last seen, at rate a second, up to full.
void Refill(double& allowance, double& seen, double now, double rate, double full) {
  if (seen >= 0 && now > seen) allowance = std::min(full, allowance + (now - seen) * rate);
  seen = now;
}

// Past the sink of the program's lines: these are rated already.
void Write(int line, const char* function, const std::string& text, bool error_stream) {
  if (!function) {
    utils::WriteLine(text, error_stream);
    return;
  }
  std::ostringstream prefixed;
  prefixed << "(" << line << ":" << function << ") " << text;
  utils::WriteLine(prefixed.str(), error_stream);
}

void RateLine(const char* function, const std::string& source, const std::string& text,
              bool error_stream) noexcept {
  try {
    ScriptLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    const double now = Now(log);
    Refill(log.bytes, log.seen, now, kScriptLogBytesPerSecond, kScriptLogBurstBytes);
    Source& from = log.sources[source];
    if (text == from.last) {
      Refill(from.lines, from.seen, now, 1 / kScriptLogSecondsPerLine, kScriptLogBurstLines);
    } else {
      from.last = text;
      from.lines = kScriptLogBurstLines;
      from.seen = now;
    }
    const std::string count = from.unwritten
                                  ? std::to_string(from.unwritten) + " lines of " + source + " not written"
                                  : std::string();
    const double need = static_cast<double>(text.size() + count.size() + 2 * kLineOverhead);
    if (from.lines < 1 || log.bytes < need) {
      ++from.unwritten;
      return;
    }
    from.lines -= 1;
    log.bytes -= need;
    from.unwritten = 0;
    if (!count.empty()) Write(__LINE__, "ScriptLog", count, false);
    Write(__LINE__, function, text, error_stream);
  } catch (...) {
    // A line that cannot be made (no memory) is not written.
  }
}

// A line the program writes while it works for a script, cut and rated as the script's own, on the
// stream the program chose. Its source names the work.
void ProgramLine(const std::string& text, bool error_stream, const char* what) {
  try {
    RateLine(nullptr, std::string("the program in ") + (what ? what : "a script's call"),
             CutScriptText(text.data(), text.size()), error_stream);
  } catch (...) {
    // As RateLine: a line that cannot be made is not written.
  }
}

[[maybe_unused]] const bool program_lines_routed = (utils::SetScriptLineSink(ProgramLine), true);

}  // namespace

std::string CutScriptText(const char* text, size_t size, size_t total) {
  std::string cut(text, std::min(size, kScriptLogTextBytes));
  if (total > cut.size()) {
    cut += " [" + std::to_string(total) + " bytes, cut to " + std::to_string(kScriptLogTextBytes) + "]";
  }
  return cut;
}

std::string CutScriptText(const char* text, size_t size) {
  return CutScriptText(text, std::min(size, kScriptLogTextBytes), size);
}

void WriteScriptLine(const char* function, const std::string& source, const std::string& text) noexcept {
  RateLine(function, source, text, false);
}

namespace {

void LogErrorText(const char* function, int status, const char* verb, const std::string& source,
                  const char* text, size_t size) {
  const std::string message = text ? CutScriptText(text, size) : "(error object is not a string)";
  WriteScriptLine(function, source,
                  "Error " + std::to_string(status) + " " + verb + " " + source + " : " + message);
}

}  // namespace

void LogScriptError(const char* function, int status, const char* verb, const std::string& source,
                    lua_State* L) {
  size_t size = 0;
  const char* text = LuaTextOf(L, -1, &size);
  LogErrorText(function, status, verb, source, text, size);
}

void LogLuaRaised(const char* function, const LuaRaised& raised, const char* verb, const std::string& source,
                  lua_State* L) {
  size_t size = 0;
  const char* text = LuaRaisedText(L, &size);
  LogErrorText(function, raised.status, verb, source, text, size);
}

int PrintScriptLine(lua_State* L, const char* source) {
  char kept[kScriptLogTextBytes];
  size_t size = 0;
  size_t total = 0;
  auto keep = [&](const char* text, size_t length) {
    const size_t room = std::min(length, kScriptLogTextBytes - size);
    std::memcpy(kept + size, text, room);
    size += room;
    total += length;
  };
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (!text) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) keep("\t", 1);
    keep(text, length);
    lua_pop(L, 1);
  }
  try {
    WriteScriptLine(nullptr, source, CutScriptText(kept, size, total));
  } catch (...) {
    // As WriteScriptLine: a line that cannot be made is not written.
  }
  return 0;
}

int ScriptPrint(lua_State* L) {
  return PrintScriptLine(L, "print");
}

#if VELTRANE_TEST_SEAMS
void SetScriptLogClock(ScriptLogClock clock) {
  ScriptLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.clock = clock;
  log.sources.clear();
  log.bytes = kScriptLogBurstBytes;
  log.seen = -1;
}
#endif
