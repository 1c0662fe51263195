#include "Main.h"

#include <set>

#include "DB.h"
#include "DTarifParam_Val_Edit.h"
#include "DTarif_Edit.h"
#include "DialogKit.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "Param_Edit.h"
#include "PickerLib.h"
#include "RebateDeskPickers.h"
#include "SysUtils.h"
#include "uAddEdMinPriceOfService.h"
#include "uClient_Select.h"
#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "EXLReport.h"
#include "IniFiles.h"
#include "DataSetViewer.h"
#include "uDTarifReports.h"
#include "uINIConfig.h"
#include "uPrepareComp.h"
#include "Section.h"
#include "uDTarifWords.h"
#include "uItemID.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTables.h"
#include "uRebateDeskTexts.h"
#include "ufrmClientDiscontValEdit.h"

namespace {

TOraQuery* NewQuery(TComponent* Owner, const char* Name, const std::string& Sql) {
  auto* query = Designed<TOraQuery>(Owner, Name);
  query->SetSQLText(Sql);
  query->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  return query;
}

bool Has(TDataSet* DataSet) { return DataSet && DataSet->Active() && !DataSet->IsEmpty(); }

}  // namespace

TfmDTarif::TfmDTarif(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TMainBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmDTarif");
  CreateDataSets();
  CreateLayout();
  CreateActions();
  FPeriodParams = std::make_unique<TDBItemList>();
}

TfmDTarif::~TfmDTarif() = default;

void TfmDTarif::CreateDataSets() {
  OraQuery1->SetSQLText(
      "SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN 0 ELSE 1 END AS RCHECK, V.*,\n"
      "       '[' || CAST(V.ID_DTARIF AS VARCHAR(16)) || ']' || V.NAME AS CAPTION\n"
      "FROM &SHEMA.V_REBATEDESK V\n"
      "LEFT JOIN X$ORDER_LINES_REPORT X\n"
      "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = V.ROWID_QUERY\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("GUID_SERVICE")->SetAsString(RebateDeskServiceList[0]);
  OraQuery1->MacroByName("NAME_QUERY")->SetAsString("OraQuery1");
  OraQuery1->MacroByName("FIELD")->SetValue("ID_DTARIF");
  OraQuery1->AfterScroll = [this](TDataSet*) { TariffChanged(); };
  oqREBATEDESK_PARAM = NewQuery(this, "oqREBATEDESK_PARAM",
                                "SELECT * FROM &SHEMA.V_REBATEDESK_PARAM WHERE ID_DTARIF_PARAM = :ID_DTARIF_PARAM");
  oqDRZKDtarifLinkParamService =
      NewQuery(this, "oqDRZKDtarifLinkParamService",
               "SELECT * FROM &SHEMA.V_DRZK_DTARIF_LINK_PARAM_SRV WHERE ID_DTARIF_PARAM = :ID_DTARIF_PARAM\n"
               "ORDER BY ID_SERVICE");
  oqDRZKDtarifLinkParamService->AfterScroll = [this](TDataSet*) { OpenValues(); };
  oqREBATEDESK_PARAM_VAL = NewQuery(this, "oqREBATEDESK_PARAM_VAL",
                                    "SELECT * FROM &SHEMA.V_REBATEDESK_PARAM_VAL\n"
                                    "WHERE ID_DTARIF_PARAM = :P_ID_DTARIF_PARAM\n"
                                    "  AND NVL(SERVICE_ID, -1) = NVL(:P_SERVICE_ID, -1)\n"
                                    "ORDER BY MIN_VAL, MAX_VAL");
  oqREBATEDESK_CLIENT = NewQuery(
      this, "oqREBATEDESK_CLIENT",
      "SELECT '-' AS RCHECK, C.*, A.DTARIF_VALUE AS ADD_DTARIF_VALUE, A.TARIF_TYPE AS ADD_DTARIF_TYPE,\n"
      "       '[' || CAST(C.ID_CLIENT AS VARCHAR(16)) || '] ' || C.NAME AS CAPTION_CLIENT\n"
      "FROM &SHEMA.V_REBATEDESK_CLIENT C\n"
      "LEFT JOIN &SHEMA.V_REBATEDESK_ADD_ITEMS A ON A.ID_DTARIF_CLIENT = C.ID_DTARIF_CLIENT\n"
      "WHERE C.ID_DTARIF = :ID_DTARIF\n"
      "ORDER BY C.ID_CLIENT");
  oqREBATEDESK_GROUP_CLNT = NewQuery(this, "oqREBATEDESK_GROUP_CLNT",
                                     "SELECT * FROM &SHEMA.V_REBATEDESK_GROUP_CLNT WHERE ID_DTARIF = :ID_DTARIF\n"
                                     "ORDER BY ID_GROUP");
  oqMinPriceOfSrv = NewQuery(this, "oqMinPriceOfSrv",
                             "SELECT L.*, '[' || CAST(L.ID_SERVICE AS VARCHAR(16)) || '] ' || L.SERVICE_NAME"
                             " AS CLC_CAPTION\n"
                             "FROM &SHEMA.V_REBATEDESK_SERVICE_LIMIT L WHERE L.ID_DTARIF = :ID_DTARIF\n"
                             "ORDER BY L.ID_SERVICE");
  oqPosRepeat = Designed<TOraStoredProc>(this, "oqPosRepeat");
  oqPosRepeat->SetStoredProcName("OWNER.REBATEDESK_PACK.GET_POS_REPEAT");
  cdsSelectedTarifMain = Designed<TClientDataSet>(this, "cdsSelectedTarifMain");
  cdsSelectedTarifMain->FieldDefs().Add("TarifID", ftInteger, 0, false);
  cdsSelectedTarifMain->FieldDefs().Add("TarifName", ftString, 100, false);
  cdsSelectedTarifMain->FieldDefs().Add("clcTarifCaption", ftString, 255, false);
  opRebateDesk = NewRebateDeskPack(this);
  opTempTables = Designed<TOraPackage>(this, "opTempTables");
  opTempTables->SetPackageName("OWNER.TEMPORARY_TABLES_PACK");
}

void TfmDTarif::CreateLayout() {
  dsTariff = Designed<TDataSource>(this, "dsTariff");
  dsTariff->SetDataSet(OraQuery1);
  grdTariff = Designed<TDBGrid>(this, "grdTariff", this);
  grdTariff->SetDataSource(dsTariff);
  pgcDetails = Designed<TPageControl>(this, "pgcDetails", this);
  auto page = [this](TTabSheet*& Sheet, const char* Name, const char* Caption) {
    Sheet = Designed<TTabSheet>(this, Name);
    Sheet->SetPageControl(pgcDetails);
    Sheet->SetCaption(Caption);
  };
  page(tsData, "tsData", "Данные");
  page(tsParams, "tsParams", "Параметры");
  page(tsClients, "tsClients", "Клиенты");
  page(tsGroups, "tsGroups", "Группы клиентов");
  page(tsMinPrices, "tsMinPrices", "Мин.цены услуг");
  edpPeriodParam = Designed<TEditPanel>(this, "edpPeriodParam", tsParams);
  edpPeriodParam->SetCaption("Поправка по времени");
  edpPeriodParam->OnClick = [this](TObject*) { acAddPeriodParam->Execute(); };
  edpPeriodParam->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    acDelPeriodParam->Execute();
  };
  auto radio = [](TComponent* Owner, TRadioGroup*& Group, const char* Name, TWinControl* Parent, const char* Caption,
                  std::initializer_list<const char*> Items, int Index) {
    Group = Designed<TRadioGroup>(Owner, Name, Parent);
    Group->SetCaption(Caption);
    for (const char* item : Items) Group->Items().Add(item);
    Group->SetItemIndex(Index);
  };
  radio(this, rgClientWork, "rgClientWork", tsClients, "  Состояние клиентов  ", {"В работе", "Не в работе", "Все"}, 0);
  radio(this, rgClientKind, "rgClientKind", tsClients, "  Клиенты  ", {"Фирмы", "Частные лица", "Все"}, 0);
  radio(this, rgClientActive, "rgClientActive", tsClients, "  Активность  ", {"Все", "Активные", "Неактивные"}, 0);
  radio(this, rgClientAddDisc, "rgClientAddDisc", tsClients, "  Доп. скидка  ",
        {"Все", "С доп. скидкой", "Без доп. скидки"}, 0);
  for (TRadioGroup* g : {rgClientWork, rgClientKind, rgClientActive, rgClientAddDisc})
    g->OnClick = [this](TObject*) { ApplyClientFilter(); };
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", tsClients);
  gbFirmType->SetCaption("Тип фирмы");
  auto box = [this](TCheckBox*& Box, const char* Name, const char* Caption, bool Checked) {
    Box = Designed<TCheckBox>(this, Name, gbFirmType);
    Box->SetCaption(Caption);
    Box->SetChecked(Checked);
    Box->Font.Color = Checked ? clBlue : clBlack;
    Box->OnClick = [this, &Box](TObject*) {
      Box->Font.Color = Box->Checked() ? clBlue : clBlack;
      ApplyClientFilter();
    };
  };
  box(chkTypeClient, "chkTypeClient", "Клиент", true);
  box(chkTypeConsignee, "chkTypeConsignee", "Грузополучатель", false);
  box(chkTypeBuyer, "chkTypeBuyer", "Покупатель", false);
  radio(this, rgGroupKind, "rgGroupKind", tsGroups, "  Группы клиентов  ", {"Фирмы", "Частные лица", "Все"}, 0);
  radio(this, rgGroupActive, "rgGroupActive", tsGroups, "  Активность  ", {"Все", "Активные", "Неактивные"}, 0);
  for (TRadioGroup* g : {rgGroupKind, rgGroupActive}) g->OnClick = [this](TObject*) { ApplyGroupFilter(); };
  edtCheckTariffs = Designed<TEdit>(this, "edtCheckTariffs", this);
  edtCheckTariffs->OnChange = [this](TObject*) { MarkTariffs(edtCheckTariffs->Text()); };
  edtCheckClients = Designed<TEdit>(this, "edtCheckClients", tsClients);
  edtCheckClients->OnChange = [this](TObject*) { MarkClients(edtCheckClients->Text()); };
  btnCompensation = Designed<TButton>(this, "btnCompensation", this);
  btnCompensation->SetCaption("Компенсация");
  btnCompensation->OnClick = [this](TObject*) { acPrepare->Execute(); };
}

