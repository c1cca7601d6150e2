/*
 * Hands out shader programs, each built by the first call that asks for it and shared by later
 * calls. GetShaderProgram looks its three names up in a map, while each fixed accessor keeps a
 * static holder of its own, filled through Fixed. The two ways share nothing, so asking
 * GetShaderProgram for an accessor's files builds a second program. Building makes GL calls, so a
 * first call needs a current GL context. Callers borrow the pointer and must not delete it.
 */
#include "glhelper/gl/shaderprograms.h"

#include <map>
#include <memory>
#include <tuple>

#include "glhelper/config/globalsmanager.h"

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

using ProgramCache = std::map<Key, std::unique_ptr<ProgramObject>>;

// The program of one accessor, built once.
ProgramObject* Fixed(const char* vertex_file, const char* fragment_file) {
  return new ProgramObject(vertex_file, fragment_file, "");
}

}  // namespace

ProgramObject* GetShaderProgram(const std::string& vertex_file, const std::string& fragment_file,
                                const std::string& geometry_file) {
  // Keyed on the names themselves: joined text could make two triples meet.
  static GlobalObjectHolder<ProgramCache> cache;
  // operator[] adds a null entry for names not seen before, and the reference lets the next line
  // fill it without a second lookup. The triples ("ab", "c", "") and ("a", "bc", "") stay apart
  // here, though both join to "abc". Names count as written, so two spellings of one path give two
  // programs.
  std::unique_ptr<ProgramObject>& program = (*cache.Get())[Key(vertex_file, fragment_file, geometry_file)];
  // Tests for the object, not for its ok flag, so callers still have to check IsOk.
  if (!program) program = std::make_unique<ProgramObject>(vertex_file, fragment_file, geometry_file);
  return program.get();
}

ProgramObject* GetTestAutocolorShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/test_autocolor_v.glsl", "$$data/test_autocolor_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetFragpowerShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/fragpower_v.glsl", "$$data/fragpower_f.glsl"); });
  return holder.Get();
}

// Names the same fragment file as GetTestShader, yet compiles its own copy, since each
// ProgramObject owns its shaders.
ProgramObject* GetBulletShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/bullet_v.glsl", "$$data/test_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetInterpolatedPointShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/interpolated_point_v.glsl", "$$data/test_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetBasicLineShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/basic_line_v.glsl", "$$data/basic_line_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetGuiDrawShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/guidraw_v.glsl", "$$data/guidraw_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetFragpower2Shader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/fragpower2_v.glsl", "$$data/fragpower2_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetPlankpointShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/plankpoint_v.glsl", "$$data/plankpoint_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetTestShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/test_v.glsl", "$$data/test_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetAccelRingShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/accel_ring_v.glsl", "$$data/test_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetBlur1Shader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/blur1_v.glsl", "$$data/blur1_f.glsl"); });
  return holder.Get();
}

ProgramObject* GetBackgroundShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return Fixed("$$data/background_v.glsl", "$$data/background_f.glsl"); });
  return holder.Get();
}
