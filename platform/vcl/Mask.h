// Edits with an input mask. The mask is kept as data: the operator's text
// is taken as typed.
#pragma once

#include "StdCtrls.h"

class TCustomMaskEdit : public TCustomEdit {
  ZK_CLASS(TCustomMaskEdit, TCustomEdit)

 public:
  using TCustomEdit::TCustomEdit;
  std::string EditMask;
};

class TMaskEdit : public TCustomMaskEdit {
  ZK_CLASS(TMaskEdit, TCustomMaskEdit)

 public:
  using TCustomMaskEdit::TCustomMaskEdit;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Text", "Hint"}); }
};
