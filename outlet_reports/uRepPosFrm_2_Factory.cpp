// TRepPosFrm_2: the report factory. From the report index of a run item it
// fills the temporary selections the report's procedures read, creates the
// report's module over DS_TempReport, copies the options of the report's
// page into it, gives it the group flag, title, period and current-record
// switch, and prepares it.
//
// Modules that this build of the plug-in does not carry are reported as not
// created, with their class named, and the run goes on with the next report.
#include <array>
#include <cmath>

#include "EXLClntRep.h"
#include "EXLClnt3Rep.h"
#include "EXLClntKindRep.h"
#include "EXLCreditingRep.h"
#include "EXLPOSClntTrnRep.h"
#include "uEXLOperCardReport.h"
#include "uEXLGroupPosGroupClient.h"
#include "uEXLCardTurnover.h"
#include "uEXLPOSAgentRep.h"
#include "EXLClntRep2.h"
#include "EXLPOSPostponedAddRep.h"
#include "EXLPriceRep.h"
#include "EXLServTermRep.h"
#include "EXLService.h"
#include "EXLServiceGoodRep.h"
#include "udmQuantitySalesAtPos.h"
#include "uEXLPOSActRevise.h"
#include "uEXLPOSTariffHistory.h"
#include "uEXLPOSServiceTurnoverInSchemesCut.h"
#include "uEXLTariffOfTerminal.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uRepPosFrm_2.h"

namespace {

// The module class of every report (the first of two where a page option chooses).
constexpr std::array<const char*, OutletReportCount> ModuleClasses = {
    "TEXLServiceDM",          "TEXLPrice",
    "TEXLClntTRN",            "TEXLServTerm",
    "TEXLPriceTerm",          "TEXLPosServiceTrn",
    "TEXLClnt3",              "TEXLCrediting",
    "TEXLClntKind",           "TEXLOperCardReport",
    "TEXLPOSClntTrn",         "TEXLTariffOfTerminal",
    "TEXLPOSEmitService",     "TEXLPOSPostponedAdd",
    "TEXLCreditPOS",          "TEXLServiceEmitentPOSRep",
    "TdmEXLPOSTariffHistory", "TdmPOSActRevise",
    "TdmPOSServiceTurnoverInSchemesCut", "TdmQuantitySalesAtPos",
    "TdmEXLPOSLockedEmitents", "TEXLCln2Rep",
    "TEXLPOSAgentRep",        "TEXLCardTurnover",
    "TEXLGroupPosGroupClientDM", "TEXLPOSTrnCardDM",
    "TEXLPOSEmtBalance",      "TEXLPOSClntSrvWorkline",
    "TEXLPosService",         "TAgentEXL_Rep_2",
    "TdmAgent4",              "TdmAgent5",
    "TfrmAgent_EXL_ACT_Service", "TdmAgent6",
    "TEXLPOSEmtBalanceRep2",  "TEXLPOSDicsountRep"};

// Creates a module and hands it out twice: the raw pointer for setting options of the concrete
// class, and the interface that keeps it alive. The pointer is good only while the caller holds
// Interface, so the methods below fill the interface they were passed and FormReport finally
// returns it.
template <class T>
T* NewModule(TRepPosFrm_2* Form, IEXLReportDMPtr& Interface) {
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->DS_TempReport);
  // From here the interface owns the module: an exception frees it.
  Interface = module->GetInterface();
  return module;
}

}  // namespace

// Names the class for the message of ReportNotCreated without creating anything. For the reports
// with two or more classes it repeats the choice made by FormReport and the New... methods from
// the same controls, so a change in one place has to be made in the other. An index out of range
// gives an empty name.
std::string TRepPosFrm_2::ModuleClassName(int Index) const {
  if (Index < 0 || Index >= OutletReportCount) return {};
  switch (Index) {
    case 0: return CheckBox1->Enabled() ? "TEXLServiceDM" : "TEXLServiceGood";
    case 2: {
      static const char* const classes[2][4] = {
          {"TEXLClnt", "TEXLCLNTFE", "TEXLClntTRN", "TEXLCLNTTrnFE"},
          {"TEXLClnt2", "TEXLClnt2FE", "TEXLClnt2TRN", "TEXLClnt2TRNFE"}};
      const int sort = boxSort->ItemIndex();
      if (sort != 0 && sort != 1) return {};
      // The row is the sort order and the column adds 2 for transactions and 1 for the FE240
      // split. Sort 1 with both boxes ticked gives classes[1][3], "TEXLClnt2TRNFE".
      return classes[sort][(chkShowTrn->Checked() ? 2 : 0) + (CB_FE240->Checked() ? 1 : 0)];
    }
    case 3: return CB_PriceTerminal->Checked() ? "TEXLServTermPrice" : "TEXLServTerm";
    case 4: return CB_PriceTerminalForPrices->Checked() ? "TEXLPriceTermPrice" : "TEXLPriceTerm";
    case 20: return chkTermDetalized->Checked() ? "TdmEXLPOSLockedEmitentsOnTerm" : "TdmEXLPOSLockedEmitents";
    default: return ModuleClasses[size_t(Index)];
  }
}

