/*
 * Gives game objects their default drawing, HUD label, bullet reaction, collision shape and script
 * access. Script reads and writes pass through the object's factory, which walks the Lua table.
 * Motion is kept as an old and a new position, which the collision sweep and GetDrawPose both rely
 * on.
 */
#include "world/gameobject.h"

#include <AL/al.h>
#include <GL/glew.h>

#include <cmath>

#include "audio/audio.h"
#include "glhelper/gl/glmath.h"
#include "world/collisiondetector.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/world.h"

namespace {

// Stops the source of the effect-source record and frees the record. Scripts can write any number
// into al_source, so a value that indexes no record names no source.
void ReleaseEffectSource(int32_t index) {
  AudioManager* audio;
  try {
    audio = GetAudioManager();
  } catch (const GlobalDestroyedError&) {
    return;  // shut down: the sources are gone with it
  }
  if (index < 0 || index >= static_cast<int32_t>(audio->effect_sources.size())) return;
  EffectSource& record = audio->effect_sources[static_cast<size_t>(index)];
  alSourceStop(record.id);
  // Freed only after the stop, so the record is not offered for reuse while its source still
  // plays.
  record.in_use = false;
}

}  // namespace

GameObject::GameObject() : al_sound_filter_id(GetAudioManager()->reverb_slot) {}

GameObject::~GameObject() {
  // A negative al_source means the object has no source to release.
  if (al_source >= 0) ReleaseEffectSource(al_source);
}

bool GameObject::SetDataMembers(LuaMachine* table) {
  // Keeps the object alive until the walk returns, even if the walk drops the last other
  // reference.
  PGameObject hold(this);
  return GetFactory()->SetDataMembers(this, table);
}

bool GameObject::GetDataMembers(LuaMachine* table) {
  // Held here too: pushing values allocates, which can start Lua's garbage collector and run
  // finalizers.
  PGameObject hold(this);
  return GetFactory()->GetDataMembers(this, table);
}

void GameObject::Draw3D(ObjectView*) {
  glPushMatrix();
  glTranslatef(static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.z));
  GLColorRGBE(6, 12, 60);
  DrawGlobePoints();
  glPopMatrix();
}

void GameObject::DrawHUD(ObjectView* drawer, bool flag) {
  if (flag)
    glColor3f(0, 1, 0);
  else
    glColor3f(1, 1, 0);
  drawer->DrawHUDText(pos, GetHUDLabel(), IconName(), {0, 0, 0}, false, 20.0, 32, true, {1, 1, 1}, false);
}

// The default object does not move; a player bullet that comes within 1.0 blows it up.
void GameObject::Update(World* world, double) {
  if (!alive) return;
  const math3::Vec3<float> here(pos);
  for (const Bullets::Bullet& b : world->player_bullets->bullets) {
    if ((b.pos - here).Length() < 1.0f) {
      // Clearing the flag and leaving at the first hit gives one explosion, however many bullets
      // are in range.
      alive = false;
      world->Explosion(here, 1000, 1.0f, 1.0f);
      return;
    }
  }
}

void GameObject::AddToCollisionDetector(World*, CollisionDetector* detector) {
  // The sweep from old_pos to pos catches contacts between two steps; an object with a radius of 0
  // takes no part.
  if (collision_radius > 0)
    detector->AddSweptSphere(id, math3::Vec3<float>(pos), math3::Vec3<float>(old_pos), collision_radius);
}

math3::Pose<float> RotatableObject::GetDrawPose(const ObjectView* drawer) const {
  math3::Pose<float> pose;
  // Without a view there is no weight to blend by, so the newest pose is used.
  if (!drawer) {
    pose.position = math3::Vec3<float>(pos);
    pose.orientation = orientation;
    return pose;
  }
  const double t = drawer->interp_weight;
  // Blended in double and narrowed once at the end, which loses less precision far from the
  // origin.
  pose.position = math3::Vec3<float>(math3::Vec3<double>(old_pos.x + (pos.x - old_pos.x) * t,
                                                         old_pos.y + (pos.y - old_pos.y) * t,
                                                         old_pos.z + (pos.z - old_pos.z) * t));
  const float f = static_cast<float>(t);
  const math3::Quaternion<float>& a = old_orientation;
  const math3::Quaternion<float>& b = orientation;
  math3::Quaternion<float> q(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                             a.z + (b.z - a.z) * f);
  // A blend of unit quaternions is shorter than 1: halfway between rotations 60 degrees apart its
  // length is cos 15 degrees, about 0.966. Dividing by it keeps the drawn object from being
  // scaled.
  const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  pose.orientation = {q.w / len, q.x / len, q.y / len, q.z / len};
  return pose;
}
