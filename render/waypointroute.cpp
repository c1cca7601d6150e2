/*
 * Advances or reorders the route in place from the player's position; an empty list or an index
 * outside it changes nothing.
 */
#include "render/waypointroute.h"

#include "utils/log.h"

namespace {

bool Near(const math3::Vec3<double>& waypoint, const math3::Vec3<double>& pos) {
  const math3::Vec3<double> d = waypoint - pos;
  return d.x * d.x + d.y * d.y + d.z * d.z < 0.1 * 0.1;
}

bool Inside(const WaypointList& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

}  // namespace

void FollowWaypoints(WaypointList& list, int32_t& next, const math3::Vec3<double>& player_pos, bool reorder) {
  if (!Inside(list, next)) return;
  if (!reorder) {
    if (!Near(list[next], player_pos)) return;
    VLOG("waypoint passed");
    ++next;
    if (static_cast<size_t>(next) >= list.size()) next = 0;
    return;
  }
  for (int32_t k = 0; Inside(list, k); ++k) {
    if (!Near(list[k], player_pos)) continue;
    const int32_t n = next;
    if (k < n - 1) {
      VLOG("reorder: move forward");
      const math3::Vec3<double> w = list[k];
      // Inserting first is fine because k lies below n and doesn't shift. With k = 0 and n = 3, A
      // B C D becomes B C A D, and next still names D.
      list.insert(list.begin() + n, w);
      list.erase(list.begin() + k);
    } else if (k > n) {
      VLOG("reorder: move back");
      const math3::Vec3<double> w = list[k];
      // Here k lies above n, so erasing first leaves n in place.
      list.erase(list.begin() + k);
      list.insert(list.begin() + n, w);
    } else if (k == n) {
      next = k + 1;
      VLOG("reorder: order keept");
    }
  }
}