TAction* TfmDTarif::NewAction(const char* Name, const char* Hint, std::function<bool()> Enabled,
                              std::function<void()> Execute) {
  auto* action = Designed<TAction>(this, Name);
  action->SetActionList(alDTarif);
  action->SetHint(Hint);
  action->SetCaption(Hint);
  action->OnUpdate = [action, Enabled](TObject*) { action->SetEnabled(Enabled()); };
  action->OnExecute = [Execute](TObject*) { Execute(); };
  return action;
}

bool TfmDTarif::NonEmpty() const { return Has(OraQuery1); }
bool TfmDTarif::HasParam() const { return NonEmpty() && !OraQuery1->FieldByName("ID_DTARIF_PARAM")->IsNull(); }
bool TfmDTarif::DivideByService() const {
  return HasParam() && Has(oqREBATEDESK_PARAM) && oqREBATEDESK_PARAM->FieldByName("DIVIDE_BY_SERVICE")->AsInteger() == 1;
}
Variant TfmDTarif::ValueService() const {
  if (!DivideByService() || !Has(oqDRZKDtarifLinkParamService)) return Variant::Null();
  return oqDRZKDtarifLinkParamService->FieldByName("ID_SERVICE")->Value();
}

Variant TfmDTarif::Pack(const std::string& Routine, const std::vector<Variant>& Args) {
  return opRebateDesk->ExecProc(Routine, Args);
}

void TfmDTarif::Write(const std::function<void()>& Writes) {
  TCommitScope commit(Session);
  Writes();
  commit.Commit();
}

