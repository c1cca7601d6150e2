#include "world/gameobjectlist.h"

void GameObjectListList::Draw3D(Drawer3D* drawer) {
  for (PGameObjectList& l : lists) l->Draw3D(drawer);
}

void GameObjectListList::DrawDepth3D(Drawer3D* drawer) {
  for (PGameObjectList& l : lists) l->DrawDepth3D(drawer);
}

void GameObjectListList::DrawHUD(Drawer3D* drawer, bool flag) {
  for (PGameObjectList& l : lists) l->DrawHUD(drawer, flag);
}

void GameObjectListList::Update(World* world, double dt) {
  for (PGameObjectList& l : lists) l->Update(world, dt);
}

void GameObjectListList::AddToCollisionDetector(World* world, CollisionDetector* detector) {
  for (PGameObjectList& l : lists) l->AddToCollisionDetector(world, detector);
}
