// TComReportFrm: the report factory. From the report index of a run item it
// fills the temporary id lists the report's procedures read, creates the
// report's module over the window's report data set, copies the options of
// the report's page into it, gives it its title, client kind, period and
// current-record switch, and prepares it.
//
// Modules that this build of the plug-in does not carry are reported as not
// created, with their class named, and the run goes on with the next report.
#include <array>
#include <cmath>

#include "EXLActRecTransOilProducts.h"
#include "EXLComCardBalanceReport.h"
#include "EXLComCardBalanceReport2.h"
#include "EXLComCardPurseRemains.h"
#include "EXLComCheckActReport.h"
#include "EXLCheckSettlementRep.h"
#include "EXLComClientItogReport.h"
#include "EXLComGrpTotalPrice.h"
#include "EXLComRemainderReport.h"
#include "EXLComPosGrpReport.h"
#include "EXLComPosOfCurrency.h"
#include "EXLComPosWorkLineReport.h"
#include "EXLComPosGrpUslReport.h"
#include "EXLComPosReport.h"
#include "EXLComPosReport2.h"
#include "EXLComPriceReport.h"
#include "EXLComServiceReport.h"
#include "EXLComTrnReport2.h"
#include "EXLComTrnWorkLineReport.h"
#include "EXLComTrnWorkLineReport2.h"
#include "EXLComTrnReport3.h"
#include "EXLServicingInvoiceTrn.h"
#include "EXLComTotalPrice.h"
#include "EXLReplenishmentCard.h"
#include "EXLComTrnReport.h"
#include "EXLTotalBalanceForPeriod.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAccountsReceivable.h"
#include "uAccountsReceivable3.h"
#include "uAcceptanceReviseCertificate.h"
#include "uComReportFrm.h"
#include "uEXLClientTurnOver.h"
#include "uServerDate.h"
#include "uEXLComAgentReportDM.h"
#include "uEXLComAgentServiceDet.h"
#include "uEXLComCardTrnPOS.h"
#include "uEXLComCardTrnPOS2.h"
#include "uEXLComDailyCardPurseBalance.h"
#include "uEXLComMerge.h"
#include "uEXLComRepBonusOfCard.h"
#include "uEXLComRepClntTurnPOS.h"
#include "uEXLComRepSRVTurnOverByMonth.h"
#include "uEXLOnlineTypesTurnoverTrn.h"
#include "uEXLPaymentTypes.h"
#include "uEXLSaldoForPeriod.h"
#include "uEXLTurnoverByTariffs.h"
#include "udmEXLClientDTarif.h"

namespace {

// Index of the one report whose period FormReport limits. It has to stay equal to the case label
// that creates TEXLComDailyCardPurseBalance, or the limit would be applied to a different report.
constexpr int DailyRemaindersReport = 41;
constexpr double MaxDailyPeriod = 250;  // days, both ends counted

// The module class of every report (the first of two where a page option chooses).
constexpr std::array<const char*, GeneralReportCount> ModuleClasses = {
    "TEXLComClientItogReportDM",     "TEXLComCardBalanceReportDM",    "TEXLComServiceReportDM",
    "TEXLComPosReportDM",            "TEXLComPriceReportDM",          "TEXLComPosGrpReportDM",
    "TEXLComTrnReportDM",            "TEXLComPosWorkLineReportDM",    "TEXLComTrnWorkLineReportDM",
    "TEXLComCheckActReportDM",       "TEXLComRemainder",              "TEXLComAnalysis",
    "TEXLSaldoForPeriod",            "TEXLCheckSettlement",           "TEXLTotalBalanceForPeriodDM",
    "TdmEXLComRepBonusOfCard",       "TEXLAmountClientCash",          "TdmAccountsReceivable",
    "TdmAccountsReceivable",         "TdmAccountsReceivable",         "TEXLComTrnReportDM2",
    "TEXLPaymentTypes",              "TEXLComPosReport2DM",           "TEXLComTrnReport3DM",
    "TEXLComPosOfCurrencyDM",        "TEXLReplenishmentCardDM",       "TEXLServicingInvoiceTrnDM",
    "TEXLActRecTransOilProductsDM",  "TEXLComCardBalanceReport2DM",   "TEXLComCardPurseRemainsDM",
    "TdmEXLClientDTarif",            "TdmEXLComRepSRVTurnOverByMonth", "TdmAcceptanceReviseCertificate",
    "TfrmEXLClientTurnOver",         "TEXLComMerge",                  "TEXLComCardTrnPOS2",
    "TdmAccountsReceivable3",        "TdmAccountsReceivable3",        "TEXLTurnoverByTariffs",
    "TEXLComTrnWorkLineReportDM2",   "TEXLComRepClntTurnPOS",         "TEXLComDailyCardPurseBalance",
    "TEXLOnlineTypesTurnoverTrn",    "TEXLComAgentReportDM",          "TEXLComClientLSKTariff"};

// T is the concrete module class, so the caller can set that class's own fields through the
// returned pointer. Interface is filled by reference on the way and is what keeps the module
// alive.
template <class T>
T* NewModule(TComReportFrm* Form, IEXLReportDMPtr& Interface) {
  // The form is passed as the first argument, followed by its session, its schema and the report
  // data set that the modules of this window share.
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->DS_TempReport);
  // From here the interface owns the module: an exception frees it.
  Interface = module->GetInterface();
  // The plain pointer is a second view of the object that Interface holds. It must not be deleted
  // by the caller, nor used after the last interface reference is gone.
  return module;
}

}  // namespace

