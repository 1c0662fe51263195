// TFormParamEdit: the tariff parameter dialog: how the servicing period is
// found and how the client's volume is measured for the parameter's
// intervals. It adds a parameter to a tariff or a section, or changes one;
// every entry writes all it writes in one transaction.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TDataSet;

class TFormParamEdit : public TDlgBaseForm {
  ZK_CLASS(TFormParamEdit, TDlgBaseForm)

 public:
  TFormParamEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TLabel* LabelNAME;
  TEdit* EditNAME_PARAM;
  TMemo* reDesc;
  TSpinEdit* SpinEditPERIOD_LENGTH;
  TComboBox* ComboBoxPERIOD_MEASUREMENT;
  TRadioGroup* RadioGroupPERIOD_FINISH;
  TRadioGroup* RadioGroupESTIMATE_SUMPRICE;
  TCheckBox* CheckBoxWITH_DPOS;
  TCheckBox* CheckBoxWITH_DBASE;
  TCheckBox* CheckBoxSUM_CLIENT;
  TCheckBox* chbDevideByService;
  TOraPackage* opRebateDesk;

  double ParamID = 0;
  bool LoadedDivide = false;
  std::string LoadedName;
  // Set by OK when the intervals must go before the change is written.
  bool ClearIntervals = false;

  void LoadFrom(TDataSet* Param);
  // The dialog's values as the parameters of INS/UPD_REBATEDESK_PARAM.
  void SetParams(class TRebateDeskCall& Call) const;

  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void RadioGroupESTIMATE_SUMPRICEClick(TObject* Sender);
};

bool AddTariffParam(TOraSession* Session, const std::string& Schema, TDataSet* Tariff, double& NewParamID);
bool AddSectionParam(TOraSession* Session, const std::string& Schema, TDataSet* Section, double& NewParamID);
bool ChangeParam(TOraSession* Session, const std::string& Schema, TDataSet* Param);
