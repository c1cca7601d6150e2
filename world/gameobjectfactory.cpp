/*
 * Keeps two registries and makes objects from them. Game-object factories are filed under a name
 * and a running type index, world factories under a name only. Registration fills the tables and
 * records child-parent pairs; PropagateInheritance, which needs both classes of a pair registered,
 * then copies members down to the children. Members added to a parent after that do not reach its
 * children, because finished pairs are emptied. Creation looks a factory up and gives null for an
 * unknown name or index.
 */
#include "world/gameobjectfactory.h"

#include "glhelper/config/globalsmanager.h"
#include "utils/check.h"
#include "utils/log.h"
#include "world/gameobject.h"

int GameObjectFactoryAbstract::AddDataMember(const std::string& name, const std::type_info& type,
                                             DataMemberEntry::Push push, DataMemberEntry::Read read) {
  // Only the address of type is kept, which is enough because type_info objects last until the
  // program ends.
  members[name] = DataMemberEntry{push, read, &type};
  return 0;
}

// A repeated name takes over the by_name entry, while the earlier factory stays in by_index under
// its old index. With first_index 1 and two factories filed, the next one gets index 3, so indexes
// depend on the order of registration.
int GameObjectFactoryList::Register(const std::string& name, GameObjectFactoryAbstract* factory) {
  if (by_name.count(name)) VLOG("Factory '" << name << "' is already registered!!!");
  factory->kind_name = name;
  by_name[name] = factory;
  int index = first_index + static_cast<int>(by_index.size());
  factory->type_index = index;
  by_index.push_back(factory);
  VLOG("Reg '" << name << "' = " << index);
  return index;
}

int GameObjectFactoryList::AddInheritance(const std::string& child, const std::string& parent) {
  // One parent per child: emplace keeps the first one given.
  inheritance.emplace(child, parent);
  return 0;
}

void GameObjectFactoryList::PropagateInheritance() {
  VLOG("[Mirrane] PropagateInheritance()");
  for (Pair& pair : inheritance) {
    if (!InheritTo(pair)) return;
  }
  VLOG("[Mirrane] PropagateInheritance() done");
}

bool GameObjectFactoryList::InheritTo(Pair& pair) {
  // An empty parent marks a pair already applied, perhaps through one of its descendants.
  if (pair.second.empty()) return true;
  const std::string& child = pair.first;
  const std::string parent = pair.second;
  GameObjectFactoryAbstract* child_factory = FindFactory(child);
  GameObjectFactoryAbstract* parent_factory = FindFactory(parent);
  const char* missing = !child_factory    ? "child factory does not exist!"
                        : !parent_factory ? "parent factory does not exist!"
                                          : nullptr;
  if (missing) {
    VLOG("[Mirrane subsystem error] " << child << " inheriting from " << parent << " : " << missing);
    VCHECK(false, "factory of an inheritance pair exists");
  }
  // A class met again while its own ancestors are being applied closes a cycle.
  if (!inheriting_.insert(child).second) {
    VLOG("[Mirrane subsystem error] " << child << " inheriting from " << parent << " : inheritance cycle!");
    return false;
  }
  // With C under B and B under A, applying C's pair first gives B the members of A, so C then
  // receives both sets.
  auto up = inheritance.find(parent);
  bool ok = up == inheritance.end() || InheritTo(*up);
  // Removed before the result is tested, so the set is empty again even after a cycle ends the
  // walk.
  inheriting_.erase(child);
  if (!ok) return false;
  VLOG(parent << "-->" << child);
  // A name the child already has is left alone, so its own entry, such as "type", overrides the
  // parent's.
  for (const auto& [name, entry] : parent_factory->members) child_factory->members.emplace(name, entry);
  pair.second.clear();
  return true;
}

int GameObjectFactoryList::GetTypeIndex(const std::string& name) const {
  GameObjectFactoryAbstract* factory = FindFactory(name);
  return factory ? factory->type_index : -1;
}

GameObjectFactoryAbstract* GameObjectFactoryList::FindFactory(const std::string& name) const {
  auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

PGameObject GameObjectFactoryList::New(const std::string& name) {
  GameObjectFactoryAbstract* factory = FindFactory(name);
  if (!factory) return nullptr;
  PGameObject object = factory->New(nullptr);
  VCHECK(factory->kind_name == name, "factory->kind_name == name");
  return object;
}

GameObjectFactoryAbstract* GameObjectFactoryList::GetFactoryByIndex(int index) const {
  // With first_index 1 and three factories, 1 to 3 are valid and 3 reads slot 2.
  if (index < first_index || index >= first_index + static_cast<int>(by_index.size())) return nullptr;
  return by_index[static_cast<size_t>(index - first_index)];
}

std::string GameObjectFactoryList::GetTypeName(int index) const {
  GameObjectFactoryAbstract* factory = GetFactoryByIndex(index);
  return factory ? factory->kind_name : std::string();
}

PGameObject GameObjectFactoryList::NewByTypeIndex(int index) {
  GameObjectFactoryAbstract* factory = GetFactoryByIndex(index);
  return factory ? factory->New(nullptr) : nullptr;
}

GameObjectFactoryList* GlobGameObjectFactory() {
  // The holder is constructed on the first call, so static initialisers can register in whatever
  // order they run.
  static GlobalObjectHolder<GameObjectFactoryList> holder;
  return holder.Get();
}

void WorldFactoryList::Register(const std::string& name, WorldFactoryAbstract* factory) {
  VCHECK(factory != nullptr, "factory != nullptr");
  if (factories.count(name)) VLOG("!!! Error: world factory '" << name << "' is already registered !!!");
  factories[name] = factory;
}

World* WorldFactoryList::New(const std::string& name, void* argument) {
  auto it = factories.find(name);
  return it == factories.end() ? nullptr : it->second->New(argument);
}

WorldFactoryList* GlobWorldFactoryList() {
  static GlobalObjectHolder<WorldFactoryList> holder;
  return holder.Get();
}