// A tariff whose compensation was carried out keeps its compensated
// servicings: its deletion is refused, naming the last compensation.
bool TfmDTarif::RefuseCompensatedDeletion() {
  const std::string schema = Shema.empty() ? std::string() : Shema + ".";
  TOraQuery done(nullptr);
  done.SetSession(Session);
  done.SetSQLText("SELECT d.SESSION_ID, s.STARTED, (SELECT COUNT(*) FROM " + schema +
                  "DTARIF_COMP_DONE c WHERE c.ID_DTARIF = :pID) AS TRNS\n"
                  "FROM " + schema + "DTARIF_COMP_DONE d\n"
                  "LEFT JOIN " + schema + "DTARIF_COMP_SESSION s ON s.SESSION_ID = d.SESSION_ID\n"
                  "WHERE d.ID_DTARIF = :pID ORDER BY d.SESSION_ID DESC");
  done.ParamByName("pID")->SetValue(OraQuery1->FieldByName("ID_DTARIF")->Value());
  done.Open();
  if (done.Eof()) return false;
  const TField* started = done.Fields()[1];
  ShowMessageBox(Format(TranslateAplText(rdt::rstr_fmt_TariffCompensated),
                        {OraQuery1->FieldByName("NAME")->AsString(), done.Fields()[0]->AsString(),
                         started->IsNull() ? std::string("?") : FormatDateTime("dd.mm.yyyy hh:nn", started->AsDateTime()),
                         done.Fields()[2]->AsString()}),
                 TranslateAplText(rstrWarning), mkConfirmation);
  return true;
}

bool TfmDTarif::Confirm(const char* Text, const char* Caption) {
  return AskYesNo(TranslateAplText(Text), Caption ? TranslateAplText(Caption) : TranslateAplText(rstrConfirmation));
}

