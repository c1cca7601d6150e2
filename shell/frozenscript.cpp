/*
 * Ends the process when the script watchdog reports a call it cannot stop, after moving the start
 * level on and saving the options.
 */
#include "shell/frozenscript.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "scripting/limits/scriptwatchdog.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "shell/videomode.h"
#include "utils/log.h"
#include "world/levellists.h"

namespace {

// On the watchdog's thread, with the thread of the call parked: nothing else runs the program.
void EndFrozenGame(const char* what) {
  Levels* levels = GlobLevels();
  const std::vector<std::string>& names = levels->names;
  const auto frozen = std::find(names.begin(), names.end(), levels->current);
  const int count = static_cast<int>(names.size());
  std::string next = levels->current;
  // With 3 levels and the last one frozen, (2 + 1) % 3 gives index 0. An unlisted or single level
  // leaves game_arena unchanged.
  if (frozen != names.end() && count > 1) {
    const int index = (static_cast<int>(frozen - names.begin()) + 1) % count;
    game_arena.Set(index);
    next = names[static_cast<size_t>(index)];
  }
  VLOG("script call '"
       << what << "' of level '" << levels->current
       << "' could not be stopped: the game saves its settings and ends; the next start opens level '" << next
       << "'");
  // Must follow game_arena.Set, or the saved options would still name the frozen level.
  SaveOptions();
  std::remove(GetVideoModeConfig()->lock_path.c_str());
  utils::ExitNow(kFrozenScriptStatus);
}

}  // namespace

void InstallFrozenScriptEnd() {
  SetScriptBackstop(EndFrozenGame, kFrozenScriptStatus);
}
