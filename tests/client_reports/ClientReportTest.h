// What the report tests of ClientDesk share: a fresh host folder with the
// built templates, the session over a test database, the window's grid of
// clients, running a module through IEXLReportDM and its saved workbook
// read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../Source/ComUnits/TestHostFolder.h"
#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLBaseMGComReport.h"
#include "Ora.h"
#include "Workbook.h"
#include "uINIConfig.h"

class TClientReportTest : public ::testing::Test {
 protected:
  // A fresh host folder with the built templates, the session over
  // Database and the folder the reports save to.
  void OpenHost(const TTestDatabase& Database) {
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Session.SetConnectString("sqlite:" + Database.Path());
    Out = TestHostFolder() + "/out";
    std::filesystem::create_directories(Out);
  }

  // The window's grid of clients, no rows yet: ID, the texts (255 wide),
  // WHO, the check mark and then the integer columns of Extra.
  void NewGrid(std::initializer_list<const char*> Texts = {"NAME", "NAME_FOR_REPORT", "INN", "ADRESS", "DOGOVOR"},
               std::initializer_list<const char*> Extra = {}) {
    Grid = std::make_unique<TClientDataSet>(nullptr);
    Grid->FieldDefs().Add("ID", ftInteger);
    for (const char* name : Texts) Grid->FieldDefs().Add(name, ftString, 255);
    Grid->FieldDefs().Add("WHO", ftInteger);
    Grid->FieldDefs().Add("RCHECK", ftString, 1);
    for (const char* name : Extra) Grid->FieldDefs().Add(name, ftInteger);
    Grid->CreateDataSet();
  }

  // A module of the firms' clients over the first quarter of 2024, prepared.
  template <class T>
  T* Make(const std::function<void(T&)>& Options = {}) {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    module->Who = 1;
    if (Options) Options(*module);
    Report->SetTitle("Отчет");
    Report->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31).Value + 0.99999);
    Report->Prepare();
    return module;
  }

  // Every record of DS, each as the values of Fields.
  static std::vector<std::vector<std::string>> Rows(TDataSet* DS, std::initializer_list<const char*> Fields) {
    std::vector<std::vector<std::string>> rows;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      std::vector<std::string>& row = rows.emplace_back();
      for (const char* f : Fields) row.push_back(DS->FieldByName(f)->AsString());
    }
    return rows;
  }

  // The prepared report saved as Out/Name.xlsx and read back.
  std::unique_ptr<TWorkbook> Saved(const std::string& Name) {
    const std::string file = Out + "/" + Name + ".xlsx";
    EXPECT_TRUE(Report->SaveToFile(file));
    auto book = std::make_unique<TWorkbook>();
    book->LoadFromFile(file);
    return book;
  }

  TOraSession Session{nullptr};
  std::unique_ptr<TClientDataSet> Grid;
  IEXLReportDMPtr Report;
  std::string Out;
};
