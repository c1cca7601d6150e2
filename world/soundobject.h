// A positional one-shot sound that the world's sound pass gives an effect source while it lives.
#pragma once

#include <limits>
#include <string>

#include "audio/soundbuffers.h"
#include "world/gameobject.h"

class World;

class SoundObject : public GameObject {
  GAME_OBJECT_CLASS(SoundObject)

  // Made by class name from a script: the table is expected to give "lifetime"; without it the
  // object ends in its first step. Its sound's length is not known, so it lives its lifetime.
  SoundObject() = default;
  // The sound starts playing at the world's current time; its length is the creator's to set.
  SoundObject(const math3::Vec3<float>& position, unsigned buffer, const math3::Vec3<float>& velocity,
              double lifetime);

  void Draw3D(ObjectView*) override {}
  void DrawHUD(ObjectView* drawer, bool flag) override;
  // Louder and nearer sounds get a higher priority; the object dies when its time runs out or when its
  // sound has played out at its pitch since playback_start, counted in world time whether or not it
  // holds a source, so that a run ends it in the same step with any device or none (a looping sound,
  // or one of a pitch that is not positive, plays on).
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World*, CollisionDetector*) override {}
  bool IsEffectObject() override { return true; }
  int GetHUDCategory() override { return 4; }

  // Seconds the sound may still play.
  double lifetime = 0;
  // Seconds of the sound at pitch 1, as its data gave them (GetSoundSeconds and its kin).
  double sound_length = std::numeric_limits<double>::infinity();
};

// A positional sound object of a buffer whose sound lasts seconds, added to the world, playing from now
// for at most lifetime seconds.
void AddEffectSound(World* world, const math3::Vec3<float>& pos, unsigned buffer, double seconds,
                    const math3::Vec3<float>& velocity, double lifetime, float gain, float pitch);
// The same with the sound of a file (GetSoundBuffer).
void AddEffectSound(World* world, const math3::Vec3<float>& pos, const std::string& file,
                    const math3::Vec3<float>& velocity, double lifetime, float gain, float pitch);
