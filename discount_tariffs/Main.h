// TfmDTarif: the tariff editor, the window of the service "Тарифы скидок
// клиентов". The operator keeps the discount tariffs: the tariff, its
// parameter with linked services and intervals, its clients and client
// groups (activity, additional discounts), minimum service prices and the
// time correction, opens the sections editor and starts the compensation
// of the marked tariffs.
//
// Every action writes through REBATEDESK_PACK and commits all its writes
// once, or rolls them all back when one fails. The rights: 1 add and copy,
// 2 every change of a tariff and what belongs to it, 3 the compensation, 4
// deletion.
//
// Without a screen the operator marks tariffs through edtCheckTariffs
// (IDs joined by ",", "*" every tariff shown, "-" none).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uMainBaseForm.h"

class TDBItemList;

class TfmDTarif : public TMainBaseForm {
  ZK_CLASS(TfmDTarif, TMainBaseForm)

 public:
  TfmDTarif(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TfmDTarif() override;

  // --- Layout ------------------------------------------------------------------------------
  TDBGrid* grdTariff;
  TDataSource* dsTariff;
  TPageControl* pgcDetails;
  TTabSheet *tsData, *tsParams, *tsClients, *tsGroups, *tsMinPrices;
  TEditPanel* edpPeriodParam;  // "Поправка по времени"
  TRadioGroup* rgClientWork;   // "  Состояние клиентов  "
  TRadioGroup* rgClientKind;   // "  Клиенты  "
  TRadioGroup* rgClientActive;
  TRadioGroup* rgClientAddDisc;
  TGroupBox* gbFirmType;  // "Тип фирмы", kept between sessions
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;
  TRadioGroup* rgGroupKind;
  TRadioGroup* rgGroupActive;
  TEdit* edtCheckTariffs;
  TEdit* edtCheckClients;
  TButton* btnCompensation;

  // --- Data sets -----------------------------------------------------------------------------
  TOraQuery* oqREBATEDESK_PARAM;
  TOraQuery* oqDRZKDtarifLinkParamService;
  TOraQuery* oqREBATEDESK_PARAM_VAL;
  TOraQuery* oqREBATEDESK_CLIENT;
  TOraQuery* oqREBATEDESK_GROUP_CLNT;
  TOraQuery* oqMinPriceOfSrv;
  TOraStoredProc* oqPosRepeat;
  TClientDataSet* cdsSelectedTarifMain;
  TOraPackage* opRebateDesk;
  TOraPackage* opTempTables;

  // --- Actions (by name also from the console) -------------------------------------------------
  TActionList* alDTarif;
  TAction *acInsTarif, *actInsLikeRebateDesk, *acUpdTarif, *actDelRebateDesk, *acTarifDetail;
  TAction *acTarifCheckAll, *acTarifUncheckAll, *acTarifInvertCheck, *acPrepare;
  TAction *acInsParam, *acUpdParam, *acDelParam, *actAddService, *acDeleteService, *actClearServices;
  TAction *acInsParamVal, *acUpdParamVal, *acDelParamVal, *acClrParamVal, *acVldParamVal;
  TAction *acInsClient, *acDelClient, *acClrClient;
  TAction *acSelectAllClients, *acDeselectAllClients, *acInverSelectionClients;
  TAction *actRebateDeskClientActiveAll, *actRebateDeskClientActiveNobody, *actRebateDeskClientActiveInvert;
  TAction *acEditClientDiscont, *acDeleteClientDiscont;
  TAction *acInsGroupClnt, *acDelGroupClnt, *acClrGroupClnt;
  TAction *actRebateDeskGroupClntActiveAll, *actRebateDeskGroupClntActiveNobody, *actRebateDeskGroupClntActiveInvert;
  TAction *actAddMinPrice, *actEdMinPrice, *actMinPriceDelete, *actMinPriceDeleteAll;
  TAction *acAddPeriodParam, *acDelPeriodParam;

  // --- State ---------------------------------------------------------------------------------
  bool Right(int Id) const { return Id >= 1 && Id <= 4 && FRights[Id - 1]; }
  bool NonEmpty() const;
  bool HasParam() const;
  bool DivideByService() const;
  // The service of the value list: the current linked service when the
  // parameter divides by service, else Null.
  Variant ValueService() const;
  // The client filter as the window last set it.
  std::string ClientFilter() const { return oqREBATEDESK_CLIENT->Filter(); }

  // The current tariff changed: parameter, services, values, clients,
  // groups and prices follow it.
  void TariffChanged();
  void OpenValues();
  void ApplyClientFilter();
  void ApplyGroupFilter();
  void RefreshTariffs(const Variant& TariffID);
  void MarkTariffs(const std::string& Keys);
  void MarkClients(const std::string& Keys);

  // The compensation run of the marked tariffs.
  void RunCompensation();

  bool GetCheckFldValue(TField* Field) override;
  void SetCheckFldValue(TField* Field, bool Value) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;

 protected:
  void RegisterAccessFuncs() override;

 private:
  bool FShowFiltered = false;  // the operator's filter of the tariffs was on at the last closing
  void CreateDataSets();
  void CreateLayout();
  void CreateActions();
  TAction* NewAction(const char* Name, const char* Hint, std::function<bool()> Enabled,
                     std::function<void()> Execute);
  bool Confirm(const char* Text, const char* Caption = nullptr);
  bool RefuseCompensatedDeletion();
  // Runs Writes in one transaction: committed, or rolled back and raised.
  void Write(const std::function<void()>& Writes);
  Variant Pack(const std::string& Routine, const std::vector<Variant>& Args = {});
  void ReopenKeep(TOraQuery* Query, const std::string& KeyField);
  // The marked rows of the client list, or the current one when none is marked.
  std::vector<Variant> MarkedClients();
  void SetClientsActive(const Variant& Active);
  void SetGroupsActive(const Variant& Active);
  void ShowPosRepeat();

  bool FRights[4] = {false, false, false, false};
  std::unique_ptr<TDBItemList> FPeriodParams;
};
