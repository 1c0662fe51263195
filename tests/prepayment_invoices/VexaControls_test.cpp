// The Vexa controls: the check box's states and events, the group box's
// limits, the mask edit's input filter and formatting, the flat frames.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <string>
#include <vector>

#include "MessageBoxService.h"
#include "SysUtils.h"
#include "VexaControls.h"

namespace {

using S = TVexaCheckBoxState;

// A new box takes its first step to cbGrayed when AllowGrayed is set, otherwise straight to
// cbChecked. Each Cycle ends on the state it began with, so the wrap-around is checked as well as
// the order.
TEST(VexaCheckBox, TogglesThroughItsStates) {
  struct TCase {
    bool AllowGrayed;
    std::vector<S> Cycle;
  };
  for (const TCase& c : {TCase{true, {S::cbGrayed, S::cbChecked, S::cbUnchecked, S::cbGrayed}},
                         TCase{false, {S::cbChecked, S::cbUnchecked, S::cbChecked}}}) {
    TVexaCheckBox box(nullptr);
    box.AllowGrayed = c.AllowGrayed;
    for (S expected : c.Cycle) {
      box.Toggle();
      EXPECT_EQ(box.State(), expected) << c.AllowGrayed;
    }
  }
}

// Setting the state a new box already has raises nothing. A press and release with the mouse, or
// with the space bar, raises OnClick twice, so the counter goes 0, 2, 4.
TEST(VexaCheckBox, ClicksRaiseOnClickOnlyForARealChange) {
  TVexaCheckBox box(nullptr);
  int clicks = 0;
  box.OnClick = [&](TObject*) { ++clicks; };
  box.SetChecked(false);
  EXPECT_EQ(clicks, 0);
  box.MouseDown(mbLeft);
  // The state changes on release; between the two calls the box is only pressed.
  EXPECT_TRUE(box.Pressed());
  box.MouseUp(mbLeft);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 2);  // the state change and the release
  box.KeyDown(VK_SPACE, 0);
  box.KeyUp(VK_SPACE, 0);
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(clicks, 4);
}

// LastPaint() keeps the drawing operations of the latest paint, and Find returns null for one that
// was not drawn. The image names therefore tell which look was chosen.
TEST(VexaCheckBox, PaintsItsBoxAndMarks) {
  TVexaCheckBox box(nullptr);
  box.SetCaption("Флажок");
  box.MouseEnter();
  // MouseEnter and SetChecked repaint by themselves, so no Paint() call is needed before looking.
  EXPECT_NE(box.LastPaint().Find("image", "CB_BORDER"), nullptr);
  box.SetChecked(true);
  EXPECT_NE(box.LastPaint().Find("image", "CB_FLAG"), nullptr);
  EXPECT_EQ(box.LastPaint().Find("image", "CB_UNPRESS")->Rect.Left, 0);
  box.Alignment = TVexaAlignment::vaRight;
  // Alignment is a plain field, so the new position shows only after an explicit Paint().
  box.Paint();
  // Right-aligned, the box image starts at 84, which is 13 short of 97, instead of at 0.
  EXPECT_EQ(box.LastPaint().Find("image", "CB_UNPRESS")->Rect.Left, 97 - 13);
  box.SetEnabled(false);
  box.Paint();
  EXPECT_NE(box.LastPaint().Find("image", "CB_DISABLED"), nullptr);
  EXPECT_NE(box.LastPaint().Find("image", "CB_DISFLAG"), nullptr);
  // The mouse entered above and never left, yet the hover border is gone: the disabled look wins
  // over the hover look.
  EXPECT_EQ(box.LastPaint().Find("image", "CB_BORDER"), nullptr);
}

TEST(VexaGroupBox, KeepsItsMeasuresWithinTheirLimits) {
  struct TCase {
    int Given, Border, Offset;
  };
  // The border width is held to 1..10 and both offsets to 1..30. So 11 is cut to 10 for the border
  // but kept for the offsets, 31 becomes 10 and 30, and 7 passes unchanged everywhere.
  for (const TCase& c : {TCase{0, 1, 1}, TCase{-5, 1, 1}, TCase{11, 10, 11}, TCase{31, 10, 30}, TCase{7, 7, 7}}) {
    TVexaGroupBox box(nullptr);
    box.SetBorderWidth(c.Given);
    box.SetCaptionOffset(c.Given);
    box.SetCornersOffset(c.Given);
    EXPECT_EQ(box.BorderWidth(), c.Border) << c.Given;
    EXPECT_EQ(box.CaptionOffset(), c.Offset) << c.Given;
    EXPECT_EQ(box.CornersOffset(), c.Offset) << c.Given;
  }
  TVexaGroupBox box(nullptr);
  box.Paint();
  EXPECT_EQ(box.LastPaint().Find("round")->Detail, "-10");  // 1 - 10 - 1, passed on as it is
  const int paints = box.PaintCount();
  box.SetBorderWidth(1);  // unchanged: no repaint
  EXPECT_EQ(box.PaintCount(), paints);
}