void TfmDTarif::CreateActions() {
  alDTarif = Designed<TActionList>(this, "alDTarif");
  auto id = [this]() { return OraQuery1->FieldByName("ID_DTARIF")->Value(); };
  auto paramId = [this]() { return OraQuery1->FieldByName("ID_DTARIF_PARAM")->Value(); };
  auto r2 = [this] { return Right(trChange) && NonEmpty(); };

  // --- Tariffs
  acInsTarif = NewAction("acInsTarif", "Добавление тарифа скидки", [this] { return Right(trAdd); }, [this] {
    double newId = 0;
    if (AddTariff(Session, Shema, newId)) RefreshTariffs(Variant(newId));
  });
  actInsLikeRebateDesk = NewAction("actInsLikeRebateDesk", "Копирование тарифа скидки",
                                   [this] { return Right(trAdd) && NonEmpty(); }, [this, id] {
                                     double newId = 0;
                                     if (CopyTariff(Session, Shema, newId, id().AsDouble())) RefreshTariffs(Variant(newId));
                                   });
  acUpdTarif = NewAction("acUpdTarif", "Изменение тарифа скидки", r2, [this, id] {
    const Variant tariff = id();
    if (ChangeTariff(Session, Shema, OraQuery1)) RefreshTariffs(tariff);
  });
  actDelRebateDesk = NewAction("actDelRebateDesk", "Удалить тариф скидки", [this] { return Right(trDelete) && NonEmpty(); },
                               [this, id] {
                                 if (RefuseCompensatedDeletion()) return;
                                 if (!Confirm(rdt::rstr_cnf_DelDiscountTariff, rdt::rstr_ConfirmDelete)) return;
                                 const Variant tariff = id();
                                 Variant neighbour;
                                 if (OraQuery1->RecNo() > 1) {
                                   OraQuery1->Prior();
                                   neighbour = id();
                                 } else if (OraQuery1->RecordCount() > 1) {
                                   OraQuery1->Next();
                                   neighbour = id();
                                 }
                                 Write([&] { Pack("DEL_REBATEDESK", {tariff}); });
                                 RefreshTariffs(neighbour);
                               });
  acTarifDetail = NewAction("acTarifDetail", "Секции тарифа скидки", r2, [this, id] {
    const Variant tariff = id();
    ShowTariffSections(Session, Shema, OraQuery1->FieldByName("CAPTION")->AsString(),
                       OraQuery1->FieldByName("COMP_TYPE")->AsString(), tariff.AsDouble());
    RefreshTariffs(tariff);
  });
  acTarifCheckAll = NewAction("acTarifCheckAll", "Выделить все", [this] { return NonEmpty(); },
                              [this] { MarkTariffs("*"); });
  acTarifUncheckAll = NewAction("acTarifUncheckAll", "Снять выделение", [this] { return NonEmpty(); },
                                [this] { MarkTariffs("-"); });
  acTarifInvertCheck = NewAction("acTarifInvertCheck", "Обратить выделение", [this] { return NonEmpty(); }, [this] {
    OraQuery1->DisableControls();
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) SetRCheck(OraQuery1);
    OraQuery1->First();
    OraQuery1->EnableControls();
  });
  acPrepare = NewAction("acPrepare", "Подготовить компенсацию", [this] { return Right(trCompensation) && NonEmpty(); },
                        [this] { RunCompensation(); });
  acPrepare->SetCaption("Компенсация");

  // --- Parameter, services, values
  acInsParam = NewAction("acInsParam", "Добавить параметр", [this, r2] { return r2() && !HasParam(); }, [this, id] {
    const Variant tariff = id();
    double newId = 0;
    if (AddTariffParam(Session, Shema, OraQuery1, newId)) RefreshTariffs(tariff);
  });
  acUpdParam = NewAction("acUpdParam", "Изменить параметр", [this, r2] { return r2() && HasParam(); }, [this] {
    if (Has(oqREBATEDESK_PARAM) && ChangeParam(Session, Shema, oqREBATEDESK_PARAM)) TariffChanged();
  });
  acDelParam = NewAction("acDelParam", "Удалить параметр", [this, r2] { return r2() && HasParam(); }, [this, id, paramId] {
    if (!Confirm(rdt::rstr_DelParam)) return;
    const Variant tariff = id(), param = paramId();
    Write([&] { Pack("DEL_REBATEDESK_PARAM", {param}); });
    RefreshTariffs(tariff);
  });
  actAddService = NewAction("actAddService", "Добавить услуги", [this, r2] { return r2() && HasParam(); },
                            [this, paramId] {
                              TDBItemList services;
                              if (!PickerLib::GetServiceList1(Session, Shema, services)) return;
                              const Variant param = paramId();
                              // A service the database refuses is skipped; the others are linked.
                              for (const auto& item : services.Items()) {
                                try {
                                  Write([&] { Pack("INS_REBATEDESK_SERVICE", {param, Variant(item->GetID())}); });
                                } catch (const Exception&) {
                                }
                                ReopenKeep(oqDRZKDtarifLinkParamService, "ID_SERVICE");
                              }
                            });
  acDeleteService = NewAction("acDeleteService", "Удалить услугу",
                              [this, r2] { return r2() && HasParam() && Has(oqDRZKDtarifLinkParamService); }, [this] {
                                if (!Confirm(rdt::rstr_cfnDelRecord)) return;
                                const Variant link = oqDRZKDtarifLinkParamService->FieldByName("ID_PARAM_LINK")->Value();
                                Write([&] { Pack("DEL_REBATEDESK_SERVICE", {link}); });
                                TariffChanged();
                              });
  actClearServices = NewAction("actClearServices", "Удалить все услуги",
                               [this, r2] { return r2() && HasParam() && Has(oqDRZKDtarifLinkParamService); },
                               [this, paramId] {
                                 if (!Confirm(rdt::rstr_ClearServices)) return;
                                 const Variant param = paramId();
                                 Write([&] { Pack("CLEAR_REBATEDESK_SERVICES", {param}); });
                                 TariffChanged();
                               });
  // Changing, deleting and clearing values are changes of the tariff: right 2.
  auto values = [this, r2] { return r2() && HasParam() && Has(oqREBATEDESK_PARAM_VAL); };
  acInsParamVal = NewAction(
      "acInsParamVal", "Добавить значение",
      [this, r2] { return r2() && HasParam() && (!DivideByService() || Has(oqDRZKDtarifLinkParamService)); },
      [this, paramId] {
        double newId = 0;
        if (AddParamValue(Session, Shema, ValueService(), newId, OraQuery1->FieldByName("COMP_TYPE")->AsString(),
                          oqREBATEDESK_PARAM->FieldByName("ESTIMATE_SUMPRICE")->AsInteger(), paramId().AsDouble())) {
          OpenValues();
          oqREBATEDESK_PARAM_VAL->Locate("ID_DTARIF_PARAM_VAL", Variant(newId));
        }
      });
  acUpdParamVal = NewAction("acUpdParamVal", "Изменить значение", values, [this] {
    double valueId = 0;
    if (ChangeParamValue(Session, Shema, oqREBATEDESK_PARAM_VAL, valueId, OraQuery1->FieldByName("COMP_TYPE")->AsString(),
                         oqREBATEDESK_PARAM->FieldByName("ESTIMATE_SUMPRICE")->AsInteger(), ValueService())) {
      OpenValues();
      oqREBATEDESK_PARAM_VAL->Locate("ID_DTARIF_PARAM_VAL", Variant(valueId));
    }
  });
  acDelParamVal = NewAction("acDelParamVal", "Удалить значение", values, [this] {
    if (!Confirm(rdt::rstr_cnf_DelValueParamOfTariff)) return;
    const Variant value = oqREBATEDESK_PARAM_VAL->FieldByName("ID_DTARIF_PARAM_VAL")->Value();
    Write([&] { Pack("DEL_REBATEDESK_PARAM_VAL", {value}); });
    OpenValues();
  });
  acClrParamVal = NewAction("acClrParamVal", "Очистить значения параметра тарифа", values, [this] {
    if (!Confirm(rdt::rstr_cnf_ClearValueParamOfTariff)) return;
    const Variant param = oqREBATEDESK_PARAM_VAL->FieldByName("ID_DTARIF_PARAM")->Value();
    const Variant service = ValueService();
    // Without division by service the values carry no service: a null clears them all.
    Write([&] { Pack("CLEAR_REBATEDESK_PARAM_VAL", {param, service}); });
    OpenValues();
  });
  acVldParamVal = NewAction("acVldParamVal", "Проверка интервалов", [this] { return Has(oqREBATEDESK_PARAM_VAL); },
                            [this] {
                              TRebateDeskCall check(Session, Shema, "VALIDATE_REBATEDESK_PARAM_VAL");
                              check.Set("P_ID_DTARIF_PARAM",
                                        oqREBATEDESK_PARAM_VAL->FieldByName("ID_DTARIF_PARAM")->Value());
                              const Variant service = ValueService();
                              check.Set("P_SERVICE_ID", service.IsEmptyOrNull() ? Variant(-1) : service);
                              check.Proc()->Open();
                              if (check.Proc()->IsEmpty())
                                ShowMessageBox(TranslateAplText(rdt::rstr_IntervalCorrect) + ".",
                                               TranslateAplText(rdt::rstr_CheckingInterval), mkNotification);
                              else
                                DialogKit::ShowDataSet(check.Proc(), TranslateAplText(rdt::rstr_IdleInterval));
                            });

  // --- Clients and groups
  auto clients = [this] { return Has(oqREBATEDESK_CLIENT); };
  auto groups = [this] { return Has(oqREBATEDESK_GROUP_CLNT); };
  acInsClient = NewAction("acInsClient", "Добавить клиента к тарифу", r2, [this, id] {
    const int kind = rgClientKind->ItemIndex() == 2 ? 255 : rgClientKind->ItemIndex();
    TDBItemList chosen;
    const Variant tariff = id();
    if (!SelectTariffClients(Session, Shema, kind, chosen, tariff.AsDouble())) return;
    Write([&] {
      for (const auto& item : chosen.Items()) Pack("INS_REBATEDESK_CLIENT", {Variant(0), item->Keys[0], item->Keys[1], tariff});
    });
    ReopenKeep(oqREBATEDESK_CLIENT, "ID_DTARIF_CLIENT");
  });
  acDelClient = NewAction("acDelClient", "Открепить клиента от тарифа", [r2, clients] { return r2() && clients(); },
                          [this] {
                            if (!Confirm(rdt::rstr_cnf_StrikeClientOffTariff)) return;
                            const Variant link = oqREBATEDESK_CLIENT->FieldByName("ID_DTARIF_CLIENT")->Value();
                            Write([&] { Pack("DEL_REBATEDESK_CLIENT", {link}); });
                            ReopenKeep(oqREBATEDESK_CLIENT, "ID_DTARIF_CLIENT");
                          });
  acClrClient = NewAction("acClrClient", "Открепить всех клиентов от тарифа", [r2, clients] { return r2() && clients(); },
                          [this] {
                            if (!Confirm(rdt::rstr_cnf_StrikeAllClientOffTariff)) return;
                            const Variant tariff = oqREBATEDESK_CLIENT->FieldByName("ID_DTARIF")->Value();
                            Write([&] { Pack("CLEAR_REBATEDESK_CLIENT", {tariff}); });
                            ReopenKeep(oqREBATEDESK_CLIENT, "ID_DTARIF_CLIENT");
                          });
  acSelectAllClients = NewAction("acSelectAllClients", "Выделить все", clients, [this] { MarkClients("*"); });
  acDeselectAllClients = NewAction("acDeselectAllClients", "Снять выделение", clients, [this] { MarkClients("-"); });
  acInverSelectionClients = NewAction("acInverSelectionClients", "Обратить выделение", clients, [this] {
    for (oqREBATEDESK_CLIENT->First(); !oqREBATEDESK_CLIENT->Eof(); oqREBATEDESK_CLIENT->Next())
      SetRCheck(oqREBATEDESK_CLIENT);
    oqREBATEDESK_CLIENT->First();
  });
  actRebateDeskClientActiveAll = NewAction("actRebateDeskClientActiveAll", "Перевести в активные",
                                           [r2, clients] { return r2() && clients(); },
                                           [this] { SetClientsActive(Variant(1)); });
  actRebateDeskClientActiveNobody = NewAction("actRebateDeskClientActiveNobody", "Перевести в неактивные",
                                              [r2, clients] { return r2() && clients(); },
                                              [this] { SetClientsActive(Variant(0)); });
  actRebateDeskClientActiveInvert = NewAction("actRebateDeskClientActiveInvert", "Инвертировать активность",
                                              [r2, clients] { return r2() && clients(); },
                                              [this] { SetClientsActive(Variant::Null()); });
  // Setting and removing additional discounts are changes of the tariff: right 2.
  acEditClientDiscont = NewAction("acEditClientDiscont", "Изменить дополнительную скидку",
                                  [r2, clients] { return r2() && clients(); }, [this] {
                                    double value = oqREBATEDESK_CLIENT->FieldByName("ADD_DTARIF_VALUE")->AsFloat();
                                    std::string type = oqREBATEDESK_CLIENT->FieldByName("ADD_DTARIF_TYPE")->AsString();
                                    if (!EditAdditionalDiscount(Session, Shema, value, type)) return;
                                    const std::vector<Variant> links = MarkedClients();
                                    Write([&] {
                                      for (const Variant& link : links)
                                        Pack("set_dtarif_add", {link, Variant(value), Variant(type)});
                                    });
                                    ReopenKeep(oqREBATEDESK_CLIENT, "ID_DTARIF_CLIENT");
                                  });
  acDeleteClientDiscont = NewAction("acDeleteClientDiscont", "Удалить дополнительную скидку",
                                    [r2, clients] { return r2() && clients(); }, [this] {
                                      const std::vector<Variant> links = MarkedClients();
                                      Write([&] {
                                        for (const Variant& link : links) Pack("delete_dtarif_add", {link});
                                      });
                                      ReopenKeep(oqREBATEDESK_CLIENT, "ID_DTARIF_CLIENT");
                                    });
  acInsGroupClnt = NewAction("acInsGroupClnt", "Добавить группу клиентов к тарифу", r2, [this, id] {
    const int kind = rgGroupKind->ItemIndex() == 2 ? 255 : rgGroupKind->ItemIndex();
    TDBItemList chosen;
    const Variant tariff = id();
    if (!SelectTariffClientGroups(Session, Shema, kind, chosen, tariff.AsDouble())) return;
    Write([&] {
      for (const auto& item : chosen.Items())
        Pack("INS_REBATEDESK_GROUP_CLNT", {Variant(0), item->Keys[0], item->Keys[1], tariff});
    });
    ReopenKeep(oqREBATEDESK_GROUP_CLNT, "ID_DTARIF_GROUP_CLNT");
  });
  acDelGroupClnt = NewAction("acDelGroupClnt", "Открепить группу клиентов от тарифа",
                             [r2, groups] { return r2() && groups(); }, [this] {
                               if (!Confirm(rdt::rstr_cnf_StrikeGroupClnOffTariff)) return;
                               const Variant link = oqREBATEDESK_GROUP_CLNT->FieldByName("ID_DTARIF_GROUP_CLNT")->Value();
                               Write([&] { Pack("DEL_REBATEDESK_GROUP_CLNT", {link}); });
                               ReopenKeep(oqREBATEDESK_GROUP_CLNT, "ID_DTARIF_GROUP_CLNT");
                             });
  acClrGroupClnt = NewAction("acClrGroupClnt", "Открепить все группы клиентов от тарифа",
                             [r2, groups] { return r2() && groups(); }, [this] {
                               if (!Confirm(rdt::rstr_cnf_StrikeAllGroupClnOffTariff)) return;
                               const Variant tariff = oqREBATEDESK_GROUP_CLNT->FieldByName("ID_DTARIF")->Value();
                               Write([&] { Pack("CLEAR_REBATEDESK_GROUP_CLNT", {tariff}); });
                               ReopenKeep(oqREBATEDESK_GROUP_CLNT, "ID_DTARIF_GROUP_CLNT");
                             });
  actRebateDeskGroupClntActiveAll = NewAction("actRebateDeskGroupClntActiveAll", "Выделить все",
                                              [r2, groups] { return r2() && groups(); },
                                              [this] { SetGroupsActive(Variant(1)); });
  actRebateDeskGroupClntActiveNobody = NewAction("actRebateDeskGroupClntActiveNobody", "Снять выделение",
                                                 [r2, groups] { return r2() && groups(); },
                                                 [this] { SetGroupsActive(Variant(0)); });
  actRebateDeskGroupClntActiveInvert = NewAction("actRebateDeskGroupClntActiveInvert", "Обратить выделение",
                                                 [r2, groups] { return r2() && groups(); },
                                                 [this] { SetGroupsActive(Variant::Null()); });

  // --- Minimum prices and the time correction (changes of the tariff: right 2)
  auto prices = [this, r2] { return r2() && Has(oqMinPriceOfSrv); };
  actAddMinPrice = NewAction("actAddMinPrice", "Добавить цену", r2, [this, id] {
    double service = 0;
    const Variant tariff = id();
    TCommitScope commit(Session);
    if (!AddMinPrice(Session, Shema, service, tariff.AsDouble())) return;
    commit.Commit();
    ReopenKeep(oqMinPriceOfSrv, "ID_SERVICE");
    oqMinPriceOfSrv->Locate("ID_SERVICE", Variant(service));
  });
  actEdMinPrice = NewAction("actEdMinPrice", "Изменить цену", prices, [this] {
    const double service = oqMinPriceOfSrv->FieldByName("ID_SERVICE")->AsFloat();
    TCommitScope commit(Session);
    if (!ChangeMinPrice(Session, Shema, oqMinPriceOfSrv->FieldByName("PRICE_LIMIT")->AsFloat(), service,
                        oqMinPriceOfSrv->FieldByName("ID_DTARIF")->AsFloat()))
      return;
    commit.Commit();
    ReopenKeep(oqMinPriceOfSrv, "ID_SERVICE");
    oqMinPriceOfSrv->Locate("ID_SERVICE", Variant(service));
  });
  actMinPriceDelete = NewAction("actMinPriceDelete", "Удалить цену", prices, [this] {
    if (!Confirm(rdt::rstr_cnf_DelPriceOfTariff)) return;
    const Variant tariff = oqMinPriceOfSrv->FieldByName("ID_DTARIF")->Value();
    const Variant service = oqMinPriceOfSrv->FieldByName("ID_SERVICE")->Value();
    Write([&] { Pack("DEL_DTARIF_SRV_LIMIT", {tariff, service}); });
    ReopenKeep(oqMinPriceOfSrv, "ID_SERVICE");
  });
  actMinPriceDeleteAll = NewAction("actMinPriceDeleteAll", "Удалить все цены тарифа", prices, [this, id] {
    if (!Confirm(rdt::rstr_cnf_DelAllPriceOfTariff)) return;
    const Variant tariff = id();
    std::vector<Variant> services;
    for (oqMinPriceOfSrv->First(); !oqMinPriceOfSrv->Eof(); oqMinPriceOfSrv->Next())
      services.push_back(oqMinPriceOfSrv->FieldByName("ID_SERVICE")->Value());
    Write([&] {
      for (const Variant& service : services) Pack("DEL_DTARIF_SRV_LIMIT", {tariff, service});
    });
    ReopenKeep(oqMinPriceOfSrv, "ID_SERVICE");
  });
  acAddPeriodParam = NewAction("acAddPeriodParam", "Поправка по времени", r2, [this, id] {
    const Variant tariff = id();
    FPeriodParams->Clear();
    if (PickerLib::GetRebateDeskPerPar(Session, Shema, *FPeriodParams) && FPeriodParams->GetCount() > 0) {
      const TDBItem* item = FPeriodParams->GetItem(0);
      edpPeriodParam->Edit->SetText(item->Name);
      Write([&] { Pack("SET_REBATEDESK_PER_PAR", {tariff, Variant(item->GetID())}); });
    }
    RefreshTariffs(tariff);
  });
  acDelPeriodParam = NewAction("acDelPeriodParam", "Удалить поправку по времени", r2, [this, id] {
    const Variant tariff = id();
    edpPeriodParam->Edit->SetText("");
    FPeriodParams->Clear();
    Write([&] { Pack("UNSET_REBATEDESK_PER_PAR", {tariff}); });
    RefreshTariffs(tariff);
  });
}

