// The Vexa controls: the invoicing's own small set of flat controls. The
// windows are headless, so "painting" works out what would be drawn (boxes,
// bands, marks, rectangles) into a paint record that the tests read; the
// canvas itself draws nothing.
//
//   TVexaCheckBox        check box with an optional grayed state
//   TVexaGroupBox        group box with a rounded frame and its caption
//   TVexaMaskEdit        flat edit that filters and formats numbers
//   TVexaDateTimePicker  date picker with the flat frame
//   TVexaComboBox        combo box with the flat frame
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "StdCtrls.h"

// --- uVexaVCLConstants ------------------------------------------------------------------------
enum class TVexaCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum class TVexaAlignment { vaLeft, vaRight, vaCenter };

// What a control drew at its last paint.
struct TVexaPaint {
  struct TOp {
    std::string What;  // "fill", "frame", "band", "image", "text", "focus", "round", "triangle"
    TRect Rect;
    TColor Color = clWindow;
    std::string Detail;  // the image's resource name, the text
  };
  std::vector<TOp> Ops;
  void Add(std::string What, TRect Rect, TColor Color = clWindow, std::string Detail = {}) {
    Ops.push_back({std::move(What), Rect, Color, std::move(Detail)});
  }
  const TOp* Find(const std::string& What, const std::string& Detail = {}) const {
    for (const TOp& op : Ops)
      if (op.What == What && (Detail.empty() || op.Detail == Detail)) return &op;
    return nullptr;
  }
};

class TVexaCheckBox : public TCustomControl {
  ZK_CLASS(TVexaCheckBox, TCustomControl)

 public:
  explicit TVexaCheckBox(TComponent* AOwner);

  TVexaAlignment Alignment = TVexaAlignment::vaLeft;  // left or right
  bool AllowGrayed = false;
  TVexaCheckBoxState State() const { return FState; }
  // A new state repaints the box and raises OnClick.
  void SetState(TVexaCheckBoxState Value);
  bool Checked() const { return FState == TVexaCheckBoxState::cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? TVexaCheckBoxState::cbChecked : TVexaCheckBoxState::cbUnchecked); }
  // Unchecked -> grayed (AllowGrayed) or checked; checked -> unchecked;
  // grayed -> checked.
  void Toggle();
  TNotifyEvent OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseUp;
  TKeyEvent OnKeyUp;

  // The operator's input.
  void MouseDown(TMouseButton Button);
  void MouseUp(TMouseButton Button);
  void KeyDown(WORD Key, TShiftState Shift);
  void KeyUp(WORD Key, TShiftState Shift);
  void MouseEnter();
  void MouseLeave();
  bool Pressed() const { return FPressed; }
  bool Hot() const { return FHot; }

  // "yes"/"no": the operator clicks until the box shows it.
  void SetOperatorValue(const std::string& value) override;
  void Paint();
  const TVexaPaint& LastPaint() const { return FPaint; }
  int TextWidth() const { return static_cast<int>(Caption().size()) * 6; }

 private:
  TVexaCheckBoxState FState = TVexaCheckBoxState::cbUnchecked;
  bool FPressed = false, FHot = false, FSuspended = false;
  TVexaPaint FPaint;
};

class TVexaGroupBox : public TCustomControl {
  ZK_CLASS(TVexaGroupBox, TCustomControl)

 public:
  explicit TVexaGroupBox(TComponent* AOwner);

  TVexaAlignment Alignment = TVexaAlignment::vaLeft;
  TColor BorderColor;
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);     // kept within 1 and 10
  int CaptionOffset() const { return FCaptionOffset; }
  void SetCaptionOffset(int Value);   // within 1 and 30
  int CornersOffset() const { return FCornersOffset; }
  void SetCornersOffset(int Value);   // within 1 and 30
  TNotifyEvent OnMouseEnter, OnMouseLeave;
  void Paint();
  const TVexaPaint& LastPaint() const { return FPaint; }
  int PaintCount() const { return FPaints; }

 private:
  void Changed();
  int FBorderWidth = 1, FCaptionOffset = 10, FCornersOffset = 10;
  int FPaints = 0;
  TVexaPaint FPaint;
};

