// The world's game objects under their serial ids, with the per-step update that reports deaths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "world/gameobject.h"
#include "world/gameobjectlist.h"

class GameObjects : public GameObjectList {
 public:
  // Advances last_id to the first free serial after the last one handed out. False, with a log
  // line, when every serial is taken: no id is free to give.
  bool NextID();
  // Stores the object under a new id, writes the id into it and calls on_object_created; -1 (and
  // nothing stored) when no id is free.
  int Add(const PGameObject& object);
  // Null when no object has the id.
  PGameObject Find(int32_t id) const;
  // Virtual so that tests can stand for a full map without storing 2^24 objects.
  virtual size_t Count() const { return objects.size(); }
  // Releases every object; numbering starts again at 1. No hook is called.
  void Clear();

  // In ascending id order: dead objects are reported and erased, the others updated.
  void Update(World* world, double dt) override;
  void Draw3D(ObjectView* drawer) override;
  void DrawDepth3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void AddToCollisionDetector(World* world, CollisionDetector* detector) override;

  std::map<int32_t, PGameObject> objects;
  int32_t last_id = 0;
};

typedef StrongPtr<GameObjects> PGameObjects;
