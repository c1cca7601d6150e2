// What render targets and the images scripts save or render cost against the script's memory limit.
// The prices, the charge of one image, and the count each living render target keeps until it goes.
#pragma once

#include <cstddef>

#include "scripting/gl/gltexturememory.h"

struct lua_State;

// The largest side of a render target or image a script makes or renders.
constexpr int kMaxScriptImageSide = 8192;
// Counted against the script's memory limit for each pixel: of its render targets (a colour texel of
// the largest format and depth), of an image it saves (the pixels written), and of an image the script
// API renders (the scene's render targets with their glow and the pixels written).
constexpr size_t kFramebufferPixelBytes = kGlTexelBytes + 4;
constexpr size_t kSavedPixelBytes = 3;
constexpr size_t kRenderPixelBytes = 64;
// Counted besides the pixels for each render target or image: what its GL objects take when empty.
constexpr size_t kScriptImageBytes = 16 * 1024;

// The work price of each pixel of a render target a script makes or resizes: llvmpipe makes its colour
// texture and depth buffer (up to 13 ns a pixel beside busy processes, bench/callwork_bench).
constexpr double kFramebufferPixelPrice = 0.5;
// The work price of each pixel of an image the script API renders and saves (RenderImage,
// RenderScreenshot): the scene's passes at its size and the PNG writer, in pixels of the frame's work
// account (gldrawwork.h; a saved render target's pixel costs kEncodedPixelPrice).
constexpr double kRenderedPixelPrice = 16;
// Besides, each such image draws the scene once whatever its size (up to 0.22 s of CPU in a shipped
// level beside busy processes): a quarter of the frame's work.
constexpr double kRenderedImagePrice = 4194304;
// Pixels of one image a script renders or saves: the PNG writer encodes it inside one call that the
// script's time limit cannot end.
constexpr double kMaxScriptImagePixels = 1 << 24;

// Counts kScriptImageBytes and width x height pixels of pixel_bytes against the script's memory limit
// for the call fn, then charges the frame's work account the work's pixels (gldrawwork.h); raises "<fn> :
// width and height must lie between 0 and 8192", "<fn> : memory limit exceeded" or "<fn> : a frame draws
// at most 1048576 units of work, ..." (the memory given back) instead. Gives the bytes counted, given back
// by RefundScriptMemory; the work goes back with GlRefundFrameWork when the call fails before its work.
size_t ChargeScriptImage(lua_State* L, double width, double height, size_t pixel_bytes, double work,
                         const char* fn);
// The work of width x height whole pixels at that price each.
double ScriptImageWork(double width, double height, double work_price);
// The same for an image the PNG writer will write, first refusing one of more than
// kMaxScriptImagePixels with "<fn> : an image holds at most 16777216 pixels, not W x H".
size_t ChargeWrittenImage(lua_State* L, double width, double height, size_t pixel_bytes, double work,
                          const char* fn);

// The bytes the native render target counts from now on (made or resized); what it counted before is
// given back.
void CountScriptFramebuffer(lua_State* L, void* native, size_t bytes);
// Gives back what the native render target counted; when it is deleted.
void UncountScriptFramebuffer(lua_State* L, void* native);
