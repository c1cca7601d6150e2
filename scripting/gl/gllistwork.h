// The display lists scripts record, priced by the work their replay does. OpenGL replays a list
// inside one call that the script's time limit cannot end, and lists that call lists multiply their
// work, so a call that would replay more than kMaxListWork is refused before it starts.
#pragma once

#include <GL/glew.h>

#include <cstdint>

// Units of replay work: one per gl call recorded, plus each evaluator grid point and array vertex
// recorded, plus one per kPixelsPerUnit pixels a recorded call reads or writes (images, pixel
// copies, the accumulation buffer).
constexpr int64_t kMaxListWork = int64_t{1} << 22;
constexpr int64_t kPixelsPerUnit = 16;

// After glNewList and glEndList: the recording the script started or ended.
void GlListStarted(GLuint list, GLenum mode);
void GlListEnded();
// The list the script is recording, 0 when none (OpenGL takes no list 0), and whether the calls run
// while recorded (GL_COMPILE_AND_EXECUTE) or no list is recorded.
GLuint GlListRecorded();
bool GlListExecuting();
// Work of one recorded call beyond the call itself; nothing while no list is recorded.
void GlListAddWork(int64_t units);
// The work of a recorded call that reads or writes width x height pixels on every replay, and of
// one that covers the viewport.
void GlListAddPixels(int64_t width, int64_t height);
void GlListAddViewportPixels();
// A CallList recorded into the list: the callee is priced when the list is called.
void GlListAddCall(GLuint list);
// The work of replaying the list as its nested calls stand now; a list the script did not record
// counts one. Counting stops once past kMaxListWork.
int64_t GlListWork(GLuint list);
void GlListsDeleted(GLuint first, GLsizei range);
// Ends a list the script left recording when its call ended (by error or by the time limit): the
// program's own drawing would go into it.
void GlEndOpenList();
