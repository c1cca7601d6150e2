// GL error checking with a per-message repetition limit, and the exceptions of the GL layer.
#pragma once

#include <GL/glew.h>

#include <stdexcept>
#include <string>

class GLException : public std::runtime_error {
 public:
  GLException() : std::runtime_error("Uncaught opengl error.") {}
  ~GLException() override {}
};

// Writes "graphics_error: " and its message to the error stream when built.
class graphics_error : public std::runtime_error {
 public:
  explicit graphics_error(const std::string& message);
  ~graphics_error() override {}
};

// Set once rendering went wrong anywhere; never cleared, so the application can warn about the video card.
extern bool gl_failed;
// Gates the success lines of CheckGLError.
extern bool gl_log_success;

// GLU's text for a GL error code; GLU has none for codes it does not know, which get a text of their own.
std::string GLErrorText(GLenum error);

// Reads glGetError once and reports a failure on the error stream, each message at most 21 times.
GLenum CheckGLError(const std::string& where, bool log_success);
#if VELTRANE_TEST_SEAMS
// Forgets how often each message was reported (for tests that run again in one process).
void ResetGLErrorRepetitions();
#endif
void ThrowIfGLError(GLenum error);
GLenum CheckGLErrorThrow(const std::string& where, bool log_success);
