// TCards: the report factory and the choice of a report's parameter page.
// From the report index of a run item it creates the report's module over
// the window's report data set, copies the options of the report's page,
// gives it the card-groups flag, the period, the act flag, the title and the
// current-record switch, and prepares it.
//
// Modules this build of the plug-in does not carry are reported as not
// created, with their class named, and the run goes on with the next report.
#include <array>

#include "EXLCardBalanceReport.h"
#include "EXLCardHistoryReport.h"
#include "EXLCardOperationReport.h"
#include "EXLCardPosReport.h"
#include "EXLCardPriceReport.h"
#include "EXLCardServiceReport.h"
#include "EXLCardTrnReport.h"
#include "EXLCardWalletReport.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAcceptanceReport.h"
#include "uAcceptanceReport2.h"
#include "uAcceptanceReportRFID.h"
#include "udmAcceptanceCardReport.h"
#include "udmAcceptanceReport6.h"
#include "udmEXLPINCardReport.h"
#include "uCardMonthTurnoverServices.h"
#include "uEXLCardsPurses.h"
#include "uEXLCardOnlineParams.h"
#include "uEXLCardParams.h"
#include "uEXLCardStatByClient.h"
#include "CurrEdit.h"
#include "uComFunctions.h"
#include "uPlasticDesk.h"

namespace {

// FormReport needs this index by name because it fills the service list before its switch. It has
// to stay equal to the row of TdmCardMonthTurnoverServices below and to case 18 of the switches.
constexpr int MonthTurnoverReport = 18;

// Indexed by report, and used only to name the class when a module was not created. A surplus name
// would not compile, but a missing one would leave a null pointer at the end, from which
// FormReport could not build its string, so the table must grow together with CardReportCount.
constexpr std::array<const char*, CardReportCount> ModuleClasses = {
    "TEXLCardWalletReportDM",     "TEXLCardHistoryReportDM",      "TEXLCardServiceReportDM",
    "TEXLCardPriceReportDM",      "TEXLCardPosReportDM",          "TEXLCardTrnReportDM",
    "TEXLCardOperationReportDM",  "TEXLCardBalanceReportDM",      "TdmAcceptanceReport",
    "TdmAcceptanceReport2",       "TdmAcceptanceReport3",         "TdmAcceptanceReport4",
    "TdmAcceptanceReport5",       "TdmAcceptanceReport6",         "TdmAcceptanceCardReport",
    "TEXLDepositReceptionCardDM", "TdmBonusOfCard",               "TdmCardsPurses",
    "TdmCardMonthTurnoverServices", "TdmEXLCardStatByClient",     "TEXLCardServiceReport2DM",
    "TdmEXLNoRealizeCardRest",    "TdmEXLCardCostReport",         "TdmEXLCardOperation2Report",
    "TdmEXLPINCardReport",        "TEXLReturnTransactionsDM",     "TEXLCardOnlineParams",
    "TdmAcceptanceCardReport2",   "TEXLCardParams",               "TdmAcceptanceReportRFID",
    "TAcceptanceReportD"};

// The parameter page of every report (nullptr: the page without parameters).
TTabSheet* PageOf(const TCards& W, int Index) {
  // Reports 16, 17, 20, 21 and 22 have no case and fall to nullptr, which SetParamPage turns into
  // TabSheet3. The pages are the window's members, among them those filled in by CreateActPages,
  // so the pointers are only good after the pages are built.
  switch (Index) {
    case 0: return W.TabSheet18;
    case 1: return W.TabSheet11;
    case 2: return W.TabSheet12;
    case 3: return W.TabSheet29;
    case 4: return W.TabSheet13;
    case 5: return W.TabSheet4;
    case 6: return W.TabSheet27;
    case 7: return W.TabSheet21;
    case 8: return W.TabSheet14;
    case 9: return W.TabSheet15;
    case 10: return W.TabSheet16;
    case 11: return W.TabSheet19;
    case 12: return W.TabSheet20;
    case 13: return W.TabSheet23;
    case 14: return W.TabSheet17;
    case 15: return W.tsDepositReceptionCards;
    case 18: return W.TabSheet8;
    case 19: return W.TabSheet9;
    case 23: return W.TabSheet22;
    case 25: return W.tsReturnTransaction;
    case 24: return W.TabSheet28;
    case 26: return W.TabSheet24;
    case 27: return W.TabSheet25;
    case 28: return W.TabSheet26;
    case 29: return W.tsActWithRFID;
    case 30: return W.ts1;
    default: return nullptr;
  }
}

// Lists the reports that hide the period, so an index left out shows it: 7 gives true, 8 gives
// false, and a newly added report shows its period until it is listed here.
bool PeriodShown(int Index) {
  for (int i : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 24, 26, 27, 28, 29, 30})
    if (i == Index) return false;
  return true;
}

