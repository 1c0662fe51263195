/*
 * Builds the card history report. The constructor lays out the dataset and the Excel bands,
 * CountItem appends one record for each row the stored procedure returns for a card, and the build
 * groups those records by card number.
 */
#include "EXLCardHistoryReport.h"

TEXLCardHistoryReportDM::TEXLCardHistoryReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "OPERATION", ftString, 16);
  AddField(DS, "CLIENT_NAME", ftString, 4000);
  AddField(DS, "INFO", ftString, 255);
  ospGetCardHistory = NewCardProc("ospGetCardHistory", "CARDS_PACK.GET_CARD_HISTORY");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:H9", 1).KeyField = "GrafNum";
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:H11");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:H15");
  // Column F leaves the template before the build uses it, so ShowReason has to be set before the
  // build starts.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    if (!ShowReason) DeleteColumn("F");
  };
}

void TEXLCardHistoryReportDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardHistory");
}

void TEXLCardHistoryReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{12});
}

void TEXLCardHistoryReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->ParamByName("P_DATAFORSYSDATE")->SetAsInteger(OnlyCurrentState);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // AppendRecord fills the fields by position: the two card values come first, then the rest in
    // the constructor's AddField order. Changing one list means changing the other.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("DATEOF"),
                      value("OPERATION"), value("CLIENT_NAME"), value("INFO")});
  }
}
