// Every record of the display lists scripts make.
// The list being recorded, what each list's replay draws, the memory each state's lists count and
// which lists a state made, deleted when it closes.
//
// OpenGL replays a list inside one call, and lists that call lists multiply their work, so a call of
// lists is priced before it starts by what its replay would draw (gldrawwork.h). The work is kept by
// list name (OpenGL's names are shared by every state), the memory by state.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "scripting/gl/gldrawwork.h"

// OpenGL runs no list called deeper than this in a replay.
constexpr int kMaxNesting = 64;

// What replaying lists draws. Where a primitive lands is not known before the replay: each may cover
// the viewport, the largest one set before or in the replay, widened by the largest point size or line
// width.
struct GlListCounts {
  // One per gl call recorded, plus each vertex an array draw, Rect or evaluator mesh makes, plus one per
  // kPixelsPerUnit pixels a recorded call reads or writes (images, pixel copies, bitmaps).
  int64_t units = 0;
  int64_t points = 0;
  int64_t primitives = 0;  // lines and polygons
  int64_t targets = 0;     // calls that may write the whole framebuffer: clears, accumulation, zoomed pixels
  double viewport_width = 0;
  double viewport_height = 0;
  double size = 0;       // the largest point size or line width set
  bool pops = false;     // a PopAttrib brings back what was pushed before the replay
  bool program = false;  // a program bound sets a point's size
};

// Counted for each call compiled into a display list, besides the tables, buffers and strings given.
constexpr size_t kGlListCallBytes = 64;
// Counted for each number of the tables a recorded call is given (a row of a table as its length).
constexpr size_t kGlListNumberBytes = 8;
// Counted for each display-list name the script makes (a GenLists range counts each of its names):
// what the driver keeps for one.
constexpr size_t kGlListNameBytes = 160;

// After glNewList and glEndList: the recording the script started or ended.
void GlListStarted(GLuint list, GLenum mode);
void GlListEnded();
// The list the script is recording, 0 when none (OpenGL takes no list 0), and whether the calls run
// while recorded (GL_COMPILE_AND_EXECUTE) or no list is recorded.
GLuint GlListRecorded();
bool GlListExecuting();
// What one recorded call draws beyond the call itself; nothing while no list is recorded.
void GlListAddWork(int64_t units);
void GlListAddDraw(int64_t points, int64_t primitives, int64_t targets);
// The work of a recorded call that reads or writes width x height pixels on every replay.
void GlListAddPixels(int64_t width, int64_t height);
// Recorded calls that change how large a primitive may draw.
void GlListNoteViewport(double width, double height);
void GlListNoteSize(double size);
void GlListNotePop();
void GlListNoteProgram();
// A CallList recorded into the list: the callee is priced when the list is called.
void GlListAddCall(GLuint list);
// Adds what replaying the list draws, as its nested calls stand now; a list the script did not record
// counts one unit. Counting stops once past kMaxFrameDrawWork units.
void GlListCount(GLuint list, GlListCounts* counts);
void GlListsDeleted(GLuint first, GLsizei range);
// Ends a list the script left recording when its call ended (by error or by the time limit): the
// program's own drawing would go into it.
void GlEndOpenList();

// A gl call (named fn) while a list is recorded: one unit of work, and kGlListCallBytes with the bytes
// of its arguments counted against the script's memory for the list, else the memory-limit error.
// May throw std::bad_alloc.
void GlListChargeCall(lua_State* L, const char* fn);

// Names are counted before OpenGL makes them, so that a refused charge leaves no list behind. Before
// NewList: counts a name that is no list yet and not the script's, true then. After it, with whether
// OpenGL records the list: a list recorded becomes the script's when charged, and what it counted
// before is given back (it is compiled again); a name charged for a list OpenGL refused is given back.
bool GlChargeNewList(lua_State* L, GLuint list);
void GlNoteNewList(lua_State* L, GLuint list, bool charged, bool started);
// Before GenLists: counts the range. After it: notes the range made, or gives the count back when
// OpenGL made none (first 0).
void GlChargeGenLists(lua_State* L, GLsizei range);
void GlNoteGenLists(lua_State* L, GLuint first, GLsizei range);
// Before DeleteLists: gives back what the lists counted and forgets the names of GenLists ranges
// inside [first, first + range), so the close does not delete them again.
void GlForgetLists(lua_State* L, GLuint first, GLsizei range);

// The state closes: deletes each list it made once and forgets their work; what they counted goes
// with the state's account.
void GlDeleteScriptLists(lua_State* L);
