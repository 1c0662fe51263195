// TAmountFrm: the report factory. From the report index of a run item it
// checks the report's preconditions, fills the temporary id sets its
// procedures read, creates the report's module over the window's report
// data set, copies the options of the report's page into it, gives it its
// client kind, title, period and current-record switch, and prepares it.
//
// Modules that this build of the plug-in does not carry are reported as not
// created, with their class named, and the run goes on with the next report.
#include <array>
#include <tuple>

#include "EXLChargeCardsRep.h"
#include "EXLClientPriceRep.h"
#include "EXLClientPriceTotalRep.h"
#include "EXLCorrTrnRep.h"
#include "EXLPurseCardRep.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountFrm.h"
#include "uEXLAmountCardActivity.h"
#include "uEXLAmountCardBalance.h"
#include "EXLAccountRep.h"
#include "uEXLAmountClientBalance.h"
#include "uEXLAmountClientBalance2.h"
#include "uEXLAmountClientBalance3.h"
#include "uEXLAmountClientSumBalance2.h"
#include "uEXLClientBalanceTurnover.h"
#include "uEXLClientTurnoverLists.h"
#include "uEXLTurnoverByAcquirers.h"
#include "uEXLAmountCardClient.h"
#include "uEXLAmountCardService.h"
#include "uEXLAmountCardsClient.h"
#include "uEXLClientCardCount.h"
#include "uEXLBalanceFP.h"
#include "uEXLClientServices.h"
#include "uEXLFixedPriceActivities.h"
#include "uEXLFixedPriceRecharge.h"
#include "uEXLCardBalanceClnt.h"
#include "uEXLCardExpenseRep.h"
#include "uEXLCashsCardClient.h"
#include "uEXLSmallFormatCashsCardClnt.h"
#include "uCertificateActOfSelling2.h"
#include "uCertificateActOfSelling3.h"
#include "uPaySheet.h"
#include "uPurseTurnoverOfClient.h"
#include "uTransactionOfServices.h"
#include "udmEXNoRealizeAccountRest.h"
#include "EXLOILRep.h"
#include "uEXLAmountBalLastNotice.h"
#include "uEXLClientNotices.h"
#include "uEXLClientOP.h"
#include "uEXLTemporaryCredits.h"
#include "uEXLBalanceOfAccount.h"
#include "uEXLBigTrn.h"
#include "uEXLClientCardAccountStatus.h"
#include "uEXLAmountOnlineParams.h"
#include "uEXLCardsClientParams.h"
#include "uEXLOdometrControl.h"
#include "uEXLOdometrControl2.h"
#include "uEXLGroupClient.h"
#include "uEXLClientList.h"
#include "uEXLDataOnClients.h"
#include "Spin.h"
#include "CurrEdit.h"
#include "uSleppingTask.h"
#include "uEXLClientCardsServices.h"
#include "uEXLCardClientsOperations.h"
#include "uEXLStatClientCard.h"
#include "EXLCardEPFPRep.h"
#include "uEXLAmountActReport.h"
#include "uTurnoverForBLUBlank.h"
#include "uEXLTurnoverByLimit.h"
#include "uEXLTurnoverByContract.h"
#include "uEXLDocumentReturn.h"
#include "uEXLAmountArrearsOnAccDate.h"
#include "uEXLClientsCover.h"
#include "uEXLClientDinamicsSelection.h"
#include "uEXLClientTarifOnDateDM.h"
#include "uEXLClientTarifHistory.h"
#include "uEXLAcceptanceReport.h"
#include "uEXLClientThreshold.h"
#include "uContractPhysicClient.h"

namespace {

constexpr int ContractReport = 52;

// The module class of every report (the first of two where a page option chooses).
constexpr std::array<const char*, AmountReportCount> ModuleClasses = {
    "TEXLAmountCardsClient",         "TEXLAmountCardBalance",          "TEXLAmountClientBalance",
    "TEXLCashsCardClient",           "TEXLSleppingTask",               "TEXLPurseCard",
    "TEXLDataOnClients",             "TEXLCardExpense",                "TEXLBalanceOfAccount",
    "TEXLTransactionOfServices",     "TEXLAccount",                    "TEXLOIL",
    "TdmEXLAmountClientBalance2",    "TdmEXLAmountClientSumBalance2",  "TEXLCardEPFP",
    "TEXLChargeCards",               "TEXLCorrTrn",                    "TEXLClientPrice",
    "TEXLClientEmitentPosBalanceDM", "TdmEXLAmountClientBalance3",     "TEXLStatClientCard",
    "TdmEXLCardClientsOperations",   "TdmEXLClientCardsServices",      "TdmEXLClientServices",
    "TEXLFixedPriceActivities",      "TEXLAmountFixedPrice",           "TEXLAmount_TrnCount",
    "TdmEXLAmountClientBalance4",    "TdmEXLAmountClientTurnOver2",    "TdmTurnoverForBLUBlank",
    "TdmPaySheet",                   "TdmCertificateActOfSelling",     "TdmEXNoRealizeAccountRest",
    "TEXLClientTarifOnDateDM",       "TEXLClientTarifHistory",         "TfrmEXLAmountActReport",
    "TEXLClientList",                "TEXLClientOP",                   "TEXLCardBalanceClnt",
    "TEXLClientNotices",             "TEXLClientThreshold",            "TEXLAcceptanceReport",
    "TEXLBigTrnRep",                 "TEXLBalanceFP",                  "TEXLGroupClient",
    "TEXLSmallFormatCashsCardClnt",  "TEXLTurnoverByContract",         "TEXLTurnoverByAcquirers",
    "TEXLClientCardCount",           "TEXLTurnoverByLimit",            "TEXLAmountCardActivity",
    "TEXLAmountBalLastNotice",       "TContractPhysicClient",          "TEXLAmountOnlineParams",
    "TEXLOdometrControl",            "TEXLAmountCardClient",           "TEXLTemporaryCredits",
    "TEXLCardsClientParams",         "TEXLAmountCardService",          "TdmCertificateActOfSelling2",
    "TdmEXLClientServicesTrn",       "TdmEXLClientsCover",             "TEXLFixedPriceRecharge",
    "TEXLAmountArrearsOnAccDateRep", "TdmEXLClientBalanceTurnover",    "TEXLDocumentClientReturn",
    "TdmCertificateActOfSelling3",   "TEXLOdometrControl2",            "TEXLClientCardAccountStatus",
    "TEXLClientDinamicsSelection"};

// Creates a module of class T over the window's session, schema and report data set, and hands
// back two views of it. The interface in the second argument keeps the module alive, and the typed
// pointer returned is a borrowed view for setting the options of T. Each case of FormReport that
// builds a module goes through here.
template <class T>
T* NewModule(TAmountFrm* Form, IEXLReportDMPtr& Interface) {
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->DS_TempReport);
  // From here the interface owns the module: an exception frees it.
  Interface = module->GetInterface();
  // The caller must not delete this pointer, and it is good only while the interface filled above
  // is held.
  return module;
}

}  // namespace

// --- Temporary id sets ---------------------------------------------------------------------------------------

// The value of the temporary tables package's constant.
Variant TAmountFrm::TempKey(const char* Constant) { return Variant(opTemp_Tbls->VariableByName(Constant).AsString()); }

