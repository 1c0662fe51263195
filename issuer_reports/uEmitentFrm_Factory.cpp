// TEmitentFrm: the report factory. From the report index of a run item it
// fills the temporary selection tables the report's procedure reads,
// creates the report's module over the window's report data set, copies the
// options of the report's page into it, gives it the group flag, title,
// period and online type, and prepares it.
//
// Modules this build does not carry are reported as not created, with their
// class named, and the run goes on with the next report.
#include <array>

#include "EXLEmitStatBlnsRep.h"
#include "EXLEmitentClientBalanceReport.h"
#include "EXLEmitentFamily.h"
#include "EXLEmitentServiceReport.h"
#include "EXLEmitentTrnReport.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "udmEmitentRevisesClosingLetter.h"
#include "uEmitentFrm.h"

namespace {

// Indexed by report index, in the same order as the cases of FormReport's switch. It serves the
// refusal text alone: a misplaced row would leave the reports working but name the wrong class to
// the operator.
constexpr std::array<const char*, EmitentReportCount> ModuleClasses = {
    "TEXLEmitentServiceReportDM", "TEXLEmitentPriceReportDM",     "TEXLEmitentTrnReportDM",
    "TEXLEmitentPosGrpReportDM",  "TEXLEmitGrpPOSServRep",        "TEXLEmitentSale",
    "TEXLEmitTrn",                "TEXLEmitentClientBalanceReport", "TdmEXLEmitAllowedPosRep",
    "TdmEmitentRevisesClosingLetter", "TEXLEmitentPosReportDM",   "TEXLEmitStatClntBlnsRepDM",
    "TEXLEmitStatBlnsRepDM"};

// The typed pointer is returned so that the caller can set options which T alone has, while
// ownership leaves through Interface. The pointer is good just as long as that interface is held,
// so it must not be kept beyond it.
template <class T>
T* NewModule(TEmitentFrm* Form, IEXLReportDMPtr& Interface) {
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->DS_TempReport);
  Interface = module->GetInterface();  // from here the interface owns the module
  return module;
}

}  // namespace

// Three report indexes have selections to write: 7, 10 and 11; for the others no table is touched.
// Each key is cleared before its rows go in, so rows of an earlier run under the same key cannot
// mix with the new ones.
void TEmitentFrm::FillReportSelections(int Index) {
  // Reads a key from a variable of the database package, so that the rows are filed under the
  // value held there and not under a copy of it in this code.
  auto key = [this](const char* Variable) { return Variant(opTemp_Tbls->VariableByName(Variable).AsString()); };
  if (Index == 7) {
    const Variant clients = key("C$_REP_EMT_CLN_BLNC");
    opTemp_Tbls->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {clients});
    // The items decide here, not the All flag: with no client picked, one server call fills the
    // table instead of row-by-row inserts.
    if (!FClients->Items().empty()) {
      // The third argument is derived from Keys[1]: 1 is stored as 2, any other value as 3, so a
      // client whose Keys[1] is 0 gets 3.
      for (const auto& item : FClients->Items())
        opTemp_Tbls->ExecProc("INS_X$TEMP_CLIENT_NAME",
                              {clients, item->Keys[0], Variant(item->Keys[1].AsInteger() == 1 ? 2 : 3), item->Keys[5]});
    } else {
      opTemp_Tbls->ExecProc("FILL_X$TEMP_CLIENT_NAME", {clients, Variant(1)});
    }
    const Variant services("REP_EMITENT_SRV_LIST");
    opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {services});
    // An empty service list counts as all services, unlike the outlets of report 10 below. The
    // query is closed and opened again so that the rows are read afresh on each run.
    if (FServices->All || FServices->Items().empty()) {
      oquSrvList->Close();
      oquSrvList->Open();
      for (oquSrvList->First(); !oquSrvList->Eof(); oquSrvList->Next())
        opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {services, oquSrvList->FieldByName("ID")->Value()});
    } else {
      for (const auto& item : FServices->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {services, item->Keys[0]});
    }
  }
  if (Index == 10) {
    const Variant type = key("C$_REP_EMT_POS");
    opTemp_Tbls->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {type});
    // Here the All flag alone expands to the full outlet list. An empty list with All false leaves
    // the key cleared and without rows, which is why the delete handler of edpPOS sets All again.
    if (FPOS->All) {
      oquPOSList->Close();
      oquPOSList->Open();
      for (oquPOSList->First(); !oquPOSList->Eof(); oquPOSList->Next())
        opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID",
                              {type, oquPOSList->FieldByName("ID")->Value(), oquPOSList->FieldByName("SID")->Value()});
    } else {
      for (const auto& item : FPOS->Items())
        opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {type, item->Keys[0], item->Keys[2]});
    }
  }
  if (Index == 11) {
    const Variant groups("REP_GR_CLN_STAT");
    opTemp_Tbls->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {groups});
    // No group rows are written when all groups are meant. The panel's text is compared as well
    // because its delete handler empties the list and shows the "all" text without setting All
    // itself.
    if (!FClientGroups->All && edpClientGroupFull->Edit->Text() != TDBItemList::GetAllText())
      for (const auto& item : FClientGroups->Items())
        opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {groups, item->Keys[0], item->Keys[1]});
    // The same check box goes to the module as ExcludeOutlets in FormReport, so the rows and the
    // option have to stay tied to one control. While it is clear, this key is not touched.
    if (chkDeletePOS->Checked()) {
      const Variant outlets("REP_GR_CLN_STAT_TO_D");
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {outlets});
      if (!FDeletionPOS->All)
        for (const auto& item : FDeletionPOS->Items())
          opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {outlets, item->Keys[0], item->Keys[2]});
    }
  }
}

