/*
 * Compiles shader files and links them into programs, writing the outcome to the log and keeping
 * one failure count for the whole process. A ProgramObject builds its three ShaderObjects first
 * and links only when the ones it needs are ok. A failure throws nothing and just leaves ok false;
 * id can still be non-zero then, so users must test ok. Building and destroying make GL calls and
 * need a current context.
 */
#include "glhelper/gl/shaders.h"

#include "glhelper/config/vfs.h"
#include "utils/log.h"
#include "utils/regularfile.h"

// A failed shader is not counted again for its program, which gives up before linking: one missing
// vertex file adds 1.
int shader_failures = 0;

void CountShaderFailure() {
  ++shader_failures;
}

bool HaveShaderFailures() {
  return shader_failures != 0;
}

void ResetShaderFailures() {
  shader_failures = 0;
}

namespace {

// The driver's log for a shader or a program, written only when it says something.
void WriteInfoLog(GLuint id, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
  }
  // GL's length includes the closing null, so 1 means an empty log. The written count leaves it
  // out: "abc" gives length 4, cut back to 3 below.
  if (length <= 1) return;
  std::string log(static_cast<size_t>(length), ' ');
  GLsizei written = 0;
  if (program) {
    glGetProgramInfoLog(id, length, &written, &log[0]);
  } else {
    glGetShaderInfoLog(id, length, &written, &log[0]);
  }
  log.resize(static_cast<size_t>(written));
  utils::OutLine("Log:\n" + log);
}

}  // namespace

ShaderObject::ShaderObject(GLenum shader_type, const std::string& file_name) : type(shader_type) {
  // No name is no failure: ok stays false and id 0, but nothing is counted.
  if (file_name.empty()) return;
  if (!ReadSource(file_name)) {
    // Compiling the empty text instead would hide the missing file behind a compiler message.
    utils::OutLine("Shader '" + file_name + "' could not be read");
    CountShaderFailure();
    return;
  }
  // Clears an error left by earlier calls, which the check below would take for glCreateShader's.
  glGetError();
  id = glCreateShader ? glCreateShader(shader_type) : 0;
  if (glGetError() != GL_NO_ERROR || id == 0) {
    id = 0;
    utils::OutLine("glCreateShader failed. Wow.");
    return;
  }
  const GLchar* text = source.c_str();
  glShaderSource(id, 1, &text, nullptr);
  glCompileShader(id);
  GLint compiled = GL_FALSE;
  glGetShaderiv(id, GL_COMPILE_STATUS, &compiled);
  WriteInfoLog(id, false);
  if (compiled) {
    utils::ErrLine("Shader '" + file_name + "' compiled successfully");
    ok = true;
  } else {
    utils::OutLine("Shader '" + file_name + "' compile failed");
    CountShaderFailure();
  }
}

ShaderObject::~ShaderObject() {
  if (id != 0) glDeleteShader(id);
}

// The file's text with one more line feed at its end. Only a regular file is read (a pipe would block
// for good), up to a shader's size.
bool ShaderObject::ReadSource(const std::string& file_name) {
  std::string why;
  if (!utils::ReadRegularFile(GetVFS()->Translate(file_name), utils::kShaderFileLimit, &source, &why)) {
    return false;
  }
  source += '\n';
  return true;
}

ProgramObject::ProgramObject(const std::string& vertex_file, const std::string& fragment_file,
                             const std::string& geometry_file)
    : vertex(GL_VERTEX_SHADER, vertex_file),
      fragment(GL_FRAGMENT_SHADER, fragment_file),
      geometry(GL_GEOMETRY_SHADER_EXT, geometry_file) {
  bool with_geometry = !geometry_file.empty();
  // A geometry shader without a file has ok false too, so its flag matters only when one was
  // named.
  if (!vertex.ok || !fragment.ok || (with_geometry && !geometry.ok)) return;
  glGetError();
  id = glCreateProgram();
  if (glGetError() != GL_NO_ERROR || id == 0) {
    id = 0;
    utils::OutLine("glCreateProgram failed. Wow.");
    return;
  }
  glAttachShader(id, vertex.id);
  glAttachShader(id, fragment.id);
  if (with_geometry) glAttachShader(id, geometry.id);
  glLinkProgram(id);
  GLint linked = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &linked);
  WriteInfoLog(id, true);
  if (linked) {
    utils::ErrLine("Program linked successfully.");
    ok = true;
  } else {
    CountShaderFailure();
    utils::OutLine("Link failed");
  }
}

ProgramObject::~ProgramObject() {
  // Runs before the shader members are destroyed, so the program is deleted first and their own
  // deletes follow.
  if (id != 0) glDeleteProgram(id);
}
