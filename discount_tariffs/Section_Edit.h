// TFormSectionEdit: the name of a tariff section, unique within its tariff.
#pragma once

#include <string>

#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TDataSet;

class TFormSectionEdit : public TDlgBaseForm {
  ZK_CLASS(TFormSectionEdit, TDlgBaseForm)

 public:
  TFormSectionEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TLabel* LabelNAME;
  TEdit* EditNAME;
  TOraPackage* opRebateDesk;
  double TariffID = 0;
  std::string OldName;  // empty when adding
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
};

bool AddSection(TOraSession* Session, const std::string& Schema, double& NewSectionID, double TariffID);
bool RenameSection(TOraSession* Session, const std::string& Schema, TDataSet* Sections);
