// The data-module base: creation steps and their order, binding of the
// module's components, quiet message boxes, the indicator switch.
#include <gtest/gtest.h>

#include "MessageBoxService.h"
#include "OraTestDatabase.h"
#include "uBaseDM.h"
#include "uScrollComponents.h"

namespace {

// A module with a query and a package of its own; it records what its
// creation handler and hooks see.
class TTestDM : public TBaseDM {
 public:
  // The components made here have the module as owner, which is how the binding after construction
  // finds them. The log belongs to the caller and must outlive the module, because BeforeDestroy
  // still writes to it.
  TTestDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession, bool OldOrder,
          std::vector<std::string>* ALog)
      : TBaseDM(AOwner, ASchema, ASession), Log(ALog) {
    // Has to be set inside the constructor: the order of the creation steps is chosen after the
    // constructor body has run.
    OldCreateOrder = OldOrder;
    oqTariff = new TOraQuery(this);
    oqTariff->SetName("oqTariff");
    oqTariff->SetSQLText("SELECT COUNT(*) AS N FROM &shema.V_TARIFF");
    opParamPack = new TOraPackage(this);
    opParamPack->SetName("opParamPack");
    opParamPack->SetPackageName("OWNER.PARAM_PACK");
    // The entry shows how far the binding has got when the handler runs: "bound" with
    // "ZK.PARAM_PACK" after it, "unbound" with the original "OWNER.PARAM_PACK" before it.
    OnCreate = [this](TObject*) {
      Log->push_back("OnCreate:" + std::string(Session ? "bound" : "unbound") + ":" + opParamPack->PackageName());
    };
  }
  void AfterCreate() override { Log->push_back("AfterCreate:" + Shema); }
  void BeforeDestroy() override { Log->push_back("BeforeDestroy"); }

  std::vector<std::string>* Log;
  TOraQuery* oqTariff;
  TOraPackage* opParamPack;
};

class BaseDM : public ::testing::Test {
 protected:
  // The module gets no owner, so each test frees it itself.
  TTestDM* Create(bool oldOrder) { return CreateComponent<TTestDM>(nullptr, "ZK", Session.get(), oldOrder, &Log); }

  std::unique_ptr<TOraSession> Session = NewTestSession();
  std::vector<std::string> Log;
  TScriptedMessageBoxes Boxes;
};

TEST_F(BaseDM, CreationBindsSessionAndSchemaBeforeOnCreate) {
  TTestDM* dm = Create(false);
  EXPECT_EQ(Log, (std::vector<std::string>{"AfterCreate:ZK", "OnCreate:bound:ZK.PARAM_PACK"}));
  EXPECT_EQ(dm->Session, Session.get());
  EXPECT_EQ(dm->Shema, "ZK");
  EXPECT_EQ(dm->oqTariff->Session(), Session.get());
  EXPECT_EQ(dm->OraQuery1->Session(), Session.get());
  // The module works over the session passed in, so the one it carries itself is left unconnected.
  EXPECT_FALSE(dm->MainSession->Connected());
  EXPECT_FALSE(dm->Quiet);
  EXPECT_TRUE(dm->ShowIndicator);
  dm->oqTariff->Open();
  EXPECT_GT(dm->oqTariff->FieldByName("N")->AsInteger(), 0);
  ASSERT_NE(dm->ScrollComponents(), nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
  dm->Free();
  // Readable after Free because the log is the fixture's, not the module's.
  EXPECT_EQ(Log.back(), "BeforeDestroy");
}

TEST_F(BaseDM, TheOldCreationOrderRunsOnCreateBeforeTheBinding) {
  TTestDM* dm = Create(true);
  // The handler now meets a module with no session and an unchanged package name, while
  // AfterCreate still sees the schema.
  EXPECT_EQ(Log, (std::vector<std::string>{"OnCreate:unbound:OWNER.PARAM_PACK", "AfterCreate:ZK"}));
  dm->Free();
}

TEST_F(BaseDM, TheRegistryCoversTheModulesComponents) {
  TTestDM* dm = Create(false);
  std::vector<std::string> names;
  struct TNames {
    std::vector<std::string>* Names;
    void Add(TComponent* C) { Names->push_back(C->Name()); }
  } collector{&names};
  dm->ScrollComponents()->AddEvent(TOraDataSet::StaticClass(), TOnComponentsScrollEvent(&collector, &TNames::Add));
  dm->ScrollComponents()->Scroll();
  // The class filter leaves out the package, and the base's own query comes before the one added
  // by the derived constructor.
  EXPECT_EQ(names, (std::vector<std::string>{"OraQuery1", "oqTariff"}));
  dm->Free();
}

TEST_F(BaseDM, AQuietModuleShowsNothing) {
  TTestDM* dm = Create(false);
  dm->ShowMsg("text", mkNotification);
  dm->ShowMsgBox("text", "caption", mkError);
  EXPECT_EQ(Boxes.Shown.size(), 2u);
  dm->Quiet = true;
  dm->ShowMsg("text", mkNotification);
  dm->ShowMsgBox("text", "caption", mkError);
  // Still the two boxes from before the switch: both calls made while quiet add none.
  EXPECT_EQ(Boxes.Shown.size(), 2u);
  dm->Free();
}

TEST_F(BaseDM, TheIndicatorSwitch) {
  TTestDM* dm = Create(false);
  // The result is true even though the missing indicator is reported in a box.
  EXPECT_TRUE(dm->AdvanceInd(1));  // switched on, but none open
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "TBaseDM.AdvanceInd: Indicator is not defined (FInd = nil)");
  // With the switch off no indicator is made, and moving it or setting its text succeeds silently,
  // so the count of boxes stays at 1.
  dm->ShowIndicator = false;
  dm->ShowInd("Clients", 10);
  EXPECT_EQ(dm->FInd, nullptr);
  EXPECT_TRUE(dm->SetIndText("Client 1"));
  EXPECT_TRUE(dm->AdvanceInd(1));
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  try {
    dm->UserBreak();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "user break");
  }
  dm->SetPeriod(TDateTime(45292.0), TDateTime(45322.5));
  EXPECT_EQ(dm->BeginDate.Value, 45292.0);
  // The half is noon of the last day: SetPeriod keeps the time and doesn't cut the value to 45322.
  EXPECT_EQ(dm->EndDate.Value, 45322.5);
  dm->Free();
}

}  // namespace
