#include "world/world.h"

#include "utils/log.h"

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

// Skeleton: filled in by the world-step work.
void World::Reset() {}
void World::Update(Drawer3D*, double) {}
void World::FinishAsyncUpdate() {}
bool World::StartGame() {
  return false;
}