enum class TEditMode { teText, teFloat, teCurrency, teNumber };
using TFloatCondition = std::function<void(long double Value, bool& Accept)>;

class TVexaMaskEdit : public TEdit {
  ZK_CLASS(TVexaMaskEdit, TEdit)

 public:
  explicit TVexaMaskEdit(TComponent* AOwner);

  TVexaAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TVexaAlignment Value);
  TEditMode EditMode() const { return FEditMode; }
  // teText sets the left alignment, the other modes the right one.
  void SetEditMode(TEditMode Value);
  bool TabOnEnter = false;
  TFloatCondition OnValueCondition;
  TColor BorderColor, BorderFocusColor;
  int SelStart = 0, SelLength = 0;  // the caret and the selection

  // The input filter: False drops the key (with a beep).
  bool AcceptKey(char Key);
  // Leaving the edit: the number written back in the mode's form.
  void FormatOnExit();
  // The frame's bands: left, top, bottom, right.
  std::vector<TRect> FrameBands() const;
  bool Hot = false;
  // The bands light up while the mouse is over the control.
  TColor BandColor() const { return Hot ? BorderFocusColor : Color; }
  // The flat frame drawn over the edit (after every paint).
  void Paint();
  const TVexaPaint& LastPaint() const { return FPaint; }
  int PaintCount() const { return FPaints; }
  // The mouse over the edit lights the frame up, then the event is raised.
  void MouseEnter();
  void MouseLeave();
  TNotifyEvent OnMouseEnter, OnMouseLeave;

 private:
  int FPaints = 0;
  TVexaPaint FPaint;
  TVexaAlignment FAlignment = TVexaAlignment::vaLeft;
  TEditMode FEditMode = TEditMode::teText;
};

class TVexaDateTimePicker : public TDateTimePicker {
  ZK_CLASS(TVexaDateTimePicker, TDateTimePicker)

 public:
  explicit TVexaDateTimePicker(TComponent* AOwner);
  TColor BorderColor, BorderFocusColor;
  bool Hot = false;
  bool UpDown = false;  // an up-down control instead of the drop-down
  // The flat drop-down button: only for a date shown with the drop-down.
  bool HasFlatButton() const { return Kind == dtkDate && !UpDown; }
  std::vector<TRect> FrameBands() const;
  TColor BandColor() const { return Hot ? BorderFocusColor : Color; }
  // The standard paint with the flat drop-down button (when it has one)
  // and the flat frame over it.
  void Paint();
  const TVexaPaint& LastPaint() const { return FPaint; }
  int PaintCount() const { return FPaints; }
  // Mouse entry and exit: the hot flag, and the frame drawn again.
  void SetHot(bool Value);

 private:
  int FPaints = 0;
  TVexaPaint FPaint;
};

class TVexaComboBox : public TComboBox {
  ZK_CLASS(TVexaComboBox, TComboBox)

 public:
  explicit TVexaComboBox(TComponent* AOwner);
  TColor BorderColor, BorderFocusColor;
  bool Hot = false;
  bool SimpleStyle = false;
  bool HasFlatButton() const { return !SimpleStyle; }
  std::vector<TRect> FrameBands() const;
  TColor BandColor() const { return Hot ? BorderFocusColor : Color; }
  // The standard paint with the flat drop-down button (when it has one)
  // and the flat frame over it.
  void Paint();
  const TVexaPaint& LastPaint() const { return FPaint; }
  int PaintCount() const { return FPaints; }
  // Mouse entry and exit: the hot flag, and the frame drawn again.
  void SetHot(bool Value);

 private:
  int FPaints = 0;
  TVexaPaint FPaint;
};
