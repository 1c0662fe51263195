// The agent report base over the demo database, through a small form of
// the test's own: the outlet-group items, the work procedure opened per
// group with the page's options, the seller's and principal's fields, the
// main service's VAT, saving one workbook per group into the principal's
// folder, the function-name hook of the build, borders and signatures, and
// the issuer's requisites the window reads once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "AgentTestSupport.h"
#include "OutletReportTest.h"
#include "Workbook.h"
#include "XLLanguage.h"
#include "uBaseAgent_EXL_Rep.h"
#include "uComFunctions.h"

namespace fs = std::filesystem;

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odagentbase", 30, 11);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;

// A form of the base: one output row per row of the sales by group.
class TTestAgentForm : public TBaseAgent_EXL_Rep {
  ZK_CLASS(TTestAgentForm, TBaseAgent_EXL_Rep)

 public:
  TTestAgentForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0)
      : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
    spSales = new TOraStoredProc(this);
    spSales->SetStoredProcName("OWNER.ZK_AGENT_PACK.GET_GRPOS_SERVICE_BALANCE");
    exlRep = new TEXLReport(this);
    EXLReport = exlRep;
    exlRep->Bands().Add(xlrbtTitle, "A1:D1");
    exlRep->Bands().Add(xlrbtMasterData, "A3:D3");
    exlRep->OnBeforeBuild = [this](TEXLReport*) { ++FormerCalls; };
  }
  void AfterCreate() override {
    EXLReport = exlRep;
    TBaseAgent_EXL_Rep::AfterCreate();
    BaseTemplate = TemplateFile;
    SetTemplateFile("AgentBaseTest.xlsx");
    exlRep->SetTemplSheet("Agent");
  }
  TOraStoredProc* GetspProc() override { return spSales; }
  using TBaseAgent_EXL_Rep::MakeItem;

  TOraStoredProc* spSales;
  TEXLReport* exlRep;
  int FormerCalls = 0;
  std::string BaseTemplate;

 protected:
  void ProcessRow(TDataSet* Output, TDBItem* Item) override {
    auto f = [this](const char* Name) { return spSales->FieldByName(Name); };
    Output->Append();
    Output->FieldByName("ID")->SetAsInteger(Item->Keys[0].AsInteger());
    Output->FieldByName("NAME")->SetAsString(Item->Name);
    Output->FieldByName("FIRM_NAME")->SetAsString(Item->Keys[1].AsString());
    Output->FieldByName("POS_NAME")->SetAsString(f("POS_NAME")->AsString());
    Output->FieldByName("USLNAME")->SetAsString(f("USLNAME")->AsString());
    Output->FieldByName("SUMPRICE")->SetAsFloat(f("SUMPRICE")->AsFloat());
    Output->FieldByName("CURRENCY_CODE")->SetAsFloat(f("CURRENCY_CODE")->AsFloat());
    Output->Post();
  }
};

