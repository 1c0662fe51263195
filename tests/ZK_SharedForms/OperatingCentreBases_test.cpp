// The caption groups, currency and digits of the caption-group base; the
// legend, template folder and parameters of the operating-centre base; the
// title and items of the client base.
#include <gtest/gtest.h>

#include "EngineTestReport.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "PickerLib.h"

namespace {

// A module of the operating-centre base with its own component.
class TLegendReport : public TEXLBaseMGComReport_ZKDM {
 public:
  TLegendReport(TComponent* owner, TOraSession* session, const std::string& schema, TDataSet* data, int x = 0,
                int y = 0, int z = 0)
      : TEXLBaseMGComReport_ZKDM(owner, session, schema, data, x, y, z) {
    // Field() and the template checks dereference EXLReport without a null test, so the report has
    // to exist as soon as the constructor returns.
    EXLReport = new TEXLReport(this);
  }
  // Any value from 0 up is written over the base's Mark in SetSummaryInfo(); -1 leaves what the
  // base chose. The legend tests use 1 and 0, which select two different texts for element 0.
  int ForcedMark = -1;
  int ExtraLines = 0;

 protected:
  void SetSummaryInfo() override {
    if (ForcedMark >= 0) Mark = ForcedMark;
  }
  std::unique_ptr<TStringList> GetSummaryLines() override {
    auto lines = std::make_unique<TStringList>();
    // The lines are handed over without a terminator. The test below expects "строка 1;", so the
    // semicolon has to come from the base.
    for (int i = 1; i <= ExtraLines; ++i) lines->Add("строка " + std::to_string(i));
    return lines;
  }
};

// Holds one session and at most one module. SetUp() only points the session at a database; a test
// that needs another one calls Connect() again before Make().
class BasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    Connect(EngineDatabase());
  }
  // The module was given a pointer to FSession, so it is freed here, while the fixture's members
  // still exist.
  void TearDown() override { FreeModule(); }
  void Connect(const TTestDatabase& db) { FSession.SetConnectString("sqlite:" + db.Path()); }
  template <class T = TLegendReport>
  T* Make() {
    // The previous module goes first, so a pointer kept from an earlier Make() dangles after the
    // next call.
    FreeModule();
    // The owner is null, which leaves freeing to the fixture. The data set is null too: tests that
    // need a grid call CreateEx themselves and store the result in FModule.
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", nullptr);
    FModule = module;
    return module;
  }
  // Resetting the pointer makes repeated calls harmless: a test may free the module early, before
  // its local database or grid is destroyed, and TearDown() then finds nothing to do.
  void FreeModule() {
    if (FModule) FModule->Free();
    FModule = nullptr;
  }
  // A missing field gives "<absent>", so a test can tell it from a field that exists with an empty
  // value. Usable only after Make().
  std::string Field(const std::string& name) {
    TEXLReportField* f = FModule->EXLReport->Dictionary().FindField(name);
    return f ? f->Value : "<absent>";
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TEXLBaseMGComReportDM* FModule = nullptr;
};

// --- caption groups -----------------------------------------------------------------

TEST_F(BasesTest, DefaultGroupsAndTheTotalsThatGroupTenBrings) {
  TLegendReport* m = Make();
  m->AddResFields();
  EXPECT_EQ(m->ResGroups, (TCaptionGroups{0, 1, 14}));
  EXPECT_EQ(Field("resTitle"), LoadResString("rrstrTitle"));
  EXPECT_EQ(Field("resTotalClient"), "<absent>");
  // The union is {0, 1, 10, 14}. Group 1 is already present but is set again together with 10, and
  // that is when its field resTotalClient, which depends on group 10, appears.
  m->SetResGroups(m->ResGroups + TCaptionGroups{1, 10});
  EXPECT_EQ(Field("resTotalClient"), LoadResString("rrstrTotalClient"));
  EXPECT_EQ(Field("resTotalAll"), LoadResString("rrstrAll"));
  // Group 10 goes; the totals group 1 added while it was there stay.
  m->SetResGroups({0, 1, 14});
  EXPECT_EQ(Field("resTotalAll"), "<absent>");
  EXPECT_EQ(Field("resTotalClient"), LoadResString("rrstrTotalClient"));
  EXPECT_EQ(m->ResGroups, (TCaptionGroups{0, 1, 14}));
}

TEST_F(BasesTest, SettingThePresentGroupsAgainRewritesEveryField) {
  TLegendReport* m = Make();
  m->SetResGroups({0, 1, 14});
  // The foreign text makes the rewrite visible: if groups already present were skipped, "changed"
  // would survive the next call.
  m->SetResField("Title", "changed");
  m->SetResGroups({0, 1, 14});
  EXPECT_EQ(Field("resTitle"), LoadResString("rrstrTitle"));
}

