// The leaderboard and achievement interface. Each program links exactly one layer that implements it:
// veltrane_game the standalone one (world/standalone/), veltrane_game_steam the online one.
#pragma once

#include <string>

class ScoreKeeper;
namespace gu {
class UIManager;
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
