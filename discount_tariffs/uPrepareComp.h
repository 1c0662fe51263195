// TfmPrepareComp: the preparation dialog of the compensation run: the
// period, which transactions count, the marked tariffs. OK prepares the
// compensation of every listed tariff (PREPARE_COMPENSATION); nothing is
// committed here.
#pragma once

#include <string>

#include "DBClient.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TfmPrepareComp : public TDlgBaseForm {
  ZK_CLASS(TfmPrepareComp, TDlgBaseForm)

 public:
  TfmPrepareComp(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TScrollDateTime* sdtDates;
  TRadioGroup* gbTrns;  // "Все", "Если была скидка", "Если не было скидки"
  TDBGrid* grdTariffs;
  TDataSource* dsTariffs;
  TClientDataSet* cdsTariffs;
  TCheckBox* chkReports;
  TCheckBox* chkApply;

  // The code of the chosen transaction kind.
  std::string TrnKindCode() const;
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void CheckClick(TObject* Sender);
};

// Shows the dialog over the marked tariffs; on OK prepares them for the
// period chosen, which it gives back.
bool PrepareCompensation(TOraSession* Session, const std::string& Schema, TClientDataSet* Tariffs,
                         TDateTime& Begin, TDateTime& End);
