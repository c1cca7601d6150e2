// The record of the script files that froze (misc/frozen_scripts): which recorded file a start leaves
// out, and the entry the orderly end adds, written without allocating.
#include "scripting/limits/frozenscriptrecord.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "settings/settings.h"
#include "utils/decimal.h"
#include "utils/log.h"
#include "utils/paths.h"

const char kFrozenScriptRefused[] =
    "not run: a call of it could not be stopped in an earlier run; it runs again once the file changes, or "
    "when it is picked with Choose Script";

namespace {

// Fills a buffer of fixed size, escaping as it goes; the count stays 0 once something did not fit.
class EntryWriter {
 public:
  EntryWriter(char* out, size_t room) : out_(out), room_(room) {}

  // The character through the given number of escapes (a backslash before ';' and '\' each time).
  void Put(char c, int escapes) {
    if (escapes > 0 && (c == ';' || c == '\\')) Put('\\', escapes - 1);
    if (escapes > 0) return Put(c, escapes - 1);
    if (used_ == room_) {
      fits_ = false;
      return;
    }
    out_[used_++] = c;
  }
  void Put(const char* text, int escapes) {
    for (; *text; ++text) Put(*text, escapes);
  }
  void PutNumber(int64_t n, int escapes) {
    char digits[utils::kMaxDecimalChars];
    const size_t count = utils::WriteDecimal(n, digits);
    for (size_t i = 0; i < count; ++i) Put(digits[i], escapes);
  }
  size_t Count() const { return fits_ ? used_ : 0; }

 private:
  char* out_;
  size_t room_;
  size_t used_ = 0;
  bool fits_ = true;
};

// "path|size|modification time in nanoseconds", each character through the escapes given.
void PutEntry(EntryWriter& w, const char* path, const struct stat& st, int escapes) {
  w.Put(path, escapes);
  w.Put('|', escapes);
  w.PutNumber(st.st_size, escapes);
  w.Put('|', escapes);
  // In nanoseconds, counted in unsigned arithmetic: a time centuries off wraps instead of overflowing.
  w.PutNumber(static_cast<int64_t>(static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                                   static_cast<uint64_t>(st.st_mtim.tv_nsec)),
              escapes);
}

// The entry of the file as it stands now; empty when it cannot be looked at.
std::string CurrentEntry(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "";
  std::string entry(path.size() + 48, '\0');
  EntryWriter w(entry.data(), entry.size());
  PutEntry(w, path.c_str(), st, 0);
  entry.resize(w.Count());
  return entry;
}

// The path of an entry: the text before its last two '|'.
std::string EntryPath(const std::string& entry) {
  const size_t last = entry.rfind('|');
  const size_t size = last == std::string::npos || last == 0 ? std::string::npos : entry.rfind('|', last - 1);
  return size == std::string::npos ? std::string() : entry.substr(0, size);
}

}  // namespace

bool RefusedAsFrozen(const std::string& path, ScriptOrigin origin, std::string* why) {
  const std::string recorded = misc_frozen_scripts.Get();
  if (recorded.empty()) return false;
  std::vector<std::string> entries;
  SplitEscapedList(recorded, entries);
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const std::string& e) { return EntryPath(e) == path; });
  if (entry == entries.end()) return false;
  const bool unchanged = *entry == CurrentEntry(path);
  if (unchanged && origin != ScriptOrigin::ChosenByPlayer) {
    *why = kFrozenScriptRefused;
    return true;
  }
  entries.erase(entry);
  misc_frozen_scripts.Set(JoinEscapedList(entries));
  VLOG("lua file '" << path << "' runs again: "
                    << (unchanged ? "the player picked it"
                                  : "it changed since a call of it could not be stopped"));
  return false;
}

size_t WriteFrozenScriptEntry(const char* path, char* out, size_t room) {
  struct stat st;
  if (stat(path, &st) != 0) return 0;
  EntryWriter w(out, room);
  PutEntry(w, path, st, 2);
  w.Put(';', 1);
  return w.Count();
}
