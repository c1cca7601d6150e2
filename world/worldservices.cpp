// The services the objects and the scripts call: positions, explosions, pods, bots, fireworks and
// objects by id.
#include <array>
#include <cmath>
#include <cstdint>

#include "arena/halfedgemesh.h"
#include "scripting/lua/scriptlog.h"
#include "settings/settings.h"
#include "utils/colorramp.h"
#include "utils/log.h"
#include "world/bonuspod.h"
#include "world/fireworkfragment.h"
#include "world/world.h"
#include "world/worldrandom.h"

namespace {

// Indices as Solid takes them; Fireworks never subdivides these two.
constexpr int kCube = 1;
constexpr int kDodecahedron = 3;

// Steps of a spark's life; a huge or undefined count (from a vanishing speed) is kept in range.
int32_t SparkLifetime(double steps) {
  // The negated test also catches a NaN, which gives 0; casting an out-of-range double to int32_t
  // would be undefined.
  if (!(steps > INT32_MIN)) return steps < 0 ? INT32_MIN : 0;
  if (steps > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(steps);
}

// Draw AND mask, redrawn while above max.
uint32_t MaskedDraw(MT19937& random, uint32_t mask, uint32_t max) {
  // The mask must cover max. With mask 3 and max 2 a 3 is redrawn, which leaves 0, 1 and 2 equally
  // likely.
  uint32_t n = random() & mask;
  while (n > max) n = random() & mask;
  return n;
}

// The five regular solids, built once; bursts copy them.
const HalfEdgeMesh& Solid(int index) {
  // Built on the first call and shared by later ones. The index is not checked, so it must be 0 to
  // 4.
  static const std::array<HalfEdgeMesh, 5> solids = [] {
    std::array<HalfEdgeMesh, 5> meshes;
    for (int i = 0; i < 5; ++i) meshes[i].MakeSolid(i);
    return meshes;
  }();
  return solids[index];
}

// The values of an aim-assistance pod by game difficulty: its own lifetime and the bonus time.
void SetAimPodTimes(BonusPod& pod, int difficulty) {
  switch (difficulty) {
    case 0:
    case 1:
      pod.lifetime = 120;
      pod.bonus_lifetime = 20;
      break;
    case 2:
      pod.lifetime = 60;
      pod.bonus_lifetime = 15;
      break;
    case 3:
      pod.lifetime = 40;
      pod.bonus_lifetime = 8;
      break;
    // Negative difficulties land here too, with those above 3.
    default:
      pod.lifetime = 30;
      pod.bonus_lifetime = 5;
      break;
  }
}

}  // namespace

// Adds one fireball record, then count sparks flying out from the same point. A count of 0 or less
// still leaves the ball, without sparks.
void World::Explosion(const math3::Vec3<float>& pos, int count, float speed, float size) {
  // The decay and the sparks' lifetimes divide by them.
  if (!(speed > 0) || !(size > 0)) {
    VLOG("Explosion refused: speed " << speed << " and size " << size << " must be above 0");
    return;
  }
  Explosions::Explosion e;
  e.pos = pos;
  e.radius = 0;
  e.growth = speed;
  e.energy = 30000;
  e.min_energy = 4000;
  e.decay = 3 * speed / size;
  // A decay that underflows to 0 would keep the ball and fling its sparks for ever.
  if (!explosions->Add(e)) return;
  MT19937& random = SecondRandomGenerator();
  for (int i = 0; i < count; ++i) {
    // The small addend keeps the logarithm finite when the draw is 0: o then bottoms out near
    // -13.8.
    const double o = std::log(UniformDraw(random) + 0.000001);
    const math3::Color<float> color = BlackbodyColor(UniformDraw(random) * 20000 + 10000);
    const float s = static_cast<float>(speed * UniformDraw(random));
    const math3::Vec3<float> direction = RandomUnitVector(random);
    // Both factors are normally negative, so the product is positive: size 10 and speed 21 give
    // -100, and a draw of 0.5 gives o of about -0.69, hence 69 steps.
    const int32_t lifetime = SparkLifetime(static_cast<double>(size * -210.0f / speed) * o);
    sparks->Add(pos, direction * s, color, lifetime);
  }
}

void World::SpawnBonusPod(const math3::Vec3<double>& pos) {
  StrongPtr<SimpleBonusPod> pod = new SimpleBonusPod();
  pod->pos = pod->old_pos = pos;
  pod->bonus_id = static_cast<int32_t>(MaskedDraw(FirstRandomGenerator(), 3, 2));
  // Only id 1 depends on the difficulty; the other two keep the times the pod was constructed
  // with.
  if (pod->bonus_id == 1) SetAimPodTimes(*pod, game_difficulty.Get());
  objects->Add(pod);
}

void World::Fireworks(const math3::Vec3<float>& pos, const math3::Vec3<float>& velocity) {
  MT19937& random = FirstRandomGenerator();
  // The dodecahedron can also come out of the second draw, so its chance is 0.2 + 0.8 / 5 = 0.36,
  // against 0.16 for each other solid.
  const int solid = UniformDraw(random) < 0.2 ? kDodecahedron : static_cast<int>(MaskedDraw(random, 7, 4));
  // Must be a copy, as the subdivision below replaces the mesh while the shared solid has to stay
  // as built.
  HalfEdgeMesh mesh = Solid(solid);
  if (solid != kCube && solid != kDodecahedron) {
    // Refines the mesh 0, 1 or 2 times with equal chance; more vertices mean more fragments.
    for (uint32_t n = MaskedDraw(random, 3, 2); n > 0; --n) {
      HalfEdgeMesh finer;
      finer.SubdivideFaces(mesh);
      mesh = std::move(finer);
    }
  }
  const math3::Vec3<double> at(pos);
  for (const HalfEdgeMesh::Vertex& v : mesh.vertices) {
    StrongPtr<FireworkFragment> parent = new FireworkFragment();
    parent->pos = parent->old_pos = at;
    parent->vel = v.position * 5.0f + velocity;
    parent->lifetime = 1.0f;
    if (!mesh.half_edges.empty()) {
      // Walks the half-edges that end at this vertex. Twins are stored in pairs, so ^ 1 swaps 6
      // and 7; next leaves the vertex and its twin comes back in from the following neighbour. The
      // walk ends only if the mesh is closed around the vertex.
      int e = v.edge;
      do {
        const math3::Vec3<float> away = v.position - mesh.vertices.at(mesh.half_edges.at(e).origin).position;
        StrongPtr<FireworkFragment> child = new FireworkFragment();
        child->pos = child->old_pos = at;
        // Thrown along the edge, away from the neighbour at its origin, at speed 5 relative to the
        // burst.
        child->vel = away.Normalized() * 5.0f + velocity;
        child->lifetime = 0.5f;
        parent->children.push_back(child);
        e = mesh.half_edges.at(e).next ^ 1;
      } while (e != v.edge);
    }
    // Only parents join the world here; the children stay in their parent's list.
    objects->Add(parent);
  }
}

void World::SpawnBot() {
  const char* kind = "Fighter";
  // At difficulty 0 the test stops before drawing, so the generator does not advance.
  if (game_difficulty.Get() > 0 && UniformDraw(FirstRandomGenerator()) < 0.5) kind = "Chewer";
  PGameObject bot = GlobGameObjectFactory()->New(kind);
  bot->pos = bot->old_pos = math3::Vec3<double>(RandomPosition());
  objects->Add(bot);
}

math3::Vec3<float> World::RandomPosition() {
  MT19937& random = FirstRandomGenerator();
  const int count = arena.ReadyPointCount();
  if (count > 1) return arena.PointPosition(static_cast<int>(UniformIndex(random, count)));
  // Separate statements fix the order of the draws, which constructor arguments would not. The
  // first draw becomes z and the last x, each from -50 to just under 50.
  const double ua = UniformDraw(random);
  const double ub = UniformDraw(random);
  const double uc = UniformDraw(random);
  return math3::Vec3<float>(math3::Vec3<double>((uc - 0.5) * 100, (ub - 0.5) * 100, (ua - 0.5) * 100));
}

// Returns what the container's Add gives for the new object, or 0 if the factory made none.
int World::NewGameObject(LuaMachine* lua) {
  PGameObject object = GlobGameObjectFactory()->NewFromLua(lua);
  if (!object) {
    WriteScriptLine(__FUNCTION__, "NewGameObject", "GlobGameObjectFactory().NewFromLua failed");
    return 0;
  }
  return objects->Add(object);
}

bool World::SetObjectState(int32_t id, LuaMachine* table) {
  PGameObject object = objects->Find(id);
  return object && object->SetDataMembers(table);
}

bool World::GetObjectState(int32_t id, LuaMachine* table) {
  PGameObject object = objects->Find(id);
  return object && object->GetDataMembers(table);
}

math3::Vec3<float> World::ObjectPosition(uint32_t id) {
  // Compared unsigned, so a negative id passed by a caller is caught as well: -1 arrives as
  // 4294967295.
  if (id >= static_cast<uint32_t>(kNoContainerId)) return {0, 0, 0};
  // The top byte selects the container: 0x01000005 is reduced to 0x01000000.
  const auto top = static_cast<int32_t>(id & 0xFF000000u);
  if (top == kObjectsIdBase) {
    PGameObject object = objects->Find(static_cast<int32_t>(id));
    return object ? math3::Vec3<float>(object->pos) : math3::Vec3<float>(0, 0, 0);
  }
  if (top == kExplosionsIdBase) {
    // An id below the base wraps round to a huge index, so the single size check covers both ends.
    const uint32_t index = id - static_cast<uint32_t>(explosions->id_base);
    return index < explosions->explosions.size() ? explosions->explosions[index].pos
                                                 : math3::Vec3<float>(0, 0, 0);
  }
  // The cast gives the branches a common type; any top byte not matched so far is looked up among
  // the sparks.
  Bullets* records = top == kPlayerBulletsIdBase  ? player_bullets.get()
                     : top == kEnemyBulletsIdBase ? enemy_bullets.get()
                                                  : static_cast<Bullets*>(sparks.get());
  const Bullets::Bullet* b = records->GetBullet(static_cast<int32_t>(id));
  return b ? b->pos : math3::Vec3<float>(0, 0, 0);
}
