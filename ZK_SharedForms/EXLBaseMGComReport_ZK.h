// TEXLBaseMGComReport_ZKDM: the report base of the operating centre. It adds
// to the caption-group base the configuration parameters of PickerLib's
// parameter module (and the template folder they name), a work query that is
// a stored procedure run once per item with two report hooks, a legend of up
// to twelve lines chosen by a set of elements, and an optional auto-fitted
// column.
#pragma once

#include <bitset>
#include <memory>
#include <string>

#include "uEXLBaseKalvorReport.h"
#include "uParamDMInt.h"

// Legend elements 0..23 (see PrepareData).
using TSummarySet = std::bitset<24>;

class TEXLBaseMGComReport_ZKDM : public TEXLBaseKalvorReport {
  ZK_CLASS(TEXLBaseMGComReport_ZKDM, TEXLBaseKalvorReport)

 public:
  using TEXLBaseKalvorReport::TEXLBaseKalvorReport;

  void AfterCreate() override;
  void Prepare() override;
  std::string GetTemplateFolder() override;
  TClass GetDefaultQueryClass() override { return TOraStoredProc::StaticClass(); }

  // The parameter of the parameter module; without a module, an empty
  // parameter (reads as empty text, 0 and False).
  TMyParam* GetParam(const std::string& Name);
  // The work procedure: the default work query, which must be a stored procedure.
  virtual TOraStoredProc* GetspProc();

  std::string AutoFitColumn;  // letters of the column auto-fitted after the build
  bool DoAutoFitColumn = false;
  IParamDMPtr ParamDM;                     // may stay unassigned
  TMyParam* TemplateFolderParam = nullptr;  // "COM_SETTINGS&RepTmpltFldr" when the module has it
  bool ShowCurrencyData = false;            // for the reports that show outlet currencies
  TSummarySet SummarySet;

 protected:
  void DataModuleCreate() override;
  // Reports add their legend elements here (or in Prepare / PrepareData
  // before the inherited call); it runs before the legend is written.
  virtual void SetSummaryInfo() {}
  virtual void BeforePrepare() {}
  // The work procedure's parameters for one item.
  virtual void SetItemParams(TDBItem* /*Item*/) {}
  // The opened work procedure's rows of one item into the output data set.
  virtual void ProcessItemData(TDBItem* /*Item*/) {}
  // Extra legend lines of element 16.
  virtual std::unique_ptr<TStringList> GetSummaryLines() { return std::make_unique<TStringList>(); }

  // The inherited data step, then the legend.
  void PrepareData() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void WriteLegend();
  TMyParams FEmptyParams;  // the empty parameter answered without a module
};
