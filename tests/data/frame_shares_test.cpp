// The screenshot measure of the end-to-end run (tools/frame_shares.py) on small pictures written here:
// its shares at the edges of lit, saturated, varied and changed, its exact lines, the limits that fail a
// dark arena, a white-out, a flat picture or a frozen one, and the end-to-end run's flight gate fed a
// black, a flat grey and a white picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glhelper/gl/pngwriter.h"
#include "tests/support/temp_dir.h"

namespace frame_shares_test {

struct Outcome {
  int status;
  std::string out;
};

class FrameShares : public ::testing::Test {
 protected:
  // A picture of 4 x 2 pixels, one grey level per pixel, row by row from the top.
  std::string Picture(const std::string& name, const std::vector<int>& levels) {
    std::vector<unsigned char> pixels;
    for (int v : levels) pixels.insert(pixels.end(), 3, static_cast<unsigned char>(v));
    unsigned char* rows[2] = {pixels.data(), pixels.data() + 12};
    const std::string path = dir.File(name + ".png");
    EXPECT_TRUE(WriteRgbPng(path, 4, 2, rows));
    return path;
  }

  Outcome Shares(const std::string& args) {
    const std::string out = dir.File("out.txt");
    const std::string command = std::string(VELTRANE_PYTHON) + " " + VELTRANE_SOURCE_DIR +
                                "/tools/frame_shares.py " + args + " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  }

  testsupport::TempDir dir;
};

TEST_F(FrameShares, CountsLitAndSaturatedPixelsAtTheirEdges) {
  // Lit from luminance 24, saturated from 250: two of eight pixels are both, two more only lit.
  const std::string p = Picture("edges", {23, 24, 100, 249, 250, 255, 0, 10});
  const Outcome run = Shares(p);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, p + ": 4x2, lit 62.5 %, saturated 25.0 %, varied 87.5 %\n");
}

TEST_F(FrameShares, CountsVariedPixelsBeyondNoiseFromTheCommonestLevel) {
  // 100 is the commonest level; 94 and 106 are noise about it, 93 and 107 vary.
  const std::string p = Picture("varied", {100, 100, 100, 94, 106, 93, 107, 0});
  const Outcome run = Shares(p);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, p + ": 4x2, lit 87.5 %, saturated 0.0 %, varied 37.5 %\n");
}

TEST_F(FrameShares, CountsChangesBeyondNoiseAgainstThePictureBefore) {
  // A change of 6 levels is noise; 7 and more count, either way.
  const std::string a = Picture("a", {0, 0, 0, 0, 100, 100, 100, 100});
  const std::string b = Picture("b", {6, 7, 0, 0, 94, 93, 200, 100});
  const Outcome run = Shares(a + " " + b);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, a + ": 4x2, lit 50.0 %, saturated 0.0 %, varied 50.0 %\n" + b +
                         ": 4x2, lit 50.0 %, saturated 0.0 %, varied 62.5 %, changed 37.5 %\n");
}

TEST_F(FrameShares, LimitsFailADarkArenaAWhiteOutOrAFrozenPicture) {
  const std::string dark = Picture("dark", {10, 10, 10, 10, 10, 10, 10, 30});
  const std::string white = Picture("white", {255, 255, 255, 255, 255, 255, 100, 100});
  const std::string same = Picture("same", {10, 10, 10, 10, 10, 10, 10, 30});
  struct Case {
    std::string args, last_line;
    int status;
  };
  const std::vector<Case> cases = {
      {"--min-lit 20 " + dark, "frame_shares: " + dark + ": dark arena, 12.5 % lit, below 20 %\n", 1},
      {"--min-lit 12.5 " + dark, dark + ": 4x2, lit 12.5 %, saturated 0.0 %, varied 12.5 %\n", 0},
      {"--min-varied 20 " + dark, "frame_shares: " + dark + ": flat picture, 12.5 % varied, below 20 %\n", 1},
      {"--max-saturated 5 " + white, "frame_shares: " + white + ": white-out, 75.0 % saturated, above 5 %\n",
       1},
      {"--min-changed 2 " + dark + " " + same,
       "frame_shares: " + same + ": frozen picture, 0.0 % changed, below 2 %\n", 1},
      {"--min-lit 20 --max-saturated 5 " + dark + " " + white,
       "frame_shares: " + dark + ": dark arena, 12.5 % lit, below 20 %; " + white +
           ": white-out, 75.0 % saturated, above 5 %\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome run = Shares(c.args);
    EXPECT_EQ(run.status, c.status);
    const size_t line = run.out.rfind('\n', run.out.size() - 2);
    EXPECT_EQ(run.out.substr(line == std::string::npos ? 0 : line + 1), c.last_line) << run.out;
  }
}

// The flight gate of tools/e2e.sh, as it stands there, on the flight's picture after a start view that
// passes its own gate: a picture of the arena passes; a black, a flat grey and a white one fail.
TEST_F(FrameShares, TheFlightGateFailsABlankPicture) {
  std::ifstream script(VELTRANE_SOURCE_DIR "/tools/e2e.sh");
  std::string gate;
  for (std::string line; std::getline(script, line) && gate.empty();)
    if (line.rfind("flight_gate=(", 0) == 0) gate = line.substr(13, line.find(')') - 13) + " ";
  ASSERT_FALSE(gate.empty()) << "no flight_gate=( line in tools/e2e.sh";
  const std::string start = Picture("start", {0, 0, 0, 0, 0, 60, 120, 200});
  const std::string flight = Picture("flight", {0, 0, 0, 0, 90, 30, 0, 160});
  EXPECT_EQ(Shares(gate + start + " " + flight).status, 0);
  const std::string flat = "flat picture, 0.0 % varied, below 0.5 %";
  struct Case {
    std::string name;
    int level;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"black", 0, {"dark arena, 0.0 % lit, below 0.3 %", flat}},
      {"grey", 128, {flat}},
      {"white", 255, {"white-out, 100.0 % saturated, above 5 %", flat}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string blank = Picture(c.name, std::vector<int>(8, c.level));
    const Outcome run = Shares(gate + start + " " + blank);
    EXPECT_EQ(run.status, 1);
    std::string expected = "frame_shares: ";
    for (const std::string& p : c.problems) expected += (p == c.problems[0] ? "" : "; ") + blank + ": " + p;
    const size_t line = run.out.rfind('\n', run.out.size() - 2);
    EXPECT_EQ(run.out.substr(line + 1), expected + "\n") << run.out;
  }
}

TEST_F(FrameShares, AnUnreadableFileIsStatusTwo) {
  EXPECT_EQ(Shares(dir.File("missing.png")).status, 2);
  EXPECT_EQ(Shares("--min-lit").status, 2);
}

}  // namespace frame_shares_test
