// The waypoint list: reading and writing the plain-text file "waypoints.txt" and the built-in path.
#pragma once

#include <string>
#include <vector>

#include "utils/vec.h"

using WaypointList = std::vector<math3::Vec3<double>>;

// Empties the list, then appends the records of the file until one cannot be read whole. The path is
// taken as it is, relative to the working folder. A missing file leaves the list empty, silently.
void LoadWaypoints(WaypointList& list, const std::string& path);
// One line per point: its index, then x, y and z with 10 digits after the point. The old file stays
// whole when the new one cannot be written (the reason goes to the error stream); false then.
bool SaveWaypoints(const WaypointList& list, const std::string& path);
// Appends the 34 points of the built-in path.
void AddDefaultWaypoints(WaypointList& list);
