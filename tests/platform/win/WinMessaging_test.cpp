/*
 * Checks the two ways a message reaches a window's procedure. SendMessage runs the procedure
 * inside the call and returns the Result it left in the message. PostMessage only queues; nothing
 * runs until the test takes the message with PeekMessage and hands it to DispatchMessage.
 * Destroying a window ends both ways.
 */
#include "WinMessaging.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT WM_PING = 0x0400;
constexpr UINT WM_PONG = 0x0401;

// A hidden window that records what reaches it.
struct TRecorder {
  // Declared before Handle so that it exists when the procedure is bound. The procedure holds
  // this, so a recorder must stay at its address.
  std::vector<UINT> Received;
  HWND Handle = AllocateHWnd([this](TMessage& m) {
    Received.push_back(m.Msg);
    m.Result = static_cast<LRESULT>(m.WParam + m.LParam);
  });
  ~TRecorder() { DeallocateHWnd(Handle); }
};

TEST(SendMessageTest, CallsTheProcedureAndReturnsItsResult) {
  TRecorder window;
  EXPECT_EQ(SendMessage(window.Handle, WM_PING, 2, 40), 42);
  EXPECT_EQ(window.Received, std::vector<UINT>{WM_PING});
}

TEST(SendMessageTest, WindowWithoutProcedureOrNoWindowGivesZero) {
  HWND plain = CreateWindowHandle();
  EXPECT_EQ(SendMessage(plain, WM_PING, 1, 1), 0);
  EXPECT_EQ(SendMessage(nullptr, WM_PING, 1, 1), 0);
  // The procedure would answer 7, so the 0 below shows that it was not called.
  HWND gone = AllocateHWnd([](TMessage& m) { m.Result = 7; });
  DeallocateHWnd(gone);
  EXPECT_EQ(SendMessage(gone, WM_PING, 1, 1), 0);
  DestroyWindow(plain);
}

// The handshake's shape: a request whose handler sends back to the caller's
// window before it returns.
TEST(SendMessageTest, NestedSendsRunInsideTheOuterCall) {
  std::vector<std::string> order;
  HWND client = nullptr;
  HWND server = AllocateHWnd([&](TMessage& m) {
    order.push_back("server in");
    // The client's handle travels in WParam, which lets the server answer without knowing its
    // caller beforehand.
    LRESULT answer = SendMessage(reinterpret_cast<HWND>(m.WParam), WM_PONG, 0, 5);
    order.push_back("server out");
    m.Result = answer * 2;
  });
  client = AllocateHWnd([&](TMessage& m) {
    order.push_back("client");
    m.Result = m.LParam + 1;
  });
  // The client turns 5 into 6 and the server doubles that to 12.
  EXPECT_EQ(SendMessage(server, WM_PING, reinterpret_cast<WPARAM>(client), 0), 12);
  EXPECT_EQ(order, (std::vector<std::string>{"server in", "client", "server out"}));
  DeallocateHWnd(client);
  DeallocateHWnd(server);
}

TEST(SendMessageTest, ProcedureMayDestroyItsOwnWindow) {
  HWND self = nullptr;
  int calls = 0;
  // Captures self by reference, since the handle is assigned only after AllocateHWnd has returned.
  self = AllocateHWnd([&](TMessage& m) {
    ++calls;
    DeallocateHWnd(self);
    m.Result = 3;  // the procedure's state is still there
  });
  EXPECT_EQ(SendMessage(self, WM_PING, 0, 0), 3);
  EXPECT_FALSE(IsWindow(self));
  EXPECT_EQ(SendMessage(self, WM_PING, 0, 0), 0);
  EXPECT_EQ(calls, 1);
}

TEST(SendMessageTest, SetWindowProcedureBindsAndUnbinds) {
  HWND wnd = CreateWindowHandle();
  EXPECT_TRUE(SetWindowProcedure(wnd, [](TMessage& m) { m.Result = 9; }));
  EXPECT_EQ(SendMessage(wnd, WM_PING, 0, 0), 9);
  // A null procedure unbinds the old one, but the window lives on and sends to it give 0.
  EXPECT_TRUE(SetWindowProcedure(wnd, nullptr));
  EXPECT_EQ(SendMessage(wnd, WM_PING, 0, 0), 0);
  DestroyWindow(wnd);
  EXPECT_FALSE(SetWindowProcedure(wnd, [](TMessage&) {}));
}

TEST(MessageQueueTest, PeekTakesTheWindowsMessagesInOrderAndLeavesOthers) {
  TRecorder a, b;
  ASSERT_TRUE(PostMessage(a.Handle, WM_PING, 1, 0));
  ASSERT_TRUE(PostMessage(b.Handle, WM_PING, 2, 0));
  ASSERT_TRUE(PostMessage(a.Handle, WM_PONG, 3, 0));

  TMsg msg;
  // Zero for both message bounds means no filter by message.
  ASSERT_TRUE(PeekMessage(msg, a.Handle, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1u);  // still queued
  std::vector<WPARAM> taken;
  // Takes the messages with WParam 1 and 3 and passes over 2, which belongs to b and keeps its
  // place.
  while (PeekMessage(msg, a.Handle, 0, 0, PM_REMOVE)) {
    taken.push_back(msg.wParam);
    DispatchMessage(msg);
  }
  EXPECT_EQ(taken, (std::vector<WPARAM>{1, 3}));
  EXPECT_EQ(a.Received, (std::vector<UINT>{WM_PING, WM_PONG}));
  EXPECT_TRUE(b.Received.empty());

  // A null window matches the messages of any window; equal bounds admit WM_PING alone.
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_PING, WM_PING, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b.Handle);
  EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueueTest, MessagesOfDestroyedWindowsAreDropped) {
  HWND gone = AllocateHWnd([](TMessage&) {});
  ASSERT_TRUE(PostMessage(gone, WM_PING, 0, 0));
  // The message is still queued here, so destroying the window must also keep it from being
  // delivered.
  DeallocateHWnd(gone);
  TMsg msg;
  EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(gone, WM_PING, 0, 0));
}

}  // namespace
