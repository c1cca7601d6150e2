// Every record of the display lists scripts make.
// The list being recorded, what each list records for pricing its replays, the memory each state's lists
// count and which lists a state made, deleted when it closes.
//
// OpenGL replays a list inside one call, and lists that call lists multiply their work, so a call of
// lists is priced before it starts by what its replay would draw (gllistreplay.h). The content is kept
// by list name (OpenGL's names are shared by every state), the memory by state.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "scripting/gl/gldrawwork.h"
#include "scripting/gl/gllistcontent.h"

// OpenGL runs no list called deeper than this in a replay.
constexpr int kMaxNesting = 64;

// Counted for each call compiled into a display list, besides the tables, buffers and strings given.
constexpr size_t kGlListCallBytes = 64;
// Counted for each number of the tables a recorded call is given (a row of a table as its length), and
// for each number the list keeps to price its replays.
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
void GlListAddTarget();
// The work of a recorded call worth that many pixels on every replay (kPixelsPerUnit a unit).
void GlListAddPixels(double pixels);
// What a recorded call adds to the list's content. First GlListKeep: false while no list is recorded;
// else it counts kGlListNumberBytes for each number the call keeps against the script's memory, or
// raises the memory-limit error naming fn, and makes room for the call (it may throw std::bad_alloc).
// The adds then take no memory: a call that OpenGL does not get (refused between the two) is not added.
bool GlListKeep(lua_State* L, size_t numbers, const char* fn);
void GlListAdd(const GlListOp& op, const double* numbers, size_t count);
// Both for a call whose place in the list is all it adds: a matrix, viewport or size change, a
// PushAttrib or PopAttrib, a program, a CallList.
void GlListAddCall(lua_State* L, GlListOpKind kind, GLenum value, const double* numbers, size_t count,
                   const char* fn);
// A vertex of n numbers joins the run of vertices the list ends with, or starts one; null: its place is
// not known. The numbers it keeps.
size_t GlListVertexNumbers(const double* v, int n);
void GlListAddVertex(const double* v, int n);
// An array draw of count vertices from first, or at the indices (data null: places not known).
size_t GlListDrawNumbers(const double* data, int components, size_t count);
void GlListAddDraw(GLenum mode, const double* data, int components, GLint first, const GLuint* indices,
                   size_t count);
// What the list recorded, as it stands now; null for a list the script did not record.
const GlListContent* GlListContentOf(GLuint list);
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
