// The number edits of the RX library: a number typed as text, with its
// decimal places and range.
#pragma once

#include "StdCtrls.h"

class TCustomNumEdit : public TCustomEdit {
  ZK_CLASS(TCustomNumEdit, TCustomEdit)

 public:
  explicit TCustomNumEdit(TComponent* owner);
  // The number of the text ("." or "," as the decimal separator); 0 for an
  // empty text or one that is no number.
  double Value() const;
  // Sets the text to the value rounded to DecimalPlaces, held within
  // MinValue..MaxValue unless both are equal.
  void SetValue(double value);
  int AsInteger() const { return static_cast<int>(Value()); }
  void SetAsInteger(int value) { SetValue(value); }
  int DecimalPlaces = 2;
  double MinValue = 0;
  double MaxValue = 0;
  // The operator types a number: refused (Exception naming the edit) when
  // it is no number; held within the range.
  void SetOperatorValue(const std::string& value) override;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Hint"}); }

 private:
  double CheckValue(double value) const;
};

class TCurrencyEdit : public TCustomNumEdit {
  ZK_CLASS(TCurrencyEdit, TCustomNumEdit)

 public:
  using TCustomNumEdit::TCustomNumEdit;
};

class TRxCalcEdit : public TCustomNumEdit {
  ZK_CLASS(TRxCalcEdit, TCustomNumEdit)

 public:
  using TCustomNumEdit::TCustomNumEdit;
};
