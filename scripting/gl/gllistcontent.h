// What a display list records for pricing its replays: its work, and in order the calls that draw or
// change where and how large primitives draw.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

enum class GlListOpKind : uint8_t {
  kBegin,  // value: the mode
  kEnd,
  kVertices,    // a run of count vertices of `components` numbers
  kDraw,        // an array draw of mode `value`: count vertices of `components` numbers (0: places not known)
  kRect,        // 4 numbers: the corners
  kMesh,        // an evaluator mesh, places not known: 2 numbers, its points and other primitives
  kMatrixMode,  // value: the mode
  kLoadIdentity,
  kMatrixCall,  // value: the GlMatrixCall, with its numbers
  kPushMatrix,
  kPopMatrix,
  kViewport,    // 4 numbers
  kPushAttrib,  // value: the mask
  kPopAttrib,
  kPointSize,    // 1 number
  kLineWidth,    // 1 number
  kPolygonMode,  // value: the face, 1 number: the mode
  kUseProgram,   // value: the program
  kCallList,     // value: the list
};

struct GlListOp {
  GlListOpKind kind;
  uint8_t components = 0;
  GLenum value = 0;
  uint32_t at = 0;  // its first number
  uint32_t count = 0;
};

// A run's or a draw's numbers start with the largest size of each coordinate (x, y, z, w) of its
// vertices, then the vertices.
constexpr int kGlRunBoundNumbers = 4;

struct GlListContent {
  // One per gl call recorded, plus each vertex an array draw, Rect or evaluator mesh makes, plus one per
  // kPixelsPerUnit pixels a recorded call reads or writes (images, pixel copies, bitmaps).
  int64_t units = 0;
  int64_t targets = 0;  // calls that may write the whole framebuffer: clears, accumulation, zoomed pixels
  std::vector<GlListOp> ops;
  std::vector<double> numbers;
};
