/*
 * Keeps a process-wide table of windows keyed by opaque handles, along with the active window and
 * the application's window. Creating a window hands out a new id and adds a hidden entry; the
 * other window calls look the handle up there, so a handle is compared but not dereferenced.
 * Message boxes and beeps bypass the table and go to the message-box service.
 */
#include "Windows.h"

#include <unordered_map>

#include "MessageBoxService.h"

namespace {

struct TWindowState {
  bool Visible = false;
};

struct TWindowTable {
  std::unordered_map<HWND, TWindowState> Windows;
  std::uintptr_t LastId = 0x10000;  // handles look like the platform's: never small numbers
  HWND Active = nullptr;
  HWND Application = nullptr;
};

TWindowTable& Table() {
  static TWindowTable table;
  return table;
}

TWindowState* Find(HWND wnd) {
  auto it = Table().Windows.find(wnd);
  return it == Table().Windows.end() ? nullptr : &it->second;
}

}  // namespace

HWND CreateWindowHandle() {
  TWindowTable& table = Table();
  // Ids grow and are not reused, so an old handle cannot come to mean a newer window. The first
  // one is 0x10000 + 4 = 0x10004.
  table.LastId += 4;
  HWND wnd = reinterpret_cast<HWND>(table.LastId);
  table.Windows.emplace(wnd, TWindowState{});
  return wnd;
}

bool DestroyWindow(HWND wnd) {
  TWindowTable& table = Table();
  if (!table.Windows.erase(wnd)) return false;
  // An erased handle must not stay behind as the active or application window;
  // GetApplicationHandle then makes a new one when asked.
  if (table.Active == wnd) table.Active = nullptr;
  if (table.Application == wnd) table.Application = nullptr;
  return true;
}

bool IsWindow(HWND wnd) { return Find(wnd) != nullptr; }

bool ShowWindow(HWND wnd, int cmdShow) {
  TWindowState* state = Find(wnd);
  if (!state) return false;
  bool was = state->Visible;
  state->Visible = cmdShow != SW_HIDE;
  return was;
}

bool IsWindowVisible(HWND wnd) {
  const TWindowState* state = Find(wnd);
  return state && state->Visible;
}

HWND GetActiveWindow() { return Table().Active; }

HWND SetActiveWindow(HWND wnd) {
  TWindowTable& table = Table();
  HWND previous = table.Active;
  // A handle that is no window leaves none active.
  table.Active = IsWindow(wnd) ? wnd : nullptr;
  return previous;
}

HWND GetApplicationHandle() {
  TWindowTable& table = Table();
  if (!table.Application) table.Application = CreateWindowHandle();
  return table.Application;
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  return MessageBoxService().Show(TMessageBoxInfo{owner, text, caption, type});
}

bool MessageBeep(UINT type) {
  MessageBoxService().Beep(type);
  return true;
}
