// Common controls: the pages of a page control.
#pragma once

#include "Controls.h"

class TTabSheet : public TWinControl {
  ZK_CLASS(TTabSheet, TWinControl)

 public:
  using TWinControl::TWinControl;
  bool TabVisible = true;  // whether the page shows its tab
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }
};