// --- Temporary id lists ---------------------------------------------------------------------------------------

// The ids of the list's items (the first key), or of every row of AllRows
// when the list stands for all items (no rows when AllRows is nil).
void TComReportFrm::FillTempIdList(const std::string& Variable, TDBItemList* List, TOraQuery* AllRows) {
  // The value of the named package variable is the key that marks the rows of this list. Several
  // lists share the one temporary table, and the key keeps them apart.
  const Variant key(opTemp_Tbls->VariableByName(Variable).AsString());
  // The old rows go before either branch runs. A list that stands for all items with a nil
  // AllRows, or one with no items, therefore ends up empty and does not keep the ids of an earlier
  // run.
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {key});
  if (List->All) {
    if (!AllRows) return;
    // Opening a query that is already open does nothing, so it is closed first to make it run
    // again and bring current rows.
    AllRows->Close();
    AllRows->Open();
    // One procedure call is made per row, and the ID is passed on as the Variant it was read as,
    // without conversion.
    for (AllRows->First(); !AllRows->Eof(); AllRows->Next())
      opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, AllRows->FieldByName("ID")->Value()});
    return;
  }
  // Reached only when the list names its items one by one. The stored id is what GetID returns for
  // each item.
  for (const auto& item : List->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, Variant(item->GetID())});
}

// Pairs (key 0, key 2) of the list's outlets, or (ID, SID) of every row of
// AllRows when the list stands for all (no rows when AllRows is nil).
void TComReportFrm::FillTempSecondaryList(const std::string& Variable, TDBItemList* List, TOraQuery* AllRows) {
  // Works as FillTempIdList does, on the table that holds two ids per row. The key again separates
  // this list from others in the same table.
  const Variant key(opTemp_Tbls->VariableByName(Variable).AsString());
  // Cleared ahead of the nil test below, so choosing all outlets without a query leaves no rows
  // under this key.
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {key});
  if (List->All) {
    if (!AllRows) return;
    // Closed and opened again for the same reason as in FillTempIdList: an open query would hand
    // back the rows it already has.
    AllRows->Close();
    AllRows->Open();
    for (AllRows->First(); !AllRows->Eof(); AllRows->Next())
      opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID",
                            {key, AllRows->FieldByName("ID")->Value(), AllRows->FieldByName("SID")->Value()});
    return;
  }
  // The second id comes from key 2, not key 1, so an item of this list must carry at least three
  // keys. The pair has to match the ID and SID columns used in the branch for all outlets.
  for (const auto& item : List->Items())
    opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {key, item->Keys[0], item->Keys[2]});
}

// --- The factory ------------------------------------------------------------------------------------------------

// "-1" for a radio group the window hides (online data switched off).
static int ShownIndex(const TRadioGroup* Group) { return Group->Visible() ? Group->ItemIndex() : -1; }

// The tariffs a client is listed with: 1 active only, 0 inactive only, 2 both
// (0 when neither, which the page does not allow).
static int TariffActivity(bool Active, bool Inactive) { return Active && Inactive ? 2 : Active ? 1 : 0; }

