// What the outlet report modules' tests share: a demo database of the test's
// own, the window's master data set (outlet and group columns), the first
// quarter of 2024 as the period and the numbers as a workbook holds them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLBaseMGComReport.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uINIConfig.h"

namespace OutletReportTest {

inline const TDateTime Begin = EncodeDate(2024, 1, 1);
inline const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

// A number as the workbook holds it (the decimal comma of the locale).
inline double Number(std::string Text) {
  for (char& c : Text)
    if (c == ',') c = '.';
  return std::stod(Text);
}

class TFixture : public ::testing::Test {
 protected:
  explicit TFixture(const TTestDatabase& Database) : FDatabase(Database) {}

  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + FDatabase.Path());
    FDb = FDatabase.Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
  }
  // The demo's outlets as the window lists them, checked: the caption is
  // "[number] name", or the bare name when not Numbered.
  void Outlets(bool Numbered = true) {
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+",
                           Numbered ? "[" + VarToStr(outlets->Value(2)) + "] " + VarToStr(outlets->Value(3))
                                    : VarToStr(outlets->Value(3)),
                           outlets->Value(2), outlets->Value(3), outlets->Value(4), outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }

  const TTestDatabase& FDatabase;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
};

// A module's test: the module made over the rows, quiet, and prepared for
// the period under its title.
template <class TModule>
class TModuleFixture : public TFixture {
 protected:
  TModuleFixture(const TTestDatabase& Database, std::string Title) : TFixture(Database), FTitle(std::move(Title)) {}

  TModule* Make() {
    FModule = TEXLBaseMGComReportDM::CreateEx<TModule>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    return FModule;
  }
  void Prepare() {
    FModule->SetTitle(FTitle);
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  // The field summed over the module's rows.
  double DSSum(const char* Field) {
    double total = 0;
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next()) total += FModule->DS->FieldByName(Field)->AsFloat();
    return total;
  }

  std::string FTitle;
  TScriptedMessageBoxes FBoxes;
  TModule* FModule = nullptr;
  IEXLReportDMPtr FReport;
};

}  // namespace OutletReportTest
