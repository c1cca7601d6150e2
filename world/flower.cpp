/*
 * Draws a spinning cluster of point-shape copies and acts on players and bullets within its
 * radius. Update records the last pose for interpolation and counts down the score delay; Collide
 * and TestCollision measure against size and scale healing and deflection by the world's dt.
 * Draw3D fetches the shape and face frames when they are missing and keeps them for later draws.
 * The spin is computed from the view's step clock and time_delta, so drawing advances no motion
 * state.
 */
#include "world/flower.h"

#include <GL/glew.h>

#include <cmath>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/pushedmatrix.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "utils/check.h"
#include "utils/log.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/player.h"
#include "world/pointbudget.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

// 1 / 1.7: the shape's copies, moved off the centre by their wobble, stay within the size.
constexpr float kShapeScale = 0.58823526f;
// With each wobble component at its extreme of 1 the shift is 0.40414518 * sqrt(3) = 0.7, so a
// shape of radius 1 reaches 1.7, which kShapeScale brings back to 1.
constexpr float kWobble = 0.40414518f;

// The face frames of the flower's solid; an index beyond the five solids shows the dodecahedron.
void FillFrames(int poly_n, std::vector<FaceFrame>& frames) {
  HalfEdgeMesh mesh;
  if (!mesh.MakeSolid(poly_n)) mesh.MakeDodecahedron();
  mesh.GetFaceTransforms(frames);
}

// The rotation whose rows are the frame's three vectors (the frame's columns).
void MultFrame(const FaceFrame& f) {
  const float m[16] = {f.m[0], f.m[1], f.m[2], 0, f.m[3], f.m[4], f.m[5], 0,
                       f.m[6], f.m[7], f.m[8], 0, 0,      0,      0,      1};
  glMultMatrixf(m);
}

}  // namespace

Flower::Flower() : time_delta(static_cast<float>(SecondRandomGenerator()() * 30000.0 / 4294967296.0)) {
  MT19937& random = FirstRandomGenerator();
  // Draws three bits and throws away 5, 6 and 7, which keeps the five solids equally likely; a
  // remainder by 5 would favour 0, 1 and 2.
  do {
    poly_n = static_cast<int32_t>(random() & 7);
  } while (poly_n > 4);
}

void Flower::Update(World*, double dt) {
  meetup_time = static_cast<float>(meetup_time - dt);
  old_pos = pos;
  old_orientation = orientation;
  collision_radius = size;
}

bool Flower::Collide(GameObject* other) {
  Player* player = dynamic_cast<Player*>(other);
  if (!player) return false;
  const math3::Vec3<float> d(player->pos - pos);
  // The negated less-than also treats a NaN distance as outside.
  if (!(Dot(d, d) < size * size)) return false;
  player->gun_paralysis_timer = 1.0f;
  // Raised to 10 at least; a larger amount is left alone.
  if (player->bonus_time[2] < 10) player->bonus_time[2] = 10;
  if (player->health < 1) {
    // Each call adds one dt, so at one call per step health climbs from 0.4 to 1 in 0.6 seconds.
    player->health = static_cast<float>(player->health + GetWorld()->dt);
    if (player->health > 1) player->health = 1;
  }
  if (meetup_time <= 0) {
    meetup_time = kMeetupInterval;
    player->score_keeper.AddEvent(kScoreFlowersMet, 1);
  }
  return true;
}

bool Flower::TestCollision(Bullets::Bullet* bullet, int) {
  VCHECK(bullet != nullptr, "bullet");
  const math3::Vec3<float> r = bullet->pos - math3::Vec3<float>(pos);
  const float q = Dot(r, r);
  if (!(size * size > q)) return false;
  // Outward, stronger near the centre, nothing at the rim.
  const float l = static_cast<float>(10 * GetWorld()->dt) * (10 / size) * (size * size / q - 1);
  // With size 2 and a bullet 1 away from the centre, l is 10 * dt * 5 * 3 = 150 * dt.
  bullet->vel += r * l;
  const float b = static_cast<float>(0.9 + 0.1 * UniformDraw(SecondRandomGenerator()));
  GetWorld()->sparks->Add(bullet->pos, {0, 0, 0}, math3::Color<float>(10, 100, 1000) * b, 5);
  return false;
}

