/*
 * Builds an Excel report of services per client, outlet and terminal shift from the rows of one
 * stored procedure. The constructor lays out the dataset DS and binds rows of the template sheet
 * to bands; AfterCreate then picks the sheet. For each client ProcessItemData copies the
 * procedure's cursor into DS. During the build column K of a data row carries a code that picks
 * the number format of column F, and DoAfterBuild wipes that column once it has served.
 */
#include "EXLComPosWorkLineReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The order must match the AddField calls in the constructor, since ProcessItemData appends these
// values by position after the two client keys.
const char* const CursorFields[] = {"ID_WORKLINE", "WORK_NAME", "TERMINAL", "ID_POS",          "POS_NAME",
                                    "ID_SERVICE",  "SERVICE",   "AMOUNT",   "BEFORE_SUMPRICE", "DISCONT",
                                    "AFTER_SUMPRICE"};
constexpr int ColF = 6, ColK = 11;

}  // namespace

TEXLComPosWorkLineReportDM::TEXLComPosWorkLineReportDM(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientPosWorkLine = new TOraStoredProc(this);
  ospGetClientPosWorkLine->SetName("ospGetClientPosWorkLine");
  ospGetClientPosWorkLine->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_POS_WORKLINE");
  ospGetClientPosWorkLine->SetUnidirectional(true);

  AddField(DS, "ID_WORKLINE", ftFloat);
  AddField(DS, "WORK_NAME", ftString, 89);
  AddField(DS, "TERMINAL", ftFloat);
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "POS_NAME", ftString, 124);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 53);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  AddGroup(1, "A9:J9", "ID", "A20:J20");
  AddGroup(2, "A11:J11", "ID_Pos", "A17:J17");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A13:J14", 3).KeyField = "ID_WorkLine";
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:K15");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:J34");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("F15", "", 1);
    SetNumberFormat("G15:I15;G17:I17;G20:I20;G22:I22", "", 3);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // A value of "1" in column K passes 3 for column F of the same output row; another value
    // passes 1.
    if (Band->BandType() == xlrbtMasterData && Col == ColK)
      FormatOutputCell(Sheet, Row, ColF, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLComPosWorkLineReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComPosWorkLine");
}

void TEXLComPosWorkLineReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TEXLComPosWorkLineReportDM::PrepareData() {
  // Set before the base call, so that the base's preparation already works with these bits.
  SummarySet.set(0).set(1).set(8).set(12);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComPosWorkLineReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Read forwards once, as a unidirectional cursor keeps no earlier rows to return to; an empty
  // one adds nothing here.
  for (; !cursor->Eof(); cursor->Next()) {
    std::vector<Variant> record{Item->Keys[0], Item->Keys[1]};
    for (const char* field : CursorFields) record.push_back(cursor->FieldByName(field)->Value());
    DS->AppendRecord(record);
  }
}

void TEXLComPosWorkLineReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("K:K").ClearContents();
}
