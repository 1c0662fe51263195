// Card turnover 2: the fixed positions of its footer cells, the rule by
// which a client's rows fill the sixteen blocks of an area, the footer
// bands its options leave, and its workbooks over the demo database: the
// cards' money grids add up, the client's service lines and the report's
// totals by service agree with the servicings, and the options shape the
// sheet (columns, names, page breaks, page footer).
#include <algorithm>
#include <cmath>
#include <map>

#include "EXLComCardBalanceReport2.h"
#include "Excel.h"
#include "GeneralReportsFixture.h"
#include "XLLanguage.h"

namespace {

std::string Cell(const TCellParam& c) { return c.Col == 0 ? "-" + std::to_string(c.Row) : ColumnLetters(c.Col) + std::to_string(c.Row); }

TEST(CardTurnover2Cells, TablesPointAtTheTemplateCells) {
  const TCardBalance2CellParams& p = TCardBalance2CellParams::Get();
  const std::pair<TCellParam, std::string> cases[] = {
      {p.CardSchemeOneCells[0], "G38"},       {p.CardSchemeOneCells[2], "G40"},
      {p.CardSchemeOneCells[3], "J38"},       {p.CardSchemeOneCells[8], "L40"},
      {p.CardSchemeOneCells[9], "O38"},       {p.CardSchemeZeroCells[0], "J35"},
      {p.CardSchemeZeroCells[2], "O35"},      {p.CardSchemeZeroCells[3], "-35"},
      {p.PurseServiceCells[0][0], "K18"},     {p.PurseServiceCells[15][4], "Q33"},
      {p.PurseServiceCells[3][2], "O21"},     {p.ClientPurseServiceCells[0][1], "L44"},
      {p.ClientPurseServiceCells[15][3], "P59"}, {p.CurrencyBlockCells[0][0], "F60"},
      {p.CurrencyBlockCells[0][10], "O61"},   {p.CurrencyBlockCells[15][0], "F135"},
      {p.CurrencyBlockCells[15][9], "L138"},  {p.CurrencyBlockCells[1][4], "J66"},
      {p.ClientTotalBlockCells[0][0], "F141"}, {p.ClientTotalBlockCells[0][3], "J141"},
      {p.ClientTotalBlockCells[0][7], "J142"}, {p.ClientTotalBlockCells[0][8], "O142"},
      {p.ClientTotalBlockCells[15][2], "G203"}, {p.ClientTotalBlockCells[15][6], "L203"},
      {p.ClientTotalBlockCells[15][9], "-0"},
  };
  for (const auto& [cell, expected] : cases) EXPECT_EQ(Cell(cell), expected);
  EXPECT_FALSE(p.CardSchemeZeroCells[3].Matches(0, 35)) << "a cell of column 0 matches nothing";
}

// Row k fills block k; from the 16th on they share the last block; rows
// below the client's blocks are to be blanked.
TEST(CardTurnover2Cells, RowsFillSixteenBlocksAndTheLastSharesTheRest) {
  const TFooterBlockArea area = TCardBalance2CellParams::Get().CurrencyBlocks();
  auto rows = [](int Count) {
    std::vector<TFooterBlockRow> r(static_cast<size_t>(Count));
    for (int k = 0; k < Count; ++k) {
      r[size_t(k)].Name = "C" + std::to_string(k + 1);
      for (int n = 1; n <= 10; ++n) r[size_t(k)].P[size_t(n)] = 100 * (k + 1) + n;
    }
    return r;
  };
  struct TCase {
    int Rows, Col, TemplateRow;
    std::string Value;
    bool Name, Blank;
  };
  const TCase cases[] = {
      {3, 6, 65, "C2", true, false},         {3, 7, 72, "302", false, false},  // F65 name, G72 = P2 of row 3
      {3, 6, 75, "", false, true},           {3, 1, 139, "", false, true},
      {0, 1, 60, "", false, true},           {16, 6, 135, "C16 | ", true, false},
      {17, 6, 135, "C16 | C17 | ", true, false}, {17, 7, 136, "3302", false, false},  // 1601 + 1701
      {17, 15, 136, "3320", false, false},   {17, 1, 139, "", false, false},
  };
  for (const TCase& c : cases) {
    Variant value;
    const TFooterBlockCell cell = FillFooterBlockCell(rows(c.Rows), area, c.TemplateRow, c.Col, value);
    EXPECT_EQ(value.IsEmptyOrNull() ? "" : value.AsString(), c.Value) << c.Rows << " rows, " << c.TemplateRow;
    EXPECT_EQ(cell.Name, c.Name) << c.Rows << " rows, " << c.TemplateRow;
    EXPECT_EQ(cell.Blank, c.Blank) << c.Rows << " rows, " << c.TemplateRow;
  }
}

class CardTurnover2Test : public GeneralReportTest {
 protected:
  // The module with the window's default options.
  TEXLComCardBalanceReport2DM* MakeDefault() {
    auto* m = Make<TEXLComCardBalanceReport2DM>();
    m->ClientNewPage = m->CardsWithoutTrn = m->ClientTotals = m->ShowPOSAddress = m->SeparateFixPrice = true;
    m->ShowZeroDiscounts = m->ShowCardPurses = m->UseFCRest = true;
    m->PurseServiceTotals = m->FirstServiceIndicators = m->ShowServiceTotals = m->ClientServiceTotals = true;
    m->ManagerJobTitle = "Менеджер";
    m->ManagerName = "Петров П. П.";
    m->SetGroupByContract(false);
    return m;
  }
  double Cost(double client) {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
                 "WHERE k.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF < :E",
                 {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsDouble();
  }
  static double Number(TWorksheet& sheet, int row, int col) {
    const Variant v = XLValueToVariant(sheet.Value(row, col));
    return v.IsEmptyOrNull() || v.IsStr() ? 0.0 : v.AsDouble();
  }
};

TEST_F(CardTurnover2Test, TheOptionsTrimTheFooterBands) {
  struct TCase {
    bool PurseServices, CardPurses, ClientTotals, FirstService, ClientServices;
    std::string Currency, Client;
    int LastRow;
  };
  const TCase cases[] = {
      {true, true, true, true, true, "A17:S41", "A139:S224", 224},
      {false, true, true, true, true, "A34:S41", "A139:S224", 224},
      {true, false, true, true, true, "A17:S34", "A139:S224", 224},
      {false, false, true, false, true, "A34:S34", "A139:S224", 224},
      {true, true, true, true, false, "A17:S41", "A139:S210", 210},
      {true, true, true, false, false, "A17:S41", "A139:S204", 204},
      {true, true, false, false, false, "A17:S41", "A204:S204", 204},
      {true, true, false, true, false, "A17:S41", "A204:S210", 210},
  };
  Check({1});
  for (const TCase& c : cases) {
    auto* m = Make<TEXLComCardBalanceReport2DM>();
    m->PurseServiceTotals = c.PurseServices;
    m->ShowCardPurses = c.CardPurses;
    m->ClientTotals = c.ClientTotals;
    m->FirstServiceIndicators = c.FirstService;
    m->ClientServiceTotals = c.ClientServices;
    m->SetGroupByContract(true);
    Prepare("Оборот по картам-2");
    const std::string label = std::to_string(&c - cases);
    EXPECT_EQ(m->FindBand("GroupFooter4 - GH4")->Range(), c.Currency) << label;
    EXPECT_EQ(m->FindBand("GroupFooter1 - GH1")->Range(), c.Client) << label;
    EXPECT_EQ(m->ClientFooterLastRow, c.LastRow) << label;
    EXPECT_NE(m->FindBand("GroupFooter2 - GH2"), nullptr);
  }
  auto* m = Make<TEXLComCardBalanceReport2DM>();
  m->SetGroupByContract(false);
  EXPECT_EQ(m->FindBand("GroupHeader2"), nullptr);
  EXPECT_EQ(m->FindBand("GroupFooter2 - GH2"), nullptr);
}

// The first firm has more services than the client's lines: fourteen and
// "others"; the lines, the report's totals by service and the client's
// servicings agree; every money grid of a card adds up.
TEST_F(CardTurnover2Test, TheWorkbookAgreesWithTheServicings) {
  Check({1});
  auto* m = MakeDefault();
  Prepare("Оборот по картам-2");
  TWorksheet& sheet = Saved();
  const double cost = Cost(ClientID(1));
  ASSERT_GT(cost, 0);

  // The client's service lines.
  const int lines = FindRow(sheet, 11, "Итог по услугам клиента:");
  ASSERT_GT(lines, 0);
  double linesCost = 0;
  int services = 0;
  for (int r = lines + 2; r <= lines + 17; ++r) {
    if (CellText(sheet, r, 11).empty()) continue;
    ++services;
    linesCost += Number(sheet, r, 17);
  }
  EXPECT_EQ(services, 15);
  EXPECT_EQ(CellText(sheet, lines + 16, 11), TranslateAplText(rrstrOthers));
  EXPECT_NEAR(linesCost, cost, 0.01);

  // The report's totals by service.
  const int totals = FindRow(sheet, 11, "Итого по услугам:");
  ASSERT_GT(totals, lines);
  double totalCost = 0;
  for (int r = totals + 2; !CellText(sheet, r, 11).empty() && CellText(sheet, r, 11) != "Итого:"; ++r)
    totalCost += Number(sheet, r, 17);
  EXPECT_NEAR(totalCost, cost, 0.01);

  // The money grids: start + top-ups - write-offs - servicings = end.
  int grids = 0;
  for (int r = 1; r + 2 <= sheet.LastRow(); ++r) {
    if (CellText(sheet, r, 6) != "Пополнено" || CellText(sheet, r, 11) != "Отложенные пополнения") continue;
    ++grids;
    EXPECT_NEAR(Number(sheet, r + 1, 12) + Number(sheet, r, 7) - Number(sheet, r + 1, 7) - Number(sheet, r + 2, 7),
                Number(sheet, r + 2, 12), 0.005)
        << "row " << r;
  }
  EXPECT_GT(grids, 0);

  // A card with sixteen services: fifteen rows, and the sixteenth shares
  // the last row, a line each, the row grown to show them.
  int overflows = 0;
  for (int r = 1; r <= sheet.LastRow(); ++r) {
    if (CellText(sheet, r, 5) != "Итого по услугам кошелька:") continue;
    int rows = 0;
    while (!CellText(sheet, r + 1 + rows, 11).empty() && CellText(sheet, r + 1 + rows, 11).find('\n') == std::string::npos)
      ++rows;
    const int last = r + 1 + rows;
    const std::string names = CellText(sheet, last, 11);
    if (names.empty()) continue;
    ++overflows;
    EXPECT_EQ(rows, 15);
    const auto feeds = std::count(names.begin(), names.end(), '\n');
    const std::string sums = CellText(sheet, last, 17);
    EXPECT_EQ(std::count(sums.begin(), sums.end(), '\n'), feeds) << sums;
    EXPECT_GE(sheet.Range(std::to_string(last) + ":" + std::to_string(last)).RowHeight(), 15.0 * double(feeds));
  }
  EXPECT_EQ(overflows, 1);

  // Goods purses without servicings: a detail row with the card and no
  // transaction columns, and under it the goods line of the purse in place
  // of the money grid.
  auto height = [&](int r) { return sheet.Range(std::to_string(r) + ":" + std::to_string(r)).RowHeight(); };
  int goods = 0, idle = 0;
  for (int r = 8; r <= sheet.LastRow(); ++r) {
    if (!CellText(sheet, r, 3).empty() && !CellText(sheet, r, 4).empty() && CellText(sheet, r, 2).empty() &&
        CellText(sheet, r, 6).empty() && CellText(sheet, r, 11).empty() && CellText(sheet, r, 12).empty())
      ++idle;
    if (CellText(sheet, r, 6) != "Товарный кошелек" || height(r) == 0) continue;
    ++goods;
    EXPECT_EQ(height(r + 3), 0) << "the money grid under the goods line, row " << r;
    EXPECT_EQ(CellText(sheet, r + 3, 6), "");
  }
  EXPECT_GT(goods, 0);
  EXPECT_GT(idle, 0);
  for (int r = 1; r <= sheet.LastRow(); ++r) EXPECT_EQ(CellText(sheet, r, 19), "") << "the marker column, row " << r;
  EXPECT_EQ(FindRow(sheet, 8, "Петров П. П."), FindRow(sheet, 2, "Менеджер"));
  (void)m;
}

// Without the outlet's address its column is hidden and the names move;
// without the service totals their rows go; with a page per client every
// client but the last ends with a page break; the right page footer takes
// the page codes of the interface's language, none for an unknown one.
TEST_F(CardTurnover2Test, TheOptionsShapeTheSheet) {
  Check({1, 2, 3});
  struct TCase {
    int Language;
    std::string RightFooter;
  };
  for (const TCase& c : {TCase{1033, "Стр.  &P/&N"}, TCase{1049, "Стр.  &С/&К"}, TCase{1031, ""}}) {
    XLLanguageIDUI() = c.Language;
    auto* m = MakeDefault();
    m->ShowPOSAddress = false;
    m->ShowServiceTotals = false;
    m->FooterText = "Стр.";
    m->FooterSection = 2;
    m->HeaderText = "Оборот";
    m->HeaderSection = 0;
    Prepare("Оборот по картам-2");
    TWorksheet& sheet = Saved("shape" + std::to_string(c.Language));
    XLLanguageIDUI() = 1033;
    EXPECT_EQ(sheet.PageSetup().RightFooter(), c.RightFooter) << c.Language;
    EXPECT_EQ(sheet.PageSetup().LeftHeader(), "Оборот");
    EXPECT_EQ(sheet.Range("H:H").ColumnWidth(), 0);
    EXPECT_EQ(FindRow(sheet, 11, "Итого по услугам:"), 0);
    EXPECT_GT(FindRow(sheet, 9, "Петров П. П."), 0) << "the manager's name beside the hidden column";
    EXPECT_GT(FindRow(sheet, 7, "Остаток на начало"), 0) << "the indicators' captions moved to G";
    EXPECT_EQ(sheet.RowBreaks().size(), 2u);
  }
}

}  // namespace

// The first service's block reads start + top-ups - sold = end, and what
// was sold is the client's servicings, though the issuer's sign of values
// counts them below 0 (the catalogue runs the other sign).
TEST_F(CardTurnover2Test, TheFirstServiceBlockShowsWhatWasSold) {
  Check({1});
  const double cost = Cost(ClientID(1));
  ASSERT_GT(cost, 0);
  ASSERT_NE(FDb->Scalar("SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
                .AsInteger(),
            0);
  MakeDefault();
  Prepare("Оборот по картам-2");
  TWorksheet& sheet = Saved();
  const int sold = FindRow(sheet, 8, "Реализовано");
  ASSERT_GT(sold, 2);
  EXPECT_EQ(CellText(sheet, sold - 1, 8), "Пополнено");
  EXPECT_EQ(CellText(sheet, sold + 1, 8), "Остаток на конец");
  EXPECT_NEAR(Number(sheet, sold, 9), cost, 0.01);
  EXPECT_NEAR(Number(sheet, sold - 2, 9) + Number(sheet, sold - 1, 9) - Number(sheet, sold, 9),
              Number(sheet, sold + 1, 9), 0.01);
}