// Runs in a fixed order: check the index and period, fill lists and create the module in the
// switch, copy the page's options, then apply the settings common to all reports and call Prepare.
// The caller gets the interface, or null when no module was made. Abort and errors from the module
// leave as exceptions.
IEXLReportDMPtr TComReportFrm::FormReport(TRepCaptionItem* Item) {
  const int index = Item->ReportIndex;
  // An index outside the table gives null without an entry in the run's results, unlike the
  // refusal further down. The check also protects ModuleClasses, which is later read without a
  // bounds check.
  if (index < 0 || index >= GeneralReportCount) return nullptr;
  // Counts calendar days whatever the times of day. With begin 45000.0 and end 45249.9 the result
  // is 45250 - 45000 = 250, which passes; an end of 45250.0 gives 251 and is refused. The test
  // stands before the switch, so nothing has been created or filled when it fails.
  if (index == DailyRemaindersReport &&
      std::floor(GetEndDate().Value + 1) - std::floor(GetBeginDate().Value) > MaxDailyPeriod) {
    // The user sees the message here, and Abort then raises the silent exception of the VCL. The
    // caller is left by that exception and does not receive a null result.
    Application->MessageBox(TranslateAplText(rstrPeriodError), Application->Title, MB_ICONERROR | MB_OK);
    Abort();
  }

  // Two handles on one object: result owns it, while module gives access to the base class fields
  // needed after the switch. Each branch must set both, and the New functions do so by taking
  // result by reference.
  IEXLReportDMPtr result;
  TEXLBaseComReportDM* module = nullptr;
  switch (index) {
    case 0: module = NewClientItogReport(result); break;
    case 1: module = NewModule<TEXLComCardBalanceReportDM>(this, result); break;
    case 2: module = NewServiceReport(result); break;
    case 9: module = NewCheckActReport(result); break;
    // The typed pointer m is needed because RemainderDate is set through the concrete class. The
    // branches with options of their own follow this pattern and then hand m over to module.
    case 10: {
      auto* m = NewModule<TEXLComRemainder>(this, result);
      m->RemainderDate = dtsRemainder->DateTime();
      module = m;
      break;
    }
    case 11: {
      // Both arms must convert to TEXLComAnalysis*, so TEXLComDetalSrvAnalysis has to stay derived
      // from it. That lets the four dates below be set once for either class.
      TEXLComAnalysis* m = chkDetalSrv->Checked() ? NewModule<TEXLComDetalSrvAnalysis>(this, result)
                                                  : NewModule<TEXLComAnalysis>(this, result);
      // Two ranges are compared: the first is the ordinary period of the page, the current one
      // comes from the separate control sdtAnilysis. The ordinary period is also passed through
      // SetPeriod later, if it is visible.
      m->FirstBegin = GetBeginDate();
      m->FirstEnd = GetEndDate();
      m->CurrentBegin = sdtAnilysis->BeginDate();
      m->CurrentEnd = sdtAnilysis->EndDate();
      module = m;
      break;
    }
    case 12: {
      auto* m = NewModule<TEXLSaldoForPeriod>(this, result);
      m->TotalSum = chkRepSaldoForPeriodTotalSumm->Checked();
      m->UseBadOP = chkUsedOPSaldo->Checked();
      m->UseFCRest = chkUseFCRestSaldo->Checked();
      m->ShowClientNumber = chkShowNumClient->Checked();
      // A hidden check box keeps its tick, so visibility is tested as well. Without that, a choice
      // the user can no longer see would still change the report.
      m->ShowOnlineData = chkShowOnlineData->Visible() && chkShowOnlineData->Checked();
      m->ShowOverdraft = chShowOverdraf->Checked();
      module = m;
      break;
    }
    case 13: {
      auto* m = NewModule<TEXLCheckSettlement>(this, result);
      m->WithAccountCorrect = chkWithAccountCorrect->Checked();
      module = m;
      break;
    }
    case 14: module = NewTotalBalanceForPeriod(result); break;
    case 15: {
      // The list is filled before the module exists and well before Prepare at the end of this
      // function, so the ids are in place when the report's procedures read them.
      FillTempIdList("C$_REP_BONUS_SRV_LIST", lstBonusServices(), oquSrvList);
      // The outlet list is refreshed only when the rows go by outlet.
      if (chPOS_BonusOfCard->Checked()) FillTempSecondaryList("C$_REP_BONUS_POS_LIST", lstBonusPOS(), oquPOSList);
      auto* m = NewModule<TdmEXLComRepBonusOfCard>(this, result);
      m->SetGroupByPOS(chPOS_BonusOfCard->Checked());
      module = m;
      break;
    }
    case 16: {
      auto* m = NewModule<TEXLAmountClientCash>(this, result);
      m->AccountChangeKind = rgTrn->ItemIndex();
      m->ChangeComment = edComment->Text();
      module = m;
      break;
    }
    case 3:
      // The tick counts only while the box is enabled; a box that is ticked but disabled gives the
      // ordinary report. ModuleClassName repeats this test and must be changed along with it.
      module = CheckBoxTotalPrice->Enabled() && CheckBoxTotalPrice->Checked() ? NewTotalPriceReport(result)
                                                                              : NewPosReport(result);
      break;
    case 4: module = NewPriceReport(result); break;
    case 5: module = NewPosGroupReport(result); break;
    case 6: module = NewTrnReport(result); break;
    case 7: module = NewModule<TEXLComPosWorkLineReportDM>(this, result); break;
    case 8: module = NewModule<TEXLComTrnWorkLineReportDM>(this, result); break;
    case 17:
    case 18:
    // Three indexes share one class. Index 19 sets IsPayable, 18 sets IsSecondVariant, 17 sets
    // neither, and each reads its report date from its own control.
    case 19: {
      auto* m = NewModule<TdmAccountsReceivable>(this, result);
      m->IsPayable = index == 19;
      m->IsSecondVariant = index == 18;
      m->ReportDate = index == 17   ? dtsAccountsReceivable->DateTime()
                      : index == 18 ? dtsAccountsReceivable2->DateTime()
                                    : dtsAccountsPayable->DateTime();
      // Only index 17 has this option. The other two leave UseCurrentDebt and the two period
      // fields as the module's constructor set them.
      if (index == 17 && chbUseCurrentDebit->Checked()) {
        m->UseCurrentDebt = true;
        // Rounding down drops the time of day, so 45000.75 becomes 45000.0. Both ends are
        // therefore whole days.
        m->PeriodBegin = TDateTime(std::floor(dtsAccountsReceivablePeriod->BeginDate().Value));
        m->PeriodEnd = TDateTime(std::floor(dtsAccountsReceivablePeriod->EndDate().Value));
      }
      module = m;
      break;
    }
    case 20: {
      // A local list with All set and no items makes FillTempIdList take its rows from oquSrvList.
      // Report 6 uses the same package variable, so its chosen services are cleared here and
      // cannot narrow this report.
      TDBItemList all;  // every service
      all.All = true;
      FillTempIdList("C$_REP_POS_SRVS_LIST", &all, oquSrvList);
      auto* m = NewModule<TEXLComTrnReportDM2>(this, result);
      m->CurrentCardsOnly = chkCurrentCard->Checked();
      // The value is -1 when the group is hidden, which the module can tell apart from 0, the
      // first button.
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType4);
      module = m;
      break;
    }
    case 21: {
      auto* m = NewModule<TEXLPaymentTypes>(this, result);
      m->Mark = rgMark->ItemIndex();
      m->LinkPayment = chkLinkPayment->Checked();
      module = m;
      break;
    }
    case 22: module = NewModule<TEXLComPosReport2DM>(this, result); break;
    case 23: {
      auto* m = NewModule<TEXLComTrnReport3DM>(this, result);
      m->SetGroupByContract(chkGroupByContractTrnReport3->Checked());
      m->SetSortByPOS(chkSortByPOS->Checked());
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType5);
      module = m;
      break;
    }
    case 24: {
      auto* m = NewModule<TEXLComPosOfCurrencyDM>(this, result);
      m->FCurrencies = lstCurrency24();
      module = m;
      break;
    }
    case 25: module = NewModule<TEXLReplenishmentCardDM>(this, result); break;
    case 26: {
      auto* m = NewModule<TEXLServicingInvoiceTrnDM>(this, result);
      m->InvoiceTrnMode = rgInvoiceTrn->ItemIndex();
      m->SeparateFixPrice = chkSeparateFPInvoiceTrn->Checked();
      module = m;
      break;
    }
    case 27: {
      auto* m = NewModule<TEXLActRecTransOilProductsDM>(this, result);
      // Text that is not a whole number, an empty edit included, gives act number 0 instead of a
      // conversion error.
      m->ActNumber = StrToIntDef(edActNumber->Text(), 0);
      m->MainMeasure = opParamPack->ExecProc("GET_MAIN_MES").AsString();
      // The date is taken from the server, so the act does not depend on the clock of the
      // workstation.
      m->ActDate = GetServerDate(Session);
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType1);
      module = m;
      break;
    }
    case 28: {
      auto* m = NewModule<TEXLComCardBalanceReport2DM>(this, result);
      m->ClientNewPage = CB_ClientNewPage->Checked();
      // Here and for ShowCardPurses and UseFCRest below, a disabled box counts as not ticked even
      // if it still shows a tick.
      m->CardsWithoutTrn = CB_CardsNotTrn->Enabled() && CB_CardsNotTrn->Checked();
      m->ClientTotals = CB_ClientItog->Checked();
      m->ShowPOSAddress = chbPOSADDRESS->Checked();
      m->SeparateFixPrice = chkSeparateFixPriceCardTrnOver2->Checked();
      m->PurseServiceTotals = chkCashSRVItog->Checked();
      m->FirstServiceIndicators = chkSumFirstSrvice->Checked();
      m->ShowZeroDiscounts = CheckBoxZeroDiscount->Checked();
      m->ShowCardPurses = chkShowTotalCad->Enabled() && chkShowTotalCad->Checked();
      m->ShowServiceTotals = chkShowTotalSRV->Checked();
      m->ClientServiceTotals = chkShowSrvCln->Checked();
      m->ShowPOSPrice = chbShowPOSPrice->Checked();
      m->CardTotals = chbShowCardTotal->Checked();
      // Only the first chosen employee is used, with key 2 as the job title and key 1 as the name.
      // With an empty list GetItem is not called and both fields keep their initial values.
      if (lstEmployees()->GetCount() > 0) {
        m->ManagerJobTitle = lstEmployees()->GetItem(0)->Keys[2].AsString();
        m->ManagerName = lstEmployees()->GetItem(0)->Keys[1].AsString();
      }
      // The texts are cut from their start to different limits, 253 for the header and 245 for the
      // footer. What lies beyond is dropped without a message.
      m->HeaderText = Utf8Copy(edCardBln2Header->Text(), 0, 253);
      m->FooterText = Utf8Copy(edCardBln2Footer->Text(), 0, 245);
      m->HeaderSection = rgCardBln2HeaderSection->ItemIndex();
      m->FooterSection = rgCardBln2FooterSection->ItemIndex();
      m->UseFCRest = chkUseFCRest_CrdBlnc2->Enabled() && chkUseFCRest_CrdBlnc2->Checked();
      m->SetGroupByContract(chkGroupByContractCardBalRep2->Checked());
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType2);
      module = m;
      break;
    }
    case 29: {
      auto* m = NewModule<TEXLComCardPurseRemainsDM>(this, result);
      m->RemainsDate = dtsPurseCardsRemainsDateOf->DateTime();
      module = m;
      break;
    }
    case 30: {
      auto* m = NewModule<TdmEXLClientDTarif>(this, result);
      // The two boxes become one number: both ticked give 2, only the first gives 1, only the
      // second gives 0.
      m->ActiveFilter = TariffActivity(chkClientActiveInTarif->Checked(), chkClientNoActiveInTarif->Checked());
      m->TariffCountLimit = seTarifCounter->Value();
      module = m;
      break;
    }
    case 31: {
      // With all services chosen the list is filled from oquSrvList, otherwise from the items
      // picked for this report. Its own package variable keeps it apart from the service lists of
      // the other reports.
      FillTempIdList("C$_REP_SRV_MONTH_TO_SRV_LST", lstMonthServices(), oquSrvList);
      auto* m = NewModule<TdmEXLComRepSRVTurnOverByMonth>(this, result);
      m->HideEmptyMonths = chkHideMonth->Checked();
      module = m;
      break;
    }
    case 32: {
      auto* m = NewModule<TdmAcceptanceReviseCertificate>(this, result);
      m->SeparateFixPrice = chkSeparateFixPriceARC->Checked();
      m->ContractClause = edtContractClauseARC->Text();
      m->UseAccCorrect = chkUseAccCorrectARC->Checked();
      m->UseGoodsTrn = chkUseIBSTrnARC->Checked();
      m->ShowTotal = chkShowTotal->Checked();
      m->OpenMainService();
      module = m;
      break;
    }
    case 33: {
      auto* m = NewModule<TfrmEXLClientTurnOver>(this, result);
      m->OnlineTrnType = ShownIndex(rgOnlineTrnType6);
      module = m;
      break;
    }
    case 34: {
      auto* m = NewModule<TEXLComMerge>(this, result);
      m->FAmountOnly = chkAmountOnly->Checked();
      m->FShowClientTotals = chkShowItog->Checked();
      m->FShowIdleClients = chkShowClnNoSrv->Checked();
      module = m;
      break;
    }
    case 35: module = NewCardTrnPOSReport(result); break;
    case 36:
    case 37: {
      // The two indexes use the same class but separate sets of controls. This flag picks the set,
      // so each date, depot name and number must come from the same side of the choice.
      const bool payable = index == 37;
      TEdit* number = payable ? edtNumber2 : edtNumber1;
      auto* m = NewModule<TdmAccountsReceivable3>(this, result);
      m->ReportDate = (payable ? dtsAccountsPayable2 : dtsAccountsReceivable3)->DateTime();
      m->IsPayable = payable;
      // Stored as a whole day, without the time the control may carry. ReportDate above is passed
      // on as it is.
      m->DocumentDate = TDateTime(std::floor((payable ? dtsDateAccPayable : dtsDateAccRec)->DateTime().Value));
      m->DepotName = (payable ? edtNameKalvorBase2 : edtNameKalvorBase)->Text();
      // The module must take the number before the next line moves the edit on to the following
      // one. In the opposite order the document would carry the next statement's number.
      m->DocumentNumber = number->Text();
      number->SetText(NextStatementNumber(number->Text()));
      module = m;
      break;
    }
    case 38: {
      auto* m = NewModule<TEXLTurnoverByTariffs>(this, result);
      m->SetClientTariffs(cbClientTariff->Checked());
      m->SetClientPriceTariffs(cbClientPriceTariff->Checked());
      m->SetCompensationTariffs(cbCompensationTariff->Checked());
      m->SetTerminalTariffs(cbTerminalTariff->Checked());
      m->SetTotals(cbTotals->Checked());
      module = m;
      break;
    }
    case 39: module = NewTerminalShiftsReport(result); break;
    case 40: {
      // Neither call passes a query for all rows, so choosing all outlets or all items leaves the
      // matching list empty. Only single choices put rows into it.
      FillTempSecondaryList("C$_REP_COM_CLNT_TURN_POS", lstClientTurnPOS(), nullptr);
      FillTempIdList("C$_REP_COM_CLNT_TURN_SRV", lstClientTurnCurrency(), nullptr);
      auto* m = NewModule<TEXLComRepClntTurnPOS>(this, result);
      m->FCalcKind = rgpCalculation->ItemIndex();
      module = m;
      break;
    }
    case 41: module = NewModule<TEXLComDailyCardPurseBalance>(this, result); break;
    case 42: module = NewModule<TEXLOnlineTypesTurnoverTrn>(this, result); break;
    case 44: module = NewModule<TEXLComClientLSKTariff>(this, result); break;
    case 43:
      // The more detailed class takes three further options. The outlet groups and the outlet
      // detail are set in both branches, so a change to either has to be made twice.
      if (chkAgServiceDet->Checked()) {
        auto* m = NewModule<TEXLComAgentServiceDet>(this, result);
        m->POSGroupList = edpanAgPOSGroups->Edit->Text();
        m->POSDetail = chkAgPOSDet->Checked();
        m->ClientTotals = chkAgClientTotal->Checked();
        m->ServiceSummary = chkAgServiceTotals->Checked();
        m->SetByPrice(chkAgPriceDet->Checked());
        module = m;
      } else {
        auto* m = NewModule<TEXLComAgentReportDM>(this, result);
        m->POSGroupList = edpanAgPOSGroups->Edit->Text();
        m->POSDetail = chkAgPOSDet->Checked();
        module = m;
      }
      break;
    // An index within the table but without a case reaches the refusal below with module still
    // null. A new report therefore needs a case here as well as an entry in ModuleClasses.
    default: break;
  }
  if (!module) {
    // The name is worked out from the page's present options, so the message gives the variant the
    // user asked for and not just the report's first class.
    ReportNotCreated(*Item, ModuleClassName(index));
    return nullptr;
  }

  module->ClientKind = GetClientKind();
  // A title that the module has already given itself wins; the caption of the run item only fills
  // an empty one.
  if (module->GetTitle().empty()) module->SetTitle(Item->Caption);
  module->CommonServiceTotal = CheckBoxCommonItog->Checked();
  module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
  // When the page hides the period, its controls may still hold old dates. They are not passed on,
  // and the module keeps its own period.
  if (PeriodVisible()) module->SetPeriod(GetBeginDate(), GetEndDate());
  // The handler captures the form and writes into its field. The form must therefore exist for as
  // long as the module may still report a save error.
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  // Has to come after every setting above, because the module is prepared with the options, client
  // kind and period it holds at this moment.
  module->Prepare();
  // Index 4 is made only by NewPriceReport, which makes the cast to TEXLComPriceReportDM valid.
  // Keeping the interface beside FPriceTotals holds the module alive, since EXLRptExtra is taken
  // from it and would otherwise go when the caller lets go of the result.
  if (index == 4 && chkTotalPrice->Checked()) {
    FPriceTotalsModule = result;
    FPriceTotals = static_cast<TEXLComPriceReportDM*>(module)->EXLRptExtra;
  }
  return result;
}

