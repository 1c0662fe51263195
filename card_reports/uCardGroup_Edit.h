// TFormCardGroupEdit: the card group dialog of the card window. It adds a
// card group or changes a group's name and description through
// CARD_GROUP_PACK; it never commits: the window does after a True result.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TFormCardGroupEdit : public TDlgBaseForm {
  ZK_CLASS(TFormCardGroupEdit, TDlgBaseForm)

 public:
  TFormCardGroupEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TPanel* Panel2;
  TLabel* Label1;
  TEdit* EditNAME;          // at most 40 characters
  TLabel* Label2;
  TMemo* MemoDESCRIPTION;   // at most 100 characters
  TOraPackage* opCARD_GROUP_PACK;

  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

 protected:
  void LoadCaptions() override;
};

// A new group from the dialog: its ID handed out, True; False when cancelled.
bool InsertCardGroup(int& NewID, TOraSession* Session, const std::string& Schema);
// The current group of Groups (fields ID, NAME, DESCRIPTION) changed; False when cancelled.
bool EditCardGroup(TDataSet* Groups, TOraSession* Session, const std::string& Schema);
