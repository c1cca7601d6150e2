// Minimal stand-in: the two bots the world spawns by name, with no behaviour of their own. The bots'
// own work replaces them (under Chaser) and deletes this file.
#include "world/gameobject.h"

class Chewer : public RotatableObject {
  GAME_OBJECT_CLASS(Chewer)
};

class Fighter : public RotatableObject {
  GAME_OBJECT_CLASS(Fighter)
};

GAME_OBJECT_CLASS_VALUES(Chewer);
GAME_OBJECT_CLASS_VALUES(Fighter);

// Called from the world's class registration, so that the static library keeps this file.
void RegisterBotStandIns(GameObjectFactoryList* list) {
  RegisterGameObjectClass<Chewer>(list, "Chewer", "RotatableObject");
  RegisterGameObjectClass<Fighter>(list, "Fighter", "RotatableObject");
}
