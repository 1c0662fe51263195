// TEXLBaseEmitentReportDM: the base of every issuer report. It binds the
// workbook EmitentReport, knows whether the report runs for issuers or for
// issuer groups, gives the work procedure the group flag, the period and the
// online transaction type under the names the centre's procedures use, and
// makes one item per issuer or group of the window's report data set.
//
// A report names its procedure (GetReportProc), sets its own parameters
// (SetReportParams) and, unless it runs one query for all items
// (SingleQuery), gets one DS row per cursor row (AppendRow: the item's ID,
// caption and name-field value, then the cursor's columns of the same names
// as DS's fields).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "CellRef.h"
#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"

class TEXLBaseEmitentReportDM : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseEmitentReportDM, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseEmitentReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The title with " (issuer groups)" or " (issuers)".
  void SetTitle(const std::string& Value) override;
  void Prepare() override;
  // The items are issuer groups; the legend explains the group abbreviation.
  void SetByGroup(bool Value);
  bool ByGroup() const { return FByGroup; }

  virtual TOraStoredProc* GetReportProc() = 0;
  TOraStoredProc* GetspProc() override { return GetReportProc(); }

  TClientDataSet* DS;
  TEXLReport* exlrptMain;
  std::string NameField;     // "NAME_FOR_REPORT" or "Firm_Name"
  int OnlineTrnType = 0;     // 0 all, 1 confirmed, 2 unconfirmed online only
  bool SingleQuery = false;  // one query for all items in the report's own Prepare

 protected:
  void DataModuleCreate() override;
  void BeforeFillFields() override;
  // Keys (ID, Caption, name-field value, NAME), named by the caption.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void CountItem(TDBItem* Item) override;
  // The report's own parameters of one item's call.
  virtual void SetReportParams(TOraStoredProc* /*Proc*/, TDBItem* /*Item*/) {}
  // One DS row of the cursor's current row.
  virtual void AppendRow(TDBItem* Item, TOraStoredProc* Proc);
  // The DS row's fields from the item and the cursor (DS in insert state).
  void CopyRow(TDBItem* Item, TCustomOraQuery* Cursor);
  // Called before the build and for every built cell.
  virtual void BeforeBuild() {}
  virtual void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                          int TemplateRow);
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

  TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
  // The fields of DS after ID, NAME and FIRM_NAME.
  struct TFieldDecl {
    const char* Name;
    TFieldType Type;
    int Size = 0;
  };
  void AddFields(TDataSet* DataSet, std::initializer_list<TFieldDecl> Fields);
  void AddGroup(int Group, const std::string& HeaderRange, const std::string& KeyField,
                const std::string& FooterRange);
  // The flag column: a "1" in it gives the amount column of the same output
  // row the cost format, anything else the amount format, in the bands
  // listed; the column is cleared after the build.
  void SetFlagColumn(const std::string& Flag, const std::string& Amount, std::vector<std::string> BandNames);
  // The cells of the template range keep their text through the build
  // (blocks filled from data sets after it).
  void KeepTemplateText(const std::string& Range);
  void FormatOutputCell(TWorksheet& Sheet, int Row, int Col, int Kind);
  static void HideRows(TWorksheet& Sheet, int Row1, int Row2);
  // A band by its name, when the template still has it.
  void DeleteBandIfAny(const std::string& Name);

  // Dictionary fields whose texts are numbers ("+12.5"): the sheet gets
  // the number.
  void AddNumericDictField(const std::string& Name);

  // Output rows to hide after the build.
  std::vector<int> RowsToHide;

 private:
  void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);

  bool FByGroup = false;
  int FFlagCol = 0, FAmountCol = 0;
  std::vector<std::string> FFlagBands;
  std::vector<TXLArea> FKeptAreas;
  std::set<std::string> FNumericFields;
};

// The text of a sum for a dictionary field: "+" before a value above 0.
std::string SignedText(double Value);
