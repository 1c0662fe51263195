// The report interface base: items from checked rows (alone or through
// checked master rows), the position of the grids, the issuer header and
// saving into a folder under the title.
#include <gtest/gtest.h>

#include "EngineTestReport.h"
#include "LangPack.h"
#include "MessageBoxService.h"

namespace {

// Counts its items without a work procedure.
class TItemsReport : public TEXLBaseMGComReport_ZKDM {
 public:
  TItemsReport(TComponent* owner, TOraSession* session, const std::string& schema, TDataSet* data, int x = 0, int y = 0,
               int z = 0)
      : TEXLBaseMGComReport_ZKDM(owner, session, schema, data, x, y, z) {
    EXLReport = new TEXLReport(this);
  }
  std::vector<double> Counted;

 protected:
  // Recording the ID replaces the work procedure, so Counted shows which items were processed and
  // in which order.
  void ProcessItemData(TDBItem* Item) override { Counted.push_back(Item->GetID()); }
};

TClientDataSet* Grid(TComponent* owner, const char* name, int rows) {
  auto* grid = new TClientDataSet(owner);
  grid->SetName(name);
  grid->FieldDefs().Add("ID", ftInteger);
  grid->FieldDefs().Add("NAME", ftString, 40);
  grid->FieldDefs().Add("GROUP_ID", ftInteger);
  grid->FieldDefs().Add("RCHECK", ftString, 1);
  grid->CreateDataSet();
  // GROUP_ID alternates: odd rows get 1 and even rows 0. RCHECK starts empty, so no row is checked
  // until a test marks some.
  for (int i = 1; i <= rows; ++i) grid->AppendRecord({i, "n" + std::to_string(i), i % 2, ""});
  return grid;
}

class ItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    FSession.SetConnectString("sqlite:" + EngineDatabase().Path());
  }
  TItemsReport* Make(TDataSet* data) {
    // FOwner owns the module, as it does the grids, so there is no TearDown(). A test calls this
    // once.
    FModule = TEXLBaseMGComReportDM::CreateEx<TItemsReport>(&FOwner, &FSession, "ZK", data);
    return FModule;
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  // Declared after FSession and therefore destroyed before it: the owned modules and grids go
  // while the session is still alive.
  TComponent FOwner{nullptr};
  TItemsReport* FModule = nullptr;
};

TEST_F(ItemsTest, CheckedRowsBecomeItemsAndTheGridKeepsItsRow) {
  TClientDataSet* grid = Grid(&FOwner, "Clients", 45);
  CheckRows(*grid, {3, 21, 44});
  // Row 30 is not checked and lies between checked rows, so collecting the items has to move the
  // cursor and bring it back.
  grid->SetRecNo(30);
  TItemsReport* m = Make(grid);
  m->Prepare();
  m->DoCountData();
  EXPECT_EQ(m->Counted, (std::vector<double>{3, 21, 44}));
  EXPECT_EQ(grid->RecNo(), 30);
  EXPECT_EQ(m->GetItemList()->GetCount(), 3);
}

TEST_F(ItemsTest, CheckedMastersLendTheirDetailRowsOnce) {
  TClientDataSet* groups = Grid(&FOwner, "Groups", 3);
  TClientDataSet* clients = Grid(&FOwner, "Clients", 6);
  auto* source = new TDataSource(&FOwner);
  source->SetDataSet(groups);
  clients->SetMasterSource(source);
  clients->SetMasterFields("GROUP_ID");
  // Groups 1 and 3 have GROUP_ID 1: the same clients; group 2 is not checked.
  CheckRows(*groups, {1, 3});
  // Group 2 has GROUP_ID 0, so the current master row shows clients 2, 4 and 6. The expected 1, 3
  // and 5 can be reached only by moving to the checked masters, after which the position must
  // return to row 2.
  groups->SetRecNo(2);
  TItemsReport* m = Make(clients);
  // Assigning a master switches UseMaster on, and assigning null switches it off. The next test
  // sets the flag by hand to get the flag without a master.
  m->SetMasterDataSet(groups);
  EXPECT_TRUE(m->UseMaster);
  m->DoCountData();
  EXPECT_EQ(m->Counted, (std::vector<double>{1, 3, 5}));
  EXPECT_EQ(groups->RecNo(), 2);
  m->SetMasterDataSet(nullptr);
  EXPECT_FALSE(m->UseMaster);
}

TEST_F(ItemsTest, MasterRunWithoutAMasterIsRefused) {
  TItemsReport* m = Make(Grid(&FOwner, "Clients", 2));
  m->SetUseMaster(true);
  try {
    m->DoCountData();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TEXLKalvorReportDM.FillList:\r\nMasterDataSet = nil");
  }
  // The failure is reported twice: DoCountData() shows one message box under its own caption and
  // still lets the exception reach the caller.
  ASSERT_EQ(FBoxes.Shown.size(), 1u);
  EXPECT_EQ(FBoxes.Shown[0].Caption, "TEXLBaseMGComReportDM.CountData:");
}

TEST_F(ItemsTest, CurrentRecordAloneWithUseCurrentRecord) {
  TClientDataSet* grid = Grid(&FOwner, "Clients", 5);
  CheckRows(*grid, {1, 2});
  grid->SetRecNo(4);
  TItemsReport* m = Make(grid);
  // The flag outranks the checks: rows 1 and 2 are checked, yet only the current row 4 is counted.
  m->UseCurrentRecord = true;
  m->DoCountData();
  EXPECT_EQ(m->Counted, (std::vector<double>{4}));
}

TEST_F(ItemsTest, HeaderCarriesTheIssuerAndTheUser) {
  TItemsReport* m = Make(Grid(&FOwner, "Clients", 1));
  m->Prepare();
  auto db = EngineDatabase().Connect();
  const std::string firm = VarToStr(db->Scalar("SELECT FIRM_NAME FROM EMITENT WHERE IS_OWN = 1"));
  const int id = db->Scalar("SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1").AsInteger();
  EXPECT_EQ(m->EXLReport->Dictionary().FieldByName("Emitent").Value,
            Format(StringReplace(TranslateAplText(rrstr_fmt_Emitent), "%s", "[%.4d]%s"), {id, firm}));
  EXPECT_EQ(m->GetFirmInfo("firm_name"), firm);
  EXPECT_FALSE(m->EXLReport->Dictionary().FieldByName("UserName").Value.empty());
}

TEST_F(ItemsTest, SaveToFolderNamesTheFileAfterTheTitle) {
  TItemsReport* m = Make(Grid(&FOwner, "Clients", 1));
  m->SetQuiet(true);
  // The colon, the space and the slash each become an underscore, so ": " turns into two of them.
  m->SetTitle("Отчет: клиенты/итоги");
  EXPECT_FALSE(m->SaveToFolder(TestHostFolder() + "/", ".xlsx"));  // no data set: nothing to save
  // The file name is built even though nothing is saved, so it can be checked after a false
  // result.
  EXPECT_EQ(m->FileName, TestHostFolder() + "/Отчет__клиенты_итоги.xlsx");
}

}  // namespace
