// TdmQuantitySalesAtPos: report 19, "Дневные обороты с учетом смен на
// терминале". A pivot built at run time: one row per day and service, one
// value column per outlet (or outlet and terminal) that had sales, and a
// total row; the values are quantities or costs.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "EXLBasePOSZKRep.h"

class TdmQuantitySalesAtPos : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TdmQuantitySalesAtPos, TEXLBasePOSZKRepDM)

 public:
  // The columns a report may have: rows of further outlets are left out.
  static constexpr int MaxColumns = 250;

  TdmQuantitySalesAtPos(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return stprocGetTPosBalanceWRL; }
  void Prepare() override;

  // ---- options, set by the factory before Prepare
  bool ByCount = true;
  int SelectType = 0;
  bool DivideTerm = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocGetTPosBalanceWRL;
  TClientDataSet* cldsTemp;
  // The keys of the value columns in order of first appearance; gone after the build.
  std::unique_ptr<TStringList> ColumnKeys;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  std::string KeyOf(const Variant& Pos, const Variant& Terminal) const;
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

  std::set<std::string> SeenKeys;
  // The heading of an outlet column: the outlet's full key [issuer,branch,number].
  std::map<std::string, std::string> PosCaptions;
  Variant PrevDayValue = Variant(0);
  Variant PrevHeaderValue = Variant(0);
  int HeaderStartCol = 5;
};