// Null comes back in two ways. An index outside 0 to 12 is answered with a message box and leaves
// RefusalRecorded alone; an index without a module is entered in the results and sets it.
// Otherwise the caller gets a prepared report.
IEXLReportDMPtr TEmitentFrm::FormReport(TRepCaptionItem* Item) {
  const int index = Item->ReportIndex;
  if (index < 0 || index >= EmitentReportCount) {
    ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {Item->Caption}), mkConfirmation);
    return nullptr;
  }
  // Done before the module exists, so the rows are in place whenever its procedure comes to read
  // them.
  FillReportSelections(index);
  IEXLReportDMPtr result;
  // Does not own anything: result does. Each case sets its own options through a typed pointer and
  // then hands the module up to this base pointer for the settings common to all reports.
  TEXLBaseEmitentReportDM* module = nullptr;
  switch (index) {
    case 0: {
      auto* m = NewModule<TEXLEmitentServiceReportDM>(this, result);
      m->DetailByCards = CheckBoxDetailCard->Checked();
      m->DistinguishFilials = CheckBoxDiffFilial->Checked();
      m->TotalByServices = chbServiceSummary->Checked();
      m->TotalsOfQuantity = chkTotalAmount->Checked();
      m->ShowCostWithoutDiscount = chShowPriceWithoutDiscont_EmService->Checked();
      module = m;
      break;
    }
    case 1: {
      auto* m = NewModule<TEXLEmitentPriceReportDM>(this, result);
      // The flag shared with report 3, kept by CheckBoxDetailCardsClick. Reports 0 and 10 read the
      // box on their own page instead.
      m->DetailByCards = FDetailCards;
      m->AveragePrice = CheckBoxAveragePrice->Checked();
      module = m;
      break;
    }
    case 2: {
      TEXLEmitentTrnReportDM* m = nullptr;
      // The chosen sorting selects the class, not an option: item 1 and item 2 have their own
      // modules, and item 0 or no selection (-1) falls to the base one. All three accept the
      // options set below through the base pointer.
      switch (RadioGroupSort->ItemIndex()) {
        case 1: m = NewModule<TEXLEmitTrnServicePOS>(this, result); break;
        case 2: m = NewModule<TEXLEmitTrnService>(this, result); break;
        default: m = NewModule<TEXLEmitentTrnReportDM>(this, result); break;
      }
      m->ShowClients = chbShowClients->Checked();
      m->TotalsOfQuantity = chkAmountTotals->Checked();
      m->ShowCostWithoutDiscount = chShowPriceWithoutDiscont_EmPrice->Checked();
      // Sorting 0 names column I, sortings 1 and 2 name column H; the letter has to follow the
      // module class chosen above.
      m->AutoFitColumn = RadioGroupSort->ItemIndex() == 0 ? "I" : "H";
      m->DoAutoFitColumn = true;
      module = m;
      break;
    }
    case 3: {
      auto* m = NewModule<TEXLEmitentPosGrpReportDM>(this, result);
      m->DetailByCards = FDetailCards;
      m->POSGroupList = EditPanelGrPos->Edit->Text();
      m->DivideByPrice = chkDivideByPrice->Checked();
      module = m;
      break;
    }
    case 4: {
      auto* m = NewModule<TEXLEmitGrpPOSServRep>(this, result);
      m->POSGroupList = EditPanelGrpPOS->Edit->Text();
      m->AutoFitColumn = "H";
      m->DoAutoFitColumn = true;
      module = m;
      break;
    }
    case 5: {
      auto* m = NewModule<TEXLEmitentSale>(this, result);
      m->WithoutOutletDiscount = chbShowDeltaSum->Checked();
      m->TotalByServices = chbTotalByService->Checked();
      module = m;
      break;
    }
    case 6: {
      auto* m = NewModule<TEXLEmitTrn>(this, result);
      m->AutoFitColumn = "I";
      m->DoAutoFitColumn = true;
      module = m;
      break;
    }
    case 7: {
      auto* m = NewModule<TEXLEmitentClientBalanceReport>(this, result);
      m->CalcKind = RadioGroupCalc->ItemIndex();
      m->TotalsOnly = chbTotalsOnly->Checked();
      m->OnTerminalPrice = chkOnTerminalPrice->Checked() ? 1 : 0;
      module = m;
      break;
    }
    case 8: module = NewModule<TdmEXLEmitAllowedPosRep>(this, result); break;
    case 9: module = NewModule<TdmEmitentRevisesClosingLetter>(this, result); break;
    case 10: {
      auto* m = NewModule<TEXLEmitentPosReportDM>(this, result);
      m->DetailByCards = chkDetailCard->Checked();
      module = m;
      break;
    }
    case 11: {
      auto* m = NewModule<TEXLEmitStatClntBlnsRepDM>(this, result);
      m->ExcludeOutlets = chkDeletePOS->Checked();
      module = m;
      break;
    }
    case 12: module = NewModule<TEXLEmitStatBlnsRepDM>(this, result); break;
    default: break;
  }
  // Still null when an index inside the range has no case above, for example after a 14th report
  // is added to the table without one. The text takes its class name from ModuleClasses, so that
  // array has to grow together with the switch.
  if (!module) {
    AddResult(rrkNotCreated, *Item,
              CaseMessageTxt("модуль отчета " + std::string(ModuleClasses[size_t(index)]) +
                                 " не входит в эту сборку IssuerDesk",
                             "the report module " + std::string(ModuleClasses[size_t(index)]) +
                                 " is not part of this IssuerDesk build"));
    RefusalRecorded = true;
    return nullptr;
  }
  // The common settings follow the report's own options and come before Prepare, so that Prepare
  // finds the complete set.
  module->SetByGroup(FByGroup);
  module->SetTitle(Item->Caption);
  module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
  // Report 8 has no period. The parameter pages hide the period for the same index through
  // NoPeriodReport, so the two numbers have to change together.
  if (index != 8) module->SetPeriod(GetBeginDate(), GetEndDate());
  module->OnlineTrnType = rgOnlineTrnType->ItemIndex();
  // The handler captures the window and writes into its SaveErrorText, so the window must outlive
  // any save made through this interface.
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  module->Prepare();
  return result;
}
