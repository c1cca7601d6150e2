// The world's own classes: their class-wide values, and their registration in one fixed order before
// main runs.
#include "world/worldclasses.h"

#include "world/acceleratorsegment.h"
#include "world/bonuspod.h"
#include "world/bouncyball.h"
#include "world/chaser.h"
#include "world/fireworkfragment.h"
#include "world/flower.h"
#include "world/gameobject.h"
#include "world/player.h"
#include "world/soundobject.h"

// One line for each class that RegisterOnce registers. They stand above the registered constant
// because the initializers of one source file run from top to bottom. A new class needs a line
// here as well as a block in RegisterOnce.
GAME_OBJECT_CLASS_VALUES(GameObject);
GAME_OBJECT_CLASS_VALUES(RotatableObject);
GAME_OBJECT_CLASS_VALUES(SoundObject);
GAME_OBJECT_CLASS_VALUES(FireworkFragment);
GAME_OBJECT_CLASS_VALUES(Player);
GAME_OBJECT_CLASS_VALUES(Chaser);
GAME_OBJECT_CLASS_VALUES(BonusPod);
GAME_OBJECT_CLASS_VALUES(SimpleBonusPod);
GAME_OBJECT_CLASS_VALUES(BouncyBall);
GAME_OBJECT_CLASS_VALUES(AcceleratorSegment);
GAME_OBJECT_CLASS_VALUES(Flower);

