/*
 * Lists a client's cards, one record each, split in two groups by whether the cursor counts any
 * use of the card. ProcessItemData appends the rows of the procedure's cursor to DS in the order
 * they come, and the template nests the ACTIVITY group inside the CLIENT_NAME group. A client
 * whose cursor is empty adds no record.
 */
#include "uEXLAmountCardActivity.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLAmountCardActivity::TEXLAmountCardActivity(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spAmountCardActivity = new TOraStoredProc(this);
  spAmountCardActivity->SetName("spAmountCardActivity");
  spAmountCardActivity->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARD_ACTIVITY");
  AddField(this, DS, "CLIENT_NAME", ftString, 255);
  AddField(this, DS, "ACTIVITY", ftString, 255);
  AddField(this, DS, "GR_NUMBER", ftString, 255);
  AddField(this, DS, "Active", ftFloat);
  AddField(this, DS, "Inactive", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E8");
  AddGroup(exlrptMain, 1, "A9:E9", "CLIENT_NAME", "A13:E14");
  AddGroup(exlrptMain, 2, "A10:D10", "ACTIVITY", "A12:E12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:E11");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:E24");
}

void TEXLAmountCardActivity::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("AmountCardActivity");
}

void TEXLAmountCardActivity::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{7, 9, 10, 11, 12, 13});
}

void TEXLAmountCardActivity::PrepareData() {
  SummarySet.set(8);
  TEXLBaseAmountRep::PrepareData();
}

void TEXLAmountCardActivity::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = spAmountCardActivity;
  // The captions are translated once, before the loop, because they are also the values that the
  // ACTIVITY group tells apart.
  const std::string active = TranslateAplText(rrstrActiveCards), inactive = TranslateAplText(rrstrNotActiveCards);
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const bool used = Num(cursor, "CNT") > 0;
    DS->Append();
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("ACTIVITY")->SetAsString(used ? active : inactive);
    DS->FieldByName("GR_NUMBER")->SetAsString(FormatFloat("0", Num(cursor, "GR_NUMBER")));
    // One of the two fields is 1 and the other 0, so a sum over them counts cards: CNT values of
    // 2, 0 and 5 give Active 2 and Inactive 1.
    DS->FieldByName("Active")->SetAsFloat(used ? 1 : 0);
    DS->FieldByName("Inactive")->SetAsFloat(used ? 0 : 1);
    DS->Post();
  }
}
