// The orderly end of a game that a script call or frame froze: what it writes is made beforehand on the
// main thread; the watchdog's backstop writes it with system calls alone and ends the process.
#include "shell/orderlyend.h"

#include <limits.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/data.h"
#include "glhelper/config/option.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/window/oshelpers.h"
#include "scripting/limits/frozenscriptrecord.h"
#include "scripting/limits/scriptwatchdog.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/runningscript.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "shell/videomode.h"
#include "utils/decimal.h"
#include "utils/paths.h"
#include "utils/safefile.h"
#include "world/levellists.h"
#include "world/replayrecorder.h"

namespace {

// How long the end's log line waits for standard output to take it (a pipe nobody reads takes nothing).
constexpr int kLogWaitMilliseconds = 1000;

// What the end writes, but for its entry of the frozen file: made on the main thread.
struct PreparedEnd {
  std::string level;  // the level entered last
  std::string lock_path;
  bool save = false;
  utils::PlannedSave settings_file;
  // The settings file as a save writes it, but for the record of frozen files, which it holds empty;
  // after it the player's own values of the settings a played replay changed, the build's mark and the
  // record up to the new entry, which the record's end follows. A value read twice takes the later one.
  std::string settings;
  std::string restored;
  std::string record_head;
  std::string record_end;
  int recording_fd = -1;
  utils::PlannedSave recording;
};

// Two, so that the end always finds a whole one: the main thread fills the one not shown, then shows it.
PreparedEnd prepared[2];
std::atomic<int> shown{-1};

// Set by every write of a setting and every setting added: only then is the settings text made again
// (the other shared values, written in every frame of a flight, leave it alone).
bool settings_changed = true;
// The frame (WatchedFrame) in which the settings text was made last: in a frame it is made at most once,
// at its start or at the end of its first call that wrote a setting. Made after each call, 15 MB of
// settings and 600 calls that each write one held a frame for a minute.
uint64_t settings_made_in = 0;

class SettingWatch : public EventReceiverFuncBase<StrongPtr<gu::DataAbstract, true>> {
 public:
  void Call(StrongPtr<gu::DataAbstract, true>) override { settings_changed = true; }
};

void Watch(const StrongPtr<gu::DataAbstract, true>& value) {
  // Never destroyed: a watch outlives the settings it watches, which go at exit.
  static auto* watches = new std::vector<std::unique_ptr<SettingWatch>>();
  watches->push_back(std::make_unique<SettingWatch>());
  value->change_event.Connect(*watches->back());
}

// A setting added (a script's own, SetOption): watched from then on.
class AddedSettingWatch : public EventReceiverFuncBase<StrongPtr<gu::DataAbstract, true>> {
 public:
  void Call(StrongPtr<gu::DataAbstract, true> value) override {
    settings_changed = true;
    Watch(value);
  }
};

void WatchSettings() {
  std::vector<StrongPtr<gu::DataAbstract, true>> values;
  GetOptions().CollectValues("", values);
  for (const StrongPtr<gu::DataAbstract, true>& value : values) Watch(value);
  static AddedSettingWatch& added = *new AddedSettingWatch;
  GetOptions().value_inserted.Connect(added);
}

// The settings file's text of these values alone, as a save writes it; the style keeps them for the next
// time, which sets them all again.
std::string SettingsTextOf(gu::StyleManager& style,
                           const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values) style.SetValueFromText(key, value);
  std::ostringstream out;
  style.Save(out);
  return out.str();
}

// Stands where the end writes its entry, after the record so far.
constexpr char kEntryMark = '\x01';

void Prepare() {
  ReplayRecorder* recorder = GlobReplayRecorder();
  recorder->Flush();
  int recording_fd = -1;
  utils::PlannedSave recording;
  if (!recorder->RecordingFile(&recording_fd, &recording)) recording_fd = -1;
  const std::string& level = GlobLevels()->current;
  const std::string& lock_path = GetVideoModeConfig()->lock_path;
  const int index = shown.load();
  const uint64_t frame = WatchedFrame();
  const bool make_settings = index < 0 || (settings_changed && (frame == 0 || frame != settings_made_in));
  if (index >= 0) {
    const PreparedEnd& now = prepared[index];
    if (!make_settings && now.level == level && now.lock_path == lock_path &&
        now.recording_fd == recording_fd)
      return;
  }
  PreparedEnd& next = prepared[index == 0 ? 1 : 0];
  next.level = level;
  next.lock_path = lock_path;
  next.save = !settings_file_path.empty();
  if (next.save) next.settings_file = utils::PlanSave(settings_file_path);
  const std::string record_so_far = misc_frozen_scripts.Get();
  if (make_settings) {
    // The record goes once into the file, at its end with the new entry.
    misc_frozen_scripts.Set("");
    next.settings = SettingsText();
    misc_frozen_scripts.Set(record_so_far);
    settings_changed = false;
    settings_made_in = frame;
  } else {
    next.settings = prepared[index].settings;
  }
  // Two styles of their own, which live as long as the program.
  static gu::StyleManager& restored_style = *new gu::StyleManager;
  static gu::StyleManager& record_style = *new gu::StyleManager;
  std::vector<std::pair<std::string, std::string>> restored;
  for (const auto& [key, value] : recorder->SettingsToRestore())
    restored.emplace_back(key, std::to_string(value));
  next.restored = restored.empty() ? "" : SettingsTextOf(restored_style, restored);
  std::vector<std::string> entries;
  SplitEscapedList(record_so_far, entries);
  const std::string record =
      SettingsTextOf(record_style, {{kConfigFileVersionKey, std::to_string(GetBuildNumber())},
                                    {kFrozenScriptsKey, JoinEscapedList(entries) + kEntryMark}});
  const size_t mark = record.rfind(kEntryMark);
  next.record_head = record.substr(0, mark);
  next.record_end = record.substr(mark + 1);
  next.recording_fd = recording_fd;
  next.recording = recording;
  shown.store(index == 0 ? 1 : 0);
}

