// What the outlet report modules' tests share: a demo database of the test's
// own, the window's master data set (outlet and group columns), the first
// quarter of 2024 as the period and the numbers as a workbook holds them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "DBClient.h"
#include "DemoDatabase.h"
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

  const TTestDatabase& FDatabase;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
};

}  // namespace OutletReportTest
