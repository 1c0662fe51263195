/*
 * Prints client turnover down to price on a sheet of its own, on top of the per-service parent
 * class. The constructor hands the parent six nested groups, SetLayout gives it the cells and
 * columns of the template, and before the build the parts that the options switch off are deleted,
 * shortened or hidden.
 */
#include "EXLComGrpTotalPrice.h"

#include "SysUtils.h"

TEXLComGrpTotalPriceDM::TEXLComGrpTotalPriceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLComPosGrpUslReportDM(AOwner, ASession, ASchema, ADataSet,
                               {{{1, "A8:N9", "ID", "A34:N40"},
                                 {2, "A11:N11", "Graf_Num", "A32:N32"},
                                 {3, "A12:N12", "ID_Group", "A24:N30"},
                                 {4, "A13:N13", "POS_FULL_NAME", "A23:N23"},
                                 {5, "A14:N14", "ID_SERVICE", "A21:P21"},
                                 {6, "A15:N15", "PRICE", "A19:O19"}},
                                "A17:P17",
                                "A41:N58"},
                               X, Y, Z) {}

void TEXLComGrpTotalPriceDM::SetLayout() {
  FPriceDetail = true;  // the price routines, without the per-service flags
  // Ranges and columns below must match this template; exlrptMainFormatCell reads FAmountCol and
  // FMarkerCol back.
  exlrptMain->SetTemplSheet("ComGrpCardTotalPricePOS");
  FGroupTotalRange = "G30:N30";
  FClientTotalRange = "G40:N40";
  FAmountCol = "H";
  FGrandTotalsRow = 47;
  FLastCol = "N";
  FMarkerCol = "O";
}

void TEXLComGrpTotalPriceDM::SetCardDetail(bool Value) {
  FCardDetail = Value;
  if (!Value && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
}

void TEXLComGrpTotalPriceDM::AddResFields() {
  // The call goes to the base report, not to the direct parent, so an override in the parent is
  // passed over.
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 7, 8, 9, 10, 11, 12});
}

void TEXLComGrpTotalPriceDM::exlrptMainBeforeBuild(TEXLReport*) {
  OpenTotalBlocks();
  SetNumberFormat("H17;H19;H21;H30;H40;H47", "", 1);
  SetNumberFormat("I17:M17;I19:M19;I21:M21;J25;L25:M25;I30:M30;I47:M47", "", 3);
  SetNumberFormat("J32;L32:M32;J35;L35:M35;I40:M40;J42;L42:M42", "", 3);
  SetNumberFormat("I17;I19;I30;I40;K17;K19;K30;K40;K47", "", 2);
  // Without service totals rows 44-47 are squeezed to zero height instead of deleted, so the rows
  // below keep their numbers.
  if (!FTotalServices || DS_2->IsEmpty())
    for (TWorksheet* sheet : {&exlrptMain->Sheet(), &exlrptMain->TemplateSheet()})
      sheet->Range("A44:N47").EntireRow().SetRowHeight(0);
  if (!FPosDetail) {
    if (FindBand("GroupHeader4")) DeleteGroup("GroupHeader4");
    exlrptMain->Sheet().Range("E:E").SetColumnWidth(0);
    // The footer shrinks from rows 24-30 to 24-26, which also drops the total row 30.
    SetBandRange("GroupFooter3 - GH3", "A24:N26");
  }
  if (!FClientTotal) SetBandRange("GroupFooter1 - GH1", "A34:N36");
}

// The quantity takes the money or the quantity format by the row's service,
// in the detail and in the price, service and outlet footers.
void TEXLComGrpTotalPriceDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                  int Col, int Row, int) {
  // Acts on the marker cell in column O and formats column H of the same row: a marker of 1 gives
  // format 3, otherwise 1.
  if (Col != GetColumnNumber(FMarkerCol)) return;
  const std::string name = Band->DisplayName();
  if (Band->BandType() == xlrbtMasterData || name == "GroupFooter6 - GH6" || name == "GroupFooter5 - GH5" ||
      name == "GroupFooter4 - GH4")
    FormatOutputCell(Sheet, Row, GetColumnNumber(FAmountCol), VarToStr(Value) == "1" ? 3 : 1);
}
