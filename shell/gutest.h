// The application object: the one object through which the window's events reach the program's own
// logic, with the interface it builds and the handlers of the display-mode dialogs.
#pragma once

#include <string>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/baseglutils.h"
#include "utils/listnode.h"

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
  // The per-frame update: counts an unconfirmed display mode down and reverts it at 0.
  void Update(double dt) override;

  void OnKey(ContextWrapper* context);

  // The display-mode guard's buttons.
  void OnResume(gu::GUIEvent& event);
  void OnRestart(gu::GUIEvent& event);
  void OnKeep(gu::GUIEvent& event);
  void OnConfirmMode(gu::GUIEvent& event);
  void OnRevertMode(gu::GUIEvent& event);

  EventReceiverFunc<GUTest, ContextWrapper*, &GUTest::OnKey> mOnKey{this};
  gu::UIManager ui_manager;
  // Shared with "revert_mode_button/text".
  gu::DataRef<std::string> revert_text;
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnResume> mOnResume{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRestart> mOnRestart{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnKeep> mOnKeep{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnConfirmMode> mOnConfirmMode{this};
  EventReceiverFunc<GUTest, gu::GUIEvent&, &GUTest::OnRevertMode> mOnRevertMode{this};
};
