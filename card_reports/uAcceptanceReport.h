// The smart-card acceptance acts: act 1 "Акт приема-сдачи смарт-карт"
// (TdmAcceptanceReport), act 3 (TdmAcceptanceReport3), act 4
// (TdmAcceptanceReport4) and act 5 (TdmAcceptanceReport5). Each prints one
// act per client: a header, a block per card with its purses, the card's
// state and (acts 3 to 5) its PIN code, and the signatures; a page break
// follows every act.
//
// The conventions of every card act live in TCardActRules: acts keep
// clients apart by the client's key (WHO, ID), never by the name, and when
// PARAM_PACK.PIN_VIEW is 0 (read once per run) every PIN code is emptied as
// the rows are read and the PIN columns get width 0.
#pragma once

#include <string>
#include <map>
#include <set>
#include <vector>

#include "EXLBaseCardReport.h"

struct TCardActRules {
  bool PinView = true;
  std::vector<int> PageBreakRows;

  // "WHO:ID" of the card procedure's current row.
  static std::string ClientKey(TDataSet* Row);
  // The row's PIN code, or empty text when PIN codes are not shown.
  Variant Pin(TDataSet* Row, const char* Field) const;
  // A horizontal page break after every collected row; the list empties.
  void AddPageBreaks(TWorksheet& Sheet);
  // Width 0 for each column (letters) on the sheet.
  static void CollapseColumns(TWorksheet& Sheet, std::initializer_list<const char*> Columns);
};

class TdmAcceptanceReport : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmAcceptanceReport, TEXLBaseCardReportDM)

 public:
  TdmAcceptanceReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0)
      : TdmAcceptanceReport(1, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
  void AfterCreate() override;
  void Prepare() override;

  bool ShowLimitKind = false;
  TOraStoredProc* stprocAcceptanceReport;
  TOraStoredProc* stprocEmitentInfo;
  TEXLReport* exlrptMain;
  TCardActRules Rules;

 protected:
  // Act: the member of the family (1, 3, 4 or 5): its fields and bands.
  TdmAcceptanceReport(int Act, TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                      TDataSet* ADataSet, int X, int Y, int Z);
  const int FAct;
  // The row's fields after the base's two, in the order of the act's DS.
  virtual std::vector<Variant> RowValues(TDataSet* Row);
  virtual void BeforeBuild() {}
  virtual void AfterBuild(TWorksheet& /*Sheet*/) {}
  virtual void FormatCell(TEXLReportBand* /*Band*/, const Variant& /*Value*/, TWorksheet& /*Sheet*/, int /*Col*/,
                          int /*Row*/, int /*TemplateRow*/) {}

  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return stprocAcceptanceReport; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

  // The limit with its unit (acts 1 and 4) or, for acts 3 and 5, the purse
  // amount unless the purse is a limit scheme (type 2).
  Variant LimitText(TDataSet* Row, bool ByScheme);

 private:
  void exlrptMainBeforeBuild();
};

class TdmAcceptanceReport3 : public TdmAcceptanceReport {
  ZK_CLASS(TdmAcceptanceReport3, TdmAcceptanceReport)

 public:
  TdmAcceptanceReport3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  double CardPrice = 0;

 protected:
  std::vector<Variant> RowValues(TDataSet* Row) override;
  void BeforeBuild() override;
  void AfterBuild(TWorksheet& Sheet) override;
};

class TdmAcceptanceReport4 : public TdmAcceptanceReport {
  ZK_CLASS(TdmAcceptanceReport4, TdmAcceptanceReport)

 public:
  TdmAcceptanceReport4(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void Prepare() override;
  int ShowCardsCount = 0;
  bool IsOnline = false;

 protected:
  std::vector<Variant> RowValues(TDataSet* Row) override;
  void AfterBuild(TWorksheet& Sheet) override;
};

class TdmAcceptanceReport5 : public TdmAcceptanceReport {
  ZK_CLASS(TdmAcceptanceReport5, TdmAcceptanceReport)

 public:
  TdmAcceptanceReport5(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  bool ClientNameInHeader = false;

 protected:
  std::vector<Variant> RowValues(TDataSet* Row) override;
  void BeforeBuild() override;
  void AfterBuild(TWorksheet& Sheet) override;
  void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                  int TemplateRow) override;
};
