// The online program's side of the shell's calls into the store platform (world/leaderboards.h), and
// the wait for the answers to the uploads made at exit.
#pragma once

#include <chrono>

namespace StorePlatform {

// How long the exit waits for pending uploads before the platform shuts down.
constexpr std::chrono::milliseconds kExitPumpLimit{3000};

// Whether SteamAPI_Init succeeded at start-up (and the platform is not shut down yet).
bool Started();

// Pumps the callbacks while a leaderboard upload is pending, at most for the limit; logs every upload
// that stays unsent. Returns whether none is left.
bool PumpWhileUploadsPending(std::chrono::milliseconds limit);

}  // namespace StorePlatform
