// The few Windows API services the system calls: window handles, the
// message box with its flags and answers, and the warning beep.
//
// Windows are headless: a handle is an opaque id in a process-wide table that
// knows whether the window is visible and which one is active. Message boxes
// go through one replaceable service (MessageBoxService.h), so that tests
// answer them from a script and the console host from its terminal.
#pragma once

#include <cstdint>
#include <string>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct HWND__;
using HWND = HWND__*;  // nullptr: no window (the desktop)

// ---------------------------------------------------------------------------
// Window handles

HWND CreateWindowHandle();  // a new hidden window
bool DestroyWindow(HWND wnd);
bool IsWindow(HWND wnd);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
bool ShowWindow(HWND wnd, int cmdShow);  // the previous visibility
bool IsWindowVisible(HWND wnd);          // false for an unknown handle

HWND GetActiveWindow();                  // nullptr when none is active
HWND SetActiveWindow(HWND wnd);          // the previously active window

// The hidden window of the application object, owner of boxes that have no
// active window to stand on.
HWND GetApplicationHandle();

// ---------------------------------------------------------------------------
// Message boxes

// Buttons
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Modality and placement
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_MODEMASK = 0x3000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box through the message-box service and returns the button
// chosen (IDOK...).
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// Beep sounds: MB_OK (the default sound) or an icon value.
bool MessageBeep(UINT type);
