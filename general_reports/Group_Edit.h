// The client group dialog: adds a group of firms or private persons, or
// renames a group. The name must be filled and not used by another group
// before the dialog closes with OK; the group is then written through
// CLIENT_GROUP_PACK and the session committed.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TFormGroupEdit : public TDlgBaseForm {
  ZK_CLASS(TFormGroupEdit, TDlgBaseForm)

 public:
  TFormGroupEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  // Designed content.
  TGroupBox* GroupBox1;
  TLabel* Label1;
  TEdit* EditNAME;
  TRadioGroup* RadioGroupWHO;
  TOraPackage* opCLIENT_GROUP_PACK;
  TOraStoredProc* ospINS_CLIENTGROUP;
  TOraStoredProc* ospUPD_CLIENTGROUP;

  // The name the dialog started with: empty when adding.
  std::string StartName;

  // CLIENT_GROUP_PACK.CLIENTGROUP_EXIST for the name.
  bool GroupExists(const std::string& Name);

  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

 protected:
  void LoadCaptions() override;

 private:
  void Refuse(const std::string& Text);
};

// Adds a group; true with its ID when the operator confirmed.
bool AddClientGroup(TOraSession* Session, const std::string& Schema, int& NewID);
// Renames the current group of the group list (fields ID, NAME, WHO); true
// when the operator confirmed.
bool EditClientGroup(TOraSession* Session, const std::string& Schema, TDataSet* Groups);
