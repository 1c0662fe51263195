// The spin edit: a whole number typed or stepped with its buttons.
#pragma once

#include "StdCtrls.h"

class TSpinEdit : public TCustomEdit {
  ZK_CLASS(TSpinEdit, TCustomEdit)

 public:
  explicit TSpinEdit(TComponent* owner);
  // The number of the text; MinValue when the text is no number.
  int Value() const;
  // Sets the text to the value, held within MinValue..MaxValue unless both are equal.
  void SetValue(int value);
  int MinValue = 0;
  int MaxValue = 0;
  int Increment = 1;
  bool EditorEnabled = true;
  // The operator presses the up or down button.
  void UpClick();
  void DownClick();
  // The operator types a whole number: refused (Exception naming the
  // control) when it is none or lies outside MinValue..MaxValue.
  void SetOperatorValue(const std::string& value) override;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Hint"}); }

 private:
  int CheckValue(int value) const;
};