// --- Temporary selections ------------------------------------------------------------------------------

void TRepPosFrm_2::ClearShiftSelection() {
  // Empties the list under this key and puts nothing back. FormReport calls it for each valid
  // index before the report's own case, so the list is empty whichever report follows.
  const Variant key(opTempTable->VariableByName("C$_REP_POS_TRN_WRL_NONE").AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {key});
}

// Clears the list of the key, then (when Write) one row per picked client:
// its id, its kind (2 firm, 3 private person) and the key value at KeyPosition.
void TRepPosFrm_2::LoadClientList(const std::string& Variable, TDBItemList* List, bool Write, int KeyPosition) {
  // Variable is the name of a package variable; the key stored with the rows is that variable's
  // value, read from the server.
  const Variant key(opTempTable->VariableByName(Variable).AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {key});
  // The test comes after the clearing, so a list that is not wanted, or one set to all, ends up
  // empty instead of keeping the rows of the previous run.
  if (!Write || List->All) return;
  // KeyPosition exists because the item lists differ in where they hold the last value: report 2
  // passes 4, the other callers here pass 2.
  for (const auto& item : List->Items())
    opTempTable->ExecProc("INS_X$TEMP_CLIENT_NAME",
                          {key, item->Keys.GetElement(0), Variant(item->Keys.GetElement(1).AsInteger() == 1 ? 2 : 3),
                           item->Keys.GetElement(KeyPosition)});
}

// Reports 3, 4 and 19: the cards or clients of the page's choice ("Все" writes nothing).
void TRepPosFrm_2::LoadShiftSelection(int ReportIndex) {
  // Three reports share this code. The index picks the radio group, the package variables and the
  // item lists together, so a further report needs its own branch in each of these choices, or it
  // falls through to those of report 4.
  TRadioGroup* choice = ReportIndex == 19 ? RG3_Param_Workline : ReportIndex == 4 ? RG2_Param_Workline : RG1_Param_Workline;
  const bool daily = ReportIndex == 19;
  const char* cards = daily ? "C$_REP_POS_TRN_WRL_D_CRD"
                      : ReportIndex == 3 ? "C$_REP_POS_TRN_WRL_SRV_CRD"
                                         : "C$_REP_POS_TRN_WRL_PR_CRD";
  const char* clients = daily ? "C$_REP_POS_TRN_WRL_D_CLNT"
                        : ReportIndex == 3 ? "C$_REP_POS_TRN_WRL_SRV_CLNT"
                                           : "C$_REP_POS_TRN_WRL_PR_CLNT";
  // Neither list is touched here. The callers copy the same radio index into the module's
  // SelectType, which is how the module learns that nothing was narrowed.
  if (choice->ItemIndex() == 0) return;
  if (choice->ItemIndex() == 1) {
    TDBItemList* list = daily ? lstDailyCards() : ReportIndex == 3 ? lstShiftCards() : lstPriceShiftCards();
    const Variant key(opTempTable->VariableByName(cards).AsString());
    opTempTable->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {key});
    // Reports 3 and 4 do not get this far with All set, because GetShiftSelection refuses it
    // first. Report 19 has no such check, and for it All leaves a cleared list.
    if (list->All) return;
    for (const auto& item : list->Items())
      opTempTable->ExecProc("INS_X$TEMP_CLIENT_NAME", {key, item->Keys.GetElement(0), Variant("0")});
    return;
  }
  // Reached for a radio index other than 0 and 1, that is for the choice by clients.
  LoadClientList(clients, daily ? lstDailyClients() : ReportIndex == 3 ? lstShiftClients() : lstPriceShiftClients(), true,
                 2);
}

