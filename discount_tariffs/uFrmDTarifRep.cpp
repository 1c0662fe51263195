/*
 * Builds a window around one query of discount tariffs and turns the rows chosen there into an
 * Excel turnover report. The constructor creates the query, the controls and three parameter
 * pages, FormCreate fills the report list and the shared parameters, and FormShow opens the query
 * and links the radio groups to the parameter CLNTOfDTar. For a run, GetReportDataSet copies rows
 * into DS_TempReport, and FormReport picks a module by report and detail index, sets it up and
 * prepares it. The report index, the page index and the order of the radio items must therefore
 * stay in step.
 */
#include "uFrmDTarifRep.h"

#include "DBCtrls.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uEXLBaseRep_RebateDesk.h"
#include "uParams.h"
#include "uRebateDeskTables.h"
#include "uRebateDeskTexts.h"
#include "uRebateDesk_ComRepParams.h"

TFrmDTarifRep::TFrmDTarifRep(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("FrmDTarifRep");
  SetCaption("Отчеты по тарифам скидок клиентов");
  // The outer join keeps a tariff without a stored mark: no matching row for this service and
  // query gives RCHECK '-', a match gives '+'. ROWID_QUERY is the key that ties a mark to its
  // tariff.
  OraQuery1->SetSQLText(
      "SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK, V.*,\n"
      "       '[' || CAST(V.ID_DTARIF AS VARCHAR(16)) || '] ' || V.NAME AS FULLNAME\n"
      "FROM &shema.V_REBATEDESK V\n"
      "LEFT JOIN X$ORDER_LINES_REPORT X\n"
      "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = V.ROWID_QUERY\n"
      "&ORDER &FIELD");
  // The two macros complete the end of the statement as "order by ID_DTARIF". They need values
  // before the query is opened, as the raw text is not valid SQL.
  OraQuery1->MacroByName("ORDER")->SetValue("order by");
  OraQuery1->MacroByName("FIELD")->SetValue("ID_DTARIF");
  // An update block that does nothing, so posting a changed row of this joined query writes
  // nothing to the tariff tables through this statement.
  OraQuery1->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  // The memo is not bound to a field, so the description has to be refreshed on each move to
  // another row.
  OraQuery1->AfterScroll = [this](TDataSet*) {
    UpdateTopPanel();
    ShowDescription();
  };

  DS_TempReport = Designed<TClientDataSet>(this, "DS_TempReport");
  // The names must match those used in GetReportDataSet, which fills the fields one by one.
  // CreateDataSet builds the empty table from these definitions.
  for (auto [name, type, size] : {std::tuple{"ID_DTARIF", ftFloat, 0}, {"NAME", ftString, 60},
                                  {"FULLNAME", ftString, 70}, {"DESCRIPTION", ftString, 100},
                                  {"COMP_ROUND", ftString, 10}, {"COMP_TYPE", ftString, 10},
                                  {"COMP_SEND_SELF", ftInteger, 0}, {"COMP_SEND_FORIENG", ftInteger, 0},
                                  {"ID_DTARIF_PARAM", ftFloat, 0}, {"RCHECK", ftString, 1}})
    DS_TempReport->FieldDefs().Add(name, type, size, false);

  // The tariffs on the first main page.
  PageCtrl_Subjects = Designed<TPageControl>(this, "PageCtrl_Subjects", TabSheet1);
  PageCtrl_Subjects->Align = alClient;
  PageCtrl_Subjects->Style = tsButtons;
  TS_DTarifs = Designed<TTabSheet>(this, "TS_DTarifs");
  TS_DTarifs->SetPageControl(PageCtrl_Subjects);
  DS_DTarif = Designed<TDataSource>(this, "DS_DTarif");
  DS_DTarif->SetDataSet(OraQuery1);
  DBGrd_DTarifs = Designed<TDBGrid>(this, "DBGrd_DTarifs", TS_DTarifs);
  DBGrd_DTarifs->SetDataSource(DS_DTarif);
  DBGrd_DTarifs->ReadOnly = true;
  DBGrd_DTarifs->SetHint("Тарифы скидок клиентов");
  DBMem_DTarif_Descr = Designed<TMemo>(this, "DBMem_DTarif_Descr", TS_DTarifs);
  DBMem_DTarif_Descr->ReadOnly = true;
  auto* bar = Designed<TToolBar>(this, "ToolBar_DTarifs", TS_DTarifs);
  Designed<TDBNavigator>(this, "DBNavigator_DTarifs", bar)->SetDataSource(DS_DTarif);
  // Do is captured by value because the click handler outlives this constructor; the lambda itself
  // is needed only while the bar is built.
  auto button = [this, bar](const char* Name, const char* Hint, std::function<void()> Do) {
    auto* b = Designed<TToolButton>(this, Name, bar);
    b->SetHint(Hint);
    b->ShowHint = true;
    b->OnClick = [Do](TObject*) { Do(); };
    return b;
  };
  TB_CheckAll1 = button("TB_CheckAll1", "Выделить все", [this] { CheckAll(DBGrd_DTarifs); });
  TB_UnCheckAll1 = button("TB_UnCheckAll1", "Снять выделение", [this] { UnCheckAll(DBGrd_DTarifs); });
  TB_InvertAll1 = button("TB_InvertAll1", "Обратить выделение", [this] { InvertCheck(DBGrd_DTarifs); });

  // One parameter page per report; the clients groups share one choice.
  TRadioGroup** details[] = {&rdgrpTypeDetailForClient, &rdgrpTypeDetailForPOS, &rdgrpTypeDetailForService};
  // Addresses of the members, so that the loop below can create each group and store it in its own
  // field.
  TRadioGroup** clients[] = {&rdgrpAllowClientOfDTarif0, &rdgrpAllowClientOfDTarif1, &rdgrpAllowClientOfDTarif2};
  const char* detailNames[] = {"rdgrpTypeDetailForClient", "rdgrpTypeDetailForPOS", "rdgrpTypeDetailForService"};
  // The position of an item is its meaning: NewTurnover switches on the item index. Reordering a
  // row here without changing its cases would run a different module than the caption says.
  const std::vector<std::vector<const char*>> detailItems = {{"ТО - Услуга", "Услуга -ТО"},
                                                             {"Услуга", "Услуга - Клиент", "Клиент - Услуга  "},
                                                             {"ТО", "ТО - Клиент", "Клиент - ТО  "}};
  // The page number equals the report index: SetParamPage activates tsParams by it and FormReport
  // reads the detail group of the same position.
  for (int page = 0; page < 3; ++page) {
    tsParams[page] = Designed<TTabSheet>(this, ("tsDTarifParams" + std::to_string(page)).c_str());
    tsParams[page]->SetPageControl(ParamPageControl);
    auto* box = Designed<TGroupBox>(this, ("gbDTarifParams" + std::to_string(page)).c_str(), tsParams[page]);
    box->Align = alClient;
    TRadioGroup* detail = *details[page] = Designed<TRadioGroup>(this, detailNames[page], box);
    detail->SetCaption(" Детализация ");
    for (const char* item : detailItems[page]) detail->Items().Add(item);
    detail->SetItemIndex(0);
    TRadioGroup* group = *clients[page] =
        Designed<TRadioGroup>(this, ("rdgrpAllowClientOfDTarif" + std::to_string(page)).c_str(), box);
    group->SetCaption("Учитывать");
    for (const char* item : {"Всех клиентов", "Всех клиентов тарифа", "Активных клиентов тарифа"})
      group->Items().Add(item);
    // A click changes only the parameter; the handler set in FormShow then carries the value to
    // the other pages. FindParam may find nothing, in which case the click has no further effect.
    group->OnClick = [this, group](TObject*) {
      if (TMyParam* param = ReportParams()->FindParam("CLNTOfDTar")) param->SetValue(Variant(group->ItemIndex()));
    };
  }
  paFC = Designed<TPanel>(this, "paFC", pnlRepParams);
  paFC->Align = alBottom;
  chSeparateFixPrice = Designed<TCheckBox>(this, "chSeparateFixPrice", paFC);
  chSeparateFixPrice->SetCaption("Разбивать транзакции по ФЦ");
}

