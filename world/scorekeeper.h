// The player's scores: game events counted over five sliding time windows, a total per window, the
// best value of every counter, the score table on the HUD and the scores page of the menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "glhelper/config/dataref.h"
#include "utils/color.h"
#include "world/leaderboards.h"

class ObjectView;
namespace gu {
class UIManager;
}

// Statistic indices; every event adds to one of them.
enum ScoreStat {
  kScoreTotal = 0,
  kScoreEnemiesShot = 1,
  kScoreAlliesSaved = 2,
  kScoreBonuses = 3,
  kScoreFlowersMet = 4,
  kScoreGhostsMet = 5,
  kScoreArenaWormholes = 6,
  kScoreSnowflakes = 7,
  kScoreAlliesShot = 8,
  kScoreAlliesEaten = 9,
  kScoreDeaths = 10,
};

// The caption of time window 0..4.
const char* ScoreWindowCaption(int window);

class ScoreKeeper {
 public:
  static constexpr int kStatCount = 11;
  // A statistic index is one byte.
  static constexpr int kStatCapacity = 256;
  static constexpr int kWindowCount = 5;

  struct Window {
    float length = 0;
    // Index of the oldest event, and of the oldest death, still inside the window.
    int first_event = 0;
    int first_death = 0;
    std::array<int, kStatCapacity> current{};
    std::array<int, kStatCapacity> best{};
    // What the scores page shows; statistics above 10 have no place on it.
    std::array<gu::DataRef<int>, kStatCount> current_cell;
    std::array<gu::DataRef<int>, kStatCount> best_cell;
  };

  struct Event {
    double time;
    int32_t value;
    uint8_t stat;
  };

  // One piece of the HUD's score text: drawn at (x, y) from the HUD origin.
  struct HUDText {
    std::string text;
    float x;
    float y;
    math3::Color<float> color;
  };

  ScoreKeeper();
  ScoreKeeper(const ScoreKeeper&) = delete;
  ScoreKeeper& operator=(const ScoreKeeper&) = delete;

  // Counts a game event in every window and reports its achievements; ignored outside game mode and
  // for a statistic outside 0..255 (logged).
  void AddEvent(int stat, int value);
  // Advances the game time by dt seconds, lets expired events leave the windows and recomputes the
  // totals; nothing happens outside game mode.
  void Update(double dt);
  // The score table of the window chosen by `scoring/time_interval_id`, over the game view; flag is
  // the HUD pass's flag.
  void DrawHUD(ObjectView* view, bool flag);
  // The texts DrawHUD draws, between BeginText and EndText of its font.
  std::vector<HUDText> HUDLayout(int window, bool flag) const;
  void BuildScoresPage(gu::UIManager& mgr);
  // Empties the event list and the current counts 0 to 9 of every window; deaths stay.
  void ClearWindows();
  void RefreshCells();

  double game_time = 0;
  std::array<Window, kWindowCount> windows;
  std::vector<Event> events;
  std::vector<double> deaths;
  bool leaderboards_connected = false;

 private:
  void WriteCells(Window& w, int stat);
  void ReportThresholds(int stat, int value);
  void RecomputeTotal(Window& w);
};
