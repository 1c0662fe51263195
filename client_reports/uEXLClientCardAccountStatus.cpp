/*
 * Turns the account status of each client into report rows with the balance, a state text, card
 * counts and six limit thresholds. The constructor declares the dataset fields and template bands,
 * AfterCreate hands the report and its dataset to the base class, and ProcessItemData copies a
 * client's cursor into the dataset. The thresholds are stored whatever the Show flags say. The
 * flags are read just before the build and decide only which column pairs stay visible.
 */
#include "uEXLClientCardAccountStatus.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uServerDate.h"

#include <sstream>

using namespace AmountCardReport;

TEXLClientCardAccountStatus::TEXLClientCardAccountStatus(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X,
                                                         int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGet_client_card_account_status = new TOraStoredProc(this);
  ospGet_client_card_account_status->SetName("ospGet_client_card_account_status");
  ospGet_client_card_account_status->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_CARD_ACCOUNT_STATUS");
  AddField(this, DS, "id_client", ftInteger);
  AddField(this, DS, "client_name", ftString, 200);
  AddField(this, DS, "account_id", ftInteger);
  AddField(this, DS, "account_name", ftString, 30);
  AddField(this, DS, "account_balance", ftFloat);
  AddField(this, DS, "state_name", ftString, 20);
  AddField(this, DS, "cards_in_work", ftInteger);
  AddField(this, DS, "cards_blocked", ftInteger);
  for (const char* name : {"sl_alarm_barrier", "sl_inform_barrier", "wl_alarm_barrier", "wl_inform_barrier",
                           "ml_alarm_barrier", "ml_inform_barrier"})
    AddField(this, DS, name, ftFloat);

  exlRep = new TEXLReport(this);
  exlRep->SetName("exlRep");
  exlRep->Bands().Add(xlrbtTitle, "A1:O7");
  // Rows are grouped by id_client, so one client's rows must stand together; ProcessItemData
  // ensures it by appending the whole cursor of a client in one go.
  AddGroup(exlRep, 1, "A9:O9", "id_client", "A11:O11");
  exlRep->Bands().Add(xlrbtMasterData, "A10:O10");
  exlRep->Bands().Add(xlrbtSummary, "A13:O19");
  exlRep->OnBeforeBuild = [this](TEXLReport* Sender) {
    SetDictField("sysdate", DateToStr(DateOf(GetServerDate(Session))));
    SetNumberFormat("H10:N12", "", 2);
    if (!ShowSLBarrier) HideColumns(Sender->Sheet(), "I,J");
    if (!ShowWLBarrier) HideColumns(Sender->Sheet(), "K,L");
    if (!ShowMLBarrier) HideColumns(Sender->Sheet(), "M,N");
  };
}

void TEXLClientCardAccountStatus::AfterCreate() {
  EXLReport = exlRep;
  exlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlRep->SetTemplSheet("ClientCardAccountStatus");
}

void TEXLClientCardAccountStatus::AddResFields() {
  // The inherited call comes first because the groups below are added to what ResGroups holds
  // after it.
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 7, 11, 12, 13});
}

void TEXLClientCardAccountStatus::HideColumns(TWorksheet& Sheet, const std::string& Columns) {
  std::stringstream list(Columns);
  for (std::string column; std::getline(list, column, ',');)
    if (!Trim(column).empty()) Sheet.Range(Trim(column) + ":" + Trim(column)).SetColumnWidth(0);
}

void TEXLClientCardAccountStatus::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGet_client_card_account_status;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    TField* active = cursor->FieldByName("CLIENT_ACTIVE");
    // A null state is neither -1 nor 1: not in work.
    const double state = active->IsNull() ? 0 : active->AsFloat();
    DS->Append();
    DS->FieldByName("id_client")->SetValue(Item->Keys[0]);
    DS->FieldByName("client_name")->SetValue(Item->Keys[1]);
    DS->FieldByName("account_id")->SetAsInteger(static_cast<int>(Num(cursor, "SERVICE_ID")));
    DS->FieldByName("account_name")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("account_balance")->SetAsFloat(Num(cursor, "ACCOUNT_BALANCE"));
    // A state of -1 leaves the cell empty and 1 reads as in work; 0, a null or any other value
    // reads as not in work.
    DS->FieldByName("state_name")
        ->SetAsString(!active->IsNull() && state == -1 ? std::string()
                      : state == 1                     ? TranslateAplText(rrstrInWork)
                                                       : TranslateAplText(rrstrNotInWork));
    DS->FieldByName("cards_in_work")->SetAsInteger(static_cast<int>(Num(cursor, "WORK_CARD_COUNT")));
    DS->FieldByName("cards_blocked")->SetAsInteger(static_cast<int>(Num(cursor, "NOTWORK_CARD_COUNT")));
    // The cursor spells this pair LS where the dataset has sl, so both are copied by hand; the
    // other four names differ only in case and go through the loop below.
    DS->FieldByName("sl_alarm_barrier")->SetAsFloat(Num(cursor, "LS_ALARM_BARRIER"));
    DS->FieldByName("sl_inform_barrier")->SetAsFloat(Num(cursor, "LS_INFORM_BARRIER"));
    for (const char* name : {"WL_ALARM_BARRIER", "WL_INFORM_BARRIER", "ML_ALARM_BARRIER", "ML_INFORM_BARRIER"})
      DS->FieldByName(AnsiLowerCase(name))->SetAsFloat(Num(cursor, name));
    DS->Post();
  }
}
