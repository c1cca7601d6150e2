// Opens a sub-table of the table at the Lua stack top for the length of a block, creating it if asked.
#pragma once

#include <string>

class LuaMachine;

// While open, the sub-table is the stack top, so field access and Call work on it. Scopes nest and
// close in reverse order of opening, as block-scoped locals do.
class LuaTableScope {
 public:
  // An empty name opens the globals table itself. A field that is not a table is replaced by a new
  // one when the scope closes (create), or left alone and reported missing (nothing is pushed).
  LuaTableScope(LuaMachine& machine, const std::string& name, bool create);
  LuaTableScope(LuaMachine& machine, int key, bool create);
  // Stores a created table into its parent, or pops the opened one.
  ~LuaTableScope();
  LuaTableScope(const LuaTableScope&) = delete;
  LuaTableScope& operator=(const LuaTableScope&) = delete;

  // The table is new and joins its parent when the scope closes.
  bool Created() const { return created_; }
  // No table was found or made; nothing was pushed.
  bool Missing() const { return missing_; }

 private:
  // Called with the key pushed on top of the parent table.
  void Open(bool create);

  LuaMachine& machine_;
  bool created_ = false;
  bool missing_ = false;
};
