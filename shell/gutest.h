// The application object: the one object through which the window's events reach the program's own
// logic, with the interface it builds, its per-frame update and its window-event handlers.
#pragma once

#include <array>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/baseglutils.h"
#include "shell/framedriver.h"
#include "ui/defaultssetter.h"
#include "ui/interface.h"
#include "utils/listnode.h"
#include "utils/servo.h"

class GUTest : public DrawEventReceiver, public UpdateEventReceiver {
 public:
  // Builds the whole interface (ui/); ends the process when there is no level.
  GUTest();
  ~GUTest() override;
  GUTest(const GUTest&) = delete;
  GUTest& operator=(const GUTest&) = delete;

  void DrawWorld(ContextWrapper* context) override;
  void DrawScreen(ContextWrapper* context) override;
  // Once per frame: controller music buttons, leaderboards table, camera texts, test servo, the
  // display-mode countdown and the frame-rate text.
  void Update(double dt) override;

  // Window events: the last key, the last typed character, a change of the window's activity, a
  // request to show the window's contents again (none before the first frame, which follows at once).
  void OnKey(ContextWrapper* context);
  void OnChar(ContextWrapper* context);
  void OnActivate(ContextWrapper* context);
  void OnRefresh(ContextWrapper* context);
  // Follow the interface mode and the selected menu page.
  void OnUIModeChanged(gu::DataRef<int>& mode);
  void OnSelectedPageChanged(gu::DataRef<int>& page);
  // The song keys: restart the music stream on the previous or next track of the play queue.
  void OnPrevSong();
  void OnNextSong();
  // Copies the world's generator parameters into the editor's values, and back.
  void UpdateParamsView();
  void UpdateStepperParams();

  // The arena editor.
  void OnParamChanged(gu::DataRef<double>& value);
  void OnParamChanged(gu::DataRef<int>& value);
  void OnNextFractal(gu::GUIEvent& event);
  void OnPrevFractal(gu::GUIEvent& event);
  void OnAutoTransform(gu::GUIEvent& event);
  void MyOnResetCamera(gu::GUIEvent& event);
  void MyOnResetState(gu::GUIEvent& event);
  // Level files, rendered images and the level script, chosen in the file dialog.
  void OnLoadLevel(gu::GUIEvent& event);
  void OnSaveLevelAs(gu::GUIEvent& event);
  void OnSaveImageAs(gu::GUIEvent& event);
  void OnChooseScript(gu::GUIEvent& event);
  // The level and music visualizer choosers: wrap the index into the list and show its name.
  void OnLevelChanged(gu::DataRef<int>& value);
  void OnMusicVisualizerChanged(gu::DataRef<int>& value);
  // The play queue and the music input.
  void OnNextMusic(gu::GUIEvent& event);
  void OnClearPlaylist(gu::GUIEvent& event);
  void OnResetPlaylist(gu::GUIEvent& event);
  void OnShufflePlaylist(gu::GUIEvent& event);
  void OnSoundCaptureDeviceChanged(gu::DataRef<int>& value);
  // The developer page.
  void OnConnect(gu::GUIEvent& event);
  void OnListen(gu::GUIEvent& event);
  void OnDisconnect(gu::GUIEvent& event);
  void OnRunLuaCommand(gu::GUIEvent& event);
  void CrashAndBurn(gu::GUIEvent& event);
  // The display and scores pages and the exit button.
  void OnVSyncChanged(gu::DataRef<int>& value);
  void OnRefreshLeaderboards(gu::GUIEvent& event);
  void OnLeaderboardsViewModeChanged(gu::DataRef<int>& value);
  void OnExit(gu::GUIEvent& event);

  // The Playlists box of the Sound&Music page: one button per playlist or music file of the playlist
  // folders; a click queues that file.
  struct playlists_entry {
    explicit playlists_entry(const std::string& path) : file(path) {}
    void OnClick(gu::GUIEvent& event);
    std::string file;
    EventReceiverFunc<playlists_entry, gu::GUIEvent&, &playlists_entry::OnClick> mOnClick{this};
  };
  void RefreshPlaylists();
  void ListPlaylistFolder(const std::string& folder);
  void AddPlaylistEntry(const std::string& folder, const std::string& name);
  void OnRefreshPlaylists(gu::GUIEvent& event);
  // The play queue's file dialogs.
  void OnAddMusic(gu::GUIEvent& event);
  void OnSavePlaylist(gu::GUIEvent& event);

  // The display-mode guard's buttons.
  void OnResume(gu::GUIEvent& event);
  void OnRestart(gu::GUIEvent& event);
  void OnKeep(gu::GUIEvent& event);
  void OnConfirmMode(gu::GUIEvent& event);
  void OnRevertMode(gu::GUIEvent& event);

