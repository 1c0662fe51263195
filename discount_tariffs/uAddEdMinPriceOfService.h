// The minimum service price dialogs of a tariff: the price dialog
// TFrmAddEdMinPriceOfSrv and its service chooser TfrmServiceForMinPrice
// (services without a minimum price in the tariff). The price dialog
// writes; the tariff editor commits.
//
// Without a screen the chooser's row is found through edtFind (a service ID).
#pragma once

#include <string>

#include "DBGrids.h"
#include "EditPanel.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TFrmAddEdMinPriceOfSrv : public TDlgBaseForm {
  ZK_CLASS(TFrmAddEdMinPriceOfSrv, TDlgBaseForm)

 public:
  TFrmAddEdMinPriceOfSrv(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TEditPanel* edpService;
  TEdit* edPrice;
  int Mode = 0;  // 0 add, 1 change
  double TariffID = 0;
  double ServiceID = 0;
  double OldPrice = 0;

  void edpServiceClick(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
};

class TfrmServiceForMinPrice : public TDlgBaseForm {
  ZK_CLASS(TfrmServiceForMinPrice, TDlgBaseForm)

 public:
  TfrmServiceForMinPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TDBGrid* grdServices;
  TDataSource* dsServices;
  TEdit* edtFind;
  void InitObjects() override { SetCurrentDataSet(OraQuery1); }
};

bool AddMinPrice(TOraSession* Session, const std::string& Schema, double& ServiceID, double TariffID);
bool ChangeMinPrice(TOraSession* Session, const std::string& Schema, double Price, double ServiceID, double TariffID);
double ChooseMinPriceService(TOraSession* Session, const std::string& Schema, double TariffID, double ServiceID);