void Flower::Draw3D(ObjectView* drawer) {
  World* world = GetWorld();
  // While there is no shape, each draw asks for one again.
  if (!shape) shape = world->shape_maker.GenShape(seed_id);
  // An empty seed pool gives no shape.
  if (!shape) return;
  const math3::Pose<float> pose = GetDrawPose(drawer);
  const double t = drawer->interp_weight;
  const math3::Vec3<double> x = old_pos + (pos - old_pos) * t;
  if (!drawer->SphereInFrustum(math3::Vec3<float>(x), size)) return;

  const double clock = static_cast<double>(drawer->step_clock) * 0.000001;
  const float a = static_cast<float>(time_delta + clock * speed_factor);
  const math3::Vec3<double> e = x - world->player->flight_view.current.position;
  // Points per copy.
  const int n = PointBudget(quality * 0.2, drawer->viewport_width, drawer->field_of_view, size, Dot(e, e));

  ProgramObject* program = GetTestAutocolorShader();
  if (!program->IsOk()) return;
  PushedMatrix object;
  MultMatrixPosOri(pose);
  glUseProgram(program->id);
  // Divided by n, so half as many points are each twice as bright and a copy's total light holds
  // steady as the budget varies.
  glUniform1f(glGetUniformLocation(program->id, "brightness"),
              static_cast<float>(150 * drawer->point_brightness * brightness * size * size / n));
  float colour[16];
  // Works on a copy, so the doubled diagonal and the drift do not build up in the shape from frame
  // to frame.
  for (int i = 0; i < 16; ++i) colour[i] = shape->colour_matrix[i];
  colour[0] *= 2;
  colour[5] *= 2;
  colour[10] *= 2;
  const math3::Vec3<float> drift = shape->colour_drift * static_cast<float>(clock);
  colour[12] += drift.x;
  colour[13] += drift.y;
  colour[14] += drift.z;
  glUniformMatrix4fv(glGetUniformLocation(program->id, "color_matrix"), 1, GL_FALSE, colour);

  // Filled once: a later change of poly_n shows only after frames has been cleared.
  if (frames.empty()) FillFrames(poly_n, frames);
  if (draw_bv) {
    glScalef(size, size, size);
    DrawGlobePoints();
    // The matrix already carries size here, so both branches end at kShapeScale * size.
    glScalef(kShapeScale, kShapeScale, kShapeScale);
  } else {
    glScalef(kShapeScale * size, kShapeScale * size, kShapeScale * size);
  }

  try {
    shape->BindArrays();
    const math3::Vec3<float> wobble(std::sin(a * 0.01f), std::cos(a * 0.01234634f),
                                    std::cos(a * 0.0321452346f));
    for (const FaceFrame& f : frames) {
      PushedMatrix copy;
      // OpenGL applies the last call first: a point is shifted by the wobble, then spun, then
      // turned into its face's frame.
      MultFrame(f);
      glRotatef(a * 1.123f, 1, 0, 0);
      glRotatef(a * 3.32546f, 0, 1, 0);
      glRotatef(a * 2.3456345f, 0, 0, 1);
      glTranslatef(kWobble * wobble.x, kWobble * wobble.y, kWobble * wobble.z);
      DrawPointArrays(n);
    }
  } catch (const GLException&) {
    VLOG("GLException in Flower::Draw3D");
  }
  // Stands after the catch so that the arrays are unbound on the failure path too.
  UnbindPointArrays();
}

void Flower::DrawHUD(ObjectView* drawer, bool flag) {
  if (flag)
    glColor3f(0, 0, 1);
  else
    glColor3f(0, 1, 1);
  const math3::Vec3<double> x = old_pos + (pos - old_pos) * drawer->interp_weight;
  drawer->DrawHUDBox(x, "$$data/neutral_hud_box.png", {0, 0, 0}, {0.04f, 0.1f, 0.24f},
                     "$$data/neutral_hud_box.png", size * 1.2f, 1.0f);
}
