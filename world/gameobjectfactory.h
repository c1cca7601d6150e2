// The class registry: one factory per game-object class, known by name and by type index, carrying
// the class's script-visible data members.
#pragma once

#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glhelper/config/globalsmanager.h"
#include "utils/autopointers.h"
#include "world/datamember.h"

class LuaMachine;
class World;

using PGameObject = StrongPtr<GameObject>;

class GameObjectFactoryAbstract {
 public:
  GameObjectFactoryAbstract() = default;
  virtual ~GameObjectFactoryAbstract() {}
  GameObjectFactoryAbstract(const GameObjectFactoryAbstract&) = delete;
  GameObjectFactoryAbstract& operator=(const GameObjectFactoryAbstract&) = delete;

  // A new default object; with a table (a machine whose stack top holds one), its members set from it.
  virtual PGameObject New(LuaMachine* table) = 0;

  // Stores the entry, replacing one of the same name.
  int AddDataMember(const std::string& name, const std::type_info& type, DataMemberEntry::Push push,
                    DataMemberEntry::Read read);
  // Writes the members the table's keys name; false when a key names no member.
  bool SetDataMembers(GameObject* object, LuaMachine* table);
  // Fills the table's keys (or, with the field get_all, every member); false when a key names no member.
  bool GetDataMembers(GameObject* object, LuaMachine* table);

  int type_index = 0;
  std::string kind_name;
  std::unordered_map<std::string, DataMemberEntry> members;
};

template <class T>
class GameObjectFactory : public GameObjectFactoryAbstract {
 public:
  PGameObject New(LuaMachine* table) override {
    T* object = new T();
    PGameObject result(object);
    if (table) object->SetDataMembers(table);
    return result;
  }
};

class GameObjectFactoryList {
 public:
  using Pair = std::pair<const std::string, std::string>;

  int Register(const std::string& name, GameObjectFactoryAbstract* factory);
  int AddInheritance(const std::string& child, const std::string& parent);
  // Copies the members down the class tree; stops with an error line at an inheritance cycle.
  void PropagateInheritance();
  // Applies one pair, its parent's pair first; false at an inheritance cycle.
  bool InheritTo(Pair& pair);

  int GetTypeIndex(const std::string& name) const;
  GameObjectFactoryAbstract* FindFactory(const std::string& name) const;
  PGameObject New(const std::string& name);
  // The class is named by the table's "type" field.
  PGameObject NewFromLua(LuaMachine* table);
  GameObjectFactoryAbstract* GetFactoryByIndex(int index) const;
  std::string GetTypeName(int index) const;
  PGameObject NewByTypeIndex(int index);

  int first_index = 1;
  std::map<std::string, GameObjectFactoryAbstract*> by_name;
  std::vector<GameObjectFactoryAbstract*> by_index;
  std::map<std::string, std::string> inheritance;

 private:
  std::set<std::string> inheriting_;
};

GameObjectFactoryList* GlobGameObjectFactory();

// Registers class T as the static initialisers do: factory, type index, the member "type" and, for
// every class but the root, its parent. The class's own members follow.
template <class T>
GameObjectFactoryAbstract* RegisterGameObjectClass(GameObjectFactoryList* list, const std::string& name,
                                                   const std::string& parent) {
  auto* factory = new GameObjectFactory<T>();
  T::class_factory = factory;
  T::class_type_id = list->Register(name, factory);
  factory->AddDataMember("type", typeid(char[1]), &PushClassName<T>, &ReadNothing);
  if (!parent.empty()) list->AddInheritance(name, parent);
  return factory;
}

class WorldFactoryAbstract {
 public:
  virtual ~WorldFactoryAbstract() {}
  virtual World* New(void* argument) = 0;
};

class WorldFactoryList {
 public:
  void Register(const std::string& name, WorldFactoryAbstract* factory);
  World* New(const std::string& name, void* argument);

  std::map<std::string, WorldFactoryAbstract*> factories;
};

WorldFactoryList* GlobWorldFactoryList();
