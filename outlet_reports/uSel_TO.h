// TSelTO: the outlet-group dialog. The operator enters or changes a group's
// name, description, firm and whether it takes part in the splitting of
// tax invoices; the dialog asks the server whether the name is free and
// whether the group may split invoices before OK closes it, and writes
// nothing itself.
#pragma once

#include <string>

#include "EditPanel.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TSelTO : public TDlgBaseForm {
  ZK_CLASS(TSelTO, TDlgBaseForm)

 public:
  TSelTO(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TLabel* lblName;
  TEdit* edName;
  TLabel* Label1;
  TMemo* Memo1;
  TEditPanel* EditPanel1;
  TCheckBox* chkUseInExpInvoice;
  TOraPackage* PosPackage;

  uint8_t Mode = 1;  // 1 a new group, 2 a change
  std::string OldName;
  int GroupID = 0;
  double FirmID = 0;  // a firm only when above 0; -1 after it was cleared
  std::string FirmName;

  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void EditPanel1Click(TObject* Sender);
  void EditPanel1DeleteClick(TObject* Sender, bool& Handled);

 protected:
  void LoadCaptions() override;
};

// The values of a group as the dialog returns them.
struct TPosGroupValues {
  std::string Name;
  std::string Description;
  int UseInExpInvoice = 0;
  Variant FirmID;  // Null without a firm
  std::string FirmName;
};

// A new group; False (and Values untouched) unless the operator confirmed.
bool NewTOGroup(TOraSession* Session, const std::string& Schema, TPosGroupValues& Values);
// A change of the group GroupID, starting from Values.
bool ChangeTOGroup(TOraSession* Session, const std::string& Schema, int GroupID, TPosGroupValues& Values);
