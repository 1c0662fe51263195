/*
 * Lists the groups of each client, one detail row per group under a client header. ProcessItemData
 * reads the client's cursor twice, first to count the groups and then to copy them into DS, from
 * which the sheet is built.
 */
#include "uEXLGroupClient.h"

#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLGroupClient::TEXLGroupClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLN_GROUP = new TOraStoredProc(this);
  ospGET_CLN_GROUP->SetName("ospGET_CLN_GROUP");
  ospGET_CLN_GROUP->SetStoredProcName("OWNER.BALANCEPACK.GET_CLN_GROUP");
  AddField(this, DS, "CLIENT_ID", ftFloat);
  AddField(this, DS, "CLIENT_NAME", ftString, 255);
  AddField(this, DS, "WHO", ftFloat);
  AddField(this, DS, "CROUP_ID", ftFloat)->Required = true;
  AddField(this, DS, "CROUP_NAME", ftString, 40)->Required = true;

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:D7");
  AddGroup(exlrptMain, 1, "A9:D9", "CLIENT_ID");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:D11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:D21");
}

void TEXLGroupClient::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ClnGroup");
}

void TEXLGroupClient::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 8});
}

// A client in fewer groups than the chosen count is left out.
void TEXLGroupClient::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CLN_GROUP;
  int count = 0;
  // The count has to be known before the first row is appended, hence a separate pass. With
  // FMinGroupCount 3 a client in two groups gives no rows and one in three groups gives three; the
  // default 0 shuts nobody out.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) ++count;
  if (count < FMinGroupCount) return;
  // The counting pass ended at Eof, so the cursor must go back to its first row.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsFloat(Item->GetID());
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    // Comes from the client's own keys, not from the cursor, so it is the same in all rows of the
    // client.
    DS->FieldByName("WHO")->SetValue(Item->Keys[2]);
    DS->FieldByName("CROUP_ID")->SetAsFloat(Num(cursor, "CROUP_ID"));
    DS->FieldByName("CROUP_NAME")->SetAsString(Text(cursor, "CROUP_NAME"));
    DS->Post();
  }
}
