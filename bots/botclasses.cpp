// The bot and special-object classes, registered after the world's own in one fixed order before main
// runs. Nothing calls into this unit: it is an object library that the programs holding game objects
// link, and the linker puts it before the libraries.
// The registration logs, possibly before any other unit has set up the standard streams: the
// initialiser that comes with <iostream> sets them up first.
#include <iostream>

#include "bots/objectpattern.h"
#include "world/gameobjectfactory.h"
#include "world/worldclasses.h"

namespace {

const bool registered = [] {
  // First whichever static initialiser runs first.
  RegisterWorldClasses();
  GameObjectFactoryList* list = GlobGameObjectFactory();
  RegisterAgileAttacker(list);
  RegisterChewer(list);
  RegisterFighter(list);
  RegisterLevelPortals(list);
  RegisterMeteorites(list);
  RegisterMusicWaveSource(list);
  RegisterSnowflake(list);
  RegisterTextBillboard(list);
  RegisterChristmasTree(list);
  return true;
}();

}  // namespace