// The class that report Index would be made of with the page as it stands.
std::string TComReportFrm::ModuleClassName(int Index) const {
  // These cases repeat the choices made in FormReport and its New functions. If one side changes
  // alone, the results would name a class other than the one that would be created.
  switch (Index) {
    case 3: return CheckBoxTotalPrice->Enabled() && CheckBoxTotalPrice->Checked() ? "TEXLComTotalPriceDM"
                                                                                  : "TEXLComPosReportDM";
    case 5:
      // The service detail box is tested first, as in NewPosGroupReport: without it the price
      // totals box has no effect, ticked or not.
      if (!chkServDetail->Checked()) return "TEXLComPosGrpReportDM";
      return chkGrpTotalPrice->Enabled() && chkGrpTotalPrice->Checked() ? "TEXLComGrpTotalPriceDM"
                                                                       : "TEXLComPosGrpUslReportDM";
    case 11: return chkDetalSrv->Checked() ? "TEXLComDetalSrvAnalysis" : "TEXLComAnalysis";
    case 35: return chkGroupCard->Checked() ? "TEXLComCardTrnPOS" : "TEXLComCardTrnPOS2";
    case 43: return chkAgServiceDet->Checked() ? "TEXLComAgentServiceDet" : "TEXLComAgentReportDM";
    // The array access is unchecked, so Index must lie between 0 and GeneralReportCount - 1.
    // FormReport has tested this before it calls.
    default: return ModuleClasses[static_cast<size_t>(Index)];
  }
}

