/*
 * Holds two card reports that fill DS through CountItem and adapt one template to their flags. The
 * monthly turnover appends every row its procedure returns, with twelve month amounts, and shows
 * them by service or, without DetailServices, as plain lines with no card group. The cost report
 * instead adds the amounts up, keeping one row per pair of group text and service. In both,
 * AppendRecord works by position, so the field order in the constructors and the order of values
 * in CountItem must change together. DetailServices and ByCardGroups have to be set before the
 * build, since its handlers read them.
 */
#include "uCardMonthTurnoverServices.h"

#include "EXLCardOperationReport.h"

namespace {

constexpr const char* MonthFields[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// --- Monthly turnover ------------------------------------------------------------------------------

TdmCardMonthTurnoverServices::TdmCardMonthTurnoverServices(TComponent* AOwner, TOraSession* ASession,
                                                           const std::string& ASchema, TDataSet* ADataSet, int X,
                                                           int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "Name", ftString, 50);
  // A required field needs a value when the record is posted, so the procedure has to return
  // SERVICE_ID in both modes.
  AddField(DS, "ID_SERVICE", ftFloat)->Required = true;
  AddField(DS, "SERVICE", ftString, 52);
  for (const char* month : MonthFields) AddField(DS, month, ftFloat);
  ospCardMonthTurnoverServices =
      NewCardProc("ospCardMonthTurnoverServices", "CARD_BALANCE_PACK.CARD_MONTH_TURNOVER_SERVICES");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:S8");
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:S10", 1);
  card.KeyField = "GrafNum";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A16:S16", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:S12");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:S28");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    if (DetailServices) {
      SetNumberFormat("F16:Q16", "", 1);
      return;
    }
    // Without services the template is cut down, and the order counts: the months are formatted as
    // F to Q while column E still exists. Deleting E moves everything after it one column left,
    // which is why the new data band ends at R and not at S.
    SetNumberFormat("F14:Q14", "", 1);
    DeleteColumn("E");
    DeleteGroup("GroupHeader1");
    GetBandByType(xlrbtMasterData, 1)->SetRange("A14:R14");
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 19 (S) carries the value by which the month cells, columns 6 to 17 (F to Q), are
    // formatted. Waiting for that column handles the row once, with all twelve cells together.
    if (!DetailServices || b->BandType() != xlrbtMasterData || c != 19) return;
    for (int col = 6; col <= 17; ++col) FormatCostOrAmount(s, r, col, v);
  };
}

void TdmCardMonthTurnoverServices::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardMonthTurnoverServices");
}

void TdmCardMonthTurnoverServices::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 10, 12, 15});
}

std::unique_ptr<TDBItem> TdmCardMonthTurnoverServices::MakeItem(TDataSet*, TDataSet* ADataSet) {
  const std::string card = ADataSet->FieldByName("GRAFNUM")->AsString();
  // The order of the keys is what CountItem relies on: Keys[0] is the card number, Keys[1] the
  // owner. The card number is also the item's name.
  return TDBItem::CreateWithName(VarArrayOf({Variant(card), Variant(ADataSet->FieldByName("OWNER")->AsString())}),
                                 card);
}

void TdmCardMonthTurnoverServices::Prepare() {
  // The set is emptied first so that exactly bits 0 and 8 are on when the base Prepare runs.
  SummarySet.reset();
  SummarySet.set(0).set(8);
  TEXLBaseCardReportDM::Prepare();
}

void TdmCardMonthTurnoverServices::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUM");
  p->ParamByName("P_DATE_BEGIN")->SetAsDateTime(BeginDate);
  p->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
  // The flag travels as a number: 1 asks the procedure for a breakdown by service, 0 for none.
  p->ParamByName("P_SERVICE")->SetAsFloat(DetailServices ? 1 : 0);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    std::vector<Variant> row{GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1],
                             p->FieldByName("CLIENT_NAME")->Value(), p->FieldByName("SERVICE_ID")->Value(),
                             p->FieldByName("SERVICE")->Value()};
    // AMOUNT_1 goes to Jan and AMOUNT_12 to Dec, by position after the five leading values, which
    // makes 17 values per row.
    for (int month = 1; month <= 12; ++month) row.push_back(p->FieldByName("AMOUNT_" + IntToStr(month))->Value());
    DS->AppendRecord(row);
  }
}

