// What the bot and special-object classes share: their registration entry points, called in one fixed
// order by bots/botclasses.cpp (a static library keeps a unit only when something calls into it), the
// interpolated drawing position, the HUD marker and the effect sounds. Data members are
// declared with ADD_DATA_MEMBER (world/datamember.h), whose typed push and read pairs cover every
// field type.
#pragma once

#include <string>

#include "audio/soundbuffers.h"
#include "utils/color.h"
#include "utils/matrix.h"
#include "utils/mt19937.h"
#include "utils/servo.h"
#include "utils/vec.h"
#include "world/bullets.h"

class ObjectView;
class GameObject;
class GameObjectFactoryList;
class World;

// Registers the class with its parent and then its data members.
void RegisterAgileAttacker(GameObjectFactoryList* list);
void RegisterChewer(GameObjectFactoryList* list);
void RegisterFighter(GameObjectFactoryList* list);
void RegisterMeteorites(GameObjectFactoryList* list);
void RegisterSnowflake(GameObjectFactoryList* list);
void RegisterChristmasTree(GameObjectFactoryList* list);
void RegisterTextBillboard(GameObjectFactoryList* list);
// LevelPortal, LevelPortal2 and LevelPortalExit.
void RegisterLevelPortals(GameObjectFactoryList* list);
void RegisterMusicWaveSource(GameObjectFactoryList* list);

// Mᵀ v: world to local for a rotation.
math3::Vec3<float> TransposeTimes(const math3::Matrix3<float>& m, const math3::Vec3<float>& v);

// The turn that brings the nose onto a world direction, in the object's own frame (rotation m).
struct NoseTurn {
  math3::Vec3<float> w;  // the angular velocity in the own frame
  math3::Vec3<float> n;  // the unit axis of the turn
  float angle;           // the turn's angle
  float roll_error;      // the roll that levels the turn's axis
  float sign;            // Sign(n.x)
};
NoseTurn TurnOnto(const math3::Matrix3<float>& m, const math3::Vec3<float>& nose,
                  const math3::Vec3<float>& direction, const math3::Vec3<float>& angular_vel);

// Symmetric limits of velocity, acceleration and jerk, and the lookahead in seconds.
void SetServoLimits(Servo& servo, float velocity, float acceleration, float jerk, float lookahead);

// Steps the roll, pitch and yaw servos by dt and returns the local angular velocity w changed by
// their accelerations (pitch about x, yaw about y, roll about z with the sign sg).
math3::Vec3<float> StepTurnServos(Servo& roll, Servo& pitch, Servo& yaw, const math3::Vec3<float>& w,
                                  float sg, double dt);

// -1, 0 or 1.
float Sign(float x);

// A 32-bit draw over 2^32 - 1, so both ends can occur.
double UnitDraw(MT19937& random);

// The object's position between the last two steps at the view's interpolation weight.
math3::Vec3<double> InterpolatedPosition(const GameObject& object, const ObjectView& view);

// One HUD box at the interpolated position: no direction, the box image also at the screen edge.
void DrawHUDMarker(ObjectView& view, const GameObject& object, const std::string& box_image,
                   const math3::Color<float>& colour, float size);

// What a bullet striking a bot leaves: the hit hook or the blip at the hit point, then 60 sparks
// fanned from it by reflecting rel (bullet relative to bot) at directions from the centre towards
// points along the bullet's path. health is the bot's before the hit.
void BotHitEffects(World* world, const Bullets::Bullet& bullet, const math3::Vec3<double>& centre,
                   const math3::Vec3<float>& hit, const math3::Vec3<float>& normal,
                   const math3::Vec3<float>& rel, float health, const math3::Vec3<float>& bot_vel);
