// The hand tools of sphere meshes: edge splitting, area relaxation, smoothing, the area report and
// the array dump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "arena/halfedgemesh.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

using math3::Vec3f;

// Tolerance for coordinates and lengths near 1 after rounding in single precision.
constexpr float kEps = 1e-5f;

HalfEdgeMesh Octahedron() {
  HalfEdgeMesh m;
  m.MakeOctahedron();
  return m;
}

// Areas of the faces, each the triangle of its first three corners.
std::vector<double> Areas(const HalfEdgeMesh& m) {
  std::vector<double> areas;
  for (const auto& f : m.faces) {
    const int e1 = m.half_edges.at(f.edge).next;
    const int e2 = m.half_edges.at(e1).next;
    const Vec3f p0 = m.vertices.at(m.half_edges.at(f.edge).origin).position;
    const Vec3f p1 = m.vertices.at(m.half_edges.at(e1).origin).position;
    const Vec3f p2 = m.vertices.at(m.half_edges.at(e2).origin).position;
    // The cross product's length is the area of the parallelogram over the two sides; half of it
    // is the triangle.
    areas.push_back(Cross(p1 - p0, p2 - p0).Length() / 2);
  }
  return areas;
}

// Largest face area divided by the smallest: 1 when all are equal, more otherwise. The mesh needs
// at least one face, because the extremes of an empty list can't be dereferenced.
double Spread(const HalfEdgeMesh& m) {
  const std::vector<double> a = Areas(m);
  return *std::max_element(a.begin(), a.end()) / *std::min_element(a.begin(), a.end());
}

// The log lines without their "(line:function) " prefixes, which must name the function.
std::string WithoutPrefixes(const std::string& out, const std::string& function) {
  std::istringstream in(out);
  std::string result;
  for (std::string line; std::getline(in, line);) {
    const size_t end = line.find(") ");
    // For "(12:DumpFaceAreasRatio) Relative error=0" the text between the first colon and ") " is
    // the function name. A line that doesn't fit is returned in place of the result, so the
    // failing comparison shows it. An empty line ends up here too, since reading index 0 of an
    // empty string gives a null character.
    if (line[0] != '(' || end == std::string::npos ||
        line.substr(line.find(':') + 1, end - line.find(':') - 1) != function) {
      return "bad prefix: " + line;
    }
    // Skips the closing bracket and the space, and puts back the line break that getline removed.
    result += line.substr(end + 2) + "\n";
  }
  return result;
}

void ExpectOnUnitSphere(const HalfEdgeMesh& m) {
  for (const auto& v : m.vertices) EXPECT_NEAR(v.position.Length(), 1.0f, kEps);
}

TEST(HalfEdgeTools, SplitEdgeMakesTwoTrianglesFourAtTheSphericalMidpoint) {
  HalfEdgeMesh m = Octahedron();
  const Vec3f o = m.vertices.at(m.half_edges[0].origin).position;
  const Vec3f end = m.vertices.at(m.half_edges[1].origin).position;
  // Both triangles beside the edge are cut in two. That adds one vertex, two faces and three
  // edges: 6 + 1 = 7, 8 + 2 = 10 and 24 + 6 = 30 half-edges. The return value 9 is the index of
  // the last face.
  const int last = m.SplitEdge(0);
  EXPECT_EQ(m.vertices.size(), 7u);
  EXPECT_EQ(m.faces.size(), 10u);
  EXPECT_EQ(m.half_edges.size(), 30u);
  EXPECT_EQ(last, 9);
  EXPECT_TRUE(m.CheckConsistency());
  const Vec3f n = m.vertices.back().position;
  const Vec3f expected = (o + end).Normalized();
  EXPECT_NEAR(n.x, expected.x, kEps);
  EXPECT_NEAR(n.y, expected.y, kEps);
  EXPECT_NEAR(n.z, expected.z, kEps);
  // The split edge now ends at the new vertex; every face is still a triangle.
  EXPECT_EQ(m.half_edges[1].origin, 6);
  for (const auto& f : m.faces) {
    // Three steps along next must lead back to the start, which holds only for a triangle.
    const int e3 = m.half_edges[m.half_edges[m.half_edges[f.edge].next].next].next;
    EXPECT_EQ(e3, f.edge);
  }
  // The two old faces are halved; the mesh still covers the same area.
  double before = 0, after = 0;
  // The sum must grow: the middle of a straight octahedron edge lies about 0.707 from the centre,
  // and the new vertex is moved out to 1, which stretches the four faces around it.
  for (double a : Areas(Octahedron())) before += a;
  for (double a : Areas(m)) after += a;
  EXPECT_GT(after, before);
}

TEST(HalfEdgeTools, SplitEdgeOfAQuadThrows) {
  HalfEdgeMesh m;
  m.MakeCube();
  try {
    // The faces on both sides of a cube's edge have four corners, and the split accepts only
    // triangles.
    m.SplitEdge(0);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Custom my_assert failed");
  }
}

TEST(HalfEdgeTools, RelaxingEqualFacesChangesNothing) {
  HalfEdgeMesh m = Octahedron();
  // With eight equal faces there is nothing to balance, so each vertex must stay put up to
  // rounding.
  m.RelaxFaceAreas();
  const HalfEdgeMesh before = Octahedron();
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    EXPECT_NEAR(m.vertices[i].position.x, before.vertices[i].position.x, kEps);
    EXPECT_NEAR(m.vertices[i].position.y, before.vertices[i].position.y, kEps);
    EXPECT_NEAR(m.vertices[i].position.z, before.vertices[i].position.z, kEps);
  }
}

