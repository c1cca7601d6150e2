/*
 * Builds a glowing tree from line segments and animates it at draw time alone. MakeMesh stacks
 * rings of boughs and trunk pieces, AddBranch splits each bough recursively, and every vertex
 * carries a colour and its path length from the treetop. Draw3D has the mesh prepared, then passes
 * it the time since the first draw. Negative z is up.
 */
#include "bots/christmastree.h"

#include <GL/glew.h>

#include <cmath>

#include "bots/objectpattern.h"
#include "utils/colorramp.h"
#include "utils/pi.h"
#include "utils/rgbe.h"
#include "world/datamember.h"
#include "world/objectview.h"
#include "world/worldrandom.h"

GAME_OBJECT_CLASS_VALUES(ChristmasTree);

namespace {

using Vec3f = math3::Vec3<float>;

// 0.6 / sqrt 2: three-fifths of a direction turned by 45 degrees.
constexpr double kTurn = 0.42426408557066797;

uint32_t GlowColour(float brightness, double factor) {
  static const math3::Color<float> white = BlackbodyColor(40000);
  const double f = static_cast<double>(brightness) * factor;
  return PackColorRGBE(
      {static_cast<float>(white.r * f), static_cast<float>(white.g * f), static_cast<float>(white.b * f)});
}

}  // namespace

ChristmasTree::ChristmasTree() : seed_id(static_cast<int32_t>(FirstRandomGenerator()())) {}

// Each call adds one segment: the whole bough at scale 0.5 or less, otherwise its first 40
// percent, with three children going on from the fork. Scale 1.2 shrinks to 0.72 and 0.432, giving
// 1 + 3 + 9 segments.
void ChristmasTree::AddBranch(const Vec3f& start, float scale, const Vec3f& d, float s) {
  if (mesh.Full()) return;
  const uint32_t c = GlowColour(brightness, 0.04 * scale);
  mesh.Add(start, c, s);
  if (scale <= 0.5f) {
    mesh.Add(start + d, c, s + d.Length());
    return;
  }
  const Vec3f fork = start + d * 0.4f;
  const float s2 = s + 0.4f * d.Length();
  mesh.Add(fork, c, s2);
  const float l = 0.6f * scale;
  AddBranch(fork, l, d * 0.6f, s2);
  // The side children turn 45 degrees either way about z. Their horizontal part shrinks to 0.6 but
  // z to 0.42, so they run flatter than the middle one.
  AddBranch(fork, l,
            {static_cast<float>(kTurn * (d.x + d.y)), static_cast<float>(kTurn * (d.y - d.x)),
             static_cast<float>(kTurn * d.z)},
            s2);
  AddBranch(fork, l,
            {static_cast<float>(kTurn * (d.x - d.y)), static_cast<float>(kTurn * (d.x + d.y)),
             static_cast<float>(kTurn * d.z)},
            s2);
}

void ChristmasTree::MakeMesh() {
  const float w = width;
  const float h = height;
  for (int i = 1; i <= 19; ++i) {
    const float a = static_cast<float>(i) * 0.05f;
    const float z = -a * h;
    for (int j = 0; j < 5; ++j) {
      // Boughs stand 72 degrees apart and each ring turns 18 degrees further, so they line up
      // again every fourth ring.
      const float b = 2 * static_cast<float>(kPi) * (0.2f * static_cast<float>(j) + a);
      const float f = w * (1 - a);
      AddBranch({0, 0, z}, static_cast<float>(5 * (1 - static_cast<double>(a))),
                {f * std::cos(b), f * std::sin(b), 2 * f * (a + 0.2f)}, h - a * h);
    }
    const uint32_t trunk = GlowColour(brightness, 0.25 * (1 - static_cast<double>(a)));
    mesh.Add({0, 0, z}, trunk, h - a * h);
    mesh.Add({0, 0, z - 0.05f * h}, trunk, h - a * h - 0.05f * h);
  }
}

void ChristmasTree::PrepareMesh() {
  mesh.Prepare([this] { MakeMesh(); });
}

void ChristmasTree::Draw3D(ObjectView* drawer) {
  PrepareMesh();
  const double now = static_cast<double>(drawer->frame_time) * 1e-6;
  if (start_time == -1) start_time = static_cast<float>(now);
  draw_pos = Vec3f(old_pos + (pos - old_pos) * drawer->interp_weight);
  mesh.Draw(GetDrawPose(drawer), 1.0f, drawer->point_brightness, (now - start_time) * speed_factor);
}

void RegisterChristmasTree(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f =
      RegisterGameObjectClass<ChristmasTree>(list, "ChristmasTree", "RotatableObject");
  ADD_DATA_MEMBER(f, ChristmasTree, draw_pos, "draw_pos");
  ADD_DATA_MEMBER(f, ChristmasTree, seed_id, "seed_id");
  // Width, height and brightness are baked into the vertices when the mesh is built, while
  // speed_factor is read at every draw.
  ADD_DATA_MEMBER(f, ChristmasTree, width, "width");
  ADD_DATA_MEMBER(f, ChristmasTree, height, "height");
  ADD_DATA_MEMBER(f, ChristmasTree, brightness, "brightness");
  ADD_DATA_MEMBER(f, ChristmasTree, start_time, "start_time");
  ADD_DATA_MEMBER(f, ChristmasTree, speed_factor, "speed_factor");
}
