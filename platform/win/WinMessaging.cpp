/*
 * Delivers window messages within the process. SendMessage calls the window's procedure at once
 * and returns its result, while PostMessage queues the message until a caller takes it with
 * PeekMessage and hands it to DispatchMessage. One procedure table and one queue serve all
 * windows.
 */
#include "WinMessaging.h"

#include <deque>
#include <memory>
#include <unordered_map>

namespace {

// Procedures are shared so that a call in progress keeps its procedure alive
// while the procedure unbinds or destroys its own window.
using TProcPtr = std::shared_ptr<const TWndProc>;

std::unordered_map<HWND, TProcPtr>& Procedures() {
  static std::unordered_map<HWND, TProcPtr> procedures;
  return procedures;
}

std::deque<TMsg>& Queue() {
  static std::deque<TMsg> queue;
  return queue;
}

TProcPtr FindProcedure(HWND wnd) {
  if (!IsWindow(wnd)) return nullptr;
  auto it = Procedures().find(wnd);
  return it == Procedures().end() ? nullptr : it->second;
}

bool Matches(const TMsg& msg, HWND wnd, UINT filterMin, UINT filterMax) {
  // A null window matches messages of every window; likewise a filter of 0 and 0 below lets every
  // number through.
  if (wnd && msg.hwnd != wnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

HWND AllocateHWnd(TWndProc proc) {
  HWND wnd = CreateWindowHandle();
  SetWindowProcedure(wnd, std::move(proc));
  return wnd;
}

void DeallocateHWnd(HWND wnd) {
  // Unbound first, so that a message sent from here on finds no procedure and returns 0.
  Procedures().erase(wnd);
  DestroyWindow(wnd);
}

bool SetWindowProcedure(HWND wnd, TWndProc proc) {
  if (!IsWindow(wnd)) return false;
  // An empty procedure unbinds the window instead of storing something that cannot be called.
  if (proc)
    Procedures()[wnd] = std::make_shared<const TWndProc>(std::move(proc));
  else
    Procedures().erase(wnd);
  return true;
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TProcPtr proc = FindProcedure(wnd);
  if (!proc) return 0;
  TMessage message{msg, wParam, lParam, 0};
  (*proc)(message);
  return message.Result;
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(wnd)) return false;
  Queue().push_back(TMsg{wnd, msg, wParam, lParam});
  return true;
}

bool PeekMessage(TMsg& msg, HWND wnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  std::deque<TMsg>& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    // Messages whose window has gone are dropped during the scan, even when the filter would not
    // have picked them.
    if (!IsWindow(it->hwnd)) {
      it = queue.erase(it);
      continue;
    }
    if (Matches(*it, wnd, filterMin, filterMax)) {
      msg = *it;
      // Without PM_REMOVE the message stays queued, and the same call would find it again.
      if (removeMsg & PM_REMOVE) queue.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

LRESULT DispatchMessage(const TMsg& msg) { return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam); }
