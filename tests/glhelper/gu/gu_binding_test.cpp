/*
 * Drives binding fields with key presses, mouse events and joystick movement, and checks the text
 * they write to their bound values. The fixture puts two fields of one kind in a grid, each tied
 * to its own text, so a test sees both what the first field captures and whether the focus moves
 * to the second. Keys go straight to the first field's handler, while joystick input is set in the
 * context wrapper and arrives when its update event is sent.
 */
#include "glhelper/gu/gu_binding.h"

#include <string>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/keyboard.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/support/display_harness.h"

namespace {

using testsupport::CaptureStreams;

// Two binding fields of one kind side by side, bound to their own text values; the style tries to make
// them editors.
template <class Field>
class Fields : public testsupport::KindFixture<testsupport::DisplayTest> {
 protected:
  void SetUp() override {
    testsupport::KindFixture<testsupport::DisplayTest>::SetUp();
    NewManager("editable=1;caret=1;has_select=0;");
    values[0] = Shared<std::string>("A", "f0/text");
    values[1] = Shared<std::string>("B", "f1/text");
    CaptureStreams cap;
    gu::BeginGrid(*mgr, 0, "", "");
    for (int i = 0; i < 2; ++i) {
      // The section is active only while the field is made, which ties field 0 to f0/text and
      // field 1 to f1/text.
      mgr->style.EnterSection("f" + std::to_string(i));
      fields[i] = StrongPtr<Field>(new Field(*mgr));
      mgr->style.LeaveSection();
      mgr->AddNode(fields[i]);
    }
    gu::EndGrid(*mgr);
  }
  void TearDown() override {
    CaptureStreams cap;
    gu::GetKeyboardManager()->SetFocus(nullptr, 0);
    fields[0] = fields[1] = nullptr;
    testsupport::KindFixture<testsupport::DisplayTest>::TearDown();
  }
  void Focus(int i) {
    CaptureStreams cap;
    gu::GetKeyboardManager()->SetFocus(fields[i], 0);
  }
  void Key(int key, int action = glfw27::kPress) {
    CaptureStreams cap;
    fields[0]->OnKey(key, action);
  }
  StrongPtr<gu::DataUncached<std::string>> values[2];
  StrongPtr<Field> fields[2];
};

using GuBindingKeyField = Fields<gu::KeyBindingNode>;
using CtrlField = Fields<gu::CtrlBindingNode>;

TEST_F(GuBindingKeyField, IsNeverAnEditor) {
  EXPECT_FALSE(fields[0]->editable);
  EXPECT_FALSE(fields[0]->caret);
  EXPECT_TRUE(fields[0]->has_select);
  Focus(0);
  fields[0]->OnChar('x');
  EXPECT_EQ(values[0]->value, "A");
  MouseState m;
  m.buttons = 1;
  EXPECT_TRUE(fields[0]->OnMouse({1, 1}, 0, m, MouseState()));
}

TEST_F(GuBindingKeyField, EveryKeyEventBecomesTheBinding) {
  Focus(0);
  EXPECT_EQ(fields[0]->focus_state.Get(), 1);
  struct Case {
    int key, action;
    std::string text;
  };
  const Case cases[] = {{glfw27::kKeyF1, glfw27::kPress, "F1"},
                        {glfw27::kKeyF1, glfw27::kRelease, "F1"},
                        {glfw27::kKeyEsc, glfw27::kPress, "Esc"},
                        {'Q', glfw27::kPress, "Q"}};
  // The release of F1 must leave the name its press wrote. An end of 1000 lies far past these
  // short names, so the whole text counts as selected.
  for (const Case& c : cases) {
    Key(c.key, c.action);
    EXPECT_EQ(values[0]->value, c.text);
    EXPECT_EQ(fields[0]->cursor_state.selection_begin, 0);
    EXPECT_EQ(fields[0]->cursor_state.selection_end, 1000);
  }
  EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), fields[0].get());
}

TEST_F(GuBindingKeyField, TabBindsFirstAndLeavesAfterACapture) {
  Focus(0);
  Key(glfw27::kKeyTab);
  EXPECT_EQ(values[0]->value, "Tab");
  EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), fields[0].get());
  Key(glfw27::kKeyTab, glfw27::kRelease);
  Key(glfw27::kKeyTab);
  EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), fields[1].get());
  EXPECT_EQ(values[0]->value, "Tab");
  EXPECT_EQ(fields[0]->focus_state.Get(), 0);
}

TEST_F(CtrlField, CapturesOnlyMovementBeyondTheSnapshot) {
  ContextWrapper* ctx = GetContextWrapper();
  ctx->joystick.axis_count = 2;
  // The first update finds axis 0 still at its value from the moment of focus, so "A" stays. Axis
  // 1 then moves from 0 to -0.9 and gives "-Axis 2": the sign is the direction, and axes are named
  // from one.
  ctx->joystick.axes[0] = 0.9f;  // held off-centre when the field gets the focus
  ctx->joystick.axes[1] = 0.0f;
  Focus(0);
  ctx->update_event.Send(ctx);
  EXPECT_EQ(values[0]->value, "A");
  ctx->joystick.axes[1] = -0.9f;
  ctx->update_event.Send(ctx);
  EXPECT_EQ(values[0]->value, "-Axis 2");
  EXPECT_EQ(fields[0]->cursor_state.selection_end, 1000);

  Key('K');
  EXPECT_EQ(values[0]->value, "");
  {
    CaptureStreams cap;
    gu::GetKeyboardManager()->SetFocus(nullptr, 0);
    EXPECT_EQ(cap.Out(), "TextNode::OnLostFocus\n");
  }
  // Losing the focus must unlink the update receiver, or the field would go on listening for
  // joystick movement.
  EXPECT_TRUE(fields[0]->mOnUpdate.IsLone());
  ctx->joystick = Joystick();
}

TEST_F(CtrlField, DestroyedWhileFocusedLeavesTheWindow) {
  ContextWrapper* ctx = GetContextWrapper();
  Focus(0);
  EXPECT_FALSE(fields[0]->mOnUpdate.IsLone());
  {
    CaptureStreams cap;
    // The tree and the fixture both let go of the field while its receiver is still linked. The
    // send below has no expectation of its own: it must simply not reach the destroyed field.
    mgr->root = nullptr;
    fields[0] = nullptr;
  }
  ctx->update_event.Send(ctx);
}

}  // namespace
