/*
 * Passes each call on to the member lists in the order they were added, so an earlier list
 * finishes its step before a later one starts. The loops walk the vector itself, so Add must not
 * run during one.
 */
#include "world/gameobjectlist.h"

void GameObjectListList::Draw3D(ObjectView* drawer) {
  for (PGameObjectList& l : lists) l->Draw3D(drawer);
}

void GameObjectListList::DrawDepth3D(ObjectView* drawer) {
  for (PGameObjectList& l : lists) l->DrawDepth3D(drawer);
}

void GameObjectListList::DrawHUD(ObjectView* drawer, bool flag) {
  for (PGameObjectList& l : lists) l->DrawHUD(drawer, flag);
}

void GameObjectListList::Update(World* world, double dt) {
  for (PGameObjectList& l : lists) l->Update(world, dt);
}

void GameObjectListList::AddToCollisionDetector(World* world, CollisionDetector* detector) {
  for (PGameObjectList& l : lists) l->AddToCollisionDetector(world, detector);
}
