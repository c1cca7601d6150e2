// The root of every object in the world's object list, and the objects that carry an orientation.
#pragma once

#include <cstdint>
#include <string>

#include "utils/autopointers.h"
#include "utils/pose.h"
#include "utils/quaternion.h"
#include "utils/vec.h"
#include "world/bullets.h"
#include "world/gameobjectfactory.h"

class CollisionDetector;
class ObjectView;
class LuaMachine;
class Player;
class World;

// The class-wide values and the three operations every game-object class implements the same way.
#define GAME_OBJECT_CLASS(T)                         \
 public:                                             \
  static GameObjectFactoryAbstract* class_factory;   \
  static int class_type_id;                          \
  int GetTypeID() override {                         \
    return class_type_id;                            \
  }                                                  \
  GameObjectFactoryAbstract* GetFactory() override { \
    return class_factory;                            \
  }                                                  \
  std::string GetClassName() override {              \
    return #T;                                       \
  }

// Defines the class-wide values of T, in the one source file that registers T.
#define GAME_OBJECT_CLASS_VALUES(T)                      \
  GameObjectFactoryAbstract* T::class_factory = nullptr; \
  int T::class_type_id = 0

class GameObject : public RefcountedContainer {
 public:
  static GameObjectFactoryAbstract* class_factory;
  static int class_type_id;

  GameObject();
  // Stops and frees the effect source the object holds.
  ~GameObject() override;

  virtual int GetTypeID() { return class_type_id; }
  virtual GameObjectFactoryAbstract* GetFactory() { return class_factory; }
  virtual std::string GetClassName() { return "GameObject"; }
  virtual bool SetDataMembers(LuaMachine* table);
  virtual bool GetDataMembers(LuaMachine* table);
  virtual void Draw3D(ObjectView* drawer);
  virtual void DrawDepth3D(ObjectView*) {}
  virtual void DrawHUD(ObjectView* drawer, bool flag);
  virtual void Update(World* world, double dt);
  virtual void AddToCollisionDetector(World* world, CollisionDetector* detector);
  virtual bool Collide(GameObject*) { return false; }
  virtual bool TestCollision(Bullets::Bullet*, int) { return false; }
  virtual std::string GetHUDLabel() { return hud_label; }
  virtual std::string IconName() { return std::string(); }
  virtual bool IsAimbotTarget(Player*) { return false; }
  virtual void OnEatenBy(GameObject*) {}
  virtual bool IsEffectObject() { return false; }
  virtual int GetHUDCategory() { return 0; }

  int32_t id = -1;
  int32_t faction = 0;
  math3::Vec3<double> pos;
  float collision_radius = 0;
  math3::Vec3<double> old_pos;
  math3::Vec3<float> vel;
  bool alive = true;
  bool radar_visible = true;
  bool no_hud = false;
  std::string hud_label;
  uint32_t al_buffer = 0;
  int32_t al_source = -1;
  double playback_start = 0;
  float sound_priority = 0;
  int32_t sound_flags = 0;
  float sound_gain = 1.0f;
  float sound_pitch = 1.0f;
  uint32_t al_sound_filter_id = 0;
};

class RotatableObject : public GameObject {
  GAME_OBJECT_CLASS(RotatableObject)

  // Orientation and position between the last two steps at the drawer's interpolation fraction;
  // without a drawer, the current ones.
  math3::Pose<float> GetDrawPose(const ObjectView* drawer) const;

  math3::Quaternion<float> orientation{1, 0, 0, 0};
  math3::Quaternion<float> old_orientation{1, 0, 0, 0};
};
