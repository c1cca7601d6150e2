/*
 * Exercises events sent round a cyclic list in which the sender is the head and the receivers are
 * the other nodes. Send walks the ring from the head and calls the receivers in order, while the
 * callbacks connect, disconnect or destroy nodes under it. The listeners append their name and the
 * sent value to a shared log, so one comparison checks both who was called and in what order.
 */
#include "utils/listnode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

// A listening object whose behaviour during a call is set by the test.
struct Listener {
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> onCall;

  Listener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  void OnEvent(int v) {
    log->push_back(name + std::to_string(v));
    if (onCall) onCall();
  }
  // The receiver keeps a pointer to its listener, so a listener must stay at one address while
  // connected. Being a member, it is destroyed along with its owner.
  EventReceiverFunc<Listener, int, &Listener::OnEvent> mOnEvent{this};
};

struct Events : ::testing::Test {
  EventSender<int> sender;
  std::vector<std::string> log;
  // The listener lives on the heap so that a test can destroy it in the middle of a send with
  // reset.
  std::unique_ptr<Listener> Make(const std::string& name) {
    auto l = std::make_unique<Listener>(name, &log);
    sender.Connect(l->mOnEvent);
    return l;
  }
};

TEST_F(Events, SendWithoutReceiversLeavesHeadAlone) {
  sender.Send(1);
  EXPECT_TRUE(sender.IsLone());
}

TEST_F(Events, ReceiversRunInConnectionOrderAndReconnectMovesToEnd) {
  auto a = Make("A"), b = Make("B"), c = Make("C");
  sender.Send(1);
  // A receiver sits in one ring position at a time, so connecting it again takes it from the front
  // and puts it last.
  sender.Connect(a->mOnEvent);
  sender.Send(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "C1", "B2", "C2", "A2"}));
}

TEST_F(Events, NullObjectReceiverIsSkipped) {
  EventReceiverFunc<Listener, int, &Listener::OnEvent> inert;
  sender.Connect(inert);
  auto a = Make("A");
  sender.Send(3);
  EXPECT_EQ(log, (std::vector<std::string>{"A3"}));
}

TEST_F(Events, ReceiverConnectedDuringSendIsCalledInSameSend) {
  auto a = Make("A");
  auto d = std::make_unique<Listener>("D", &log);
  // The new node goes in just before the head, which the running send has not reached yet.
  a->onCall = [&] { sender.Connect(d->mOnEvent); };
  sender.Send(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "D1"}));
}

TEST_F(Events, ReceiverDisconnectingTheNextOneSkipsIt) {
  auto a = Make("A"), b = Make("B"), c = Make("C");
  a->onCall = [&] { b->mOnEvent.Disconnect(); };
  sender.Send(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "C1"}));
}

TEST_F(Events, ReceiverDestroyingItsOwnOwnerDuringCall) {
  auto a = Make("A"), b = Make("B"), c = Make("C");
  // The receiver's own node is gone when its call returns, so Send must already hold its place in
  // the ring by other means.
  b->onCall = [&] { b.reset(); };
  sender.Send(1);
  sender.Send(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "C1", "A2", "C2"}));
}

TEST_F(Events, ReceiverDestroyingTheNextOwnerDuringCall) {
  auto a = Make("A"), b = Make("B"), c = Make("C");
  a->onCall = [&] { b.reset(); };
  sender.Send(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "C1"}));
}

// The inner send runs to its end inside the first call of A, giving A9 and B9, and only then does
// the outer one go on to B1. The two walks must keep separate places in the ring.
TEST_F(Events, NestedSendCallsEveryReceiverOnce) {
  auto a = Make("A"), b = Make("B");
  bool nested = false;
  a->onCall = [&] {
    if (nested) return;
    nested = true;
    sender.Send(9);
  };
  sender.Send(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "A9", "B9", "B1"}));
}

TEST_F(Events, ThrowingReceiverStopsSendAndLeavesNoCursor) {
  auto a = Make("A"), b = Make("B"), c = Make("C");
  b->onCall = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(sender.Send(1), std::runtime_error);
  b->onCall = nullptr;
  sender.Send(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "A2", "B2", "C2"}));
  // Ring holds exactly the head and three receivers.
  int nodes = 0;
  // Any node that the aborted send had left behind would be counted here as a fourth.
  for (ListNodeBare* n = sender.next; n != &sender; n = n->next) ++nodes;
  EXPECT_EQ(nodes, 3);
}

TEST_F(Events, SenderDestroyedBeforeReceivers) {
  auto own = std::make_unique<EventSender<int>>();
  auto a = std::make_unique<Listener>("A", &log);
  auto b = std::make_unique<Listener>("B", &log);
  own->Connect(a->mOnEvent);
  own->Connect(b->mOnEvent);
  own.reset();
  // With the sender gone first, disconnecting and destroying the receivers must not reach into its
  // freed memory.
  a->mOnEvent.Disconnect();
  b.reset();
  a.reset();
  EXPECT_TRUE(log.empty());
}

TEST_F(Events, NullSenderLeavesReceiverLone) {
  Listener l("L", &log);
  EventReceiverFunc<Listener, int, &Listener::OnEvent> r(&l, nullptr);
  EXPECT_TRUE(r.IsLone());
}

TEST_F(Events, SharedRingWritesWarningPerForeignHead) {
  EventSender<int> other;
  auto a = Make("A");
  // The ring becomes sender, A, other. The walk calls A, then meets a head that is not its own,
  // warns once and passes over it.
  other.InsertBefore(sender);  // a second head inside the first ring
  testsupport::CaptureStreams cap;
  sender.Send(1);
  EXPECT_EQ(cap.Err(), "Multiple EventSender instances are sharing same cyclic list.\n");
  EXPECT_EQ(log, (std::vector<std::string>{"A1"}));
}

TEST(ListNodeDeath, BrokenRingStopsWithItsText) {
  ListNodeBare a, b;
  b.InsertBefore(a);
  // The statement runs in a child process, so the damage to the ring stays there and the second
  // check starts from an intact one.
  EXPECT_DEATH(
      {
        a.prev = &a;
        a.SanityCheck();
      },
      "prev->next==this");
  EXPECT_DEATH(
      {
        a.next = nullptr;
        a.Disconnect();
      },
      "next!=__null");
}

}  // namespace
