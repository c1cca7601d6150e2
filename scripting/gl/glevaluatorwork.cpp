// The terms of an evaluated point, read from OpenGL's maps.
#include "scripting/gl/glevaluatorwork.h"

#include <GL/glew.h>

namespace {

// Both prices start from the fixed part of a point and add MapTerms over the table of its
// dimension: GlEvaluatorTerms takes the enabled maps at the orders OpenGL reports,
// GlWorstEvaluatorTerms every map at the largest order, without asking OpenGL.
constexpr GLenum kCurveMaps[] = {GL_MAP1_COLOR_4,         GL_MAP1_INDEX,           GL_MAP1_NORMAL,
                                 GL_MAP1_TEXTURE_COORD_1, GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_3,
                                 GL_MAP1_TEXTURE_COORD_4, GL_MAP1_VERTEX_3,        GL_MAP1_VERTEX_4};
constexpr GLenum kSurfaceMaps[] = {GL_MAP2_COLOR_4,         GL_MAP2_INDEX,           GL_MAP2_NORMAL,
                                   GL_MAP2_TEXTURE_COORD_1, GL_MAP2_TEXTURE_COORD_2, GL_MAP2_TEXTURE_COORD_3,
                                   GL_MAP2_TEXTURE_COORD_4, GL_MAP2_VERTEX_3,        GL_MAP2_VERTEX_4};
// Also bounds the walk of kSurfaceMaps, so both tables must keep the same length.
constexpr int kEvaluatorMaps = sizeof kCurveMaps / sizeof kCurveMaps[0];

bool IsVertexMap(GLenum map) {
  return map == GL_MAP2_VERTEX_3 || map == GL_MAP2_VERTEX_4;
}

// A map's terms at its orders (the second 1 for a curve); its derivatives' with automatic normals.
int64_t MapTerms(GLenum map, int64_t u, int64_t v, bool normals) {
  const int64_t terms = u * v;
  // Adding 7 rounds the eighth up: a 4 by 4 vertex map costs 16 terms, with normals 16 + (16 * 8 +
  // 7) / 8 = 32.
  return normals && IsVertexMap(map) ? terms + (terms * (u + v) + 7) / 8 : terms;
}

}  // namespace

int64_t GlEvaluatorTerms(int dimensions) {
  const GLenum* maps = dimensions == 1 ? kCurveMaps : kSurfaceMaps;
  const bool normals = dimensions == 2 && glIsEnabled(GL_AUTO_NORMAL);
  int64_t terms = kEvalPointTerms;
  for (int i = 0; i < kEvaluatorMaps; ++i) {
    if (!glIsEnabled(maps[i])) continue;
    // A curve map reports one order only.
    GLint order[2] = {0, 1};
    glGetMapiv(maps[i], GL_ORDER, order);
    terms += MapTerms(maps[i], order[0], dimensions == 1 ? 1 : order[1], normals);
  }
  return terms;
}

int64_t GlWorstEvaluatorTerms(int dimensions) {
  const GLenum* maps = dimensions == 1 ? kCurveMaps : kSurfaceMaps;
  const int64_t v = dimensions == 1 ? 1 : kGlMaxEvalOrder;
  int64_t terms = kEvalPointTerms;
  // A curve comes to 16 + 9 * 30 = 286 terms, a surface to 16 + 7 * 900 + 2 * 7650 = 21616.
  for (int i = 0; i < kEvaluatorMaps; ++i) terms += MapTerms(maps[i], kGlMaxEvalOrder, v, dimensions == 2);
  return terms;
}
