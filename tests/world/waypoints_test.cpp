// The waypoint file: what a save writes, which files stop the reading early, the round trip and the
// built-in path.
#include "world/waypoints.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/fs_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using math3::Vec3;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is named relative to the working folder: every test runs in a fresh one.
class Waypoints : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_ = cwd;
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(old_.c_str()), 0); }

  testsupport::TempDir dir;

 private:
  std::string old_;
};

struct LoadCase {
  const char* name;
  const char* text;  // null: no file
  WaypointList points;
};

class WaypointFiles : public Waypoints, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(WaypointFiles, LoadTheRecordsBeforeTheFirstIncompleteOne) {
  const LoadCase& c = GetParam();
  if (c.text) dir.Write("waypoints.txt", c.text);
  WaypointList list = {{9, 9, 9}, {8, 8, 8}};
  testsupport::CaptureStreams cap;
  LoadWaypoints(list, "waypoints.txt");
  EXPECT_EQ(cap.Out() + cap.Err(), "");
  ASSERT_EQ(list.size(), c.points.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].x, c.points[i].x) << i;
    EXPECT_EQ(list[i].y, c.points[i].y) << i;
    EXPECT_EQ(list[i].z, c.points[i].z) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, WaypointFiles,
    ::testing::Values(
        LoadCase{"OneRecord", "0 1 2 3\n", {{1, 2, 3}}},
        // A whole last record with nothing after its z value counts like any other.
        LoadCase{"NoLineBreakAtTheEnd", "0 1 2 3\n1 4 5 6", {{1, 2, 3}, {4, 5, 6}}},
        LoadCase{"IndexIgnored", "5 1 2 3\n5 4 5 6\n9 7 8 9\n", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        LoadCase{
            "AnyWhiteSpace", "0\t-1.5  2e1\r\n3.25\n\n1 0.125 -0 7\n", {{-1.5, 20, 3.25}, {0.125, 0, 7}}},
        LoadCase{"NonNumericCoordinate", "0 1 2 3\n1 4 y 6\n2 7 8 9\n", {{1, 2, 3}}},
        LoadCase{"NonNumericIndex", "0 1 2 3\nfirst 4 5 6\n", {{1, 2, 3}}},
        LoadCase{"ShortRecord", "0 1 2 3\n1 4 5\n", {{1, 2, 3}}}, LoadCase{"DecimalComma", "0 1,5 2 3\n", {}},
        LoadCase{"Empty", "", {}}, LoadCase{"Missing", nullptr, {}}),
    luatest::CaseName());

// A pipe with no writer would block the open for good.
TEST_F(Waypoints, AFolderOrAPipeInTheFilesPlaceLoadsNothing) {
  for (auto make : {mkdir, mkfifo}) {
    ASSERT_EQ(make(dir.File("waypoints.txt").c_str(), 0700), 0);
    WaypointList list = {{1, 2, 3}};
    LoadWaypoints(list, "waypoints.txt");
    EXPECT_TRUE(list.empty());
    std::remove(dir.File("waypoints.txt").c_str());
  }
}

TEST_F(Waypoints, SaveWritesOneFixedPointLinePerPoint) {
  const WaypointList list = {{-14.526, -27.5194, -17.9036}, {1, 0.5, -0.0}, {123456.789, 1e-11, 3.4e-10}};
  ASSERT_TRUE(SaveWaypoints(list, "waypoints.txt"));
  EXPECT_EQ(ReadFile(dir.File("waypoints.txt")),
            "0 -14.5260000000 -27.5194000000 -17.9036000000\n"
            "1 1.0000000000 0.5000000000 -0.0000000000\n"
            "2 123456.7890000000 0.0000000000 0.0000000003\n");
  ASSERT_TRUE(SaveWaypoints({}, "waypoints.txt"));
  EXPECT_EQ(ReadFile(dir.File("waypoints.txt")), "");
}

TEST_F(Waypoints, SavedPointsLoadBackToTheDigitsWritten) {
  WaypointList saved = {{1.0 / 3, -2.0 / 3, 1e5 + 1.0 / 7}};
  AddDefaultWaypoints(saved);
  ASSERT_TRUE(SaveWaypoints(saved, "waypoints.txt"));
  WaypointList loaded;
  LoadWaypoints(loaded, "waypoints.txt");
  ASSERT_EQ(loaded.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_NEAR(loaded[i].x, saved[i].x, 5e-11) << i;
    EXPECT_NEAR(loaded[i].y, saved[i].y, 5e-11) << i;
    EXPECT_NEAR(loaded[i].z, saved[i].z, 5e-11) << i;
  }
}

// Saved through the safe writer: a save that cannot finish keeps the old file whole.
TEST_F(Waypoints, AFailedSaveKeepsTheOldFile) {
  const std::string old = "0 1 2 3\n";
  const std::string path = dir.Write("waypoints.txt", old);
  WaypointList list;
  AddDefaultWaypoints(list);
  testsupport::CaptureStreams cap;
  {
    testsupport::FileSizeLimit full(1000);
    EXPECT_FALSE(SaveWaypoints(list, "waypoints.txt"));
  }
  EXPECT_EQ(cap.Err(), "Cannot save \"waypoints.txt\": writing failed: File too large\n");
  EXPECT_EQ(ReadFile(path), old);
}

TEST_F(Waypoints, TheBuiltInPathIsAppended) {
  WaypointList list = {{1, 2, 3}};
  AddDefaultWaypoints(list);
  ASSERT_EQ(list.size(), 35u);
  EXPECT_EQ(list[0].x, 1);
  EXPECT_EQ(list[1].x, -14.526);
  EXPECT_EQ(list[1].y, -27.5194);
  EXPECT_EQ(list[1].z, -17.9036);
  EXPECT_EQ(list[34].x, -18.4463);
  EXPECT_EQ(list[34].y, 8.21923);
  EXPECT_EQ(list[34].z, -14.6617);
  // A mistyped point would stand out of the path's even spacing; the path does not close.
  for (size_t i = 2; i < list.size(); ++i) {
    const double step = (list[i] - list[i - 1]).Length();
    EXPECT_GT(step, 1.7) << i;
    EXPECT_LT(step, 5.8) << i;
  }
  EXPECT_NEAR((list[34] - list[1]).Length(), 36, 0.5);
}

}  // namespace
