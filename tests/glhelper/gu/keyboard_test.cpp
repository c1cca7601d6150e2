/*
 * Drives the keyboard manager through the context's key and character events and checks which
 * widget hears what. Probe widgets write focus changes, keys, characters and their own destruction
 * into one shared log, so a single string list shows both content and order. The program-wide
 * manager outlives each test, which is why TearDown takes the focus away again.
 */
#include "glhelper/gu/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/window/baseglutils.h"
#include "tests/glhelper/gu/gu_probe_node.h"
#include "tests/support/capture.h"

namespace {

using gu::KeyboardManager;
using testsupport::ProbeNode;
using Node = StrongPtr<ProbeNode>;
using Names = std::vector<std::string>;

class KeyboardFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    km = gu::GetKeyboardManager();
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
  }
  void TearDown() override { km->SetFocus(nullptr, 0); }

  Node Make(const std::string& name) { return Node(new ProbeNode(name, &log)); }

  // The event carries only the context, so code and action must be stored there before it is sent.
  void Key(int code, int action) {
    ctx->last_code = code;
    ctx->last_action = action;
    ctx->key_event.Send(ctx);
  }
  void Char(const std::string& text) {
    ctx->last_char = text;
    ctx->char_event.Send(ctx);
  }

  KeyboardManager* km = nullptr;
  ContextWrapper* ctx = nullptr;
  Names log;
};

TEST_F(KeyboardFocus, MovingTheFocusReportsTheLossBeforeTheGain) {
  Node a = Make("A"), b = Make("B");
  km->SetFocus(a, 0);
  // Focusing the widget that already has the focus reports nothing, even with another second
  // argument.
  km->SetFocus(a, 1);
  EXPECT_EQ(log, (Names{"got A 0"}));
  km->SetFocus(b, 2);
  EXPECT_EQ(log, (Names{"got A 0", "lost A", "got B 2"}));
  EXPECT_FALSE(a->IsFocused());
  EXPECT_TRUE(b->IsFocused());
  EXPECT_EQ(km->GetFocus(), b);
}

TEST_F(KeyboardFocus, NewWidgetIsAlreadyFocusedWhenItHearsOfIt) {
  struct Checker : ProbeNode {
    using ProbeNode::ProbeNode;
    // Asks the manager from inside the callback, so the flag becomes true only if the focus was
    // switched before the notification.
    void OnGotFocus(int) override { focused_then = gu::GetKeyboardManager()->GetFocus().get() == this; }
    bool focused_then = false;
  };
  StrongPtr<Checker> c(new Checker("C", &log));
  c->SetFocus();
  EXPECT_TRUE(c->focused_then);
}

TEST_F(KeyboardFocus, KeysAndCharactersReachTheFocusedWidget) {
  Node a = Make("A");
  Key('X', 1);
  Char("x");
  EXPECT_TRUE(log.empty());
  km->SetFocus(a, 0);
  Key('X', 1);
  Key('X', 0);
  Key(257, 1);
  Char("x");
  // The byte 0xe9 arrives as a signed char: 233 - 256 = -23.
  Char("\xe9");
  EXPECT_EQ(log, (Names{"got A 0", "key A 88 1", "key A 88 0", "key A 257 1", "char A 120", "char A -23"}));
}

TEST_F(KeyboardFocus, ClearingOrDestroyingTheFocusedWidgetSendsKeysNowhere) {
  Node a = Make("A"), b = Make("B");
  km->SetFocus(a, 0);
  km->SetFocus(nullptr, 0);
  EXPECT_EQ(km->GetFocus(), nullptr);
  Key('A', 1);
  EXPECT_EQ(log, (Names{"got A 0", "lost A"}));

  log.clear();
  km->SetFocus(a, 0);
  // The manager's focus does not keep a widget alive: dropping this last reference destroys it,
  // and the log shows "~A" without a "lost A".
  a = nullptr;
  EXPECT_EQ(km->GetFocus(), nullptr);
  Key('A', 1);
  Char("a");
  km->SetFocus(b, 0);
  EXPECT_EQ(log, (Names{"got A 0", "~A", "got B 0"}));
}

TEST_F(KeyboardFocus, WidgetThatLeavesTheTreeWhileHandlingAKeyLivesUntilTheCallReturns) {
  struct Leaver : ProbeNode {
    using ProbeNode::ProbeNode;
    void OnKey(int, int) override {
      Disconnect();
      name = "gone";  // still alive: the focus manager holds it
    }
  };
  Node parent = Make("P");
  // The tree holds the only lasting reference, so this raw pointer is dead once the key event
  // below returns.
  Leaver* leaver = new Leaver("L", &log);
  parent->InsertChildren(leaver, nullptr);
  leaver->SetFocus();
  Key('Q', 1);
  EXPECT_EQ(parent->GetFirstChild(), nullptr);
  EXPECT_EQ(km->GetFocus(), nullptr);
  // The destructor logs the new name, which proves it ran after the handler's last statement.
  EXPECT_EQ(log, (Names{"got L 0", "~gone"}));
}

TEST_F(KeyboardFocus, ManagerDisconnectsWhenDestroyed) {
  Node a = Make("A");
  testsupport::CaptureStreams cap;
  {
    // A second manager on the same context; unless its destructor disconnects it, the events after
    // the block would reach a dead object.
    KeyboardManager local(ctx);
    local.SetFocus(a, 0);
  }
  const std::string out = cap.Out();
  Key('A', 1);
  Char("a");
  EXPECT_EQ(log, (Names{"got A 0"}));
  EXPECT_EQ(out.substr(0, 1), "(");
  const std::string tail = ":~KeyboardManager) KeyboardManager::~KeyboardManager()\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  // The focus is dropped without telling the widget.
  EXPECT_TRUE(a->IsFocused());
  EXPECT_EQ(a->RefCount(), 1);
}

TEST_F(KeyboardFocus, ManagerWithoutContextHearsNothing) {
  KeyboardManager local(nullptr);
  Node a = Make("A");
  local.SetFocus(a, 0);
  Key('A', 1);
  EXPECT_EQ(log, (Names{"got A 0"}));
}

TEST(FocusDeath, ReceiversNeedAContext) {
  KeyboardManager local(nullptr);
  EXPECT_DEATH(local.OnKey(nullptr), "ctx");
  EXPECT_DEATH(local.OnChar(nullptr), "ctx");
}

}  // namespace
