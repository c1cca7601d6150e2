/*
 * Compares the five built-in solids with tables of their corner indices, winding, radius and, for
 * four of them, coordinates. Each table row holds a pointer to its builder, so the same loop
 * serves all solids. The rows are used again to build every solid over every other, which shows
 * that a builder clears what the mesh held before. Separate tests cover the choice of a solid by
 * index and the edge length of the icosahedron.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arena/halfedgemesh.h"
#include "tests/support/capture.h"

namespace {

using math3::Vec3f;
using Builder = void (HalfEdgeMesh::*)();

// Lists the corners of each face by following next from the face's stored edge. The first corner
// is the origin of that edge, so a comparison also fixes where each loop starts and not just its
// cyclic order.
std::vector<std::vector<int>> FaceCorners(const HalfEdgeMesh& m) {
  std::vector<std::vector<int>> out;
  for (const auto& f : m.faces) {
    std::vector<int> corners;
    int e = f.edge;
    // The size limit ends a loop that never returns to its start. The list then comes out too long
    // and the comparison fails, where the walk would otherwise hang.
    do {
      corners.push_back(m.half_edges.at(e).origin);
      e = m.half_edges.at(e).next;
    } while (e != f.edge && corners.size() <= m.half_edges.size());
    out.push_back(corners);
  }
  return out;
}

// +1 when the face's loop runs counter-clockwise seen from outside, -1 when clockwise.
int Winding(const HalfEdgeMesh& m, const std::vector<int>& c) {
  // Three corners are enough for the larger faces too, because the faces are flat and convex. The
  // corner sum points outwards as long as the solid surrounds the origin.
  const Vec3f p0 = m.vertices[c[0]].position, p1 = m.vertices[c[1]].position, p2 = m.vertices[c[2]].position;
  return Dot(Cross(p1 - p0, p2 - p0), p0 + p1 + p2) > 0 ? 1 : -1;
}

// The number of half-edges is the sum of all face sizes, as each side of each face is a half-edge
// of its own: 12 pentagons give 60.
struct SolidCase {
  const char* name;
  Builder build;
  size_t vertices, half_edges;
  std::vector<std::vector<int>> faces;
  float radius;
  int winding;
  std::vector<Vec3f> positions;  // to 7 decimals; empty when not listed here
};

// Neighbouring faces name their common side in opposite directions: the first tetrahedron face has
// 0 -> 1, the second 1 -> 0. The tetrahedron and the dodecahedron run clockwise seen from outside,
// the other three counter-clockwise. The icosahedron's radius isn't 1 but 0.9510565, which belongs
// to an edge length of 1.
std::vector<SolidCase> Solids() {
  return {
      {"tetrahedron",
       &HalfEdgeMesh::MakeTetrahedron,
       4,
       12,
       {{0, 1, 2}, {1, 0, 3}, {0, 2, 3}, {2, 1, 3}},
       1,
       -1,
       {{0, 0, 1},
        {0.9428090f, 0, -0.3333333f},
        {-0.4714045f, -0.8164966f, -0.3333333f},
        {-0.4714045f, 0.8164966f, -0.3333333f}}},
      {"cube",
       &HalfEdgeMesh::MakeCube,
       8,
       24,
       {{0, 3, 2, 1}, {7, 4, 5, 6}, {4, 0, 1, 5}, {5, 1, 2, 6}, {6, 2, 3, 7}, {7, 3, 0, 4}},
       1,
       1,
       {}},
      {"octahedron",
       &HalfEdgeMesh::MakeOctahedron,
       6,
       24,
       {{0, 2, 4}, {2, 0, 5}, {3, 0, 4}, {0, 3, 5}, {2, 1, 4}, {1, 2, 5}, {1, 3, 4}, {3, 1, 5}},
       1,
       1,
       {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}}},
      {"icosahedron",
       &HalfEdgeMesh::MakeIcosahedron,
       12,
       60,
       {{1, 0, 2},  {0, 1, 5},  {2, 0, 3},   {3, 0, 4},  {4, 0, 5},  {1, 2, 6},  {5, 1, 10},
        {1, 6, 10}, {2, 3, 7},  {6, 2, 7},   {3, 4, 8},  {7, 3, 8},  {4, 5, 9},  {8, 4, 9},
        {9, 5, 10}, {6, 7, 11}, {10, 6, 11}, {7, 8, 11}, {8, 9, 11}, {9, 10, 11}},
       0.9510565f,
       1,
       {{0, 0, -0.9510565f},
        {0.8506508f, 0, -0.4253254f},
        {0.2628655f, 0.8090170f, -0.4253254f},
        {-0.6881909f, 0.5f, -0.4253254f},
        {-0.6881909f, -0.5f, -0.4253254f},
        {0.2628655f, -0.8090170f, -0.4253254f},
        {0.6881909f, 0.5f, 0.4253254f},
        {-0.2628655f, 0.8090170f, 0.4253254f},
        {-0.8506508f, 0, 0.4253254f},
        {-0.2628655f, -0.8090170f, 0.4253254f},
        {0.6881909f, -0.5f, 0.4253254f},
        {0, 0, 0.9510565f}}},
      {"dodecahedron",
       &HalfEdgeMesh::MakeDodecahedron,
       20,
       60,
       {{1, 0, 2, 3, 4},
        {0, 1, 6, 7, 5},
        {2, 0, 5, 9, 8},
        {3, 2, 8, 11, 10},
        {4, 3, 10, 13, 12},
        {1, 4, 12, 14, 6},
        {5, 7, 16, 15, 9},
        {8, 9, 15, 17, 11},
        {10, 11, 17, 18, 13},
        {12, 13, 18, 19, 14},
        {7, 6, 14, 19, 16},
        {15, 16, 19, 18, 17}},
       1,
       -1,
       {{0.4911235f, 0.3568221f, -0.7946545f},
        {0.4911235f, -0.3568221f, -0.7946545f},
        {-0.1875925f, 0.5773503f, -0.7946545f},
        {-0.6070620f, 0, -0.7946545f},
        {-0.1875925f, -0.5773503f, -0.7946545f},
        {0.7946545f, 0.5773503f, -0.1875925f},
        {0.7946545f, -0.5773503f, -0.1875925f},
        {0.9822469f, 0, 0.1875925f},
        {-0.3035310f, 0.9341724f, -0.1875925f},
        {0.3035310f, 0.9341724f, 0.1875925f},
        {-0.9822469f, 0, -0.1875925f},
        {-0.7946545f, 0.5773503f, 0.1875925f},
        {-0.3035310f, -0.9341724f, -0.1875925f},
        {-0.7946545f, -0.5773503f, 0.1875925f},
        {0.3035310f, -0.9341724f, 0.1875925f},
        {0.1875925f, 0.5773503f, 0.7946545f},
        {0.6070620f, 0, 0.7946545f},
        {-0.4911235f, 0.3568221f, 0.7946545f},
        {-0.4911235f, -0.3568221f, 0.7946545f},
        {0.1875925f, -0.5773503f, 0.7946545f}}},
  };
}

TEST(HalfEdgeSolids, BuildersGiveTheListedSolids) {
  for (const SolidCase& c : Solids()) {
    SCOPED_TRACE(c.name);
    HalfEdgeMesh m;
    testsupport::CaptureStreams cap;
    (m.*c.build)();
    // The mesh must be consistent and silent before anything walks it; the size assertions then
    // protect the indexing into the expected positions.
    EXPECT_TRUE(m.CheckConsistency());
    EXPECT_EQ(cap.Out(), "");
    ASSERT_EQ(m.vertices.size(), c.vertices);
    ASSERT_EQ(m.half_edges.size(), c.half_edges);
    EXPECT_EQ(FaceCorners(m), c.faces);
    for (size_t v = 0; v < m.vertices.size(); ++v) {
      const Vec3f p = m.vertices[v].position;
      EXPECT_NEAR(p.Length(), c.radius, 2e-7) << "vertex " << v;
      EXPECT_EQ(m.vertices[v].mark, 0);
      // Only the cube lists no positions. Its vertices are still held to the radius above, and its
      // faces to the winding below.
      if (!c.positions.empty()) {
        EXPECT_NEAR(p.x, c.positions[v].x, 1e-7) << "vertex " << v;
        EXPECT_NEAR(p.y, c.positions[v].y, 1e-7) << "vertex " << v;
        EXPECT_NEAR(p.z, c.positions[v].z, 1e-7) << "vertex " << v;
      }
    }
    for (const auto& face : c.faces) EXPECT_EQ(Winding(m, face), c.winding);
    for (const auto& he : m.half_edges) {
      EXPECT_EQ(he.split_vertex, -2);
      EXPECT_EQ(he.split_edge, -2);
    }
  }
}

TEST(HalfEdgeSolids, SolidsByIndex) {
  // The index follows the number of faces, 4, 6, 8, 12, 20, so the vertex counts don't rise
  // steadily: the dodecahedron with 20 comes before the icosahedron with 12.
  const size_t vertices[] = {4, 8, 6, 20, 12};
  for (int i = 0; i < 5; ++i) {
    HalfEdgeMesh m;
    EXPECT_TRUE(m.MakeSolid(i)) << i;
    EXPECT_EQ(m.vertices.size(), vertices[i]) << i;
  }
  // An index just outside either end returns false and must leave the mesh as it was, here still
  // the cube with its 8 vertices.
  HalfEdgeMesh m;
  m.MakeCube();
  for (int bad : {-1, 5}) EXPECT_FALSE(m.MakeSolid(bad)) << bad;
  EXPECT_EQ(m.vertices.size(), 8u);
}

TEST(HalfEdgeSolids, IcosahedronEdgesHaveLengthOne) {
  HalfEdgeMesh m;
  m.MakeIcosahedron();
  // Twins lie side by side, so a step of two visits each edge once, and e and e + 1 start at its
  // two ends.
  for (size_t e = 0; e < m.half_edges.size(); e += 2) {
    const Vec3f d =
        m.vertices[m.half_edges[e].origin].position - m.vertices[m.half_edges[e + 1].origin].position;
    EXPECT_NEAR(d.Length(), 1, 1e-6);
  }
  // The vertex on the negative x axis keeps the tiny y of its computed position.
  EXPECT_FLOAT_EQ(m.vertices[8].position.y, 1.0417468e-16f);
}

// Compares all fields, with no tolerance in this function, since the same builder run twice should
// give the same mesh. The sizes come first because the loops index b by the length of a.
bool SameMesh(const HalfEdgeMesh& a, const HalfEdgeMesh& b) {
  if (a.vertices.size() != b.vertices.size() || a.half_edges.size() != b.half_edges.size() ||
      a.faces.size() != b.faces.size()) {
    return false;
  }
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const auto &u = a.vertices[i], &v = b.vertices[i];
    if (u.position != v.position || u.edge != v.edge || u.mark != v.mark) return false;
  }
  for (size_t i = 0; i < a.half_edges.size(); ++i) {
    const auto &u = a.half_edges[i], &v = b.half_edges[i];
    if (u.origin != v.origin || u.face != v.face || u.next != v.next || u.split_vertex != v.split_vertex ||
        u.split_edge != v.split_edge) {
      return false;
    }
  }
  for (size_t i = 0; i < a.faces.size(); ++i) {
    if (a.faces[i].edge != b.faces[i].edge) return false;
  }
  return true;
}

// Runs all 25 pairs of an earlier and a later solid, including each solid over itself.
TEST(HalfEdgeSolids, RebuildingLeavesNothingOfTheEarlierSolid) {
  const auto solids = Solids();
  for (const SolidCase& c : solids) {
    HalfEdgeMesh fresh;
    (fresh.*c.build)();
    for (const SolidCase& before : solids) {
      SCOPED_TRACE(std::string(before.name) + " then " + c.name);
      // Keeps the log lines of the subdivision out of the test's own output.
      testsupport::CaptureStreams cap;
      HalfEdgeMesh m;
      (m.*before.build)();
      HalfEdgeMesh sub;
      // Subdividing throws for faces that aren't triangles, so after the cube and the dodecahedron
      // sub is simply empty. For the others m, as the source, is left with split vertices filled
      // in, which the next builder has to clear as well.
      if (before.faces[0].size() == 3) sub.SubdivideFaces(m);  // a larger mesh first, with split fields set
      (m.*c.build)();
      (sub.*c.build)();
      (m.*c.build)();
      // By now m has also been built twice in a row as the same solid, so a builder that appended
      // to its own result would show up here.
      EXPECT_TRUE(SameMesh(m, fresh));
      EXPECT_TRUE(SameMesh(sub, fresh));
    }
  }
}

}  // namespace