// --- The factory ------------------------------------------------------------------------------------------

IEXLReportDMPtr TRepPosFrm_2::FormReport(TRepCaptionItem* Item) {
  const int index = Item->ReportIndex;
  // Checked first because the index later selects the case and the class name. A refused index
  // gets a message with the item's number in front, for example "[7] " before the caption, and
  // changes no temporary selection.
  if (index < 0 || index >= OutletReportCount) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "[%d] ", Item->ItemIndex);
    ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {caption + Item->Caption}), mkConfirmation);
    return nullptr;
  }
  ClearShiftSelection();
  // MasterKind 1 means a run by outlet groups, where detail by outlet is not offered. The box on
  // the page itself is unticked, so the user sees the option gone after the run.
  if (MasterKind == 1) chkShowDetailPOS->SetChecked(false);

  // The interface owns the module and the raw pointer only configures it. Each case has to fill
  // both; on an early return or an exception, result goes out of scope and releases whatever was
  // created.
  IEXLReportDMPtr result;
  TEXLBasePOSZKRepDM* module = nullptr;
  switch (index) {
    case 0:
      // The enabled state of this box chooses between the services and the goods module, while its
      // tick is read further down as the total option. The two are separate questions put to one
      // control.
      if (CheckBox1->Enabled()) module = NewServiceReport(result);
      else module = NewServiceGoodReport(result);
      break;
    case 1: module = NewPriceReport(result); break;
    case 2:
      module = NewClientTurnoverReport(result);
      // A null here means a sort order without a module. It gets its own message and return, so
      // that it is not recorded below as a module absent from the build.
      if (!module) {
        ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {Item->Caption}), mkConfirmation);
        return nullptr;
      }
      break;
    case 3:
      // The choice is checked before the module is created and before the temporary list is
      // rewritten, so a refusal has no effect beyond its message.
      if (!GetShiftSelection(3)) return nullptr;
      module = NewShiftServiceReport(result);
      break;
    case 4:
      if (!GetShiftSelection(4)) return nullptr;
      module = NewShiftPriceReport(result);
      break;
    case 11: module = NewTerminalTariffReport(result); break;
    case 16: module = NewTariffHistoryReport(result); break;
    case 18: module = NewSchemesCutReport(result); break;
    case 17: module = NewActReviseReport(result); break;
    case 19: module = NewDailySalesReport(result); break;
    case 20: module = NewLockedEmitentsReport(result); break;
    case 6: {
      auto* m = NewModule<TEXLClnt3>(this, result);
      m->UseOwnClients = chkUseOwnClients->Checked();
      m->UseOtherClients = chkUseOtherClients->Checked();
      m->SetCalcKind(RadioGroupCalc->ItemIndex());
      module = m;
      break;
    }
    case 13: module = NewModule<TEXLPOSPostponedAdd>(this, result); break;
    case 8: module = NewClientKindReport(result); break;
    case 7: module = NewCreditingReport(result); break;
    case 14: module = NewModule<TEXLCreditPOS>(this, result); break;
    case 23: {
      auto* m = NewModule<TEXLCardTurnover>(this, result);
      m->ShowTotal = chkShowTotalSum->Checked();
      m->Sort = rgSortingBlock->ItemIndex();
      m->DetailByPOS = chkDetailByPOS->Checked();
      module = m;
      break;
    }
    case 24:
      // The groups are written before the module exists, so the list is complete by the time
      // Prepare runs at the end.
      LoadClientGroups();
      module = NewModule<TEXLGroupPosGroupClientDM>(this, result);
      break;
    case 27: {
      LoadClientNameList();
      auto* m = NewModule<TEXLPOSClntSrvWorkline>(this, result);
      m->SelectType = chbTurOvByPriceTerShftAlnEmClns->Checked() ? 3 : 2;
      module = m;
      break;
    }
    case 9: {
      auto* m = NewModule<TEXLOperCardReport>(this, result);
      m->OperCardOrder = rgOrdersOPER->ItemIndex();
      module = m;
      break;
    }
    case 10: {
      auto* m = NewModule<TEXLPOSClntTrn>(this, result);
      m->ShowCardHolder = chbCardHolder->Checked();
      m->SeparateGoodsTrn = chkUseIBSTrn2->Checked();
      module = m;
      break;
    }
    case 21: module = NewClientVATReport(result); break;
    case 22: {
      if (MasterKind != 1) {
        ShowMessageKind(CaseMessageTxt("Отчет агента строится по группам ТО", "The agent report is built by outlet groups"),
                        mkError);
        return nullptr;
      }
      double percent = 0;
      // The text is parsed with the default number format, unlike the thresholds of report 25,
      // which accept a comma or a point. Both ends are allowed: 0 and 100 pass, while 100.5, -1
      // and an empty edit are refused before a module is created.
      if (!TryStrToFloat(edAgentTurnoverPercent->Text(), percent) || percent < 0 || percent > 100) {
        ShowMessageKind(CaseMessageTxt("Процент агента должен быть числом от 0 до 100",
                                       "The agent percent must be a number from 0 to 100"),
                        mkError);
        return nullptr;
      }
      auto* m = NewModule<TEXLPOSAgentRep>(this, result);
      m->AgentPercent = percent;
      m->WithoutCompensations = chkAgentWithoutCompensations->Checked();
      m->UsePosPrice = chkAgentUsePosPrice->Checked();
      module = m;
      break;
    }
    case 35: module = NewDiscountReport(result); break;
    case 12: module = NewEmitServiceReport(result); break;
    case 28: module = NewServiceLineReport(result); break;
    case 26: module = NewEmtBalanceReport(result); break;
    case 15: module = NewServiceEmitentReport(result); break;
    case 34: module = NewEmtBalance2Report(result); break;
    case 25:
      module = NewCardTrnReport(result);
      if (!module) return nullptr;
      break;
    case 29:
      module = NewAgentForm2Report(result);
      if (!module) return nullptr;
      break;
    case 30:
      module = NewAgentForm4Report(result);
      if (!module) return nullptr;
      break;
    case 31:
      module = NewAgentForm5Report(result);
      if (!module) return nullptr;
      break;
    case 5: module = NewServiceTrnReport(result); break;
    case 32:
      module = NewAgentActReport(result);
      if (!module) return nullptr;
      break;
    case 33:
      module = NewAgent6Report(result);
      if (!module) return nullptr;
      break;
    default: break;
  }
  // Cases that have already explained their refusal returned above, so a null module here is
  // recorded as one the build does not carry.
  if (!module) {
    ReportNotCreated(*Item, ModuleClassName(index));
    return nullptr;
  }

  // These settings are common to the modules of all the cases and are applied after the page
  // options. A value a New... method gives to one of the same members would be overwritten here.
  module->ShowServiceTotal = CheckBox1->Checked();
  module->SetByGroup(MasterKind == 1);
  module->SetTitle(Item->Caption);
  module->SetPeriod(GetBeginDate(), GetEndDate());
  module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
  // The handler captures the form and writes its SaveErrorText, so the form has to outlive the
  // returned interface or at least its last save.
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  // Comes last because the options, grouping, period and error handler have to be in place before
  // the module prepares itself.
  module->Prepare();
  return result;
}

