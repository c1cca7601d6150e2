// The container interface the world steps, draws and enters into collisions, and the container of
// containers that drives them all in one order.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/autopointers.h"

class CollisionDetector;
class ObjectView;
class World;

// Ids of the five containers: the top byte names the container, the low 24 bits the object.
constexpr int32_t kObjectsIdBase = 0x00000000;
constexpr int32_t kPlayerBulletsIdBase = 0x01000000;
constexpr int32_t kEnemyBulletsIdBase = 0x02000000;
constexpr int32_t kSparksIdBase = 0x03000000;
constexpr int32_t kExplosionsIdBase = 0x04000000;
// This id and all above it name nothing.
constexpr int32_t kNoContainerId = 0x05000000;

class GameObjectList : public RefcountedContainer {
 public:
  ~GameObjectList() override {}

  virtual void Draw3D(ObjectView*) {}
  virtual void DrawDepth3D(ObjectView*) {}
  virtual void DrawHUD(ObjectView*, bool) {}
  virtual void Update(World*, double) {}
  virtual void AddToCollisionDetector(World*, CollisionDetector*) {}

  // The id of index 0 (records) or the base of the serials (objects).
  int32_t id_base = 0;
};

typedef StrongPtr<GameObjectList> PGameObjectList;

class GameObjectListList : public GameObjectList {
 public:
  void Draw3D(ObjectView* drawer) override;
  void DrawDepth3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World* world, CollisionDetector* detector) override;

  void Add(const PGameObjectList& list) { lists.push_back(list); }

  std::vector<PGameObjectList> lists;
};
