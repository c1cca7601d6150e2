// Bullets, sparks and explosions: too many to be game objects, they live as plain fixed-size records
// in contiguous arrays. A record's id is the container's id base plus its index, valid only within
// the step in which it was taken: removal moves the last record into the hole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utils/color.h"
#include "utils/vec.h"
#include "world/gameobjectlist.h"

class Bullets : public GameObjectList {
 public:
  // Handed to the GPU unchanged with a stride of 64 bytes.
  struct Bullet {
    math3::Vec3<float> pos;
    float reserved0 = 0;
    math3::Vec3<float> old_pos;
    float reserved1 = 0;
    math3::Vec3<float> vel;
    float reserved2 = 0;
    uint32_t color = 0;  // RGBE
    // Steps left; the record goes in the step in which it drops below 0.
    int32_t lifetime = 0;
    int32_t owner = 0;
    float power = 0;
  };

  void Draw3D(ObjectView* drawer) override;
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World* world, CollisionDetector* detector) override;

  // Moves every record one step; a record that expires while the acid background is on leaves its
  // position relative to the player there.
  void Advance(double dt, const math3::Vec3<double>& player_pos);
  // Null for an id that names no record now.
  Bullet* GetBullet(int32_t id);
  // Empties the container, keeping its storage.
  void Clear() { bullets.clear(); }

  // Set for the world's enemy bullets: with geometry shaders on they are drawn with streaks too.
  int32_t enemy = 0;
  std::vector<Bullet> bullets;

 private:
  // One drawing pass: mode 0 points, mode 1 streaks.
  void InternalDraw3D(ObjectView* drawer, int mode, float factor);
};

static_assert(sizeof(Bullets::Bullet) == 64, "bullet records are 64 bytes");

// Harmless glowing particles in bullet records.
class Sparks : public Bullets {
 public:
  static constexpr size_t kMaxSparks = 80000;

  // Does nothing once kMaxSparks sparks live.
  void Add(const math3::Vec3<float>& pos, const math3::Vec3<float>& vel, const math3::Color<float>& color,
           int32_t lifetime);
};

// Expanding glowing balls; they take no part in collisions.
class Explosions : public GameObjectList {
 public:
  struct Explosion {
    math3::Vec3<float> pos;
    float radius = 0;
    float growth = 0;  // radius growth per second
    float energy = 0;
    float min_energy = 0;  // removed once energy falls below it
    float decay = 0;
  };

  void Draw3D(ObjectView* drawer) override;
  void Update(World* world, double dt) override;

  // Appends the record. An explosion that would never fade (decay 0 or less) is refused with an
  // error line.
  bool Add(const Explosion& explosion);

  std::vector<Explosion> explosions;
};

static_assert(sizeof(Explosions::Explosion) == 32, "explosion records are 32 bytes");
