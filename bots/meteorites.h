// A decorative swarm of glowing streaks: a core particle that flies with the object and sheds
// fragments, each slowed by a drag that is stronger for light particles, dying when too light or too
// slow. It joins no collision, HUD or radar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/gameobject.h"

// The vertex record GL reads straight from the swarm: a head with its tail behind it, in pairs.
struct MeteoriteParticle {
  math3::Vec3<float> pos;
  // "old_vertex"
  math3::Vec3<float> old_pos;
  // Units per second.
  math3::Vec3<float> vel;
  // PackColorRGBE word, read as four unsigned bytes.
  uint32_t colour;
  // "mass"
  float mass;
  // "lifetime": steps until the next fragment; -1 in tails.
  int32_t countdown;
};
static_assert(sizeof(MeteoriteParticle) == 48, "the record is the vertex layout GL reads");

class Meteorites : public GameObject {
  GAME_OBJECT_CLASS(Meteorites)

  // Fragments are dropped, not appended, once the swarm would grow beyond this many elements; every
  // random draw of the shedding still happens, so replays keep their sequence.
  static constexpr size_t kMaxElements = size_t{1} << 20;

  Meteorites();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView*, bool) override {}
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World*, CollisionDetector*) override {}
  bool IsAimbotTarget(Player*) override { return false; }
  int GetHUDCategory() override { return -1; }

  // Seconds the swarm still lives.
  float lifetime = 10000;
  // Only reported to scripts: the swarm itself knows no such limit.
  int32_t max_count = 10000;
  // Seconds of velocity a streak spans.
  float streak_len = 2.0f;
  // Of the core.
  float mass = 10.0f;
  float min_mass = 0.001f;
  float min_speed = 0.1f;
  float brightness = 1.0f;
  // The object's mass and velocity follow the core's.
  bool core_erodes = true;
  bool core_slows = true;
  // Element 2j is the head of particle j, 2j + 1 its tail; pair 0 is the core.
  std::vector<MeteoriteParticle> particles;

 private:
  // The fragment of the head at index i, drawing from the step's sequence b.
  void Shed(size_t i, uint32_t& b);
  // Moves the pair at head index i over dt seconds.
  void Move(size_t i, double dt);

  bool limit_logged = false;
};
