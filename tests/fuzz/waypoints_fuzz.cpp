// Fuzz target of the waypoint file: any bytes are read as waypoints.txt; the points read, saved and
// read again are as many.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_file.h"
#include "world/waypoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file("waypoints.txt");
  file.Write(data, size);
  WaypointList list;
  LoadWaypoints(list, file.Path());
  if (!SaveWaypoints(list, file.Path())) return 0;
  WaypointList again;
  LoadWaypoints(again, file.Path());
  if (again.size() != list.size()) __builtin_trap();
  return 0;
}