// -1 for a radio group the window hides (the centre is not online).
int ShownIndex(const TRadioGroup* Group) { return Group->Visible() ? Group->ItemIndex() : -1; }

// Gives the caller two handles on one object: the typed pointer, for setting options that belong
// to T, and the interface, which keeps the object alive. The pointer is good only as long as
// Interface still holds the module, so it must not be stored beyond that.
template <class T>
T* NewModule(TCards* Form, IEXLReportDMPtr& Interface) {
  // The module is created over DS_TempReport, the same data set for each report, with the window's
  // session and schema.
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->DS_TempReport);
  Interface = module->GetInterface();  // from here the interface owns the module
  return module;
}

}  // namespace

void TCards::SetParamPage(int Index) {
  // An index outside the table changes nothing: the page and the period shown before stay as they
  // are.
  if (Index < 0 || Index >= CardReportCount) return;
  SetPeriodVisible(PeriodShown(Index));
  TTabSheet* page = PageOf(*this, Index);
  ParamPageControl->SetActivePage(page ? page : TabSheet3);
}

// Adds a result line in place of a report. The message is given in Russian and in English, and
// CaseMessageTxt picks the text.
void TCards::ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName) {
  AddResult(rrkNotCreated, Item,
            CaseMessageTxt("модуль отчета " + ClassName + " не входит в эту сборку PlasticDesk",
                           "the report module " + ClassName + " is not part of this PlasticDesk build"));
  // Tells the rest of the window that the refusal already has its result line, as FormReport
  // itself returns only a null pointer.
  RefusalRecorded = true;
}

// The chosen services of the monthly turnover (every service for "all").
void TCards::FillMonthServices() {
  // The key marks this list's rows in the temporary table. Clearing the rows under it comes first,
  // or services from an earlier run would stay in the list beside the new ones.
  const Variant key(opTemp_Tbls->VariableByName("C$_REP_MONTH_TURNOVER_SRV_LIST").AsString());
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {key});
  if (FServices->All) {
    // Closing and opening again runs the query afresh, so the loop sees the present services and
    // not those read at an earlier opening.
    oquSrvList->Close();
    oquSrvList->Open();
    for (oquSrvList->First(); !oquSrvList->Eof(); oquSrvList->Next())
      opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, oquSrvList->FieldByName("ID")->Value()});
    return;
  }
  // Only the first key of each chosen item is stored, the counterpart of the ID field above. With
  // nothing chosen the loop adds no row and the list stays empty after the clearing.
  for (const auto& item : FServices->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, item->Keys[0]});
}

