// The gl table: the functions scripts call, their constants, and the clean-up of what they leave.
#include "scripting/gl/gltable.h"

#include <lua.hpp>
#include <new>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glarrays.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/glconstants.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/gl/gltexturememory.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// Pairs each script name with its C++ function. OpenGlTable walks the pairs and stores every
// function wrapped in CountedGlCall, so counting, list charging and the handling of failed
// allocations live in one place and a new call needs only a row here. The name doubles as the key
// in the table and as the function name in the wrapper's errors. The null pair ends the walk and
// must stay last.
const luaL_Reg kGlFunctions[] = {
    {"Accum", GlAccum},
    {"AlphaFunc", GlAlphaFunc},
    {"AreTexturesResident", GlAreTexturesResident},
    {"ArrayElement", GlArrayElement},
    {"Begin", GlBegin},
    {"BindTexture", GlBindTexture},
    {"Bitmap", GlBitmap},
    {"BitmapRaw", GlBitmapRaw},
    {"BlendFunc", GlBlendFunc},
    {"CallList", GlCallList},
    {"CallLists", GlCallLists},
    {"Clear", GlClear},
    {"ClearAccum", GlClearAccum},
    {"ClearColor", GlClearColor},
    {"ClearDepth", GlClearDepth},
    {"ClearIndex", GlClearIndex},
    {"ClearStencil", GlClearStencil},
    {"ClipPlane", GlClipPlane},
    {"Color", GlColor},
    {"ColorMask", GlColorMask},
    {"ColorMaterial", GlColorMaterial},
    {"ColorPointer", GlColorPointer},
    {"CopyPixels", GlCopyPixels},
    {"CopyTexImage", GlCopyTexImage},
    {"CopyTexSubImage", GlCopyTexSubImage},
    {"CullFace", GlCullFace},
    {"DeleteLists", GlDeleteLists},
    {"DeleteTextures", GlDeleteTextures},
    {"DepthFunc", GlDepthFunc},
    {"DepthMask", GlDepthMask},
    {"DepthRange", GlDepthRange},
    {"Disable", GlDisable},
    {"DisableClientState", GlDisableClientState},
    {"DrawArrays", GlDrawArrays},
    {"DrawBuffer", GlDrawBuffer},
    {"DrawElements", GlDrawElements},
    {"DrawPixels", GlDrawPixels},
    {"DrawPixelsRaw", GlDrawPixelsRaw},
    {"EdgeFlag", GlEdgeFlag},
    {"EdgeFlagPointer", GlEdgeFlagPointer},
    {"Enable", GlEnable},
    {"EnableClientState", GlEnableClientState},
    {"End", GlEnd},
    {"EndList", GlEndList},
    {"EvalCoord", GlEvalCoord},
    {"EvalMesh", GlEvalMesh},
    {"EvalPoint", GlEvalPoint},
    {"FeedbackBuffer", GlFeedbackBuffer},
    {"Finish", GlFinish},
    {"Flush", GlFlush},
    {"Fog", GlFog},
    {"FrontFace", GlFrontFace},
    {"Frustum", GlFrustum},
    {"GenLists", GlGenLists},
    {"GenTextures", GlGenTextures},
    {"Get", GlGet},
    {"GetArray", GlGetArray},
    {"GetConst", GlGetConst},
    {"GetClipPlane", GlGetClipPlane},
    {"GetError", GlGetError},
    {"GetLight", GlGetLight},
    {"GetMap", GlGetMap},
    {"GetMaterial", GlGetMaterial},
    {"GetPixelMap", GlGetPixelMap},
    {"GetPointer", GlGetPointer},
    {"GetPolygonStipple", GlGetPolygonStipple},
    {"GetString", GlGetString},
    {"GetTexEnv", GlGetTexEnv},
    {"GetTexGen", GlGetTexGen},
    {"GetTexImage", GlGetTexImage},
    {"GetTexImageRaw", GlGetTexImageRaw},
    {"GetTexLevelParameter", GlGetTexLevelParameter},
    {"GetTexParameter", GlGetTexParameter},
    {"Hint", GlHint},
    {"Index", GlIndex},
    {"IndexMask", GlIndexMask},
    {"IndexPointer", GlIndexPointer},
    {"InitNames", GlInitNames},
    {"IsEnabled", GlIsEnabled},
    {"IsList", GlIsList},
    {"IsTexture", GlIsTexture},
    {"Light", GlLight},
    {"LightModel", GlLightModel},
    {"LineStipple", GlLineStipple},
    {"LineWidth", GlLineWidth},
    {"ListBase", GlListBase},
    {"LoadIdentity", GlLoadIdentity},
    {"LoadMatrix", GlLoadMatrix},
    {"LoadName", GlLoadName},
    {"LogicOp", GlLogicOp},
    {"Map", GlMap},
    {"MapGrid", GlMapGrid},
    {"Material", GlMaterial},
    {"MatrixMode", GlMatrixMode},
    {"MultMatrix", GlMultMatrix},
    {"NewList", GlNewList},
    {"Normal", GlNormal},
    {"NormalPointer", GlNormalPointer},
    {"Ortho", GlOrtho},
    {"PassThrough", GlPassThrough},
    {"PixelMap", GlPixelMap},
    {"PixelStore", GlPixelStore},
    {"PixelTransfer", GlPixelTransfer},
    {"PixelZoom", GlPixelZoom},
    {"PointSize", GlPointSize},
    {"PolygonMode", GlPolygonMode},
    {"PolygonOffset", GlPolygonOffset},
    {"PolygonStipple", GlPolygonStipple},
    {"PopAttrib", GlPopAttrib},
    {"PopClientAttrib", GlPopClientAttrib},
    {"PopMatrix", GlPopMatrix},
    {"PopName", GlPopName},
    {"PrioritizeTextures", GlPrioritizeTextures},
    {"PushAttrib", GlPushAttrib},
    {"PushClientAttrib", GlPushClientAttrib},
    {"PushMatrix", GlPushMatrix},
    {"PushName", GlPushName},
    {"RasterPos", GlRasterPos},
    {"ReadBuffer", GlReadBuffer},
    {"ReadPixels", GlReadPixels},
    {"ReadPixelsRaw", GlReadPixelsRaw},
    {"Rect", GlRect},
    {"RenderMode", GlRenderMode},
    {"Rotate", GlRotate},
    {"Scale", GlScale},
    {"Scissor", GlScissor},
    {"SelectBuffer", GlSelectBuffer},
    {"ShadeModel", GlShadeModel},
    {"StencilFunc", GlStencilFunc},
    {"StencilMask", GlStencilMask},
    {"StencilOp", GlStencilOp},
    {"TexCoord", GlTexCoord},
    {"TexCoordPointer", GlTexCoordPointer},
    {"TexEnv", GlTexEnv},
    {"TexGen", GlTexGen},
    {"TexImage", GlTexImage},
    {"TexImage1D", GlTexImage1D},
    {"TexImage2D", GlTexImage2D},
    {"TexSubImage", GlTexSubImage},
    {"TexSubImage1D", GlTexSubImage1D},
    {"TexSubImage2D", GlTexSubImage2D},
    {"TexParameter", GlTexParameter},
    {"Translate", GlTranslate},
    {"Vertex", GlVertex},
    {"GetUniformLocation", GlGetUniformLocation},
    {"Uniform", GlUniform},
    {"UseProgram", GlUseProgram},
    {"VertexPointer", GlVertexPointer},
    {"Viewport", GlViewport},
    // The byte buffers of the raw calls.
    {"NewBuffer", GlNewBuffer},
    {nullptr, nullptr},
};

