// Building a Lua state, running scripts in it and calling its functions by name.
#include "scripting/lua/luamachine.h"

#include <cstdlib>
#include <lua.hpp>

#include "glhelper/config/vfs.h"
#include "scripting/gl/gltable.h"
#include "scripting/limits/boundedlibraries.h"
#include "scripting/limits/boundedparse.h"
#include "scripting/limits/fileaccess.h"
#include "scripting/limits/luaprotected.h"
#include "scripting/limits/scriptfiles.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/installedscriptapi.h"
#include "scripting/lua/luacall.h"
#include "scripting/lua/luastackhelpers.h"
#include "scripting/lua/runningscript.h"
#include "scripting/lua/scriptlog.h"
#include "scripting/packages/scriptframebuffers.h"
#include "scripting/packages/scriptpackages.h"
#include "settings/settings.h"

namespace {

// The loads of DoFile and DoString, run by BudgetedLoad: a script is parsed under the time limit.
struct FileLoad {
  const std::string* path;
  ScriptOrigin origin;
};

int LoadSourceFile(lua_State* L, void* job) {
  auto* load = static_cast<FileLoad*>(job);
  return LoadLuaSourceFile(L, *load->path, load->origin);
}

struct TextLoad {
  const std::string* code;
  const std::string* name;
};

int LoadSourceText(lua_State* L, void* job) {
  auto* load = static_cast<TextLoad*>(job);
  return LoadScriptBuffer(L, load->code->data(), load->code->size(), load->name->c_str());
}

}  // namespace

void LuaArg::Push(lua_State* L) const {
  switch (kind_) {
    case Kind::Integer:
      lua_pushinteger(L, int_);
      break;
    case Kind::Number:
      lua_pushnumber(L, number_);
      break;
    case Kind::Boolean:
      lua_pushboolean(L, bool_);
      break;
    case Kind::Text:
      lua_pushstring(L, text_);
      break;
    case Kind::Vector:
      LuaPushDouble3(L, vector_->x, vector_->y, vector_->z);
      break;
  }
}

LuaMachine::LuaMachine(lua_State* borrowed) : L_(borrowed) {}

LuaMachine::LuaMachine() {
  Build();
}

LuaMachine::~LuaMachine() {
  Close();
}

void LuaMachine::Close() {
  if (owns_state_ && L_) {
    StopBudgetedState(L_);
    FreeScriptFramebuffers(L_);
    CloseBudgetedState(L_);
  }
  L_ = nullptr;
}

bool LuaMachine::Running() const {
  // A thread's level 0 is the function it runs; a coroutine's caller runs coroutine.resume.
  lua_Debug frame;
  return L_ && lua_getstack(L_, 0, &frame) == 1;
}

void LuaMachine::Reinit() {
  Close();
  Build();
}

// Leaves the gl table and above it the globals table on the stack for the life of the state.
void LuaMachine::Build() {
  owns_state_ = true;
  script_ran_ = false;
  reported_.clear();
  ForgetStateScripts();
  L_ = NewBudgetedState(kLuaMemoryLimit, LuaCallSeconds());
  OpenLuaProtected(L_);
  luaL_openlibs(L_);
  lua_register(L_, "print", ScriptPrint);
  BoundLibraryCalls(L_);
  LuaCSearchers searchers = FindCSearchers(L_);
  OpenGlTable(L_);
  RegisterScriptApi(L_);
  OpenScriptPackages(L_);

  DoFile(GetVFS()->Translate("$$data/init.lua"));
  std::string module_path = GetVFS()->Translate("$$data/?.lua");
  RemoveFileAccess(L_, searchers, module_path);
  RemoveNativeAccess(L_);

  // For scripts to read only: require searches module_path with its own searcher, whatever these say.
  lua_pushstring(L_, "package");
  lua_rawget(L_, LUA_GLOBALSINDEX);
  if (lua_istable(L_, -1)) {
    lua_pushstring(L_, "path");
    lua_pushstring(L_, module_path.c_str());
    lua_rawset(L_, -3);
    std::string cpath = GetVFS()->Translate("$$data/?.so");
    lua_pushstring(L_, "cpath");
    lua_pushstring(L_, cpath.c_str());
    lua_rawset(L_, -3);
  }
  lua_pop(L_, 1);
}

