#include "world/world.h"

#include <cstdint>

#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "utils/log.h"
#include "utils/mt19937.h"
#include "world/controller.h"
#include "world/flower.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

// The level step at which the arena build is finished, waiting for the thread if need be.
constexpr int32_t kArenaFinishStep = 800;
// Flowers a level gets when its script does not populate it.
constexpr int kStartFlowers = 20;

// The top byte of an id: 0 objects, 1 player bullets, 2 enemy bullets, 3 sparks, 4 explosions.
uint32_t ContainerOf(int32_t id) {
  return static_cast<uint32_t>(id) >> 24;
}

}  // namespace

World::World()
    : player(new Player()),
      objects(new GameObjects()),
      explosions(new Explosions()),
      enemy_bullets(new Bullets()),
      player_bullets(new Bullets()),
      sparks(new Sparks()),
      all_lists(new GameObjectListList()) {
  objects->id_base = kObjectsIdBase;
  player_bullets->id_base = kPlayerBulletsIdBase;
  enemy_bullets->id_base = kEnemyBulletsIdBase;
  enemy_bullets->enemy = 1;
  sparks->id_base = kSparksIdBase;
  explosions->id_base = kExplosionsIdBase;
  all_lists->Add(objects);
  all_lists->Add(enemy_bullets);
  all_lists->Add(player_bullets);
  all_lists->Add(sparks);
  all_lists->Add(explosions);
  VLOG("World::World");
}

void World::Reset() {
  started = false;
  frame_in_level = 0;
  player_bullets->Clear();
  enemy_bullets->Clear();
  objects->Clear();
  player->ClampBonusTimes();
  player->impacts.clear();
}

void World::Update(int64_t step_clock, double step_dt) {
  check_value = 0;
  if (!started) started = StartGame();
  time = static_cast<double>(step_clock) * 0.000001;
  // Every draw of this step follows from the counter alone, so replays repeat.
  FirstRandomGenerator().seed(static_cast<uint32_t>(frame_counter));
  SecondRandomGenerator().seed(static_cast<uint32_t>(frame_counter) + 100u);
  ++frame_counter;
  if (frame_in_level == kArenaFinishStep) FinishAsyncUpdate();

  Controller* controller = GlobController();
  controller->ExportToLua();
  CallOnGameFrame(*GetCoreLua(), step_dt);
  controller->ImportFromLua();

  all_lists->Update(this, step_dt);

  object_detector.Clear();
  bullet_detector.Clear();
  collision_pairs.Clear();
  objects->AddToCollisionDetector(this, &object_detector);
  player_bullets->AddToCollisionDetector(this, &bullet_detector);
  enemy_bullets->AddToCollisionDetector(this, &bullet_detector);
  object_detector.Process(&collision_pairs);
  object_detector.Cross(bullet_detector, &collision_pairs);
  collision_pairs.SortUnique();

  // Object ids are the smallest, so a pair with an object holds it in its low id.
  for (const int64_t pair : collision_pairs.pairs) {
    const int32_t a = CollisionPairs::LowId(pair);
    const int32_t b = CollisionPairs::HighId(pair);
    if (ContainerOf(a) != 0) continue;
    // Held here: a Collide may take either object out of the world.
    const PGameObject object_a = objects->Find(a);
    if (!object_a) continue;
    switch (ContainerOf(b)) {
      case 0: {
        const PGameObject object_b = objects->Find(b);
        if (!object_b) {
          VLOG("bug: collided vs null");
          break;
        }
        const bool r1 = object_a->Collide(object_b.get());
        const bool r2 = object_b->Collide(object_a.get());
        if (r1 || r2) CallOnObjectCollision(*GetCoreLua(), a, b);
        break;
      }
      case 1:
        if (Bullets::Bullet* bullet = player_bullets->GetBullet(b)) object_a->TestCollision(bullet, 0);
        break;
      case 2:
        if (Bullets::Bullet* bullet = enemy_bullets->GetBullet(b)) object_a->TestCollision(bullet, -1);
        break;
      default:
        break;
    }
  }

  UpdateSounds(step_dt);
  dt = step_dt;
  if (!player->alive) {
    player->Reset();
    Reset();
    GlobWorldHolder()->ForceReenterLevel();
  }
  ++frame_in_level;
}

void World::FinishAsyncUpdate() {
  arena.FinishAsyncUpdate();
}

bool World::StartGame() {
  const int count = arena.ReadyPointCount();
  if (!arena.finished || count < 1) return false;
  if (CallOnGameStart(*GetCoreLua())) return true;
  MT19937& random = FirstRandomGenerator();
  for (int i = 0; i < kStartFlowers; ++i) {
    const int point = static_cast<int>(UniformIndex(random, static_cast<uint32_t>(count)));
    StrongPtr<Flower> flower(new Flower());
    const math3::Vec3<float> p = arena.PointPosition(point);
    flower->pos = math3::Vec3<double>(p.x + 3.0, p.y, p.z);
    flower->old_pos = flower->pos;
    flower->size = static_cast<float>(random() * (1.0 / 4294967296.0));
    objects->Add(flower);
  }
  return true;
}