class AgentBaseTest : public AgentTest::TModuleFixture {
 protected:
  AgentBaseTest() : TModuleFixture(Database()) {}
  TTestAgentForm* Make(bool PerGroup, bool IncludeOther = true) {
    auto* m = TEXLBaseMGComReportDM::CreateEx<TTestAgentForm>(nullptr, &FSession, "ZK", FGroups.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    sFirmParams seller;
    seller.SellerName = "ООО «Агент»";
    seller.SellerINN = "7700000001";
    m->SetFirmParams(seller);
    m->PerGroup = PerGroup;
    m->IncludeOtherClients = IncludeOther;
    m->AgentPercent = 5;
    m->SetByGroup(true);
    m->SetTitle("Агент");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return m;
  }
  double Scalar(const std::string& Sql, const TDBParams& Params = {}) {
    TDBParams all = Params;
    all.push_back({"B", double(Begin)});
    all.push_back({"E", double(End)});
    return FDb->Scalar(Sql, all).AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
};

// Items: the group's id, principal, contract, percent, INN, address and
// firm; the work procedure gets the group, all issuers and the period; the
// rows of every group add up to the sales at its outlets.
TEST_F(AgentBaseTest, EveryGroupOpensItsSalesWithThePageOptions) {
  ASSERT_GT(FGroups->RecordCount(), 0);
  auto* m = Make(false);
  EXPECT_EQ(m->BaseTemplate, "AgentRep_ZK.xlsx");
  EXPECT_EQ(m->EmitentGroup, -1);
  EXPECT_EQ(m->spSales->ParamByName("PID_GROUP_EMIT")->AsFloat(), -1);
  EXPECT_EQ(m->spSales->ParamByName("P_INCLUDE_OTHER")->AsInteger(), 1);
  EXPECT_DOUBLE_EQ(m->spSales->ParamByName("STARTDATE")->AsDateTime().Value, Begin.Value);
  FGroups->First();
  auto item = m->MakeItem(nullptr, FGroups.get());
  EXPECT_EQ(item->Keys[0].AsInteger(), FGroups->FieldByName("ID")->AsInteger());
  EXPECT_EQ(item->Keys[1].AsString(), FGroups->FieldByName("FIRM_NAME")->AsString());
  EXPECT_EQ(item->Keys[2].AsString(),
            VarToStr(FDb->Scalar("SELECT DOGOVOR FROM CLIENT WHERE WHO = 1 AND ID = :F",
                                 {{"F", FGroups->FieldByName("ID_FIRM")->Value()}})));
  EXPECT_EQ(item->Keys[3].AsDouble(), 5);
  EXPECT_EQ(item->Keys[4].AsString(), FGroups->FieldByName("INN")->AsString());
  EXPECT_EQ(item->Keys[6].AsInteger(), FGroups->FieldByName("ID_FIRM")->AsInteger());
  EXPECT_EQ(item->Name, FGroups->FieldByName("NAME")->AsString());

  int rows = 0;
  for (FGroups->First(); !FGroups->Eof(); FGroups->Next()) {
    const int group = FGroups->FieldByName("ID")->AsInteger();
    double sum = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
      if (m->DS->FieldByName("ID")->AsInteger() == group) {
        sum += m->DS->FieldByName("SUMPRICE")->AsFloat();
        ++rows;
        EXPECT_EQ(m->DS->FieldByName("ID_CURRENCY_CODE")->AsString(),
                  IntToStr(group) + "_" + FloatToStr(m->DS->FieldByName("CURRENCY_CODE")->AsFloat()));
      }
    EXPECT_NEAR(sum,
                Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                       "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE gi.ID_GROUP = :G AND v.DATEOF >= "
                       ":B AND v.DATEOF <= :E",
                       {{"G", double(group)}}),
                0.005)
        << group;
  }
  EXPECT_GT(rows, 0);
}

// Own clients only: the clients of other issuers drop out.
TEST_F(AgentBaseTest, WithoutOtherClientsOnlyTheCentresOwnClientsCount) {
  auto* m = Make(false, false);
  double sum = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) sum += m->DS->FieldByName("SUMPRICE")->AsFloat();
  EXPECT_NEAR(sum,
              Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                     "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN "
                     "EMITENT e ON e.ID = c.ID_EMITENT WHERE e.IS_OWN = 1 AND v.DATEOF >= :B AND v.DATEOF <= :E"),
              0.005);
}

// The head: the seller from the window's requisites, the principal and the
// description of the last group, the main service's VAT rate as a number.
TEST_F(AgentBaseTest, TheHeadHoldsTheSellerThePrincipalAndTheVatRate) {
  auto* m = Make(false);
  EXPECT_DOUBLE_EQ(m->MainServiceVAT, Scalar("SELECT COALESCE(MAX(RATE), 0) FROM SERVICE_VAT WHERE ID_SERVICE = 1 "
                                             "AND :B <= :E"));
  const TEXLReportDictionary& dictionary = m->exlRep->Dictionary();
  EXPECT_EQ(dictionary.FindField("SellerName")->Value, "ООО «Агент»");
  EXPECT_EQ(dictionary.FindField("SellerINN")->Value, "7700000001");
  EXPECT_EQ(dictionary.FindField("NDS")->Value, FloatToStr(m->MainServiceVAT));
  FGroups->Last();
  EXPECT_EQ(dictionary.FindField("Firm_principal")->Value, FGroups->FieldByName("FIRM_NAME")->AsString());
  EXPECT_EQ(dictionary.FindField("FIRM_NAME")->Value,
            VarToStr(FDb->Scalar("SELECT FIRM_NAME FROM EMITENT WHERE IS_OWN = 1 ORDER BY ID")));
  // A signature from a dictionary field, or from the text given.
  m->SetDictField("Signer", "Иванов И.И.");
  EXPECT_EQ(m->GetSignatureLine("Signer"), "Иванов И.И./");
  EXPECT_EQ(m->GetSignatureLine(""), std::string(30, ' ') + "/");
}

