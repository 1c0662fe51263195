/*
 * Fills one record per client with its balances at a chosen moment and the details of its last
 * notice. The constructor declares the result fields, the template bands and the stored procedure.
 * SetItemParams binds the client and the moment, and ProcessItemData turns the first cursor row
 * into a record of DS, which AfterCreate hands to the report. OnDate serves both the query and the
 * caption, so it has to be set before the first client is read and kept until the build.
 */
#include "uEXLAmountBalLastNotice.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLAmountBalLastNotice::TEXLAmountBalLastNotice(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spGetBalanceAndLastNotice = new TOraStoredProc(this);
  spGetBalanceAndLastNotice->SetName("spGetBalanceAndLastNotice");
  spGetBalanceAndLastNotice->SetStoredProcName("OWNER.BALANCEPACK.GET_BALANCE_LAST_NOTICE_MOMENT");
  AddField(this, DS, "CLIENT_NAME", ftString, 255);
  AddField(this, DS, "ACC_BLN", ftFloat);
  AddField(this, DS, "CRD_BLN", ftFloat);
  AddField(this, DS, "SUM_BLN", ftFloat);
  AddField(this, DS, "DATE_CREATE", ftString, 255);
  AddField(this, DS, "NOTICE_STATE", ftString, 20);
  AddField(this, DS, "CONTACT_PERSON", ftString, 255);
  AddField(this, DS, "COMMENTARY", ftString, 8000);
  AddField(this, DS, "PRIMECHANIE", ftString, 8000);
  AddField(this, DS, "REASON", ftString, 255);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:K9");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:K18");
  // The handler reads OnDate when the build starts, not when the handler is created, so the
  // caption shows the moment in force then.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("C9:E9;C11:E11", "", 3);
    SetDictField("DateCaption", TranslateAplText(rrstrOnDate) + " " + DateTimeToStr(OnDate));
  };
}

void TEXLAmountBalLastNotice::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("BalanceAndLastNotice");
}

void TEXLAmountBalLastNotice::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 7, 9, 10, 11, 12, 13});
}

void TEXLAmountBalLastNotice::PrepareData() {
  // Bit 8 is set before the base class prepares the data, so that its preparation already finds
  // it.
  SummarySet.set(8);
  TEXLBaseAmountRep::PrepareData();
}

// The item's own kind first; the common parameters then pass the report's
// client kind, which the procedure receives.
void TEXLAmountBalLastNotice::SetItemParams(TDBItem* Item) {
  spGetBalanceAndLastNotice->ParamByName("PID_CLIENT")->SetValue(Item->Keys[0]);
  spGetBalanceAndLastNotice->ParamByName("PWHO")->SetValue(Item->Keys[2]);
  spGetBalanceAndLastNotice->ParamByName("P_DATE_OF")->SetAsDateTime(OnDate);
  TEXLBaseAmountRep::SetItemParams(Item);
}

// One record per client from the cursor's first row, also when it has none.
void TEXLAmountBalLastNotice::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = spGetBalanceAndLastNotice;
  cursor->First();
  const bool row = !cursor->Eof();
  // Both readers test row first, so a client without a cursor row gets 0 in its balances and empty
  // texts.
  auto text = [&](const char* Field) { return row ? Text(cursor, Field) : std::string(); };
  auto num = [&](const char* Field) { return row ? Num(cursor, Field) : 0.0; };
  DS->Append();
  DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
  for (const char* name : {"ACC_BLN", "CRD_BLN", "SUM_BLN"}) DS->FieldByName(name)->SetAsFloat(num(name));
  for (const char* name : {"COMMENTARY", "PRIMECHANIE", "REASON"}) DS->FieldByName(name)->SetAsString(text(name));
  // DATE_CREATE is a text field in DS, so a missing date becomes an empty string and is not
  // formatted as a date.
  const bool created = row && !cursor->FieldByName("DATE_CREATE")->IsNull();
  DS->FieldByName("DATE_CREATE")
      ->SetAsString(created ? DateTimeToStr(cursor->FieldByName("DATE_CREATE")->AsDateTime()) : "");
  DS->FieldByName("NOTICE_STATE")->SetAsString(text("SOSTOYANIE"));
  DS->FieldByName("CONTACT_PERSON")->SetAsString(text("ADDRESSAT"));
  DS->Post();
}
