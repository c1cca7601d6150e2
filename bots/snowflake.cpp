/*
 * Grows a flake's line mesh by recursive forking, then drifts and spins it until its lifetime runs
 * out or a player collects it. The first Draw3D leads through PrepareMesh and MakeMesh to
 * AddBranch, which also measures mesh_radius, the value DrawScale divides by. Update saves the
 * previous pose for the interpolated drawing, and both it and Collide end the flake by clearing
 * alive.
 */
#include "bots/snowflake.h"

#include <GL/glew.h>

#include <cmath>

#include "bots/objectpattern.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/mt19937.h"
#include "utils/pi.h"
#include "utils/rgbe.h"
#include "world/datamember.h"
#include "world/objectview.h"
#include "world/player.h"
#include "world/scorekeeper.h"
#include "world/worldrandom.h"

GAME_OBJECT_CLASS_VALUES(Snowflake);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

constexpr double kSin60 = 0.8660254037844386;

// The branch colour: a hot white, dimmer towards the tips.
uint32_t BranchColour(float brightness, float scale) {
  static const math3::Color<float> white = BlackbodyColor(40000);
  // At brightness 1 an arm's root, with scale 3, gets 0.12, and a last branch at scale 0.5 gets
  // 0.02.
  const double f = static_cast<double>(brightness) * 0.04 * scale;
  return PackColorRGBE(
      {static_cast<float>(white.r * f), static_cast<float>(white.g * f), static_cast<float>(white.b * f)});
}

}  // namespace

Snowflake::Snowflake() : seed_id(static_cast<int32_t>(FirstRandomGenerator()())) {}

void Snowflake::AddBranch(uint32_t seed, const Vec3f& start, float scale, const Vec3f& d, float s) {
  // A full mesh ends the recursion here, leaving the remaining branches out.
  if (mesh.Full()) return;
  const uint32_t c = BranchColour(brightness, scale);
  mesh.Add(start, c, s);
  // Each fork multiplies scale by 0.4 to 0.8, so from 3.0 this end is reached after two to nine
  // forks.
  if (scale <= 0.5f) {
    const Vec3f tip = start + d;
    mesh.Add(tip, c, s + d.Length());
    mesh_radius = std::max(mesh_radius, tip.Length());
    return;
  }
  const ForkDraws draws = DrawsFor(seed);
  // The fork sits between 0.2 and 0.6 of the way along the branch.
  const float h = static_cast<float>(0.2 + 0.4 * draws.first / 4294967295.0);
  const float x = static_cast<float>(draws.second / 4294967295.0);
  const float m = 1 - h;
  const Vec3f fork = start + d * h;
  // The branches leaving the fork all start from this value, so s runs on without a jump.
  const float s2 = s + 4 * h * d.Length();
  mesh.Add(fork, c, s2);
  // The straight child gets the rest of d, so a chain of straight children ends exactly where the
  // undivided arm would.
  AddBranch(seed + 1, fork, scale * m, d * m, s2);
  // The side branches are d turned by 60 degrees either way in the xy plane (0.5 is the cosine)
  // and shortened to x * m of its length.
  const double k = static_cast<double>(x) * m;
  const Vec3f right(static_cast<float>(k * (0.5 * d.x + kSin60 * d.y)),
                    static_cast<float>(k * (0.5 * d.y - kSin60 * d.x)), static_cast<float>(k * 0.5 * d.z));
  const Vec3f left(static_cast<float>(k * (0.5 * d.x - kSin60 * d.y)),
                   static_cast<float>(k * (0.5 * d.y + kSin60 * d.x)), static_cast<float>(k * 0.5 * d.z));
  // Both sides get the same seed, which makes them mirror images. The step of 65536 keeps side
  // seeds apart from the + 1 of straight children, since an arm has far fewer levels than that.
  AddBranch(seed + 65536, fork, scale * m, right, s2);
  AddBranch(seed + 65536, fork, scale * m, left, s2);
}

// Returns a copy, because the recursion adds further entries and a reference could be left
// dangling when the vector grows. Seeds recur because straight-then-side and side-then-straight
// both add 65537.
Snowflake::ForkDraws Snowflake::DrawsFor(uint32_t seed) {
  for (const ForkDraws& d : fork_draws_) {
    if (d.seed == seed) return d;
  }
  MT19937 random(seed);
  const uint32_t first = static_cast<uint32_t>(random());
  fork_draws_.push_back({seed, first, static_cast<uint32_t>(random())});
  return fork_draws_.back();
}

