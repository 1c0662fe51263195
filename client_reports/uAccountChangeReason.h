// The selection of account-change reasons: a dialog over the centre's
// reasons with the present choice marked; OK gives the marked reasons.
#pragma once

#include <string>

#include "DBGrids.h"
#include "uSelectBaseFrm.h"

class TfmAccountChangeReason : public TSelectBaseFrm {
  ZK_CLASS(TfmAccountChangeReason, TSelectBaseFrm)

 public:
  TfmAccountChangeReason(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, bool AMultiSelect);

  TDBGrid* grdMain;

  void FormCreate(TObject* Sender) override;
  void InitObjects() override { SetCurrentDataSet(OraQuery1); }
  // ID = OPERATION, name = the stored (untranslated) reason text.
  std::unique_ptr<TDBItem> GetDBItem() override;
  void GetKeyFields(TStrings& Strings) override;
  void OraQuery1CalcFields(TDataSet* DataSet);
};

// Runs the dialog on the list: on OK the list holds the marked reasons, on
// Cancel it stays as it was.
void SelectAccountChangeReasons(TOraSession* Session, const std::string& Schema, TDBItemList& List);