// A module this build does not carry: the run's list of reports not created
// says which, and the run goes on.
void TRepPosFrm_2::ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName) {
  AddResult(rrkNotCreated, Item,
            CaseMessageTxt("модуль отчета " + ClassName + " не входит в эту сборку OutletDesk",
                           "the report module " + ClassName + " is not part of this OutletDesk build"));
  RefusalRecorded = true;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewServiceReport(IEXLReportDMPtr& Interface) {
  // The picked clients are written only when own clients are included. With the box off the list
  // is still cleared, so an old choice does not linger under the key.
  LoadClientList("C$_REP_CLN_SRV_TURN", lstPosTurnoverClients(), chbIncSelfClients->Checked(), 2);
  auto* m = NewModule<TEXLServiceDM>(this, Interface);
  m->SortTypeClient = CheckBoxSORT_TYPE_CLIENT->Checked() ? 1 : 0;
  m->PriceTerm = CheckBoxPriceTerm->Checked();
  // An outlet's address has no meaning when the run is by outlet groups, so the tick is ignored
  // for MasterKind 1.
  m->ShowPOSAddress = chbSRVShowPOSAddress->Checked() && MasterKind != 1;
  m->IntEmitents = chbIncSelfClients->Checked();
  m->ExtEmitents = chbAnotherEmitentClients->Checked();
  m->SeparateFixPrice = chkSeparateFixPrice1->Checked();
  m->DiscontFP = chkUseDiscontFP1->Checked();
  // The group id is kept as a floating-point number. Rounding instead of cutting guards against a
  // value such as 6.9999999 turning into 6 instead of 7.
  m->EmitentGroupID = static_cast<int>(std::lround(ServiceEmitentGroupID));
  m->EmitentDetails = chkEmitentDetails->Checked();
  m->ShowCurrencyData = chkShowPOSCurrency1->Checked();
  // A disabled box can keep its tick, so Enabled is tested too and an option the user can no
  // longer change does not take effect.
  m->ShowEmptyServices = chbShowServiceWithoutTrn->Checked() && chbShowServiceWithoutTrn->Enabled();
  return m;
}

// The goods module takes the same options; it has no overall total.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewServiceGoodReport(IEXLReportDMPtr& Interface) {
  // This is the same key the services module uses. The two can share it because FormReport creates
  // one or the other, and LoadClientList clears the list before filling it.
  LoadClientList("C$_REP_CLN_SRV_TURN", lstPosTurnoverClients(), chbIncSelfClients->Checked(), 2);
  auto* m = NewModule<TEXLServiceGood>(this, Interface);
  m->SortTypeClient = CheckBoxSORT_TYPE_CLIENT->Checked() ? 1 : 0;
  m->PriceTerm = CheckBoxPriceTerm->Checked();
  m->ShowPOSAddress = chbSRVShowPOSAddress->Checked() && MasterKind != 1;
  m->IntEmitents = chbIncSelfClients->Checked();
  m->ExtEmitents = chbAnotherEmitentClients->Checked();
  m->SeparateFixPrice = chkSeparateFixPrice1->Checked();
  m->DiscontFP = chkUseDiscontFP1->Checked();
  m->EmitentGroupID = static_cast<int>(std::lround(ServiceEmitentGroupID));
  m->EmitentDetails = chkEmitentDetails->Checked();
  m->ShowCurrencyData = chkShowPOSCurrency1->Checked();
  m->ShowEmptyServices = chbShowServiceWithoutTrn->Checked() && chbShowServiceWithoutTrn->Enabled();
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewPriceReport(IEXLReportDMPtr& Interface) {
  // The same tick decides here whether the list is written and, below, whether the module includes
  // own clients, so the list and the flag cannot disagree.
  LoadClientList("C$_REP_CLN_PRICE_TURN", lstPriceClients(), chkIncludeSelfClients->Checked(), 2);
  auto* m = NewModule<TEXLPrice>(this, Interface);
  m->SetPriceTotal(CheckBoxPriceTotal->Checked());
  m->PriceTerm = CheckBoxPriceTerm_2->Checked();
  m->AmountSummary = chbAmountSummary->Checked();
  m->ShowPOSAddress = chbPriceShowPOSAddress->Checked() && MasterKind != 1;
  m->SeparateFixPrice = chkSeparateFixPrice2->Checked();
  m->DiscontFP = chkUseDiscontFP2->Checked();
  m->EmitentGroupID = static_cast<int>(std::lround(PriceEmitentGroupID));
  m->EmitentDetails = chkEmitentDetalization1->Checked();
  m->IntEmitents = chkIncludeSelfClients->Checked();
  m->ExtEmitents = chkIncludeOtherClients->Checked();
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewDailySalesReport(IEXLReportDMPtr& Interface) {
  // No check of the choice comes before this, unlike reports 3 and 4: with cards or clients chosen
  // but none picked, the list is cleared and stays empty while SelectType still says 1 or 2.
  LoadShiftSelection(19);
  auto* m = NewModule<TdmQuantitySalesAtPos>(this, Interface);
  m->ByCount = rgrpWichSales->ItemIndex() == 0;
  m->SelectType = RG3_Param_Workline->ItemIndex();
  m->DivideTerm = chkDivideTerm->Checked();
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewActReviseReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TdmPOSActRevise>(this, Interface);
  m->OnlyTotal = chbOnlyTotal->Checked();
  m->NeedAmountTotals = chbNeedAmountTotals->Checked();
  m->DirectorName = edDirector->Text();
  m->AccountantName = edMainAcc->Text();
  m->FirmReviseName = edFirmReviseName->Text();
  m->ShowTRNCount = chkShowTRNCount->Checked() ? 1 : 0;
  m->PriceTerm = chkPriceTerm->Checked();
  if (m->PriceTerm) {
    TOraStoredProc* proc = m->GetspProc();
    // The parameter list may still be empty at this point, and ParamByName needs the parameter to
    // exist. Preparing the SQL fills the list; when it already has entries they are kept.
    if (proc->Params().Count() == 0) proc->PrepareSQL();
    proc->ParamByName("P_PRICE_TERM")->SetAsFloat(1);
  }
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewTariffHistoryReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TdmEXLPOSTariffHistory>(this, Interface);
  m->IncTarif = chbIncTarif->Checked();
  m->TrmService = chkTrmService->Checked();
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewSchemesCutReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TdmPOSServiceTurnoverInSchemesCut>(this, Interface);
  m->SchemaDetail = chbSchemaTRNDetail->Checked();
  m->IsNeedCurr = chkDivideOnCurrency->Checked();
  m->PriceSeparate = chkPriceSeparate->Checked();
  m->TermPrice = chkTermPrice->Checked();
  m->OnlyAmount = chkOnlyAmount->Checked();
  m->FPTotals = chkFPTotals->Checked();
  return m;
}

// The issuers picked on the page go under "GET_POS_LOCKED_EMT" (none: all).
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewLockedEmitentsReport(IEXLReportDMPtr& Interface) {
  const Variant key("GET_POS_LOCKED_EMT");
  Pack->ExecProc("CLEAR_X$TEMP_ID", {key});
  // Rows are written only for the second radio item with a real choice. In the other cases the key
  // is left cleared, which stands for all issuers.
  if (rgrEmitents->ItemIndex() == 1 && !lstLockedEmitents()->All)
    for (const auto& item : lstLockedEmitents()->Items()) Pack->ExecProc("INS_X$TEMP_ID", {item->Keys.GetElement(0), key});
  // The variant by terminal is handled through a pointer to the plain class, so the options below
  // are set once for both.
  TdmEXLPOSLockedEmitents* m = chkTermDetalized->Checked()
                                   ? NewModule<TdmEXLPOSLockedEmitentsOnTerm>(this, Interface)
                                   : NewModule<TdmEXLPOSLockedEmitents>(this, Interface);
  m->InWorkOnly = chkTerminalState->Checked() ? 0 : 1;
  m->InOneTerm = chkOneTerminal->Checked() ? 0 : 1;
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewTerminalTariffReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLTariffOfTerminal>(this, Interface);
  m->TariffDate = dtsTariffOfTerminal->DateTime();
  m->ShowPriceBeginDate = chkDateBeginPrice->Checked();
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewDiscountReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLPOSDicsountRep>(this, Interface);
  m->ServiceDetail = chbDiscountRepSrvDivide->Checked();
  return m;
}

// Tells whether the choice on the page can be run, and shows the message itself when it cannot, so
// FormReport just returns. It reads the page and writes nothing; LoadShiftSelection does the
// writing later from the same radio group.
bool TRepPosFrm_2::GetShiftSelection(int ReportIndex) {
  const bool services = ReportIndex == 3;
  const int choice = (services ? RG1_Param_Workline : RG2_Param_Workline)->ItemIndex();
  TDBItemList* list = choice == 1   ? (services ? lstShiftCards() : lstPriceShiftCards())
                      : choice == 2 ? (services ? lstShiftClients() : lstPriceShiftClients())
                                    : nullptr;
  // A null list means neither cards nor clients were chosen and there is nothing to check.
  // Otherwise at least one item must be picked: choice 1 with an empty list, or with All still
  // set, is refused.
  if (!list || (!list->All && list->GetCount() > 0)) return true;
  const std::string what = AnsiLowerCase(TranslateAplText(choice == 1 ? rstrCards : rstrClients));
  ShowMessageKind(services ? TranslateAplText(rstr_Not_select) + " " + what + " !"
                           : Format(TranslateAplText(rstrNotSelect), {what}),
                  mkConfirmation);
  return false;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewShiftServiceReport(IEXLReportDMPtr& Interface) {
  // Runs after GetShiftSelection has accepted the choice, so for cards or clients there is at
  // least one row to write.
  LoadShiftSelection(3);
  TEXLServTerm* m = CB_PriceTerminal->Checked() ? NewModule<TEXLServTermPrice>(this, Interface)
                                                : NewModule<TEXLServTerm>(this, Interface);
  m->SelectType = RG1_Param_Workline->ItemIndex();
  return m;
}

TEXLBasePOSZKRepDM* TRepPosFrm_2::NewShiftPriceReport(IEXLReportDMPtr& Interface) {
  LoadShiftSelection(4);
  TEXLPriceTerm* m = CB_PriceTerminalForPrices->Checked() ? NewModule<TEXLPriceTermPrice>(this, Interface)
                                                          : NewModule<TEXLPriceTerm>(this, Interface);
  // Has to be the same radio group that LoadShiftSelection read for report 4, so that the module
  // looks at the list that was just filled.
  m->SelectType = RG2_Param_Workline->ItemIndex();
  return m;
}

// Report 2: the class from the sort order, transactions and the FE240
// split; nullptr for a sort order without a module.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewClientTurnoverReport(IEXLReportDMPtr& Interface) {
  const int sort = boxSort->ItemIndex();
  // Tested before the client list is written, so an unsupported sort order leaves the temporary
  // table alone. ModuleClassName makes the same test.
  if (sort != 0 && sort != 1) return nullptr;
  LoadClientList("C$_REP_CLN_TURN_LIST", lstTurnoverClients(), chkAllowIntClients1->Checked(), 4);
  const bool trn = chkShowTrn->Checked(), fe = CB_FE240->Checked();
  // The eight classes meet in this base pointer. In each inner choice one side is cast to the base
  // because two different derived pointers have no common type for the conditional operator.
  TEXLClntFamily* m = nullptr;
  if (sort == 0)
    m = trn ? (fe ? static_cast<TEXLClntFamily*>(NewModule<TEXLCLNTTrnFE>(this, Interface))
                  : NewModule<TEXLClntTRN>(this, Interface))
            : (fe ? static_cast<TEXLClntFamily*>(NewModule<TEXLCLNTFE>(this, Interface))
                  : NewModule<TEXLClnt>(this, Interface));
  else
    m = trn ? (fe ? static_cast<TEXLClntFamily*>(NewModule<TEXLClnt2TRNFE>(this, Interface))
                  : NewModule<TEXLClnt2TRN>(this, Interface))
            : (fe ? static_cast<TEXLClntFamily*>(NewModule<TEXLClnt2FE>(this, Interface))
                  : NewModule<TEXLClnt2>(this, Interface));
  // Set only for the two plain classes, with neither transactions nor the FE240 split; the others
  // keep the default of the member even if the box is ticked.
  if (!trn && !fe) m->PriceGroup = chbPriceGroup->Checked();
  m->AllowExtClients = chkAllowExtClients1->Checked();
  m->AllowIntClients = chkAllowIntClients1->Checked();
  m->ShowVAT = chkShowVAT->Checked();
  if (trn) m->ShowCardHolder = chkShowCardHolder->Checked();
  m->ShowSRVTotal = chkShowSRVTotal->Checked();
  m->TermPrice = chkTurnoverByClientTermPrice->Checked();
  // Tests MasterKind again although FormReport has already unticked the box for groups, so the
  // method is right by itself as well.
  m->ShowDetailPOS = MasterKind != 1 && chkShowDetailPOS->Checked();
  return m;
}

// Report 21: the own clients picked go under the key the module is given.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewClientVATReport(IEXLReportDMPtr& Interface) {
  // With own clients switched off the list is cleared and not refilled, and the OwnClients flag
  // below is then false as well.
  LoadClientList("C$_REP_CLIENTS_WITH_NDS", lstVATClients(), chkAllowIntClients2->Checked(), 2);
  auto* m = NewModule<TEXLCln2Rep>(this, Interface);
  m->OtherClients = chkAllowExtClients2->Checked();
  m->OwnClients = chkAllowIntClients2->Checked();
  // Read from the same package variable LoadClientList used. If one of the two names changes, the
  // module looks under a key nobody has filled.
  m->SelectionKey = opTempTable->VariableByName("C$_REP_CLIENTS_WITH_NDS").AsString();
  m->SeparateFixPrice = chkSeparateFixPrice18->Checked();
  return m;
}

// Report 8: the picked client groups are lent only with "chkShowGroup"
// ticked and a group shown on its panel.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewClientKindReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLClntKind>(this, Interface);
  m->ShowSumprice = CheckBoxShowSumprice->Checked();
  // The module receives pointers to the form's own lists, not rows in a temporary table, so the
  // lists have to stay alive and unchanged while it uses them. The text on the panel decides
  // whether a list is passed; with the box off neither is.
  if (chkShowGroup->Checked()) {
    if (!edpGroupFirm->Edit->Text().empty()) m->FirmGroups = lstGroupFirm();
    if (!edpGroupPerson->Edit->Text().empty()) m->PersonGroups = lstGroupPerson();
  }
  m->KindTotals = chkSplitBalance->Checked();
  return m;
}

