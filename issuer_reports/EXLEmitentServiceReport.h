// TEXLEmitentServiceReportDM: report 0, "Оборот по услугам". Per issuer or
// group the turnover by outlet and service, optionally by the branch of the
// card's issuer and by card, with the totals by service under the report.
#pragma once

#include "EXLBaseEmitentReport.h"

class TEXLEmitentServiceReportDM : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitentServiceReportDM, TEXLBaseEmitentReportDM)

 public:
  TEXLEmitentServiceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override;

  bool DetailByCards = false;
  bool DistinguishFilials = false;
  bool TotalByServices = false;
  bool TotalsOfQuantity = false;
  bool ShowCostWithoutDiscount = false;

  TOraStoredProc* ospCardSrvBalance;     // cards and branches
  TOraStoredProc* ospCardSrvBalance2;    // cards
  TOraStoredProc* ospServiceBalance;     // branches
  TOraStoredProc* ospServiceBalance2;    // neither
  TClientDataSet* DS_Total;              // totals by service

 protected:
  void AddResFields() override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
  void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                  int TemplateRow) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
