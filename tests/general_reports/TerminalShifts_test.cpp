// Reports 8 and 39 over the demo database: the servicings by outlet and
// terminal shift against the transactions; report 39 at one terminal,
// narrowed to one service and chosen cards.
#include "EXLComTrnWorkLineReport.h"
#include "EXLComTrnWorkLineReport2.h"
#include "GeneralReportsFixture.h"

namespace {

// Columns are numbered from 1 and named after their sheet letters: N is the 14th letter, so ColN
// is 14.
constexpr int ColA = 1, ColB = 2, ColC = 3, ColN = 14;

class TerminalShiftsTest : public GeneralReportTest {
 protected:
  // The condition is pasted straight after WHERE, so it must not be empty, and it may use v for
  // the servicing and t for its TRN row. Values travel in params. The join leaves out a servicing
  // that has no TRN row.
  int Count(const std::string& where, const TDBParams& params) {
    return FDb->Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN v JOIN TRN t ON t.ID = v.ID WHERE " + where, params)
        .AsInteger();
  }
  // Replaces the card list instead of adding to it: the clear comes first, so cards of an earlier
  // case cannot stay, and an empty vector just empties the list. Card numbers go through
  // StrToFloat and must therefore be numeric.
  void ListCards(const std::vector<std::string>& cards) {
    const std::string key = FTempTables.VariableByName("C$_REP_POS_TRN_WRL_SRV_CRD").AsString();
    FTempTables.ExecProc("CLEAR_X$TEMP_ID", {key});
    for (const std::string& card : cards) FTempTables.ExecProc("INS_X$TEMP_ID", {key, StrToFloat(card)});
  }
};

TEST_F(TerminalShiftsTest, ShiftsByOutletAgreeWithTheServicings) {
  Check({2});
  auto* module = Make<TEXLComTrnWorkLineReportDM>();
  Prepare("Оборот по обслуживанию с учетом смен на терминалах");
  const double client = ClientID(2);
  // The end is the first day of 2025 and is compared with <, so a servicing late on 31 December
  // 2024 still counts.
  const TDBParams period{{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}};
  EXPECT_EQ(module->DS->RecordCount(), Count("v.ID_CLIENT = :C AND v.DATEOF >= :B AND v.DATEOF < :E", period));
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComTrnWorkLine");
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColN).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
  // One shift heading per outlet and shift the client was served in.
  int shifts = 0;
  // rfind with position 0 can match at the start of the text alone, so this is a prefix test; each
  // hit adds 1.
  for (int row = 1; row < footer; ++row) shifts += CellText(sheet, row, ColC).rfind("Смена ", 0) == 0;
  // DISTINCT works on the pair: shift 5 at two outlets makes two headings, while ten servicings in
  // one shift of one outlet make one.
  EXPECT_EQ(shifts, FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.POS_RID, t.ID_WORKLINE FROM V_SERVICING_TRN v "
                                "JOIN TRN t ON t.ID = v.ID WHERE v.ID_CLIENT = :C AND v.DATEOF >= :B AND v.DATEOF < :E) q",
                                period)
                        .AsInteger());
}

// At one terminal: every transaction there; one service; chosen cards, one
// heading per card.
TEST_F(TerminalShiftsTest, OneTerminalServiceAndCards) {
  const double client = ClientID(2);
  // The busiest terminal of the client comes first. MIN(ID_SERVICE) names a service that was
  // really sold there, so the one-service case has rows to find.
  auto terminal = FDb->OpenQuery("SELECT v.ID_EMITENT, v.NUM_TERMINAL, MIN(v.ID_SERVICE) FROM V_SERVICING_TRN v "
                                 "WHERE v.ID_CLIENT = :C GROUP BY v.ID_EMITENT, v.NUM_TERMINAL ORDER BY COUNT(*) DESC",
                                 {{"C", client}});
  ASSERT_TRUE(terminal->Next());
  const int issuer = terminal->Value(0).AsInteger(), number = terminal->Value(1).AsInteger();
  const int service = terminal->Value(2).AsInteger();
  terminal.reset();
  // Shared by the count, card and sum queries below, so all three describe the same servicings.
  const std::string at = "v.ID_CLIENT = :C AND v.ID_EMITENT = :I AND v.NUM_TERMINAL = :T AND v.DATEOF >= :B";
  const TDBParams params{{"C", client}, {"I", issuer}, {"T", number}, {"B", double(EncodeDate(2024, 1, 1))}};

  struct TCase {
    int Service;
    bool Cards;
  };
  for (const TCase& c : {TCase{0, false}, TCase{service, false}, TCase{0, true}}) {
    SCOPED_TRACE(std::to_string(c.Service) + (c.Cards ? " cards" : ""));
    std::vector<std::string> cards;
    if (c.Cards) {
      // These are all the cards seen at the terminal, so the filter drops no row: the expected
      // count stays that of the unfiltered case and the card headings are what changes.
      auto rows = FDb->OpenQuery("SELECT DISTINCT v.GRAF_NUM FROM V_SERVICING_TRN v WHERE " + at, params);
      while (rows->Next()) cards.push_back(rows->Value(0).AsString());
    }
    // Runs for the cases without cards too, which clears what an earlier case listed.
    ListCards(cards);
    MakeGrid();
    Check({2});
    auto* module = Make<TEXLComTrnWorkLineReportDM2>();
    module->TerminalIssuer = issuer;
    module->TerminalId = number;
    module->ServiceId = c.Service;
    module->CardFilter = c.Cards;
    Prepare("Оборот по обслуживанию с учетом смен на терминалах-2");
    const std::string only = c.Service ? " AND v.ID_SERVICE = " + std::to_string(c.Service) : "";
    EXPECT_EQ(module->DS->RecordCount(), Count(at + only, params));
    module->DS->First();
    const std::string clientCard = module->DS->FieldByName("CLIENT_CARD")->AsString();
    // The key is the client, an underscore and the card, the last left empty without a card
    // filter: client 17 gives "17_". The cast to int matters, as to_string of a double would write
    // "17.000000".
    EXPECT_EQ(clientCard, std::to_string(int(client)) + "_" + (c.Cards ? module->DS->FieldByName("CARDGRAFNUM")->AsString() : ""));
    EXPECT_EQ(module->DS->FieldByName("Param_Service_Name")->AsString().empty(), c.Service == 0);
    TWorksheet& sheet = Saved("terminal" + std::to_string(c.Service) + (c.Cards ? "c" : ""));
    EXPECT_EQ(sheet.Name(), "ComTrnWorkLine_2");
    int headings = 0;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      headings += CellText(sheet, row, ColA).rfind(TranslateAplText(rrstrClient), 0) == 0;
    EXPECT_EQ(headings, c.Cards ? int(cards.size()) : 1);
    const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport));
    ASSERT_GT(total, 0);
    EXPECT_NEAR(sheet.Value(total, 9).Number(),
                FDb->Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v WHERE " + at + only,
                            params).AsDouble(),
                0.01);
  }
  // Leaves the list empty, so the cards of the last case do not outlive the test.
  ListCards({});
  (void)ColB;
}

}  // namespace
