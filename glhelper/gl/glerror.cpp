/*
 * Turns GL error codes into log lines and exceptions. CheckGLError fetches one error, counts its
 * message in a shared table and logs it while the count is low; CheckGLErrorThrow passes the
 * result to ThrowIfGLError, which records the failure and throws.
 */
#include "glhelper/gl/glerror.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <iomanip>
#include <map>
#include <sstream>

#include "utils/log.h"

bool gl_failed = false;
bool gl_log_success = true;

namespace {

// A failing per-frame call would otherwise flood the log.
constexpr int kMaxRepetitions = 20;

std::map<std::string, int>& RepetitionTable() {
  static std::map<std::string, int> table;
  return table;
}

}  // namespace

graphics_error::graphics_error(const std::string& message) : std::runtime_error(message) {
  utils::ErrLine("graphics_error: " + message);
}

std::string GLErrorText(GLenum error) {
  const GLubyte* text = gluErrorString(error);
  if (text) return reinterpret_cast<const char*>(text);
  std::ostringstream unknown;
  unknown << "unknown GL error 0x" << std::hex << error;
  return unknown.str();
}

GLenum CheckGLError(const std::string& where, bool log_success) {
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    std::string message = where + ": error " + GLErrorText(error);
    // n is the number of earlier reports: 0 to 19 log the message with that number, 20 logs the
    // closing notice, later ones stay silent. The message includes the place, so the same error
    // elsewhere has its own count.
    int n = RepetitionTable()[message]++;
    if (n < kMaxRepetitions) {
      std::ostringstream line;
      line << "[" << std::setw(2) << n << "]:" << message;
      utils::ErrLine(line.str());
    } else if (n == kMaxRepetitions) {
      utils::ErrLine(message + " (20 repetitions, not logging it anymore)");
    }
  } else if (gl_log_success && log_success) {
    utils::ErrLine(where + ": success");
  }
  return error;
}

#if VELTRANE_TEST_SEAMS
void ResetGLErrorRepetitions() {
  RepetitionTable().clear();
}
#endif

void ThrowIfGLError(GLenum error) {
  if (error == GL_NO_ERROR) return;
  // Set before the throw, so the mark stays even when the exception is caught.
  gl_failed = true;
  throw GLException();
}

GLenum CheckGLErrorThrow(const std::string& where, bool log_success) {
  GLenum error = CheckGLError(where, log_success);
  ThrowIfGLError(error);
  return error;
}
