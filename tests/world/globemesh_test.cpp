/*
 * Builds the globe and checks that it is a closed triangle mesh of radius one: 5120 faces with
 * three sides, each side shared by two, give 7680 edges. BuildGlobeMesh fills the mesh that
 * GetGlobeMesh returns, so it has to run first.
 */
#include "world/globemesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/capture.h"

namespace {

TEST(GlobeMeshTest, IsAGeodesicUnitSphereOf2562Vertices) {
  testsupport::CaptureStreams quiet;
  BuildGlobeMesh();
  // Built twice, it is the same mesh: the arrays are emptied first.
  BuildGlobeMesh();
  const HalfEdgeMesh& globe = GetGlobeMesh();
  EXPECT_EQ(globe.vertices.size(), 2562u);
  EXPECT_EQ(globe.faces.size(), 5120u);
  EXPECT_EQ(globe.half_edges.size(), 2u * 7680u);
  for (const HalfEdgeMesh::Vertex& v : globe.vertices) {
    const double r = std::sqrt(double(v.position.x) * v.position.x + double(v.position.y) * v.position.y +
                               double(v.position.z) * v.position.z);
    ASSERT_NEAR(r, 1.0, 1e-5);
  }
  EXPECT_TRUE(globe.CheckConsistency());
  EXPECT_NE(quiet.Out().find(":SubdivideFaces) Vertices: 2562"), std::string::npos);
}

}  // namespace