void TdmCardMonthTurnoverServices::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // S has done its work as the format source once the sheet is built. In the other mode the
  // handler doesn't use it, and the columns have moved.
  if (DetailServices) Sheet.Range("S:S").Clear();
}

// --- Cost turnover by service and card group ------------------------------------------------------

TdmEXLCardCostReport::TdmEXLCardCostReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The inherited OWNER field is reused under a new name and keeps its place, so the second value
  // of AppendRecord is the service name here.
  DS->FieldByName("OWNER")->SetFieldName("SERVICE_NAME");
  AddField(DS, "SERVICE_ID", ftInteger);
  AddField(DS, "GROUP", ftString, 100);
  AddField(DS, "SUMPRICE", ftFloat);
  ospGetCardClientCost = NewCardProc("ospGetCardClientCost", "CARD_BALANCE_PACK.GET_CARD_CLIENT_COST");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F7");
  TEXLReportBand& service = exlrptMain->Bands().Add(xlrbtGroupHeader, "A8:F9", 1);
  service.KeyField = "SERVICE_ID";
  service.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A12:F13", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:F11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:F22");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    // Without card groups the summary keeps only its first three template rows, 14 to 16, of the
    // nine.
    if (!ByCardGroups) FindBand("Summary")->SetRange("A14:F16");
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant&, TWorksheet& s, int c, int r, int t) {
    // Data and footer rows format column 5 when that cell comes up. In the summary only template
    // row 15 is formatted, and there column 5 is handled when column 6 comes up.
    if ((b->BandType() == xlrbtMasterData || b->BandType() == xlrbtGroupFooter) && c == 5)
      FormatOutputCell(s, r, 5, 3);
    else if (b->BandType() == xlrbtSummary && c == 6 && t == 15)
      FormatOutputCell(s, r, 5, 3);
  };
}

void TdmEXLCardCostReport::AfterCreate() {
  // The service band is keyed by SERVICE_ID, so rows of one service must be adjacent; CountItem
  // adds them card by card and the index brings them together.
  DS->SetIndexFieldNames("SERVICE_ID");
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CostCards");
}

void TdmEXLCardCostReport::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 7, 8, 9, 10, 11, 12});
}

void TdmEXLCardCostReport::PrepareData() {
  SummarySet.reset();
  SummarySet.set(14);
  TEXLBaseCardReportDM::PrepareData();
}

void TdmEXLCardCostReport::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUM");
  p->Open();
  const std::string group = TdmEXLCardOperation2Report::GroupCardText(Item);
  for (; !p->Eof(); p->Next()) {
    const Variant key = VarArrayOf({Variant(group), p->FieldByName("id_uslugi")->Value()});
    // Cards with the same group text share a row per service: 100 from one card and 50 from the
    // next give a single row with 150. Both parts of the key are needed, or different services of
    // a group would be added together.
    if (DS->Locate("GROUP;SERVICE_ID", key)) {
      DS->Edit();
      DS->FieldByName("SUMPRICE")->SetAsFloat(DS->FieldByName("SUMPRICE")->AsFloat() +
                                              p->FieldByName("sumprice")->AsFloat());
      DS->Post();
    } else {
      // The first card to bring a pair creates the row, so GRAFNUM stays that card's number even
      // after other cards are added to the sum.
      DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), p->FieldByName("nazvanie_uslugi")->Value(),
                        p->FieldByName("id_uslugi")->Value(), Variant(group), p->FieldByName("sumprice")->Value()});
    }
  }
}

void TdmEXLCardCostReport::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // One of the columns C and D is hidden, depending on ByCardGroups. Width 0 leaves the other
  // columns in place, so column numbers such as the 5 in the cell handler keep their meaning.
  const char* column = ByCardGroups ? "C1" : "D1";
  exlrptMain->TemplateSheet().Range(column).EntireColumn().SetColumnWidth(0);
  Sheet.Range(column).EntireColumn().SetColumnWidth(0);
}
