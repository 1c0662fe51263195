/*
 * Builds a card count report with one numbered row per client. The constructor declares the stored
 * procedure, the fields of DS and the bands of the sheet; AfterCreate then ties DS and the
 * template sheet to the report. ProcessItemData turns the procedure's first row for a client into
 * one row of DS, and RowNumber carries the numbering from one client to the next.
 */
#include "uEXLAmountCardClient.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uEXLOperation.h"

using namespace AmountCardReport;

namespace {
// Row 9 is the master data band A9:N9 of the constructor; the two must change together.
constexpr int DetailTemplateRow = 9, ColD = 4;
}

TEXLAmountCardClient::TEXLAmountCardClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_COUNT_CARD = new TOraStoredProc(this);
  ospGET_COUNT_CARD->SetName("ospGET_COUNT_CARD");
  ospGET_COUNT_CARD->SetStoredProcName("OWNER.BALANCEPACK.GET_COUNT_CARD");
  AddField(this, DS, "NUM_ORDER", ftInteger);
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "NAME", ftString, 255);
  for (const char* name : {"TKO", "TKOBL", "TKD", "TKDBL", "ALL_TKBL", "ALL_TK", "TKO_WORK", "TKD_WORK", "ALL_TK_WORK"})
    AddField(this, DS, name, ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:N9");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:N17");
  // The detail band is repeated, so the test uses the template row while the fitting needs Row,
  // the row actually written.
  exlrptMain->OnFormatCell = [](TEXLReportBand*, const Variant&, TWorksheet& Sheet, int Col, int Row, int TemplateRow) {
    if (Col == ColD && TemplateRow == DetailTemplateRow) AutoFitMergedCell(Sheet, "D", IntToStr(Row));
  };
}

void TEXLAmountCardClient::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  SetDictField("LimitComment", "");
  exlrptMain->SetTemplSheet("CountCard");
}

void TEXLAmountCardClient::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Adds to the groups already in ResGroups instead of replacing them, hence the base call first.
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 4, 9, 21});
}

void TEXLAmountCardClient::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_COUNT_CARD;
  cursor->First();
  // A client for whom the procedure returns no row gets no line.
  if (cursor->Eof()) return;
  auto count = [cursor](const char* Field) { return static_cast<int>(Num(cursor, Field)); };
  const int tko = count("TKO"), tkd = count("TKD"), tkobl = count("TKOBL"), tkdbl = count("TKDBL");
  const int tkoWork = count("TKO_WORK"), tkdWork = count("TKD_WORK");
  // Leaving before Append keeps RowNumber unchanged, so clients without cards cause no gap in the
  // numbering.
  if (tko + tkd + tkobl + tkdbl == 0 && tkoWork + tkdWork == 0) return;
  DS->Append();
  DS->FieldByName("NUM_ORDER")->SetAsInteger(RowNumber);
  DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
  DS->FieldByName("NAME")->SetAsString(Item->GetCaption());
  DS->FieldByName("TKO")->SetAsInteger(tko);
  DS->FieldByName("TKOBL")->SetAsInteger(tkobl);
  DS->FieldByName("TKD")->SetAsInteger(tkd);
  DS->FieldByName("TKDBL")->SetAsInteger(tkdbl);
  // With TKO 3, TKD 2, TKOBL 1 and TKDBL 0, ALL_TKBL is 1 and ALL_TK is 6.
  DS->FieldByName("ALL_TKBL")->SetAsInteger(tkobl + tkdbl);
  DS->FieldByName("ALL_TK")->SetAsInteger(tko + tkd + tkobl + tkdbl);
  DS->FieldByName("TKO_WORK")->SetAsInteger(tkoWork);
  DS->FieldByName("TKD_WORK")->SetAsInteger(tkdWork);
  DS->FieldByName("ALL_TK_WORK")->SetAsInteger(tkoWork + tkdWork);
  DS->Post();
  ++RowNumber;
}
