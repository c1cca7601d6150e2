// GLSL shaders and programs built from shader files, and the count of shader failures.
#pragma once

#include <GL/glew.h>

#include <string>

// Shaders that failed to compile or read plus programs that failed to link.
extern int shader_failures;

void CountShaderFailure();
bool HaveShaderFailures();
void ResetShaderFailures();

// One shader compiled from a file named through the virtual folders; an empty name builds none.
class ShaderObject {
 public:
  ShaderObject(GLenum type, const std::string& file_name);
  ~ShaderObject();
  ShaderObject(const ShaderObject&) = delete;
  ShaderObject& operator=(const ShaderObject&) = delete;

  bool IsOk() const { return ok; }

  bool ok = false;
  GLuint id = 0;
  GLenum type;
  std::string source;

 private:
  bool ReadSource(const std::string& file_name);
};

// A vertex, a fragment and an optional geometry shader linked into one program; never rebuilt, so a
// failed program stays failed and its users skip it.
class ProgramObject {
 public:
  ProgramObject(const std::string& vertex_file, const std::string& fragment_file,
                const std::string& geometry_file);
  ~ProgramObject();
  ProgramObject(const ProgramObject&) = delete;
  ProgramObject& operator=(const ProgramObject&) = delete;

  bool IsOk() const { return ok; }

  bool ok = false;
  ShaderObject vertex;
  ShaderObject fragment;
  ShaderObject geometry;
  GLuint id = 0;
};
