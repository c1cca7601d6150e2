// What the user does reaches the application's handlers: widget events through their style slots,
// value changes through the values' change events, and the Defaults buttons through their setters.
#include <string>
#include <vector>

#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"
#include "utils/log.h"

namespace {

using GUIEventReceiver = EventReceiverFuncBase<gu::GUIEvent&>;
using IntChangeReceiver = EventReceiverFuncBase<gu::DataRef<int>&>;

// A style path, sections and slot name joined by "/", with the receiver for its event. The row
// only refers to the receiver.
struct EventRow {
  const char* path;
  GUIEventReceiver& receiver;
};

// Both members are references, so a row connects the shared value itself and not a copy. Only int
// values fit.
struct ValueChangeRow {
  gu::DataRef<int>& value;
  IntChangeReceiver& receiver;
};

// The settings of one Defaults button: the store's sections in order, then single values.
struct DefaultsRow {
  const char* path;
  std::vector<const char*> sections;
  // Plain pointers to data the settings hold, for values outside the listed sections.
  std::vector<gu::DataAbstract*> values;
};

// Removes the slot at the path below the current section, when there is one.
void DropSlot(gu::StyleManager& style, const std::string& path) {
  // For "restart_button/on_click" the loop finds the slash at 14, steps into "restart_button" and
  // sets start to 15, which leaves "on_click" as the slot to erase. A path without a slash names a
  // slot of the current section itself.
  StrongPtr<gu::StyleEntry, true> section = style.CurrentSection();
  size_t start = 0;
  for (size_t slash = path.find('/'); slash != std::string::npos && section; slash = path.find('/', start)) {
    // A null child ends the loop, and the test after it then skips the erase.
    section = gu::StyleManager::GetChildSection(section, path.substr(start, slash - start), false);
    start = slash + 1;
  }
  if (section) section->slots.erase(path.substr(start));
}

}  // namespace

// The path is taken from the style section that is current at the call. When the slot there can't
// take the event, ConnectEvent throws ValueError; the slot is then dropped with a log line and the
// connection tried once more. A second failure leaves through the handler and reaches the caller.
void ConnectWidgetEvent(gu::UIManager& manager, GUIEventReceiver& receiver, const std::string& path) {
  try {
    manager.ConnectEvent(receiver, path);
  } catch (const gu::ValueError&) {
    utils::ErrLine("style value at event path " + path + " dropped");
    DropSlot(manager.style, path);
    manager.ConnectEvent(receiver, path);
  }
}

// These receivers hang on the values' own change events, so no style path or current section is
// involved, and a change is reported whichever widget or code made it.
void ConnectValueChanges(InterfaceHooks& gui) {
  const ValueChangeRow rows[] = {
      {display_no_vsync, gui.mOnVSyncChanged},
      {ui_pager, gui.mOnUIModeChanged},
      {game_arena, gui.mOnLevelChanged},
      {game_music_visualizer, gui.mOnMusicVisualizerChanged},
      {gui.mSelectedPage, gui.mOnSelectedPageChanged},
      {gui.mCaptureDeviceIndex, gui.mOnCaptureDeviceChanged},
      {gui.mLeaderboardsViewMode, gui.mOnLeaderboardsViewModeChanged},
  };
  for (const ValueChangeRow& row : rows) row.value.change_event.Connect(row.receiver);
}

// Has to run before the widgets are built, since they look for their slots then. The other buttons
// are connected by the builders, right beside the widget. The development page's events are
// connected here even when that page is left out.
void WireEventsBeforeTree(InterfaceHooks& gui) {
  const EventRow rows[] = {
      {"run_lua_command/on_click", gui.mOnRunLuaCommand},
      {"lua_command/on_enter", gui.mOnEnterLuaCommand},
      {"connect_button/on_click", gui.mOnConnect},
      {"listen_button/on_click", gui.mOnListen},
      {"disconnect_button/on_click", gui.mOnDisconnect},
      {"crash_button/on_click", gui.mOnCrash},
      {"add_music_button/on_click", gui.mOnAddMusic},
      {"save_playlist_button/on_click", gui.mOnSavePlaylist},
      {"clear_playlist_button/on_click", gui.mOnClearPlaylist},
      {"reset_playlist_button/on_click", gui.mOnResetPlaylist},
      {"shuffle_playlist_button/on_click", gui.mOnShufflePlaylist},
      {"refresh_playlists_button/on_click", gui.mOnRefreshPlaylists},
      {"refresh_leaderboards_button/on_click", gui.mOnRefreshLeaderboards},
  };
  for (const EventRow& row : rows) ConnectWidgetEvent(gui.mUIManager, row.receiver, row.path);
}

void MakeDefaultsSetters(InterfaceHooks& gui) {
  const DefaultsRow rows[] = {
      {"game_defaults_button/on_click", {"/game/"}, {}},
      // The Display page shows the desaturation too.
      {"display_defaults_button/on_click", {"/display/"}, {visual_desaturate.data.get()}},
      {"visual_defaults_button/on_click", {"/visual/"}, {}},
      {"input_defaults_button/on_click", {"/input/"}, {}},
      {"music_defaults_button/on_click", {"/music_visualizer/", "/sound/"}, {}},
  };
  for (const DefaultsRow& row : rows) {
    StrongPtr<DefaultsSetter> setter(new DefaultsSetter());
    // The receiver is a member of the setter, so the connection needs the setter itself to live
    // on. Its list may still be empty now, as it is read only on a click.
    ConnectWidgetEvent(gui.mUIManager, setter->mOnSetDefaults, row.path);
    // The sections of a row share one list: the music button gathers "/music_visualizer/" and then
    // "/sound/".
    for (const char* section : row.sections) GetOptions().CollectValues(section, setter->values);
    for (gu::DataAbstract* value : row.values) setter->values.emplace_back(value);
    // Keeps the setter alive once the local pointer goes at the end of the pass.
    gui.mDefaultsSetters.push_back(setter);
  }
}
