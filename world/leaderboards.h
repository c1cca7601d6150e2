// The leaderboard and achievement interface. Each program links exactly one layer that implements it:
// veltrane_game the standalone one (world/standalone/), veltrane_game_steam the online one.
#pragma once

#include <stdexcept>
#include <string>

class ScoreKeeper;
namespace gu {
class UIManager;
}

// The name of score statistic 0..10 with its sign character: '.' the total, '+' raises the score, '-'
// lowers it. Defined here: a layer names its leaderboards after the statistics without linking the
// world.
inline const char* ScoreStatSignedName(int index) {
  static const char* const kNames[] = {
      ".Total",       "+Enemies shot", "+Allies saved",    "+Bonuses",
      "+Flowers met", "+Ghosts met",   "+Arena wormholes", "+Snowflakes collected",
      "-Allies shot", "-Allies eaten", "-Deaths",
  };
  if (index < 0 || index >= static_cast<int>(sizeof kNames / sizeof kNames[0]))
    throw std::out_of_range("score statistic index");
  return kNames[index];
}

// The name of statistic 0..10 without its sign character.
inline std::string ScoreStatName(int index) {
  return ScoreStatSignedName(index) + 1;
}

// Whether online statistics can be shown; when not, the menu shows the local scores page.
bool StatsAvailable();
// Reports an achievement by its name.
void SetAchievement(const std::string& name);

// The online service's start, its callback pump and its shut-down, in the order the shell calls them:
// right after the log header, once per update of the application object, and last at exit.
namespace StorePlatform {

void StartUp();
void RunCallbacks();
void ShutDown();

}  // namespace StorePlatform

namespace Leaderboards {

void Connect();
void UploadScores(ScoreKeeper& scores);
void RefreshAll();
void SetViewMode(int mode);
// Whether the leaderboards table must be built again with BuildView.
bool NeedsRebuild();
void BuildView(gu::UIManager& mgr, const std::string& path);

}  // namespace Leaderboards