void TfmDTarif::RegisterAccessFuncs() {
  TMainBaseForm::RegisterAccessFuncs();
  for (int right = 0; right < 4; ++right)
    FuncAccessList->Add([this, right](bool Enabled) { FRights[right] = Enabled; });
}

bool TfmDTarif::GetCheckFldValue(TField* Field) {
  if (Field->DataSet() == OraQuery1) return Field->AsInteger() == 1;
  return TMainBaseForm::GetCheckFldValue(Field);
}

void TfmDTarif::SetCheckFldValue(TField* Field, bool Value) {
  if (Field->DataSet() == OraQuery1) {
    Field->SetAsInteger(Value ? 1 : 0);
    return;
  }
  TMainBaseForm::SetCheckFldValue(Field, Value);
}

void TfmDTarif::FormCreate(TObject* Sender) {
  TMainBaseForm::FormCreate(Sender);
  Variant showFiltered;
  GetSetting(Shema, Name(), "ShowFiltered", showFiltered, "", skBoolean, false);
  FShowFiltered = showFiltered.AsBoolean();
}

void TfmDTarif::FormShow(TObject* Sender) {
  TMainBaseForm::FormShow(Sender);
  if (!OraQuery1->Active()) OraQuery1->Open();
  if (FShowFiltered) {
    if (grdTariff->CanFocus()) SetActiveControl(grdTariff);
    Filter();
  }
  pgcDetails->SetActivePage(tsData);
  TariffChanged();
  // The firm types as the operator left them (a restored box filters anew).
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
}

