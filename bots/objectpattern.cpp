#include "bots/objectpattern.h"

#include <GL/glew.h>

#include "render/drawer3d.h"
#include "world/gameobject.h"
#include "world/soundobject.h"
#include "world/world.h"

math3::Vec3<double> InterpolatedPosition(const GameObject& object, const Drawer3D& view) {
  return object.old_pos + (object.pos - object.old_pos) * view.interp_weight;
}

void DrawHUDMarker(Drawer3D& view, const GameObject& object, const std::string& box_image,
                   const math3::Color<float>& colour, float size) {
  view.DrawHUDBox(InterpolatedPosition(object, view), box_image, {0, 0, 0}, colour, "", size, 1.0f);
}

void AddEffectSound(World* world, const math3::Vec3<float>& pos, unsigned buffer,
                    const math3::Vec3<float>& velocity, double lifetime, float gain, float pitch) {
  StrongPtr<SoundObject> sound = new SoundObject(pos, buffer, velocity, lifetime);
  sound->sound_gain = gain;
  sound->sound_pitch = pitch;
  world->objects->Add(sound);
}
