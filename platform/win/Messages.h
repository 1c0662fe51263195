// Window messages: the record a window procedure receives and the message
// numbers the system sends or intercepts.
#pragma once

#include "Windows.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Texts travel as zero-terminated UTF-8 strings whose address is the LParam.
inline LPARAM TextParam(const char* text) { return reinterpret_cast<LPARAM>(text); }
inline const char* ParamText(LPARAM param) { return reinterpret_cast<const char*>(param); }

constexpr UINT WM_SETTEXT = 0x000C;

// The sizes and position a window may take; LParam is a MINMAXINFO*.
constexpr UINT WM_GETMINMAXINFO = 0x0024;

struct POINT {
  long x = 0;
  long y = 0;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;      // the size of the maximised window
  POINT ptMaxPosition;  // the top left corner of the maximised window
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
// The system menu's commands; WParam holds the command (the low four bits
// are the system's own).
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SC_MAXIMIZE = 0xF030;

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// Scroll codes (the low word of a scroll message's WParam).
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_ENDSCROLL = 8;

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_INSERTSTRING = 0x014A;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;

constexpr LRESULT CB_ERR = -1;
constexpr LRESULT LB_ERR = -1;
