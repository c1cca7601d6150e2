#include "world/globemesh.h"

#include "glhelper/config/globalsmanager.h"

namespace {

constexpr int kGlobeSubdivisions = 4;

}  // namespace

HalfEdgeMesh& GetGlobeMesh() {
  static GlobalObjectHolder<HalfEdgeMesh> holder;
  return *holder.Get();
}

void BuildGlobeMesh() {
  HalfEdgeMesh& globe = GetGlobeMesh();
  globe.vertices.clear();
  globe.half_edges.clear();
  globe.faces.clear();
  globe.vertices.reserve(12);
  globe.half_edges.reserve(60);
  globe.faces.reserve(20);
  globe.MakeIcosahedron();
  for (int i = 0; i < kGlobeSubdivisions; ++i) {
    // Subdivision writes its scratch fields into the source, so each pass starts from a copy.
    HalfEdgeMesh source = globe;
    globe.SubdivideFaces(source);
  }
}