// The set of the key cleared (unless told not to), then the ID of every item of the list.
void TAmountFrm::FillTempIdList(const Variant& Key, TDBItemList* List, bool ClearFirst) {
  // Callers pass false when they have already cleared the set themselves, as reports 3, 23 and 26
  // do. They clear in all cases but insert only for a real selection, so the clear has to stand
  // outside this call.
  if (ClearFirst) opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {Key});
  // No list means nothing to insert: the set is left empty after a clear, or as it was when
  // ClearFirst is false.
  if (!List) return;
  // One procedure call per item, so the time taken grows with the number of chosen items.
  for (const auto& item : List->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {Key, Variant(item->GetID())});
}

// The set of the key cleared, then the ID of every row of the query.
void TAmountFrm::FillTempIdAll(const Variant& Key, TOraQuery* AllRows) {
  // Clearing comes first so that the ids of an earlier run under the same key do not mix with the
  // new rows.
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {Key});
  // Closing before opening makes the query run again, so the set gets the rows as they are now and
  // not those of an earlier opening. The query stays open afterwards, with its cursor past the
  // last row.
  AllRows->Close();
  AllRows->Open();
  for (AllRows->First(); !AllRows->Eof(); AllRows->Next())
    opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {Key, AllRows->FieldByName("ID")->Value()});
}

// --- The factory ------------------------------------------------------------------------------------------------

// A module this build does not carry: the run's list of reports not created
// says which, and the run goes on.
void TAmountFrm::ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName) {
  // The entry carries both a Russian and an English text, with the class name taken from
  // ModuleClasses by the caller.
  AddResult(rrkNotCreated, Item,
            CaseMessageTxt("модуль отчета " + ClassName + " не входит в эту сборку ClientDesk",
                           "the report module " + ClassName + " is not part of this ClientDesk build"));
  // Raised together with the result entry above. FormReport returns a null interface right after
  // this call, so the flag goes with a refusal whose reason is already in the run's results.
  RefusalRecorded = true;
}

// Tells the operator that a by-cards report has no cards. It only shows the message: reports 1, 54
// and 67 return nullptr themselves afterwards, before a module exists.
void TAmountFrm::CardsNotChosen() {
  ShowMessageBox(TranslateAplText(rstr_msg_CardsNotChosen) + "!", TranslateAplText(rstr_msg_ErrorParamOfReport),
                 mkConfirmation);
}

