// Starts the store platform after the log header, pumps its callbacks once per update and shuts it down
// at exit, after a short wait for the uploads that the exit itself made.
#include "steam/platform.h"

#include <thread>

#include "steam/leaderboards.h"
#include "steam/standin/steam_api.h"
#include "utils/log.h"
#include "world/leaderboards.h"

namespace StorePlatform {

namespace {

bool started = false;

void LogUnsent() {
  for (int i = 0; i < Leaderboards::kLeaderboardCount; ++i) {
    const Leaderboards::Leaderboard& board = Leaderboards::At(i);
    if (board.UploadPending()) VLOG("unsent: " << board.LeaderboardName() << " best=" << board.best);
  }
}

}  // namespace

bool Started() {
  return started;
}

void StartUp() {
  VLOG_AS("main", "Initializing Steam");
  started = SteamAPI_Init();
  VLOG_AS("main", "Steam initialized, result=" << (started ? 1 : 0));
}

void RunCallbacks() {
  if (started) SteamAPI_RunCallbacks();
}

bool PumpWhileUploadsPending(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Leaderboards::UploadsPending()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      LogUnsent();
      return false;
    }
    SteamAPI_RunCallbacks();
    if (Leaderboards::UploadsPending()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void ShutDown() {
  if (!started) return;
  PumpWhileUploadsPending(kExitPumpLimit);
  VLOG_AS("main", "Shutting down Steam");
  Leaderboards::CancelAllCalls();
  SteamAPI_Shutdown();
  started = false;
  VLOG_AS("main", "Steam shut down");
}

}  // namespace StorePlatform
