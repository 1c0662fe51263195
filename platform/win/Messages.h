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

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_INSERTSTRING = 0x014A;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;

constexpr LRESULT CB_ERR = -1;
constexpr LRESULT LB_ERR = -1;
