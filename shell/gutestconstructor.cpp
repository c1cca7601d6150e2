// The application object's constructor: the construction steps in their order.
#include <GL/glew.h>

#include <fstream>
#include <string>

#include "audio/audio.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gu/keyboard.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "shell/gutest.h"
#include "shell/videomode.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"
#include "utils/log.h"
#include "world/levellists.h"

namespace {

// What the interface binds and fires, of this application object.
InterfaceHooks HooksOf(GUTest& gui) {
  return {gui.mUIManager,
          gui.mSelectedPage,
          gui.mLevelName,
          gui.mMusicVisualizerName,
          gui.mPerfText,
          gui.mRevertModeText,
          gui.mParamA,
          gui.mParamB,
          gui.mParamC,
          gui.mParamDt,
          gui.mParamSeed,
          gui.mCoefficients,
          gui.mParamGentype,
          gui.mCamPos,
          gui.mCamFwd,
          gui.mCamOri,
          gui.mCaptureDeviceIndex,
          gui.mLeaderboardsViewMode,
          gui.mOnUIModeChanged,
          gui.mOnSelectedPageChanged,
          gui.mOnLevelChanged,
          gui.mOnMusicVisualizerChanged,
          gui.mOnVSyncChanged,
          gui.mOnCaptureDeviceChanged,
          gui.mOnLeaderboardsViewModeChanged,
          gui.mOnResume,
          gui.mOnRestart,
          gui.mOnKeep,
          gui.mOnConfirmMode,
          gui.mOnRevertMode,
          gui.mOnNextFractal,
          gui.mOnPrevFractal,
          gui.mOnResetState,
          gui.mOnAutoTransform,
          gui.mOnLoadLevel,
          gui.mOnSaveLevelAs,
          gui.mOnSaveImageAs,
          gui.mOnChooseScript,
          gui.mOnClearPlaylist,
          gui.mOnResetPlaylist,
          gui.mOnShufflePlaylist,
          gui.mOnConnect,
          gui.mOnListen,
          gui.mOnDisconnect,
          gui.mOnRunLuaCommand,
          gui.mOnEnterLuaCommand,
          gui.mOnCrash,
          gui.mOnRefreshLeaderboards,
          gui.mOnExit,
          gui.mOnRefreshPlaylists,
          gui.mOnAddMusic,
          gui.mOnSavePlaylist,
          gui.mLeaderboardsHost,
          gui.mDefaultsSetters,
          gui.mPlaylistsGrid};
}

// The editor's values to their handlers.
void ConnectParamChanges(GUTest& gui) {
  for (size_t i = 0; i < gui.mCoefficients.size(); ++i)
    gui.mCoefficients[i].change_event.Connect(gui.mParamReceivers[i]);
  gui.mParamDt.change_event.Connect(gui.mParamReceivers[gui.mCoefficients.size()]);
  gui.mParamGentype.change_event.Connect(gui.mIntParamReceivers[0]);
  gui.mParamSymmetric.change_event.Connect(gui.mIntParamReceivers[1]);
}

// Switches the music input to the configured capture device when it is listed; the chooser's index
// gets its first value without a change notification.
void ChooseConfiguredCaptureDevice(gu::DataRef<int>& index) {
  AudioManager* audio = GetAudioManager();
  const std::string wanted = sound_capture_device.Get();
  for (size_t i = 0; i < audio->capture_device_names.size(); ++i) {
    if (audio->capture_device_names[i] != wanted) continue;
    index.Set(static_cast<int>(i));
    audio->SetCaptureDevice(wanted);
    return;
  }
}

void LoadStyleFile(gu::StyleManager& style) {
  std::ifstream in(GetVFS()->Translate("$$data/style.txt"));
  style.Load(in);
}

}  // namespace

GUTest::GUTest() : DrawEventReceiver(GetContextWrapper()), UpdateEventReceiver(GetContextWrapper()) {
  InterfaceHooks hooks = HooksOf(*this);
  ContextWrapper* context = GetContextWrapper();
  context->refresh_event.Connect(mOnRefresh);
  context->char_event.Connect(mOnChar);
  context->key_event.Connect(mOnKey);
  ConnectValueChanges(hooks);
  context->activate_event.Connect(mOnActivate);

  mTestServo.velocity.min = -8;
  mTestServo.velocity.max = 8;
  mTestServo.velocity.goal = 0;
  mTestServo.acceleration.min = -2;
  mTestServo.acceleration.max = 2;
  mTestServo.jerk.min = -10;
  mTestServo.jerk.max = 10;
  mTestServo.lookahead = 0.35f;
  // Written in every frame; the servo's values show nowhere and the frame rate says nothing new.
  for (gu::DataAbstract* d :
       {mTestServoGoal.GetData().get(), mTestServoValue.GetData().get(), mTestServoV1.GetData().get(),
        mTestServoV2.GetData().get(), mTestServoV3.GetData().get(), mPerfText.GetData().get()})
    d->counted = false;

  ConnectParamChanges(*this);

  // The editor's handles have no shared value yet: these writes notify nobody.
  mParamA.Set(7.0);
  mParamB.Set(30.0);
  mParamC.Set(1.0);
  mParamSeed.Set(0);
  mParamDt.Set(4.1);
  // The program-wide scene exposure is shared already: its observers hear this write.
  param_brightness.Set(6.0);

  ChooseConfiguredCaptureDevice(mCaptureDeviceIndex);

  if (GlobLevels()->names.empty()) {
    utils::ErrLine("fatal error: no levels found");
    utils::ExitNow(1);
  }

  glEnable(GL_TEXTURE_2D);
  LoadStyleFile(mUIManager.style);
  BindWidgetValues(hooks);
  WireEventsBeforeTree(hooks);
  MakeDefaultsSetters(hooks);
  BuildInterfaceTree(hooks, GetVideoModeConfig()->unconfirmed);

  Drawer3D* view = GetGameView();
  view->SetFocus();
  mUIManager.Connect(context);
  view->paused = true;
  UpdateParamsView();
  RefreshPlaylists();
  // Setting a value always notifies: the visualizer's name is filled in and the editor refreshed.
  game_music_visualizer.Set(game_music_visualizer.Get());
  // The menu the game opens on is the interface mode's first change: the leaderboards connect then, and
  // the Scores page shows them without a flight first.
  OnUIModeChanged(ui_pager);
  // The line number is part of this log line's fixed text.
  utils::OutLine("(2750:GUTest) end");
}
