// Speed buttons and bitmap buttons. Glyphs are kept as the resources they
// came from.
#pragma once

#include "Graphics.h"
#include "StdCtrls.h"

// A flat button; buttons of one GroupIndex (above 0) on one parent stay
// down one at a time.
class TSpeedButton : public TGraphicControl {
  ZK_CLASS(TSpeedButton, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Flat = false;
  TBitmap Glyph;
  int NumGlyphs = 1;
  bool Down() const { return FDown; }
  void SetDown(bool value);
  // A grouped button goes down (or up, when AllowAllUp) before OnClick.
  void Click() override;
  void SetOperatorValue(const std::string& value) override;  // any value: a click
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }

 private:
  bool FDown = false;
};

class TBitBtn : public TButton {
  ZK_CLASS(TBitBtn, TButton)

 public:
  using TButton::TButton;
  TBitmap Glyph;
  int NumGlyphs = 1;
};
