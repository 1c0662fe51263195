/*
 * Produces one row per client with its cards at the start of a period, those issued and withdrawn,
 * the difference and the count at the end. ProcessItemData takes the movements from the
 * procedure's cursor and the opening count from a parameter of the same procedure, so the
 * procedure must have run for the client before it is called.
 */
#include "uEXLClientCardCount.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLClientCardCount::TEXLClientCardCount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospget_card_list_count = new TOraStoredProc(this);
  ospget_card_list_count->SetName("ospget_card_list_count");
  ospget_card_list_count->SetStoredProcName("OWNER.CARD_BALANCE_PACK.get_card_list_count");
  AddField(this, DS, "Client_Name", ftString, 120);
  for (const char* name : {"CardCountAtBegin", "GivedCardCount", "ReturnedCardCount", "DeltaCount", "CardCountAtEnd"})
    AddField(this, DS, name, ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:H9");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:H17");
}

void TEXLClientCardCount::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  for (const char* name : {"SumAtStart", "SumGived", "SumRemoved", "SumDelta", "SumAtEnd"}) SetDictField(name, "");
  exlrptMain->SetTemplSheet("PurseCard2");
}

void TEXLClientCardCount::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 11, 12});
}

void TEXLClientCardCount::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospget_card_list_count;
  cursor->First();
  // Only the first record of the cursor is used. Without one the client is left out, unless
  // ShowAllClients is set; then its movements are 0 and the end count equals the start count.
  const bool row = !cursor->Eof();
  if (!row && !ShowAllClients) return;
  const int atStart = ospget_card_list_count->ParamByName("P_CARD_COUNT_START")->AsInteger();
  // The cursor's counts as the reports read them: an empty cursor or a null is 0.
  auto count = [&](const char* Field) { return row ? StrToIntDef(Text(cursor, Field), 0) : 0; };
  const int issued = count("vidano"), withdrawn = count("izyato");
  DS->Append();
  DS->FieldByName("Client_Name")->SetAsString(Item->GetCaption());
  DS->FieldByName("CardCountAtBegin")->SetAsInteger(atStart);
  DS->FieldByName("GivedCardCount")->SetAsInteger(issued);
  DS->FieldByName("ReturnedCardCount")->SetAsInteger(withdrawn);
  DS->FieldByName("DeltaCount")->SetAsInteger(count("delta"));
  // The end count is worked out here: 10 at the start, 4 issued and 1 withdrawn give 13. The
  // difference above is the cursor's own figure.
  DS->FieldByName("CardCountAtEnd")->SetAsInteger(issued + atStart - withdrawn);
  DS->Post();
}
