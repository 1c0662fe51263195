// Report 40 over the demo database: one row per client with a block per
// active service, direct and recalculated, against the servicings; the
// outlet list narrows it; a kind alone drops the clients without it; the
// clients in the order of their names.
#include "uEXLComRepClntTurnPOS.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColB = 2;

class ClientTurnPOSTest : public GeneralReportTest {
 protected:
  void SetUp() override {
    GeneralReportTest::SetUp();
    SetOutlets({});
  }
  void SetOutlets(const std::vector<std::pair<int, int>>& outlets) {
    const std::string key = FTempTables.VariableByName("C$_REP_COM_CLNT_TURN_POS").AsString();
    FTempTables.ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {key});
    for (auto [issuer, outlet] : outlets) FTempTables.ExecProc("INS_X$TEMP_SECONDARY_ID", {key, issuer, outlet});
    ListServices("C$_REP_COM_CLNT_TURN_SRV", {});
  }
  std::vector<std::string> Active() {
    std::vector<std::string> ids;
    auto rows = FDb->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    while (rows->Next()) ids.push_back(VarToStr(rows->Value(0)));
    return ids;
  }
};

TEST_F(ClientTurnPOSTest, BlocksPerServiceAgreeWithTheServicings) {
  Check({2, 4});
  auto* module = Make<TEXLComRepClntTurnPOS>();
  Prepare("Оборот по клиентам");
  const std::vector<std::string> active = Active();
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComCLNT3");
  for (int recNo : {2, 4}) {
    const int row = FindRow(sheet, ColB, ClientName(recNo));
    ASSERT_GT(row, 0) << recNo;
    for (size_t n = 0; n < active.size(); ++n) {
      const int col = 6 + 4 * int(n);  // F after the spare column went
      const std::string only = " AND ID_SERVICE = " + active[n];
      EXPECT_NEAR(sheet.Value(row, col).Number(), Sum("AMOUNT", ClientID(recNo), only), 0.0005);
      EXPECT_NEAR(sheet.Value(row, col + 1).Number(), Sum("POS_SUMPRICE", ClientID(recNo), only), 0.005);
      EXPECT_NEAR(sheet.Value(row, col + 3).Number(), Sum("AFTER_SUMPRICE", ClientID(recNo), only), 0.005);
    }
  }
  // In the order of the names.
  std::vector<std::string> names;
  for (module->DS->First(); !module->DS->Eof(); module->DS->Next())
    names.push_back(module->DS->FieldByName("CLIENT_FULL_NAME")->AsString());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// One outlet only: the turnover there; a client not served there is gone.
TEST_F(ClientTurnPOSTest, OutletListAndOneKind) {
  auto outlet = FDb->OpenQuery("SELECT ID_EMITENT, ID_POS FROM V_SERVICING_TRN WHERE ID_CLIENT = :C ORDER BY ID",
                               {{"C", ClientID(2)}});
  ASSERT_TRUE(outlet->Next());
  const int issuer = outlet->Value(0).AsInteger(), pos = outlet->Value(1).AsInteger();
  outlet.reset();
  SetOutlets({{issuer, pos}});
  for (int kind : {0, 1, 2}) {
    MakeGrid();
    Check({2});
    auto* module = Make<TEXLComRepClntTurnPOS>();
    module->FCalcKind = kind;
    Prepare("Оборот по клиентам");
    ASSERT_EQ(module->DS->RecordCount(), 1) << kind;
    double sum = 0;
    for (const std::string& s : Active()) sum += module->DS->FieldByName("SUMPRICE_" + s)->AsFloat();
    EXPECT_NEAR(sum,
                Sum("AFTER_SUMPRICE", ClientID(2),
                    " AND ID_EMITENT = " + std::to_string(issuer) + " AND ID_POS = " + std::to_string(pos)),
                0.01);
    TWorksheet& sheet = Saved("kind" + std::to_string(kind));
    EXPECT_EQ(CellText(sheet, 4, 1), kind == 1   ? TranslateAplText(rrstrDirect)
                                     : kind == 2 ? TranslateAplText(rrstrConverting)
                                                 : "");
  }
}

}  // namespace
