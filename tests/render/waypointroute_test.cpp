// Passing the waypoint route and putting it in order by flying through it, with the log lines.
#include "render/waypointroute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

// Each case makes a single FollowWaypoints call on points along the x axis, then compares the log,
// the order of the list and the next index. Without reorder only the next waypoint can be passed;
// with it, waypoints near the player are moved to their place in the route around the next index.
struct RouteCase {
  const char* name;
  bool reorder;
  int32_t next;
  // The waypoints are (i, 0, 0) for the listed i; the player is at (x, 0, 0).
  std::vector<double> route;
  double player_x;
  std::vector<double> route_after;
  int32_t next_after;
  std::string log;
};

class WaypointRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(WaypointRouteTest, FollowsTheRoute) {
  const RouteCase& c = GetParam();
  WaypointList list;
  // The x value doubles as the waypoint's identity, which is how the order is read back after the
  // call.
  for (double x : c.route) list.push_back({x, 0, 0});
  int32_t next = c.next;
  testsupport::CaptureStreams cap;
  FollowWaypoints(list, next, {c.player_x, 0, 0}, c.reorder);
  // The whole text is compared, so an empty log means that nothing was reported, and two actions
  // must be logged in the order they happened.
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), c.log);
  std::vector<double> after;
  for (const auto& w : list) after.push_back(w.x);
  EXPECT_EQ(after, c.route_after);
  EXPECT_EQ(next, c.next_after);
}

const std::string kPassed = "(N:FollowWaypoints) waypoint passed\n";
const std::string kForward = "(N:FollowWaypoints) reorder: move forward\n";
const std::string kBack = "(N:FollowWaypoints) reorder: move back\n";
const std::string kKept = "(N:FollowWaypoints) reorder: order keept\n";

// A distance of 0.05 counts as near and 0.1 does not. Moving forward takes 0 out of {0, 1, 2, 3}
// and puts it just before waypoint 3, whose index stays 3. Moving back puts waypoint 3 at index 1,
// so next stays 1 but now names the moved waypoint. Keeping advances next, which is why 0.05 then
// lands at index 1, behind 0.
INSTANTIATE_TEST_SUITE_P(
    Routes, WaypointRouteTest,
    ::testing::Values(
        RouteCase{"PassesTheNext", false, 1, {0, 1, 2}, 1.05, {0, 1, 2}, 2, kPassed},
        RouteCase{"WrapsPastTheEnd", false, 2, {0, 1, 2}, 2, {0, 1, 2}, 0, kPassed},
        RouteCase{"NotNearEnough", false, 1, {0, 1, 2}, 1.1, {0, 1, 2}, 1, ""},
        RouteCase{"OnlyTheNextCounts", false, 1, {0, 1, 2}, 2, {0, 1, 2}, 1, ""},
        RouteCase{"NextOutsideTheList", false, 3, {0, 1, 2}, 0, {0, 1, 2}, 3, ""},
        RouteCase{"EmptyList", false, 0, {}, 0, {}, 0, ""},
        RouteCase{"ReorderKeepsTheNext", true, 1, {0, 1, 2}, 1, {0, 1, 2}, 2, kKept},
        RouteCase{"ReorderMovesForward", true, 3, {0, 1, 2, 3}, 0, {1, 2, 0, 3}, 3, kForward},
        RouteCase{"ReorderMovesBack", true, 1, {0, 1, 2, 3}, 3, {0, 3, 1, 2}, 1, kBack},
        RouteCase{"ReorderLeavesTheOneBeforeTheNext", true, 2, {0, 1, 2}, 1, {0, 1, 2}, 2, ""},
        RouteCase{"ReorderMovesBackToTheFront", true, 0, {5, 6, 0}, 0, {0, 5, 6}, 0, kBack},
        // Two waypoints near the player: the scan goes on after the first.
        RouteCase{"ReorderKeepsThenMovesBack", true, 0, {0, 1, 0.05}, 0, {0, 0.05, 1}, 1, kKept + kBack},
        RouteCase{"ReorderNextOutsideTheList", true, 3, {0, 1, 2}, 0, {0, 1, 2}, 3, ""}),
    [](const ::testing::TestParamInfo<RouteCase>& p) { return std::string(p.param.name); });

}  // namespace
