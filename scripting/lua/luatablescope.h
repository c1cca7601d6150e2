// Opens a sub-table of the table at the Lua stack top for the length of a block, creating it if asked.
#pragma once

#include <string>

class LuaMachine;

// While open, the sub-table is the stack top, so field access and Call work on it. Scopes nest and
// close in reverse order of opening, as block-scoped locals do. Opening does its Lua work in a
// protected call (LuaProtected): when that raises (the state's memory is full), the constructor throws
// LuaRaised with the stack as it was; closing only pops.
class LuaTableScope {
 public:
  // An empty name opens the globals table itself. A field that is not a table is replaced by a new
  // one at once (create), or left alone and reported missing (nothing is pushed).
  LuaTableScope(LuaMachine& machine, const std::string& name, bool create);
  LuaTableScope(LuaMachine& machine, int key, bool create);
  // Pops the opened table.
  ~LuaTableScope();
  LuaTableScope(const LuaTableScope&) = delete;
  LuaTableScope& operator=(const LuaTableScope&) = delete;

  // The table is new: the scope made it and stored it in its parent.
  bool Created() const { return created_; }
  // No table was found or made; nothing was pushed.
  bool Missing() const { return missing_; }

 private:
  // Opens parent[key] with the key pushed by push_key.
  template <class PushKey>
  void Open(bool create, const PushKey& push_key);

  LuaMachine& machine_;
  bool created_ = false;
  bool missing_ = false;
};
