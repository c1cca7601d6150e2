// A Lua 5.1 state, owned or borrowed: building it, running scripts and calling Lua functions by name.
#pragma once

#include <initializer_list>
#include <set>
#include <string>

#include "scripting/limits/scriptorigin.h"
#include "scripting/lua/luastackstream.h"
#include "utils/vec.h"

struct lua_State;

// One argument of CallGlobal or Call, pushed as its kind asks.
class LuaArg {
 public:
  LuaArg(int v) : kind_(Kind::Integer), int_(v) {}
  LuaArg(float v) : kind_(Kind::Number), number_(v) {}
  LuaArg(double v) : kind_(Kind::Number), number_(v) {}
  LuaArg(bool v) : kind_(Kind::Boolean), bool_(v) {}
  LuaArg(const char* v) : kind_(Kind::Text), text_(v) {}
  LuaArg(const std::string& v) : kind_(Kind::Text), text_(v.c_str()) {}
  // A table {x, y, z}.
  LuaArg(const math3::Vec3<double>& v) : kind_(Kind::Vector), vector_(&v) {}

  void Push(lua_State* L) const;

 private:
  enum class Kind { Integer, Number, Boolean, Text, Vector };
  Kind kind_;
  union {
    int int_;
    double number_;
    bool bool_;
    const char* text_;
    const math3::Vec3<double>* vector_;
  };
};

class LuaMachine {
 public:
  // Borrows a state that Lua hands to a C function; the destructor leaves it open.
  explicit LuaMachine(lua_State* borrowed);
  // Builds and fills a state of its own: libraries, script tables, "$$data/init.lua", search paths.
  LuaMachine();
  virtual ~LuaMachine();
  LuaMachine(const LuaMachine&) = delete;
  LuaMachine& operator=(const LuaMachine&) = delete;

  // Closes an owned state and builds a new one as the owning constructor does.
  virtual void Reinit();

  lua_State* State() const { return L_; }
  bool OwnsState() const { return owns_state_; }
  // Set once a script file or string has loaded in this state.
  bool ScriptRan() const { return script_ran_; }
  // True while a call runs in the state (a script, a hook, or a C function one of them called, in any
  // of its threads): the state must not be rebuilt or closed then.
  bool Running() const;

  // Runs a Lua file (a virtual path is translated); false after a logged error. The file is parsed in a
  // call of its own under the time limit, before the call that runs it.
  bool DoFile(const std::string& path, ScriptOrigin origin = ScriptOrigin::Shared);
  // Runs Lua source under a chunk name, parsed as DoFile parses; false after a logged error.
  bool DoString(const std::string& code, const std::string& name);

  // Calls the global function `name`; the stream reads its results, none after a logged error or when
  // its frame had no time left for it (BudgetedPcall). Once a
  // script has replaced its globals table (setfenv(0, t)), each name's failure is logged once in the state.
  template <class... Args>
  LuaStackStream CallGlobal(const std::string& name, const Args&... args) {
    return CallGlobal(name, {LuaArg(args)...});
  }
  LuaStackStream CallGlobal(const std::string& name, std::initializer_list<LuaArg> args);
  // The same with the function looked up in the table at the stack top.
  template <class... Args>
  LuaStackStream Call(const std::string& name, const Args&... args) {
    return Call(name, {LuaArg(args)...});
  }
  LuaStackStream Call(const std::string& name, std::initializer_list<LuaArg> args);

  // Field access on the table at the stack top, all raw; the stack is left as it was. With no
  // table at the top, setters do nothing and getters find nothing. The Lua work is done in protected
  // calls (LuaProtected): when it raises (no memory), LuaRaised is thrown with the stack as it was.
  void SetField(int key, bool value);
  void SetField(int key, double value);
  void SetField(int key, const std::string& value);
  void SetField(int key, const char* value) = delete;  // would silently pick the bool overload
  void SetField(const std::string& name, bool value);
  void SetField(const std::string& name, double value);
  void SetField(const std::string& name, const char* value) = delete;
  void SetField(const char* name, const char* value);

  // True when the field is not nil; the target is written only then. A text target reads a
  // string or a number; any other value gives an empty text and false.
  bool GetField(int key, bool& out);
  bool GetField(int key, int& out);
  bool GetField(int key, float& out);
  bool GetField(int key, double& out);
  bool GetField(int key, std::string& out);
  bool GetField(const std::string& name, bool& out);
  bool GetField(const std::string& name, int& out);
  bool GetField(const std::string& name, float& out);
  bool GetField(const std::string& name, double& out);
  bool GetField(const std::string& name, std::string& out);

  // The field as a number (0 for nil and non-numbers) or as a text (empty unless a string or number).
  double GetNumber(int key);
  double GetNumber(const std::string& name);
  std::string GetString(int key);
  std::string GetString(const std::string& name);

  // Reads entries 1, 2, ... of the sub-table under the key into out, stopping at the first nil or
  // after n entries; false when there is no such sub-table. Entries not read keep their values.
  bool ReadNumbers(int key, int n, float* out);
  bool ReadNumbers(int key, int n, double* out);
  bool ReadNumbers(const std::string& name, int n, float* out);
  bool ReadNumbers(const std::string& name, int n, double* out);
  // Reads entries 1 to 3 (or 1 to 2) of the sub-table, each only when not nil.
  bool Read3Numbers(int key, float* out);
  bool Read3Numbers(int key, double* out);
  bool Read3Numbers(const std::string& name, float* out);
  bool Read3Numbers(const std::string& name, double* out);
  bool Read2Numbers(int key, float* out);
  bool Read2Numbers(int key, double* out);
  bool Read2Numbers(const std::string& name, float* out);
  bool Read2Numbers(const std::string& name, double* out);
  // Sets entries 1 to count of the sub-table, created when missing.
  void WriteNumbers(const std::string& name, const float* values, int count);
  void WriteNumbers(const std::string& name, const double* values, int count);

 private:
  void Build();
  void Close();
  // Aborts after a logged error when the command-line setting `debug` is set.
  static void AbortIfDebug();
  // Runs the chunk the load left (status 0) as DoFile and DoString do, named chunk for the watchdog (the
  // path of a file, which the state's list of scripts keeps); a failed load or call is logged under
  // function, naming source. False when it did not run.
  bool Ran(const char* function, int status, const std::string& source, const std::string& chunk, bool file);
  // Pushes and makes the protected call of table[name]; returns Lua's status.
  int CallByName(int table_index, const std::string& name, std::initializer_list<LuaArg> args);
  // True when the globals table is no longer the one the state was built with and the failure of
  // the global function `name` was logged already.
  bool ReportedInBrokenGlobals(const std::string& name);

  template <class K, class T>
  bool GetFieldAt(const K& key, T& out);
  template <class K, class T>
  bool ReadNumbersAt(const K& key, int n, T* out, bool stop_at_nil);

  lua_State* L_ = nullptr;
  bool owns_state_ = false;
  bool script_ran_ = false;
  std::set<std::string> reported_;
};
