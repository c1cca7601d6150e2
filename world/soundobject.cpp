#include "world/soundobject.h"

#include <GL/glew.h>

#include "audio/audio.h"
#include "glhelper/config/settings.h"
#include "render/drawer3d.h"
#include "world/world.h"
#include "world/worldholder.h"

SoundObject::SoundObject(const math3::Vec3<float>& position, ALuint buffer,
                         const math3::Vec3<float>& velocity, double lifetime_)
    : lifetime(lifetime_) {
  al_buffer = buffer;
  pos = old_pos = math3::Vec3<double>(position);
  vel = velocity;
  playback_start = GetWorld()->time;
}

void SoundObject::DrawHUD(Drawer3D* drawer, bool flag) {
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
    sound_priority = static_cast<float>(sound_gain * 5 / (d.x * d.x + d.y * d.y + d.z * d.z));
  } else {
    alive = false;
    sound_priority = -1;
  }
  if (al_source < 0 || !alive) return;
  AudioManager* audio = GetAudioManager();
  if (al_source >= static_cast<int32_t>(audio->effect_sources.size())) return;
  ALint state = 0;
  alGetSourcei(audio->effect_sources[static_cast<size_t>(al_source)].id, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) {
    alive = false;
    sound_priority = -1;
  }
}
