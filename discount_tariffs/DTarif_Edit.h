// TFormDTarifEdit: the tariff dialog, in which a tariff is added, copied
// (optionally as a cancellation tariff) or changed. The entry routines
// show it, write through REBATEDESK_PACK on OK and commit; a write the
// database refuses is rolled back and raised.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TDataSet;

class TFormDTarifEdit : public TDlgBaseForm {
  ZK_CLASS(TFormDTarifEdit, TDlgBaseForm)

 public:
  TFormDTarifEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TLabel* LabelNAME;
  TEdit* EditNAME;
  TLabel* LabelDesc;
  TMemo* reDesc;
  TCheckBox* CheckBoxCOMP_SEND_SELF;
  TCheckBox* CheckBoxCOMP_SEND_FORIENG;
  TRadioGroup* RadioGroupCOMP_TYPE;
  TRadioGroup* RadioGroupCOMP_ROUND;
  TCheckBox* chkClientTypeVal;
  TRadioGroup* rgDiscontUndoType;
  TOraPackage* opRebateDesk;

  std::string LoadedName;  // empty when adding or copying

  std::string CompType() const;
  std::string CompRound() const;
  // The cancellation code of a copy, empty unless "Тариф отмены" is checked.
  std::string CancelCode() const;
  void LoadFrom(TDataSet* Tariff);

  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void chkClientTypeValClick(TObject* Sender);

 private:
  void Refuse(const std::string& Text);
};

bool AddTariff(TOraSession* Session, const std::string& Schema, double& NewTariffID);
bool CopyTariff(TOraSession* Session, const std::string& Schema, double& NewTariffID, double SourceTariffID);
bool ChangeTariff(TOraSession* Session, const std::string& Schema, TDataSet* Tariff);
