// Script-visible data members of game objects: one push and one read function per member, and the
// Lua form of every member kind.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "utils/color.h"
#include "utils/quaternion.h"
#include "utils/vec.h"

class GameObject;
struct lua_State;

struct DataMemberEntry {
  using Push = void (*)(GameObject* object, lua_State* L);
  using Read = void (*)(GameObject* object, lua_State* L, int index);

  Push push = nullptr;
  Read read = nullptr;
  const std::type_info* type = nullptr;
};

// The Lua form of each member kind: pushed as one value.
void PushMemberValue(lua_State* L, bool v);
void PushMemberValue(lua_State* L, int32_t v);
void PushMemberValue(lua_State* L, uint32_t v);
void PushMemberValue(lua_State* L, float v);
void PushMemberValue(lua_State* L, double v);
void PushMemberValue(lua_State* L, const std::string& v);
void PushMemberValue(lua_State* L, const math3::Vec2<float>& v);
void PushMemberValue(lua_State* L, const math3::Vec3<float>& v);
void PushMemberValue(lua_State* L, const math3::Vec3<double>& v);
void PushMemberValue(lua_State* L, const math3::Color<float>& v);
void PushMemberValue(lua_State* L, const math3::Quaternion<float>& v);
void PushMemberValue(lua_State* L, const math3::Quaternion<double>& v);

// Converts the value at the index; a value of the wrong kind gives 0 (array forms: 0 components,
// text: empty), never an error.
void ReadMemberValue(lua_State* L, int index, bool& v);
void ReadMemberValue(lua_State* L, int index, int32_t& v);
void ReadMemberValue(lua_State* L, int index, uint32_t& v);
void ReadMemberValue(lua_State* L, int index, float& v);
void ReadMemberValue(lua_State* L, int index, double& v);
void ReadMemberValue(lua_State* L, int index, std::string& v);
void ReadMemberValue(lua_State* L, int index, math3::Vec2<float>& v);
void ReadMemberValue(lua_State* L, int index, math3::Vec3<float>& v);
void ReadMemberValue(lua_State* L, int index, math3::Vec3<double>& v);
void ReadMemberValue(lua_State* L, int index, math3::Color<float>& v);
void ReadMemberValue(lua_State* L, int index, math3::Quaternion<float>& v);
void ReadMemberValue(lua_State* L, int index, math3::Quaternion<double>& v);

template <class T, auto field>
void PushMember(GameObject* object, lua_State* L) {
  PushMemberValue(L, static_cast<T*>(object)->*field);
}

template <class T, auto field>
void ReadMember(GameObject* object, lua_State* L, int index) {
  ReadMemberValue(L, index, static_cast<T*>(object)->*field);
}

// The member "type": the class's own registered name; writing it changes nothing.
template <class T>
void PushClassName(GameObject*, lua_State* L) {
  PushMemberValue(L, T::class_factory->kind_name);
}
void ReadNothing(GameObject* object, lua_State* L, int index);

// Declares the data member `name` of class T, stored in T's field `field`.
#define ADD_DATA_MEMBER(factory, T, field, name)                                        \
  (factory)->AddDataMember(name, typeid(decltype(T::field)), &PushMember<T, &T::field>, \
                           &ReadMember<T, &T::field>)
