/*
 * Draws a family of flat controls and handles their input. Painting is recorded as a list of named
 * steps: a control's Paint starts its FPaint list afresh and adds fills, bands, frames and texts
 * in drawing order, with the shared helpers supplying the frame and the drop-down button. Input
 * methods change the state first and paint afterwards, so the list shows the new state. The mask
 * edit also filters keys by trying out the text they would produce, and puts that text into its
 * final form when the control is left.
 */
#include "VexaControls.h"

#include <algorithm>
#include <cmath>

#include "SysUtils.h"
#include "Windows.h"

namespace {

constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
constexpr TColor FocusOrange = 0x88C4FF;  // RGB(255, 196, 136)
constexpr TColor SystemColor27 = static_cast<TColor>(0x8000001B);

// The separators are asked for on each use, so a change in the format settings takes effect at
// once. They are strings and may be longer than one byte.
std::string Decimal() { return FormatSettings().DecimalSeparator; }
std::string Thousands() { return FormatSettings().ThousandSeparator; }

// The text as a number in the locale's form (thousand separators dropped);
// raises EConvertError when it is no number.
long double ToNumber(std::string Text) {
  // Separators go before the leading decimal is looked for. With a space and a comma as
  // separators, "1 234,5" is read as "1234,5" and ",5" as "0,5".
  Text = StringReplace(Text, Thousands(), "");
  if (Text.rfind(Decimal(), 0) == 0) Text = "0" + Text;
  return static_cast<long double>(StrToFloat(Text));
}

// The four bands of a flat frame: left, top, bottom (ending at TopEnd) and
// the right one.
std::vector<TRect> Bands(int H, int RightFrom, int RightTo, int TopEnd) {
  // Bands are 3 pixels thick at the left, top and bottom; the caller sets the right one's place
  // and width. A combo box 100 wide in its normal style passes 81, 83 and 83: the right band
  // covers 81 to 83, and the top and bottom stop there, short of the button.
  return {TRect{0, 0, 3, H}, TRect{0, 0, TopEnd, 3}, TRect{0, H - 3, TopEnd, H}, TRect{RightFrom, 0, RightTo, H}};
}

// The width of the system's vertical scroll bar.
constexpr int ScrollBarWidth = 17;

// The flat frame: the two outer rectangles in the control's colour, the four
// bands, and the border around the whole control.
void PaintFrame(TVexaPaint& P, int W, int H, TColor Color, TColor Band, TColor Border,
                const std::vector<TRect>& FrameBands) {
  P.Add("frame", {0, 0, W, H}, Color);
  P.Add("frame", {1, 1, W - 1, H - 1}, Color);
  for (const TRect& band : FrameBands) P.Add("band", band, Band);
  // The border comes last so that it lies over the outer pixels of the bands.
  P.Add("frame", {0, 0, W, H}, Border, "border");
}

// The flat drop-down button from Left to the control's edge; the bands again
// when asked (the date picker), then the arrow and the strip left out of the
// later drawing.
void PaintButton(TVexaPaint& P, int Left, int W, int H, int ClientWidth, TColor Color, TColor Border, bool Enabled,
                 const std::vector<TRect>* FrameBands, TColor Band) {
  const TRect button{Left, 1, W - 1, H - 1};
  P.Add("frame", {0, 0, W, H}, Color);
  P.Add("frame", {1, 1, W - 1, H - 1}, Color);
  P.Add("fill", button, clBtnFace, "button");
  if (FrameBands)
    for (const TRect& band : *FrameBands) P.Add("band", band, Band);
  const TRect inner{button.Left + 1, button.Top + 1, button.Right - 1, button.Bottom - 1};
  P.Add("frame", inner, Border, "button");
  // For W = 100, H = 21 and Left = 82 the inner rectangle is 83, 2, 98, 19. The centre is then 90,
  // 10 by integer division, and the arrow spans 88, 9 to 92, 11.
  const int cx = (inner.Left + inner.Right) / 2, cy = (inner.Top + inner.Bottom) / 2;
  // The arrow's corners: (cx - 2, cy - 1), (cx + 2, cy - 1) and (cx, cy + 1).
  const TRect arrow{cx - 2, cy - 1, cx + 2, cy + 1};
  if (Enabled) {
    P.Add("triangle", arrow, clBlack);
  } else {
    // A disabled arrow looks engraved: the white copy, one pixel down and right, must come first
    // so that the gray one covers it.
    P.Add("triangle", {arrow.Left + 1, arrow.Top + 1, arrow.Right + 1, arrow.Bottom + 1}, clWhite);
    P.Add("triangle", arrow, clGray);
  }
  P.Add("exclude", {ClientWidth - ScrollBarWidth, 0, W, H});
}

}  // namespace

