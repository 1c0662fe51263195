// What the report tests of GeneralDesk share: a demo database with more
// services than the reports keep rows for, the window's report data set
// over its firms, the temporary id lists the factory fills, running a
// module through IEXLReportDM into a saved workbook, and sums computed
// directly from the servicing transactions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLBaseMGComReport.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

// Services 10 to 19 added to the demo, each served once to the first firm
// in March: that firm then has more than 15 services.
inline const TTestDatabase& ReportsDatabase() {
  static const TTestDatabase db("gdreports", 8, 5);
  static const bool prepared = [] {
    auto c = db.Connect();
    for (int id = 10; id <= 19; ++id) {
      c->ExecSQL("INSERT INTO SERVICE (ID, NAME, MEASUREMENT, RACTIVE, IS_MONEY) VALUES (:ID, :NAME, 'шт', 1, 0)",
                 {{"ID", id}, {"NAME", "Товар " + std::to_string(id)}});
      c->ExecSQL(
          "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE,"
          " ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE,"
          " AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY,"
          " POS_SUM_IN_CURRENCY) "
          "SELECT (SELECT MAX(ID) FROM TRN) + 1, DATEOF, 1, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL,"
          " ID_WORKLINE, :ID, ID_PAY, ID_TARIFF, 0, IS_ONLINE, :ID, 10, 10, 10 * :ID, 0, 10 * :ID, 10, 10 * :ID,"
          " ID_CURRENCY, 10, 10 * :ID "
          "FROM TRN WHERE OPERATION = 1 AND ID_CLIENT = (SELECT MIN(ID) FROM CLIENT WHERE WHO = 1)"
          " AND DATEOF >= :B AND DATEOF < :E ORDER BY ID LIMIT 1",
          {{"ID", id}, {"B", double(EncodeDate(2024, 3, 1))}, {"E", double(EncodeDate(2024, 4, 1))}});
    }
    return true;
  }();
  (void)prepared;
  return db;
}

// The text of a cell, empty for a blank one.
inline std::string CellText(TWorksheet& sheet, int row, int col) {
  return VarToStr(XLValueToVariant(sheet.Value(row, col)));
}

class GeneralReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + ReportsDatabase().Path());
    FDb = ReportsDatabase().Connect();
    FOut = TestHostFolder() + "/out";
    std::filesystem::create_directories(FOut);
    MakeGrid();
    FTempTables.SetSession(&FSession);
    FTempTables.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
  }

  // The window's report data set: the firms, none checked.
  void MakeGrid() {
    FGrid = std::make_unique<TClientDataSet>(nullptr);
    FGrid->SetName("DS_TempReport");
    FGrid->FieldDefs().Add("RCHECK", ftString, 1);
    FGrid->FieldDefs().Add("ID", ftFloat);
    for (const char* name : {"NAME", "NAME_FOR_REPORT", "CAPTION", "DOGOVOR", "OKPO", "INN"})
      FGrid->FieldDefs().Add(name, ftString, 255);
    FGrid->CreateDataSet();
    auto rows = FDb->OpenQuery("SELECT ID, NAME, NAME_FOR_REPORT, DOGOVOR, OKPO, INN FROM CLIENT WHERE WHO = 1 ORDER BY ID");
    while (rows->Next())
      FGrid->AppendRecord({"-", rows->Value(0), rows->Value(1), rows->Value(2),
                           "[" + VarToStr(rows->Value(0)) + "] " + VarToStr(rows->Value(1)), rows->Value(3),
                           rows->Value(4), rows->Value(5)});
  }

  // Checks the grid rows of the record numbers (from 1).
  void Check(std::initializer_list<int> recNos) {
    for (int recNo : recNos) {
      FGrid->SetRecNo(recNo);
      FGrid->Edit();
      FGrid->FieldByName("RCHECK")->SetAsString("+");
      FGrid->Post();
    }
    FGrid->First();
  }
  double ClientID(int recNo) {
    FGrid->SetRecNo(recNo);
    return FGrid->FieldByName("ID")->AsFloat();
  }
  std::string ClientName(int recNo) {
    FGrid->SetRecNo(recNo);
    return FGrid->FieldByName("NAME")->AsString();
  }

  // The temporary id list of the package variable, as the factory fills it.
  void ListServices(const std::string& variable, const std::vector<int>& ids) {
    const std::string key = FTempTables.VariableByName(variable).AsString();
    FTempTables.ExecProc("CLEAR_X$TEMP_ID", {key});
    for (int id : ids) FTempTables.ExecProc("INS_X$TEMP_ID", {key, id});
  }
  std::vector<int> AllServices() {
    std::vector<int> ids;
    auto rows = FDb->OpenQuery("SELECT ID FROM V_SERVICE ORDER BY ID");
    while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
    return ids;
  }

  // A module of class T over the grid, for firms and the year 2024.
  template <class T>
  T* Make() {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FGrid.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    module->ClientKind = 1;
    return module;
  }
  void Prepare(const std::string& title) {
    FReport->SetTitle(title);
    FReport->SetPeriod(EncodeDate(2024, 1, 1), EncodeDateTime(2024, 12, 31, 23, 59, 59, 999));
    FReport->Prepare();
  }
  // Saves into the output folder and reads the workbook back.
  TWorksheet& Saved(const std::string& name = "report") {
    const std::string file = FOut + "/" + name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return FBook->Sheet(0);
  }

  // A sum over the client's servicings of 2024 (signed as the issuer counts them).
  double Sum(const std::string& expression, double client, const std::string& more = "") {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + expression + "), 0) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND WHO = 1 "
                 "AND DATEOF >= :B AND DATEOF < :E" + more,
                 {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsDouble();
  }

  // The row of the client's total (its caption in the column), from row `from` on; 0 when none.
  int Footer(TWorksheet& sheet, int recNo, int col = 1, int from = 1) {
    for (int row = from; row <= sheet.LastRow(); ++row) {
      const std::string text = CellText(sheet, row, col);
      if (text.rfind(TranslateAplText(rrstrTotalClient), 0) == 0 && text.find(ClientName(recNo)) != std::string::npos)
        return row;
    }
    return 0;
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TOraPackage FTempTables{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FGrid;
  std::string FOut;
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};


// The first row from `from` on whose cell in the column holds the text (or
// starts with it); 0 when none.
inline int FindRow(TWorksheet& sheet, int col, const std::string& text, int from = 1, bool prefix = false) {
  for (int row = from; row <= sheet.LastRow(); ++row) {
    const std::string value = CellText(sheet, row, col);
    if (prefix ? value.rfind(text, 0) == 0 : value == text) return row;
  }
  return 0;
}