// Per group: the workbook of the group goes into its principal's folder as
// "<group>_<name>"; with unique names a second save takes the next free name.
TEST_F(AgentBaseTest, PerGroupTheWorkbookGoesIntoThePrincipalsFolder) {
  auto* m = Make(true);
  m->UniqueNames = true;
  FGroups->Last();
  const std::string folder = FilterNameChars(CorrectFileNameOfPath(FGroups->FieldByName("FIRM_NAME")->AsString()));
  const std::string prefix = FilterNameChars(CorrectFileNameOfPath(FGroups->FieldByName("NAME")->AsString()));
  EXPECT_EQ(m->GroupFolder, folder);
  EXPECT_EQ(m->GroupPrefix, prefix);
  const fs::path out = fs::path(TestHostFolder()) / "agent";
  fs::create_directories(out);
  ASSERT_TRUE(FReport->SaveToFile((out / "report.xlsx").string()));
  EXPECT_TRUE(fs::exists(out / folder / (prefix + "_report.xlsx")));
  EXPECT_EQ(m->FormerCalls, 1) << "the handler the form had runs after the names are read";
  EXPECT_EQ(m->ExcelLanguage, XLLanguageIDUI());
  ASSERT_TRUE(FReport->SaveToFile((out / "report.xlsx").string()));
  EXPECT_TRUE(fs::exists(out / folder / (prefix + "_report0.xlsx")));
}

// A group without a principal saves under the text for "no firm".
TEST_F(AgentBaseTest, AGroupWithoutAPrincipalSavesUnderNoFirm) {
  FGroups->First();
  FGroups->Edit();
  FGroups->FieldByName("FIRM_NAME")->SetAsString("");
  FGroups->Post();
  for (FGroups->Next(); !FGroups->Eof(); FGroups->Next()) {
    FGroups->Edit();
    FGroups->FieldByName("RCHECK")->SetAsString("");
    FGroups->Post();
  }
  auto* m = Make(true);
  EXPECT_EQ(m->GroupFolder, FilterNameChars(TranslateAplText(rstrNoFrm)));
}

// Borders: thin lines round and inside, the inside horizontals over several rows.
TEST(AgentBaseBorders, ThinLinesRoundAndInsideTheRange) {
  TWorkbook book;
  TWorksheet& sheet = book.AddSheet("S");
  TBaseAgent_EXL_Rep::DrawRangeBorders(sheet, "B2", "D2");
  auto row = sheet.Range("B2:D2");
  EXPECT_EQ(row.Borders(xlEdgeLeft).LineStyle(), xlContinuous);
  EXPECT_EQ(row.Borders(xlEdgeLeft).Weight(), xlThin);
  EXPECT_EQ(row.Borders(xlInsideVertical).LineStyle(), xlContinuous);
  EXPECT_EQ(sheet.Range("C2").Borders(xlEdgeLeft).LineStyle(), xlContinuous);
  TBaseAgent_EXL_Rep::DrawRangeBorders(sheet, "B4", "D6");
  EXPECT_EQ(sheet.Range("C5").Borders(xlEdgeTop).LineStyle(), xlContinuous);
  EXPECT_EQ(sheet.Range("C5").Borders(xlEdgeTop).Weight(), xlThin);
  EXPECT_EQ(TBaseAgent_EXL_Rep::Parenthesize("1 234,50"), "(1 234,50)");
}

// The window's requisites of the issuer: name, INN and KPP of the centre.
TEST_F(AgentBaseTest, TheIssuersRequisitesFillTheSellerBlock) {
  TAgentDM dm(nullptr, "ZK", &FSession);
  sFirmParams r;
  dm.InfEmitentProc(r);
  EXPECT_EQ(r.SellerName, VarToStr(FDb->Scalar("SELECT FIRM_NAME FROM EMITENT WHERE IS_OWN = 1 ORDER BY ID")));
  EXPECT_EQ(r.SellerINN, VarToStr(FDb->Scalar("SELECT INN FROM EMITENT WHERE IS_OWN = 1 ORDER BY ID")));
  EXPECT_EQ(r.SellerKPP, VarToStr(FDb->Scalar("SELECT KPP FROM EMITENT WHERE IS_OWN = 1 ORDER BY ID")));
  EXPECT_EQ(r.SecondName, r.SellerName);
}

}  // namespace
