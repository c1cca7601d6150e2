// The script API's calls on the current world and the music: objects, sounds, random numbers and
// the band energies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio/audio.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"
#include "utils/mt19937.h"
#include "world/bonuspod.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

using scripttest::ErrorCase;
using scripttest::ScriptTest;

// Scripts add objects to the one world that GetWorld gives, and the tests look at the same objects
// from C++ to see what the calls really did. The world outlives each test, so the fixture empties
// it afterwards; the tests that expect an empty world or an exact count depend on that. The random
// generator and the audio analyzer are shared in the same way, so those tests first seed the one
// and set the stream of the other.
class ScriptApiWorldTest : public ScriptTest {
 protected:
  // GoogleTest calls this once, before the first test of the suite, so the factory is prepared
  // before a script asks for a class by name.
  static void SetUpTestSuite() { GlobGameObjectFactory()->PropagateInheritance(); }
  ~ScriptApiWorldTest() override { GetWorld()->objects->Clear(); }
};

TEST_F(ScriptApiWorldTest, ArgumentErrors) {
  // The number of arguments is checked ahead of their types. A NewSound argument that is not a
  // table gets the same message as a table without a file.
  const ErrorCase cases[] = {
      {"sound_count", "NewSound()", "NewSound has 1 argument: the table with parameters of the sound object"},
      {"sound_two", "NewSound({file = 'a.wav'}, 1)",
       "NewSound has 1 argument: the table with parameters of the sound object"},
      {"sound_no_file", "NewSound({pos = {1, 2, 3}})", "NewSound: sound file must be specified"},
      {"sound_empty_file", "NewSound({file = ''})", "NewSound: sound file must be specified"},
      {"sound_not_table", "NewSound('a.wav')", "NewSound: sound file must be specified"},
      {"object_count", "NewGameObject()", "wrong number of arguments to NewGameObject"},
      {"set_count", "SetObjectState(1)", "wrong number of arguments to SetObjectState"},
      {"set_table", "SetObjectState(1, 2)", "SetObjectState : second argument must be a table"},
      {"get_count", "GetObjectState(1, {}, {})", "wrong number of arguments to GetObjectState"},
      {"get_table", "GetObjectState(1, 'pos')", "GetObjectState : second argument must be a table"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message);
  }
  // A refused call must not leave a half-made object behind.
  EXPECT_TRUE(GetWorld()->objects->objects.empty());
}

TEST_F(ScriptApiWorldTest, ObjectsAreMadeReadAndWrittenById) {
  ASSERT_EQ(Run("id = NewGameObject({type = 'BonusPod', pos = {1, 2, 3}, bonus_id = 2})"), "");
  const int id = std::stoi(Eval("id"));
  const PGameObject o = GetWorld()->objects->Find(id);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetClassName(), "BonusPod");
  EXPECT_EQ(static_cast<BonusPod*>(o.get())->bonus_id, 2);

  EXPECT_EQ(Eval("SetObjectState(id, {pos = {4, 5, 6}})"), "true");
  EXPECT_EQ(o->pos, math3::Vec3<double>(4, 5, 6));
  // The keys of the table choose which fields are read; the zeros only hold the places and are
  // overwritten with the object's values.
  EXPECT_EQ(Run("got = {pos = 0, type = 0} ok = GetObjectState(id, got)"), "");
  EXPECT_EQ(Eval("ok, table.concat(got.pos, ','), got.type"), "true 4,5,6 BonusPod");

  // The world holds a single object, so id + 1 names none. Both calls report that with false and
  // raise no error.
  EXPECT_EQ(Eval("SetObjectState(id + 1, {pos = {1, 1, 1}})"), "false");
  EXPECT_EQ(Eval("GetObjectState(id + 1, {pos = 0})"), "false");
  testsupport::CaptureStreams cap;
  // An unknown class, or an argument that is not a table, gives 0 in place of an id, so a script
  // has to test the result.
  EXPECT_EQ(Eval("NewGameObject({type = 'Nothing'})"), "0");
  EXPECT_EQ(Eval("NewGameObject(5)"), "0");
}

TEST_F(ScriptApiWorldTest, NewSoundAddsASoundObject) {
  testsupport::CaptureStreams cap;
  // The nil in pos leaves out the third component, which is then read as 0. Each value differs
  // from what a plain sound has, so a field that was skipped would show.
  ASSERT_EQ(
      Run("NewSound({file = '$$data/none.wav', pos = {1, 2, nil}, vel = {0, 0, 4}, lifetime = 2.5, "
          "sound_gain = 0.5, sound_flags = 3, sound_pitch = 2, sound_priority = 7, al_sound_filter_id = 9})"),
      "");
  ASSERT_EQ(GetWorld()->objects->objects.size(), 1u);
  auto* sound = dynamic_cast<SoundObject*>(GetWorld()->objects->objects.begin()->second.get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->pos, math3::Vec3<double>(1, 2, 0));
  EXPECT_EQ(sound->vel, math3::Vec3<float>(0, 0, 4));
  EXPECT_EQ(sound->lifetime, 2.5);
  EXPECT_EQ(sound->sound_gain, 0.5f);
  EXPECT_EQ(sound->sound_flags, 3);
  EXPECT_EQ(sound->sound_pitch, 2.0f);
  EXPECT_EQ(sound->sound_priority, 7.0f);
  EXPECT_EQ(sound->al_sound_filter_id, 9u);

  // Fields that are absent keep the object's own values.
  GetWorld()->objects->Clear();
  // With no other field given, what is read below are the defaults: gain and pitch 1, position and
  // lifetime 0.
  ASSERT_EQ(Run("NewSound({file = '$$data/none.wav'})"), "");
  auto* plain = dynamic_cast<SoundObject*>(GetWorld()->objects->objects.begin()->second.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->pos, math3::Vec3<double>(0, 0, 0));
  EXPECT_EQ(plain->lifetime, 0.0);
  EXPECT_EQ(plain->sound_gain, 1.0f);
  EXPECT_EQ(plain->sound_pitch, 1.0f);
}