// OnKeyPress takes the key by reference and sets it to 0 to refuse it. The decision depends on the
// mode, the text, and the caret and selection that the key would replace.
TEST(VexaMaskEdit, FiltersTheKeysByItsMode) {
  TScriptedMessageBoxes boxes;
  // The separator comes from the running format settings, so the cases hold under a comma as well
  // as a point.
  const std::string d = FormatSettings().DecimalSeparator;
  struct TCase {
    TEditMode Mode;
    std::string Text;
    int SelStart, SelLength;
    char Key;
    bool Accepted;
  };
  const TCase cases[] = {
      {TEditMode::teCurrency, "1" + d + "25", 4, 0, '7', false},  // a third decimal
      {TEditMode::teCurrency, "1" + d + "25", 3, 1, '7', true},   // replaces a selected decimal
      {TEditMode::teFloat, "1" + d + "25", 4, 0, '7', true},
      {TEditMode::teFloat, "", 0, 0, d[0], true},                 // reads as "0" and the separator
      {TEditMode::teNumber, "12", 2, 0, 'a', false},
      {TEditMode::teNumber, "12", 2, 0, '\b', true},
      {TEditMode::teCurrency, "12", 2, 0, 'x', false},
      {TEditMode::teText, "ab", 2, 0, 'x', true},
  };
  for (const TCase& c : cases) {
    TVexaMaskEdit edit(nullptr);
    edit.SetEditMode(c.Mode);
    edit.SetText(c.Text);
    edit.SelStart = c.SelStart;
    // The second case selects the 5 of 1.25, so typing 7 gives 1.27 and still two decimals;
    // without the selection it would give 1.257, which teCurrency refuses and teFloat accepts.
    edit.SelLength = c.SelLength;
    char key = c.Key;
    edit.OnKeyPress(&edit, key);
    EXPECT_EQ(key != 0, c.Accepted) << c.Text << " + " << c.Key;
  }
  // Refused keys beep, and the scripted boxes record the beeps of all the cases together.
  EXPECT_FALSE(boxes.Beeps.empty());
}

TEST(VexaMaskEdit, FormatsTheNumberWhenLeft) {
  const std::string d = FormatSettings().DecimalSeparator;
  struct TCase {
    TEditMode Mode;
    std::string Text, Shown;
  };
  // On leaving, teCurrency shows two decimals and teFloat at least one, with a leading zero added
  // where it is missing. Text that is no number, or an empty teNumber, becomes zero.
  const TCase cases[] = {
      {TEditMode::teCurrency, "5", "5" + d + "00"},
      {TEditMode::teCurrency, "абв", "0" + d + "00"},
      {TEditMode::teFloat, d + "5", "0" + d + "5"},
      {TEditMode::teFloat, "x", "0" + d + "0"},
      {TEditMode::teNumber, "42", "42"},
      {TEditMode::teNumber, "", "0"},
  };
  for (const TCase& c : cases) {
    TVexaMaskEdit edit(nullptr);
    edit.SetEditMode(c.Mode);
    edit.SetText(c.Text);
    edit.OnExit(&edit);
    EXPECT_EQ(edit.Text(), c.Shown) << c.Text;
  }
  TVexaMaskEdit edit(nullptr);
  edit.SetEditMode(TEditMode::teCurrency);
  EXPECT_EQ(edit.Alignment(), TVexaAlignment::vaRight);
  // The mode also sets the alignment, and going back to text must undo the right alignment of
  // currency.
  edit.SetEditMode(TEditMode::teText);
  EXPECT_EQ(edit.Alignment(), TVexaAlignment::vaLeft);
}

TEST(VexaFrames, TheRightBandStandsWhereTheControlNeedsIt) {
  TVexaComboBox simple(nullptr), drop(nullptr);
  simple.Width = drop.Width = 100;
  simple.Height = drop.Height = 21;
  simple.SimpleStyle = true;
  EXPECT_FALSE(simple.HasFlatButton());
  // Band 3 is the right one. With a width of 100 it spans 96 to 99 when there is no button, and
  // moves left to 81..83 to stand before the drop-down button.
  EXPECT_EQ(simple.FrameBands()[3], (TRect{96, 0, 99, 21}));
  EXPECT_EQ(simple.FrameBands()[1].Right, 100);
  EXPECT_TRUE(drop.HasFlatButton());
  EXPECT_EQ(drop.FrameBands()[3], (TRect{81, 0, 83, 21}));
  TVexaDateTimePicker picker(nullptr);
  picker.Width = 100;
  picker.Height = 21;
  EXPECT_EQ(picker.FrameBands()[3], (TRect{79, 0, 82, 21}));
  // A time picker has no drop-down button, so Kind decides the answer, not the class.
  picker.Kind = dtkTime;
  EXPECT_FALSE(picker.HasFlatButton());
  picker.Hot = true;
  EXPECT_EQ(picker.BandColor(), picker.BorderFocusColor);
}

