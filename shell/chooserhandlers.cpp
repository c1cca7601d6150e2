// The level and music visualizer choosers: the chosen index wraps around its list both ways.
#include <GL/glew.h>

#include "settings/settings.h"
#include "shell/gutest.h"
#include "utils/log.h"
#include "world/levellists.h"

namespace {

// Wraps the setting into the list and shows the entry's name; false, with nothing changed, for an empty
// list. A wrapped value written back runs the chooser's handler again, nested, with it.
bool WrapIntoList(Option<int>& setting, int value, FileList& list, gu::DataRef<std::string>& name) {
  const int count = static_cast<int>(list.names.size());
  if (count == 0) return false;
  int n = value % count;
  if (n < 0) n += count;
  if (setting.Get() != n) setting.Set(n);
  name.Set(list.DisplayName(list.names[static_cast<size_t>(n)]));
  return true;
}

}  // namespace

void GUTest::OnLevelChanged(gu::DataRef<int>& value) {
  const int v = value.Get();
  VLOG("OnLevelChanged(" << v << ")");
  if (WrapIntoList(game_arena, v, *GlobLevels(), mLevelName)) UpdateParamsView();
}

void GUTest::OnMusicVisualizerChanged(gu::DataRef<int>& value) {
  const int v = value.Get();
  VLOG("OnLevelChanged(" << v << ")");
  if (WrapIntoList(game_music_visualizer, v, *GlobMusicVisualizers(), mMusicVisualizerName))
    UpdateParamsView();
}
