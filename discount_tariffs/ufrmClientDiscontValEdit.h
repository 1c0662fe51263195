// TfrmClientDiscontValEdit: a tariff client's additional discount, in
// percent (at most 100) or in currency. The stored value is negated: the
// dialog shows a discount as a positive number.
#pragma once

#include <string>

#include "CurrEdit.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TfrmClientDiscontValEdit : public TDlgBaseForm {
  ZK_CLASS(TfrmClientDiscontValEdit, TDlgBaseForm)

 public:
  TfrmClientDiscontValEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TRadioGroup* rgType;  // "В процентах", "В валюте"
  TRxCalcEdit* edDiscountValue;
  TLabel* lblUnit;

  void ApplyTypeRules();
};

// In: the stored value and type; out after OK: the value to store (negated
// entry) and "P" or "C".
bool EditAdditionalDiscount(TOraSession* Session, const std::string& Schema, double& Value, std::string& Type);