// --- TVexaCheckBox ---------------------------------------------------------------------------

TVexaCheckBox::TVexaCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
  Width = 97;
  Height = 17;
}

void TVexaCheckBox::SetState(TVexaCheckBoxState Value) {
  // Setting the present state again neither paints nor calls OnClick.
  if (Value == FState) return;
  FState = Value;
  // The new state is stored before painting and before the handler, so both see it. KeyUp suspends
  // this paint and makes one of its own at the end.
  if (!FSuspended) Paint();
  if (OnClick) OnClick(this);
}

void TVexaCheckBox::Toggle() {
  // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, grayed is not
  // entered from here, but a grayed box still goes on to checked.
  switch (FState) {
    case TVexaCheckBoxState::cbUnchecked:
      SetState(AllowGrayed ? TVexaCheckBoxState::cbGrayed : TVexaCheckBoxState::cbChecked);
      break;
    case TVexaCheckBoxState::cbChecked: SetState(TVexaCheckBoxState::cbUnchecked); break;
    case TVexaCheckBoxState::cbGrayed: SetState(TVexaCheckBoxState::cbChecked); break;
  }
}

void TVexaCheckBox::MouseDown(TMouseButton Button) {
  if (Button != mbLeft || !Enabled()) return;
  // A press just marks the box; the state changes on release, and only if this mark was set.
  FPressed = true;
  Paint();
}

void TVexaCheckBox::MouseUp(TMouseButton Button) {
  if (Button == mbLeft && FPressed) {
    // Cleared before Toggle, as the paint inside SetState would otherwise still draw the pressed
    // image.
    FPressed = false;
    Toggle();
  }
  if (OnMouseUp) OnMouseUp(this, Button, 0, 0, 0);
  if (OnClick) OnClick(this);
}

void TVexaCheckBox::KeyDown(WORD Key, TShiftState Shift) {
  // Space with a modifier key held does not count as a press.
  if (Key != VK_SPACE || Shift != 0 || !Enabled()) return;
  FPressed = true;
}

void TVexaCheckBox::KeyUp(WORD Key, TShiftState Shift) {
  // Holds back the paint in SetState while the handlers run, so the box is painted once, after
  // they are done.
  FSuspended = true;
  if (FPressed) {
    FPressed = false;
    Toggle();
  }
  // The handler gets a copy of the key; what it writes there is not read back.
  WORD key = Key;
  if (OnKeyUp) OnKeyUp(this, key, Shift);
  if (OnClick) OnClick(this);
  FSuspended = false;
  Paint();
}