TEST_F(BasesTest, GroupEightSwitchesTheGroupCaptions) {
  TLegendReport* m = Make();
  m->SetResGroups({2, 4, 5, 10});
  EXPECT_EQ(Field("resClientGrp"), "<absent>");
  EXPECT_EQ(Field("resfmtTotal_Emitent"), LoadResString("rrstr_fmt_TotalEmitent"));
  // Adding 8 has two effects here: group 2 gains resClientGrp, and the mask resfmtTotal_Emitent,
  // set once by its own group, is set again with the group wording.
  m->SetResGroups({2, 4, 5, 8, 10});
  EXPECT_EQ(Field("resClientGrp"), LoadResString("rrstrClientGroup"));
  EXPECT_EQ(Field("resTotalPOSGroup"), LoadResString("rrstrTotalPOSGroup"));
  EXPECT_EQ(Field("resfmtTotal_Emitent"), LoadResString("rrstr_fmt_TotalGroup"));  // the second setting stays
  // Group 8 has no fields of its own: leaving it removes nothing; a
  // dependent field goes with its group while group 8 is present.
  m->SetResGroups({2, 4, 5, 10});
  EXPECT_EQ(Field("resClientGrp"), LoadResString("rrstrClientGroup"));
  m->SetResGroups({2, 4, 5, 8, 10});
  // This time 2 leaves while 8 stays, so resClientGrp is removed. In the step above, where 8 left
  // and 2 stayed, it was kept.
  m->SetResGroups({4, 5, 8, 10});
  EXPECT_EQ(Field("resClientGrp"), "<absent>");
}

TEST_F(BasesTest, ComposedTextsAreTranslatedWhenTheGroupIsAdded) {
  TLegendReport* m = Make();
  const std::string currency = m->MainCurrency;
  EXPECT_FALSE(currency.empty());
  m->SetResGroups({1, 3, 4, 18});
  EXPECT_EQ(Field("resTitleSmall"), AnsiLowerCase(LoadResString("rrstrTitle1")));
  EXPECT_EQ(Field("resCardsHolder"), LoadResString("rrstrCard") + "\n" + LoadResString("rrstrHolder"));
  EXPECT_EQ(Field("resCompensationCurrency"), LoadResString("rrstrCompensation") + " (" + currency + ")");
  EXPECT_EQ(Field("resFrom"), LoadResString("rrstrDateFrom"));  // group 4's text wins over group 1's
  // The letter after "res" in this field name is a Cyrillic Р, unlike the one in the resource
  // name. Retyping it in Latin would look up a different field.
  EXPECT_EQ(Field("resРhrase_0"), LoadResString("rrstrPhrase_0"));
  TUserLanguageGuard english(TLangId::English);
  // The texts are composed while the groups are being set, so the same set is applied again after
  // the language switch to get the English parts.
  m->SetResGroups({1, 3, 4, 18});
  EXPECT_EQ(Field("resCardsHolder"), FindResString("rrstrCard")->English + "\n" + FindResString("rrstrHolder")->English);
}

TEST_F(BasesTest, MaskFieldWithoutASourceTakesThePlainCaption) {
  TLegendReport* m = Make();
  m->SetDictField("resTotal_X", "Итого");
  // The two names differ only by "fmt". Make() passes no data set, so nothing can fill the %s, and
  // FillStandardFields() puts the plain "Итого" in place of the mask.
  m->SetDictField("resfmtTotal_X", "Итого по %s");
  m->FillStandardFields();
  EXPECT_EQ(Field("resfmtTotal_X"), "Итого");
}

TEST_F(BasesTest, DigitsComeFromParamPackAndMakeTheDisplayFormats) {
  TLegendReport* m = Make();
  EXPECT_EQ(m->AmountDigits, 3);
  EXPECT_EQ(m->CurrencyDigits, 2);
  // Kind 1 shows as many decimals as AmountDigits, here 3, and kind 2 as many as CurrencyDigits,
  // here 2. Kind 7 gives two decimals as well.
  EXPECT_EQ(m->GetDisplayFormat(1), "0,.000");
  EXPECT_EQ(m->GetDisplayFormat(2), "0,.00");
  EXPECT_EQ(m->GetDisplayFormat(7), "0,.00");
  // The arguments are column, first row and number of rows: 10 and 3 give rows 10 to 12. A count
  // of 0 gives an empty string, not the first cell.
  EXPECT_EQ(TEXLBaseKalvorReport::GetColumnCellsList("B", 10, 3), "B10;B11;B12");
  EXPECT_EQ(TEXLBaseKalvorReport::GetColumnCellsList("B", 10, 0), "");
}

