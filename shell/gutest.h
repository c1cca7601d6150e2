// The application object: the one object through which the window's events reach the program's own
// logic, with the interface it builds, its per-frame update and its window-event handlers.
#pragma once

#include <array>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/baseglutils.h"
#include "shell/defaultssetter.h"
#include "utils/listnode.h"
#include "utils/servo.h"

// Seconds left before an unconfirmed display mode is reverted; -1 while no confirmation is shown.
extern float revert_countdown;

class GUTest : public DrawEventReceiver, public UpdateEventReceiver {
 public:
  // Builds the interface (ui/).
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
  // request to show the window's contents again.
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
  // Copies the world's generator parameters into the editor's values.
  void UpdateParamsView();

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
  gu::DataRef<int> mCaptureDeviceIndex;
  gu::DataRef<int> mLeaderboardsViewMode;
  // Where the per-frame update rebuilds the leaderboards table; null without one.
  StrongPtr<gu::UINode> mLeaderboardsHost;
  std::vector<StrongPtr<DefaultsSetter>> mDefaultsSetters;
  EventReceiverFunc<GUTest, ContextWrapper*, &GUTest::OnActivate> mOnActivate{this};
  StrongPtr<gu::UINode> mPlaylistsBox;
  // An entry never moves: its receiver refers to it.
  std::list<playlists_entry> mPlaylistEntries;
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRefreshPlaylists> mOnRefreshPlaylists{this};
  // The music dialog's remembered folder, set on its first use.
  std::optional<std::string> mMusicFolder;
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnAddMusic> mOnAddMusic{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnSavePlaylist> mOnSavePlaylist{this};
};