TFrmDTarifRep::~TFrmDTarifRep() = default;

void TFrmDTarifRep::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  TS_DTarifs->SetCaption(TranslateAplText(rdt::rstr_DiscountTariffs));
  FillReportList(TariffReportTable, 3, true);
  SetReportFormats("Excel");
  SetMasterPageControl(PageCtrl_Subjects);
  // The parameters must exist before FormShow, which looks up CLNTOfDTar by name and attaches its
  // handler.
  FillRebateDeskRepParams(*ReportParams());
  SetCurrentDataSet(OraQuery1);
  RunByMasters = false;
  KeyFieldName = "FULLNAME";
}

void TFrmDTarifRep::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  MainPageControl->SetActivePageIndex(0);
  PageCtrl_Subjects->SetActivePage(TS_DTarifs);
  if (RepItemBox->Items().Count() > 0) {
    RepItemBox->SetItemIndex(0);
    SelectParamPage(GetReportPageIndex(0));
  }
  ServerRCheck = true;
  if (!OraQuery1->Active()) OraQuery1->Open();
  if (DBGrd_DTarifs->CanFocus()) DBGrd_DTarifs->SetFocus();
  // Repeated by hand because a query that was already active is not opened again, so its scroll
  // handler need not have run.
  UpdateTopPanel();
  ShowDescription();
  if (PageCtrl_Subjects->OnChange) PageCtrl_Subjects->OnChange(PageCtrl_Subjects);
  TMyParam* param = ReportParams()->ParamByName("CLNTOfDTar");
  // Keeps the three groups equal. With choice 2 made on the first page the parameter becomes 2,
  // the first group already matches and is skipped, and the other two move from 0 to 2. Skipping
  // equal groups also stops the round between this handler and OnClick if setting an index raises
  // a click.
  param->OnAfterSetParam = [this, param](TObject*) {
    const int index = param->GetAsInteger();
    for (TRadioGroup* group : {rdgrpAllowClientOfDTarif0, rdgrpAllowClientOfDTarif1, rdgrpAllowClientOfDTarif2})
      if (group->ItemIndex() != index) group->SetItemIndex(index);
  };
  // Set after the handler is attached, so that the parameter and all three groups start from the
  // first choice on each show.
  param->SetValue(Variant(0));
}

