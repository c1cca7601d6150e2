// A positional one-shot sound that the world's sound pass gives an effect source while it lives.
#pragma once

#include <AL/al.h>

#include "world/gameobject.h"

class SoundObject : public GameObject {
  GAME_OBJECT_CLASS(SoundObject)

  // Made by class name from a script: the table is expected to give "lifetime"; without it the
  // object ends in its first step.
  SoundObject() = default;
  // The sound starts playing at the world's current time.
  SoundObject(const math3::Vec3<float>& position, ALuint buffer, const math3::Vec3<float>& velocity,
              double lifetime);

  void Draw3D(Drawer3D*) override {}
  void DrawHUD(Drawer3D* drawer, bool flag) override;
  // Louder and nearer sounds get a higher priority; the object dies when its time runs out or, while
  // it holds a source, when its buffer has played out at its pitch since playback_start (a looping
  // sound, or one of a pitch that is not positive, plays on).
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World*, CollisionDetector*) override {}
  bool IsEffectObject() override { return true; }
  int GetHUDCategory() override { return 4; }

  // Seconds the sound may still play.
  double lifetime = 0;
};