// Report 7: the operation kinds as four flags, card top-ups first.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewCreditingReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLCrediting>(this, Interface);
  std::string kinds = "0000";
  // The position in this array is the position of the flag, and it does not follow the numbers in
  // the names. With chTrn15 and chTrn17 ticked the result is "1010"; reordering the array would
  // change the meaning of the string.
  const TCheckBox* boxes[] = {chTrn15, chTrn18, chTrn17, chTrn19};
  for (size_t i = 0; i < 4; ++i)
    if (boxes[i]->Checked()) kinds[i] = '1';
  m->TrnKinds = kinds;
  m->CreditOrder = rgOrdersCREDIT->ItemIndex();
  m->ShowEmission = chbEmission->Checked();
  m->OwnFilialCards = rgServCard->ItemIndex();
  m->ShowPosAddress = chShowPOSAdress->Checked();
  m->SetGroupBy(rgrGroup->ItemIndex());
  return m;
}

// Report 24: the picked client groups as (id, kind), or every group when
// none is picked.
void TRepPosFrm_2::LoadClientGroups() {
  // Every run starts from an empty list, since both branches below only insert rows.
  const Variant key(opTempTable->VariableByName("C$_REP_GROUP_CLIENT").AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {key});
  TDBItemList* groups = lstClientGroups();
  // All three signs of a real choice are needed: the list not set to all, at least one item in it,
  // and a panel text other than the word for all in the current language. If one fails, the rows
  // come from the query.
  if (!groups->All && groups->GetCount() > 0 && edpClientGroupFull->Edit->Text() != TranslateAplText(rstrAll)) {
    for (const auto& item : groups->Items())
      opTempTable->ExecProc("INS_X$TEMP_SECONDARY_ID", {key, item->Keys.GetElement(0), item->Keys.GetElement(1)});
    return;
  }
  // Closed first so that opening runs the query again and the groups are current, even if the
  // dataset was left open. Unlike the lists where no rows stand for all, this one spells out each
  // group the query returns.
  oquGroup->Close();
  oquGroup->Open();
  for (oquGroup->First(); !oquGroup->Eof(); oquGroup->Next())
    opTempTable->ExecProc("INS_X$TEMP_SECONDARY_ID",
                          {key, oquGroup->FieldByName("ID")->Value(), oquGroup->FieldByName("WHO")->Value()});
  oquGroup->Close();
}

// Report 27: the picked clients by kind (2 firms, 3 private persons) and name.
void TRepPosFrm_2::LoadClientNameList() {
  // The key is a literal here, not the value of a package variable as in the other client lists,
  // so it has to match the text the report looks for.
  const Variant key("REP_POS_TRN_WRLPR_CL");
  opTempTable->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {key});
  TDBItemList* clients = lstShiftClients27();
  // With all clients chosen the list stays empty, because the clearing has already been done. The
  // SelectType that FormReport gives the module comes from a separate check box and does not
  // depend on this choice.
  if (clients->All) return;
  for (const auto& item : clients->Items())
    opTempTable->ExecProc("INS_X$TEMP_CLIENT_NAME", {key, Variant(item->Keys.GetElement(1).AsInteger() == 1 ? 2 : 3),
                                                     item->Keys.GetElement(5)});
}
