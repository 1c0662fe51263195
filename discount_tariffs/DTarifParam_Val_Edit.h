// TFormDTarifParamValEdit: one interval of a tariff parameter: "От" to
// "До" (or not bounded) and the correction, entered as a positive number
// with markup or discount and stored signed.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TDataSet;

class TFormDTarifParamValEdit : public TDlgBaseForm {
  ZK_CLASS(TFormDTarifParamValEdit, TDlgBaseForm)

 public:
  TFormDTarifParamValEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TEdit* NumberEditTO;
  TRadioGroup* boxDO;  // "До", "Неограничен"
  TEdit* LabeledEditDo;
  TRadioGroup* MarkCoef;  // "Наценка", "Скидка"
  TEdit* NumberEditCoeff;

  // After OK: the bounds (MaxVal Null when not bounded) and the signed correction.
  double MinVal = 0;
  Variant MaxVal;
  double ClientVal = 0;

  void LoadFrom(TDataSet* Value);
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void boxDOClick(TObject* Sender);
};

bool AddParamValue(TOraSession* Session, const std::string& Schema, const Variant& Service, double& NewValueID,
                   const std::string& CompType, int EstimateSumPrice, double ParamID);
bool ChangeParamValue(TOraSession* Session, const std::string& Schema, TDataSet* Value, double& ValueID,
                      const std::string& CompType, int EstimateSumPrice, const Variant& Service);
