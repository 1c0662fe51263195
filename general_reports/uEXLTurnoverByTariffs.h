// TEXLTurnoverByTariffs: report 38, "Оборот по услугам в разрезе тарифов".
// The quantity served to all checked clients over the period per tariff
// kind, tariff and service, for the tariff kinds chosen, optionally with
// totals per service type under every tariff.
#pragma once

#include <set>

#include "EXLBaseComReport.h"

class TEXLTurnoverByTariffs : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLTurnoverByTariffs, TEXLBaseComReportDM)

 public:
  TEXLTurnoverByTariffs(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospTurnoverByTariffs; }
  void SetClientTariffs(bool Value) { FClientTariffs = Value; }
  void SetClientPriceTariffs(bool Value) { FClientPriceTariffs = Value; }
  void SetCompensationTariffs(bool Value) { FCompensationTariffs = Value; }
  void SetTerminalTariffs(bool Value) { FTerminalTariffs = Value; }
  void SetTotals(bool Value) { FTotals = Value; }

  bool FClientTariffs = false;
  bool FClientPriceTariffs = false;
  bool FCompensationTariffs = false;
  bool FTerminalTariffs = false;
  bool FTotals = false;

  TEXLReport* exlrptMain;
  TClientDataSet* DSTotal;
  TDataSource* dsDS;
  TOraStoredProc* ospTurnoverByTariffs;
  TOraStoredProc* ospGetServiceType;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void GetServiceType(const Variant& ServiceID, int& TypeID, std::string& TypeName);
  void SetFieldInFilter();
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

  std::set<int> FRowsToDelete;  // output rows of the terminal tariffs' headings, deleted after the build
};