// A module this build does not carry: the run's list of reports not created
// says which, and the run goes on.
void TComReportFrm::ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName) {
  // The entry carries the run item, so the list shows which report it belongs to. The text is
  // given in both languages and CaseMessageTxt returns the one to use.
  AddResult(rrkNotCreated, Item,
            CaseMessageTxt("модуль отчета " + ClassName + " не входит в эту сборку GeneralDesk",
                           "the report module " + ClassName + " is not part of this GeneralDesk build"));
  // Marks that the null which FormReport returns next already has its entry in the results.
  RefusalRecorded = true;
}

TEXLBaseComReportDM* TComReportFrm::NewServiceReport(IEXLReportDMPtr& Interface) {
  FillTempIdList("C$_REP_OBPOUSL_SRV_LIST", lstSrvTurnoverServices(), oquSrvList);
  auto* m = NewModule<TEXLComServiceReportDM>(this, Interface);
  m->SetCardDetail(chkCardDetail1->Checked());
  m->SetSplitByPayment(CheckBoxPAY->Checked());
  m->ClientIndicators = chkBalanceOfClient->Checked();
  m->UseIBSTrn = chkUseIBSTrnSrv->Checked();
  m->FirmsOnly = ClientsAreFirms();
  m->SeparateFixPrice = chkSeparateFixPrice1->Checked();
  m->DiscountByFixPrice = chkUseDiscontFP->Checked();
  // Decided by comparing the text of the edit with the list's word for all, not by the All flag of
  // the list used above. The two must describe the same choice.
  m->AllServices = edUslugi2->Edit->Text() == TDBItemList::GetAllText();
  // The bounds are copied whether or not the box is ticked, so this flag is what says if they
  // count.
  m->UseAmountRange = chRangeCountService_ObPoUsl->Checked();
  m->AmountRangeFrom = speBegin_RangeCountService_ObPoUsl->Value();
  m->AmountRangeTo = speEnd_RangeCountService_ObPoUsl->Value();
  m->ServicingMode = boxRepMode->ItemIndex();
  m->ShowTerminalPrice = chkShowTermPrice->Checked();
  return m;
}

