/*
 * Gives a sound a place in the world and decides when it ends. AddEffectSound builds the object,
 * sets its length, gain and pitch and only then adds it to the world; from there Update counts the
 * lifetime down, ranks the sound by its distance to the player and ends it. The start time comes
 * from GetWorld(), so Update must be passed that same world.
 */
#include "world/soundobject.h"

#include <GL/glew.h>

#include "settings/settings.h"
#include "world/objectview.h"
#include "world/world.h"
#include "world/worldholder.h"

SoundObject::SoundObject(const math3::Vec3<float>& position, unsigned buffer,
                         const math3::Vec3<float>& velocity, double lifetime_)
    : lifetime(lifetime_) {
  al_buffer = buffer;
  pos = old_pos = math3::Vec3<double>(position);
  vel = velocity;
  playback_start = GetWorld()->time;
}

void SoundObject::DrawHUD(ObjectView* drawer, bool flag) {
  if (devel_draw_debug_info.Get() == 0) return;
  if (flag)
    glColor3f(0, 0, 1);
  else
    glColor3f(0, 1, 1);
  drawer->DrawHUDText(pos, GetHUDLabel(), "", {0, 0, 0}, false, 0, 32, true, {1, 1, 1}, false);
}

void SoundObject::Update(World* world, double dt) {
  lifetime -= dt;
  if (lifetime > 0) {
    const math3::Vec3<double> d = pos - world->player->pos;
    // Gain 1 gives 0.05 at distance 10 and 0.2 at distance 5; at distance 0 a positive gain gives
    // infinity.
    sound_priority = static_cast<float>(sound_gain * 5 / (d.x * d.x + d.y * d.y + d.z * d.z));
  } else {
    alive = false;
    sound_priority = -1;
  }
  // The pitch test also guards the division below.
  if (!alive || (sound_flags & 1) || !(sound_pitch > 0)) return;
  // Counted in world time, not asked of the device, whose clock differs from run to run and which may
  // have given the object no source: a replay must see the object end in the same step.
  if (world->time - playback_start >= sound_length / sound_pitch) {
    // A 3-second sound at pitch 1.5 ends after 2 seconds of world time, even with lifetime left.
    alive = false;
    sound_priority = -1;
  }
}

void AddEffectSound(World* world, const math3::Vec3<float>& pos, unsigned buffer, double seconds,
                    const math3::Vec3<float>& velocity, double lifetime, float gain, float pitch) {
  StrongPtr<SoundObject> object = new SoundObject(pos, buffer, velocity, lifetime);
  object->sound_length = seconds;
  object->sound_gain = gain;
  object->sound_pitch = pitch;
  world->objects->Add(object);
}

void AddEffectSound(World* world, const math3::Vec3<float>& pos, const std::string& file,
                    const math3::Vec3<float>& velocity, double lifetime, float gain, float pitch) {
  AddEffectSound(world, pos, GetSoundBuffer(file), GetSoundSeconds(file), velocity, lifetime, gain, pitch);
}