TEST_F(BasesTest, WithoutParamPackTheDigitsStayZeroAndPcParamPackNamesTheCurrency) {
  // The test removes a package, so it works on a database of its own and leaves EngineDatabase(),
  // which the other tests read, as it was.
  const TTestDatabase db("engine_nopp", 2, 3);
  auto c = db.Connect();
  c->ExecSQL("DELETE FROM ZK$PACKAGE_SOURCE WHERE NAME = 'PARAM_PACK'");
  InstallPackageSource(*c, "PACKAGE PC_PARAM_PACK;\nFUNCTION GET_MAIN_MES RETURN VARCHAR2\nBEGIN\n  RETURN 'грн';\nEND;\n");
  Connect(db);
  TLegendReport* m = Make();
  EXPECT_EQ(m->AmountDigits, 0);
  // Zero digits still leave one decimal place in the mask.
  EXPECT_EQ(m->GetDisplayFormat(1), "0,.0");
  EXPECT_EQ(m->MainCurrency, "грн");
  FreeModule();
}

TEST_F(BasesTest, FailingCurrencyFallsBackToPcParamPackThenRoubles) {
  const TTestDatabase db("engine_mes", 2, 3);
  auto c = db.Connect();
  // This PARAM_PACK declares the cost digits but no GET_MAIN_MES, so asking it for the currency
  // fails and PC_PARAM_PACK is asked next.
  InstallPackageSource(*c, "PACKAGE PARAM_PACK;\nVARIABLE DIGITS_AFTER_POINT_COST INTEGER := 3;\n");
  InstallPackageSource(*c, "PACKAGE PC_PARAM_PACK;\nFUNCTION GET_MAIN_MES RETURN VARCHAR2\nBEGIN\n  RETURN 'тенге';\nEND;\n");
  Connect(db);
  TLegendReport* m = Make();
  EXPECT_EQ(m->MainCurrency, "тенге");
  // The digits are then read from the package asked last, which has none.
  EXPECT_EQ(m->CostDigits, 2);
  FreeModule();
  c->ExecSQL("DELETE FROM ZK$PACKAGE_SOURCE WHERE NAME = 'PC_PARAM_PACK'");
  FSession.Disconnect();  // a new connection reads the packages anew
  EXPECT_EQ(Make()->MainCurrency, "руб");
}

// --- the legend ---------------------------------------------------------------------

class LegendTest : public BasesTest {
 protected:
  // Builds a module with the given summary elements, prepares it and returns the non-empty legend
  // lines in order. Elements, mark and extra lines have to be set before Prepare(), which fills
  // the SummaryDataInfo fields.
  std::vector<std::string> Legend(std::initializer_list<int> elements, int mark = -1, int extra = 0) {
    TLegendReport* m = Make();
    for (int e : elements) m->SummarySet.set(size_t(e));
    m->ForcedMark = mark;
    m->ExtraLines = extra;
    m->Prepare();
    std::vector<std::string> lines;
    // The legend has twelve numbered fields, and unused ones are empty and skipped. A field
    // missing from the dictionary would come back as "<absent>" and spoil the comparison, so the
    // fields must exist even when unused.
    for (int n = 1; n <= 12; ++n)
      if (std::string line = Field("SummaryDataInfo" + std::to_string(n)); !line.empty()) lines.push_back(line);
    return lines;
  }
  static std::string Text(const TResString& s, const char* end = ";") { return s.Text() + end; }
};

TEST_F(LegendTest, LinesFollowTheElements) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Legend({3}), (V{Text(rrstrSymbols, ":"), Text(rrstr_smb_Emitent)}));
  EXPECT_EQ(Legend({0, 3}, 1), (V{rrstrNote.Text(), Text(rrstr_smb_SignsOfValues1), Text(rrstrSymbols, ":"),
                                  Text(rrstr_smb_Emitent)}));
  EXPECT_EQ(Legend({0}, 0), (V{rrstrNote.Text(), Text(rrstr_smb_SignsOfValues2)}));
  EXPECT_EQ(Legend({21}), (V{rrstrNote.Text()}));
  EXPECT_EQ(Legend({}), V{});
  // The elements are given out of order on purpose. They are kept as a set, so the order of the
  // lines comes from the base: the notes first, then the heading of the symbols and the symbols
  // themselves.
  EXPECT_EQ(Legend({8, 3, 7, 1}), (V{rrstrNote.Text(), rrstr_smb_DscntAsOperationPart.Text(), Text(rrstrSymbols, ":"),
                                     Text(rrstr_smb_Emitent), rrstr_smb_long_Client.Text(), Text(rrstr_smb_Client)}));
}

