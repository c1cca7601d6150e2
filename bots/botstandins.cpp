// Minimal stand-in: the fighter, which the world spawns and the chewer hunts by name. It takes the
// Chaser's members and defaults but none of its behaviour: like every bot it replaces its update,
// bullet test, drawing and HUD category, here with the plain object's. The fighter's own file
// replaces it and deletes this one.
#include "world/chaser.h"

class Fighter : public Chaser {
  GAME_OBJECT_CLASS(Fighter)

  void Draw3D(Drawer3D* drawer) override { GameObject::Draw3D(drawer); }
  void DrawHUD(Drawer3D* drawer, bool flag) override { GameObject::DrawHUD(drawer, flag); }
  void Update(World* world, double dt) override { GameObject::Update(world, dt); }
  bool TestCollision(Bullets::Bullet* bullet, int kind) override {
    return GameObject::TestCollision(bullet, kind);
  }
  int GetHUDCategory() override { return GameObject::GetHUDCategory(); }
};

GAME_OBJECT_CLASS_VALUES(Fighter);

// Called from the world's class registration, after the Chaser, so that the static library keeps
// this file.
void RegisterBotStandIns(GameObjectFactoryList* list) {
  RegisterGameObjectClass<Fighter>(list, "Fighter", "Chaser");
}
