// What the agent reports' tests share: the window's outlet groups as the
// agent modules read them over a demo database of the test's own, and the
// outlet window shown over a test session for the agent pages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "DBClient.h"
#include "OutletReportTest.h"
#include "OutletWindowTestSupport.h"
#include "uRepPosFrm_2.h"

namespace AgentTest {

// A module's test: FGroups holds the outlet groups (all of them, by id,
// unless the test loads its own).
class TModuleFixture : public OutletReportTest::TFixture {
 protected:
  explicit TModuleFixture(const TTestDatabase& Database, bool AllGroups = true)
      : TFixture(Database), FAllGroups(AllGroups) {}
  void SetUp() override {
    TFixture::SetUp();
    FGroups = std::make_unique<TClientDataSet>(nullptr);
    for (auto [name, type, size] :
         {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120}, {"ID", ftInteger, 0}, {"NAME", ftString, 120},
          {"ID_FIRM", ftInteger, 0}, {"FIRM_NAME", ftString, 120}, {"INN", ftString, 30}, {"ADDRESS", ftString, 255}})
      FGroups->FieldDefs().Add(name, type, size);
    FGroups->CreateDataSet();
    if (FAllGroups) LoadGroups("ORDER BY ID");
  }
  // The groups of V_POSGROUP under the condition, checked.
  void LoadGroups(const std::string& Condition, const TDBParams& Params = {}) {
    auto groups = FDb->OpenQuery(
        "SELECT ID, NAME, ID_FIRM, FIRM_NAME, FIRM_INN, FIRM_ADDRESS FROM V_POSGROUP " + Condition, Params);
    while (groups->Next())
      FGroups->AppendRecord({"+", groups->Value(1), groups->Value(0), groups->Value(1), groups->Value(2),
                             groups->Value(3), groups->Value(4), groups->Value(5)});
  }

  bool FAllGroups;
  std::unique_ptr<TClientDataSet> FGroups;
  IEXLReportDMPtr FReport;
};

// The outlet window shown over a test session, its agent reports formed by
// the factory, and the way to its group page.
class TWindowFixture : public OutletWindowTest::TFixture {
 protected:
  void ToGroups() {
    Window->PageControl2->SetActivePage(Window->tsPOSGroups);
    Window->PageControl2Change(Window->PageControl2);
  }
  TControl* Control(const char* Name) { return static_cast<TControl*>(Window->FindComponent(Name)); }
};

}  // namespace AgentTest
