// The dialog of a client's additional parameters: who signs the client's
// documents for the issuer, and whether its accounting documents use a
// warrant. OK writes both through the database and commits.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TfmSetSignPerson : public TDlgBaseForm {
  ZK_CLASS(TfmSetSignPerson, TDlgBaseForm)

 public:
  TfmSetSignPerson(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  // Designed content.
  TRadioGroup* rgSignPerson;
  TPanel* pnlWarrant;
  TCheckBox* chkWarrantUse;
  TOraStoredProc* ospUPD_SIGN_PERSON;
  TOraStoredProc* ospUPD_WARRANT_USE;
};

// Runs the dialog for the client (ClientRows stands on it); the modal
// result. With OK both values are stored and the session committed.
int EditSignPerson(TOraSession* Session, const std::string& Schema, int ClientID, const Variant& DefaultSignPerson,
                   TDataSet* ClientRows, int ClientKind);
