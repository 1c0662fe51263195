/*
 * Fills DS with a row for each card of a checked client and lays it out through ExlRep, card rows
 * under a client header. The constructor sets up fields, bands and build handlers, AfterCreate
 * ties report, dataset and template sheet together, and ProcessItemData copies the procedure's
 * rows for one client. ShowContract and ShowCardState are read at build time, so they can be set
 * after construction.
 */
#include "uEXLSmallFormatCashsCardClnt.h"

#include "Excel.h"
#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLSmallFormatCashsCardClnt::TEXLSmallFormatCashsCardClnt(TComponent* AOwner, TOraSession* ASession,
                                                           const std::string& ASchema, TDataSet* ADataSet, int X,
                                                           int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_INFO_SMALL = new TOraStoredProc(this);
  ospGET_CARD_INFO_SMALL->SetName("ospGET_CARD_INFO_SMALL");
  ospGET_CARD_INFO_SMALL->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARD_INFO_SMALL");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "Client_Name", ftString, 120);
  AddField(this, DS, "CLIENT_CONTRACT", ftString, 255);
  AddField(this, DS, "Graf_num", ftString, 20);
  AddField(this, DS, "Owner", ftString, 120);
  AddField(this, DS, "STATE", ftString, 50);
  AddField(this, DS, "DATE_STATE", ftString, 19);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:I7");
  AddGroup(ExlRep, 1, "A10:I11", "ID_CLIENT", "A14:I14");
  ExlRep->Bands().Add(xlrbtMasterData, "A12:I12");
  ExlRep->Bands().Add(xlrbtSummary, "A14:I17");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) {
    // The template has two client headers of two rows each: rows 10 to 11 are used with the
    // contract, rows 8 to 9 without it.
    if (TEXLReportBand* header = ExlRep->Bands().Find("GroupHeader1"))
      header->SetRange(ShowContract ? "A10:I11" : "A8:I9");
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& Sheet, int, int) {
    if (!ShowCardState) Sheet.Range("F:G").Delete(xlShiftToLeft);
  };
}

void TEXLSmallFormatCashsCardClnt::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("SmallFormatCashsCardClnt");
}

void TEXLSmallFormatCashsCardClnt::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 12});
}

void TEXLSmallFormatCashsCardClnt::ProcessItemData(TDBItem* Item) {
  // The procedure is not opened here, so it must already have run for this client; an empty result
  // adds no rows to DS.
  TDataSet* cursor = ospGET_CARD_INFO_SMALL;
  const std::string contract = ContractText(VarToStr(Item->Keys.GetElement(5)));
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("Client_Name")->SetAsString(Item->GetCaption());
    DS->FieldByName("CLIENT_CONTRACT")->SetAsString(contract);
    DS->FieldByName("Graf_num")->SetAsString(Text(cursor, "GRAF_NUM"));
    DS->FieldByName("Owner")->SetAsString(Text(cursor, "OWNER"));
    DS->FieldByName("STATE")->SetAsString(Text(cursor, "STATE"));
    DS->FieldByName("DATE_STATE")->SetAsString(Text(cursor, "DATE_STATE"));
    DS->Post();
  }
}
