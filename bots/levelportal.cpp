/*
 * Switches level and music when the player passes through a disc, and draws that disc. Each update
 * advances the fade and compares the player's side of the disc before and after the step; a
 * crossing only writes global settings. Drawing enters the portal's scaled frame, feeds the view's
 * clock and the fade to a shader, then pops the matrix and leaves no program in use. The arrival
 * object shares none of this and ends in its first update.
 */
#include "bots/levelportal.h"

#include <GL/glew.h>

#include "bots/hexmesh.h"
#include "bots/objectpattern.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "settings/settings.h"
#include "utils/colorramp.h"
#include "utils/quaternion.h"
#include "world/datamember.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/player.h"
#include "world/scorekeeper.h"
#include "world/world.h"

GAME_OBJECT_CLASS_VALUES(LevelPortal);
GAME_OBJECT_CLASS_VALUES(LevelPortal2);
GAME_OBJECT_CLASS_VALUES(LevelPortalExit);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// Acts on the program in use, so glUseProgram(program) must come first; GL ignores a name the
// program lacks.
void SetPortalUniform(GLuint program, const char* name, float value) {
  glUniform1f(glGetUniformLocation(program, name), value);
}

// Pushes the model-view matrix and enters the portal's frame scaled by its size.
void PushPortalFrame(const LevelPortal& portal, const ObjectView& drawer) {
  // The caller owes the matching glPopMatrix.
  glPushMatrix();
  MultMatrixPosOri(portal.GetDrawPose(&drawer));
  glScalef(portal.size, portal.size, portal.size);
}

}  // namespace

ProgramObject* GetLevelPortalShader() {
  static ProgramObject* const program =
      GetShaderProgram("$$data/levelportal_v.glsl", "$$data/test_f.glsl", "");
  return program;
}

ProgramObject* GetLevelPortal2Shader() {
  static ProgramObject* const program =
      GetShaderProgram("$$data/levelportal2_v.glsl", "$$data/basic_line_f.glsl", "");
  return program;
}

double LevelPortal::AnimationTime(const ObjectView& drawer) const {
  // A frame_time of 2500000 with time_delta 1 gives 3.5 seconds.
  return static_cast<double>(drawer.frame_time) * 1e-6 + time_delta;
}

void LevelPortal::Update(World* world, double dt) {
  time += dt;
  // The tiny addend avoids a division by zero: with fade_in_time 0 a positive dt gives a huge
  // quotient, which the clamp cuts to 1. With fade_in_time 2 and dt 0.01 the fade grows by 0.005 a
  // step.
  float f = static_cast<float>(fade + dt / (fade_in_time + 1e-10));
  // The negated comparison also turns a NaN into 0.
  if (!(f >= 0)) f = 0;
  if (f > 1) f = 1;
  fade = f;
  old_pos = pos;
  old_orientation = orientation;

  Player* player = world->player.get();
  if (!player) return;
  const math3::Matrix3<float> r = math3::QuaternionToMatrix3(orientation);
  // The disc's normal is the object's local -z axis in world coordinates.
  const Vec3f n(-r(0, 2), -r(1, 2), -r(2, 2));
  const Vec3d d = player->pos - pos;
  const float k = 1 / size;
  const float x = static_cast<float>(k * d.x), y = static_cast<float>(k * d.y),
              z = static_cast<float>(k * d.z);
  // The player's position after the step must lie within size of the centre: with size 2, an
  // offset of 1 gives 0.25 and passes. A NaN is rejected.
  if (!(x * x + y * y + z * z < 1.0f)) return;
  const bool now = Dot(Vec3f(d), n) > 0;
  const bool before = Dot(Vec3f(player->old_pos - pos), n) > 0;
  // Crossing in either direction counts; a point exactly in the plane belongs to the back side.
  if (now == before) return;

  if (level != kNoTarget) {
    // Compared before Set, so a portal to the level already chosen scores nothing.
    if (game_arena.Get() != level) player->score_keeper.AddEvent(kScoreArenaWormholes, 1);
    game_arena.Set(level);
  }
  if (visualizer != kNoTarget) game_music_visualizer.Set(visualizer);
}

void LevelPortal::Draw3D(ObjectView* drawer) {
  const double t = AnimationTime(*drawer);
  PushPortalFrame(*this, *drawer);
  const GLuint program = GetLevelPortalShader()->id;
  glUseProgram(program);
  SetPortalUniform(program, "brightness", static_cast<float>(size * size * drawer->point_brightness * fade));
  SetPortalUniform(program, "t", static_cast<float>(3 * t));
  GLColorRGBE(BlackbodyColor(50000) * 0.3f);
  DrawGlobePoints();
  SetPortalUniform(program, "t", static_cast<float>(-3 * t));
  // The second cloud nests in the first's frame: narrower, flattened and mirrored in z, with its
  // time running backwards.
  glScalef(0.3f, 0.3f, -0.1f);
  GLColorRGBE(2, 10, 100);
  DrawGlobePoints();
  glPopMatrix();
  glUseProgram(0);
}

void LevelPortal::DrawHUD(ObjectView* drawer, bool) {
  DrawHUDMarker(*drawer, *this, "$$data/portal_hud_box.png", {0.2f, 0.25f, 0.3f}, 2.5f * size);
}

void LevelPortal2::Draw3D(ObjectView* drawer) {
  const double t = AnimationTime(*drawer);
  PushPortalFrame(*this, *drawer);
  const GLuint program = GetLevelPortal2Shader()->id;
  glUseProgram(program);
  SetPortalUniform(program, "brightness",
                   static_cast<float>(drawer->point_brightness * size * 0.001 * size * fade));
  SetPortalUniform(program, "t", static_cast<float>(t));
  GLColorRGBE(BlackbodyColor(50000) * 0.3f);
  DrawHexMesh();
  glPopMatrix();
  glUseProgram(0);
}

void LevelPortalExit::Update(World* world, double) {
  world->Explosion(Vec3f(pos), 1000, 1.0f, 1.0f);
  // Dying in the same update keeps the burst to one.
  alive = false;
}

void RegisterLevelPortals(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<LevelPortal>(list, "LevelPortal", "RotatableObject");
  ADD_DATA_MEMBER(f, LevelPortal, time_delta, "time_delta");
  ADD_DATA_MEMBER(f, LevelPortal, size, "size");
  ADD_DATA_MEMBER(f, LevelPortal, level, "level");
  ADD_DATA_MEMBER(f, LevelPortal, visualizer, "visualizer");
  ADD_DATA_MEMBER(f, LevelPortal, fade_in_time, "fade_in_time");
  ADD_DATA_MEMBER(f, LevelPortal, time, "time");
  RegisterGameObjectClass<LevelPortal2>(list, "LevelPortal2", "LevelPortal");
  RegisterGameObjectClass<LevelPortalExit>(list, "LevelPortalExit", "RotatableObject");
}
