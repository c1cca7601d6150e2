// The drawing scripts queue in one of the program's frames, priced by what the renderer will do, under
// one bound a frame.
//
// OpenGL draws what a call queues after the call returns (a software renderer on threads of its own, at
// the buffer swap), where no time limit ends it, and a display list replays inside one call. So every
// call that draws is priced before OpenGL gets it: one unit per vertex and per call a display list
// replays, and kCoveredPixelPrice per kPixelsPerUnit pixels its primitives, images and clears may cover
// (glprimitives.h). A call whose price would take the frame's drawing past kMaxFrameDrawWork is refused
// with a Lua error, before any work; so once a frame's drawing has used the bound, the rest of its
// drawing is refused too. The work starts again at each frame (BeginScriptFrame); where no frames run
// (a state used without the main loop) the bound holds until the next frame.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

// The account is kept in pixels of 60 ns of CPU, kPixelsPerUnit a unit: a frame's whole bound of any
// drawing takes at most about a second of CPU on llvmpipe (bench/drawwork_bench).
constexpr int64_t kMaxFrameDrawWork = int64_t{1} << 20;
constexpr int64_t kPixelsPerUnit = 16;
// Each pixel a primitive, image or clear may cover: llvmpipe draws one in the costliest state a script
// can set (a large float texture read across between two levels, blended, smoothed and stencilled) in up
// to about 180 ns on one raster thread of a busy machine.
constexpr double kCoveredPixelPrice = 3;

// The work a call does itself (converting, compressing, evaluating, encoding) joins the same account,
// priced in its pixels by the worst cost per item measured on llvmpipe beside busy processes
// (bench/callwork_bench), at 60 ns a pixel: a frame's whole bound of any of it takes at most about a
// second of CPU.
// Each pixel DrawPixels, CopyPixels or Bitmap converts, besides the pixels it covers.
constexpr double kTransferPixelPrice = 3;
// Each pixel ReadPixels or GetTexImage converts.
constexpr double kReadPixelPrice = 1;
// Each byte of a texel a texture image call copies as it is given (unsigned bytes of a format the internal
// format keeps, with no pixel transfer operation), each texel it converts or compresses otherwise, and
// each texel of the level whose mipmaps it generates (GENERATE_MIPMAP).
constexpr double kCopiedTexelBytePrice = 1.0 / 32;
constexpr double kTexelPrice = 3;
constexpr double kMipmapTexelPrice = 3;
// Each pixel of an image the PNG writer encodes inside a call.
constexpr double kEncodedPixelPrice = 8;
// Terms of an evaluated point (glevaluatorwork.h) a pixel of the account pays for.
constexpr double kEvalTermsPerPixel = 3;

// At the start of each of the program's frames.
void GlDrawFrameBegan();
// Units the frame's drawing has left.
double GlDrawWorkLeft();
// Charges pixels of work a call of the script API does inside the call (the name it is known by), or
// raises "<call> : a frame draws at most 1048576 units of work, and this call needs more than the <left>
// left".
void GlChargeFrameWork(lua_State* L, double pixels, const char* call);
// Whether a charge of that many pixels fits what the frame has left.
bool GlFrameWorkFits(double pixels);
// Gives back pixels a call was charged and did not work for: it failed before its work.
void GlRefundFrameWork(double pixels);

// Each call below notes what it draws for the list being recorded and, when OpenGL runs the call, charges
// it to the frame or raises "gl.<fn> : a frame draws at most 1048576 units of work, and this call needs
// more than the <left> left" (the temporary arrays released first).

// Begin and End. Each vertex between them (Vertex, ArrayElement, EvalCoord, EvalPoint) is priced with
// the primitives it completes before OpenGL gets it; a vertex of unknown place (GlWindowVertex) may
// cover the whole viewport. Recorded into a display list, they are priced at its replays.
void GlDrawBegin(lua_State* L, GLenum mode, const char* fn);
void GlDrawVertex(lua_State* L, const double* v, int n, const char* fn);
void GlDrawArrayVertex(lua_State* L, size_t index, const char* fn);
void GlDrawUnplacedVertex(lua_State* L, const char* fn);
void GlDrawEnd(lua_State* L, const char* fn);
// Rect's four corners (x1, y1, x2, y2).
void GlDrawRect(lua_State* L, const double* corners, const char* fn);
// An array draw of count vertices from first, or of the indices given.
void GlDrawArrays(lua_State* L, GLenum mode, GLint first, size_t count, const GLuint* indices,
                  const char* fn);
// An evaluator mesh of that many grid points of a curve or surface (dimensions 1 or 2), evaluated that
// many times, drawn as points, lines and polygons. Recorded, each evaluation is priced at the most
// (glevaluatorwork.h).
void GlDrawMesh(lua_State* L, int dimensions, int64_t grid_points, int64_t evaluations, int64_t points,
                int64_t primitives, const char* fn);
// The evaluation of EvalCoord or EvalPoint at the most a point can take, besides its vertex.
void GlDrawEvaluated(lua_State* L, int dimensions, const char* fn);
// A call that writes width x height pixels it converts (images, pixel copies, bitmaps); zoomed when the
// pixel zoom scales what it writes.
void GlDrawPixels(lua_State* L, int64_t width, int64_t height, bool zoomed, const char* fn);
// A call that converts that many pixels it reads back (ReadPixels, GetTexImage); OpenGL runs it at once,
// a list recording or not.
void GlDrawRead(lua_State* L, double pixels, const char* fn);
// A texture image call whose texels cost that many pixels into a level of level_texels; mipmaps: the
// texture generates its mipmaps from it. Recorded, its replays pay the mipmaps whatever the texture
// does then.
void GlDrawTexture(lua_State* L, double pixels, double level_texels, bool mipmaps, const char* fn);
// A call that writes the whole framebuffer, or the scissor box (Clear, Accum).
void GlDrawTarget(lua_State* L, const char* fn);
// A call of display lists, named from base: what their replays do as they stand now (gllistreplay.h).
// Refused inside Begin and End, where the vertices they hold would join primitives priced without them.
void GlDrawLists(lua_State* L, const GLuint* lists, size_t count, GLuint base, const char* fn);
