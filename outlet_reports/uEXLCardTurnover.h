// TEXLCardTurnover: report 23, "Оборот по картам": per checked outlet or
// outlet group the turnover by card and service, a block of totals by
// service under every outlet or group and, on request, under the report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TEXLCardTurnover : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLCardTurnover, TEXLBasePOSZKRepDM)

 public:
  TEXLCardTurnover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return ospGetCardTurnover; }

  // ---- options, set by the factory before Prepare
  bool ShowTotal = false;
  int Sort = 0;  // 0 by card and service, 1 by service and card
  bool DetailByPOS = false;

  // The order of DS for the mode and sort.
  std::string SortFields() const;

  TOraStoredProc* ospGetCardTurnover;
  TClientDataSet* DS_2;  // the report's totals by service
  TClientDataSet* DS_3;  // the totals by outlet or group and service, written one footer at a time
  TEXLReport* exlMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  struct TTotal {
    int Service;
    std::string ServiceName;
    double Amount, Sumprice;
    std::string PosName;
    int Emitent, Filial, Pos, Group;
    std::string GroupName;
  };
  void exlMainBeforeBuild(TEXLReport* Sender);
  void exlMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  std::vector<TTotal> FTotals;                            // the per-footer totals
  std::vector<std::pair<std::string, std::string>> FFooters;  // (name key, sheet range), in build order
  std::vector<int> FKeptRows;                             // template rows whose tags are filled after the build
};
