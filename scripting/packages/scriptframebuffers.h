// The render targets that scripts make with TextureFramebuffer.new, and the script's SaveImage.
// A target belongs to the script; whatever a script has not deleted is freed when its Lua state closes.
#pragma once

struct lua_State;
class TextureFramebuffer;

namespace scriptframebuffers {

// The script's SaveImage: only where ScriptImagePath allows (into the scripts' image folder); throws
// std::invalid_argument otherwise.
void SaveImage(TextureFramebuffer* self, const char* file);

}  // namespace scriptframebuffers

// Keeps the render target at the stack index, made by the script's `new`, until it is deleted.
void TrackScriptFramebuffer(lua_State* L, int index);
// After the script's `delete` of the native object: forgets it, gives back what it counted and leaves
// its Lua object empty, so a later use raises "invalid 'self'" instead of reaching freed memory.
void ForgetScriptFramebuffer(lua_State* L, int index, void* native);
// Deletes a render target a failed call made but never handed to the script, unless tolua's collector
// owns it (it is deleted when its box is collected): forgotten if it was kept, it goes with its box.
void DropLostFramebuffer(lua_State* L, TextureFramebuffer* target);
// Deletes every render target still kept; called before the state closes.
void FreeScriptFramebuffers(lua_State* L);