// A script fills the world up to 16384 objects and no further, by sounds or by objects of any class
// (a sound object by its class name too); once objects go, it adds again.
TEST_F(ScriptApiWorldTest, ScriptsAddObjectsToAWorldOf16384AtMost) {
  testsupport::CaptureStreams cap;
  // Each loop asks for 20000 objects, more than the limit, so it stops with the error at the
  // 16385th.
  const ErrorCase cases[] = {
      {"sounds", "for i = 1, 20000 do NewSound({file = '$$data/none.wav', lifetime = 1e9}) end",
       "NewSound : the world holds at most 16384 objects a script adds to"},
      {"objects", "for i = 1, 20000 do NewGameObject({type = 'BonusPod'}) end",
       "NewGameObject : the world holds at most 16384 objects a script adds to"},
      {"sound objects by class",
       "for i = 1, 20000 do NewGameObject({type = 'SoundObject', lifetime = 1e9}) end",
       "NewGameObject : the world holds at most 16384 objects a script adds to"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message);
    EXPECT_EQ(GetWorld()->objects->Count(), 16384u);
    // With the world already full, the second run fails at its first object and the count stays as
    // it was.
    EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message);
    EXPECT_EQ(GetWorld()->objects->Count(), 16384u);
    // Removing one object leaves 16383, room for exactly one more. NewSound takes it whichever
    // call filled the world, as both count against the same limit.
    GetWorld()->objects->objects.erase(GetWorld()->objects->objects.begin());
    EXPECT_EQ(Run("NewSound({file = '$$data/none.wav'})"), "");
    GetWorld()->objects->Clear();
  }
}

TEST_F(ScriptApiWorldTest, SyncedRandomFollowsTheReseededGenerator) {
  FirstRandomGenerator().seed(800);
  MT19937 copy(800);
  // The divisor is 2^32 - 1, the largest 32-bit draw, so results run from 0 to 1 with both ends
  // included. The draws are separate statements because C++ does not fix the order in which
  // function arguments are evaluated.
  const double first = copy() / 4294967295.0;
  const double second = copy() / 4294967295.0;
  char expected[64];
  // Seventeen significant digits tell any two doubles apart, so equal text means equal numbers.
  std::snprintf(expected, sizeof expected, "%.17g %.17g", first, second);
  EXPECT_EQ(Eval("string.format('%.17g %.17g', SyncedRandom(), SyncedRandom())"), expected);
  // The world reseeds it every step: the same step draws the same numbers again.
  FirstRandomGenerator().seed(800);
  EXPECT_EQ(Eval("string.format('%.17g %.17g', SyncedRandom(), SyncedRandom())"), expected);
}

TEST_F(ScriptApiWorldTest, RandomPointGivesThreeNumbers) {
  EXPECT_EQ(Eval("select('#', RandomPoint())"), "3");
  EXPECT_EQ(Eval("type(select(3, RandomPoint()))"), "number");
}

TEST_F(ScriptApiWorldTest, GetMusicNotesWithAndWithoutMusic) {
  AudioManager* audio = GetAudioManager();
  // Without a stream the function returns no value at all, not an empty table.
  audio->analyzer.SetStream(nullptr);
  EXPECT_EQ(Eval("select('#', GetMusicNotes())"), "0");

  audio->analyzer.SetStream(StrongPtr<ReadableAudioStream>(new ReadableAudioStream()));
  // The expected note is the squared magnitude times the gain: 3 * 3 + 4 * 4 = 25. Bin 240 is
  // entry 241 in Lua, which counts from 1, and that is the index notes.A440 holds.
  audio->analyzer.re[240] = 3;
  audio->analyzer.im[240] = 4;
  audio->analyzer.re[0] = 1;
  ASSERT_EQ(Run("notes = GetMusicNotes()"), "");
  // The notes are already in the script's table, so the shared analyzer can let go of the stream
  // before they are checked.
  audio->analyzer.SetStream(nullptr);
  EXPECT_EQ(Eval("#notes, notes.A440, notes.steps_per_octave"), "512 241 48");
  char expected[64];
  // Nine significant digits are enough to tell any two floats apart.
  std::snprintf(expected, sizeof expected, "%.9g %.9g", static_cast<double>(25 * audio->analyzer.gain[240]),
                static_cast<double>(audio->analyzer.gain[0]));
  EXPECT_EQ(Eval("string.format('%.9g %.9g', notes[notes.A440], notes[1])"), expected);
  // The last entry comes from bin 511, which the test left alone.
  EXPECT_EQ(Eval("notes[512]"), "0");
}

}  // namespace
