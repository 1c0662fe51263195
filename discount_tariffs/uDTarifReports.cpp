/*
 * Gathers the options for compensation reports on a group of tariffs, builds the chosen report,
 * and can carry out the compensation itself. The tariffs come in cdsSelectedTarifRep, which must
 * be filled before the window is first shown; FormShow copies them as ticked rows into cdsRecords,
 * the set handed to the report modules. FormReport turns a list item into a module, gives it the
 * options and prepares it. CarryOut works from cdsSelectedTarifRep and ends with mrOk.
 */
#include "uDTarifReports.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDialogKitInt.h"
#include "uEXLBaseCompensationRep.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTables.h"
#include "uRebateDeskTexts.h"

TfmDTarifReports::TfmDTarifReports(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                   const char* AIconName)
    : TDecoratedMainBaseForm_1(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmDTarifReports");
  SetCaption("Тариф скидок клиентов - отчеты");
  OraQuery1->SetSQLText("SELECT '+' AS RCHECK FROM &shema.V_SERVICE WHERE ID = 1");
  cdsSelectedTarifRep = Designed<TClientDataSet>(this, "cdsSelectedTarifRep");
  cdsRecords = Designed<TClientDataSet>(this, "cdsRecords");
  // CreateDataSet in FillRecords builds the set from these definitions, so a field filled there
  // must be defined here first.
  cdsRecords->FieldDefs().Add("RCHECK", ftString, 1, false);
  cdsRecords->FieldDefs().Add("ID_DTARIF", ftInteger, 0, false);
  cdsRecords->FieldDefs().Add("NAME", ftString, 100, false);
  tsReport = Designed<TTabSheet>(this, "tsReport");
  tsReport->SetPageControl(ParamPageControl);
  auto radio = [this](TRadioGroup*& Group, const char* Name, const char* Caption,
                      std::initializer_list<const char*> Items) {
    Group = Designed<TRadioGroup>(this, Name, tsReport);
    Group->SetCaption(Caption);
    for (const char* item : Items) Group->Items().Add(item);
    // Starting on the first item gives each group a valid ItemIndex even if the operator touches
    // nothing.
    Group->SetItemIndex(0);
  };
  // The order of these items matters: FormReport passes the index on as TransKind, from 0 for the
  // first to 3 for the last.
  radio(gbTrns, "gbTrns", "  Учитывать транзакции клиентов тарифа  ",
        {"Если расчитана текущая скидка", "Все", "Если ранее скидки не проводились",
         "Если ранее была проведена скидка"});
  radio(rgSort, "rgSort", "  Сортировать по  ", {"Клиенту", "ТО"});
  chSrvDetail = Designed<TCheckBox>(this, "chSrvDetail", tsReport);
  chSrvDetail->SetCaption("Детализация по услугам");
  chkTotalAmount = Designed<TCheckBox>(this, "chkTotalAmount", tsReport);
  chkTotalAmount->SetCaption("Подводить итог по количеству");
  chApplyComp = Designed<TCheckBox>(this, "chApplyComp", tsReport);
  chApplyComp->SetCaption("Провести компенсацию");
  chApplyComp->SetVisible(false);
  actRunCompensation = Designed<TAction>(this, "actRunCompensation");
  actRunCompensation->SetActionList(ActionList1);
  actRunCompensation->SetCaption("Провести компенсацию...");
  actRunCompensation->OnExecute = [this](TObject*) { CarryOut(); };
  btnRunCompensation = Designed<TButton>(this, "btnRunCompensation", this);
  btnRunCompensation->SetCaption("Провести компенсацию");
  btnRunCompensation->OnClick = [this](TObject*) { actRunCompensation->Execute(); };
}

TfmDTarifReports::~TfmDTarifReports() = default;

void TfmDTarifReports::FormCreate(TObject* Sender) {
  TDecoratedMainBaseForm_1::FormCreate(Sender);
  FillReportList(CompensationReportTable, CompensationReportCount, true);
  SetReportFormats("Excel");
  ReportSettings1->CurrentRecordVisible = false;
  ScrollDateTime->SetFormat("dd.MM.yyyy HH:mm:ss");
}

void TfmDTarifReports::FillRecords() {
  // Closing and creating the set anew empties it, so a second call does not double the rows. The
  // source set must have the fields TarifID and TarifName.
  cdsRecords->Close();
  cdsRecords->CreateDataSet();
  for (cdsSelectedTarifRep->First(); !cdsSelectedTarifRep->Eof(); cdsSelectedTarifRep->Next()) {
    cdsRecords->Append();
    cdsRecords->FieldByName("RCHECK")->SetAsString("+");
    cdsRecords->FieldByName("ID_DTARIF")->SetValue(cdsSelectedTarifRep->FieldByName("TarifID")->Value());
    cdsRecords->FieldByName("NAME")->SetValue(cdsSelectedTarifRep->FieldByName("TarifName")->Value());
    cdsRecords->Post();
  }
  cdsRecords->First();
}

void TfmDTarifReports::FormShow(TObject* Sender) {
  // Filled on the first show; a later one finds the set active and keeps its rows and their ticks.
  if (!cdsRecords->Active()) FillRecords();
  SetCurrentDataSet(cdsRecords);
  TDecoratedMainBaseForm_1::FormShow(Sender);
  SetTopPanelText(TranslateAplText(rrstrTarif) + " " + Format(" %d \"%s\"", {-1, std::string()}));
  ParamPageControl->SetActivePage(tsReport);
}