// The flat frame: two outer rectangles in the control's colour, four bands
// (lit while the mouse is over the control), the border last.
TEST(VexaFrames, TheFrameLightsUpUnderTheMouseAndTheEventFollowsTheRedraw) {
  TVexaMaskEdit edit(nullptr);
  edit.Width = 80;
  edit.Height = 21;
  std::vector<TColor> seen;
  // The handlers read the last paint, so they see the new colour only if the redraw comes before
  // the event.
  edit.OnMouseEnter = [&](TObject*) { seen.push_back(edit.LastPaint().Find("band")->Color); };
  edit.OnMouseLeave = [&](TObject*) { seen.push_back(edit.LastPaint().Find("band")->Color); };
  edit.MouseEnter();
  edit.MouseLeave();
  EXPECT_EQ(seen, (std::vector<TColor>{edit.BorderFocusColor, edit.Color}));
  EXPECT_EQ(edit.PaintCount(), 2);
  const auto& ops = edit.LastPaint().Ops;
  // Two rectangles, four bands and the border make seven; the indexes below need them all.
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_EQ(ops[0].Rect, (TRect{0, 0, 80, 21}));
  EXPECT_EQ(ops[1].Rect, (TRect{1, 1, 79, 21 - 1}));
  EXPECT_EQ(ops[5].Rect, (TRect{77, 0, 80, 21}));  // the right band
  EXPECT_EQ(ops[6].What, "frame");
  EXPECT_EQ(ops[6].Detail, "border");
  EXPECT_EQ(ops[6].Color, edit.BorderColor);
}

// The drop-down button: where it starts, its arrow (black, or white and gray
// when disabled), and none for a simple combo box or a time picker, which
// keep the frame.
TEST(VexaFrames, TheDropDownButtonIsFlatWithItsArrow) {
  struct TCase {
    const char* Name;
    // A function hides the control's type, so combo boxes and date pickers fit in one table.
    std::function<const TVexaPaint&()> Paint;
    bool Button;
    int Left;  // the button's left edge
    bool Enabled;
  };
  TVexaComboBox drop(nullptr), simple(nullptr), off(nullptr);
  TVexaDateTimePicker date(nullptr), time(nullptr);
  for (TControl* c : std::initializer_list<TControl*>{&drop, &simple, &off, &date, &time}) {
    c->Width = 100;
    c->Height = 21;
  }
  simple.SimpleStyle = true;
  off.SetEnabled(false);
  time.Kind = dtkTime;
  auto paint = [](auto& Control) -> std::function<const TVexaPaint&()> {
    // The control is captured by reference and the paint returned by reference, so the controls
    // must outlive the cases.
    return [&Control]() -> const TVexaPaint& {
      Control.Paint();
      return Control.LastPaint();
    };
  };
  for (const TCase& c : {TCase{"combo", paint(drop), true, 82, true}, TCase{"simple", paint(simple), false, 0, true},
                         TCase{"disabled", paint(off), true, 82, false}, TCase{"date", paint(date), true, 86, true},
                         TCase{"time", paint(time), false, 0, true}}) {
    const TVexaPaint& p = c.Paint();
    const auto* button = p.Find("fill", "button");
    ASSERT_EQ(button != nullptr, c.Button) << c.Name;
    ASSERT_NE(p.Find("frame", "border"), nullptr) << c.Name;
    EXPECT_EQ(p.Ops.back().Detail, "border") << c.Name;  // the frame comes last
    if (!c.Button) continue;
    // For a control of 100 by 21 the button ends one pixel inside the edge, at 99 and 20. It is 17
    // wide in the combo box (from 82) and 13 in the date picker (from 86).
    EXPECT_EQ(button->Rect, (TRect{c.Left, 1, 99, 20})) << c.Name;
    EXPECT_EQ(button->Color, clBtnFace);
    EXPECT_EQ(p.Find("frame", "button")->Rect, (TRect{c.Left + 1, 2, 98, 19})) << c.Name;
    std::vector<TColor> arrows;
    for (const auto& op : p.Ops)
      if (op.What == "triangle") arrows.push_back(op.Color);
    const std::vector<TColor> expected = c.Enabled ? std::vector<TColor>{clBlack} : std::vector<TColor>{clWhite, clGray};
    EXPECT_EQ(arrows, expected) << c.Name;
    const int cx = (c.Left + 1 + 98) / 2;
    // For the combo box cx = (83 + 98) / 2 = 90, so the arrow starts at 88. Disabled, the white
    // arrow is drawn first and one pixel to the right, at 89, with the gray one after it.
    EXPECT_EQ(p.Find("triangle")->Rect.Left, c.Enabled ? cx - 2 : cx - 1) << c.Name;
  }
  date.SetHot(true);
  // One paint came from the loop above and one from SetHot, which repaints by itself.
  EXPECT_EQ(date.PaintCount(), 2);
  EXPECT_EQ(date.LastPaint().Ops.back().Color, date.BorderColor);
  EXPECT_EQ(date.LastPaint().Find("band")->Color, date.BorderFocusColor);
  EXPECT_EQ(date.LastPaint().Find("fill")->Rect, (TRect{0, 0, 95, 21}));  // the update area cut at W - 5
}

}  // namespace