// With an empty list luaL_register still finds or creates the gl table and leaves it on the stack;
// the functions are added by hand because they need upvalues.
const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};

uint64_t gl_calls = 0;

// Calls the gl function in upvalue 1 (named in upvalue 2), counted; what it compiles into a display
// list is charged to the script's memory. No exception may reach Lua: a failed allocation raises
// "out of memory in call to function 'gl.<fn>'".
int CountedGlCall(lua_State* L) {
  // Counted before the arguments are looked at, so a call that raises counts too.
  ++gl_calls;
  const lua_CFunction call = lua_tocfunction(L, lua_upvalueindex(1));
  // The error is raised after the catch block has ended. Raising inside it could jump out of the
  // handler by longjmp and leave the caught exception undestroyed.
  bool failed = false;
  try {
    // Runs ahead of the call itself, and inside the try block so that a bad_alloc from the
    // charging is turned into the same Lua error.
    if (GlListRecorded()) GlListChargeCall(L, lua_tostring(L, lua_upvalueindex(2)));
    return call(L);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  return failed ? GlError(L, "out of memory in call", lua_tostring(L, lua_upvalueindex(2))) : 0;
}

// A Begin the script left open is the program's own End to close.
void EndOpenCalls() {
  // This hook is given no Lua state, so neither step can raise a script error or charge a script.
  GlNoteEnd();
  GlEndOpenList();
}

void FreeScriptGlObjects(lua_State* L) {
  // The account is looked up from the state, so this must run while the state is still usable.
  GlUncountKeptArrays(ScriptMemoryAccount(L));
  // Comes before the lists are deleted, so that none is still being compiled when
  // GlDeleteScriptLists runs.
  GlEndOpenList();
  GlDeleteScriptTextures(L);
  GlDeleteScriptLists(L);
}

}  // namespace

// Builds the table in three passes, functions, constants, then the version, each leaving the stack
// as it found it, so only the gl table remains on top.
void OpenGlTable(lua_State* L) {
  // Registered before the table is filled, so the clean-up is in place before a script can call
  // anything.
  RegisterScriptCleanup({EndOpenCalls, FreeScriptGlObjects, GlDrawFrameBegan});
  luaL_register(L, "gl", kNoFunctions);
  // For Clear the loop pushes GlClear and "Clear"; the closure takes both off as its upvalues 1
  // and 2, and setfield stores it as gl.Clear. Swapping the two pushes would break CountedGlCall,
  // which reads them by position.
  for (const luaL_Reg* f = kGlFunctions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_pushstring(L, f->name);
    lua_pushcclosure(L, CountedGlCall, 2);
    lua_setfield(L, -2, f->name);
  }
  // Constants share the table with the functions and are written later, so a constant named like a
  // function would replace it.
  for (size_t i = 0; i < kGlConstantCount; ++i) {
    lua_pushstring(L, kGlConstants[i].name);
    lua_pushnumber(L, kGlConstants[i].value);
    // With the key and value pushed, the table is third from the top; settable pops the two.
    lua_settable(L, -3);
  }
  lua_pushstring(L, "version");
  lua_pushstring(L, "1.3");
  lua_settable(L, -3);
}

uint64_t ScriptGlCalls() {
  // The total covers all states and only grows, so to learn whether one script called anything,
  // compare a reading from before its run with one from after.
  return gl_calls;
}
