// What the outlet window's tests share: the window shown over a test session
// of its own, a report formed by the factory, a count read back from the
// server and a picker answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Pickers.h"
#include "uRepPosFrm_2.h"

namespace OutletWindowTest {

class TFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TRepPosFrm_2>("1111111111", nullptr, OutletServiceList[0], "ICON1");
    Window->Show();
  }
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  // The report formed over the rows (the window's outlets unless given).
  IEXLReportDMPtr Form(int Report, TDataSet* Rows = nullptr) {
    Window->GetReportDataSet(Rows ? Rows : Window->OraQuery1, true);
    TRepCaptionItem item(OutletReports.Rows[size_t(Report)].GUID, OutletReports.Rows[size_t(Report)].Name, 0, Report);
    return Window->FormReport(&item);
  }
  int Count(const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    query.Open();
    return query.Fields().Fields(0)->AsInteger();
  }
  // Answers the next picker with the IDs.
  void Pick(TEditPanel* Panel, std::vector<std::string> IDs) {
    PickerLib::TScriptedPickerDriver picker;
    PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
    picker.Answers.push_back(std::move(IDs));
    Panel->ClickButton();
    PickerLib::SetPickerDriver(former);
  }

  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TRepPosFrm_2* Window = nullptr;
};

}  // namespace OutletWindowTest
