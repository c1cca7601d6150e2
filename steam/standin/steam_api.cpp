// The platform's free functions over the local service.
#include "steam/standin/steam_api.h"

#include <string>

#include "steam/standin/interfaces.h"
#include "steam/standin/service.h"
#include "utils/log.h"

namespace {

// The interface pointers handed out point to these two objects; the state behind them is in
// TheService.
standin::UserStats user_stats;
standin::Friends friends;

}  // namespace

bool SteamAPI_Init() {
  standin::Service& s = standin::TheService();
  s.Record("SteamAPI_Init", {});
  // A second start succeeds without loading the store or reading the faults again, so unsaved
  // changes and pending answers survive.
  if (s.running) {
    VLOG("the service is running already");
    return true;
  }
  return s.Start();
}

void SteamAPI_RunCallbacks() {
  standin::Service& s = standin::TheService();
  if (s.Running("SteamAPI_RunCallbacks")) s.Pump();
}

void SteamAPI_Shutdown() {
  standin::Service& s = standin::TheService();
  s.Record("SteamAPI_Shutdown", {});
  if (s.Running("SteamAPI_Shutdown")) s.Stop();
}

ISteamUserStats* SteamUserStats() {
  const standin::Service& s = standin::TheService();
  // Decided at each call, so the result is null before the start, after the shut-down and under
  // the fault. Callers ask again each time instead of keeping the pointer.
  return s.running && !s.faults.no_user_stats ? &user_stats : nullptr;
}

ISteamFriends* SteamFriends() {
  const standin::Service& s = standin::TheService();
  return s.running && !s.faults.no_friends ? &friends : nullptr;
}

void SteamAPI_RegisterCallResult(CCallbackBase* binding, SteamAPICall_t call) {
  standin::Service& s = standin::TheService();
  s.Record("SteamAPI_RegisterCallResult", {std::to_string(call)});
  // A second registration for the same call replaces the first.
  if (s.Running("SteamAPI_RegisterCallResult")) s.bindings[call] = binding;
}

void SteamAPI_UnregisterCallResult(CCallbackBase* binding, SteamAPICall_t call) {
  standin::Service& s = standin::TheService();
  s.Record("SteamAPI_UnregisterCallResult", {std::to_string(call)});
  // Stop has cleared all bindings already, so a call that comes after the shut-down has nothing
  // left to remove.
  if (!s.Running("SteamAPI_UnregisterCallResult")) return;
  auto it = s.bindings.find(call);
  // The binding is compared as well, so one object cannot remove a registration that now belongs
  // to another.
  if (it != s.bindings.end() && it->second == binding) s.bindings.erase(it);
}