void Snowflake::MakeMesh() {
  // The arms are 60 degrees apart, and sharing one seed makes them alike.
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * (1.0f / 6) * 2 * static_cast<float>(kPi);
    AddBranch(static_cast<uint32_t>(seed_id), {0, 0, 0}, 3.0f, {4 * std::cos(a), 4 * std::sin(a), 0}, 0);
  }
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<ForkDraws>().swap(fork_draws_);
}

void Snowflake::PrepareMesh() {
  mesh.Prepare([this] { MakeMesh(); });
}

float Snowflake::DrawScale() const {
  // A mesh whose buffer failed was never built.
  return mesh_radius > 0 ? draw_size / mesh_radius : 1.0f;
}

void Snowflake::Draw3D(ObjectView* drawer) {
  PrepareMesh();
  // frame_time is in microseconds.
  const double now = static_cast<double>(drawer->frame_time) * 1e-6;
  if (start_time == -1) start_time = static_cast<float>(now);
  draw_pos = Vec3f(old_pos + (pos - old_pos) * drawer->interp_weight);
  mesh.Draw(GetDrawPose(drawer), DrawScale(), drawer->point_brightness, (now - start_time) * speed_factor);
}

void Snowflake::Update(World*, double dt) {
  // At the default of 1e20 a normal step is lost in float rounding, so such a flake does not run
  // out.
  lifetime = static_cast<float>(lifetime - dt);
  if (lifetime < 0) alive = false;
  old_pos = pos;
  pos += Vec3d(vel) * dt;
  old_orientation = orientation;
  const float w2 = Dot(angular_vel, angular_vel);
  math3::Quaternion<float> q = orientation;
  // Below this the spin is negligible, and skipping it avoids dividing by a zero w.
  if (w2 > 1e-20f) {
    const float w = std::sqrt(w2);
    // A quaternion holds half the angle: 2 radians per second over 0.5 seconds turns by 1 radian,
    // so half is 0.5.
    const double half = 0.5 * dt * w;
    const Vec3f axis = angular_vel * static_cast<float>(std::sin(half) / w);
    const math3::Quaternion<float> spin(static_cast<float>(std::cos(half)), axis.x, axis.y, axis.z);
    // The product spin * q, with spin on the left, turns about world axes; the other order would
    // turn about the flake's own.
    q = {spin.w * q.w - spin.x * q.x - spin.y * q.y - spin.z * q.z,
         spin.w * q.x + spin.x * q.w + spin.y * q.z - spin.z * q.y,
         spin.w * q.y - spin.x * q.z + spin.y * q.w + spin.z * q.x,
         spin.w * q.z + spin.x * q.y - spin.y * q.x + spin.z * q.w};
  }
  // Scaling back to unit length stops rounding errors from building up over many steps.
  const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  orientation = {q.w / n, q.x / n, q.y / n, q.z / n};
}

bool Snowflake::Collide(GameObject* other) {
  Player* player = dynamic_cast<Player*>(other);
  // A flake already collected or expired is refused, so it cannot score twice.
  if (!alive || !player) return false;
  // Testing the path between two flight positions also catches a player fast enough to jump over
  // the flake in one step.
  if (!SphereSegmentIntersect(pos, player->flight_view.previous.position,
                              player->flight_view.current.position, 3.0 * collision_radius))
    return false;
  player->score_keeper.AddEvent(kScoreSnowflakes, 1);
  alive = false;
  return true;
}

void RegisterSnowflake(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<Snowflake>(list, "Snowflake", "RotatableObject");
  ADD_DATA_MEMBER(f, Snowflake, draw_pos, "draw_pos");
  // Has to be set before the first draw, as does brightness: both are built into the mesh then.
  ADD_DATA_MEMBER(f, Snowflake, seed_id, "seed_id");
  ADD_DATA_MEMBER(f, Snowflake, width, "width");
  ADD_DATA_MEMBER(f, Snowflake, height, "height");
  ADD_DATA_MEMBER(f, Snowflake, brightness, "brightness");
  ADD_DATA_MEMBER(f, Snowflake, lifetime, "lifetime");
  ADD_DATA_MEMBER(f, Snowflake, start_time, "start_time");
  ADD_DATA_MEMBER(f, Snowflake, speed_factor, "speed_factor");
  ADD_DATA_MEMBER(f, Snowflake, angular_vel, "angular_vel");
}
