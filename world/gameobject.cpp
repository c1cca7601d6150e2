#include "world/gameobject.h"

#include <AL/al.h>
#include <GL/glew.h>

#include <cmath>

#include "audio/audio.h"
#include "glhelper/gl/glmath.h"
#include "render/drawer3d.h"
#include "render/globepoints.h"
#include "world/collisiondetector.h"

GameObjectFactoryAbstract* GameObject::class_factory = nullptr;
int GameObject::class_type_id = 0;
GameObjectFactoryAbstract* RotatableObject::class_factory = nullptr;
int RotatableObject::class_type_id = 0;

namespace {

// The world's classes register in this fixed order before main runs.
const bool registered = [] {
  GameObjectFactoryList* list = GlobGameObjectFactory();
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<GameObject>(list, "GameObject", "");
  ADD_DATA_MEMBER(f, GameObject, faction, "faction");
  ADD_DATA_MEMBER(f, GameObject, pos, "pos");
  ADD_DATA_MEMBER(f, GameObject, old_pos, "old_pos");
  ADD_DATA_MEMBER(f, GameObject, collision_radius, "collision_radius");
  ADD_DATA_MEMBER(f, GameObject, vel, "vel");
  ADD_DATA_MEMBER(f, GameObject, alive, "alive");
  ADD_DATA_MEMBER(f, GameObject, radar_visible, "radar_visible");
  ADD_DATA_MEMBER(f, GameObject, no_hud, "no_hud");
  ADD_DATA_MEMBER(f, GameObject, hud_label, "hud_label");
  ADD_DATA_MEMBER(f, GameObject, al_buffer, "al_buffer");
  ADD_DATA_MEMBER(f, GameObject, al_source, "al_source");
  ADD_DATA_MEMBER(f, GameObject, playback_start, "playback_start");
  ADD_DATA_MEMBER(f, GameObject, sound_priority, "sound_priority");
  ADD_DATA_MEMBER(f, GameObject, sound_flags, "sound_flags");
  ADD_DATA_MEMBER(f, GameObject, sound_gain, "sound_gain");
  ADD_DATA_MEMBER(f, GameObject, sound_pitch, "sound_pitch");
  ADD_DATA_MEMBER(f, GameObject, al_sound_filter_id, "al_sound_filter_id");

  f = RegisterGameObjectClass<RotatableObject>(list, "RotatableObject", "GameObject");
  ADD_DATA_MEMBER(f, RotatableObject, orientation, "orientation");
  ADD_DATA_MEMBER(f, RotatableObject, old_orientation, "old_orientation");
  return true;
}();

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
  record.in_use = false;
}

}  // namespace

GameObject::GameObject() : al_sound_filter_id(GetAudioManager()->reverb_slot) {}

GameObject::~GameObject() {
  if (al_source >= 0) ReleaseEffectSource(al_source);
}

bool GameObject::SetDataMembers(LuaMachine* table) {
  PGameObject hold(this);
  return GetFactory()->SetDataMembers(this, table);
}

bool GameObject::GetDataMembers(LuaMachine* table) {
  PGameObject hold(this);
  return GetFactory()->GetDataMembers(this, table);
}

void GameObject::Draw3D(Drawer3D*) {
  glPushMatrix();
  glTranslatef(static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.z));
  GLColorRGBE(6, 12, 60);
  DrawGlobePoints();
  glPopMatrix();
}

void GameObject::DrawHUD(Drawer3D* drawer, bool flag) {
  if (flag)
    glColor3f(0, 1, 0);
  else
    glColor3f(1, 1, 0);
  drawer->DrawHUDText(pos, GetHUDLabel(), IconName(), {0, 0, 0}, false, 20.0, 32, true, {1, 1, 1}, false);
}

// The world's step (its bullets and explosions) is not built yet; until it is, the default object
// stays as the scripts set it.
void GameObject::Update(World*, double) {}

void GameObject::AddToCollisionDetector(World*, CollisionDetector* detector) {
  if (collision_radius > 0)
    detector->AddSweptSphere(id, math3::Vec3<float>(pos), math3::Vec3<float>(old_pos), collision_radius);
}

math3::Pose<float> RotatableObject::GetDrawPose(const Drawer3D* drawer) const {
  math3::Pose<float> pose;
  if (!drawer) {
    pose.position = math3::Vec3<float>(pos);
    pose.orientation = orientation;
    return pose;
  }
  const double t = drawer->interpolation;
  pose.position = math3::Vec3<float>(math3::Vec3<double>(old_pos.x + (pos.x - old_pos.x) * t,
                                                         old_pos.y + (pos.y - old_pos.y) * t,
                                                         old_pos.z + (pos.z - old_pos.z) * t));
  const float f = static_cast<float>(t);
  const math3::Quaternion<float>& a = old_orientation;
  const math3::Quaternion<float>& b = orientation;
  math3::Quaternion<float> q(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                             a.z + (b.z - a.z) * f);
  const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  pose.orientation = {q.w / len, q.x / len, q.y / len, q.z / len};
  return pose;
}
