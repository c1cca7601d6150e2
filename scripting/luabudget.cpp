#include "scripting/luabudget.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "scripting/glarrays.h"
#include "scripting/gllistwork.h"
#include "scripting/glmemory.h"

namespace {

// Nanoseconds of the coarse monotonic clock: read at every call, it costs a few nanoseconds, and its
// few milliseconds of resolution are nothing against the limit.
int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Lua instructions between two looks at the clock.
constexpr int kHookInstructions = 1000;

// What the program may allocate past the limit between calls.
constexpr size_t kHostBytes = size_t{1} << 20;

// Blocks from this size on are refused once a call's time is up: the memory error then ends the call
// as the time limit does.
constexpr size_t kTimedBlockBytes = size_t{1} << 20;

double call_seconds = kLuaCallSeconds;

// Leads every block the state takes, so that closing can free them all without the state.
struct alignas(16) Block {
  Block* prev;
  Block* next;
};

struct Budget {
  size_t used = 0;
  size_t limit = 0;
  double seconds = 0;
  int depth = 0;         // nested budgeted calls
  int64_t deadline = 0;  // by Now()
  bool expired = false;
  uint64_t calls = 0;
  Block blocks{&blocks, &blocks};  // the ring of blocks taken
};

bool OutOfTime(const Budget* budget) {
  return budget->expired || Now() >= budget->deadline;
}

void Link(Budget* budget, Block* block) {
  block->prev = &budget->blocks;
  block->next = budget->blocks.next;
  block->next->prev = block;
  budget->blocks.next = block;
}

void Unlink(Block* block) {
  block->prev->next = block->next;
  block->next->prev = block->prev;
}

void* Allocate(void* ud, void* data, size_t old_size, size_t new_size) {
  auto* budget = static_cast<Budget*>(ud);
  Block* block = data ? static_cast<Block*>(data) - 1 : nullptr;
  if (new_size == 0) {
    if (block) {
      Unlink(block);
      std::free(block);
      budget->used -= old_size;
    }
    return nullptr;
  }
  // Between calls only the program allocates (the function and arguments of its next call): a little
  // past the limit, so that a script that filled its memory cannot make those pushes fail outside any
  // protected call.
  const size_t limit =
      budget->depth > 0 || budget->limit > SIZE_MAX - kHostBytes ? budget->limit : budget->limit + kHostBytes;
  if (new_size > old_size && (budget->used > limit || new_size - old_size > limit - budget->used))
    return nullptr;
  // A call that copies large blocks in C may run long between two looks of the hook.
  if (new_size >= kTimedBlockBytes && new_size > old_size && budget->depth > 0 && OutOfTime(budget)) {
    budget->expired = true;
    return nullptr;
  }
  if (block) Unlink(block);
  auto* grown = static_cast<Block*>(std::realloc(block, sizeof(Block) + new_size));
  if (!grown) {
    if (block) Link(budget, block);
    return nullptr;
  }
  Link(budget, grown);
  budget->used = budget->used - old_size + new_size;
  return grown + 1;
}

// The budget of a state made by NewBudgetedState; null for any other.
Budget* BudgetOf(lua_State* L) {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == Allocate ? static_cast<Budget*>(ud) : nullptr;
}

// The same text wherever the error is raised again, with no position.
void PushTimeout(lua_State* L, double seconds) {
  char message[64];
  std::snprintf(message, sizeof message, "script ran longer than %g seconds", seconds);
  lua_pushstring(L, message);
}

int Timeout(lua_State* L, double seconds) {
  PushTimeout(L, seconds);
  return lua_error(L);
}

int Expire(lua_State* L, Budget* budget) {
  budget->expired = true;
  return Timeout(L, budget->seconds);
}

// Every call of a function and every kHookInstructions instructions.
void Hook(lua_State* L, lua_Debug* event) {
  Budget* budget = BudgetOf(L);
  if (!budget || budget->depth == 0) return;
  if (event->event == LUA_HOOKCALL) ++budget->calls;
  if (OutOfTime(budget)) Expire(L, budget);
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
  if (budget && budget->expired) return Timeout(L, budget->seconds);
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

// Calls the C collector of every object tolua owns (registry "tolua_gc": native pointer -> its
// class metatable, whose ".collector" deletes it), each with a fresh box of the pointer.
void RunNativeCollectors(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    int key = lua_gettop(L) - 1;
    void* native = lua_touserdata(L, -2);
    lua_pushstring(L, ".collector");
    lua_rawget(L, -2);
    if (native && lua_iscfunction(L, -1)) {
      *static_cast<void**>(lua_newuserdata(L, sizeof native)) = native;
      lua_pcall(L, 1, 0, 0);
    }
    lua_settop(L, key);
  }
  lua_pop(L, 1);
}

}  // namespace

void SetLuaCallSeconds(double seconds) {
  call_seconds = seconds;
}

double LuaCallSeconds() {
  return call_seconds;
}

void CheckScriptTime(lua_State* L) {
  Budget* budget = BudgetOf(L);
  if (budget && budget->depth > 0 && OutOfTime(budget)) Expire(L, budget);
}

int ScriptTimeUp(lua_State* L) {
  Budget* budget = BudgetOf(L);
  if (!budget) return Timeout(L, kLuaCallSeconds);
  if (budget->depth == 0) return Timeout(L, budget->seconds);
  return Expire(L, budget);
}

uint64_t ScriptCallCount(lua_State* L) {
  Budget* budget = BudgetOf(L);
  return budget ? budget->calls : 0;
}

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
  lua_sethook(L, Hook, LUA_MASKCALL | LUA_MASKCOUNT, kHookInstructions);
  return L;
}

void StopBudgetedState(lua_State* L) {
  lua_gc(L, LUA_GCSTOP, 0);
  Budget* budget = BudgetOf(L);
  if (budget) budget->limit = SIZE_MAX;
}

void CloseBudgetedState(lua_State* L) {
  Budget* budget = BudgetOf(L);
  FreeScriptGlObjects(L);
  if (!budget) {
    lua_close(L);
    return;
  }
  StopBudgetedState(L);
  RunNativeCollectors(L);
  for (Block* block = budget->blocks.next; block != &budget->blocks;) {
    Block* next = block->next;
    std::free(block);
    block = next;
  }
  delete budget;
}

int BudgetedPcall(lua_State* L, int nargs, int nresults, int errfunc) {
  Budget* budget = BudgetOf(L);
  if (!budget) return lua_pcall(L, nargs, nresults, errfunc);
  if (budget->depth++ == 0) {
    budget->deadline = Now() + static_cast<int64_t>(budget->seconds * 1e9);
    budget->expired = false;
  }
  int status = lua_pcall(L, nargs, nresults, errfunc);
  // A large block refused once time was up ends the call as the time limit does.
  if (status != 0 && budget->expired) {
    lua_pop(L, 1);
    PushTimeout(L, budget->seconds);
    status = LUA_ERRRUN;
  }
  if (--budget->depth == 0) {
    budget->expired = false;
    // A Begin the script left open is the program's own End to close.
    GlNoteEnd();
    GlEndOpenList(L);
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
  lua_getfield(L, -1, "coroutine");
  Wrap(L, "resume");
  lua_pop(L, 2);
}