// Used for report 3 when price totals are off. It shares the card detail, amount and service total
// boxes with NewTotalPriceReport, so a change to one of those options usually concerns both
// functions.
TEXLBaseComReportDM* TComReportFrm::NewPosReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLComPosReportDM>(this, Interface);
  m->SetCardDetail(chkCardDetail4->Checked());
  m->SetPriceDetail(chkPriceDetail->Checked());
  m->FTotalByPOS = CheckBoxTotalPOS->Checked();
  m->FTotalAmount = chbTotalAmount->Checked();
  m->FClientTotalServices = chbClientTotalServices->Checked();
  m->FSeparateIBSTrn = chkUseIBSTrnPOS->Checked();
  m->FTotalServices = chkTotalSrv->Checked();
  return m;
}

TEXLBaseComReportDM* TComReportFrm::NewTrnReport(IEXLReportDMPtr& Interface) {
  // Report 20 writes to the same package variable with all services. The list is cleared and
  // filled again on each run, so the order in which the two reports run does not matter.
  FillTempIdList("C$_REP_POS_SRVS_LIST", lstTrnServices(), oquSrvList);
  auto* m = NewModule<TEXLComTrnReportDM>(this, Interface);
  m->SetCardDetail(CheckBox1->Checked());
  m->TotalByServices = CheckBoxTotalService->Checked();
  m->ClientTotalByServices = CheckBoxClientService->Checked();
  m->ShowPOSAddress = chkPosAddress->Checked();
  m->ShowCardHolder = chkCardHolder2->Checked();
  m->ShowCurrency = chkCurrency->Checked();
  // The same box drives this field and ShowCardHolder above, so the two are always equal here.
  m->CardHolderInHeader = chkCardHolder2->Checked();
  m->ClientNewPage = chkClientNewPageTurnover->Checked();
  m->SeparateFixPrice = chkSeparateFixPriceServicing->Checked() ? 1 : 0;
  m->UseIBSTrn = chkUseIBSTrnUse->Checked();
  m->ShowCardGraphNum = chkShowCrdGrafNum->Checked();
  m->ShowCurrencyData = chkShowPOSCurrency->Checked();
  // The name is read back from the module's own data set. FieldByName raises an exception if the
  // field is missing, so a renamed column shows up here and not later in the sorting.
  const std::string date = m->DS->FieldByName("DATEOF")->FieldName();
  // The first button sorts by date alone. Any other index gives the outlet name, a semicolon and
  // the date, that is POS_FULL_NAME;DATEOF, so rows of one outlet stay together in date order.
  m->SetOrder(rdgrpOrder6->ItemIndex() == 0 ? date : m->DS->FieldByName("POS_FULL_NAME")->FieldName() + ";" + date);
  m->CurrentCardsOnly = chkCurrentClientCard->Checked();
  m->PriceTerm = chkPriceTerm->Checked();
  m->CreatedByGenerator = chkCreateByGenerator->Checked();
  m->OnlineTrnType = ShownIndex(rgOnlineTypeTrn3);
  m->ShowVirtCoupons = chkShowVirtCoupons->Visible() && chkShowVirtCoupons->Checked();
  return m;
}

