// The simple client balance reports: one procedure per checked client, its
// outputs or rows into DS, one sheet of ComReport.
//   TEXLComRemainder (report 10): the client's money at a moment as debt or
//     credit, with its average monthly sales.
//   TEXLComAnalysis (report 11): what the client's sales cost in two periods.
//   TEXLComDetalSrvAnalysis (report 11 by service): the same per service.
//   TEXLAmountClientCash (report 16): account changes of one purpose.
//   TEXLComClientLSKTariff (report 44): the client's discount tariffs.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TEXLComRemainder : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComRemainder, TEXLBaseComReportDM)

 public:
  TEXLComRemainder(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospRemainder; }

  TDateTime RemainderDate;  // "По состоянию на"
  TEXLReport* exlrptMain;
  TOraStoredProc* ospRemainder;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

class TEXLComAnalysis : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComAnalysis, TEXLBaseComReportDM)

 public:
  TEXLComAnalysis(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospAnalysis; }

  TDateTime FirstBegin, FirstEnd;      // the window's period
  TDateTime CurrentBegin, CurrentEnd;  // "Текущий период"
  TEXLReport* exlrptMain;
  TOraStoredProc* ospAnalysis;

 protected:
  TEXLComAnalysis(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  const std::string& ProcName);
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  virtual std::string SheetName() const { return "ComAnalysis"; }
};

class TEXLComDetalSrvAnalysis : public TEXLComAnalysis {
  ZK_CLASS(TEXLComDetalSrvAnalysis, TEXLComAnalysis)

 public:
  TEXLComDetalSrvAnalysis(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                          TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

 protected:
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
  std::string SheetName() const override { return "ComDetalSrvAnalysis"; }
};

class TEXLAmountClientCash : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLAmountClientCash, TEXLBaseComReportDM)

 public:
  TEXLAmountClientCash(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospClientCash; }

  int AccountChangeKind = 2;  // 0 top-ups, 1 write-offs, 2 both
  std::string ChangeComment;  // the purpose of the account changes
  TEXLReport* exlrptMain;
  TOraStoredProc* ospClientCash;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

class TEXLComClientLSKTariff : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComClientLSKTariff, TEXLBaseComReportDM)

 public:
  TEXLComClientLSKTariff(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospTariffs; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospTariffs;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