void TFrmDTarifRep::ShowDescription() {
  DBMem_DTarif_Descr->SetText(OraQuery1->Active() && !OraQuery1->IsEmpty()
                                  ? OraQuery1->FieldByName("DESCRIPTION")->AsString()
                                  : std::string());
}

void TFrmDTarifRep::SetParamPage(int Index) {
  // An index outside 0 to 2 leaves the current page as it is and keeps the array access in range.
  if (Index >= 0 && Index < 3) ParamPageControl->SetActivePage(tsParams[Index]);
}

std::string TFrmDTarifRep::GetNoRecordCaption() { return "< " + TranslateAplText(rdt::rstr_NoTariffs) + " >"; }

// Refills the one shared copy and returns it, so a later call replaces the rows of an earlier one.
// Without usable source rows the result is an open, empty data set rather than null. AllRows
// copies each row the source shows; otherwise only its current row is taken.
TDataSet* TFrmDTarifRep::GetReportDataSet(TDataSet* DataSet, bool AllRows) {
  DS_TempReport->Close();
  DS_TempReport->CreateDataSet();
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return DS_TempReport;
  auto copy = [this, DataSet] {
    auto in = [DataSet](const char* Name) { return DataSet->FieldByName(Name); };
    auto out = [this](const char* Name) { return DS_TempReport->FieldByName(Name); };
    DS_TempReport->Append();
    out("ID_DTARIF")->SetAsFloat(in("ID_DTARIF")->AsFloat());
    for (const char* name : {"NAME", "FULLNAME", "DESCRIPTION", "COMP_ROUND", "COMP_TYPE"})
      out(name)->SetAsString(in(name)->AsString());
    out("COMP_SEND_SELF")->SetAsInteger(in("COMP_SEND_SELF")->AsInteger());
    out("COMP_SEND_FORIENG")->SetAsInteger(in("COMP_SEND_FORIENG")->AsInteger());
    // A null must stay null in the copy; AsFloat would turn it into the number 0.
    if (in("ID_DTARIF_PARAM")->IsNull())
      out("ID_DTARIF_PARAM")->Clear();
    else
      out("ID_DTARIF_PARAM")->SetAsFloat(in("ID_DTARIF_PARAM")->AsFloat());
    // The copy is marked whatever the source says, as the current row may be taken without a mark.
    out("RCHECK")->SetAsString("+");
    DS_TempReport->Post();
  };
  if (AllRows) {
    // The walk moves the cursor of the list the operator sees, so the position is kept and
    // restored.
    const TBookmark position = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) copy();
    DataSet->GotoBookmark(position);
  } else {
    copy();
  }
  DS_TempReport->First();
  return DS_TempReport;
}

