/*
 * Builds a servicing report grouped by client, outlet and terminal shift. The inherited engine
 * supplies the query parameters, and ProcessItemData copies each client's cursor rows unchanged
 * into DS, whose key fields drive the group bands. The main service name is determined from DS
 * just before the build, and the cell handler then uses it to choose the amount format of each
 * detail row.
 */
#include "EXLComTrnWorkLineReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Must list the columns in the order of the AddField calls below, since records are appended by
// position behind the two item keys.
const char* const CursorFields[] = {"DATEOF",         "CARDGRAFNUM", "POS_FULL_NAME", "SERVICE_NAME", "OPERATION",
                                    "AMOUNT",         "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT",
                                    "AFTER_SUMPRICE", "WORK_NAME",   "ID_WORKLINE",   "TERMINAL",     "ID_SERVICE",
                                    "ID_POS"};
constexpr int ColG = 7, ColI = 9;

}  // namespace

TEXLComTrnWorkLineReportDM::TEXLComTrnWorkLineReportDM(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientTrnWorkLine = new TOraStoredProc(this);
  ospGetClientTrnWorkLine->SetName("ospGetClientTrnWorkLine");
  ospGetClientTrnWorkLine->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_TRN_WORKLINE");
  // Rows can only be read forwards, which suits the single pass in ProcessItemData.
  ospGetClientTrnWorkLine->SetUnidirectional(true);

  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "POS_FULL_NAME", ftString, 125);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "OPERATION", ftString, 6);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "WORK_NAME", ftString, 89);
  for (const char* name : {"ID_WORKLINE", "TERMINAL", "ID_SERVICE", "ID_POS"}) AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O7");
  AddGroup(1, "A9:O9", "ID", "A20:O20");
  AddGroup(2, "A11:O11", "ID_POS", "A17:O17");  // the outlet's key: outlets of one name stay apart
  // Added directly rather than through AddGroup because a shift has only a heading, rows 13 and
  // 14, and no footer. Subtotals exist for the outlet and the client.
  TEXLReportBand& shift = exlrptMain->Bands().Add(xlrbtGroupHeader, "A13:O14", 3);
  shift.KeyField = "ID_WorkLine";
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:O15");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:O34");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    // DS is complete by now, and the name has to be known before the first cell is formatted.
    FMainServiceName = GetMainItemName(DS);
    SetNumberFormat("I15", "", 1);
    SetNumberFormat("J15:N15;K17;K20;K22;M17:N17;M20:N20;M22:N22", "", 3);
    // J15 and L15 belong to J15:N15 above, so their own format has to follow the wider one.
    SetNumberFormat("J15;L15", "", 2);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    if (Band->BandType() == xlrbtMasterData && Col == ColG)
      FormatOutputCell(Sheet, Row, ColI, VarToStr(Value) == FMainServiceName ? 3 : 1);
  };
}

void TEXLComTrnWorkLineReportDM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  DoAutoFitColumn = true;
  AutoFitColumn = "H";
}

void TEXLComTrnWorkLineReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComTrnWorkLine");
}

void TEXLComTrnWorkLineReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11, 12});
}

void TEXLComTrnWorkLineReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(8).set(12);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComTrnWorkLineReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Appends to what earlier clients left in DS, so one dataset ends up holding the rows of all
  // processed clients.
  for (; !cursor->Eof(); cursor->Next()) {
    std::vector<Variant> record{Item->Keys[0], Item->Keys[1]};
    for (const char* field : CursorFields) record.push_back(cursor->FieldByName(field)->Value());
    DS->AppendRecord(record);
  }
}
