/*
 * Builds shader programs on demand and hands out shared raw pointers that callers must not delete.
 * GetShaderProgram looks up a triple of file names in the map behind Cache, while each named
 * accessor holds its own static pointer made by Fixed. The two paths don't meet, so asking
 * GetShaderProgram for the files of a named accessor builds a second program.
 */
#include "render/shaderprograms.h"

#include <map>
#include <memory>
#include <tuple>

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

// Never destroyed: programs outlive every caller, also the globals destroyed at shut-down.
std::map<Key, std::unique_ptr<ProgramObject>>& Cache() {
  static auto* cache = new std::map<Key, std::unique_ptr<ProgramObject>>();
  return *cache;
}

// The program of one accessor, built once and never destroyed.
ProgramObject* Fixed(const char* vertex_file, const char* fragment_file) {
  return new ProgramObject(vertex_file, fragment_file, "");
}

}  // namespace

ProgramObject* GetShaderProgram(const std::string& vertex_file, const std::string& fragment_file,
                                const std::string& geometry_file) {
  // Keyed on the names themselves: joined text could make two triples meet.
  std::unique_ptr<ProgramObject>& program = Cache()[Key(vertex_file, fragment_file, geometry_file)];
  // The lookup has inserted an empty slot on a miss, so null marks a program not built yet. If the
  // constructor throws, the slot stays null and the next request tries again.
  if (!program) program = std::make_unique<ProgramObject>(vertex_file, fragment_file, geometry_file);
  return program.get();
}

ProgramObject* GetTestAutocolorShader() {
  // The initialiser runs on the first call, not at start-up, and later calls return the same
  // pointer; the accessors below work the same way.
  static ProgramObject* p = Fixed("$$data/test_autocolor_v.glsl", "$$data/test_autocolor_f.glsl");
  return p;
}

ProgramObject* GetFragpowerShader() {
  static ProgramObject* p = Fixed("$$data/fragpower_v.glsl", "$$data/fragpower_f.glsl");
  return p;
}

ProgramObject* GetBulletShader() {
  // test_f.glsl also serves the interpolated point, test and accel ring programs, so an edit to it
  // affects all four.
  static ProgramObject* p = Fixed("$$data/bullet_v.glsl", "$$data/test_f.glsl");
  return p;
}

ProgramObject* GetInterpolatedPointShader() {
  static ProgramObject* p = Fixed("$$data/interpolated_point_v.glsl", "$$data/test_f.glsl");
  return p;
}

ProgramObject* GetBasicLineShader() {
  static ProgramObject* p = Fixed("$$data/basic_line_v.glsl", "$$data/basic_line_f.glsl");
  return p;
}

ProgramObject* GetGuiDrawShader() {
  static ProgramObject* p = Fixed("$$data/guidraw_v.glsl", "$$data/guidraw_f.glsl");
  return p;
}

ProgramObject* GetFragpower2Shader() {
  static ProgramObject* p = Fixed("$$data/fragpower2_v.glsl", "$$data/fragpower2_f.glsl");
  return p;
}

ProgramObject* GetPlankpointShader() {
  static ProgramObject* p = Fixed("$$data/plankpoint_v.glsl", "$$data/plankpoint_f.glsl");
  return p;
}

ProgramObject* GetTestShader() {
  static ProgramObject* p = Fixed("$$data/test_v.glsl", "$$data/test_f.glsl");
  return p;
}

ProgramObject* GetAccelRingShader() {
  static ProgramObject* p = Fixed("$$data/accel_ring_v.glsl", "$$data/test_f.glsl");
  return p;
}

ProgramObject* GetBlur1Shader() {
  static ProgramObject* p = Fixed("$$data/blur1_v.glsl", "$$data/blur1_f.glsl");
  return p;
}

ProgramObject* GetBackgroundShader() {
  static ProgramObject* p = Fixed("$$data/background_v.glsl", "$$data/background_f.glsl");
  return p;
}
