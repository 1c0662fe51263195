/*
 * Lists the cards of each client, grouped by client and then by STATE, with running counts on
 * every row. SetItemParams passes the card order to the stored procedure, and ProcessItemData
 * copies the returned rows to DS in that order while it counts them.
 */
#include "uEXLAmountCardsClient.h"

#include "LangPack.h"
#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLAmountCardsClient::TEXLAmountCardsClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SP_Client_Cards = new TOraStoredProc(this);
  SP_Client_Cards->SetName("SP_Client_Cards");
  SP_Client_Cards->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CLIENT_CARDS");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "GRAFNUM", ftString, 50);
  AddField(this, DS, "STATE", ftString, 16);
  AddField(this, DS, "CARDTYPE", ftString, 19);
  // The field is required, so each card the procedure returns needs a value here.
  AddField(this, DS, "DATA_VYDACHI", ftDateTime)->Required = true;
  AddField(this, DS, "DATA_IZYATIYA", ftString, 20);
  AddField(this, DS, "CrdCount", ftInteger);
  AddField(this, DS, "CrdCountInWork", ftInteger);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:J7");
  AddGroup(ExlRep, 1, "A8:J9", "ID", "A15:J15");
  // This group has no footer; only the client group closes with one, in row 15.
  AddGroup(ExlRep, 2, "A11:J12", "STATE");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:J13");
  ExlRep->Bands().Add(xlrbtSummary, "A16:J26");
}

void TEXLAmountCardsClient::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountCardsClient");
}

void TEXLAmountCardsClient::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3});
}

void TEXLAmountCardsClient::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // CardSortOrder is read anew for each client, so it must be set before the first one is
  // processed.
  SP_Client_Cards->ParamByName("PSORT")->SetAsString(CardSortOrder);
}

void TEXLAmountCardsClient::ProcessItemData(TDBItem* Item) {
  // Cards in work are recognized by comparing STATE with this translated text, so the procedure
  // has to return the state in the same wording and language.
  const std::string inWork = TranslateAplText(rstr_st_InWork);
  // Local counters make both counts start again with each client. If the first and third of three
  // cards are in work, the rows carry 1, 2, 3 and 1, 1, 2; the last row holds the client's totals.
  int count = 0, inWorkCount = 0;
  TDataSet* cursor = SP_Client_Cards;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    ++count;
    const std::string state = Text(cursor, "STATE");
    if (state == inWork) ++inWorkCount;
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("GRAFNUM")->SetAsString(Text(cursor, "GRAFNUM"));
    DS->FieldByName("STATE")->SetAsString(state);
    DS->FieldByName("CARDTYPE")->SetAsString(Text(cursor, "CARDTYPE"));
    // The value is copied as it is, without a detour through text, unlike DATA_IZYATIYA, which is
    // a string field.
    DS->FieldByName("DATA_VYDACHI")->SetValue(cursor->FieldByName("DATA_VYDACHI")->Value());
    DS->FieldByName("DATA_IZYATIYA")->SetAsString(Text(cursor, "DATA_IZYATIYA"));
    DS->FieldByName("CrdCount")->SetAsInteger(count);
    DS->FieldByName("CrdCountInWork")->SetAsInteger(inWorkCount);
    DS->Post();
  }
}
