// The general report base over the demo database: client items of the
// window's report data set, the parameter names of the work procedure, the
// title by client kind; and the service lookup of TClientItogDM.
#include "EXLBaseComReport.h"

#include "DBRoutines.h"
#include "GeneralReportsFixture.h"
#include "uClientItogDM.h"

namespace {

// A work procedure that answers with the values it was given; it has two
// names of the period begin, so only the first may get it.
const char* const BaseTestPackage = R"(
PACKAGE BASE_TEST_PACK;

PROCEDURE ECHO(P_DATE_OF_START IN DATE, PDATEOFSTART IN DATE, P_END_DATE IN DATE, P_WHO IN NUMBER,
               P_CLIENT_ID IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT :P_DATE_OF_START AS B1, :PDATEOFSTART AS B2, :P_END_DATE AS E, :P_WHO AS WHO, :P_CLIENT_ID AS CLIENT
    FROM DUAL;
END;
)";

// A minimal report module that records what its work procedure received. The procedure selects its
// own parameters back as columns, so the values the base class filled in can be read from the
// result set and kept for the test.
class TBaseTestReport : public TEXLBaseComReportDM {
  ZK_CLASS(TBaseTestReport, TEXLBaseComReportDM)

 public:
  TBaseTestReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                  int Y = 0, int Z = 0)
      : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
    // The procedure is created with the module as its owner and is not handed to the base class in
    // any other way. The report, by contrast, is assigned to EXLReport explicitly.
    spEcho = new TOraStoredProc(this);
    spEcho->SetName("spEcho");
    spEcho->SetStoredProcName("OWNER.BASE_TEST_PACK.ECHO");
    Report = new TEXLReport(this);
    Report->SetName("Report");
    EXLReport = Report;
  }
  TOraStoredProc* spEcho;
  TEXLReport* Report;
  std::vector<std::vector<Variant>> Echoes;  // per item: B1, B2, E, WHO, CLIENT
  std::vector<Variant> Keys;                 // of the last item

 protected:
  // Reads the current row of spEcho, so the procedure must already be open for this item. The
  // order of the names fixes the indexes the tests use: 0 and 1 for the two begins, 2 for the end,
  // 3 for WHO and 4 for CLIENT. Keys is overwritten by each item, while Echoes grows.
  void ProcessItemData(TDBItem* Item) override {
    std::vector<Variant> echo;
    for (const char* name : {"B1", "B2", "E", "WHO", "CLIENT"}) echo.push_back(spEcho->FieldByName(name)->Value());
    Echoes.push_back(echo);
    Keys = {Item->Keys[0], Item->Keys[1], Item->Keys[2], Item->GetCaption()};
  }
};

class BaseReportTest : public GeneralReportTest {
 protected:
  void SetUp() override {
    // A static local is initialized once per process, so the package is installed before the first
    // test and not again for later ones. If the installation throws, the next SetUp tries again.
    static const bool installed = [] {
      InstallPackageSource(*ReportsDatabase().Connect(), BaseTestPackage);
      return true;
    }();
    (void)installed;
    GeneralReportTest::SetUp();
  }
};

TEST_F(BaseReportTest, ItemsAndTheWorkProcedureParameters) {
  Check({2});
  auto* module = Make<TBaseTestReport>();
  Prepare("База");
  ASSERT_EQ(module->Echoes.size(), 1u);
  const std::vector<Variant>& echo = module->Echoes[0];
  EXPECT_EQ(echo[0].AsDouble(), double(EncodeDate(2024, 1, 1)));
  EXPECT_TRUE(echo[1].IsNull());  // the begin goes to the first name only
  // The end is the last millisecond of 31 December, so an entry made during that day still falls
  // within the period.
  EXPECT_EQ(echo[2].AsDouble(), double(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999)));
  EXPECT_EQ(echo[3].AsInteger(), 1);
  EXPECT_EQ(echo[4].AsDouble(), ClientID(2));
  // Moves the grid to the ticked client's row, because the item's keys are compared with the
  // fields of the current record: ID, NAME, DOGOVOR, then CAPTION.
  FGrid->SetRecNo(2);
  EXPECT_EQ(module->Keys[0].AsDouble(), ClientID(2));
  EXPECT_EQ(VarToStr(module->Keys[1]), FGrid->FieldByName("NAME")->AsString());
  EXPECT_EQ(VarToStr(module->Keys[2]), FGrid->FieldByName("DOGOVOR")->AsString());
  EXPECT_EQ(VarToStr(module->Keys[3]), FGrid->FieldByName("CAPTION")->AsString());
  // The test class does not set a template, so this name comes from outside it.
  EXPECT_EQ(module->TemplateFile, "ComReport.xlsx");
}