void TfmDTarif::FormDestroy(TObject* Sender) {
  SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
  SetSetting(Shema, Name(), "ShowFiltered", "", MainFiltered);
  TMainBaseForm::FormDestroy(Sender);
}

void TfmDTarif::TariffChanged() {
  for (TOraQuery* q : {oqREBATEDESK_PARAM, oqDRZKDtarifLinkParamService, oqREBATEDESK_CLIENT, oqREBATEDESK_GROUP_CLNT,
                       oqMinPriceOfSrv})
    q->Close();
  if (!NonEmpty()) {
    oqREBATEDESK_PARAM_VAL->Close();
    return;
  }
  edpPeriodParam->Edit->SetText(OraQuery1->FieldByName("PERIOD_PARAM_NAME")->AsString());
  const Variant param = OraQuery1->FieldByName("ID_DTARIF_PARAM")->Value();
  const Variant tariff = OraQuery1->FieldByName("ID_DTARIF")->Value();
  oqREBATEDESK_PARAM->ParamByName("ID_DTARIF_PARAM")->SetValue(param);
  oqREBATEDESK_PARAM->Open();
  oqDRZKDtarifLinkParamService->ParamByName("ID_DTARIF_PARAM")->SetValue(param);
  oqDRZKDtarifLinkParamService->Open();
  for (TOraQuery* q : {oqREBATEDESK_CLIENT, oqREBATEDESK_GROUP_CLNT, oqMinPriceOfSrv}) {
    q->ParamByName("ID_DTARIF")->SetValue(tariff);
    q->Open();
  }
  ApplyClientFilter();
  ApplyGroupFilter();
  OpenValues();
}