void TVexaCheckBox::MouseEnter() {
  FHot = true;
  Paint();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TVexaCheckBox::MouseLeave() {
  FHot = false;
  Paint();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TVexaCheckBox::SetOperatorValue(const std::string& value) {
  // The value is converted before the enabled check, and a disabled box raises even if it already
  // has the wanted state.
  const bool wanted = OperatorBool(*this, value);
  if (!Enabled()) throw Exception("TVexaCheckBox: " + Name() + " is disabled");
  // Goes through real clicks so that the handlers run as for a user. With AllowGrayed an unchecked
  // box needs two clicks to become checked, by way of grayed. The limit ends the loop when a
  // handler keeps changing the state back.
  for (int i = 0; i < 3 && Checked() != wanted; ++i) {
    MouseDown(mbLeft);
    MouseUp(mbLeft);
  }
}

void TVexaCheckBox::Paint() {
  FPaint = {};
  const int W = Width, H = Height;
  FPaint.Add("fill", {0, 0, W, H}, Color);
  const int x = Alignment == TVexaAlignment::vaRight ? W - 13 : 0;
  // Centres the 13-pixel box: at the default height of 17 it runs from 2 to 15. With right
  // alignment and a width of 97 it starts at 84.
  const int y = (H - 13) / 2;
  const TRect box{x, y, x + 13, y + 13};
  if (Enabled()) {
    FPaint.Add("image", box, SystemColor27, FPressed ? "CB_PRESS" : "CB_UNPRESS");
    // The hot border is left out while the box is pressed.
    if (FHot && !FPressed) FPaint.Add("image", {x + 1, y + 1, x + 12, y + 12}, clWindow, "CB_BORDER");
    if (FState == TVexaCheckBoxState::cbChecked) FPaint.Add("image", {x + 3, y + 3, x + 10, y + 10}, clWindow, "CB_FLAG");
    if (FState == TVexaCheckBoxState::cbGrayed)
      FPaint.Add("image", {x + 3, y + 3, x + 10, y + 10}, clWindow, "CB_GRAYED");
  } else {
    FPaint.Add("image", box, clBtnFace, "CB_DISABLED");
    if (FState == TVexaCheckBoxState::cbChecked)
      FPaint.Add("image", {x + 3, y + 3, x + 10, y + 10}, clWindow, "CB_DISFLAG");
    if (FState == TVexaCheckBoxState::cbGrayed)
      FPaint.Add("image", {x + 3, y + 3, x + 10, y + 10}, clWindow, "CB_DISGRAYED");
  }
  const int lineHeight = 13;
  const int top = (H - lineHeight) / 2;
  const TRect text = Alignment == TVexaAlignment::vaRight ? TRect{2, top, W - 18, top + lineHeight}
                                                          : TRect{18, top, W, top + lineHeight};
  FPaint.Add("text", text, Font.Color, Caption());
  if (Focused()) {
    // The focus frame hugs the caption when there is room, and otherwise takes the full height and
    // the width up to the edge. At a width of 97, captions up to 77 wide fit.
    const bool fits = TextWidth() + 20 <= W;
    const TRect focus = Alignment == TVexaAlignment::vaRight
                            ? TRect{0, fits ? top - 1 : 0, fits ? TextWidth() + 4 : W, fits ? top + lineHeight + 1 : H}
                            : TRect{17, fits ? top - 1 : 0, fits ? TextWidth() + 19 : W, fits ? top + lineHeight + 1 : H};
    FPaint.Add("focus", focus);
  }
  Canvas.Brush.Color = Color;
  Canvas.FillRect({0, 0, W, H});
}

// --- TVexaGroupBox ---------------------------------------------------------------------------

TVexaGroupBox::TVexaGroupBox(TComponent* AOwner) : TCustomControl(AOwner), BorderColor(0xB4AFAF) {
  Width = 185;
  Height = 105;
  Font.Color = 0xD05300;  // RGB(0, 83, 208)
}

void TVexaGroupBox::Changed() { Paint(); }

void TVexaGroupBox::SetBorderWidth(int Value) {
  // Clamping comes before the comparison, so asking for 50 when the width is already 10 changes
  // nothing and does not paint.
  Value = std::clamp(Value, 1, 10);
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  Changed();
}

void TVexaGroupBox::SetCaptionOffset(int Value) {
  Value = std::clamp(Value, 1, 30);
  if (Value == FCaptionOffset) return;
  FCaptionOffset = Value;
  Changed();
}

void TVexaGroupBox::SetCornersOffset(int Value) {
  Value = std::clamp(Value, 1, 30);
  if (Value == FCornersOffset) return;
  FCornersOffset = Value;
  Changed();
}

void TVexaGroupBox::Paint() {
  ++FPaints;
  FPaint = {};
  const int W = Width, H = Height;
  FPaint.Add("fill", {0, 0, W, H}, Color);
  // The corners' ellipse is BorderWidth - CornersOffset - 1 (passed on as it is).
  const int ellipse = FBorderWidth - FCornersOffset - 1;
  // The frame starts at 13 / 2 = 6 while the caption starts at 0, so the caption lies across the
  // frame's top line. The text is added after the frame to stay on top of it.
  FPaint.Add("round", {0, 13 / 2, W, H}, BorderColor, IntToStr(ellipse));
  FPaint.Add("text", {FCaptionOffset, 0, W - FCaptionOffset, H - FBorderWidth}, Font.Color, Caption());
}

// --- TVexaMaskEdit ---------------------------------------------------------------------------

TVexaMaskEdit::TVexaMaskEdit(TComponent* AOwner)
    : TEdit(AOwner), BorderColor(clBtnShadow), BorderFocusColor(FocusOrange) {
  // The filter and the formatting are the edit's own handlers; a handler
  // the form had set first is called before them.
  OnKeyPress = [this, former = OnKeyPress](TObject* Sender, char& Key) {
    if (former) former(Sender, Key);
    // A former handler that has set Key to 0 has already swallowed the key, which is then neither
    // tested nor beeped at.
    if (Key && !AcceptKey(Key)) {
      MessageBeep(0);
      Key = 0;
    }
  };
  OnExit = [this, former = OnExit](TObject* Sender) {
    if (former) former(Sender);
    FormatOnExit();
  };
}

void TVexaMaskEdit::SetAlignment(TVexaAlignment Value) { FAlignment = Value; }

void TVexaMaskEdit::SetEditMode(TEditMode Value) {
  FEditMode = Value;
  // Numeric modes align right and text aligns left; this overrides an alignment set earlier.
  SetAlignment(Value == TEditMode::teText ? TVexaAlignment::vaLeft : TVexaAlignment::vaRight);
}

bool TVexaMaskEdit::AcceptKey(char Key) {
  if (FEditMode == TEditMode::teText) return true;
  // Enter is refused when TabOnEnter is set and accepted otherwise, without testing the text.
  if (Key == '\r') return !TabOnEnter;
  const std::string key(1, Key);
  const bool backspace = Key == '\b';
  const bool digit = Key >= '0' && Key <= '9';
  const std::string dec = Decimal(), thou = Thousands();
  if (FEditMode == TEditMode::teNumber) {
    // Whole numbers take digits and backspace alone; the other numeric modes also take both
    // separators. A minus sign is refused in all three.
    if (!backspace && !digit) return false;
  } else if (!backspace && !digit && key != dec && key != thou && !(dec.size() == 1 && Key == dec[0])) {
    return false;
  }
  // The text as it would be after the key.
  std::string text = Text();
  // The selection is cut to the text's bounds, since replace and insert throw on a start beyond
  // the end.
  const size_t start = std::min<size_t>(static_cast<size_t>(std::max(0, SelStart)), text.size());
  const size_t length = std::min<size_t>(static_cast<size_t>(std::max(0, SelLength)), text.size() - start);
  // A selection is replaced by the key or, for backspace, removed; without one, backspace takes
  // the byte before the cursor and does nothing at the start.
  if (length > 0) {
    text.replace(start, length, backspace ? std::string() : key);
  } else if (backspace) {
    if (start > 0) text.erase(start - 1, 1);
  } else {
    text.insert(start, key);
  }
  if (FEditMode != TEditMode::teNumber) {
    const size_t point = text.find(dec);
    // Currency allows two decimals. Typing 5 at the end of "12.34" gives 6 - 2 - 1 = 3 and is
    // refused; typed at the front it gives "512.34" with 6 - 3 - 1 = 2 and passes.
    if (FEditMode == TEditMode::teCurrency && point != std::string::npos && text.size() - point - dec.size() > 2)
      return false;
  }
  // An emptied field is accepted without asking OnValueCondition; FormatOnExit later turns it into
  // a zero.
  if (Trim(text).empty()) return true;
  try {
    const long double value = ToNumber(text);
    bool accept = true;
    // The handler may veto a valid number by clearing accept.
    if (OnValueCondition) OnValueCondition(value, accept);
    return accept;
  } catch (const Exception&) {
    // Text that is no number, such as one with two decimal separators, refuses the key.
    return false;
  }
}

void TVexaMaskEdit::FormatOnExit() {
  if (FEditMode == TEditMode::teText) return;
  const std::string dec = Decimal();
  try {
    const long double value = ToNumber(Text());
    switch (FEditMode) {
      case TEditMode::teFloat: SetText(FloatToStr(static_cast<double>(value))); break;
      case TEditMode::teCurrency: SetText(FormatFloat("0.00", static_cast<double>(value))); break;
      // Cuts the fraction off before formatting, so 12.9 becomes 12 and is not rounded to 13.
      default: SetText(FormatFloat("0", static_cast<double>(std::trunc(value)))); break;
    }
  } catch (const Exception&) {
    // Empty or unreadable text becomes a zero in the form of its mode: 0.0, 0.00 or 0, with the
    // current decimal separator.
    SetText(FEditMode == TEditMode::teFloat ? "0" + dec + "0" : FEditMode == TEditMode::teCurrency ? "0" + dec + "00" : "0");
  }
}

std::vector<TRect> TVexaMaskEdit::FrameBands() const { return Bands(Height, Width - 3, Width, Width); }

void TVexaMaskEdit::Paint() {
  ++FPaints;
  FPaint = {};
  PaintFrame(FPaint, Width, Height, Color, BandColor(), BorderColor, FrameBands());
}

void TVexaMaskEdit::MouseEnter() {
  Hot = true;
  Paint();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TVexaMaskEdit::MouseLeave() {
  Hot = false;
  Paint();
  if (OnMouseLeave) OnMouseLeave(this);
}

// --- TVexaDateTimePicker and TVexaComboBox ---------------------------------------------------------

TVexaDateTimePicker::TVexaDateTimePicker(TComponent* AOwner)
    : TDateTimePicker(AOwner), BorderColor(clBtnShadow), BorderFocusColor(FocusOrange) {}

std::vector<TRect> TVexaDateTimePicker::FrameBands() const {
  // The right band ends 18 pixels before the edge, leaving the rest for the drop-down button.
  return Bands(Height, Width - 21, Width - 18, Width - 18);
}

void TVexaDateTimePicker::Paint() {
  ++FPaints;
  FPaint = {};
  const int W = Width, H = Height;
  FPaint.Add("fill", {0, 0, W - 5, H}, Color);
  // The button's strip is excluded before the content is drawn, so that the content does not cover
  // it.
  FPaint.Add("exclude", {ClientWidth() - ScrollBarWidth - 2, 0, W, H});
  FPaint.Add("content", {0, 0, W, H}, Color);
  // One set of bands serves both helpers: the button's frames go over the whole control, so its
  // bands are added again before the arrow, and PaintFrame adds them once more at the end.
  const std::vector<TRect> bands = FrameBands();
  if (HasFlatButton())
    PaintButton(FPaint, ClientWidth() - 14, W, H, ClientWidth(), Color, BorderColor, Enabled(), &bands, BandColor());
  PaintFrame(FPaint, W, H, Color, BandColor(), BorderColor, bands);
}

void TVexaDateTimePicker::SetHot(bool Value) {
  Hot = Value;
  Paint();
}

TVexaComboBox::TVexaComboBox(TComponent* AOwner)
    : TComboBox(AOwner), BorderColor(clBtnShadow), BorderFocusColor(FocusOrange) {}

void TVexaComboBox::Paint() {
  ++FPaints;
  FPaint = {};
  const int W = Width, H = Height;
  // The null bands make PaintButton skip that step, so the band colour passed with them is not
  // used.
  if (HasFlatButton())
    PaintButton(FPaint, ClientWidth() - 18, W, H, ClientWidth(), Color, BorderColor, Enabled(), nullptr, Color);
  PaintFrame(FPaint, W, H, Color, BandColor(), BorderColor, FrameBands());
}

void TVexaComboBox::SetHot(bool Value) {
  Hot = Value;
  Paint();
}

std::vector<TRect> TVexaComboBox::FrameBands() const {
  // The simple style has no button to spare, so its bands reach the right edge; the other styles
  // stop 17 pixels before it.
  return SimpleStyle ? Bands(Height, Width - 4, Width - 1, Width)
                     : Bands(Height, Width - 19, Width - 17, Width - 17);
}
