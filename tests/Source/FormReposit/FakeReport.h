// A small report module for the tests of the report-list windows: it
// implements IEXLReportDM over a real workbook component with a one-sheet
// template, so showing and printing go through the component's viewer and
// print commands and saving writes a real workbook.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "EXLReport.h"
#include "OraSession.h"
#include "SysUtils.h"
#include "Workbook.h"
#include "uEXLReportDMInt.h"

// --- The report module -----------------------------------------------------------------------

// What the fake modules were asked to do, in order ("Show", "Series 1/3",
// "Print 2 -1", "Save <file>").
inline std::vector<std::string>& ModuleCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// A one-sheet template workbook, made once per process and removed at its end.
inline const std::string& FakeTemplate() {
  struct TTemplate {
    TTemplate() : Name(GetTempDir() + "zk_fake_template_" + std::to_string(::getpid()) + ".xlsx") {
      TWorkbook book;
      book.AddSheet("Report").SetValue(1, 1, TXLValue(std::string("Отчет")));
      book.SaveToFile(Name);
    }
    ~TTemplate() { DeleteFile(Name); }
    std::string Name;
  };
  static const TTemplate file;
  return file.Name;
}

// A report module over a real workbook component: showing and printing go
// through the component's viewer and print commands, saving writes the
// workbook.
class TFakeReport : public IEXLReportDM {
 public:
  TFakeReport() : FReport(nullptr) { FReport.SetTemplate(FakeTemplate()); }

  bool Empty = false;
  bool Prepared = true;
  bool SeriesGoesOn = true;
  std::string SaveFailure;  // a build that raises this text
  int SaveFailureCode = 0;  // with it, as a database error of that Oracle number

  void SetOnSaveError(TSaveErrorEvent Handler) override { FOnSaveError = std::move(Handler); }
  void SetPeriod(TDateTime, TDateTime) override {}
  void SetDataSet(TDataSet* ADataSet) override { FDataSet = ADataSet; }
  void SetMasterDataSet(TDataSet*) override {}
  void SetReportParams(const TStringList&) override {}
  void SetShowProgress(bool) override {}
  void SetQuiet(bool) override {}
  void SetKeepOldFile(bool) override {}
  std::string GetTitle() override { return FTitle; }
  void SetTitle(const std::string& Value) override { FTitle = Value; }
  bool IsEmpty() override { return Empty; }
  bool IsPrepared() override { return Prepared; }
  std::string GetName() override { return "TFakeReport"; }
  TDataSet* GetDataSet() override { return FDataSet; }
  void Prepare() override {}
  void Show() override {
    ModuleCalls().push_back("Show");
    FReport.Show();
  }
  bool ShowInSeries(int AIndex, int ACount) override {
    ModuleCalls().push_back("Series " + std::to_string(AIndex) + "/" + std::to_string(ACount));
    FReport.Show();
    return SeriesGoesOn;
  }
  void SetAutoPrint(int ACopies, int APrinterIndex) override {
    ModuleCalls().push_back("Print " + std::to_string(ACopies) + " " + std::to_string(APrinterIndex));
    FReport.AutoPrint = true;
    FReport.Copies = ACopies;
  }
  bool SaveToFile(const std::string& AFileName) override {
    ModuleCalls().push_back("Save " + AFileName);
    if (!SaveFailure.empty()) {
      if (FOnSaveError) FOnSaveError(SaveFailure, nullptr);
      if (SaveFailureCode) throw EOraError(SaveFailure, SaveFailureCode);
      throw Exception(SaveFailure);
    }
    FReport.Show(AFileName);
    FSaved = AFileName;
    return true;
  }
  bool SaveToFolder(const std::string&, const std::string&) override { return false; }
  std::string GetSavedFileName() override { return FSaved; }
  TDBItemListEx* GetItemList() override { return nullptr; }

 private:
  TEXLReport FReport;
  TSaveErrorEvent FOnSaveError;
  TDataSet* FDataSet = nullptr;
  std::string FTitle, FSaved;
};