void TfmDTarif::OpenValues() {
  oqREBATEDESK_PARAM_VAL->Close();
  if (!NonEmpty()) return;
  oqREBATEDESK_PARAM_VAL->ParamByName("P_ID_DTARIF_PARAM")->SetValue(OraQuery1->FieldByName("ID_DTARIF_PARAM")->Value());
  const Variant service = ValueService();
  oqREBATEDESK_PARAM_VAL->ParamByName("P_SERVICE_ID")->SetValue(service.IsEmptyOrNull() ? Variant(-1) : service);
  oqREBATEDESK_PARAM_VAL->Open();
}

void TfmDTarif::ApplyClientFilter() {
  gbFirmType->SetVisible(rgClientKind->ItemIndex() != 1);
  if (!oqREBATEDESK_CLIENT->Active()) return;
  std::string filter = ClientFilterText(rgClientWork->ItemIndex(), rgClientKind->ItemIndex(), rgClientActive->ItemIndex(),
                                        rgClientAddDisc->ItemIndex());
  filter += FirmTypeCondition(chkTypeClient->Checked(), chkTypeConsignee->Checked(), chkTypeBuyer->Checked(),
                              rgClientKind->ItemIndex(), !filter.empty());
  if (oqREBATEDESK_CLIENT->Filter() != filter) oqREBATEDESK_CLIENT->SetFilter(filter);
  oqREBATEDESK_CLIENT->SetFiltered(!filter.empty());
}

void TfmDTarif::ApplyGroupFilter() {
  if (!oqREBATEDESK_GROUP_CLNT->Active()) return;
  std::string filter;
  if (rgGroupKind->ItemIndex() == 0) filter = "WHO=2";
  if (rgGroupKind->ItemIndex() == 1) filter = "WHO=3";
  if (rgGroupActive->ItemIndex() == 1) filter += (filter.empty() ? "" : " AND ") + std::string("ACTIVE = 1");
  if (rgGroupActive->ItemIndex() == 2) filter += (filter.empty() ? "" : " AND ") + std::string("ACTIVE = 0");
  if (oqREBATEDESK_GROUP_CLNT->Filter() != filter) oqREBATEDESK_GROUP_CLNT->SetFilter(filter);
  oqREBATEDESK_GROUP_CLNT->SetFiltered(!filter.empty());
}

void TfmDTarif::RefreshTariffs(const Variant& TariffID) {
  OraQuery1->DisableControls();
  OraQuery1->Close();
  OraQuery1->Open();
  if (!TariffID.IsEmptyOrNull()) OraQuery1->Locate("ID_DTARIF", TariffID);
  OraQuery1->EnableControls();
  TariffChanged();
}

void TfmDTarif::ReopenKeep(TOraQuery* Query, const std::string& KeyField) {
  const Variant key = Has(Query) ? Query->FieldByName(KeyField)->Value() : Variant::Null();
  Query->Close();
  Query->Open();
  if (Query == oqREBATEDESK_CLIENT) ApplyClientFilter();
  if (Query == oqREBATEDESK_GROUP_CLNT) ApplyGroupFilter();
  if (!key.IsEmptyOrNull()) Query->Locate(KeyField, key);
}

namespace {

void MarkRowsOf(TBaseForm& Form, TDataSet* DataSet, const std::string& KeyField, const std::string& Keys) {
  if (!Has(DataSet)) return;
  std::set<int> ids;
  for (const std::string& key : SplitString(Keys, ","))
    if (!Trim(key).empty() && Trim(key) != "*" && Trim(key) != "-") ids.insert(StrToInt(Trim(key)));
  TField* mark = DataSet->FieldByName(Form.CheckFieldName);
  DataSet->DisableControls();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    const bool want = Trim(Keys) == "*" || ids.count(DataSet->FieldByName(KeyField)->AsInteger()) > 0;
    if (want != Form.GetCheckFldValue(mark)) Form.SetRCheck(DataSet);
  }
  DataSet->First();
  DataSet->EnableControls();
}

}  // namespace

void TfmDTarif::MarkTariffs(const std::string& Keys) { MarkRowsOf(*this, OraQuery1, "ID_DTARIF", Keys); }
void TfmDTarif::MarkClients(const std::string& Keys) { MarkRowsOf(*this, oqREBATEDESK_CLIENT, "ID_CLIENT", Keys); }

std::vector<Variant> TfmDTarif::MarkedClients() {
  std::vector<Variant> links;
  if (!Has(oqREBATEDESK_CLIENT)) return links;
  const Variant current = oqREBATEDESK_CLIENT->FieldByName("ID_DTARIF_CLIENT")->Value();
  TField* mark = oqREBATEDESK_CLIENT->FieldByName(CheckFieldName);
  for (oqREBATEDESK_CLIENT->First(); !oqREBATEDESK_CLIENT->Eof(); oqREBATEDESK_CLIENT->Next())
    if (GetCheckFldValue(mark)) links.push_back(oqREBATEDESK_CLIENT->FieldByName("ID_DTARIF_CLIENT")->Value());
  oqREBATEDESK_CLIENT->Locate("ID_DTARIF_CLIENT", current);
  if (links.empty()) links.push_back(current);
  return links;
}

void TfmDTarif::SetClientsActive(const Variant& Active) {
  const std::vector<Variant> links = MarkedClients();
  Write([&] {
    for (const Variant& link : links) Pack("UPD_REBATEDESK_CLIENT_ACTIVE", {link, Active});
  });
  ReopenKeep(oqREBATEDESK_CLIENT, "ID_DTARIF_CLIENT");
}

// Every group the filter shows (the group list has no marks).
void TfmDTarif::SetGroupsActive(const Variant& Active) {
  std::vector<Variant> links;
  for (oqREBATEDESK_GROUP_CLNT->First(); !oqREBATEDESK_GROUP_CLNT->Eof(); oqREBATEDESK_GROUP_CLNT->Next())
    links.push_back(oqREBATEDESK_GROUP_CLNT->FieldByName("ID_DTARIF_GROUP_CLNT")->Value());
  Write([&] {
    for (const Variant& link : links) Pack("UPD_REBATEDESK_GROUP_CLNT_ACTIV", {link, Active});
  });
  ReopenKeep(oqREBATEDESK_GROUP_CLNT, "ID_DTARIF_GROUP_CLNT");
}

