// Minimal stand-in: the two bots the world spawns by name. They take the Chaser's members and
// defaults but none of its behaviour: like every bot they replace its update, bullet test, drawing
// and HUD category, here with the plain object's. The bots' own work replaces them and deletes this
// file.
#include "world/chaser.h"

class Chewer : public Chaser {
  GAME_OBJECT_CLASS(Chewer)

  void Draw3D(Drawer3D* drawer) override { GameObject::Draw3D(drawer); }
  void DrawHUD(Drawer3D* drawer, bool flag) override { GameObject::DrawHUD(drawer, flag); }
  void Update(World* world, double dt) override { GameObject::Update(world, dt); }
  bool TestCollision(Bullets::Bullet* bullet, int kind) override {
    return GameObject::TestCollision(bullet, kind);
  }
  int GetHUDCategory() override { return GameObject::GetHUDCategory(); }
};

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

GAME_OBJECT_CLASS_VALUES(Chewer);
GAME_OBJECT_CLASS_VALUES(Fighter);

// Called from the world's class registration, after the Chaser, so that the static library keeps
// this file.
void RegisterBotStandIns(GameObjectFactoryList* list) {
  RegisterGameObjectClass<Chewer>(list, "Chewer", "Chaser");
  RegisterGameObjectClass<Fighter>(list, "Fighter", "Chaser");
}
