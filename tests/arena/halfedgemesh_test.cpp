/*
 * Builds small meshes by hand and solids through the Make methods, then checks the links between
 * vertices, half-edges and faces. Twin half-edges sit next to each other in the array, so e ^ 1 is
 * the other direction of e, and a vertex's edge is one that arrives at it. The tests move upwards
 * from adding edge pairs to linking them, closing triangles, detecting broken meshes, subdividing
 * and deriving corner frames. Console output is captured, since the consistency check and the
 * subdivision report through it. Failed preconditions are expected as exceptions with one fixed
 * message.
 */
#include "arena/halfedgemesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

using math3::Vec3f;
using Builder = void (HalfEdgeMesh::*)();

// Regex for a log prefix: the digits stand for whatever source line logged the message, so the
// tests don't depend on it. The doubled backslashes make the parentheses literal.
constexpr const char* kLine = "\\([0-9]+:SubdivideFaces\\) ";

// +1 when the face's loop runs counter-clockwise seen from outside, -1 when clockwise.
int Winding(const HalfEdgeMesh& m, int face) {
  // The cross product of the first two sides gives the face normal, and the sum of the corners
  // points from the origin towards the face. A positive dot product therefore means the normal
  // points outwards. This works only for solids that surround the origin; a degenerate face with a
  // zero product counts as -1.
  const int e = m.faces.at(face).edge;
  const int e1 = m.half_edges.at(e).next;
  const int e2 = m.half_edges.at(e1).next;
  const Vec3f p0 = m.vertices.at(m.half_edges.at(e).origin).position;
  const Vec3f p1 = m.vertices.at(m.half_edges.at(e1).origin).position;
  const Vec3f p2 = m.vertices.at(m.half_edges.at(e2).origin).position;
  return Dot(Cross(p1 - p0, p2 - p0), p0 + p1 + p2) > 0 ? 1 : -1;
}

// Four vertices, no edges yet.
HalfEdgeMesh Corners() {
  HalfEdgeMesh m;
  // The corners lie on one line, which does no harm because the tests using them look at indices
  // and not at geometry. Edge -1 marks a vertex that no half-edge reaches yet.
  for (int i = 0; i < 4; ++i) m.vertices.push_back({{float(i), 0, 0}, -1, 0});
  return m;
}

// The returned index is the first half-edge of the pair, running from the first argument to the
// second; its twin follows directly. Links and face stay at -1 and the split fields at -2 until
// later steps fill them.
TEST(HalfEdgeMesh, AddEdgePairAppendsTwinsAndSetsTheVertexEdges) {
  HalfEdgeMesh m = Corners();
  EXPECT_EQ(m.AddEdgePair(0, 1), 0);
  EXPECT_EQ(m.AddEdgePair(2, 1), 2);
  ASSERT_EQ(m.half_edges.size(), 4u);
  EXPECT_EQ(m.half_edges[2].origin, 2);
  EXPECT_EQ(m.half_edges[3].origin, 1);
  for (const auto& he : m.half_edges) {
    EXPECT_EQ(he.face, -1);
    EXPECT_EQ(he.next, -1);
    EXPECT_EQ(he.split_vertex, -2);
    EXPECT_EQ(he.split_edge, -2);
  }
  EXPECT_EQ(m.vertices[0].edge, 1);  // 1 -> 0 arrives at 0
  EXPECT_EQ(m.vertices[1].edge, 2);  // the later pair wins: 2 -> 1
  EXPECT_EQ(m.vertices[2].edge, 3);

  // A fifth, lone half-edge makes the count odd. A pair added now would start at index 5, where 5
  // ^ 1 is 4 and no longer the twin, so the call has to refuse.
  m.half_edges.push_back({0, -1, -1, -2, -2});
  try {
    m.AddEdgePair(0, 2);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Custom my_assert failed");
  }
  EXPECT_THROW(Corners().AddEdgePair(0, 9), std::out_of_range);
}

