#include "scripting/luabudget.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "scripting/glarrays.h"
#include "scripting/glmemory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lua instructions between two looks at the clock.
constexpr int kHookInstructions = 10000;

struct Budget {
  size_t used = 0;
  size_t limit = 0;
  double seconds = 0;
  int depth = 0;  // nested budgeted calls
  Clock::time_point deadline;
  bool expired = false;
};

void* Allocate(void* ud, void* block, size_t old_size, size_t new_size) {
  auto* budget = static_cast<Budget*>(ud);
  if (new_size == 0) {
    std::free(block);
    budget->used -= old_size;
    return nullptr;
  }
  if (new_size > old_size && new_size - old_size > budget->limit - budget->used) return nullptr;
  void* grown = std::realloc(block, new_size);
  if (grown) budget->used = budget->used - old_size + new_size;
  return grown;
}

// The budget of a state made by NewBudgetedState; null for any other.
Budget* BudgetOf(lua_State* L) {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == Allocate ? static_cast<Budget*>(ud) : nullptr;
}

// The same text wherever the error is raised again, with no position.
int Timeout(lua_State* L, const Budget* budget) {
  char message[64];
  std::snprintf(message, sizeof message, "script ran longer than %g seconds", budget->seconds);
  lua_pushstring(L, message);
  return lua_error(L);
}

void CountHook(lua_State* L, lua_Debug*) {
  Budget* budget = BudgetOf(L);
  if (!budget || budget->depth == 0) return;
  if (!budget->expired && Clock::now() < budget->deadline) return;
  budget->expired = true;
  Timeout(L, budget);
}

// What luaL_newstate's states do when an error finds no protected call.
int Panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

// The wrapped function (upvalue 1) with the arguments; its results, or the time-limit error again.
int PassOnTimeout(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  Budget* budget = BudgetOf(L);
  if (budget && budget->expired) return Timeout(L, budget);
  return lua_gettop(L);
}

// Replaces t[name] of the table at the stack top, when it is a function, with PassOnTimeout over it.
void Wrap(lua_State* L, const char* name) {
  if (!lua_istable(L, -1)) return;
  lua_getfield(L, -1, name);
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, PassOnTimeout, 1);
    lua_setfield(L, -2, name);
  } else {
    lua_pop(L, 1);
  }
}

}  // namespace

lua_State* NewBudgetedState(size_t memory_limit, double seconds) {
  auto* budget = new Budget;
  budget->limit = memory_limit;
  budget->seconds = seconds;
  lua_State* L = lua_newstate(Allocate, budget);
  if (!L) {
    delete budget;
    return nullptr;
  }
  lua_atpanic(L, Panic);
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInstructions);
  return L;
}

void CloseBudgetedState(lua_State* L) {
  Budget* budget = BudgetOf(L);
  FreeScriptGlObjects(L);
  lua_close(L);
  delete budget;
}

int BudgetedPcall(lua_State* L, int nargs, int nresults, int errfunc) {
  Budget* budget = BudgetOf(L);
  if (!budget) return lua_pcall(L, nargs, nresults, errfunc);
  if (budget->depth++ == 0) {
    budget->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(budget->seconds));
    budget->expired = false;
  }
  int status = lua_pcall(L, nargs, nresults, errfunc);
  if (--budget->depth == 0) {
    budget->expired = false;
    // A Begin the script left open is the program's own End to close.
    GlNoteEnd();
    GlEndScriptList(L);
  }
  return status;
}

void* ScriptMemoryAccount(lua_State* L) {
  return BudgetOf(L);
}

bool ChargeScriptMemory(lua_State* L, size_t bytes) {
  Budget* budget = BudgetOf(L);
  if (!budget) return true;
  if (budget->used > budget->limit || bytes > budget->limit - budget->used) return false;
  budget->used += bytes;
  return true;
}

void RefundScriptMemory(void* account, size_t bytes) {
  auto* budget = static_cast<Budget*>(account);
  if (budget) budget->used -= bytes < budget->used ? bytes : budget->used;
}

void GuardProtectedCalls(lua_State* L) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Wrap(L, "pcall");
  Wrap(L, "xpcall");
  Wrap(L, "load");  // its reader runs protected
  lua_getfield(L, -1, "coroutine");
  Wrap(L, "resume");
  lua_pop(L, 2);
}