// Works in three steps: check the preconditions and fill the id sets, create the module and copy
// its page's options, then apply the settings common to all reports and prepare it. A null result
// means an index out of range, a refused precondition that has shown a message, or a report that
// has no module, which is recorded through ReportNotCreated. Otherwise the caller receives the
// interface that owns the module.
IEXLReportDMPtr TAmountFrm::FormReport(TRepCaptionItem* Item) {
  const int index = Item->ReportIndex;
  // Guards the subscript into ModuleClasses further down. An index outside the table ends here
  // without a message or a result entry.
  if (index < 0 || index >= AmountReportCount) return nullptr;

  // Preconditions and the id sets of the reports that need them.
  auto panelList = [this](const char* Name) { return PanelList(Name); };
  // Fills the set of the key only for a real selection. With no list, or with all chosen, the set
  // is not even cleared and may still hold an earlier run's ids. Reports 18, 24, 25 and 36
  // therefore pass the same condition to their module as a flag, and report 62 passes its
  // opposite; the condition here and the flags below must be changed together.
  auto fillUnlessAll = [this, &panelList](const Variant& Key, const char* Panel) {
    TDBItemList* list = panelList(Panel);
    if (list && !list->All) FillTempIdList(Key, list);
  };
  // This switch runs before any module is created, so a refusal leaves nothing to undo and the id
  // sets are in place by the time the module is prepared. Reports without a case here need neither
  // a check nor a set.
  switch (index) {
    case 1:
      // A null FCards means the card picker has not been used yet, and an empty list means nothing
      // was chosen; both are refused. When the report is not run by cards, the list is not looked
      // at.
      if (FByCards && (!FCards || FCards->GetCount() == 0)) {
        CardsNotChosen();
        return nullptr;
      }
      break;
    case 3: {
      // Cleared whatever the choice, so that a choice of all leaves the set empty instead of
      // keeping the ids of the run before.
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {TempKey("C$_REP_AMOUNT_SRV_CRD")});
      TDBItemList* list = panelList("edpSrvCrd");
      // The set was cleared just above, so the items are only added.
      if (list && !list->All) FillTempIdList(Variant("REP_AMOUNT_SRV_CRD"), list, false);
      break;
    }
    case 8: {
      TDBItemList* list = panelList("edpnlBalanceOfAccountSRV");
      // Unlike report 3, a choice of all is written out here: each row of oquSrvList goes into the
      // set. Otherwise the chosen items go in, and a missing list leaves the set cleared and
      // empty.
      if (list && list->All) FillTempIdAll(TempKey("c$_blnc_acc_second"), oquSrvList);
      else FillTempIdList(TempKey("c$_blnc_acc_second"), list);
      break;
    }
    case 18: fillUnlessAll(Variant("REP_CL_EMIT_POS_BLC"), "edpEmitentSelect"); break;
    case 23: {
      // Cleared before the check box is read, so unticking the group filter also removes the
      // groups of an earlier run. The same check box is copied to the module's FilterByCardGroups
      // below. With the box ticked and all groups chosen, the module gets the filter switched on
      // and an empty set.
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {Variant("REP_CL_SRV_CRD_GRP")});
      TDBItemList* list = panelList("edtpnlCardGroup");
      if (Check("chkSetFilterByCrdGrp")->Checked() && list && !list->All)
        FillTempIdList(Variant("REP_CL_SRV_CRD_GRP"), list, false);
      break;
    }
    case 24: fillUnlessAll(Variant("REP_FP_ACTIVITIES"), "edpSrvList2"); break;
    case 25: fillUnlessAll(Variant("REP_AMOUNT_FP"), "edpSrvList1"); break;
    case 26: {
      // The module of report 26 is given no option for the transaction types, so the choice
      // travels through this set alone. Without the clear, a choice of all would leave the types
      // of the previous run in force.
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {TempKey("C$_REP_AMOUNT_TRN_TYPE2")});
      TDBItemList* list = panelList("edpTrnType2");
      if (list && !list->All) FillTempIdList(TempKey("C$_REP_AMOUNT_TRN_TYPE2"), list, false);
      break;
    }
    case 36: fillUnlessAll(TempKey("c$_REP_AMOUNT_TRN_TYPE"), "edpTrnType"); break;
    case 42: fillUnlessAll(Variant("REP_AMOUNT_SRV_LIST"), "edpServerListBigTrn"); break;
    case 52:
      // The contract is a private person's: a refusal says why.
      if (WHOBox->ItemIndex() != 1) {
        ShowMessageBox(TranslateAplText(rstr_cd38_ContractForPersonsOnly),
                       TranslateAplText(rstr_msg_ErrorParamOfReport), mkNotification);
        return nullptr;
      }
      // The three checks of the contract run one after another and the first failure ends the
      // call, so the operator sees one message at a time: client kind, then the new page option,
      // then the run mode.
      if (!CB_NewPage->Checked()) {
        ShowMessageBox(TranslateAplText(rstr_OnlyForNewPages), TranslateAplText(rstr_msg_ErrorParamOfReport),
                       mkNotification);
        return nullptr;
      }
      // The mode belongs to the run settings and not to the report's page, so it is read at the
      // moment of the run.
      if (ReportSettings1->RepMode() == rmEMail) {
        ShowMessageBox(TranslateAplText(rstr_cd38_ContractNotByEMail), TranslateAplText(rstr_msg_ErrorParamOfReport),
                       mkNotification);
        return nullptr;
      }
      break;
    // Reports 54 and 67 share the by-cards switch, the chosen cards and the ODOMETR set. Their
    // service lists are separate, each with its own panel and its own key.
    case 54:
    case 67:
      if (FOdometrByCards) {
        // Checked before any set is touched, so a refusal leaves the ODOMETR set as it was.
        if (!FOdometrCards || FOdometrCards->GetCount() == 0) {
          CardsNotChosen();
          return nullptr;
        }
        // Written only in by-cards mode. In the other mode the old content stays, and the module's
        // SelCards, set from the same switch, is 0.
        opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {Variant("ODOMETR")});
        // The id stored here is the second key of the card item, not its GetID(), so
        // FillTempIdList cannot be used for this list.
        for (const auto& card : FOdometrCards->Items())
          opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {Variant("ODOMETR"), card->Keys[1]});
      }
      {
        // The constant and the panel are both picked by the index, and the two choices must agree:
        // report 54 pairs its constant with pnlOdometrService, and report 67 pairs its own with
        // pnlOdometr2Service.
        const char* constant = index == 54 ? "c$_rep_odometrcontrol_srv" : "c$_rep_odometrcontrol2_srv";
        // Done in both modes, by cards or not, because the choice of services does not depend on
        // the choice of cards. All services leave the set empty.
        opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {TempKey(constant)});
        TDBItemList* list = panelList(index == 54 ? "pnlOdometrService" : "pnlOdometr2Service");
        if (list && !list->All) FillTempIdList(TempKey(constant), list, false);
      }
      break;
    case 47: {
      // The acquirers as (issuer, branch) pairs: every branch for all.
      const Variant key = TempKey("C$_REP_AMOUNT_TRN_ACQUIRER");
      // Pairs need the secondary set, which has its own clear and insert procedures;
      // FillTempIdList writes a single id per item and does not fit.
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {key});
      TDBItemList* list = panelList("edpanAcquirers");
      if (!list || list->All) {
        // Reopened so that the pairs come from the current rows. The query is closed again after
        // the loop.
        oqAcquirers->Close();
        oqAcquirers->Open();
        for (oqAcquirers->First(); !oqAcquirers->Eof(); oqAcquirers->Next())
          opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {key, oqAcquirers->FieldByName("ID_EMITENT")->Value(),
                                                            oqAcquirers->FieldByName("ID_FILIALA")->Value()});
        oqAcquirers->Close();
      } else {
        // The order of the keys matters: Keys[0] takes the place of ID_EMITENT and Keys[1] that of
        // ID_FILIALA. A chosen item with the keys 5 and 2 is stored just as a query row with
        // issuer 5 and branch 2 would be. A list that is not marked as all but has no items leaves
        // the set empty.
        for (const auto& item : list->Items())
          opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {key, item->Keys[0], item->Keys[1]});
      }
      break;
    }
    case 62: fillUnlessAll(Variant("REP_FP_RECHARGE"), "edpSrvList3"); break;
    case 39:
      // The notice types, creators and notifiers: every one of them when all are chosen.
      for (auto [constant, panel, fill] : {std::tuple{"C$_REP_AMOUNT_NOTICE_TYPE", "edpNoticeType", "FILL_NOTICE_TYPE"},
                                           std::tuple{"C$_REP_AMOUNT_NOTICE_NOTICER", "edpEmployeNotice",
                                                      "FILL_NOTICE_NOTICER"},
                                           std::tuple{"C$_REP_AMOUNT_NOTICE_CREATOR", "edpEmployeCrt",
                                                      "FILL_NOTICE_CREATOR"}}) {
        // Must come before either way of filling, otherwise ids from the last run would stay
        // beside the new ones. Each of the three sets is handled on its own, so all notice types
        // can be combined with a few chosen creators.
        opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {TempKey(constant)});
        TDBItemList* list = panelList(panel);
        // A missing list counts as all. The fill procedure is called without a key, so the
        // constant and the procedure in one tuple have to belong to the same set.
        if (!list || list->All) opBALANCEPACK->ExecProc(fill, {});
        else FillTempIdList(TempKey(constant), list, false);
      }
      break;
    case 69: {
      // As for report 26, the set is cleared in any case and all services leave it empty; the
      // module gets no flag for the choice.
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {TempKey("C$_DINAMICS_SELECTION")});
      TDBItemList* list = panelList("edpDinamicsService");
      if (list && !list->All) FillTempIdList(TempKey("C$_DINAMICS_SELECTION"), list, false);
      break;
    }
    default: break;
  }

  // Declared outside the switch so that the module outlives the case that made it. While this
  // function runs, it is the interface that keeps the module alive.
  IEXLReportDMPtr result;
  // The base class view of the module, used by the common steps after the switch. It stays null
  // when no case matches, which is how a report without a module is recognised.
  TEXLBaseAmountRep* module = nullptr;
  // Needed only for the message about a report that was not created. For reports 7 and 17, where a
  // page option chooses between two classes, it names the one used when the option is off.
  std::string className = ModuleClasses[static_cast<size_t>(index)];
  // Each case sets the options through its typed pointer and then stores it in the base pointer. A
  // case that forgets the second step would have its finished module reported as not created. A
  // report added to ModuleClasses without a case here also ends up in that message.
  switch (index) {
    case 0: {
      auto* m = NewModule<TEXLAmountCardsClient>(this, result);
      // Taken from the window's stored order and not from a control. It is the text that
      // SetCardsOrderBy keeps, and DATEOF until that is changed.
      m->CardSortOrder = FCardsOrderBy;
      module = m;
      break;
    }
    case 3: {
      auto* m = NewModule<TEXLCashsCardClient>(this, result);
      m->ShowCardState = Check("chbNeedForState")->Checked();
      m->ShowClientTotals = Check("chkShowTotalsCln")->Checked();
      m->ShowLimit = Check("chkShowLimit")->Checked();
      m->ShowContract = Check("chkShowContract1")->Checked();
      module = m;
      break;
    }
    case 2: {
      auto* m = NewModule<TEXLAmountClientBalance>(this, result);
      m->WithAccountCorrect = Check("chkWithAccountCorrect")->Checked();
      m->GetPaymentName = Check("chbGetPaymentName")->Checked();
      m->ShowAdd = Check("CB_Add")->Checked();
      m->ShowDisc = Check("CB_Disc")->Checked();
      m->ShowComp = Check("CB_Comp")->Checked();
      module = m;
      break;
    }
    case 10: {
      auto* m = NewModule<TEXLAccount>(this, result);
      m->Detail = Check("CheckBoxDetail")->Checked();
      m->WithAccountCorrect = Check("chkWithAccountCorrectTA")->Checked();
      module = m;
      break;
    }
    case 12: {
      auto* m = NewModule<TdmEXLAmountClientBalance2>(this, result);
      const int view = Radio("rgViewAccClnBlns2")->ItemIndex();
      // Choice 0 shows the additions, 1 the discounts and 2 both: with 2 this line and the next
      // are both true. With nothing selected the index is -1 and both are false.
      m->ShowAdd = view == 0 || view == 2;
      m->ShowDisc = view == 1 || view == 2;
      // An unselected group has the index -1, which the cast alone would turn into 255. The lower
      // bound makes it 0, the first order.
      m->SortBy = static_cast<unsigned char>(std::max(0, Radio("rgSortAccClnBlns2")->ItemIndex()));
      // Three states in one number: -1 for only the postponed ones, 1 for including them, 0 for
      // leaving them out. The "only" box is tested first, so it wins when both boxes are ticked.
      m->Postponed = Check("chAccClnBlns2OnlyPostponed")->Checked() ? -1
                     : Check("chAccClnBlns2Postponed")->Checked()   ? 1
                                                                    : 0;
      m->Correct = Check("chAccClnBlns2Correct")->Checked() ? 1 : 0;
      m->Purse = Check("chAccClnBlns2Purse")->Checked() ? 1 : 0;
      m->ReturnAcc = Check("chkReturnAcc")->Checked() ? 1 : 0;
      m->UseNameForReport = Check("chkUseNameForReport")->Checked() ? 1 : 0;
      module = m;
      break;
    }
    case 13: {
      auto* m = NewModule<TdmEXLAmountClientSumBalance2>(this, result);
      const int view = Radio("rgViewAccClnSumBlns2")->ItemIndex();
      // The choices 0, 1 and 2 and the three states of Postponed are coded as in report 12. The
      // controls are separate ones, so the two pages keep different settings.
      m->ShowAdd = view == 0 || view == 2;
      m->ShowDisc = view == 1 || view == 2;
      m->Postponed = Check("chAccClnSumBlns2OnlyPostponed")->Checked() ? -1
                     : Check("chAccClnSumBlns2Postponed")->Checked()   ? 1
                                                                       : 0;
      m->Correct = Check("chAccClnSumBlns2Correct")->Checked() ? 1 : 0;
      m->Purse = Check("chAccClnSumBlns2Purse")->Checked() ? 1 : 0;
      m->ReturnAcc = Check("chAccClnSumBlns2ReturnAcc")->Checked() ? 1 : 0;
      m->UseNameForReport = Check("chkUseNameForReportForSum")->Checked() ? 1 : 0;
      module = m;
      break;
    }
    case 19: module = NewModule<TdmEXLAmountClientBalance3>(this, result); break;
    case 9: {
      auto* m = NewModule<TEXLTransactionOfServices>(this, result);
      m->NoService = Check("CheckBoxNoService")->Checked();
      m->ServiceSummary = Check("chbServiceSummary9")->Checked();
      m->ShowImportID = Check("chbShowImportID")->Checked();
      // Only the second choice sorts by service; the first choice and no choice at all both give
      // the date order.
      m->SortField = Radio("RadioGroupClient")->ItemIndex() == 1 ? "SERVICE" : "DATEOF";
      TRadioGroup* online = Radio("rgOnlineTrnType2");
      // A hidden group may still hold an old choice, so its index counts only while it is visible.
      // Hidden, or visible with nothing selected, gives -1. Reports 1 and 21 follow the same rule
      // with their own groups.
      m->OnlineTrnType = online->Visible() ? online->ItemIndex() : -1;
      module = m;
      break;
    }
    case 18: {
      auto* m = NewModule<TEXLClientEmitentPosBalanceDM>(this, result);
      TDBItemList* list = PanelList("edpEmitentSelect");
      // The same condition under which the id set was filled above, so the module is told to use
      // the set only when this run has written it.
      m->NeedEmitents = list && !list->All;
      m->TotalsOnly = Check("chbTotalsOnly")->Checked();
      module = m;
      break;
    }
    case 25: {
      auto* m = NewModule<TEXLAmountFixedPrice>(this, result);
      TDBItemList* list = PanelList("edpSrvList1");
      m->NeedServiceList = list && !list->All;
      m->ShowTerminalPrice = Check("chkShowTerminalPrice_sumPrice")->Checked();
      module = m;
      break;
    }
    case 26: module = NewModule<TEXLAmount_TrnCount>(this, result); break;
    case 64: {
      auto* m = NewModule<TdmEXLClientBalanceTurnover>(this, result);
      m->SortBy = static_cast<unsigned char>(std::max(0, Radio("rgSortBy")->ItemIndex()));
      m->UseNameForReport = Check("chkNameForReport")->Checked() ? 1 : 0;
      TDBItemList* list = PanelList("edpanAccountOperations");
      // No list, all operations and an empty selection give the same empty text. The selection is
      // passed as text in the module's field and not through a temporary id set.
      m->Operations = list && !list->All && list->GetCount() > 0 ? list->GetsParamList(0) : std::string();
      module = m;
      break;
    }
    case 47: {
      auto* m = NewModule<TEXLTurnoverByAcquirers>(this, result);
      m->ServiceTotals = Check("chkTurnoverByAcquirerSrvTotal")->Checked();
      module = m;
      break;
    }
    case 60: module = NewModule<TdmEXLClientServicesTrn>(this, result); break;
    case 31: {
      auto* m = NewModule<TdmCertificateActOfSelling>(this, result);
      m->ShowClientsWithoutTrn = Check("chkCertificateActOfSellingEmpty")->Checked();
      m->ClientNewPage = ClientNewPage();
      m->UseBuxServiceName = Check("chkUseBuxServiceName")->Checked() ? 1 : 0;
      m->UnnAsInn = Check("chkINN")->Checked() ? 1 : 0;
      m->IsRound = Check("chkIsRound")->Checked() ? 1 : 0;
      m->OnlyCurrentClientCards = Check("chkCurrentClientCards")->Checked() ? 1 : 0;
      m->ShowMFO = Check("chkMFO")->Checked() ? 1 : 0;
      m->ShowCardHolder = Check("chkShowCardHolder")->Checked();
      // The box takes effect only while it is visible: a tick left in a hidden box counts as off.
      // Reports 59 and 66 treat their own boxes in the same way.
      m->ShowDiscountVat = Check("chkShowDiscountVat")->Checked() && Check("chkShowDiscountVat")->Visible();
      m->CalcDiscDiffTarif = Check("chkDiscAsClientTarDif")->Checked() ? 1 : 0;
      module = m;
      break;
    }
    case 59: {
      auto* m = NewModule<TdmCertificateActOfSelling2>(this, result);
      m->ShowClientsWithoutTrn = Check("chkCertificateActOfSellingEmpty2")->Checked();
      m->UseBuxServiceName = Check("chkUseBuxServiceName2")->Checked() ? 1 : 0;
      m->UnnAsInn = Check("chkINN2")->Checked() ? 1 : 0;
      m->IsRound = Check("chkIsRound2")->Checked() ? 1 : 0;
      m->OnlyCurrentClientCards = Check("chkCurrentClientCards2")->Checked() ? 1 : 0;
      m->ShowMFO = Check("chkMFO2")->Checked() ? 1 : 0;
      m->ShowCardHolder = Check("chkShowCardHolder2")->Checked();
      m->ShowDiscountVat = Check("chkShowDiscountVat2")->Checked() && Check("chkShowDiscountVat2")->Visible();
      m->GroupByPOS = Check("chkGroupByPOS")->Checked();
      module = m;
      break;
    }
    case 66: {
      auto* m = NewModule<TdmCertificateActOfSelling3>(this, result);
      m->ShowClientsWithoutTrn = Check("chkShowClientsWithoutTrns")->Checked();
      m->ClientNewPage = ClientNewPage();
      m->UseBuxServiceName = Check("chkShowAccSrvNames")->Checked() ? 1 : 0;
      m->OnlyCurrentClientCards = Check("chkIncOnlyCurCards")->Checked() ? 1 : 0;
      m->ShowCardHolder = Check("chkShowCardHolders")->Checked();
      m->ShowDiscountVat = Check("chkShowVATDiscount")->Checked() && Check("chkShowVATDiscount")->Visible();
      m->CalcDiscDiffTarif = Check("chkCalcDiscountAsTarifDif")->Checked() ? 1 : 0;
      // The footer is passed as the memo gives it; the trimming that reports 40 and 63 apply to
      // their phrases is not done here.
      m->ReportFooter = PageControl<TMemo>("mmoReportFooter")->Lines().Text();
      module = m;
      break;
    }
    case 30: module = NewModule<TdmPaySheet>(this, result); break;
    case 32: module = NewModule<TdmEXNoRealizeAccountRest>(this, result); break;
    case 24: {
      auto* m = NewModule<TEXLFixedPriceActivities>(this, result);
      TDBItemList* list = PanelList("edpSrvList2");
      m->NeedServiceList = list && !list->All;
      // The three boxes from here on are worded as "do not view", so a tick hides rows and the
      // values are copied without being inverted.
      m->HideWithoutTopUps = Check("chkNotViewAccountIn")->Checked();
      m->HideWithoutWriteOffs = Check("chkNotViewAccountOut")->Checked();
      m->HideWithoutUses = Check("chkNotViewServicing")->Checked();
      // Three characters of 0 or 1 in a fixed order: raise, use, return. With raise and return
      // ticked and use not, the text is "101". The first operand is made a std::string because two
      // plain C strings cannot be joined with +.
      m->RestKinds = std::string(Check("chkRaiseRest")->Checked() ? "1" : "0") +
                     (Check("chkUseRest")->Checked() ? "1" : "0") + (Check("chkReturnRest")->Checked() ? "1" : "0");
      m->ServiceTotals = Check("chkServiceItog")->Checked();
      m->ChangeBeginRest = Check("chkChangeBeginAccount")->Checked();
      module = m;
      break;
    }
    case 43: {
      auto* m = NewModule<TEXLBalanceFP>(this, result);
      // This report has a date picker of its own. The window's period is still set in the common
      // steps below.
      m->BalanceDate = PageControl<TDateTimePicker>("dtsBalanceFPDateOF")->DateTime();
      module = m;
      break;
    }
    case 16: {
      auto* m = NewModule<TEXLCorrTrn>(this, result);
      m->UseCorrections = Check("CheckBoxCorrection")->Checked();
      m->UseCompensations = Check("CheckBoxDiscount")->Checked();
      // Here the first choice means the processing date, while the similar group of report 1 sets
      // IsProcessing for the second. The two tests cannot be swapped for each other.
      m->ByProcessingDate = Radio("RadioGroupIS_PROCESSING")->ItemIndex() == 0;
      module = m;
      break;
    }
    case 62: {
      auto* m = NewModule<TEXLFixedPriceRecharge>(this, result);
      TDBItemList* list = PanelList("edpSrvList3");
      // The opposite of the flags in reports 24 and 25: true when there is no list or all are
      // chosen, which is when the set REP_FP_RECHARGE was not written for this run.
      m->AllServices = !list || list->All;
      module = m;
      break;
    }
    case 23: {
      auto* m = NewModule<TdmEXLClientServices>(this, result);
      m->ServiceTotals = Check("chbTotalSRV")->Checked();
      m->FilterByCardGroups = Check("chkSetFilterByCrdGrp")->Checked();
      module = m;
      break;
    }
    case 27: {
      auto* m = NewModule<TdmEXLAmountClientBalance4>(this, result);
      m->WithCorr = Check("chbWithCorr")->Checked();
      module = m;
      break;
    }
    case 28: {
      auto* m = NewModule<TdmEXLAmountClientTurnOver2>(this, result);
      m->WithCorr = Check("chbWithCorrClTRNOver2")->Checked();
      module = m;
      break;
    }
    case 5: module = NewModule<TEXLPurseCard>(this, result); break;
    case 7:
      // One page serves two module classes. Both take the same two options from the same boxes, so
      // an option added for report 7 has to be copied in both branches.
      if (Check("chkCardExpense_WrittenOn")->Checked()) {
        auto* m = NewModule<TEXLPurseTurnoverOfClient>(this, result);
        m->ShowFirstServiceRest = Check("chkOutRestAccounFirstServ")->Checked();
        m->ConsiderHistory = Check("chkConsiderHistoryCard")->Checked();
        module = m;
      } else {
        auto* m = NewModule<TEXLCardExpense>(this, result);
        m->ShowFirstServiceRest = Check("chkOutRestAccounFirstServ")->Checked();
        m->ConsiderHistory = Check("chkConsiderHistoryCard")->Checked();
        module = m;
      }
      break;
    case 15: {
      auto* m = NewModule<TEXLChargeCards>(this, result);
      m->CorrAccount = Check("CheckBoxCorrAccount")->Checked();
      m->DiscardingAccount = Check("CheckBoxDiscardingAccount")->Checked();
      m->CorrCard = Check("CheckBoxCorrCard")->Checked();
      m->DiscardingCard = Check("CheckBoxDiscardingCard")->Checked();
      m->ReturnPostponedAdd = Check("CheckBoxReturnPostponedAdd")->Checked();
      module = m;
      break;
    }
    case 17:
      // The total box changes the class and not an option of the module. Both classes share the
      // common steps after the switch.
      if (Check("CheckBoxClientPriceTotal")->Checked()) module = NewModule<TEXLClientPriceTotal>(this, result);
      else module = NewModule<TEXLClientPrice>(this, result);
      break;
    case 38: module = NewModule<TEXLCardBalanceClnt>(this, result); break;
    case 48: {
      auto* m = NewModule<TEXLClientCardCount>(this, result);
      m->ShowAllClients = Check("chkEXLClientCardCountShowAllClients")->Checked();
      module = m;
      break;
    }
    case 50: module = NewModule<TEXLAmountCardActivity>(this, result); break;
    case 55: module = NewModule<TEXLAmountCardClient>(this, result); break;
    case 58: {
      auto* m = NewModule<TEXLAmountCardService>(this, result);
      m->ReportDate = PageControl<TDateTimePicker>("dtsDateNotService")->DateTime();
      // The time of day is cut off: a picker standing at 14:30 gives 00:00 of the same day.
      // ReportDate above keeps its time.
      m->DistributeDate = DateOf(PageControl<TDateTimePicker>("dtpDistributedDate")->DateTime());
      module = m;
      break;
    }
    case 4: {
      auto* m = NewModule<TEXLSleppingTask>(this, result);
      m->ShowGenerated = Check("chboxGenerateST")->Checked();
      m->ShowSent = Check("chboxSendST")->Checked();
      m->ShowRealized = Check("chboxRealizedST")->Checked();
      m->ShowReturned = Check("chboxReturnedST")->Checked();
      m->ShowOP = Check("cbOPType")->Checked() ? 1 : 0;
      m->ShowOS = Check("cbOSType")->Checked() ? 1 : 0;
      // With nothing selected the index is -1 and the lower bound turns it into the first choice.
      // The other radio groups wrapped in std::max(0, ...) follow the same rule.
      m->Deadline = std::max(0, Radio("rgrpDeadline")->ItemIndex());
      module = m;
      break;
    }
    case 45: {
      auto* m = NewModule<TEXLSmallFormatCashsCardClnt>(this, result);
      m->ShowCardState = Check("chkNeedForState")->Checked();
      m->ShowContract = Check("chkShowContract2")->Checked();
      module = m;
      break;
    }
    case 11: {
      auto* m = NewModule<TEXLOIL>(this, result);
      m->ShowGenerated = Check("chkOILGenerateST")->Checked();
      m->ShowSent = Check("chkOILSendST")->Checked();
      m->ShowRealized = Check("chkOILRealizedST")->Checked();
      m->ShowReturned = Check("chkOILReturnedST")->Checked();
      m->Deadline = std::max(0, Radio("rgOIL")->ItemIndex());
      module = m;
      break;
    }
    case 37: {
      auto* m = NewModule<TEXLClientOP>(this, result);
      m->TypeOI = std::max(0, Radio("rgTypeOI")->ItemIndex());
      module = m;
      break;
    }
    case 39: {
      auto* m = NewModule<TEXLClientNotices>(this, result);
      m->NoticeState = std::max(0, Radio("rgState")->ItemIndex());
      m->ShowManager = Check("chkShowManager")->Checked();
      module = m;
      break;
    }
    case 51: {
      auto* m = NewModule<TEXLAmountBalLastNotice>(this, result);
      m->OnDate = PageControl<TDateTimePicker>("dtsBalAndLastNotice")->DateTime();
      module = m;
      break;
    }
    case 56: module = NewModule<TEXLTemporaryCredits>(this, result); break;
    case 53: {
      auto* m = NewModule<TEXLAmountOnlineParams>(this, result);
      m->ShowInactiveSrv = Check("chkShowInactiveSrv")->Checked();
      m->ShowInfoCard = Check("chkShowInfoCard")->Checked();
      m->ShowLimitClnt = Check("chkShowLimitClnt")->Checked();
      m->ShowLimitCard = Check("chkShowLimitCard")->Checked();
      module = m;
      break;
    }
    case 54: {
      auto* m = NewModule<TEXLOdometrControl>(this, result);
      m->GroupBySrv = Check("chkGroupBySrv")->Checked() ? 1 : 0;
      m->NormOfFuelRate = PageControl<TCurrencyEdit>("nedNormOfFuelRate")->Value();
      m->UseCardMaxConsumption = Radio("rgOdometrControl")->ItemIndex() == 1;
      m->ShowOnlyOverFuelRate = Check("chkShowOnlyOverFuelRate")->Checked();
      m->ShowOnlyOverTank = Check("chkShowOnlyOverTankVolume")->Checked();
      // Tells the module whether the ODOMETR set was filled for this run. It must come from the
      // same switch as the filling above, or the module would go by a set left from an earlier
      // run.
      m->SelCards = FOdometrByCards ? 1 : 0;
      m->ShowOperation = Check("chkShowOperation")->Checked();
      m->ShowCurrentKm = Check("chkShowCurrentKm")->Checked();
      m->ShowCostPerKm = Check("chkShowCostPerKm")->Checked();
      module = m;
      break;
    }
    case 6: {
      auto* m = NewModule<TEXLDataOnClients>(this, result);
      // The order of the names is the numbering of the lines in the module: a name's position in
      // this array decides its slot in FShowLine. A name put in the middle would shift the ones
      // after it.
      const char* lines[] = {"chkClientFullName", "chkClientContract", "chkClientINN",     "chkClientKPP",
                             "chkClientAddress",  "chkClientPhone",    "chkClientFax",     "chkClientMail",
                             "chkClientFace",     "chkClientBank",     "chkClientComent",  "chkClientManager",
                             "chkClientFactAddress", "chkClientCard"};
      // The slots count from 1 and the array from 0, hence i + 1. The third name, chkClientINN,
      // has i = 2 and goes to FShowLine[3]; the fourteen names fill the slots 1 to 14, and slot 0
      // is not set here.
      for (size_t i = 0; i < std::size(lines); ++i) m->FShowLine[i + 1] = Check(lines[i])->Checked();
      m->FNotEmpty = Check("chkNotEmpty")->Checked();
      module = m;
      break;
    }
    case 36: {
      auto* m = NewModule<TEXLClientList>(this, result);
      TDBItemList* types = PanelList("edpTrnType");
      // Matches the condition of the filling above. Without this flag the module could not tell a
      // fresh set from one left by an earlier run, because a choice of all does not clear it.
      m->FNeedTrnType = types && !types->All;
      module = m;
      break;
    }
    case 44: {
      auto* m = NewModule<TEXLGroupClient>(this, result);
      m->FMinGroupCount = PageControl<TSpinEdit>("seCount")->Value();
      module = m;
      break;
    }
    case 67: {
      auto* m = NewModule<TEXLOdometrControl2>(this, result);
      m->NormOfFuelRate = PageControl<TCurrencyEdit>("edtNormOfFuelRate2")->Value();
      // Follows the switch shared with report 54, so cards picked for one of the two reports also
      // serve the other.
      m->SelCards = FOdometrByCards ? 1 : 0;
      m->UseCardMaxConsumption = Radio("rgOdometrControl2")->ItemIndex() == 1;
      module = m;
      break;
    }
    case 57: {
      auto* m = NewModule<TEXLCardsClientParams>(this, result);
      m->ShowPurses = Check("chkEK")->Checked();
      m->ShowServTime = Check("chkServTime")->Checked();
      m->ShowServQuery = Check("chkServQuery")->Checked();
      m->ShowLimitForSumm = Check("chkLimitForSumm")->Checked();
      m->ShowLimitForDebet = Check("chkLimitForDebet")->Checked();
      m->ShowBalance = Check("chkBalance")->Checked();
      m->ShowOverdraft = Check("chkOverdraft")->Checked();
      m->ShowLimitType = Check("chkLimitType")->Checked();
      m->ShowLimitSize = Check("chkLimitSize")->Checked();
      module = m;
      break;
    }
    case 68: {
      auto* m = NewModule<TEXLClientCardAccountStatus>(this, result);
      m->ShowSLBarrier = Check("chkShowSLBarrier")->Checked();
      m->ShowWLBarrier = Check("chkShowWLBarrier")->Checked();
      m->ShowMLBarrier = Check("chkShowMLBarrier")->Checked();
      module = m;
      break;
    }
    case 42: {
      auto* m = NewModule<TEXLBigTrnRep>(this, result);
      TDBItemList* faces = PanelList("edpFace");
      // The count is checked because front() must not be called on an empty list. When the test
      // fails, the contact face fields keep the values the module was created with.
      if (faces && !faces->All && faces->GetCount() > 0) {
        // Only the first item is used, whatever the length of the list: its first key is the id
        // and its second the name.
        m->ContactFaceID = VarToStr(faces->Items().front()->Keys[0]);
        m->ContactFaceName = VarToStr(faces->Items().front()->Keys[1]);
      }
      m->MinAmount = PageControl<TCurrencyEdit>("nedBegin")->Value();
      m->SplitByRecords = GetSplitByRecords();
      module = m;
      break;
    }
    case 8: {
      auto* m = NewModule<TEXLBalanceOfAccount>(this, result);
      m->ShowContactInfo = Check("chkShowContactInfo")->Checked();
      m->ShowInfoThreshold = Check("chkShowInfoThreshold")->Checked();
      m->HideNullRemains = Check("chkBalanceOfAccountRemainsNotNull")->Checked();
      module = m;
      break;
    }
    case 22: {
      auto* m = NewModule<TdmEXLClientCardsServices>(this, result);
      m->ShowContract = Check("chkEXLClientCardsServicesCONTRACT")->Checked();
      m->UseHolderHistory = Check("chkClCrdServUseHolderHistory")->Checked();
      module = m;
      break;
    }
    case 21: {
      auto* m = NewModule<TdmEXLCardClientsOperations>(this, result);
      m->IsServicesTotal = Check("chbIsServicesTotal")->Checked();
      m->ShowContract = Check("chkIsClientContract")->Checked();
      m->UseHolderHistory = Check("chkUseHolderHistory")->Checked();
      m->ShowDiscount = Check("chbEXLCardClientsOperationsShowDiscount")->Checked();
      m->ShowNDS = Check("chbEXLCardClientsOperationsShowNDS")->Checked();
      m->ShowAddress = Check("chbEXLCardClientsOperationsShowAddress")->Checked();
      TRadioGroup* online = Radio("rgOnlineTrnType1");
      m->OnlineTrnType = online->Visible() ? online->ItemIndex() : -1;
      module = m;
      break;
    }
    case 20: {
      auto* m = NewModule<TEXLStatClientCard>(this, result);
      m->ShowEmployee = Check("chbEmployee")->Checked();
      module = m;
      break;
    }
    case 14: module = NewModule<TEXLCardEPFP>(this, result); break;
    case 1: {
      auto* m = NewModule<TEXLAmountCardBalance>(this, result);
      // This and the transaction, total, no-transaction and new page options come from the
      // window's own state and not straight from the boxes. The rules that tie them to the
      // by-cards choice keep that state.
      m->ByCards = ByCards();
      // Null when no cards were ever picked. That can happen only when the report is not run by
      // cards, since the check at the top refuses the by-cards run otherwise. The list belongs to
      // the window, not to the module.
      m->CardList = SelectedCards();
      m->ShowTransactions = ShowTransactions();
      m->ClientTotals = ClientTotals();
      m->CardsWithoutTrn = CardsNotTrn();
      // The second choice gives 1; the first choice, or none, gives 0.
      m->IsProcessing = Radio("RG_TypeTrnDate")->ItemIndex() == 1 ? 1 : 0;
      m->ClientNewPage = ClientNewPage();
      m->PurseServiceTotals = Check("CB_CashSRVItog")->Checked();
      m->ServiceSummary = Check("chbServiceSummary")->Checked();
      m->OnlyAmount = Check("CheckBoxOnlyAmount")->Checked();
      m->ShowZeroDiscount = Check("CheckBoxZeroDiscount")->Checked();
      m->SortByPurseName = Check("CB_CashSort")->Checked();
      m->ShowPOSAddress = Check("chbPOSADDRESS")->Checked();
      m->SeparateFixPrice = Check("chkSeparateFixPrice")->Checked();
      m->ShowContract = Check("chkEXLAmountCardBalanceCONTRACT")->Checked();
      m->UseHolderHistory = Check("chkUseHistoryHolder")->Checked();
      m->UseIBSTrn = Check("chkUseIBSTrn")->Checked();
      m->TypePOS = std::max(0, Radio("rgTypePOS")->ItemIndex());
      m->GroupByHolder = Check("chkGroupByHolder")->Checked();
      m->SortClientsByName = Radio("rgAmountCardBalanceClientSort")->ItemIndex() == 1;
      m->CalcLSKDiscont = Check("chkCalcLSKDiscont")->Checked();
      m->ShowPOSPrice = Check("chkShowPOSPrise")->Checked();
      m->ShowPercentComp = Check("chkShowPercentComp")->Checked();
      m->ShowSigners = Check("chkShowSigners")->Checked();
      // The box says "hide" and the option says "show", so the value is inverted: an unticked box
      // shows the zero balances.
      m->ShowZeroBalances = !Check("chkHideNullsBalance")->Checked();
      TRadioGroup* online = Radio("rgOnlineTrnType3");
      m->OnlineTrnType = online->Visible() ? online->ItemIndex() : -1;
      TCheckBox* coupons = Check("chkShowVirtCoupons");
      // A tick in a hidden box does not count, as with the discount VAT boxes of the certificate
      // reports.
      m->ShowVirtCoupons = coupons->Visible() && coupons->Checked();
      module = m;
      break;
    }
    case 35: {
      auto* m = NewModule<TfrmEXLAmountActReport>(this, result);
      const int services = Radio("RadioGroupSERVICE")->ItemIndex();
      // Read once because it drives two options: OnlyAccount is its opposite, and ShowCredit needs
      // it to be on.
      const bool cardPurses = Check("CheckBoxNotONLYACCOUNT")->Checked();
      // One choice out of three becomes two flags: 1 sets the service detail, 2 sets the
      // documents, and 0 leaves both off. The two can never be on together.
      m->ServiceDetail = services == 1;
      m->ByDocuments = services == 2;
      m->OnlyAccount = !cardPurses;
      m->UseCorr = Check("CheckBoxUSE_CORR")->Checked();
      m->UseBuzzOp = Check("chkUseBadOP_ACT")->Checked();
      m->UseFCRest = Check("chkUseFCRest_ACT")->Checked();
      // The credit box counts only together with the card purses. A tick left from before has no
      // effect once the purses are switched off.
      m->ShowCredit = cardPurses && Check("chkShowCreditCard")->Checked();
      m->NotAdvPayInv = Check("chbNotAdvPayInvoice")->Checked();
      module = m;
      break;
    }
    case 29: {
      auto* m = NewModule<TdmTurnoverForBLUBlank>(this, result);
      m->UseBuxServiceName = Check("chkBluBankUseBuxServiceName")->Checked() ? 1 : 0;
      m->IsRound = Check("chkRoundVatSumPrice")->Checked();
      m->OKEDText = PageControl<TEdit>("edtOKED")->Text();
      m->LicenseText = PageControl<TEdit>("edtLicense")->Text();
      module = m;
      break;
    }
    case 49: {
      auto* m = NewModule<TEXLTurnoverByLimit>(this, result);
      // The month has a picker of its own, separate from the window's period. The date is passed
      // as it stands, not moved to the first of the month.
      m->LimitMonth = PageControl<TDateTimePicker>("dtpTurnoverByLimitPeriod")->DateTime();
      m->GroupByCardHolder = Check("chkGroupByCardHolder")->Checked();
      m->ShowClientSummary = Check("chkShowClientSummary")->Checked();
      // Holder totals only while the cards are grouped by holder.
      m->ShowHolderSummary = m->GroupByCardHolder && Check("chkShowHolderSummary")->Checked();
      m->UseEKPurses = Check("chkUseEKPurses")->Checked();
      module = m;
      break;
    }
    case 46: {
      auto* m = NewModule<TEXLTurnoverByContract>(this, result);
      m->ShowContractPay = Check("chkShowContractPay")->Checked();
      m->ShowContractTotal = Check("chkShowContractTotal")->Checked();
      m->PrepaymentType = std::max(0, Radio("rgContractPrepaymentType")->ItemIndex());
      m->ShowAmountTotal = Check("chkShowAmountTotal")->Checked();
      m->WithoutTrn = Check("chkShowContractWithoutTrn")->Checked();
      module = m;
      break;
    }
    case 65: module = NewModule<TEXLDocumentClientReturn>(this, result); break;
    case 63: {
      auto* m = NewModule<TEXLAmountArrearsOnAccDateRep>(this, result);
      // A memo's text without the line break after its last line.
      auto memo = [this](const std::string& Name) {
        std::string text = PageControl<TMemo>(Name)->Lines().Text();
        // Takes off exactly one line break, so blank lines typed at the end survive: "a\r\n\r\n"
        // becomes "a\r\n". The size is tested first because size() - 2 is unsigned and would wrap
        // round for a shorter text.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
        return text;
      };
      m->FDateOf = PageControl<TDateTimePicker>("dtmDateOf")->DateTime();
      m->FSplitByRecords = GetSplitByRecords();
      m->FPhrase0 = PageControl<TEdit>("edArrearsPhrase0")->Text();
      m->FPhrase1 = memo("mmArrearsPhrase1");
      m->FPhrase2 = memo("mmArrearsPhrase2");
      m->FPhrase3 = memo("mmArrearsPhrase3");
      m->FPhrase4 = memo("mmArrearsPhrase4");
      m->FPhrase5 = memo("mmArrearsPhrase5");
      m->FPhrase6 = memo("mmArrearsPhrase6");
      m->FPhrase7 = memo("mmArrearsPhrase7");
      m->FOtherHead = Check("chOthHead")->Checked();
      // The box must be enabled as well as ticked, so a tick left in a disabled box does not
      // count. The head box above is taken by its tick alone.
      m->FOtherBody = Check("chOthBody")->Checked() && Check("chOthBody")->Enabled();
      module = m;
      break;
    }
    // No options to copy: the conditions of the contract were all checked in the first switch, so
    // a module is created only for a run that passed them.
    case 52: module = NewModule<TContractPhysicClient>(this, result); break;
    case 61: {
      auto* m = NewModule<TdmEXLClientsCover>(this, result);
      m->SetOtherViewCover(Check("chOtherViewCover")->Checked());
      m->SetFormatCover(PageControl<TComboBox>("chFormatCover")->ItemIndex());
      m->FCodeStamp = Radio("rgrCodeStamp")->ItemIndex();
      m->FWithTranzaction = Check("chWithTranzaction")->Checked();
      m->FPrintDogovor = Check("chPrintDogovor")->Checked();
      m->FPrintIDClient = Check("chPrintIDClient")->Checked();
      m->FPometa = PageControl<TEdit>("edPometa")->Text();
      module = m;
      break;
    }
    case 69: {
      auto* m = NewModule<TEXLClientDinamicsSelection>(this, result);
      m->FTotals = Check("chkTotals")->Checked();
      // Both end months count, so a period from the middle of January to the first days of March
      // of one year gives 3. The field takes a single byte, which holds up to 255 months.
      m->FMonthCount = static_cast<uint8_t>(MonthCount(GetBeginDate(), GetEndDate()));
      module = m;
      break;
    }
    case 33: {
      auto* m = NewModule<TEXLClientTarifOnDateDM>(this, result);
      m->FTariffDate = PageControl<TDateTimePicker>("dtsClientTarifOnDate")->DateTime();
      module = m;
      break;
    }
    case 34: {
      auto* m = NewModule<TEXLClientTarifHistory>(this, result);
      m->FShowEnteringTariff = Check("chkShowEnteringTariff")->Checked() ? 1 : 0;
      module = m;
      break;
    }
    case 41: {
      auto* m = NewModule<TEXLAcceptanceReport>(this, result);
      // Without the tick the report gets the line that the module class supplies for a date
      // written by hand, and the picker's date is not used.
      m->FDateText = Check("chkDateAcRep")->Checked()
                         ? DateToStr(PageControl<TDateTimePicker>("dtsDateAcRep")->DateTime())
                         : TEXLAcceptanceReport::HandDateLine();
      m->FSystemName = PageControl<TEdit>("edtNameSystem")->Text();
      m->FNewClientName = PageControl<TEdit>("edtNewNameClnt")->Text();
      module = m;
      break;
    }
    case 40: {
      auto* m = NewModule<TEXLClientThreshold>(this, result);
      m->NoticeType = std::max(0, Radio("rgNoticeType")->ItemIndex());
      // The number of days is handed over as the text typed; nothing converts or checks it here.
      m->CountDay = PageControl<TEdit>("edCountDay")->Text();
      m->EndDay = PageControl<TDateTimePicker>("dtpEndDay")->DateTime();
      m->Phrases[0] = PageControl<TEdit>("Phrase_0")->Text();
      // Phrase 0 comes from a one-line edit and phrases 1 to 5 from memos whose names end in the
      // same number, so the loop index serves both the control's name and the slot. All trailing
      // line breaks are removed, unlike in report 63: "a\r\n\r\n" becomes "a", and a memo of blank
      // lines gives an empty phrase.
      for (int i = 1; i <= 5; ++i) {
        // The memo's text without the line break after its last line.
        std::string text = PageControl<TMemo>("Phrase_" + std::to_string(i))->Lines().Text();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        m->Phrases[static_cast<size_t>(i)] = text;
      }
      m->ShowPhone = Check("chbThresholdShowPhone")->Checked();
      m->ShowFax = Check("chbThresholdShowFax")->Checked();
      m->SplitByRecords = GetSplitByRecords();
      module = m;
      break;
    }
    default: break;
  }
  // No case has made a module, so the result is still empty. The report is entered in the list of
  // those not created, and the null return lets the run move on.
  if (!module) {
    ReportNotCreated(*Item, className);
    return nullptr;
  }

  // From here on the steps are the same for every report and work through the base class. Who is 1
  // when the first choice of WHOBox is set and 0 otherwise.
  module->Who = GetClientKind();
  // A title that the module has set for itself is kept; the caption of the run item is only the
  // fallback.
  if (module->GetTitle().empty()) module->SetTitle(Item->Caption);
  // Set for every report, including those that also have dates of their own on their page. Report
  // 67 replaces it just below, so this call has to come first.
  module->SetPeriod(GetBeginDate(), GetEndDate());
  if (index == 67) {
    // The whole reporting month, to the end of its last day.
    const TDateTime month = PageControl<TDateTimePicker>("dtpReportingMonth")->DateTime();
    // The day is decoded only because DecodeDate returns all three parts. The period starts on day
    // 1 whatever day the picker shows.
    int year, number, day;
    DecodeDate(month, year, number, day);
    // With the picker on 17 April the period runs from 1 April at 00:00 to the last moment of 30
    // April. The dates chosen in the window have no effect on this report.
    module->SetPeriod(EncodeDate(year, number, 1), EndOfTheMonth(month));
  }
  module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
  // A failure while saving comes back as a text in the window's SaveErrorText. The handler holds a
  // plain pointer to the window, so the window must still exist whenever the module calls it.
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  // Comes last because the options, title, period and current-record switch must be in place
  // before the module is prepared. An exception from here releases the interface, and the module
  // with it.
  module->Prepare();
  // Ownership passes to the caller with the interface; the typed and base pointers used above end
  // with this function.
  return result;
}
