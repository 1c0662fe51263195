// The outlets' reference lists: the history of terminal tariffs and the
// card issuers locked at the outlets, by outlet or by terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLPOSTariffHistory.h"
#include "uINIConfig.h"

namespace {

// Compares the row counts of three reference reports with counts made by SQL over the same tables.
// The fixture builds the outlet rows itself and opens the database twice: the modules work through
// FSession, the checks through FDb. Each test makes a module, sets its options, calls Prepare and
// reads DS, then resets FReport before making the next module.
const TTestDatabase& Database() {
  static const TTestDatabase db("odrefs", 40, 8);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 4, 1);
// Runs to the last millisecond of 30 April, so that comparisons with <= :E take in the whole day.
const TDateTime End = EncodeDate(2024, 4, 30) + EncodeTime(23, 59, 59, 999);

class OutletReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // Only the first entry spells out the tuple, and the others take its type. The order of the
    // fields is the order in which AppendRecord below expects its values.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY RID");
    // The query's columns come in another order than the fields: the name fills both Caption and
    // NAME, and the issuer and branch numbers move behind the address.
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), outlets->Value(4),
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  template <class T>
  T* Make() {
    // The raw pointer is for setting options and reading DS; FReport keeps the interface of the
    // same module, so the tests stop using the pointer once FReport is reset.
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    return module;
  }
  void Prepare() {
    FReport->SetTitle("Справочник");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  int Count(const std::string& Sql) {
    TDBParams params;
    // Binds only the parameters that the text mentions, as the lock queries have no period. The
    // search is for plain text, so a query must not use other names that begin with :B or :E.
    if (Sql.find(":B") != std::string::npos) params.push_back({"B", double(Begin)});
    if (Sql.find(":E") != std::string::npos) params.push_back({"E", double(End)});
    return FDb->Scalar(Sql, params).AsInteger();
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  // Declared last and therefore destroyed first, while the rows and the session given to the
  // module still exist.
  IEXLReportDMPtr FReport;
};

TEST_F(OutletReferenceTest, TariffHistoryListsThePeriodsChangesAndOnRequestTheIncomingTariff) {
  auto* module = Make<TdmEXLPOSTariffHistory>();
  Prepare();
  EXPECT_EQ(module->DS->RecordCount(),
            Count("SELECT COUNT(*) FROM TERMINAL_TARIFF WHERE DATE_FROM >= :B AND DATE_FROM <= :E"));
  // Keeps the equality above from passing as zero against zero.
  EXPECT_GT(module->DS->RecordCount(), 0);
  FReport.reset();
  module = Make<TdmEXLPOSTariffHistory>();
  module->IncTarif = true;
  module->TrmService = true;
  Prepare();
  // Besides the period's changes this counts the latest earlier one per outlet, terminal and
  // service. With changes on 10 March, 25 March and 12 April, the last two count. The inner MAX
  // ignores ATTACHED, so when the latest earlier change is not attached, an older attached one
  // does not take its place.
  EXPECT_EQ(module->DS->RecordCount(),
            Count("SELECT COUNT(*) FROM TERMINAL_TARIFF t WHERE t.ATTACHED = 1 AND t.DATE_FROM <= :E AND "
                  "(t.DATE_FROM >= :B OR t.DATE_FROM = (SELECT MAX(p.DATE_FROM) FROM TERMINAL_TARIFF p WHERE "
                  "p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS AND p.NUM_TERMINAL = t.NUM_TERMINAL AND "
                  "p.ID_SERVICE = t.ID_SERVICE AND p.DATE_FROM < :B))"));
  const std::string file = TestHostFolder() + "/tariffs.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  EXPECT_EQ(VarToStr(XLValueToVariant(book.Sheet(0).Value(6, 1))).rfind(TranslateAplText(rstr_abr_POS), 0), 0u);
}

TEST_F(OutletReferenceTest, LockedIssuersOncePerOutletOrOncePerTerminal) {
  auto* byOutlet = Make<TdmEXLPOSLockedEmitents>();
  byOutlet->InOneTerm = 0;
  byOutlet->InWorkOnly = 0;
  Prepare();
  // An issuer locked at three terminals of one outlet counts once here and three times in the
  // report by terminal below.
  EXPECT_EQ(byOutlet->DS->RecordCount(),
            Count("SELECT COUNT(*) FROM (SELECT DISTINCT ID_EMITENT, ID_POS, ID_LOCKED_EMITENT FROM LOCKED_EMITENT) t"));
  FReport.reset();
  auto* byTerminal = Make<TdmEXLPOSLockedEmitentsOnTerm>();
  byTerminal->InOneTerm = 0;
  byTerminal->InWorkOnly = 0;
  Prepare();
  EXPECT_EQ(byTerminal->DS->RecordCount(), Count("SELECT COUNT(*) FROM LOCKED_EMITENT"));
  FReport.reset();
  // Locked at every terminal in work.
  auto* everywhere = Make<TdmEXLPOSLockedEmitents>();
  // The options keep their defaults here, unlike the two reports above that set them to 0.
  Prepare();
  // The nested NOT EXISTS asks that no working terminal of the outlet lacks the lock. A terminal
  // without a TERMINAL_WORK row counts as working. With terminals 1 and 2 working and 3 not, an
  // issuer locked at 1 and 2 is counted, one locked only at 1 is not, and one locked only at 3 is
  // dropped by the outer IN_WORK condition.
  EXPECT_EQ(everywhere->DS->RecordCount(),
            Count("SELECT COUNT(*) FROM (SELECT DISTINCT l.ID_EMITENT, l.ID_POS, l.ID_LOCKED_EMITENT FROM LOCKED_EMITENT l "
                  "LEFT JOIN TERMINAL_WORK w ON w.ID_EMITENT = l.ID_EMITENT AND w.ID_POS = l.ID_POS AND "
                  "w.NUM_TERMINAL = l.NUM_TERMINAL WHERE COALESCE(w.IN_WORK, 1) = 1 AND NOT EXISTS (SELECT 1 FROM "
                  "TERMINAL m LEFT JOIN TERMINAL_WORK mw ON mw.ID_EMITENT = m.ID_EMITENT AND mw.ID_POS = m.ID_POS AND "
                  "mw.NUM_TERMINAL = m.NUM_TERMINAL WHERE m.ID_EMITENT = l.ID_EMITENT AND m.ID_POS = l.ID_POS AND "
                  "COALESCE(mw.IN_WORK, 1) = 1 AND NOT EXISTS (SELECT 1 FROM LOCKED_EMITENT o WHERE "
                  "o.ID_EMITENT = m.ID_EMITENT AND o.ID_POS = m.ID_POS AND o.NUM_TERMINAL = m.NUM_TERMINAL AND "
                  "o.ID_LOCKED_EMITENT = l.ID_LOCKED_EMITENT))) t"));
  // The stricter list can at most equal the plain one per outlet, a bound that does not depend on
  // the long query above.
  EXPECT_LE(everywhere->DS->RecordCount(), Count("SELECT COUNT(*) FROM (SELECT DISTINCT ID_EMITENT, ID_POS, "
                                                 "ID_LOCKED_EMITENT FROM LOCKED_EMITENT) t"));
}

}  // namespace
