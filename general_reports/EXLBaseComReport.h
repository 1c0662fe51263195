// TEXLBaseComReportDM: the base of every GeneralDesk report. It binds the
// service's workbook ComReport, gives the output data set DS, makes the
// client items of the window's report data set, passes the period, the
// client kind and the client to the work procedure under the names the
// centre's procedures use, and marks the title with the client kind.
#pragma once

#include <string>
#include <vector>

#include "CellRef.h"
#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"
#include "uClientRange.h"

// A service of the service slots of a report: its id as text and its name.
struct TService {
  std::string ID;
  std::string Name;
};

class TEXLBaseComReportDM : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseComReportDM, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseComReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The title with the client kind: " (private persons)" for 0, " (firms)"
  // for 1, nothing for other kinds.
  void SetTitle(const std::string& Value) override;
  // The inherited preparation, then DS made anew and every item counted.
  void Prepare() override;

  TClientDataSet* DS;  // the output rows
  std::string NameField;      // "Name_For_Report" or "Name": the client name of the items
  int ClientKind = 0;         // 1 firms, 0 private persons; set by the factory
  bool CommonServiceTotal = false;  // "Подводить общий итог по услугам"; set by the factory

 protected:
  void DataModuleCreate() override;
  // Keys (id, client name, contract), named by the field "caption".
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  // The period, the client kind and the client id, each into the first of
  // its parameter names the work procedure has.
  void SetItemParams(TDBItem* Item) override;
  // The query of the routine that reads the rows of every listed client at
  // once, in place of the work query per client; nullptr (the default) where
  // the report has none for its layout. While it is read, the work query is
  // Clients.Query(), showing one client's rows at a time.
  virtual TOraStoredProc* GetClientsQuery() { return nullptr; }
  void BeforeCountData() override;
  // With a clients' query worth reading, each item's rows are its rows of
  // it; else the work query is opened per item.
  void CountItem(TDBItem* Item) override;

  TClientRangeRows Clients{"CLIENT_ID"};

  // A persistent field of a data set of the module.
  TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
  // A group of the report: its header on KeyField and its footer.
  void AddGroup(int Group, const std::string& HeaderRange, const std::string& KeyField,
                const std::string& FooterRange);
  // The cells of the template range keep their text through the build:
  // blocks the module fills from its data sets after the build.
  void KeepTemplateText(const std::string& Range);
  // The number format of one output cell while the workbook is built
  // (kinds as SetNumberFormat: 1 amount, 2 currency, 3 cost).
  void FormatOutputCell(TWorksheet& Sheet, int Row, int Col, int Kind);
  // The output rows Row1..Row2 hidden.
  static void HideRows(TWorksheet& Sheet, int Row1, int Row2);
  // A continuous edge of the range's cells; a weight of 0 keeps the sheet's default.
  static void DrawEdge(const TXLRange& Range, int Index, int Weight = 0);

 private:
  void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);

  std::vector<TXLArea> FKeptAreas;
  TEXLSetCellValueEvent FFormerCellValue;
};

// The sign of the issuer's figures: 1 when PARAM_PACK's MARK is not 0, else -1.
int SignFactor(TOraPackage& ParamPack);