// At the start of each frame and the end of each script call.
void PrepareEnd() {
  try {
    Prepare();
  } catch (const std::exception&) {
    // Past shut-down the program-wide objects are gone: what was made last stays.
  }
}

void NoStateToClose(lua_State*) {}

// The file whose code the frozen call ran last: its innermost function from a file, whoever called it
// (a level's replacement of a function init.lua or a visualizer calls is the level's); else the file
// it runs (a chunk being parsed); when no function of it comes from a file, the first file that ran in
// the state after init.lua (the level's script), else init.lua. A file that ran is not recorded yet, so
// each orderly end records one more file until none that froze is left to run.
const char* FrozenFile() {
  if (lua_State* L = StoppedCallState())
    if (const char* file = InnermostScriptFile(L)) return file;
  if (const char* file = RunningScriptFile()) return file;
  return StateScript(StateScriptCount() > 1 ? 1 : 0);
}

// A line of fixed room, for a thread that may not allocate.
class Line {
 public:
  Line& Put(const char* text) {
    for (; *text && used_ < sizeof text_; ++text) text_[used_++] = *text;
    return *this;
  }
  Line& Put(int64_t n) {
    char digits[utils::kMaxDecimalChars + 1];
    digits[utils::WriteDecimal(n, digits)] = '\0';
    return Put(digits);
  }
  // Onto standard output, as far as it takes it within kLogWaitMilliseconds a piece.
  void Write() const {
    for (size_t done = 0; done < used_;) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      if (poll(&out, 1, kLogWaitMilliseconds) != 1 || !(out.revents & POLLOUT)) return;
      // At most a pipe's atomic size at once: a pipe that says it takes some takes that much.
      const ssize_t n = write(STDOUT_FILENO, text_ + done, std::min<size_t>(used_ - done, PIPE_BUF));
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

 private:
  char text_[3 * kMaxScriptPath];
  size_t used_ = 0;
};

// The end's own room, set aside beforehand: a local static would take a guard's lock at its first use.
char end_entry[2 * kMaxScriptPath + 64];
Line end_line;

// On the watchdog's thread, with the thread of the call parked wherever it was: only system calls.
void EndFrozenGame(const char* what) {
  const int index = shown.load();
  const char* file = FrozenFile();
  const size_t entry_size = file ? WriteFrozenScriptEntry(file, end_entry, sizeof end_entry) : 0;
  const char* level = "";
  if (index >= 0) {
    const PreparedEnd& p = prepared[index];
    level = p.level.c_str();
    if (p.save) {
      const iovec pieces[] = {{const_cast<char*>(p.settings.data()), p.settings.size()},
                              {const_cast<char*>(p.restored.data()), p.restored.size()},
                              {const_cast<char*>(p.record_head.data()), p.record_head.size()},
                              {end_entry, entry_size},
                              {const_cast<char*>(p.record_end.data()), p.record_end.size()}};
      utils::SaveWithSystemCalls(p.settings_file, pieces, 5);
    }
    if (p.recording_fd >= 0) utils::FinishWithSystemCalls(p.recording_fd, p.recording);
    if (!p.lock_path.empty()) unlink(p.lock_path.c_str());
  }
  // The parked thread may be saving: its half-written file goes.
  utils::RemoveUnfinishedSaves();
  end_line.Put("(").Put(__LINE__).Put(":").Put(__FUNCTION__).Put(") script call '").Put(what).Put("'");
  if (file) end_line.Put(" of '").Put(file).Put("'");
  end_line.Put(" could not be stopped");
  if (*level) end_line.Put(" in level '").Put(level).Put("'");
  end_line.Put(": the game saves its settings and ends");
  if (file) end_line.Put("; the next start does not run that file");
  end_line.Put("\n");
  end_line.Write();
  _exit(kFrozenScriptStatus);
}

}  // namespace

void InstallFrozenScriptEnd() {
  WatchSettings();
  PrepareEnd();
  RegisterScriptCleanup({PrepareEnd, NoStateToClose, PrepareEnd});
  SetScriptBackstop(EndFrozenGame, kFrozenScriptStatus);
}
