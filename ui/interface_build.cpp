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
#include "ui/interface.h"
#include "utils/log.h"
#include "world/levellists.h"

namespace {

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
  ContextWrapper* context = GetContextWrapper();
  context->refresh_event.Connect(mOnRefresh);
  context->char_event.Connect(mOnChar);
  context->key_event.Connect(mOnKey);
  ConnectValueChanges(*this);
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
  BindWidgetValues(*this);
  WireEventsBeforeTree(*this);
  MakeDefaultsSetters(*this);
  BuildInterfaceTree(*this);

  Drawer3D* view = GetGameView();
  view->SetFocus();
  mUIManager.Connect(context);
  view->paused = true;
  UpdateParamsView();
  RefreshPlaylists();
  // Setting a value always notifies: the visualizer's name is filled in and the editor refreshed.
  game_music_visualizer.Set(game_music_visualizer.Get());
  // The line number is part of this log line's fixed text.
  utils::OutLine("(2750:GUTest) end");
}
