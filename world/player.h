// The one craft of a world: it fires its two guns, takes enemy hits, regenerates on the arena's track,
// dies and is reset, and flies by its flight view, which is also the camera.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>

#include "world/flightview.h"
#include "world/gameobject.h"
#include "world/scorekeeper.h"
#include "world/screeneffects.h"

class Player : public GameObject {
  GAME_OBJECT_CLASS(Player)

  // A bonus pod adds seconds to one of these.
  enum Bonus { kFastBullets = 0, kAimAssistance = 1, kFuel = 2 };

  // An enemy hit as the HUD marks it until the world's frame_in_level passes expires_at.
  struct Impact {
    math3::Vec3<float> direction;  // the hitting bullet's velocity
    int32_t expires_at;
  };

  Player();

  // The player is the camera.
  void Draw3D(ObjectView*) override {}
  void DrawHUD(ObjectView*, bool) override {}
  void Update(World* world, double dt) override;
  // An enemy bullet passing through hurts, pushes and spins the player and spends the bullet.
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  void OnEatenBy(GameObject* eater) override;
  int GetHUDCategory() override { return local ? -1 : 0; }

  // Back to the start of a life; pose, deaths, scores and the shoot state stay.
  virtual void Reset();
  virtual void ClampBonusTimes();

  // Kept for scripts; nothing else reads it.
  int32_t player_id = 0;
  // Steered by this program's controls.
  bool local = true;
  bool shooting = false;
  FlightView flight_view;
  // No arena point within track_distance at the last update.
  bool off_track = false;
  float track_distance = 2.0f;
  float speed_on_track = 10.0f;
  float speed_off_track = 5.0f;
  float reverse_on_track = 5.0f;
  float reverse_off_track = 2.5f;
  // Deaths since the player was created.
  int32_t been_toasted = 0;
  // Copies of the current and best total of the 300-second score window.
  int32_t score = 0;
  int32_t highscore = 0;
  ScoreKeeper score_keeper;
  // 1 is full; the player dies at 0.0001 or less.
  float health = 1.0f;
  float time_since_last_impact = 1000.0f;
  // Seconds left of each bonus, indexed by Bonus.
  std::array<float, 3> bonus_time{};
  // Infinite while alive; runs from 1 down at 0.25 per second while dying.
  float death_timer = std::numeric_limits<float>::infinity();
  // The guns do not fire while it is above 0.
  float gun_paralysis_timer = 0;
  // The player neither moves, fires nor ages.
  bool disable_control = false;
  // Oldest first.
  std::deque<Impact> impacts;
  ScreenEffects screen_effects;

 private:
  void Fire(World* world, double dt);
  bool OnTrack(World* world) const;
  void Die();
};