namespace {

// The player's poses live in its flight view, in doubles; scripts see them under the player's names.
template <math3::Pose<double> FlightView::*pose>
void PushPlayerPosition(GameObject* object, lua_State* L) {
  // The cast is unchecked. It holds because these four templates are registered for Player alone;
  // adding them to another class would read memory that is not a Player. The pose is a template
  // argument, so each choice becomes a plain function of its own, whose address can be handed to
  // AddDataMember.
  PushMemberValue(L, (static_cast<Player*>(object)->flight_view.*pose).position);
}
// The counterpart of PushPlayerPosition: it takes the value at the given stack index for the same
// pose. The two must be given the same pose in a registration, or a script would write one value
// and read back another.
template <math3::Pose<double> FlightView::*pose>
void ReadPlayerPosition(GameObject* object, lua_State* L, int index) {
  ReadMemberValue(L, index, (static_cast<Player*>(object)->flight_view.*pose).position);
}
template <math3::Pose<double> FlightView::*pose>
void PushPlayerOrientation(GameObject* object, lua_State* L) {
  // Differs from the position version only in the half of the pose it picks, a quaternion rather
  // than a vector.
  PushMemberValue(L, (static_cast<Player*>(object)->flight_view.*pose).orientation);
}
template <math3::Pose<double> FlightView::*pose>
void ReadPlayerOrientation(GameObject* object, lua_State* L, int index) {
  ReadMemberValue(L, index, (static_cast<Player*>(object)->flight_view.*pose).orientation);
}

// Builds the class table in blocks, where f stands for the class being described. A block must
// assign f before it adds members, or they would land on the class above. The last argument of a
// registration names the parent, empty for the root, and a parent is registered before any class
// that names it: GameObject, then RotatableObject, then Chaser. Keep that order when inserting a
// class.
bool RegisterOnce() {
  GameObjectFactoryList* list = GlobGameObjectFactory();
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<GameObject>(list, "GameObject", "");
  // The string is the registered name and is independent of the C++ field. Renaming a field leaves
  // scripts working as long as the string stays as it is.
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

  f = RegisterGameObjectClass<SoundObject>(list, "SoundObject", "GameObject");
  ADD_DATA_MEMBER(f, SoundObject, lifetime, "lifetime");

  f = RegisterGameObjectClass<FireworkFragment>(list, "FireworkFragment", "GameObject");
  ADD_DATA_MEMBER(f, FireworkFragment, lifetime, "lifetime");

  // The parent is GameObject, not RotatableObject, so the orientation entries have to be supplied
  // here. The names pos and old_pos are also registered for GameObject, but there they refer to
  // its own fields, while here they lead to the current and previous poses of the flight view.
  f = RegisterGameObjectClass<Player>(list, "Player", "GameObject");
  // These entries call AddDataMember directly because the value lies two levels down, in a pose
  // inside flight_view, and not in a field of Player. The typeid has to agree with what the two
  // functions transfer: a vector of doubles for a position, a quaternion of doubles for an
  // orientation.
  f->AddDataMember("pos", typeid(math3::Vec3<double>), &PushPlayerPosition<&FlightView::current>,
                   &ReadPlayerPosition<&FlightView::current>);
  f->AddDataMember("old_pos", typeid(math3::Vec3<double>), &PushPlayerPosition<&FlightView::previous>,
                   &ReadPlayerPosition<&FlightView::previous>);
  f->AddDataMember("orientation", typeid(math3::Quaternion<double>),
                   &PushPlayerOrientation<&FlightView::current>,
                   &ReadPlayerOrientation<&FlightView::current>);
  f->AddDataMember("old_orientation", typeid(math3::Quaternion<double>),
                   &PushPlayerOrientation<&FlightView::previous>,
                   &ReadPlayerOrientation<&FlightView::previous>);
  // The visual pose is a third one, separate from current and previous; setting pos does not write
  // it here.
  f->AddDataMember("vis_pos", typeid(math3::Vec3<double>), &PushPlayerPosition<&FlightView::visual>,
                   &ReadPlayerPosition<&FlightView::visual>);
  f->AddDataMember("vis_orientation", typeid(math3::Quaternion<double>),
                   &PushPlayerOrientation<&FlightView::visual>, &ReadPlayerOrientation<&FlightView::visual>);
  ADD_DATA_MEMBER(f, Player, player_id, "player_id");
  ADD_DATA_MEMBER(f, Player, local, "local");
  ADD_DATA_MEMBER(f, Player, shooting, "shooting");
  ADD_DATA_MEMBER(f, Player, track_distance, "track_distance");
  ADD_DATA_MEMBER(f, Player, speed_on_track, "speed_on_track");
  ADD_DATA_MEMBER(f, Player, speed_off_track, "speed_off_track");
  ADD_DATA_MEMBER(f, Player, reverse_on_track, "reverse_on_track");
  ADD_DATA_MEMBER(f, Player, reverse_off_track, "reverse_off_track");
  ADD_DATA_MEMBER(f, Player, been_toasted, "been_toasted");
  ADD_DATA_MEMBER(f, Player, score, "score");
  ADD_DATA_MEMBER(f, Player, highscore, "highscore");
  ADD_DATA_MEMBER(f, Player, health, "health");
  ADD_DATA_MEMBER(f, Player, time_since_last_impact, "time_since_last_impact");
  ADD_DATA_MEMBER(f, Player, death_timer, "death_timer");
  ADD_DATA_MEMBER(f, Player, gun_paralysis_timer, "gun_paralysis_timer");
  ADD_DATA_MEMBER(f, Player, disable_control, "disable_control");

  f = RegisterGameObjectClass<Chaser>(list, "Chaser", "RotatableObject");
  ADD_DATA_MEMBER(f, Chaser, size, "size");
  ADD_DATA_MEMBER(f, Chaser, max_speed, "max_speed");
  ADD_DATA_MEMBER(f, Chaser, acceleration, "acceleration");
  ADD_DATA_MEMBER(f, Chaser, shockwave_damage_scale, "shockwave_damage_scale");
  ADD_DATA_MEMBER(f, Chaser, lifetime, "lifetime");
  ADD_DATA_MEMBER(f, Chaser, bullet_counter, "bullet_counter");
  ADD_DATA_MEMBER(f, Chaser, reload_timer, "reload_timer");
  ADD_DATA_MEMBER(f, Chaser, shooting, "shooting");
  ADD_DATA_MEMBER(f, Chaser, death_bonus_spawn_probability, "death_bonus_spawn_probability");
  ADD_DATA_MEMBER(f, Chaser, spawn_interval, "spawn_interval");
  ADD_DATA_MEMBER(f, Chaser, spawn_countdown, "spawn_countdown");
  // GameObject registers no health. Player, Chaser, AcceleratorSegment and Flower each register
  // their own, so a change to one of these entries does not carry over to the others.
  ADD_DATA_MEMBER(f, Chaser, health, "health");

  f = RegisterGameObjectClass<BonusPod>(list, "BonusPod", "GameObject");
  ADD_DATA_MEMBER(f, BonusPod, bonus_id, "bonus_id");
  // lifetime and bonus_lifetime are two separate fields and are not interchangeable.
  ADD_DATA_MEMBER(f, BonusPod, lifetime, "lifetime");
  ADD_DATA_MEMBER(f, BonusPod, bonus_lifetime, "bonus_lifetime");

  // Adds no members of its own, so the result is dropped and f still refers to BonusPod until the
  // next block assigns it.
  RegisterGameObjectClass<SimpleBonusPod>(list, "SimpleBonusPod", "BonusPod");

  f = RegisterGameObjectClass<BouncyBall>(list, "BouncyBall", "RotatableObject");
  ADD_DATA_MEMBER(f, BouncyBall, radius, "radius");
  ADD_DATA_MEMBER(f, BouncyBall, min_temperature, "min_temperature");
  ADD_DATA_MEMBER(f, BouncyBall, temperature, "temperature");

  f = RegisterGameObjectClass<AcceleratorSegment>(list, "AcceleratorSegment", "RotatableObject");
  ADD_DATA_MEMBER(f, AcceleratorSegment, health, "health");
  ADD_DATA_MEMBER(f, AcceleratorSegment, speed, "speed");
  ADD_DATA_MEMBER(f, AcceleratorSegment, time_delta, "time_delta");
  ADD_DATA_MEMBER(f, AcceleratorSegment, use_coldet, "use_coldet");
  ADD_DATA_MEMBER(f, AcceleratorSegment, scale, "scale");
  ADD_DATA_MEMBER(f, AcceleratorSegment, brightness, "brightness");

  f = RegisterGameObjectClass<Flower>(list, "Flower", "RotatableObject");
  ADD_DATA_MEMBER(f, Flower, health, "health");
  ADD_DATA_MEMBER(f, Flower, size, "size");
  ADD_DATA_MEMBER(f, Flower, time_delta, "time_delta");
  ADD_DATA_MEMBER(f, Flower, seed_id, "seed_id");
  ADD_DATA_MEMBER(f, Flower, speed_factor, "speed_factor");
  ADD_DATA_MEMBER(f, Flower, brightness, "brightness");
  ADD_DATA_MEMBER(f, Flower, draw_bv, "draw_bv");
  ADD_DATA_MEMBER(f, Flower, poly_n, "poly_n");
  ADD_DATA_MEMBER(f, Flower, meetup_time, "meetup_time");
  ADD_DATA_MEMBER(f, Flower, quality, "quality");
  return true;
}

// RegisterWorldClasses returns nothing, so the comma supplies the value that the constant needs.
// Initializing the constant is what triggers the registration without a call from main.
const bool registered = (RegisterWorldClasses(), true);

}  // namespace

// A local static is initialized once, on the first call, even if threads race to it. An
// initializer in another source file can therefore call this to be sure these classes are
// registered first, whatever order the files are initialized in; the constant above then finds the
// work done. RegisterOnce must not call back into this function, since re-entering the
// initialization of a local static is undefined.
void RegisterWorldClasses() {
  static const bool once = RegisterOnce();
  (void)once;
}
