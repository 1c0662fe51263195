// TfmService: the list of the invoice services and currencies, as the
// invoicing window's "Настройки" (the list can be edited, the invoice
// settings below it) and as the chooser of a service or a currency.
// TfmServiceWizard: one service, new or changed.
//
// The local settings (owner "fmService") are stored on OK of "Настройки"
// only; the server's settings likewise.
#pragma once

#include <string>

#include "ActnList.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VexaControls.h"
#include "uDlgBaseForm.h"

class TfmServiceWizard : public TDlgBaseForm {
  ZK_CLASS(TfmServiceWizard, TDlgBaseForm)

 public:
  TfmServiceWizard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TEdit *edtTitle, *edtUnit, *edtName, *edtVat, *edtPrice;
  TCheckBox* chkVatOff;  // "Без НДС"
  TOraQuery* qryAll;     // every service, for the uniqueness test
  TOraPackage* opPayable;
  bool Insert = true;
  int ServiceID = 0;

  void FormShow(TObject* Sender) override;

 private:
  void FormCloseQuery(TObject* Sender, bool& CanClose);
};

class TfmService : public TDlgBaseForm {
  ZK_CLASS(TfmService, TDlgBaseForm)

 public:
  TfmService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TOraQuery* qryService;
  TDataSource* dsService;
  TVexaGroupBox* gbService;
  TDBGrid* grdService;
  TAction *actInsert, *actUpdate, *actDelete, *actDefault;
  TPanel* pnlSettings;
  TCheckBox *chkOtherTypeBill, *chkUsePrefix, *chkUseSuffix, *chkShowExpiredDate, *chkPriceWithVAT,
      *chkCostWithDiscount;
  TEdit *edtPrefix, *edtPrefDivider, *edtSuffix, *edtSuffDivider, *edtExpiredDateCount;
  TRadioGroup* rgEditPayble;  // "пересоздавать", "не пересоздавать ", "спрашивать"
  TOraPackage* opPayable;
  bool CanEditServices = false;
  bool SettingsMode = false;  // "Настройки": the list is edited, the settings shown

  // Opens the list: services below MaxID; currencies only with IsCurrency;
  // for a sale line, the services not yet on the invoice (but the line's
  // own) and never the one chosen now.
  void OpenList(int MaxID, bool IsCurrency, const Variant& PayableID = Variant::Null(), int ServiceOld = 255,
                int ServiceNew = 255);
  void FormShow(TObject* Sender) override;
  void UpdateServiceActions();
  // The settings of "Настройки": the local ones, then the server's
  // re-creation policy, validity days and display switch.
  void StoreSettings();

 private:
  void ReadLocal();
};

enum TServiceChoice { scCurrency, scAmountService, scLineService };

// The chooser of a currency, an amount invoice's service or a sale line's
// service; True with the chosen row when the operator confirmed. An empty
// list shows its error box and answers False.
bool ChooseService(TOraSession* Session, const std::string& Schema, bool CanEditServices, TServiceChoice Choice,
                   int& ServiceID, std::string& Name, double& DefaultPrice, int PayableID = 0, int InitialService = 0);

// "Настройки": the service list with the invoice settings; True after OK
// (the settings then stored).
bool RunServiceSettings(TOraSession* Session, const std::string& Schema, bool CanEditServices);