TEXLBaseComReportDM* TComReportFrm::NewPriceReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLComPriceReportDM>(this, Interface);
  m->SetAvgServicePrice(chkAVGServicePrice->Checked());
  m->SetCardHolders(chkCardHolderWithHist->Checked());
  m->SetCardDetail(chkCardDetail2->Checked());
  m->FSeparateFixPrice = chkSeparateFixPrice->Checked();
  m->FPOSPrice = chkPOSPrice->Checked();
  // FormReport reads the same box after Prepare to decide whether to keep this module for the
  // price totals.
  m->FTotalByPrice = chkTotalPrice->Checked();
  m->FTotalAmount = chkTotalCount->Checked();
  m->FSeparateIBSTrn = chkUseIBSTrnPrice->Checked();
  m->FClientNewPage = chkClientNewPage->Checked();
  m->SetGroupByContract(chkGroupByContractPriceReport->Checked());
  return m;
}

TEXLBaseComReportDM* TComReportFrm::NewTotalPriceReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLComTotalPriceDM>(this, Interface);
  m->SetCardDetail(chkCardDetail4->Checked());
  // FormReport calls this function only with the box enabled and ticked, so the value passed here
  // is true.
  m->SetTotalPrice(CheckBoxTotalPrice->Checked());
  m->FTotalAmount = chbTotalAmount->Checked();
  m->FClientTotalServices = chbClientTotalServices->Checked();
  m->FSeparateIBSTrn = chkUseIBSTrnPOS->Checked();
  m->FTotalServices = chkTotalSrv->Checked();
  return m;
}

// Report 5: by service (or its price-totals variant) or plain.
TEXLBaseComReportDM* TComReportFrm::NewPosGroupReport(IEXLReportDMPtr& Interface) {
  // Each branch returns its own class, all three sharing the card detail, group list and outlet
  // detail options. The plain class has no service totals or price options to set.
  if (!chkServDetail->Checked()) {
    auto* m = NewModule<TEXLComPosGrpReportDM>(this, Interface);
    m->SetCardDetail(chkCardDetail3->Checked());
    m->SetPosGroupList(pnlGrpTO->Edit->Text());
    m->SetPosDetail(chkPOSDetail->Checked());
    m->FSeparateIBSTrn = chkUseIBSTrnGrPOS->Checked();
    return m;
  }
  if (chkGrpTotalPrice->Enabled() && chkGrpTotalPrice->Checked()) {
    auto* m = NewModule<TEXLComGrpTotalPriceDM>(this, Interface);
    m->SetCardDetail(chkCardDetail3->Checked());
    m->SetPosGroupList(pnlGrpTO->Edit->Text());
    // True on this path, since the condition above has just tested the same box.
    m->SetGroupTotalPrice(chkGrpTotalPrice->Checked());
    m->SetPosDetail(chkPOSDetail->Checked());
    m->FClientTotal = chkSrvTotalOfClient->Checked();
    m->FSeparateIBSTrn = chkUseIBSTrnGrPOS->Checked();
    m->FTotalServices = chkTotalService->Checked();
    return m;
  }
  auto* m = NewModule<TEXLComPosGrpUslReportDM>(this, Interface);
  m->SetCardDetail(chkCardDetail3->Checked());
  m->SetPosGroupList(pnlGrpTO->Edit->Text());
  m->SetPriceDetail(chkPriceDetail1->Checked());
  m->SetPosDetail(chkPOSDetail->Checked());
  m->FClientTotal = chkSrvTotalOfClient->Checked();
  m->FSeparateIBSTrn = chkUseIBSTrnGrPOS->Checked();
  m->FTotalServices = chkTotalService->Checked();
  return m;
}

// Report 39: the terminal of the page, one service and chosen cards when
// asked. The card list is emptied first, so that an earlier run's cards
// never narrow a run without them.
TEXLBaseComReportDM* TComReportFrm::NewTerminalShiftsReport(IEXLReportDMPtr& Interface) {
  const std::string all = TranslateAplText(rstrAll);
  // Cards count only if the edit shows something other than the translated word for all and the
  // second button is chosen. With the first button, cards still named in the edit are ignored.
  const bool cards = Trim(edpCard->Edit->Text()) != all && rgCard->ItemIndex() == 1;
  const Variant key(opTemp_Tbls->VariableByName("C$_REP_POS_TRN_WRL_SRV_CRD").AsString());
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {key});
  // Not done through FillTempIdList, because a card's id is key 1 here and not the value of GetID,
  // and the procedure is given a third argument.
  if (cards)
    for (const auto& item : lstCards()->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, item->Keys[1], 0});
  auto* m = NewModule<TEXLComTrnWorkLineReportDM2>(this, Interface);
  // The tests run from left to right, so a nil terminal is not followed. A high bound of 3 means
  // keys 0 to 3 exist; with a bound of 2, reading key 3 would fail, so the terminal fields are
  // left as constructed.
  if (FTerminal && FTerminal->Keys.IsArray() && FTerminal->Keys.ArrayHighBound() >= 3) {
    m->TerminalIssuer = FTerminal->Keys[0].AsInteger();
    m->TerminalId = FTerminal->Keys[3].AsInteger();
  }
  // Follows the rule used for cards: the edit must not read all and the second button must be
  // chosen. The service itself is tested too, since the edit may hold text with no service behind
  // it.
  if (Trim(edpService->Edit->Text()) != all && rgService->ItemIndex() == 1 && FService)
    m->ServiceId = int(FService->GetID());
  // Carries the same decision that filled the list, so the module's filter and the rows in the
  // table agree.
  m->CardFilter = cards;
  return m;
}

