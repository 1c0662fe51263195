/*
 * Prints the card transactions of each client at the outlets, with optional totals by service,
 * through an Excel template whose coordinates all come from a layout record. ProcessItemData
 * copies the cursor into DS row by row and sums the services in DS_2. Before the build the
 * unwanted outlet columns are deleted and counted in FDeletedColumns. The cell formatting and
 * DoAfterBuild need that count to find the marker column, which the deletion moves to the left.
 */
#include "uEXLComCardTrnPOS.h"

#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The values are matched to the members by position and many are plain strings, so two swapped
// entries would still compile. All of them are addresses in the full template, before any column
// is deleted, and they have to agree with the bands added in the constructor below.
const TCardTrnPOSLayout GroupedLayout{"CardTrnPOS",
                                      "G12",
                                      "H12:H14",
                                      "I12:I14",
                                      "H18",
                                      "I18",
                                      {"H13", "H14", "H20"},
                                      "B16:I18",
                                      "A20:O30",
                                      {"J", "K", "L", "M"},
                                      15,
                                      8,
                                      18,
                                      "D",
                                      "I",
                                      "A12:O12",
                                      "A15:O30"};

}  // namespace

TEXLComCardTrnPOS::TEXLComCardTrnPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int, int, int)
    : TEXLComCardTrnPOS(AOwner, ASession, ASchema, ADataSet, GroupedLayout) {
  // The other constructor has finished by now, so exlrptMain exists. It adds no bands itself,
  // which leaves them to whoever supplies the layout. The summary band starts at row 15 and is
  // shortened before the build when there are no totals by service.
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O8");
  AddGroup(1, "A9:O9", "ID", "A14:O14");
  AddGroup(2, "A10:O10", "CARDGRAFNUM", "A13:O13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:O12");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:O30");
}

TEXLComCardTrnPOS::TEXLComCardTrnPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, const TCardTrnPOSLayout& Layout)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet), FLayout(Layout) {
  ospGET_CLIENT_CARD_TRN_POS = new TOraStoredProc(this);
  ospGET_CLIENT_CARD_TRN_POS->SetName("ospGET_CLIENT_CARD_TRN_POS");
  ospGET_CLIENT_CARD_TRN_POS->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_CARD_TRN_POS");
  // The cursor can only move forward. ProcessItemData reads it once from start to end and must not
  // go back.
  ospGET_CLIENT_CARD_TRN_POS->SetUnidirectional(true);

  // The order of these fields, after the base's ID and Name, is the order of the values in the
  // record that ProcessItemData appends. A new field needs its value at the same place there.
  AddField(DS, "CONTRACT", ftString, 255);
  AddField(DS, "DATE_OF", ftDate);
  AddField(DS, "TIME_OF", ftTime);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "CARD_OWNER", ftString, 62);
  AddField(DS, "EMT_NAME", ftString, 100);
  AddField(DS, "POS_NUMBER", ftFloat);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  for (const char* name : {"AMOUNT", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "POS_FULL_NAME", ftString, 120);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 50);
  for (const char* name : {"AMOUNT", "DISCOUNT", "SUMPRICE"}) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  // Only the marker column is corrected for deleted columns; the quantity column is used as the
  // layout gives it. A layout must therefore keep its quantity column to the left of the outlet
  // columns.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // The outlet columns deleted before the build moved the marker left.
    if (Band->BandType() == xlrbtMasterData && Col == FLayout.MarkerCol - FDeletedColumns)
      FormatOutputCell(Sheet, Row, FLayout.QuantityCol, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLComCardTrnPOS::AfterCreate() {
  // Open before the first client, since ProcessItemData searches and appends in it. The index
  // lists the services by key.
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet(FLayout.Sheet);
  // The totals by service are written after the build.
  KeepTemplateText(std::string(FLayout.ServiceTotalsFirstCol) + IntToStr(FLayout.ServiceTotalsRow) + ":" +
                   FLayout.ServiceTotalsLastCol + IntToStr(FLayout.ServiceTotalsRow));
}

void TEXLComCardTrnPOS::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14});
}

void TEXLComCardTrnPOS::Prepare() {
  SummarySet.set(0).set(3).set(8);
  TEXLBaseComReportDM::Prepare();
}

std::string TEXLComCardTrnPOS::HolderText(const std::string& Owner) const {
  // An owner that is empty or only spaces gives an empty text, so that the caption does not stand
  // alone in the cell.
  return Trim(Owner).empty() ? std::string() : Format("%s: %s", {TranslateAplText(rrstrHolder), Owner});
}