// Works in three steps: the switch creates the module and copies the options of its page, the
// common tail sets what all reports share, and Prepare comes last. The caller receives the
// prepared report, or null when there is none. Options are read from the controls at this moment,
// so later changes on the page do not reach a report already formed.
IEXLReportDMPtr TCards::FormReport(TRepCaptionItem* Item) {
  const int index = Item->ReportIndex;
  // A bad index returns null without a result line; only the check after the switch records a
  // refusal.
  if (index < 0 || index >= CardReportCount) return nullptr;
  // The list has to be filled before the module is prepared. Without the detail box the table is
  // left untouched.
  if (index == MonthTurnoverReport && chbDetailServices->Checked()) FillMonthServices();

  IEXLReportDMPtr result;
  // Points at the same object as result, seen through the base class. Each case sets it last,
  // after the options that need the module's own type; if it is still null after the switch, no
  // report was made.
  TEXLBaseCardReportDM* module = nullptr;
  std::string className = ModuleClasses[static_cast<size_t>(index)];
  switch (index) {
    case 0:
      // One report index, two modules: the box decides which class is created, and both take the
      // same bonus purse option.
      if (chkRollAround->Checked()) {
        auto* m = NewModule<TEXLCardRollAroundReportDM>(this, result);
        m->ShowBonusPurse = chbShowBonusPurse->Checked();
        module = m;
      } else {
        auto* m = NewModule<TEXLCardWalletReportDM>(this, result);
        m->ShowBonusPurse = chbShowBonusPurse->Checked();
        module = m;
      }
      break;
    case 1: {
      auto* m = NewModule<TEXLCardHistoryReportDM>(this, result);
      m->OnlyCurrentState = chkOnlyCurrentState4->Checked() ? 1 : 0;
      m->ShowReason = chbCardsHistoryShowReason->Checked();
      module = m;
      break;
    }
    case 2: {
      auto* m = NewModule<TEXLCardServiceReportDM>(this, result);
      m->TotalsByServices = chbTotalSRV->Checked();
      // Enabled() is tested too, so a tick left on a disabled box does not count. The same pairing
      // guards the card group options of reports 3 and 5.
      m->DivideByCardGroups = chkDivideGroupCard->Enabled() && chkDivideGroupCard->Checked();
      m->ShowCardClient = chkShowCardClient->Checked();
      m->ShowImportID = chkShowImpID->Checked();
      module = m;
      break;
    }
    case 3: {
      auto* m = NewModule<TEXLCardPriceReportDM>(this, result);
      m->SetGroupTotals(chkCardGroupTotals->Enabled() && chkCardGroupTotals->Checked());
      m->SetReportTotals(chkReportTotals->Checked());
      module = m;
      break;
    }
    case 5: {
      auto* m = NewModule<TEXLCardTrnReportDM>(this, result);
      m->SetSortOrder(RadioGroup2->ItemIndex());
      m->SeparateFixPrice = chkAllocateFixPrice4->Checked();
      m->DivideByCardGroups = chkGroupingGroupCard4->Checked() && chkGroupingGroupCard4->Enabled();
      m->HolderHistory = chkHolder_history->Checked();
      m->ShowPOSAddress = chkisPOS_adress->Checked();
      m->TotalsByServices = chbTotalSRV5->Checked();
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType3);
      module = m;
      break;
    }
    case 4: {
      auto* m = NewModule<TEXLCardPosReportDM>(this, result);
      m->SetSortOrder(RadioGroup1->ItemIndex());
      m->TotalsByServices = chbPOSTurnoverShowSRVTotals->Checked();
      module = m;
      break;
    }
    case 6: {
      auto* m = NewModule<TEXLCardOperationReportDM>(this, result);
      m->OnlyRealizedOp = chkOnlyRealizedOP->Checked();
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType2);
      module = m;
      break;
    }
    case 7: {
      auto* m = NewModule<TEXLCardBalanceReportDM>(this, result);
      m->ShowOP = chbShowOP->Checked();
      m->ShowOS = chkShowOS->Checked();
      module = m;
      break;
    }
    case 9: {
      auto* m = NewModule<TdmAcceptanceReport2>(this, result);
      m->ShowCardsCount = Part<TCheckBox>("chkCardsCount")->Checked() ? 1 : 0;
      m->ShowLimitKind = Part<TCheckBox>("chkShowLimitKind2")->Checked();
      m->ShowRemainder = Part<TCheckBox>("chkShowRemainder")->Checked();
      m->ShowTotalRemainder = Part<TCheckBox>("chkShowTotalRemainder")->Checked();
      // One check box drives both signatures, so the client's and the issuer's sides are printed
      // together or not at all as far as these flags go.
      m->UseClientSign = m->UseEmitentSign = Part<TCheckBox>("chbAct2Sign")->Checked();
      m->ClientSignPerson = Part<TEdit>("edAct2ClientName")->Text();
      m->ClientSignPosition = Part<TEdit>("edAct2ClientPosition")->Text();
      m->EmitentSignPerson = Part<TEdit>("edAct2EmitentName")->Text();
      m->EmitentSignPosition = Part<TEdit>("edAct2EmitentPosition")->Text();
      m->ShortName = Part<TCheckBox>("chkShortName")->Checked() ? 1 : 0;
      m->ProxyNum = Part<TEdit>("edProxiNum")->Text();
      // Date() passes the day without a time, even if the picker holds one.
      m->ProxyDate = Part<TDateTimePicker>("dtpProxiDate")->Date();
      m->ProxyDelivered = Part<TEdit>("edDelivered")->Text();
      m->ShowDetails = Part<TCheckBox>("chkShowDetails")->Checked();
      m->PurseDetails = Part<TCheckBox>("chkPurseDetails")->Checked();
      m->IsOnline = IsOnline();
      module = m;
      break;
    }
    case 8:
    case 10:
    case 11:
    case 12: {
      // Turns the report index into the act number used in the control names: 8 gives 1, 10 gives
      // 3, 11 gives 4 and 12 gives 5. Act 2, index 9, has its own case because of its proxy and
      // purse options.
      const int n = index == 8 ? 1 : index - 7;
      TdmAcceptanceReport* m = nullptr;
      if (index == 8) {
        m = NewModule<TdmAcceptanceReport>(this, result);
      } else if (index == 10) {
        // The typed pointer act is needed only for the fields special to this act. Afterwards m
        // carries on, so the sign block is copied once for all four.
        auto* act = NewModule<TdmAcceptanceReport3>(this, result);
        act->CardPrice = Part<TCurrencyEdit>("nedCartPrice")->Value();
        m = act;
      } else if (index == 11) {
        auto* act = NewModule<TdmAcceptanceReport4>(this, result);
        act->ShowCardsCount = Part<TCheckBox>("chkCardsCount4")->Checked() ? 1 : 0;
        act->IsOnline = IsOnline();
        m = act;
      } else {
        auto* act = NewModule<TdmAcceptanceReport5>(this, result);
        act->ClientNameInHeader = Part<TCheckBox>("chbPutIntoHeaderClientName")->Checked();
        m = act;
      }
      // Act 4 is left out because its page has no limit box; asking Part for chkShowLimitKind4
      // would trip its assertion.
      if (index != 11) m->ShowLimitKind = Part<TCheckBox>("chkShowLimitKind" + IntToStr(n))->Checked();
      const std::string k = IntToStr(n);
      m->UseClientSign = m->UseEmitentSign = Part<TCheckBox>("chbAct" + k + "Sign")->Checked();
      m->ClientSignPerson = Part<TEdit>("edAct" + k + "ClientName")->Text();
      m->ClientSignPosition = Part<TEdit>("edAct" + k + "ClientPosition")->Text();
      m->EmitentSignPerson = Part<TEdit>("edAct" + k + "EmitentName")->Text();
      m->EmitentSignPosition = Part<TEdit>("edAct" + k + "EmitentPosition")->Text();
      module = m;
      break;
    }
    case 13: {
      auto* m = NewModule<TdmAcceptanceReport6>(this, result);
      m->SetOutputMode(ReportSettings1->RepMode());
      // The caption doubles as the file name, so it first passes through both correcting
      // functions; the extension is added after them and stays as written.
      m->SetActFileName(CorrectFileNameOfPath(CorrectFileName(Item->Caption, false)) + ".xlsx");
      m->SetGoodsInvoiceNum(Part<TEdit>("edGoodsInvoiceNum")->Text());
      m->SetGoodsInvoiceDate(Part<TDateTimePicker>("dtpgbGoodsInvoiceDate")->DateTime());
      m->SetJournalComment(Part<TMemo>("memCommentAct6")->Text());
      // Act 6 has no check box for its signing group, so both signatures are always requested.
      m->UseClientSign = m->UseEmitentSign = true;
      m->ClientSignPerson = Part<TEdit>("edAct6ClientName")->Text();
      m->ClientSignPosition = Part<TEdit>("edAct6ClientPosition")->Text();
      // Read from the panel's inner edit, where ShowEmployees has put the chosen names joined by
      // commas.
      m->EmitentSignPerson = Part<TEditPanel>("edpnlAct6EmployeeName")->Edit->Text();
      m->EmitentSignPosition = Part<TEdit>("edAct6EmitentPosition")->Text();
      module = m;
      break;
    }
    case 24: {
      auto* m = NewModule<TdmEXLPINCardReport>(this, result);
      const bool settable = Part<TCheckBox>("chbSettTempl")->Checked();
      m->SetSettableTemplate(settable);
      m->RowUp = Part<TSpinEdit>("speRowUp")->Value();
      // SettableTemplateRule disables these boxes but keeps their ticks, and two of them start
      // ticked. Without the test of settable, the graphic number and the PIN would still be
      // requested when the template is off. RowUp above is passed on in either case.
      m->ShowFirmName = settable && Part<TCheckBox>("chbShow_NameFirm")->Checked();
      m->ShowClientName = settable && Part<TCheckBox>("chbShow_NameClient")->Checked();
      m->ShowGraphNumber = settable && Part<TCheckBox>("chbShow_GrNumb")->Checked();
      m->ShowPIN = settable && Part<TCheckBox>("chbShow_PIN")->Checked();
      m->ShowOnlinePIN = settable && Part<TCheckBox>("chbShow_PINOnline")->Checked();
      module = m;
      break;
    }
    case 29: {
      auto* m = NewModule<TdmAcceptanceReportRFID>(this, result);
      m->ShowPinProtect = Part<TCheckBox>("chkShowPINActRFID")->Checked();
      m->ShowRFIDFlag = Part<TCheckBox>("chkShowRFIDFlag")->Checked();
      m->ShowRFIDTimeRestrict = Part<TCheckBox>("chkShowRFIDTimeRestrict")->Checked();
      // The sign controls of the RFID act bear the number 7, not one worked out from index 29.
      m->UseClientSign = m->UseEmitentSign = Part<TCheckBox>("chbAct7Sign")->Checked();
      m->ClientSignPerson = Part<TEdit>("edAct7ClientName")->Text();
      m->ClientSignPosition = Part<TEdit>("edAct7ClientPosition")->Text();
      m->EmitentSignPerson = Part<TEdit>("edAct7EmitentName")->Text();
      m->EmitentSignPosition = Part<TEdit>("edAct7EmitentPosition")->Text();
      module = m;
      break;
    }
    case 26: {
      auto* m = NewModule<TEXLCardOnlineParams>(this, result);
      m->ShowLimitOnlySrv = chkShowLimitOnlySrv->Checked();
      m->ShowLimitCard = chkShowLimitCard->Checked();
      m->ShowInactiveSrv = chkShowInactiveSrv->Checked();
      module = m;
      break;
    }
    case 14:
    case 15:
    case 27:
    case 30: {
      // The four reports share this base class, so each branch creates its own module and then
      // fills common fields through m. A field that a branch does not set keeps the value the
      // module gave it.
      TdmAcceptanceCardReport* m = nullptr;
      auto date = [this](const char* Name) { return Part<TDateTimePicker>(Name)->Date(); };
      auto text = [this](const char* Name) { return Part<TEdit>(Name)->Text(); };
      // The module takes the cost as text, so the number is formatted here.
      auto cost = [this](const char* Name) { return Format("%f", {Variant(Part<TCurrencyEdit>(Name)->Value())}); };
      if (index == 14) {
        m = NewModule<TdmAcceptanceCardReport>(this, result);
        m->PaymentEnabled = Part<TCheckBox>("chkPaymenEnabled")->Checked();
        m->SystemName = text("edSystemName");
        m->Comment = Part<TMemo>("memComment")->Text();
        m->LetterNum = text("edLetterNum");
        m->LetterDate = DateToStr(date("dtpLetterDate"));
        m->ClientName = text("edClientName");
        m->ActDate = date("dtpDateOfReport");
        m->ShowLimit = Part<TCheckBox>("chkShowLimit")->Checked();
        m->ShowBalance = Part<TCheckBox>("chkShowBalance")->Checked();
        m->Cost = cost("edtCost");
      } else if (index == 15) {
        m = NewModule<TEXLDepositReceptionCardDM>(this, result);
        m->SystemName = text("edNameSistem");
        m->Comment = Part<TMemo>("memComm")->Text();
        m->LetterNum = text("edNumberWarrant");
        m->LetterDate = DateToStr(date("dtpDateWarrant"));
        m->ClientName = text("edFIOClients");
        m->ActDate = date("dtpDateAct");
        m->ShowLimit = Part<TCheckBox>("chkViewLimit")->Checked();
        m->ShowBalance = Part<TCheckBox>("chkDepositReceptionCardsShowBalance")->Checked();
      } else if (index == 27) {
        m = NewModule<TdmAcceptanceCardReport2>(this, result);
        m->PaymentEnabled = Part<TCheckBox>("chkPaymenEnabled2")->Checked();
        m->SystemName = text("edSystemName2");
        // This act takes its memo as Preamble where the other three use Comment, and the number
        // marks in it are still unfilled at this point.
        m->Preamble = Part<TMemo>("memComment2")->Text();
        m->LetterNum = text("edLetterNum2");
        m->LetterDate = DateToStr(date("dtpLetterDate2"));
        m->ClientName = text("edClientName2");
        m->ActDate = date("dtpDateOfReport2");
        m->ShowLimit = Part<TCheckBox>("chkShowLimit2")->Checked();
        m->ShowBalance = Part<TCheckBox>("chkShowBalance2")->Checked();
        m->SupplierProxyNum = text("edtSentryWarrantNumber");
        m->SupplierProxyDate = DateToStr(date("dtpSentryWarrantDate"));
        m->SupplierName = text("edtSentryName");
        m->ContractNum = text("edtPactNum");
        m->ContractDate = DateToStr(date("dtpPactDate"));
      } else {
        // The type D page has no boxes for limits or balances, so only payment, cost and the
        // letter data are copied.
        m = NewModule<TAcceptanceReportD>(this, result);
        m->PaymentEnabled = Part<TCheckBox>("chkActDPaymenEnabled")->Checked();
        m->SystemName = text("edtActDSystemName");
        m->Comment = Part<TMemo>("memActDComment")->Text();
        m->LetterNum = text("edtActDLetterNum");
        m->LetterDate = DateToStr(date("dtpActDLetterDate"));
        m->ClientName = text("edtActDClientName");
        m->ActDate = date("dtpActDDateOfReport");
        m->Cost = cost("edtActDCost");
      }
      module = m;
      break;
    }
    // Reports 16, 17, 20, 21 and 22 have no parameter page, so there is nothing to copy and
    // NewModule's pointer goes straight into module.
    case 16: module = NewModule<TdmBonusOfCard>(this, result); break;
    case 17: module = NewModule<TdmCardsPurses>(this, result); break;
    case 18: {
      auto* m = NewModule<TdmCardMonthTurnoverServices>(this, result);
      m->DetailServices = chbDetailServices->Checked();
      module = m;
      break;
    }
    case 19: {
      auto* m = NewModule<TdmEXLCardStatByClient>(this, result);
      m->ShowEmployee = chbEmployee->Checked();
      // Fixed here, as no control of the page sets it.
      m->HolderPrefix = false;
      module = m;
      break;
    }
    case 28: {
      auto* m = NewModule<TEXLCardParams>(this, result);
      m->ShowPurses = chkEK->Checked();
      m->ShowServTime = chkServTime->Checked();
      m->ShowServQuery = chkServQuery->Checked();
      m->ShowLimitForSumm = chkLimitForSumm->Checked();
      m->ShowLimitForDebet = chkLimitForDebet->Checked();
      m->ShowBalance = chkBalance->Checked();
      m->ShowOverdraft = chkOverdraft->Checked();
      m->ShowLimitType = chkLimitType->Checked();
      m->ShowLimitSize = chkLimitSize->Checked();
      module = m;
      break;
    }
    case 20: module = NewModule<TEXLCardServiceReport2DM>(this, result); break;
    case 21: module = NewModule<TdmEXLNoRealizeCardRest>(this, result); break;
    case 22: module = NewModule<TdmEXLCardCostReport>(this, result); break;
    case 23: {
      auto* m = NewModule<TdmEXLCardOperation2Report>(this, result);
      m->TotalByCount = chkCardOperations2TotalByCount->Checked();
      m->OnlyRealizedOp = chkOnlyRealizedOP1->Checked();
      m->OnlineTrnType = ShownIndex(rgOnlineTrn1);
      module = m;
      break;
    }
    case 25: {
      auto* m = NewModule<TEXLReturnTransactionsDM>(this, result);
      // Radio buttons count from 0 and the module's types from 1: the first button gives 1, the
      // second 2, and no choice, -1, gives 0.
      m->TrnType = rgTypeTransactions->ItemIndex() + 1;
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType4);
      module = m;
      break;
    }
    default: break;
  }
  // Reached when an index inside the table has no case above, so a new report needs both its row
  // in ModuleClasses and a case; without the case the run records the refusal and goes on.
  if (!module) {
    ReportNotCreated(*Item, className);
    return nullptr;
  }
  module->ByCardGroups = FCardGroups;
  // The period is passed to every module, including those whose period fields SetParamPage hides,
  // so a module must not take its presence as a sign that the user chose one.
  module->SetPeriod(GetBeginDate(), GetEndDate());
  // Covers 8 to 14 and 29 only: 13 gives true, 16 gives false. The ranges rest on the report
  // order, so moving rows of the table means changing this test as well.
  module->IsAct = (index >= 8 && index <= 14) || index == 29;
  module->SetTitle(Item->Caption);
  module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
  // The callback holds the window's pointer, so the window has to outlive the returned report.
  // Each new message replaces the one before, and SaveErrorText keeps the last.
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  // Has to follow all the settings above, since preparation works with the options, the period and
  // the title the module has by then.
  module->Prepare();
  return result;
}