// Report 35: grouped by card or not; the same options.
TEXLBaseComReportDM* TComReportFrm::NewCardTrnPOSReport(IEXLReportDMPtr& Interface) {
  // TEXLComCardTrnPOS2 has to stay derived from TEXLComCardTrnPOS, because both arms end in a
  // pointer to the latter and the options are set through it.
  TEXLComCardTrnPOS* m = chkGroupCard->Checked() ? NewModule<TEXLComCardTrnPOS>(this, Interface)
                                                 : NewModule<TEXLComCardTrnPOS2>(this, Interface);
  m->FServiceSummary = chkServiceSummary35->Checked();
  m->FServiceCountTotals = chkServiceCount35->Checked();
  m->FShowPosName = chkPOSName->Checked();
  m->FShowPosNumber = chkPOSNum->Checked();
  m->FShowEmitent = chkEmitent->Checked();
  m->FShowPosAddress = chkAddressPOS->Checked();
  return m;
}

// Report 0: the client groups count only when the clients were chosen by
// group.
TEXLBaseComReportDM* TComReportFrm::NewClientItogReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLComClientItogReportDM>(this, Interface);
  m->SetUseIncomes(chkUseIncomes->Checked());
  m->SetUseRealization(chkUseRealization->Checked());
  m->SetUseInRemainder(chkUseInRemainder->Checked());
  m->SetSeparateCardRemainder(chkPlusSelectRemainder->Checked());
  // The box may still be ticked from an earlier choice of clients, so the page in use is tested
  // first.
  m->WithGroups = GroupPage() && chkWithGroupClient->Checked();
  m->FirmsChosen = ClientsAreFirms();
  m->SetTotalOnly(chkTotalOnly->Checked());
  return m;
}

// Report 9: card credit shows only with the cards' purses counted.
TEXLBaseComReportDM* TComReportFrm::NewCheckActReport(IEXLReportDMPtr& Interface) {
  auto* m = NewModule<TEXLComCheckActReportDM>(this, Interface);
  // The box has the opposite sense to the field: ticked means that not only the account is
  // counted, so OnlyAccount becomes false.
  m->OnlyAccount = !CheckBoxNotONLYACCOUNT->Checked();
  // One radio group sets two flags: index 1 gives this one, index 2 gives ByDocuments, and any
  // other index leaves both false. They can therefore never both be true.
  m->ServiceDetail = RadioGroupSERVICE->ItemIndex() == 1;
  m->ByDocuments = RadioGroupSERVICE->ItemIndex() == 2;
  m->UseCorrection = CheckBoxUSE_CORR->Checked();
  m->UseBadOP = chkUseBadOP_ACT->Checked();
  m->UseFCRest = chkUseFCRest_ACT->Checked();
  m->ShowCredit = CheckBoxNotONLYACCOUNT->Checked() && chkShowCreditCard->Checked();
  return m;
}

// Report 14: the two options that choose the sheet go to the constructor;
// the client groups count only when the clients were chosen by group.
TEXLBaseComReportDM* TComReportFrm::NewTotalBalanceForPeriod(IEXLReportDMPtr& Interface) {
  // Read once into locals, because each value is used twice: by the constructor and again by the
  // settings below. Both uses must see the same value.
  const bool totalOnly = chkSecondPeriodTotalOnly->Checked();
  const bool plusSelect = chkSecondPeriodPlusSelectRemainder->Checked();
  // NewModule cannot be used, since this constructor takes two further options. The module is
  // built directly with the same form, session, schema and data set.
  auto* m = CreateComponent<TEXLTotalBalanceForPeriodDM>(this, Session, Shema, DS_TempReport, 0, 0, 0, totalOnly,
                                                         plusSelect);
  // Taken straight after creation, as in NewModule, so that an exception from one of the settings
  // below still frees the module.
  Interface = m->GetInterface();
  m->WithGroups = GroupPage() && chkSecondPeriodWithGroupClient->Checked();
  m->SetTotalOnly(totalOnly);
  m->SetUseIncomes(chkSecondPeriodUseIncomes->Checked());
  m->SetUseRealization(chkSecondPeriodUseRealization->Checked());
  m->SetUseInRemainder(chkSecondPeriodUseInRemainder->Checked());
  m->PlusSelectRemainder = plusSelect;
  // This is only the second of the two periods. The first is the ordinary one, which FormReport
  // passes through SetPeriod after this function returns.
  m->SecondPeriodBegin = sdtSecondPeriod->BeginDate();
  m->SecondPeriodEnd = sdtSecondPeriod->EndDate();
  return m;
}
