/*
 * Keeps the list of holders behind the program-wide objects and runs their shut-down. Holders
 * arrive through RegisterGlobal when their objects are first built; DestroyGlobals__ has them
 * hidden and destroyed, then deletes the manager. gGlobalsDestroyed outlives the manager, so a
 * late registration is refused instead of starting a new one.
 */
#include "glhelper/config/globalsmanager.h"

#include <algorithm>

#include "utils/check.h"
#include "utils/log.h"

namespace {

GlobalsManager* gManager = nullptr;
bool gGlobalsDestroyed = false;

}  // namespace

GlobalsManager::~GlobalsManager() {
  VCHECK(globals.empty(), "globals.empty()");
}

GlobalsManager* GlobalsManager::Instance() {
  if (gGlobalsDestroyed) return nullptr;
  if (!gManager) gManager = new GlobalsManager();
  return gManager;
}

bool GlobalsManager::Register(IGlobalObjectHolder* holder) {
  if (dead) return false;
  globals.push_back(holder);
  return true;
}

void GlobalsManager::Unregister(IGlobalObjectHolder* holder) {
  globals.erase(std::remove(globals.begin(), globals.end(), holder), globals.end());
}

void GlobalsManager::DestroyAll() {
  for (IGlobalObjectHolder* g : globals) g->Hide();
  // Not reversed: every object is hidden already, so a destructor that reaches another global
  // gets GlobalDestroyedError instead of a dangling object.
  for (IGlobalObjectHolder* g : globals) {
    try {
      g->Destroy();
    } catch (const std::runtime_error& e) {
      utils::ErrLine(std::string("GlobalsManager::DestroyAll(), runtume_error '") + e.what() +
                     "' when destroying");
    }
  }
  globals.clear();
  dead = true;
  utils::ErrLine("GlobalsManager::DestroyAll() done");
}

bool RegisterGlobal(IGlobalObjectHolder* holder) {
  if (gGlobalsDestroyed) return false;
  return GlobalsManager::Instance()->Register(holder);
}

void UnregisterGlobal(IGlobalObjectHolder* holder) {
  // Reads gManager directly, since Instance would build a manager just to search an empty list.
  if (gManager) gManager->Unregister(holder);
}

void DestroyGlobals__() {
  // Set first: a destructor that touches a global not built yet is refused, so the list cannot
  // grow while DestroyAll walks it.
  gGlobalsDestroyed = true;
  if (gManager) {
    gManager->DestroyAll();
    delete gManager;
    gManager = nullptr;
  }
  utils::OutLine("DestroyGlobals__() done");
}
