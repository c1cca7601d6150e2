// Script API: the log, the settings stores, translation, the timer, virtual paths and the HUD mode.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "glhelper/config/option.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/config/stylereader.h"
#include "glhelper/config/translation.h"
#include "glhelper/config/vfs.h"
#include "scriptapi/scriptapi.h"
#include "scripting/limits/luaprotected.h"
#include "scripting/lua/scriptlog.h"
#include "settings/settings.h"

namespace scriptapi {

namespace {

// The settings' values and bytes, counted when a script first changes them: the file of earlier runs
// counts too.
struct SettingsTally {
  size_t values = 0;
  size_t bytes = 0;
};

SettingsTally& Tally() {
  static SettingsTally tally = [] {
    std::vector<StrongPtr<gu::DataAbstract, true>> values;
    GetOptions().CollectValues("", values);
    SettingsTally counted;
    counted.values = values.size();
    for (const auto& v : values) counted.bytes += v->FileText().size();
    return counted;
  }();
  return tally;
}

// The text of the store's value at the key, pushed; nothing when the key names no value.
int PushValueAtPath(lua_State* L, gu::StyleManager& store) {
  const char* key = lua_tostring(L, 1);
  if (!key) return 0;
  StrongPtr<gu::DataAbstract, true> value = store.GetValueAtPath(key);
  if (!value) return 0;
  const std::string text = value->ToString();
  PushTextProtected(L, text.data(), text.size());
  return 1;
}

}  // namespace

int LogMessage(lua_State* L) {
  return PrintScriptLine(L, "LogMessage");
}

int GetOption(lua_State* L) {
  return PushValueAtPath(L, GetOptions());
}

int GetCmdOption(lua_State* L) {
  return PushValueAtPath(L, GetCmdOptions());
}

int Translate(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  if (!text) return 0;
  lua_pushstring(L, FindTranslation(text));
  return 1;
}

// Scripts may change any setting and add their own; that is what they are for. The file is read whole
// at every start and written at every quit, so what they keep there is bounded.
int SetOption(lua_State* L) {
  const char* key = lua_tostring(L, 1);
  const char* text = lua_tostring(L, 2);
  if (!key || !text) return 0;
  // The settings file could not read the name back: saving would leave the setting out.
  if (!gu::IsStylePath(key)) {
    throw std::invalid_argument(std::string("SetOption : the name '") + key +
                                "' cannot be stored in the settings file");
  }
  const std::string name = key;
  const size_t size = std::strlen(text);
  if (static_cast<size_t>(std::count(name.begin(), name.end(), '/')) >= kMaxSettingDepth) {
    throw std::invalid_argument("SetOption : names are at most " + std::to_string(kMaxSettingDepth) +
                                " sections deep");
  }
  if (name.size() + size > kMaxSettingBytes) {
    throw std::invalid_argument("SetOption : a setting's name and value hold at most " +
                                std::to_string(kMaxSettingBytes) + " bytes");
  }
  StrongPtr<gu::DataAbstract, true> value = GetOptions().GetValueAtPath(key);
  SettingsTally& tally = Tally();
  const size_t old_size = value ? value->FileText().size() : 0;
  const size_t added = (value ? 0 : name.size()) + size;
  if (!value && tally.values >= kMaxSettings) {
    throw std::invalid_argument("SetOption : the settings hold at most " + std::to_string(kMaxSettings) +
                                " values");
  }
  if (added > old_size && added - old_size > kMaxSettingsBytes - std::min(tally.bytes, kMaxSettingsBytes)) {
    throw std::invalid_argument("SetOption : the settings hold at most " + std::to_string(kMaxSettingsBytes) +
                                " bytes");
  }
  tally.bytes = tally.bytes + added > old_size ? tally.bytes + added - old_size : 0;
  if (value) {
    value->FromString(text);
  } else {
    ++tally.values;
    GetOptions().InsertValue(key, StrongPtr<gu::DataAbstract, true>(new gu::DataUncached<std::string>(text)));
  }
  return 0;
}

int GlfwTime(lua_State* L) {
  lua_pushnumber(L, glfwGetTime());
  return 1;
}

int VFSTranslate(lua_State* L) {
  const char* path = lua_tostring(L, 1);
  if (!path) return 0;
  const std::string real = GetVFS()->Translate(path);
  PushTextProtected(L, real.data(), real.size());
  return 1;
}

int DisableHUD(lua_State* L) {
  if (lua_gettop(L) != 1) return luaL_error(L, "wrong number of arguments to DisableHUD");
  hud_hide_level.Set(static_cast<int>(lua_tonumber(L, 1)));
  return 0;
}

int TestShitFn0(lua_State* L) {
  char line[96];
  std::snprintf(line, sizeof line, "%ld%ld%ld%ld", static_cast<long>(lua_tointeger(L, 1)),
                static_cast<long>(lua_tointeger(L, 2)), static_cast<long>(lua_tointeger(L, 3)),
                static_cast<long>(lua_tointeger(L, 4)));
  WriteScriptLine(nullptr, "test_shit_fn0", line);
  return 0;
}

}  // namespace scriptapi