TEST_F(BaseReportTest, TitleTellsTheClientKind) {
  struct TCase {
    int Kind;
    std::string Title;
  };
  // Kinds 0 and 1 add the translated client kind in brackets, and kind 2 leaves the title bare.
  // The kind is set on the module, but the title is read through FReport.
  for (const TCase& c : {TCase{0, "Отчет (" + TranslateAplText(rrstrPrivatePersons) + ")"},
                         TCase{1, "Отчет (" + TranslateAplText(rrstrFirms) + ")"}, TCase{2, "Отчет"}}) {
    auto* module = Make<TBaseTestReport>();
    module->ClientKind = c.Kind;
    FReport->SetTitle("Отчет");
    EXPECT_EQ(FReport->GetTitle(), c.Title) << c.Kind;
  }
}

TEST_F(BaseReportTest, ReportDataSetWithoutContractGivesNoItems) {
  // Rebuilds the grid's data set without a DOGOVOR field. It has to be closed before its field
  // definitions change, and the new row is ticked with "+" so that there is a client to process.
  FGrid->Close();
  FGrid->FieldDefs().Clear();
  FGrid->FieldDefs().Add("RCHECK", ftString, 1);
  FGrid->FieldDefs().Add("ID", ftFloat);
  FGrid->FieldDefs().Add("NAME", ftString, 40);
  FGrid->FieldDefs().Add("CAPTION", ftString, 40);
  FGrid->CreateDataSet();
  FGrid->AppendRecord({"+", 1, "Клиент", "[1] Клиент"});
  Make<TBaseTestReport>();
  FReport->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
  try {
    FReport->Prepare();
    FAIL() << "no error";
  } catch (const Exception& e) {
    // Preparing must stop with an error that names the absent field; the search is case-sensitive
    // and expects it in lower case.
    EXPECT_NE(e.Message().find("dogovor"), std::string::npos) << e.Message();
  }
}

class ClientItogTest : public GeneralReportTest {
 protected:
  // Each call creates a new lookup owned by FOwner, so a test that changes its settings has to
  // keep the pointer. FOwner belongs to the derived fixture and is therefore destroyed, with its
  // lookups, before the members of the base fixture.
  TClientItogDM* Lookup() { return CreateComponent<TClientItogDM>(&FOwner, "ZK", &FSession); }
  TComponent FOwner{nullptr};
};

TEST_F(ClientItogTest, NameAndUnitOfAService) {
  std::string name, unit;
  Lookup()->GetServiceInfo(2, name, unit);
  // The expected texts are read straight from the SERVICE table, so the test does not depend on
  // the demo wording.
  EXPECT_EQ(name, VarToStr(FDb->Scalar("SELECT NAME FROM SERVICE WHERE ID = 2")));
  EXPECT_EQ(unit, VarToStr(FDb->Scalar("SELECT MEASUREMENT FROM SERVICE WHERE ID = 2")));
  EXPECT_TRUE(FBoxes.Shown.empty());
}

TEST_F(ClientItogTest, AMissingServiceIsToldUnlessQuiet) {
  TClientItogDM* lookup = Lookup();
  // The dashes reveal whether the outputs are written: for a missing ID they keep the caller's
  // values, and only a message is shown.
  std::string name = "-", unit = "-";
  lookup->GetServiceInfo(777, name, unit);
  ASSERT_EQ(FBoxes.Shown.size(), 1u);
  EXPECT_EQ(FBoxes.Shown[0].Text, "V_SERVICE: Не нашел ID=777");
  EXPECT_EQ(name, "-");
  lookup->Quiet = true;
  lookup->GetServiceInfo(778, name, unit);
  // The count stays at 1, the message from the first lookup; the quiet one added none.
  EXPECT_EQ(FBoxes.Shown.size(), 1u);
}

TEST_F(ClientItogTest, UnknownWhenTheServiceListCannotBeOpened) {
  TClientItogDM* lookup = Lookup();
  // The query is replaced before the first lookup so that opening the list fails. Unlike a missing
  // row, which leaves the outputs alone, this overwrites both with the "unknown" text.
  lookup->V_Service->SetSQLText("SELECT ID, MEASUREMENT, NAME FROM NO_SUCH_VIEW");
  std::string name, unit;
  lookup->GetServiceInfo(1, name, unit);
  EXPECT_EQ(name, "неизв.");
  EXPECT_EQ(unit, "неизв.");
}

}  // namespace
