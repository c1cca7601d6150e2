/*
 * Owns the objects in a map keyed by id, where an id is id_base plus a 24-bit serial. Add takes
 * its id from NextID, and Update later removes the objects whose alive flag is off. Lua hooks run
 * in the middle of both, so the order of storing, erasing and calling matters.
 */
#include "world/gameobjects.h"

#include <iterator>

#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "utils/log.h"

namespace {

constexpr int32_t kSerialMask = 0xFFFFFF;

}  // namespace

bool GameObjects::NextID() {
  // The mask wraps the serial: with id_base 0, 0xFFFFFF is followed by 0.
  last_id = id_base + ((last_id - id_base + 1) & kSerialMask);
  // With every serial taken the search below would never end, and handing out a taken id would
  // replace a living object.
  if (Count() > static_cast<size_t>(kSerialMask)) {
    VLOG("Too many objects! IDs will no longer be unique. Some objects will disappear.");
    return false;
  }
  while (!objects.empty() && objects.count(last_id))
    last_id = id_base + ((last_id - id_base + 1) & kSerialMask);
  return true;
}

int GameObjects::Add(const PGameObject& object) {
  if (!NextID()) return -1;
  objects[last_id] = object;
  object->id = last_id;
  // Copied because last_id moves on if the hook adds objects itself. The object is stored and has
  // its id by now, so the script can look it up.
  const int id = last_id;
  CallOnObjectCreated(*GetCoreLua(), id);
  return id;
}

PGameObject GameObjects::Find(int32_t id) const {
  auto it = objects.find(id);
  return it == objects.end() ? PGameObject() : it->second;
}

void GameObjects::Clear() {
  objects.clear();
  last_id = 0;
}

void GameObjects::Update(World* world, double dt) {
  for (auto it = objects.begin(); it != objects.end();) {
    // Taken before the erase, which invalidates only the iterator of the erased entry.
    auto next = std::next(it);
    GameObject* object = it->second.get();
    const int32_t id = it->first;
    if (!object->alive) {
      CallOnObjectDeath(*GetCoreLua(), id);
      // Tested again because the death hook may have revived the object, which is then kept and
      // updated as usual.
      if (!object->alive) {
        objects.erase(it);  // releases the map's reference, normally the last
        // Runs after the erase, so Find no longer gives this object; id was copied since the entry
        // is gone.
        CallOnObjectErased(*GetCoreLua(), id);
        it = next;
        continue;
      }
    }
    object->Update(world, dt);
    it = next;
  }
}

void GameObjects::Draw3D(ObjectView* drawer) {
  for (auto& entry : objects) entry.second->Draw3D(drawer);
}

void GameObjects::DrawDepth3D(ObjectView* drawer) {
  for (auto& entry : objects) entry.second->DrawDepth3D(drawer);
}

void GameObjects::DrawHUD(ObjectView* drawer, bool flag) {
  for (auto& entry : objects) entry.second->DrawHUD(drawer, flag);
}

void GameObjects::AddToCollisionDetector(World* world, CollisionDetector* detector) {
  for (auto& entry : objects) entry.second->AddToCollisionDetector(world, detector);
}
