/*
 * Lists the balances of each checked client's cards, grouped by client and then by card number.
 * The constructor sets up the result fields, the stored procedure and the bands; ProcessItemData
 * copies the procedure's rows for one client into DS, which feeds the report. Column J serves only
 * the formatting during the build and is emptied afterwards.
 */
#include "uEXLCardBalanceClnt.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Number of the helper column J; it must agree with the data band's right edge and with the column
// cleared after the build.
constexpr int ColJ = 10;
}

TEXLCardBalanceClnt::TEXLCardBalanceClnt(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_IN_OUT_BALANCE = new TOraStoredProc(this);
  ospGET_CARD_IN_OUT_BALANCE->SetName("ospGET_CARD_IN_OUT_BALANCE");
  ospGET_CARD_IN_OUT_BALANCE->SetStoredProcName("OWNER.BALANCEPACK.GET_CARD_IN_OUT_BALANCE");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "Name", ftString, 255);
  AddField(this, DS, "CARD_NUMBER", ftString, 255);
  AddField(this, DS, "CARD_OWNER", ftString, 255);
  AddField(this, DS, "SERVICE_ID", ftInteger);
  AddField(this, DS, "SERVICE_NAME", ftString, 255);
  AddField(this, DS, "IN_BALANCE", ftFloat);
  AddField(this, DS, "OUT_BALANCE", ftFloat);
  AddField(this, DS, "SERVED_C", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I7");
  AddGroup(exlrptMain, 1, "A9:I9", "ID");
  AddGroup(exlrptMain, 2, "A11:I11", "CARD_NUMBER");
  // Only the data band reaches J, so the helper value exists just in the detail rows.
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:J13");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:I21");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // The helper value of the row decides the number format of its cells F to H.
    if (c == ColJ && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "F", "H", v);
  };
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "J"); };
}

void TEXLCardBalanceClnt::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  // The procedure delivers its rows through its cursor parameter, which
  // the engine's default opening reads.
  exlrptMain->SetTemplSheet("CardBalanceClnt");
}

void TEXLCardBalanceClnt::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 12});
}

void TEXLCardBalanceClnt::PrepareData() {
  // Entry 8 is switched on before the base prepares its data, so that the base already finds it
  // set.
  SummarySet.set(8);
  TEXLBaseAmountRep::PrepareData();
}

// Appends one DS row per cursor row; a client for whom the cursor is empty adds nothing. The
// client's ID and caption are repeated in each row because the first group is formed by ID.
void TEXLCardBalanceClnt::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CARD_IN_OUT_BALANCE;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // A holder made of blanks counts as missing: the field then stays empty instead of showing the
    // word for the holder with nothing after it.
    const std::string owner = Trim(Text(cursor, "CARD_OWNER"));
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("Name")->SetAsString(Item->GetCaption());
    DS->FieldByName("CARD_NUMBER")->SetAsString(Text(cursor, "CARD_NUMBER"));
    DS->FieldByName("CARD_OWNER")->SetAsString(
        owner.empty() ? std::string() : Format("%s: %s", {TranslateAplText(rrstrHolder), Text(cursor, "CARD_OWNER")}));
    DS->FieldByName("SERVICE_ID")->SetAsInteger(static_cast<int>(Num(cursor, "SERVICE_ID")));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("IN_BALANCE")->SetAsFloat(Num(cursor, "IN_BALANCE"));
    DS->FieldByName("OUT_BALANCE")->SetAsFloat(Num(cursor, "OUT_BALANCE"));
    DS->FieldByName("SERVED_C")->SetAsFloat(Num(cursor, "SERVED_C"));
    DS->Post();
  }
}
