// The services the objects and the scripts call: positions, explosions, pods, bots, fireworks and
// objects by id.
#include <cmath>
#include <cstdint>

#include "utils/colorramp.h"
#include "utils/log.h"
#include "world/world.h"
#include "world/worldrandom.h"

namespace {

// Steps of a spark's life; a huge or undefined count (from a vanishing speed) is kept in range.
int32_t SparkLifetime(double steps) {
  if (!(steps > INT32_MIN)) return steps < 0 ? INT32_MIN : 0;
  if (steps > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(steps);
}

}  // namespace

void World::Explosion(const math3::Vec3<float>& pos, int count, float speed, float size) {
  Explosions::Explosion e;
  e.pos = pos;
  e.radius = 0;
  e.growth = speed;
  e.energy = 30000;
  e.min_energy = 4000;
  e.decay = 3 * speed / size;
  // A refused explosion (no positive speed) would fling its sparks for ever.
  if (!explosions->Add(e)) return;
  MT19937& random = SecondRandomGenerator();
  for (int i = 0; i < count; ++i) {
    const double o = std::log(UniformDraw(random) + 0.000001);
    const math3::Color<float> color = BlackbodyColor(UniformDraw(random) * 20000 + 10000);
    const float s = static_cast<float>(speed * UniformDraw(random));
    const math3::Vec3<float> direction = RandomUnitVector(random);
    const int32_t lifetime = SparkLifetime(static_cast<double>(size * -210.0f / speed) * o);
    sparks->Add(pos, direction * s, color, lifetime);
  }
}

// Skeleton: filled in by the world-services work.
void World::SpawnBonusPod(const math3::Vec3<double>&) {}
void World::Fireworks(const math3::Vec3<float>&, const math3::Vec3<float>&) {}
void World::SpawnBot() {}
math3::Vec3<float> World::RandomPosition() {
  return {0, 0, 0};
}
int World::NewGameObject(LuaMachine*) {
  return 0;
}
bool World::SetObjectState(int32_t, LuaMachine*) {
  return false;
}
bool World::GetObjectState(int32_t, LuaMachine*) {
  return false;
}
math3::Vec3<float> World::ObjectPosition(uint32_t) {
  return {0, 0, 0};
}