// --- The compensation run -----------------------------------------------------------------------

// Only a session id above 0 is a session; whatever happens after it was
// opened, it is finished: a failed run first loses its uncommitted work.
void TfmDTarif::RunCompensation() {
  const double session = Pack("start_compensation").AsDouble();
  if (session <= 0) {
    MessageDlg(TranslateAplText(rdt::rstrCannotStartCompensation), mtWarning, mbOK);
    return;
  }
  auto finish = [this, session] {
    Pack("finish_compensation", {Variant(session)});
    Session->Commit();
  };
  try {
    cdsSelectedTarifMain->Close();
    cdsSelectedTarifMain->CreateDataSet();
    const Variant listType(opTempTables->VariableByName("C$_DTARIF").AsString());
    opTempTables->ExecProc("CLEAR_X$TEMP_ID", {listType});
    const Variant current = OraQuery1->FieldByName("ID_DTARIF")->Value();
    const std::string oldFilter = OraQuery1->Filter();
    const bool oldFiltered = OraQuery1->Filtered();
    OraQuery1->DisableControls();
    OraQuery1->SetFilter(oldFilter.empty() || !oldFiltered ? "(RCHECK = 1)" : "(" + oldFilter + ") and (RCHECK = 1)");
    OraQuery1->SetFiltered(true);
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
      const int id = OraQuery1->FieldByName("ID_DTARIF")->AsInteger();
      const std::string name = OraQuery1->FieldByName("NAME")->AsString();
      cdsSelectedTarifMain->Append();
      cdsSelectedTarifMain->FieldByName("TarifID")->SetAsInteger(id);
      cdsSelectedTarifMain->FieldByName("TarifName")->SetAsString(name);
      cdsSelectedTarifMain->FieldByName("clcTarifCaption")->SetAsString(Format("[%d] %s", {id, name}));
      cdsSelectedTarifMain->Post();
      opTempTables->ExecProc("INS_X$TEMP_ID", {listType, Variant(id)});
    }
    OraQuery1->SetFilter(oldFilter);
    OraQuery1->SetFiltered(oldFiltered && !oldFilter.empty());
    OraQuery1->Locate("ID_DTARIF", current);
    OraQuery1->EnableControls();

    if (PARAM_PACK->VariableByName("COMPENS_PRICE_POS_REPEAT").AsInteger() == 1) {
      oqPosRepeat->Close();
      oqPosRepeat->PrepareSQL();
      oqPosRepeat->Open();
      if (!oqPosRepeat->IsEmpty() && Confirm(rdt::rstr_msg_POSRepeat)) ShowPosRepeat();
    }
    TDateTime begin = 0, end = 0;
    if (PrepareCompensation(Session, Shema, cdsSelectedTarifMain, begin, end)) {
      TFormHolder<TfmDTarifReports> reports(
          CreateComponent<TfmDTarifReports>(FMode.c_str(), nullptr, RebateDeskServiceList[0], RebateDeskIconNames[0]));
      reports->cdsSelectedTarifRep->CloneCursor(cdsSelectedTarifMain, true);
      reports->FillRecords();
      reports->chApplyComp->SetChecked(true);
      reports->ScrollDateTime->SetPeriod(begin, end);
      reports->SetCaption(TranslateAplText(rdt::rstr_TarifDiscountClientsRep));
      reports->ShowModal();
      Pack("CLEAR_COMPENSATION");
    }
  } catch (...) {
    Session->Rollback();
    finish();
    throw;
  }
  finish();
}

void TfmDTarif::ShowPosRepeat() {
  TEXLReport report(nullptr);
  const TIniFile& ini = GetSettingsIni();
  std::string folder =
      ini.ReadString("COM_SETTINGS", "RepTmpltFldr", IncludeTrailingPathDelimiter(GetHostProgramPath() + "ReportTemplates"));
  if (ini.ValueExists("COM_SETTINGS", "ViewerCommand"))
    EXLReportSettings().ViewerCommand = ini.ReadString("COM_SETTINGS", "ViewerCommand", EXLReportSettings().ViewerCommand);
  report.SetTemplate(IncludeTrailingPathDelimiter(TrimLeft(folder)) + "RebateDesk_Report.xlsx");
  report.SetTemplSheet("POSRepeat");
  report.SetDataSet(oqPosRepeat);
  report.DataSetLookup = [this](const std::string& Name) -> TDataSet* {
    return SameText(Name, "DS") ? oqPosRepeat : nullptr;
  };
  report.Bands().Add(xlrbtTitle, "A1:K6");
  TEXLReportBand& tariff = report.Bands().Add(xlrbtGroupHeader, "A10:K10", 1);
  tariff.KeyField = "NAME_DTARIF";
  TEXLReportBand& outlet = report.Bands().Add(xlrbtGroupHeader, "A13:K13", 2);
  outlet.KeyField = "NAME_POS";
  report.Bands().Add(xlrbtMasterData, "A15:K15");
  report.Bands().Add(xlrbtSummary, "A17:K27");
  const std::string emitent = StringReplace(TranslateAplText(rrstr_fmt_Emitent), "%s", "[%.4d]%s");
  auto field = [&report](const char* Name, const std::string& Value) { report.Dictionary().Add(Name, Value); };
  field("Title", TranslateAplText(rdt::rstr_ReportPOSRepeat));
  field("Emitent", Format(emitent, {PARAM_PACK->VariableByName("EMITENT").Value(),
                                    PARAM_PACK->VariableByName("EMITENT_NAME").Value()}));
  field("Tarif", TranslateAplText(rdt::rrstrDscntTarif));
  field("POS", TranslateAplText(rdt::rrstr_abr_POS));
  field("POSGRP", TranslateAplText(rrstrPOSGroup));
  field("UserName", TranslateAplText(rrstrExecutor) + ": " + PARAM_PACK->VariableByName("USER_NAME").AsString());
  field("DTReport", TranslateAplText(rrstrDate) + "/" + TranslateAplText(rrstrTime) + ": " + DateTimeToStr(Now()));
  field("SummaryDataInfo1", TranslateAplText(rdt::rrstr_smb_DiscountTarif));
  field("SummaryDataInfo2", TranslateAplText(rrstr_smb_POS));
  field("SummaryDataInfo3", TranslateAplText(rdt::rrstr_smb_POSGroup));
  report.Show();
}