// Index follows the report numbers that FormReport switches on: the sort order is used by report
// 0, the service detail by report 2. The transaction choice and the quantity totals go to each
// module, so they are not switched here.
void TfmDTarifReports::SetParamPage(int Index) {
  ParamPageControl->SetActivePage(tsReport);
  rgSort->SetVisible(Index == 0);
  chSrvDetail->SetVisible(Index == 2);
}

namespace {

// Gives access to one module in two ways: the typed pointer lets FormReport set options such as
// SortOrder, and the interface is what FormReport returns.
template <class T>
T* NewModule(TfmDTarifReports* Form, IEXLReportDMPtr& Interface) {
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->cdsRecords);
  Interface = module->GetInterface();
  return module;
}

}  // namespace

// An unknown report index shows a message and returns null, so callers must allow for a null
// report.
IEXLReportDMPtr TfmDTarifReports::FormReport(TRepCaptionItem* Item) {
  IEXLReportDMPtr result;
  TEXLBaseCompensationRep* module = nullptr;
  std::string title = Item->Caption;
  try {
    switch (Item->ReportIndex) {
      case 0: {
        auto* m = NewModule<TEXLCmpsTrnReportDM>(this, result);
        m->SortOrder = rgSort->ItemIndex();
        module = m;
        break;
      }
      case 1: module = NewModule<TEXLCmpsSrvReportDM>(this, result); break;
      case 2:
        // One list item stands for two modules, so the title is replaced to match the one chosen.
        if (chSrvDetail->Checked()) {
          module = NewModule<TEXLCmpsEmPOSSrvReportDM>(this, result);
          title = TranslateAplText(rdt::rstr_rpt_ServiceOnEmtPOSSrv);
        } else {
          module = NewModule<TEXLCmpsEmPOSReportDM>(this, result);
          title = TranslateAplText(rdt::rstr_rpt_ServiceOnEmitentPOS);
        }
        break;
      case 3: module = NewModule<TEXLCmpsTotalReportDM>(this, result); break;
      default:
        ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {Item->Caption}), mkConfirmation);
        return nullptr;
    }
    // These settings are made before Prepare, which is the last step on the module here.
    module->TotalsOfQuantity = chkTotalAmount->Checked();
    module->TransKind = gbTrns->ItemIndex();
    module->SetTitle(title);
    module->SetPeriod(GetBeginDate(), GetEndDate());
    // The handler captures this window, so the window must outlive any saving of the report.
    result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
    module->Prepare();
  } catch (const Exception& e) {
    // The error is shown and then thrown on, so the caller does not receive a half-prepared
    // report.
    ShowMessageKind(e.Message() + " resExl", mkError);
    throw;
  }
  return result;
}

void TfmDTarifReports::CarryOut() {
  {
    // The block destroys the question dialog before the work starts. Any answer but OK leaves this
    // window open and changes nothing.
    TFormHolder<TfmQuestComp> question(CreateComponent<TfmQuestComp>(nullptr, Session, Shema));
    if (question->ShowModal() != mrOk) return;
  }
  for (cdsSelectedTarifRep->First(); !cdsSelectedTarifRep->Eof(); cdsSelectedTarifRep->Next()) {
    // Each tariff is committed on its own: if the third of five fails, the first two stay
    // committed, and the exception leaves before the totals.
    TCommitScope commit(Session);
    RebateDeskExec(Session, Shema, "SET_COMPENSATION", {cdsSelectedTarifRep->FieldByName("TarifID")->Value()});
    commit.Commit();
  }
  {
    TFormHolder<TfmCompTotal> totals(CreateComponent<TfmCompTotal>(nullptr, Session, Shema));
    totals->SetCaption(TranslateAplText(rdt::rstr_TotalCompensOnSelectedTariff));
    {
      // The wait notice lives until the end of this block, so it covers the opening of the totals
      // and is gone before their window appears.
      auto wait = ShowGIF(TranslateAplText(rdt::rstr_PleaseWait) + "\r" +
                          TranslateAplText(rdt::rstr_ExecuteTakeSeveralMinutes));
      totals->ospTotal->Open();
    }
    totals->ShowModal();
  }
  RebateDeskExec(Session, Shema, "CLEAR_COMPENSATION");
  // Reached after the totals window has closed; for a window shown modally this ends it with OK.
  ModalResult = mrOk;
}

TfmQuestComp::TfmQuestComp(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmQuestComp");
  SetCaption("Компенсация");
  lblQuestion = Designed<TLabel>(this, "lblQuestion", this);
  lblQuestion->SetCaption(TranslateAplText(rdt::rstr_CarriedCompensOnSelectedTariff));
  OkBtn->SetCaption("Провести");
}

TfmCompTotal::TfmCompTotal(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 1) {
  SetName("fmCompTotal");
  ospTotal = Designed<TOraStoredProc>(this, "ospTotal");
  // The procedure is just named here. CarryOut opens it, so that its running time falls under the
  // wait notice.
  ospTotal->SetStoredProcName("OWNER.REBATEDESK_PACK.GET_COMPENSATION_TOTAL");
  dsTotal = Designed<TDataSource>(this, "dsTotal");
  dsTotal->SetDataSet(ospTotal);
  grdTotal = Designed<TDBGrid>(this, "grdTotal", this);
  grdTotal->SetDataSource(dsTotal);
}
