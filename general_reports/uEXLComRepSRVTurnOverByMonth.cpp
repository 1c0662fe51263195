/*
 * Produces a sheet with one row per client and service and a pair of columns, quantity and amount,
 * for each of twelve months. ProcessItemData copies the cursor into the data set and notes in
 * MonthHasData which months have figures. During the build a marker in column AE selects the
 * number format of a row's quantities. DoAfterBuild then clears that marker column and, if
 * HideEmptyMonths is set, collapses the months that stayed empty.
 */
#include "uEXLComRepSRVTurnOverByMonth.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uEXLOperation.h"

namespace {

constexpr int FirstMonthCol = 4;  // D: January's quantity

}  // namespace

TdmEXLComRepSRVTurnOverByMonth::TdmEXLComRepSRVTurnOverByMonth(TComponent* AOwner, TOraSession* ASession,
                                                               const std::string& ASchema, TDataSet* ADataSet, int X,
                                                               int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_BONUS_OF_CLIENT_ON_POS = new TOraStoredProc(this);
  ospGET_BONUS_OF_CLIENT_ON_POS->SetName("ospGET_BONUS_OF_CLIENT_ON_POS");
  ospGET_BONUS_OF_CLIENT_ON_POS->SetStoredProcName("OWNER.BALANCEPACK.GET_SERVICE_TURNOVER_BY_MONTH");
  ospGET_BONUS_OF_CLIENT_ON_POS->SetUnidirectional(true);

  DS->FieldByName("Name")->SetSize(120);
  AddField(DS, "id_service", ftFloat);
  AddField(DS, "service", ftString, 40);
  // All twelve quantities come first, then all twelve amounts. ProcessItemData appends by position
  // and relies on this order.
  for (const char* name : {"amount_", "sumprice_"})
    for (int n = 1; n <= 12; ++n) AddField(DS, name + IntToStr(n), ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:AD8");
  AddGroup(1, "A10:AD10", "ID", "A13:AD14");
  // The data row reaches one column further than the other bands, to AE, which carries the format
  // marker.
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:AE12");
  exlrptMain->Bands().Add(xlrbtSummary, "A16:AD28");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TdmEXLComRepSRVTurnOverByMonth::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("SRVTurnoverByMonth");
  MonthHasData.fill(false);
}

void TdmEXLComRepSRVTurnOverByMonth::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 4, 9, 10, 11, 12, 15});
}

void TdmEXLComRepSRVTurnOverByMonth::PrepareData() {
  SummarySet.set(0).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TdmEXLComRepSRVTurnOverByMonth::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Reads from the cursor's current position; a client without rows adds nothing.
  for (; !cursor->Eof(); cursor->Next()) {
    std::vector<Variant> record{Item->Keys[0], Item->Keys[1], cursor->FieldByName("ID_SERVICE")->Value(),
                                cursor->FieldByName("SERVICE")->Value()};
    for (const char* name : {"AMOUNT_", "SUMPRICE_"})
      for (int n = 1; n <= 12; ++n) record.emplace_back(cursor->FieldByName(name + IntToStr(n))->AsFloat());
    // Each row is tested by itself, so 5 and -5 in two rows still mark the month as used. One
    // client with a figure keeps the month visible for the whole report.
    for (int n = 1; n <= 12; ++n)
      if (cursor->FieldByName("AMOUNT_" + IntToStr(n))->AsFloat() != 0 ||
          cursor->FieldByName("SUMPRICE_" + IntToStr(n))->AsFloat() != 0)
        MonthHasData[size_t(n - 1)] = true;
    DS->AppendRecord(record);
  }
}

void TdmEXLComRepSRVTurnOverByMonth::exlrptMainBeforeBuild(TEXLReport*) {
  // Formats the amount columns of the data, group footer and summary rows. Each pass builds a list
  // such as E12;G12 and so on up to AC12, the last being the total after December's AA.
  for (const char* row : {"12", "14", "17"}) {
    std::string cells;
    for (const char* col : {"E", "G", "I", "K", "M", "O", "Q", "S", "U", "W", "Y", "AA", "AC"})
      cells += (cells.empty() ? "" : ";") + std::string(col) + row;
    SetNumberFormat(cells, "", 3);
  }
}

// Acts when the marker cell AE of a data row is reached, and formats the quantities of that output
// row from D to AB in steps of two: twelve months and the total. A marker of 1 selects kind 3,
// anything else kind 1.
void TdmEXLComRepSRVTurnOverByMonth::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value,
                                                          TWorksheet& Sheet, int Col, int Row, int) {
  if (Band->BandType() != xlrbtMasterData || Col != GetColumnNumber("AE")) return;
  const int kind = VarToStr(Value) == "1" ? 3 : 1;
  for (int col = FirstMonthCol; col <= GetColumnNumber("AB"); col += 2) FormatOutputCell(Sheet, Row, col, kind);
}

void TdmEXLComRepSRVTurnOverByMonth::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The marker is needed while rows are being formatted, so it is cleared after the build.
  Sheet.Range("AE:AE").Clear();
  if (!HideEmptyMonths) return;
  for (int n = 1; n <= 12; ++n)
    if (!MonthHasData[size_t(n - 1)]) {
      const int col = FirstMonthCol + 2 * (n - 1);
      Sheet.Range(ConvertIntColumn(col) + ":" + ConvertIntColumn(col + 1)).SetColumnWidth(0);
    }
}