  // Members in construction order; the receivers of the menu pages' handlers take their places among
  // them as the handlers are written.
  // Runs the game view's frames while the application object exists.
  FrameDriver mFrameDriver;
  bool mRefreshing = false;
  EventReceiverFunc<GUTest, ContextWrapper*, &GUTest::OnRefresh> mOnRefresh{this};
  EventReceiverFunc<GUTest, ContextWrapper*, &GUTest::OnChar> mOnChar{this};
  EventReceiverFunc<GUTest, ContextWrapper*, &GUTest::OnKey> mOnKey{this};
  gu::UIManager mUIManager;
  gu::DataRef<int> mSelectedPage;
  gu::DataRef<std::string> mLevelName;
  gu::DataRef<std::string> mMusicVisualizerName;
  // Shared with "perf/text" and "revert_mode_button/text".
  gu::DataRef<std::string> mPerfText;
  gu::DataRef<std::string> mRevertModeText;
  gu::DataRef<double> mParamA;
  gu::DataRef<double> mParamB;
  gu::DataRef<double> mParamC;
  gu::DataRef<double> mParamDt;
  gu::DataRef<int> mParamSeed;
  std::array<gu::DataRef<double>, 30> mCoefficients;
  gu::DataRef<int> mParamGentype;
  gu::DataRef<int> mParamSymmetric;
  gu::DataRef<double> mTestServoGoal;
  gu::DataRef<double> mTestServoValue;
  gu::DataRef<double> mTestServoV1;
  gu::DataRef<double> mTestServoV2;
  gu::DataRef<double> mTestServoV3;
  gu::DataRef<std::string> mCamPos;
  gu::DataRef<std::string> mCamFwd;
  gu::DataRef<std::string> mCamOri;
  Servo mTestServo;
  bool mUpdatingParams = false;
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnResume> mOnResume{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRestart> mOnRestart{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnKeep> mOnKeep{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnConfirmMode> mOnConfirmMode{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRevertMode> mOnRevertMode{this};
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnUIModeChanged> mOnUIModeChanged{this};
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnSelectedPageChanged> mOnSelectedPageChanged{this};
  using ParamReceiver = EventReceiverFunc<GUTest, gu::DataRef<double>&, &GUTest::OnParamChanged>;
  using IntParamReceiver = EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnParamChanged>;
  // One for each of mCoefficients, then mParamDt.
  std::array<ParamReceiver, 31> mParamReceivers = Receivers<ParamReceiver>(std::make_index_sequence<31>());
  // mParamGentype, then mParamSymmetric.
  std::array<IntParamReceiver, 2> mIntParamReceivers =
      Receivers<IntParamReceiver>(std::make_index_sequence<2>());
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnNextFractal> mOnNextFractal{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnPrevFractal> mOnPrevFractal{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::MyOnResetCamera> mOnResetCamera{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::MyOnResetState> mOnResetState{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnAutoTransform> mOnAutoTransform{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnLoadLevel> mOnLoadLevel{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnSaveLevelAs> mOnSaveLevelAs{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnSaveImageAs> mOnSaveImageAs{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnChooseScript> mOnChooseScript{this};
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnLevelChanged> mOnLevelChanged{this};
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnMusicVisualizerChanged> mOnMusicVisualizerChanged{
      this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnNextMusic> mOnNextMusic{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnClearPlaylist> mOnClearPlaylist{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnResetPlaylist> mOnResetPlaylist{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnShufflePlaylist> mOnShufflePlaylist{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnConnect> mOnConnect{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnListen> mOnListen{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnDisconnect> mOnDisconnect{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRunLuaCommand> mOnRunLuaCommand{this};
  // "run_lua_command/on_click" and "lua_command/on_enter".
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRunLuaCommand> mOnEnterLuaCommand{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::CrashAndBurn> mOnCrash{this};
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnVSyncChanged> mOnVSyncChanged{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRefreshLeaderboards> mOnRefreshLeaderboards{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnExit> mOnExit{this};
  gu::DataRef<int> mCaptureDeviceIndex;
  gu::DataRef<int> mLeaderboardsViewMode;
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnSoundCaptureDeviceChanged> mOnCaptureDeviceChanged{
      this};
  EventReceiverFunc<GUTest, gu::DataRef<int>&, &GUTest::OnLeaderboardsViewModeChanged>
      mOnLeaderboardsViewModeChanged{this};
  // Where the per-frame update rebuilds the leaderboards table; null without one.
  StrongPtr<gu::UINode> mLeaderboardsHost;
  std::vector<StrongPtr<DefaultsSetter>> mDefaultsSetters;
  EventReceiverFunc<GUTest, ContextWrapper*, &GUTest::OnActivate> mOnActivate{this};
  StrongPtr<gu::UINode> mPlaylistsGrid;
  // An entry never moves: its receiver refers to it.
  std::list<playlists_entry> mPlaylistEntries;
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRefreshPlaylists> mOnRefreshPlaylists{this};
  // The music dialog's remembered folder, set on its first use.
  std::optional<std::string> mMusicFolder;
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnAddMusic> mOnAddMusic{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnSavePlaylist> mOnSavePlaylist{this};

 private:
  // Receivers of this object, one for each index.
  template <class R, size_t... I>
  std::array<R, sizeof...(I)> Receivers(std::index_sequence<I...>) {
    return {{((void)I, R(this))...}};
  }
};