namespace {

// The module of a report row and its detail item; nullptr for none.
TEXLRebateDeskTurnover* NewTurnover(TFrmDTarifRep* Form, int Report, int Detail, TDataSet* Data) {
  // The type is a template argument of the lambda with no parameter to deduce it from, hence the
  // explicit operator() calls below.
  auto make = [&]<class T>() -> TEXLRebateDeskTurnover* {
    return TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Data);
  };
  switch (Report) {
    case 0:
      // Any detail index but 1 leads to the outlet-first order here, including -1 for no choice.
      // The other two reports return null for an index they do not list.
      return Detail == 1 ? make.operator()<TEXLRebateDesk_OfClient_SRV_POS>()
                         : make.operator()<TEXLRebateDesk_OfClient_POS_SRV>();
    case 1:
      switch (Detail) {
        case 0: return make.operator()<TEXLRebateDesk_OfPOS_SRV>();
        case 1: return make.operator()<TEXLRebateDesk_OfPOS_SRV_CL>();
        case 2: return make.operator()<TEXLRebateDesk_OfPOS_CL_SRV>();
      }
      break;
    case 2:
      switch (Detail) {
        case 0: return make.operator()<TEXLRebateDesk_OfSRV_POS>();
        case 1: return make.operator()<TEXLRebateDesk_OfSRV_POS_CL>();
        case 2: return make.operator()<TEXLRebateDesk_OfSRV_CL_POS>();
      }
      break;
  }
  return nullptr;
}

}  // namespace

IEXLReportDMPtr TFrmDTarifRep::FormReport(TRepCaptionItem* Item) {
  const int report = Item->ReportIndex;
  TRadioGroup* details[] = {rdgrpTypeDetailForClient, rdgrpTypeDetailForPOS, rdgrpTypeDetailForService};
  // The range is checked before the array is read; -1 stands for a report without a detail group.
  const int detail = report >= 0 && report < 3 ? details[report]->ItemIndex() : -1;
  TEXLRebateDeskTurnover* module = NewTurnover(this, report, detail, ReportDataSet());
  if (!module) {
    ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {Item->Caption}), mkConfirmation);
    return nullptr;
  }
  // From here the interface reference holds the module, so it is taken before the settings, which
  // may throw.
  IEXLReportDMPtr result = module->GetInterface();
  try {
    module->SeparateFixPrice = chSeparateFixPrice->Checked() ? 1 : 0;
    // The module reads CLNTOfDTar before it prepares, so this pointer and the other settings have
    // to be in place before Prepare is called.
    module->ReportParams = ReportParams();
    if (module->GetTitle().empty())
      module->SetTitle(Item->Caption + " (" + TranslateAplText(rdt::rstr_DiscountTariffs) + ")");
    module->SetPeriod(GetBeginDate(), GetEndDate());
    module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
    // The callback captures this window and writes to its field, so the window must outlive the
    // report.
    result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
    module->Prepare();
  } catch (...) {
    // The half-prepared report is released before the exception goes on to the caller.
    result.reset();
    throw;
  }
  return result;
}