// LinkEdges takes both indices by reference and may swap either for its twin, so that the first
// ends where the second starts. Callers can thus pass edges in any direction, but must go on with
// the changed indices.
TEST(HalfEdgeMesh, LinkEdgesOrientsBothEdgesHeadToTail) {
  struct Case {
    const char* name;
    int a0, a1, b0, b1;  // the two edges as added
    int p, q;            // the half-edges passed: 0 or 1 for the first pair, 2 or 3 for the second
    bool linked;
    int p_after, q_after;
  };
  // In same_start, half-edge 0 runs 1 -> 0 and half-edge 2 runs 1 -> 2. Turning the first gives 0
  // -> 1 -> 2, so p becomes 1, q stays 2, and half-edge 1 gets next = 2.
  const std::vector<Case> cases = {
      {"head_to_tail", 0, 1, 1, 2, 0, 2, true, 0, 2},
      {"same_start", 1, 0, 1, 2, 0, 2, true, 1, 2},
      {"p_starts_where_q_ends", 1, 2, 0, 1, 0, 2, true, 1, 3},
      {"same_end", 0, 1, 2, 1, 0, 2, true, 0, 3},
      {"given_by_twins", 0, 1, 1, 2, 1, 3, true, 0, 2},
      {"no_shared_vertex", 0, 1, 2, 3, 0, 2, false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HalfEdgeMesh m = Corners();
    m.AddEdgePair(c.a0, c.a1);
    m.AddEdgePair(c.b0, c.b1);
    const auto before = m.half_edges;
    int p = c.p, q = c.q;
    EXPECT_EQ(m.LinkEdges(p, q), c.linked);
    EXPECT_EQ(p, c.p_after);
    EXPECT_EQ(q, c.q_after);
    for (int e = 0; e < 4; ++e) {
      EXPECT_EQ(m.half_edges[e].origin, before[e].origin);
      // One link is set at most. The opposite direction stays unlinked because it belongs to the
      // loop of the neighbouring face, and a failed call leaves all four at -1.
      EXPECT_EQ(m.half_edges[e].next, c.linked && e == c.p_after ? c.q_after : -1) << "half-edge " << e;
    }
    if (c.linked) {
      // p now ends where q starts.
      EXPECT_EQ(m.half_edges[p ^ 1].origin, m.half_edges[q].origin);
    }
  }
}

TEST(HalfEdgeMesh, TriangleFacesLinkTheirLoopOrThrow) {
  HalfEdgeMesh m = Corners();
  // The pairs start at 0, 2 and 4. b runs 2 -> 1 and c runs 0 -> 2, so both have to be turned for
  // a loop that starts with a: 0, 3, 5 and back to 0.
  const int a = m.AddEdgePair(0, 1), b = m.AddEdgePair(2, 1), c = m.AddEdgePair(0, 2);
  EXPECT_EQ(m.AddTriangleFace(a, b, c), 0);
  // Loop 0 -> 1 -> 2 -> 0 from a; the other side as a second face, from a's twin.
  EXPECT_EQ(m.faces[0].edge, a);
  EXPECT_EQ(m.half_edges[a].next, b + 1);
  EXPECT_EQ(m.half_edges[b + 1].next, c + 1);
  EXPECT_EQ(m.half_edges[c + 1].next, a);
  // The second face takes the three half-edges that the first left over: 1 -> 0, 0 -> 2, 2 -> 1.
  // With both faces in place, each half-edge belongs to exactly one loop.
  EXPECT_EQ(m.AddTriangleFace(a + 1, c, b), 1);
  // Its edge is still -1, which is no half-edge that could arrive at it.
  m.vertices.pop_back();  // unused by the two faces
  testsupport::CaptureStreams cap;
  EXPECT_TRUE(m.CheckConsistency());
  EXPECT_EQ(cap.Out(), "");

  struct Bad {
    const char* name;
    std::function<void(HalfEdgeMesh&, int, int, int, int)> call;
  };
  // x, y and z would form the triangle 0 1 2, while w leads away to vertex 3. The first case joins
  // 0 -> 1 to 2 -> 3, which share no vertex; the second runs 0 -> 1 -> 2 -> 3 and cannot return to
  // 0.
  const std::vector<Bad> bad = {
      {"set_without_shared_vertex",
       [](HalfEdgeMesh& n, int x, int, int, int w) { n.SetTriangleFace(0, x, w, x); }},
      {"add_open_chain", [](HalfEdgeMesh& n, int x, int y, int, int w) { n.AddTriangleFace(x, y, w); }},
      {"add_with_a_repeated_edge",
       [](HalfEdgeMesh& n, int x, int y, int, int) { n.AddTriangleFace(x, y, y); }},
  };
  for (const Bad& t : bad) {
    SCOPED_TRACE(t.name);
    // A new mesh for each case, so that links set before one call throws can't influence the next.
    HalfEdgeMesh n = Corners();
    const int x = n.AddEdgePair(0, 1), y = n.AddEdgePair(1, 2), z = n.AddEdgePair(2, 0),
              w = n.AddEdgePair(2, 3);
    // SetTriangleFace fills an existing face, so face 0 must be there before the call.
    n.faces.push_back({x});
    try {
      t.call(n, x, y, z, w);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Custom my_assert failed");
    }
  }
}

// Two tetrahedra sharing vertex 0: every loop is sound, but vertex 0's fan reaches only the first one.
HalfEdgeMesh BowTie() {
  HalfEdgeMesh a;
  a.MakeTetrahedron();
  HalfEdgeMesh m = a;
  // Vertex 0 is shared, and vertices 1, 2, 3 of the second tetrahedron become 4, 5, 6, right
  // behind the first one's four.
  auto vertex = [](int v) { return v == 0 ? 0 : v + 3; };
  for (int v = 1; v < 4; ++v) {
    HalfEdgeMesh::Vertex copy = a.vertices[v];
    copy.edge += 12;
    m.vertices.push_back(copy);
  }
  // The first tetrahedron holds 12 half-edges and 4 faces, hence the offsets. The half-edge offset
  // must be even, or e ^ 1 would no longer lead to the twin.
  for (const auto& he : a.half_edges)
    m.half_edges.push_back({vertex(he.origin), he.face + 4, he.next + 12, -2, -2});
  for (const auto& f : a.faces) m.faces.push_back({f.edge + 12});
  return m;
}

// Each case starts from a sound mesh and breaks one link. The exact output shows that the check
// stops at the first fault and prints a single line for it.
TEST(HalfEdgeMesh, CheckConsistencyNamesTheFirstBrokenInvariant) {
  struct Case {
    const char* name;
    std::function<HalfEdgeMesh()> make;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"face_loop_with_foreign_edge",
       [] {
         HalfEdgeMesh m;
         m.MakeOctahedron();
         m.half_edges[m.half_edges[m.faces[2].edge].next].face = 5;
         return m;
       },
       "pass1:Face refers to edge that does not refer to face"},
      {"face_loop_that_never_closes",
       [] {
         // After the change the walk goes e0, e1, e2, e1, e2 and never meets e0 again. The test
         // can only finish if the check gives up on such a loop.
         HalfEdgeMesh m;
         m.MakeIcosahedron();
         // The loop of face 0 runs into the loop of its second half-edge's own cycle without its start.
         const int e0 = m.faces[0].edge, e1 = m.half_edges[e0].next, e2 = m.half_edges[e1].next;
         m.half_edges[e2].next = e1;
         return m;
       },
       "pass1:Face refers to edge that does not refer to face"},
      {"vertex_with_outgoing_edge",
       [] {
         HalfEdgeMesh m;
         m.MakeCube();
         // Flipping the lowest bit picks the twin, which leaves vertex 3 instead of arriving
         // there.
         m.vertices[3].edge ^= 1;
         return m;
       },
       "pass1:Vertex refers to edge that does not refer to vertex"},
      {"edge_outside_its_face_loop",
       [] {
         HalfEdgeMesh m;
         m.MakeTetrahedron();
         // AddEdgePair redirects the edges of both its vertices to the new pair. They are saved
         // and put back so that the vertices stay valid and only the later pass finds a fault.
         const int v0 = m.vertices[0].edge, v1 = m.vertices[1].edge;
         const int r = m.AddEdgePair(0, 1);
         m.vertices[0].edge = v0;
         m.vertices[1].edge = v1;
         // Both new half-edges name face 0, but no next link of that face leads to them.
         m.half_edges[r].face = m.half_edges[r + 1].face = 0;
         return m;
       },
       "pass2:Edge is not in face loop of face it refers to"},
      {"vertex_fan_split_in_two", BowTie, "pass2:Edge is not in vertex loop of vertex it refers to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HalfEdgeMesh m = c.make();
    testsupport::CaptureStreams cap;
    EXPECT_FALSE(m.CheckConsistency());
    EXPECT_EQ(cap.Out(), c.line + "\n");
  }
}

struct SubdivisionCase {
  const char* name;
  Builder build;
  int times;
  size_t vertices, faces, edges;
  int winding;
};

TEST(HalfEdgeMesh, SubdivisionSplitsTrianglesOntoTheUnitSphere) {
  // One subdivision adds a vertex for each edge, makes four faces of each and splits each edge in
  // two, with three more inside each old face. The tetrahedron with 4 vertices, 6 edges and 4
  // faces becomes 4 + 6 = 10, 2 * 6 + 3 * 4 = 24 and 16; the second round gives 10 + 24 = 34
  // vertices.
  const std::vector<SubdivisionCase> cases = {
      {"tetrahedron", &HalfEdgeMesh::MakeTetrahedron, 1, 10, 16, 24, -1},
      {"tetrahedron_twice", &HalfEdgeMesh::MakeTetrahedron, 2, 34, 64, 96, -1},
      {"octahedron", &HalfEdgeMesh::MakeOctahedron, 1, 18, 32, 48, 1},
      {"octahedron_twice", &HalfEdgeMesh::MakeOctahedron, 2, 66, 128, 192, 1},
      {"icosahedron", &HalfEdgeMesh::MakeIcosahedron, 1, 42, 80, 120, 1},
      {"icosahedron_twice", &HalfEdgeMesh::MakeIcosahedron, 2, 162, 320, 480, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HalfEdgeMesh a, b;
    (a.*c.build)();
    std::string out;
    for (int i = 0; i < c.times; ++i) {
      // A new capture in each round, so that out ends up with the log of the last round alone.
      testsupport::CaptureStreams cap;
      b.SubdivideFaces(a);
      // The result becomes the next source. In a second round b is the old source, so
      // SubdivideFaces also has to cope with a target that is already filled.
      std::swap(a, b);
      out = cap.Out();
    }
    const HalfEdgeMesh& m = a;
    EXPECT_THAT(out, ::testing::MatchesRegex(std::string(kLine) + "Vertices: " + std::to_string(c.vertices) +
                                             "\n" + kLine + "Faces: " + std::to_string(c.faces) + "\n" +
                                             kLine + "Edges: " + std::to_string(c.edges) + "\n"));
    ASSERT_EQ(m.vertices.size(), c.vertices);
    ASSERT_EQ(m.faces.size(), c.faces);
    ASSERT_EQ(m.half_edges.size(), 2 * c.edges);
    // Euler's formula for a closed surface without holes: V - E + F = 2, for example 10 - 24 + 16.
    EXPECT_EQ(static_cast<int>(c.vertices) - static_cast<int>(c.edges) + static_cast<int>(c.faces), 2);
    testsupport::CaptureStreams cap;
    EXPECT_TRUE(m.CheckConsistency());
    EXPECT_EQ(cap.Out(), "");
    for (const auto& v : m.vertices) EXPECT_NEAR(v.position.Length(), 1, 2e-7);
    for (size_t f = 0; f < m.faces.size(); ++f) EXPECT_EQ(Winding(m, static_cast<int>(f)), c.winding) << f;
    // The new mesh starts with unset split fields, ready to be subdivided again.
    for (const auto& he : m.half_edges) {
      EXPECT_EQ(he.split_vertex, -2);
      EXPECT_EQ(he.split_edge, -2);
    }
  }
}

TEST(HalfEdgeMesh, SubdividedFacesAreTheCentreAndCornerTriangles) {
  HalfEdgeMesh tetra, m;
  tetra.MakeTetrahedron();
  testsupport::CaptureStreams cap;
  m.SubdivideFaces(tetra);
  // Face 0 (corners 0 1 2) becomes its centre triangle; its corner triangles follow the old faces.
  auto corners = [&m](int f) {
    std::vector<int> c;
    int e = m.faces[f].edge;
    do {
      c.push_back(m.half_edges[e].origin);
      e = m.half_edges[e].next;
    } while (e != m.faces[f].edge);
    return c;
  };
  // The centre triangle starts at the midpoint of the old face's first side. Faces 1 to 3 are the
  // other old faces, so the corner triangles of face 0 begin at 4, each crossing its side shared
  // with the centre in the opposite direction.
  const int m01 = corners(0)[0], m12 = corners(0)[1], m20 = corners(0)[2];
  EXPECT_EQ(corners(4), (std::vector<int>{m12, m01, 1}));
  EXPECT_EQ(corners(5), (std::vector<int>{m20, m12, 2}));
  EXPECT_EQ(corners(6), (std::vector<int>{m01, m20, 0}));
  const Vec3f mid = (tetra.vertices[0].position + tetra.vertices[1].position).Normalized();
  EXPECT_NEAR(m.vertices[m01].position.x, mid.x, 1e-7);
  EXPECT_NEAR(m.vertices[m01].position.z, mid.z, 1e-7);
  // The source keeps the split vertices it handed out.
  EXPECT_EQ(tetra.half_edges[tetra.faces[0].edge].split_vertex, m01);
}

TEST(HalfEdgeMesh, SubdividingFacesThatAreNotTrianglesThrows) {
  // The faces here have four and five corners. Both messages are logged before the exception
  // leaves the call.
  for (Builder build : {&HalfEdgeMesh::MakeCube, &HalfEdgeMesh::MakeDodecahedron}) {
    HalfEdgeMesh source, m;
    (source.*build)();
    testsupport::CaptureStreams cap;
    try {
      m.SubdivideFaces(source);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Custom my_assert failed");
    }
    EXPECT_THAT(cap.Out(),
                ::testing::MatchesRegex(std::string(kLine) + "Trying to subdivide non triangle face!\n" +
                                        kLine + "Incorrect boundary length\n"));
  }
}

void ExpectOrthonormal(const FaceFrame& f) {
  // The nine floats are stored row by row, so column c sits at c, 3 + c and 6 + c.
  auto col = [&f](int c) { return Vec3f(f.m[c], f.m[3 + c], f.m[6 + c]); };
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(Dot(col(i), col(j)), i == j ? 1 : 0, 1e-6);
  }
  EXPECT_NEAR(Dot(Cross(col(0), col(1)), col(2)), 1, 1e-6);  // a rotation, not a reflection
}

TEST(HalfEdgeMesh, FaceTransformsGiveOneOrthonormalFramePerCorner) {
  struct Case {
    const char* name;
    Builder build;
    bool subdivide;
    size_t frames;
  };
  // One frame for each corner equals one for each half-edge: the cube has 6 * 4 = 24, the
  // subdivided icosahedron 80 * 3 = 240.
  const std::vector<Case> cases = {
      {"tetrahedron", &HalfEdgeMesh::MakeTetrahedron, false, 12},
      {"cube", &HalfEdgeMesh::MakeCube, false, 24},
      {"octahedron", &HalfEdgeMesh::MakeOctahedron, false, 24},
      {"dodecahedron", &HalfEdgeMesh::MakeDodecahedron, false, 60},
      {"icosahedron", &HalfEdgeMesh::MakeIcosahedron, false, 60},
      {"icosahedron_subdivided", &HalfEdgeMesh::MakeIcosahedron, true, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HalfEdgeMesh m;
    (m.*c.build)();
    if (c.subdivide) {
      testsupport::CaptureStreams cap;
      HalfEdgeMesh source = m;
      m.SubdivideFaces(source);
    }
    // The one element already present must survive, which is why the size is one larger and k
    // starts at 1.
    std::vector<FaceFrame> frames(1);  // appended to
    m.GetFaceTransforms(frames);
    ASSERT_EQ(frames.size(), c.frames + 1);
    size_t k = 1;
    for (const auto& face : m.faces) {
      int e = face.edge;
      do {
        // Frames come in face order and, within a face, in loop order from its stored edge. This
        // walk has to repeat that order exactly to pair each frame with its corner.
        const FaceFrame& f = frames[k++];
        ExpectOrthonormal(f);
        const Vec3f corner = m.vertices[m.half_edges[e].origin].position.Normalized();
        EXPECT_NEAR(f.m[0], corner.x, 1e-6);
        EXPECT_NEAR(f.m[3], corner.y, 1e-6);
        EXPECT_NEAR(f.m[6], corner.z, 1e-6);
        // The second column is normal to the plane of the origin and the corner's edge.
        const Vec3f next = m.vertices[m.half_edges[e ^ 1].origin].position;
        EXPECT_NEAR(Dot(Vec3f(f.m[1], f.m[4], f.m[7]), next), 0, 1e-6);
        e = m.half_edges[e].next;
      } while (e != face.edge);
    }
  }
}

}  // namespace
