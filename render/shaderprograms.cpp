#include "render/shaderprograms.h"

#include <map>
#include <memory>

ProgramObject* GetShaderProgram(const std::string& vertex_file, const std::string& fragment_file,
                                const std::string& geometry_file) {
  // Never destroyed: the programs die with the GL context, which outlives every caller.
  static auto* cache = new std::map<std::string, std::unique_ptr<ProgramObject>>();
  std::unique_ptr<ProgramObject>& program =
      (*cache)[vertex_file + "**" + fragment_file + "**" + geometry_file];
  if (!program) program = std::make_unique<ProgramObject>(vertex_file, fragment_file, geometry_file);
  return program.get();
}

ProgramObject* GetTestShader() {
  static ProgramObject* p = GetShaderProgram("$$data/test_v.glsl", "$$data/test_f.glsl", "");
  return p;
}

ProgramObject* GetBulletShader() {
  static ProgramObject* p = GetShaderProgram("$$data/bullet_v.glsl", "$$data/test_f.glsl", "");
  return p;
}

ProgramObject* GetBasicLineShader() {
  static ProgramObject* p = GetShaderProgram("$$data/basic_line_v.glsl", "$$data/basic_line_f.glsl", "");
  return p;
}

ProgramObject* GetAccelRingShader() {
  static ProgramObject* p = GetShaderProgram("$$data/accel_ring_v.glsl", "$$data/test_f.glsl", "");
  return p;
}

ProgramObject* GetTestAutocolorShader() {
  static ProgramObject* p =
      GetShaderProgram("$$data/test_autocolor_v.glsl", "$$data/test_autocolor_f.glsl", "");
  return p;
}
