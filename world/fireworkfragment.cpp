/*
 * Burns a point down one step at a time, throws sparks out behind it and hands its children to the
 * world at the end. Update keeps old_pos one step behind pos, and Draw3D blends the two by the
 * view's weight. lifetime decides both the end and the brightness.
 */
#include "world/fireworkfragment.h"

#include <GL/glew.h>

#include <stdexcept>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "utils/colorramp.h"
#include "world/objectview.h"
#include "world/world.h"
#include "world/worldrandom.h"

namespace {

constexpr int kTrailSparks = 10;
constexpr int kTrailSparkSteps = 180;

}  // namespace

void FireworkFragment::Update(World* world, double dt) {
  lifetime = static_cast<float>(lifetime - dt);
  if (!alive) return;
  if (lifetime <= 0) {
    alive = false;
    const math3::Vec3<double> here{math3::Vec3<float>(pos)};
    for (const PGameObject& child : children) {
      // Both positions are set, so a child drawn before its first Update does not slide in from
      // elsewhere.
      if (!child) throw std::runtime_error("Custom my_assert failed");
      child->pos = child->old_pos = here;
      world->objects->Add(child);
    }
    children.clear();
    return;
  }
  old_pos = pos;
  pos += math3::Vec3<double>(vel) * dt;
  MT19937& random = SecondRandomGenerator();
  for (int i = 0; i < kTrailSparks; ++i) {
    // Runs from -1 at i = 0 to -2 at i = 9: sparks leave backwards at one to two times the
    // fragment's speed.
    const float m = -1.0f - static_cast<float>(i) / 9.0f;
    const math3::Vec3<float> b = vel * m;
    const math3::Vec3<float> r = RandomUnitVector(random) * 0.0005f;
    const math3::Color<float> color = ColorRamp(i / 9.0) * (100.0f * lifetime);
    world->sparks->Add(math3::Vec3<float>(pos), b + Cross(r, b), color, kTrailSparkSteps);
  }
}

void FireworkFragment::Draw3D(ObjectView* drawer) {
  ProgramObject* program = GetTestShader();
  if (!program->IsOk()) return;
  glUseProgram(program->id);
  GLColorRGBE(BlackbodyColor(10000) * (2000.0f * lifetime));
  const double t = drawer->interp_weight;
  const math3::Vec3<double> at = old_pos + (pos - old_pos) * t;
  glBegin(GL_POINTS);
  glVertex3d(at.x, at.y, at.z);
  glEnd();
}
