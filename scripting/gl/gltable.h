// The gl table of every script state: its functions and its constants.
// Each function is counted and charged as it is called.
#pragma once

#include <cstdint>

struct lua_State;

// Leaves the gl table on the stack. Registers with the script budget what the table leaves to clean
// up: at the end of every outermost call, the Begin or the list a script left open; when a state
// closes, the arrays, textures and lists it made.
void OpenGlTable(lua_State* L);
// Calls scripts have made to the gl table's functions, in every state: a script that made none has
// drawn nothing.
uint64_t ScriptGlCalls();
