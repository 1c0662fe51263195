// TfmPayableDifirenceSelect: the invoices whose sums differ from the
// database before tax invoices are made, with a choice per invoice of what
// the run does with it (create it as it is, recreate the invoice and its
// tax invoice, make no tax invoice).
#pragma once

#include <string>

#include "DBClient.h"
#include "DBGrids.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"
#include "uItemID.h"

class TfmPayableDifirenceSelect : public TDlgBaseForm {
  ZK_CLASS(TfmPayableDifirenceSelect, TDlgBaseForm)

 public:
  TfmPayableDifirenceSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  // Reads the choices and the differing invoices (the dialog's rows, each
  // with the last choice); the number of rows.
  int Load();
  // Shows the dialog; True on OK with one item (PAYABLE_ID, P_UPDATE) per row.
  bool GetList(TDBItemList& List);
  // The choice of the current row (by its text) and the choices it offers.
  void SetChoice(const std::string& Name);
  void RowChanged();

  TClientDataSet* cdsRows;
  TDataSource* dsRows;
  TDBGrid* grdRows;
  TComboBox* cbChoice;

 private:
  TStringList FChoices;  // names by item number order
  std::vector<int> FNumbers;
};
