/*
 * Lists clients' card transactions in four nested groups: client, online card type, card and
 * service. The stored procedure is run in execute mode, after which ProcessItemData opens its
 * cursor and copies the rows into the data set. While the sheet is built, a marker in column N
 * decides the number format of column G on heading and total rows. DoAfterBuild removes the
 * markers once they have served.
 */
#include "uEXLOnlineTypesTurnoverTrn.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColG = 7, ColN = 14;

}  // namespace

TEXLOnlineTypesTurnoverTrn::TEXLOnlineTypesTurnoverTrn(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetOnlineTypesTurnoverTrn = new TOraStoredProc(this);
  ospGetOnlineTypesTurnoverTrn->SetName("ospGetOnlineTypesTurnoverTrn");
  ospGetOnlineTypesTurnoverTrn->SetStoredProcName("OWNER.common_reports_pack.get_onl_types_turnover_trn");

  // ProcessItemData appends values by position after ID and Name, so a field added here needs its
  // value at the same place there.
  AddField(DS, "online_type", ftString, 20);
  AddField(DS, "service_id", ftInteger);
  AddField(DS, "Service_Name", ftString, 20);
  for (const char* name : {"Amount", "Before_SumPrice", "After_SumPrice", "After_Discount", "Before_Price", "After_Price"})
    AddField(DS, name, ftFloat);
  AddField(DS, "CARDGRAFNUM", ftString, 20);
  AddField(DS, "Date_of", ftDateTime);
  AddField(DS, "Operation", ftString, 20);

  exlEXLRptMain_trn = new TEXLReport(this);
  exlEXLRptMain_trn->SetName("exlEXLRptMain_trn");
  EXLReport = exlEXLRptMain_trn;
  exlEXLRptMain_trn->Bands().Add(xlrbtTitle, "A1:N6");
  // The client footer ends before the summary begins (row 28).
  AddGroup(1, "A8:N9", "ID", "A25:N27");
  AddGroup(2, "A10:M11", "online_type", "A23:N24");
  AddGroup(3, "A12:N13", "CARDGRAFNUM", "A20:N21");
  AddGroup(4, "A14:N15", "service_id", "A17:N18");
  exlEXLRptMain_trn->Bands().Add(xlrbtMasterData, "A16:N16");
  exlEXLRptMain_trn->Bands().Add(xlrbtSummary, "A28:N38");
  exlEXLRptMain_trn->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("I15:I25;K15:L25", "", 3);
    SetNumberFormat("J15;H15", "", 2);
  };
  exlEXLRptMain_trn->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                           int TemplateRow) {
    // N is the marker column; cells of other columns pass through unchanged.
    if (Col != ColN) return;
    // Row 15 belongs to the service header; 17, 20, 23 and 25 are the first rows of the service,
    // card, type and client footers. TemplateRow identifies the kind of row, while Row is where it
    // landed on the output sheet and is what gets formatted.
    for (int row : {15, 17, 20, 23, 25})
      if (TemplateRow == row) FormatOutputCell(Sheet, Row, ColG, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLOnlineTypesTurnoverTrn::AfterCreate() {
  // Execute mode leaves the reading of rows to ProcessItemData, which opens the cursor itself.
  OpenModes = TOpenModes{omExecute};
  exlEXLRptMain_trn->SetDataSet(DS);
  TEXLBaseComReportDM::AfterCreate();
  exlEXLRptMain_trn->SetTemplSheet("OnlTypesTrnovr_trn");
}

void TEXLOnlineTypesTurnoverTrn::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 10, 11, 12, 20});
}

// The procedure is executed by the engine; its rows are read here.
void TEXLOnlineTypesTurnoverTrn::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Closing and opening again makes the loop start from a fresh cursor for this client.
  cursor->Close();
  cursor->Open();
  // Some names differ between the two sides: card_online_type fills online_type, id_service fills
  // service_id and dateof fills Date_of. The position decides, not the name. This class sets no
  // index, so rows are appended in the order the cursor delivers them.
  for (cursor->First(); !cursor->Eof(); cursor->Next())
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], cursor->FieldByName("card_online_type")->Value(),
                      cursor->FieldByName("id_service")->AsInteger(), cursor->FieldByName("service_name")->Value(),
                      cursor->FieldByName("amount")->AsFloat(), cursor->FieldByName("before_sumprice")->AsFloat(),
                      cursor->FieldByName("after_sumprice")->AsFloat(), cursor->FieldByName("after_discount")->AsFloat(),
                      cursor->FieldByName("before_price")->AsFloat(), cursor->FieldByName("after_price")->AsFloat(),
                      cursor->FieldByName("cardgrafnum")->Value(), cursor->FieldByName("dateof")->Value(),
                      cursor->FieldByName("Operation")->Value()});
  cursor->Close();
}

void TEXLOnlineTypesTurnoverTrn::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // ClearContents removes the marker values and keeps the cell formats. It has to wait until the
  // build is over, because the format handler reads them.
  Sheet.Range("N:N").ClearContents();
}