TEST_F(LegendTest, ExtraLinesAndNoMoreThanTwelve) {
  // The heading and one symbol take two lines, since the first extra line is at index 2. Ten of
  // the twenty extra lines then fit, and "строка 11" onwards is dropped.
  const auto lines = Legend({3, 16}, -1, 20);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "строка 1;");
  EXPECT_EQ(lines[11], "строка 10;");
}

// --- parameters and template folder ------------------------------------------------------

TEST_F(BasesTest, TemplateFolderComesFromTheParameterEvenWhenEmpty) {
  SetReportTemplatesFolder("/srv/templates");
  TLegendReport* m = Make();
  ASSERT_NE(m->TemplateFolderParam, nullptr);
  EXPECT_EQ(m->GetTemplateFolder(), "/srv/templates/");
  m->SetTemplateFile("X.xlsx");
  EXPECT_EQ(m->EXLReport->Template(), "/srv/templates/X.xlsx");
  // The setting changes after the module was made, and the next call already sees it. An empty
  // value stays empty: it gets no slash and does not fall back to the default folder.
  GetSettingsIni().WriteString("COM_SETTINGS", "RepTmpltFldr", "");
  EXPECT_EQ(m->GetTemplateFolder(), "");
}

TEST_F(BasesTest, WithoutPickerLibTheModuleWorksWithTheDefaultFolder) {
  PickerLib::SetInstalled(false);
  TLegendReport* m = Make();
  // The switch is static, so it is turned back on at once for the other tests. ParamDM is still
  // null afterwards because the choice was made when the module was created.
  PickerLib::SetInstalled(true);
  EXPECT_EQ(m->ParamDM, nullptr);
  EXPECT_EQ(m->GetTemplateFolder(), GetHostProgramPath() + "ReportTemplates/");
  // Without ParamDM, GetParam() still returns an object that can be dereferenced; it reads as an
  // empty string and as false.
  EXPECT_EQ(m->GetParam("USE_NAME_FOR_REPORT")->GetAsString(), "");
  EXPECT_FALSE(m->GetParam("USE_NAME_FOR_REPORT")->GetAsBoolean());
}

TEST_F(BasesTest, WorkProcedureMustBeAStoredProcedure) {
  class TQueryReport : public TLegendReport {
   public:
    using TLegendReport::TLegendReport;
    // A general query class in place of the stored procedure class is what makes GetspProc() fail
    // its assertion.
    TClass GetDefaultQueryClass() override { return TCustomOraQuery::StaticClass(); }
  };
  TQueryReport* m = Make<TQueryReport>();
  EXPECT_THROW(m->GetspProc(), EAssertionFailed);
}

// --- the client base ----------------------------------------------------------------------

TEST_F(BasesTest, ClientKindGoesIntoTheTitle) {
  auto* m = Make<TEngineTestReport>();
  for (auto [who, suffix] : {std::pair{0, " (" + TranslateAplText(rrstrPrivatePersons) + ")"},
                             std::pair{1, " (" + TranslateAplText(rrstrFirms) + ")"}, std::pair{2, std::string()}}) {
    m->Who = who;
    m->SetTitle("Обороты");
    EXPECT_EQ(m->GetTitle(), "Обороты" + suffix);
  }
}

TEST_F(BasesTest, NameForReportNamesTheItemsWhenTheSettingIsOn) {
  const TTestDatabase db("engine_nfr", 3, 5);
  auto c = db.Connect();
  InstallPackageSource(*c, EngineTestPackage);
  c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('USE_NAME_FOR_REPORT', '1')");
  // The report name is made different from NAME so that the checks can tell which column a text
  // came from.
  c->ExecSQL("UPDATE CLIENT SET NAME_FOR_REPORT = 'Отчетное имя ' || ID");
  Connect(db);
  auto grid = MakeClientGrid(*c);
  CheckRows(*grid, {1});
  FModule = TEXLBaseMGComReportDM::CreateEx<TEngineTestReport>(nullptr, &FSession, "ZK", grid.get());
  auto* m = static_cast<TEngineTestReport*>(FModule);
  EXPECT_EQ(m->NameField, "NAME_FOR_REPORT");
  m->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
  m->Prepare();
  const std::string id = grid->FieldByName("ID")->AsString();
  ASSERT_EQ(m->Counted.size(), 1u);
  EXPECT_EQ(m->Counted[0], "[" + id + "] Отчетное имя " + id);
  // Only the counted item's text uses the report name; the item's second key keeps the plain NAME.
  EXPECT_EQ(m->GetItemList()->GetItem(0)->Keys[1].AsString(), grid->FieldByName("NAME")->AsString());
  // The grid and the database are locals that end before TearDown() runs, so the module using them
  // is freed first.
  FreeModule();
}

}  // namespace
