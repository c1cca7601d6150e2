// Following the waypoint route: passing the next waypoint, or putting the route in order by flying
// through it.
#pragma once

#include <cstdint>

#include "utils/vec.h"
#include "world/waypoints.h"

// One step against the player's position. Without reorder: the next waypoint, when near, is passed
// ("waypoint passed") and next wraps past the end. With reorder: every waypoint near the player moves
// to just before the next one ("reorder: move forward", "reorder: move back"), or when it is the next
// one, next advances ("reorder: order keept").
void FollowWaypoints(WaypointList& list, int32_t& next, const math3::Vec3<double>& player_pos, bool reorder);
