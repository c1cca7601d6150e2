// The current game world: the game objects and the record containers, the collision detectors, the
// arena and the player, with the services the objects call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arena/scenefractal.h"
#include "arena/shapemaker.h"
#include "utils/autopointers.h"
#include "utils/vec.h"
#include "world/bullets.h"
#include "world/collisiondetector.h"
#include "world/gameobjectlist.h"
#include "world/gameobjects.h"
#include "world/player.h"

class ObjectView;
class LuaMachine;
namespace gu {
class StyleManager;
}

// A glowing point of the scene, handed to GL straight from the world's array (52 bytes a record).
struct Particle {
  math3::Vec3<float> pos;
  math3::Vec3<float> old_pos;
  float reserved[5];
  uint32_t color;  // red, green, blue, alpha bytes
  float reserved_tail;
};
static_assert(sizeof(Particle) == 52, "particle records are 52 bytes");

class World {
 public:
  World();
  virtual ~World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Hands the effect sources to the loudest objects and places the listener on the player.
  virtual void UpdateSounds(double dt);
  // One fixed game step; step_clock is the game time of the step in microseconds.
  virtual void Update(int64_t step_clock, double dt);
  virtual void DrawDepth3D(ObjectView* view);
  virtual void Draw3D(ObjectView* view);
  virtual void DrawHUD(ObjectView* context, bool flag);
  virtual void SpawnBonusPod(const math3::Vec3<double>& pos);
  // Waits for the arena build and uploads all its points.
  virtual void FinishAsyncUpdate();
  // False while the arena is not ready; the next step tries again.
  virtual bool StartGame();
  // One explosion record and `count` sparks flying out from it.
  virtual void Explosion(const math3::Vec3<float>& pos, int count, float speed, float size);
  virtual void Fireworks(const math3::Vec3<float>& pos, const math3::Vec3<float>& velocity);
  virtual void SpawnBot();
  virtual math3::Vec3<float> RandomPosition();
  // The new object's id, or 0 when the description table on the stack names no class.
  virtual int NewGameObject(LuaMachine* lua);
  virtual bool SetObjectState(int32_t id, LuaMachine* table);
  virtual bool GetObjectState(int32_t id, LuaMachine* table);
  // The position of any id, or the origin when it names nothing now.
  virtual math3::Vec3<float> ObjectPosition(uint32_t id);

  // Whether the player fired the bullet: it carries the player's id, whichever id the player got.
  bool FiredByPlayer(const Bullets::Bullet& bullet) const { return player && bullet.owner == player->id; }

  // Empties the level's objects and bullets; the arena, the sparks and the counters stay.
  void Reset();
  // Turns a parsed level file into the running level; budget: the arena's growth time in seconds.
  void LoadLevel(gu::StyleManager& style, float budget);
  // Called before the world is reloaded for a newly chosen level script.
  virtual void OnScriptChanged() {}

  double dt = 0;
  // Game clock in seconds at the start of the current step.
  double time = 0;
  int32_t frame_in_level = 0;
  // Seeds the random generators; never reset by entering a level.
  int32_t frame_counter = 0;
  bool started = false;
  std::string script_file;
  // The script the player just picked in the script dialog: the next level load runs it from wherever
  // it lies when the level names exactly this file, and forgets it. Scripts named by level files, which
  // players share, run only from inside the data folder.
  std::string chosen_script;
  // The shape seed pool and the shapes grown from it.
  ShapeMaker shape_maker;
  StrongPtr<Player> player;
  PGameObjects objects;
  StrongPtr<Explosions> explosions;
  StrongPtr<Bullets> enemy_bullets;
  StrongPtr<Bullets> player_bullets;
  StrongPtr<Sparks> sparks;
  // Drawn as the scene's dynamic points, between their last two positions.
  std::vector<Particle> particles;
  // Objects, enemy bullets, player bullets, sparks, explosions: every pass runs in this order.
  StrongPtr<GameObjectListList> all_lists;
  CollisionDetector object_detector;
  CollisionDetector bullet_detector;
  CollisionPairs collision_pairs;
  std::vector<math3::Vec3<double>> waypoints;
  int32_t next_waypoint = 0;
  // The arena point cloud, with its generator params and its placement.
  SceneFractal arena;
  // Folded from the objects' state each step, for replays.
  uint32_t check_value = 0;
};