void TEXLComCardTrnPOS::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  const std::string contract = VarToStr(Item->Keys[2]);
  // The contract is the third key of the item and gets its caption once for all rows of the
  // client; a blank one stays empty like a blank holder.
  const std::string contractText =
      Trim(contract).empty() ? std::string() : Format("%s: %s", {TranslateAplText(rrstrContract), contract});
  for (; !cursor->Eof(); cursor->Next()) {
    // The date and time come as one number of days. The whole part goes to DATE_OF and the
    // fraction to TIME_OF: 45000.75 splits into day 45000 and 0.75, which is 18:00.
    const double moment = cursor->FieldByName("DATE_OF")->AsFloat();
    auto value = [cursor](const char* name) { return cursor->FieldByName(name)->Value(); };
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], contractText, TDateTime(std::floor(moment)),
                      TDateTime(moment - std::floor(moment)), value("CARDGRAFNUM"),
                      HolderText(cursor->FieldByName("CARD_OWNER")->AsString()), value("EMT_NAME"),
                      value("POS_NUMBER"), value("POS_ADDRESS"), value("ID_SERVICE"), value("SERVICE_NAME"),
                      value("AMOUNT"), value("AFTER_PRICE"), value("AFTER_DISCOUNT"), value("AFTER_SUMPRICE"),
                      value("POS_FULL_NAME")});
    if (!FServiceSummary) continue;
    const int service = cursor->FieldByName("ID_SERVICE")->AsInteger();
    // One row per service over all clients. A known service is edited and a new one appended; both
    // branches leave the record open, and the single Post at the end stores it.
    if (DS_2->Locate("ID_SERVICE", service)) {
      DS_2->Edit();
      // The names differ between the two sides: DISCOUNT and SUMPRICE collect the cursor's
      // AFTER_DISCOUNT and AFTER_SUMPRICE. The branch for a new service has to use the same pairs.
      for (auto [target, source] : {std::pair{"AMOUNT", "AMOUNT"}, std::pair{"DISCOUNT", "AFTER_DISCOUNT"},
                                    std::pair{"SUMPRICE", "AFTER_SUMPRICE"}})
        DS_2->FieldByName(target)->SetAsFloat(DS_2->FieldByName(target)->AsFloat() +
                                              cursor->FieldByName(source)->AsFloat());
    } else {
      DS_2->Append();
      DS_2->FieldByName("ID_SERVICE")->SetAsInteger(service);
      DS_2->FieldByName("SERVICE")->SetValue(value("SERVICE_NAME"));
      DS_2->FieldByName("AMOUNT")->SetAsFloat(cursor->FieldByName("AMOUNT")->AsFloat());
      DS_2->FieldByName("DISCOUNT")->SetAsFloat(cursor->FieldByName("AFTER_DISCOUNT")->AsFloat());
      DS_2->FieldByName("SUMPRICE")->SetAsFloat(cursor->FieldByName("AFTER_SUMPRICE")->AsFloat());
    }
    DS_2->Post();
  }
}

void TEXLComCardTrnPOS::exlrptMainBeforeBuild(TEXLReport*) {
  // Each build counts its deleted columns afresh; a count left from the build before would point
  // the marker to a wrong column.
  FDeletedColumns = 0;
  // The formats are set before any column is deleted, because the layout's addresses hold only for
  // the full template.
  SetNumberFormat(FLayout.Currency, "", 2);
  SetNumberFormat(FLayout.Amounts, "", 1);
  SetNumberFormat(FLayout.Costs, "", 3);
  SetNumberFormat(FLayout.AmountTotal, "", 1);
  SetNumberFormat(FLayout.CostTotal, "", 3);
  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& output = exlrptMain->Sheet();
  // Emptied in the template sheet, so the build has no quantity totals to copy into the output.
  if (!FServiceCountTotals)
    for (const char* cell : FLayout.QuantityTotals) templ.Range(cell).SetValue(TXLValue(std::string()));
  if (!FServiceSummary) {
    // The rows of the service totals are hidden and the summary band is cut to the part below
    // them, A20:O30 instead of A15:O30 in the grouped layout. DoAfterBuild relies on this when it
    // returns early.
    output.Range(FLayout.ServiceRows).EntireRow().SetRowHeight(0);
    SetBandRange("Summary", FLayout.ShortSummary);
  }
  // The flags stand in the order of OutletColumns, in the grouped layout J, K, L and M.
  const bool shown[] = {FShowPosNumber, FShowPosName, FShowPosAddress, FShowEmitent};
  for (size_t i = 0; i < 4; ++i)
    if (!shown[i]) output.Range(std::string(FLayout.OutletColumns[i]) + ":" + FLayout.OutletColumns[i]).SetColumnWidth(0);
  // Goes from right to left so that a deletion does not move the columns still to be checked. With
  // K and M hidden, M goes first and then K, and the count ends at 2; from left to right, deleting
  // K would turn M into L before its turn.
  for (int i = 3; i >= 0; --i) {
    const std::string col = FLayout.OutletColumns[size_t(i)];
    if (output.Range(col + "1").ColumnWidth() == 0) {
      DeleteColumn(col);
      ++FDeletedColumns;
    }
  }
}

void TEXLComCardTrnPOS::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // With a marker in column 15 and two columns deleted, column 13 is cleared, which is M. The full
  // template's number would miss the markers and leave them visible.
  const std::string marker = GetColumnName(FLayout.MarkerCol - FDeletedColumns);
  Sheet.Range(marker + ":" + marker).ClearContents();
  // Without totals by service the summary band starts below their block,
  // so the block is not in the output: nothing to write or to clear (its
  // template row would fall on the rows above the summary).
  if (!FServiceSummary) return;
  // The layout gives a template row, while its place in the output depends on how many rows were
  // printed. Below 1 there is no such place and nothing is written.
  const int row = GetRowInReport(FLayout.ServiceTotalsRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  const std::string range = std::string(FLayout.ServiceTotalsFirstCol) + IntToStr(row) + ":" +
                            FLayout.ServiceTotalsLastCol + IntToStr(row);
  // With no services collected the template texts kept since AfterCreate are still in the row and
  // are removed.
  if (!DS_2->IsEmpty())
    OutTotalDataSet(DS_2, range, false);
  else
    Sheet.Range(range).ClearContents();
}