void LuaMachine::AbortIfDebug() {
  if (debug.Get() != 0) abort();
}

bool LuaMachine::DoFile(const std::string& path, ScriptOrigin origin) {
  std::string real = GetVFS()->Translate(path);
  FileLoad load{&real, origin};
  // What a frozen call names: the file while it loads and runs.
  const char* outer = SetRunningScriptFile(real.c_str());
  const bool ran =
      Ran(__FUNCTION__, BudgetedLoad(L_, LoadSourceFile, &load), "lua file '" + real + "'", real, true);
  SetRunningScriptFile(outer);
  return ran;
}

bool LuaMachine::DoString(const std::string& code, const std::string& name) {
  TextLoad load{&code, &name};
  // Code of no file.
  const char* outer = SetRunningScriptFile(nullptr);
  const bool ran =
      Ran(__FUNCTION__, BudgetedLoad(L_, LoadSourceText, &load), "lua string '" + name + "'", name, false);
  SetRunningScriptFile(outer);
  return ran;
}

bool LuaMachine::Ran(const char* function, int status, const std::string& source, const std::string& chunk,
                     bool file) {
  const char* verb = "loading";
  if (status == 0) {
    script_ran_ = true;
    if (file && owns_state_) AddStateScript(chunk.c_str());
    status = BudgetedPcall(L_, 0, 0, 0, chunk.c_str());
    if (status == 0) return true;
    verb = "running";
  }
  // A call its frame had no time left for is counted there; its chunk did not run.
  if (status != kScriptCallSkipped) {
    LogScriptError(function, status, verb, source, L_);
    AbortIfDebug();
  }
  lua_pop(L_, 1);
  return false;
}

int LuaMachine::CallByName(int table_index, const std::string& name, std::initializer_list<LuaArg> args) {
  const auto push = [](lua_State* L, const void* data) {
    for (const LuaArg& a : *static_cast<const std::initializer_list<LuaArg>*>(data)) a.Push(L);
  };
  return ::CallByName(L_, table_index, name.c_str(), static_cast<int>(args.size()), push, &args, LUA_MULTRET);
}

bool LuaMachine::ReportedInBrokenGlobals(const std::string& name) {
  // Slot 2 holds the globals table the state was built with.
  if (!owns_state_ || lua_rawequal(L_, LUA_GLOBALSINDEX, 2)) return false;
  return !reported_.insert(name).second;
}

LuaStackStream LuaMachine::CallGlobal(const std::string& name, std::initializer_list<LuaArg> args) {
  int base = lua_gettop(L_);
  int status = CallByName(LUA_GLOBALSINDEX, name, args);
  if (status == kScriptCallSkipped) {
    lua_pop(L_, 1);
  } else if (status != 0) {
    if (!ReportedInBrokenGlobals(name))
      LogScriptError(__FUNCTION__, status, "running", "lua function '" + name + "'", L_);
    lua_pop(L_, 1);
    AbortIfDebug();
  }
  return LuaStackStream(L_, base);
}

LuaStackStream LuaMachine::Call(const std::string& name, std::initializer_list<LuaArg> args) {
  int base = lua_gettop(L_);
  int status = CallByName(-1, name, args);
  if (status == kScriptCallSkipped) {
    lua_pop(L_, 1);
  } else if (status != 0) {
    LogScriptError(__FUNCTION__, status, "running", "lua function '" + name + "'", L_);
    lua_pop(L_, 1);
    AbortIfDebug();
  }
  return LuaStackStream(L_, base);
}
