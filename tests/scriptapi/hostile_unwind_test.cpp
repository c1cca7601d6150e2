// Hostile level scripts that make a call of the script API fail in its Lua work while the program's C++
// objects are live: with the script's memory full, the values the call pushes (or converts) cannot be
// made. Each such call ends with the memory error the script's pcall catches, or makes its object and
// reads its table without any conversion, and loses nothing the program took: the heap the process
// holds stays where it was, LeakSanitizer finds no leak, and the state goes on.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// AddressSanitizer's count of live heap bytes (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/corelua.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// Live bytes of the process's heap; 0 without AddressSanitizer, which counts them.
size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

// True when LeakSanitizer finds memory nothing points to any more; false without it.
bool Leaked() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

class HostileUnwindTest : public scripttest::ScriptTest {
 protected:
  static void SetUpTestSuite() { GlobGameObjectFactory()->PropagateInheritance(); }
  ~HostileUnwindTest() override {
    RefundScriptMemory(ScriptMemoryAccount(L), filled_);
    GetWorld()->objects->Clear();
  }

  // Takes the state's memory to its limit to the byte: no block of a call can be taken.
  void Fill() {
    for (size_t bytes = kLuaMemoryLimit; bytes > 0; bytes >>= 1) {
      while (ChargeScriptMemory(L, bytes)) filled_ += bytes;
    }
  }
  void Unfill() {
    RefundScriptMemory(ScriptMemoryAccount(L), filled_);
    filled_ = 0;
  }

  // Calls the global Lua function as the program calls a hook, with the state's memory full; what it
  // logs is dropped. How much the process's heap grew meanwhile.
  size_t GrowthOfAFullCall(const char* function) {
    Fill();
    const size_t before = HeapBytes();
    {
      testsupport::CaptureStreams quiet;
      GetCoreLua()->CallGlobal(function);
    }
    const size_t after = HeapBytes();
    Unfill();
    return after > before ? after - before : 0;
  }

  size_t filled_ = 0;
};

// The attack as played: twelve keys of 16 MiB and `pos` ask GetObjectState for a member whose value
// (a table) cannot be made. Before, the keys' copies (192 MiB a call) were lost at every call. The names
// the call looks up are kept, so that only the value's table is missing.
TEST_F(HostileUnwindTest, GetObjectStateLosesNothing) {
  ASSERT_EQ(Run("id = NewGameObject({type = 'BonusPod', pos = {1, 2, 3}}) keep = 'get_all' ok, e = 0, 0 "
                "t = {pos = 0} for i = 1, 12 do t[string.rep(string.char(64 + i), 2^24)] = 0 end "
                "function attack() for i = 1, 4 do ok, e = pcall(GetObjectState, id, t) end end"),
            "");
  const size_t growth = GrowthOfAFullCall("attack");
  EXPECT_EQ(Eval("ok, e"), "false not enough memory");
  // The script log keeps its last line of a source: one 16 MiB name.
  EXPECT_LT(growth, size_t{32} << 20);
  EXPECT_FALSE(Leaked());
  EXPECT_EQ(Eval("GetObjectState(id, t), type(t.pos)"), "false table");
}

// NewGameObject's table is read with no conversion: a number key no longer turns into a string while
// the new object is held, so the object is made and joins the world even with the memory full (before,
// the failed conversion lost the object).
TEST_F(HostileUnwindTest, NewGameObjectLosesNothing) {
  ASSERT_EQ(Run("spec = {type = 'BonusPod', [1] = 0, bonus_id = 2} ok, e = 0, 0 "
                "function attack() for i = 1, 8 do ok, e = pcall(NewGameObject, spec) end end"),
            "");
  const size_t growth = GrowthOfAFullCall("attack");
  EXPECT_EQ(Eval("ok, type(e)"), "true number");
  EXPECT_EQ(GetWorld()->objects->Count(), 8u);
  GetWorld()->objects->Clear();
  EXPECT_LT(growth, size_t{1} << 20);
  EXPECT_FALSE(Leaked());
}

}  // namespace
