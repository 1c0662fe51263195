// Window procedures and window messages.
//
// A window handle (Windows.h) may have a window procedure bound to it; a
// message sent to the handle calls the procedure at once, on the caller's
// thread, and returns the procedure's result. A procedure may itself send
// messages (to any window, its own included): the nested calls run inside
// the outer one, as sent messages do between windows of one thread. Posted
// messages wait in the thread's queue until someone takes them out.
//
// Everything here belongs to the GUI thread.
#pragma once

#include <functional>

#include "Messages.h"

using TWndProc = std::function<void(TMessage& message)>;

// A new hidden window whose messages go to `proc`; DeallocateHWnd ends it.
HWND AllocateHWnd(TWndProc proc);
// Destroys a window made by AllocateHWnd (or any window) and unbinds its
// procedure. A procedure running at the time finishes its call.
void DeallocateHWnd(HWND wnd);

// Binds a procedure to an existing window (an empty one unbinds it).
// Returns false for a handle that is no window.
bool SetWindowProcedure(HWND wnd, TWndProc proc);

// Calls the window's procedure and returns its Result. A window without a
// procedure, or a handle that is no window, gives 0 (no handling).
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// The message queue

struct TMsg {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Queues the message for the window; false for a handle that is no window.
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// The first queued message of `wnd` (any window when nullptr) whose number
// lies in [filterMin, filterMax] (both 0: any number). With PM_REMOVE it is
// taken out of the queue. False when there is none. Messages of windows
// destroyed since they were posted are dropped.
bool PeekMessage(TMsg& msg, HWND wnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Hands a queued message to its window's procedure.
LRESULT DispatchMessage(const TMsg& msg);