TEST(HalfEdgeTools, RelaxingEvensOutUnequalFacesOnTheSphere) {
  // The twice subdivided icosahedron: its faces differ by about a quarter.
  HalfEdgeMesh ico, once, m;
  ico.MakeIcosahedron();
  once.SubdivideFaces(ico);
  m.SubdivideFaces(once);
  const double spread = Spread(m);
  // Makes sure there is a real difference to even out; otherwise the limit after ten rounds could
  // be met without any relaxing.
  ASSERT_GT(spread, 1.2);
  for (int i = 0; i < 10; ++i) m.RelaxFaceAreas();
  ExpectOnUnitSphere(m);
  EXPECT_TRUE(m.CheckConsistency());
  EXPECT_LT(Spread(m), 1.15);
}

TEST(HalfEdgeTools, SmoothingMovesVerticesTowardsTheirNeighboursOnTheSphere) {
  HalfEdgeMesh coarse = Octahedron(), m;
  m.SubdivideFaces(coarse);
  Vec3f& moved = m.vertices.at(0).position;
  // Vertex 0 sat at the pole (0, 0, -1) and is pushed sideways along x, still at length 1. Its
  // neighbours are edge midpoints such as (0.707, 0, -0.707) and (-0.707, 0, -0.707), whose
  // sideways parts cancel. Returning to x = 0 in one pass shows that the vertex's own old position
  // carries no weight.
  moved = Vec3f(0.3f, 0, -1).Normalized();
  m.SmoothVertices();
  ExpectOnUnitSphere(m);
  // Vertex 0's four neighbours lie symmetric around the pole (0, 0, -1).
  EXPECT_NEAR(m.vertices[0].position.x, 0, kEps);
  EXPECT_NEAR(m.vertices[0].position.y, 0, kEps);
  EXPECT_NEAR(m.vertices[0].position.z, -1, kEps);
}

TEST(HalfEdgeTools, AreaRatioIsLoggedWithItsRelativeError) {
  struct Case {
    const char* name;
    HalfEdgeMesh mesh;
    std::string out;
  } cases[] = {
      {
          "octahedron",
          Octahedron(),
          "Max/min area ratio=1\n",
      },
      {"empty", HalfEdgeMesh(), "Max/min area ratio=-100\n"},
  };
  cases[0].out += "Relative error=0\n";
  // The relative error is the ratio minus 1. A mesh without faces logs the ratio -100, and so -101
  // here, while equal faces give 1 - 1 = 0.
  cases[1].out += "Relative error=-101\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::CaptureStreams cap;
    c.mesh.DumpFaceAreasRatio();
    EXPECT_EQ(WithoutPrefixes(cap.Out(), "DumpFaceAreasRatio"), c.out);
  }
}

// Runs the body inside a fresh temporary working folder.
class InTempFolder : public ::testing::Test {
 protected:
  // The dump goes to a file name relative to the working folder. That folder belongs to the whole
  // process, so the old one is remembered here and restored in TearDown, before dir_ is destroyed.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_ = cwd;
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(old_.c_str()), 0); }

  testsupport::TempDir dir_;
  std::string old_;
};

using DumpAsArrays = InTempFolder;

// Reads in binary mode so that the comparison is byte for byte. A file that can't be opened gives
// an empty string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DumpAsArrays, WritesTheTetrahedronAsTheGoldenFile) {
  HalfEdgeMesh m;
  m.MakeTetrahedron();
  m.DumpAsArrays();
  // The working folder is the temporary one by now, so the golden file is found through the source
  // folder, which is joined to the literal at compile time.
  const std::string golden = ReadFile(VELTRANE_SOURCE_DIR "/tests/arena/golden/dump_4.txt");
  // Without this, a missing golden file and a missing dump would both read as empty and compare
  // equal.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadFile(dir_.File("dump_4.txt")), golden);
}

TEST_F(DumpAsArrays, ReplacesAnOldDumpAndIsSilentWhenItCannotWrite) {
  // The number in the file name is the face count, 8 for the octahedron. The old content has no
  // line break, so the first line can match only if the dump starts at the beginning of the file.
  const std::string path = dir_.Write("dump_8.txt", std::string(10000, 'x'));
  Octahedron().DumpAsArrays();
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  // 18 is 6 vertices times 3 coordinates.
  EXPECT_EQ(first, "const int teapot_vertices_size=18;");

  // A folder in the file's place cannot be opened for writing, not even by root.
  ASSERT_EQ(mkdir(dir_.File("dump_4.txt").c_str(), 0700), 0);
  testsupport::CaptureStreams cap;
  HalfEdgeMesh tetra;
  tetra.MakeTetrahedron();
  tetra.DumpAsArrays();
  // A failed open shows neither as a message nor as an exception, so a caller can't tell that
  // nothing was written.
  EXPECT_EQ(cap.Out() + cap.Err(), "");
  struct stat st;
  ASSERT_EQ(stat(dir_.File("dump_4.txt").c_str(), &st), 0);
  // The folder must still be there, neither removed nor replaced by a file.
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
