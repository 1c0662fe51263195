// TdmEXLClientServices: report 23, "Оборот по услугам в разрезе цен". Each
// client's quantities and sums per service and price, one total line per
// service inserted under each client after the build and, on request, a
// closing block of all clients' lines per service and price with a heading
// and a total for every service. It may count only the cards of chosen card
// groups.
#pragma once

#include <map>
#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TXLRowInserts;

class TdmEXLClientServices : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLClientServices, TEXLBaseAmountRep)

 public:
  TdmEXLClientServices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_SERVICES; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CLIENT_SERVICES;
  TClientDataSet* DS_SRV_TOTALS;
  TClientDataSet* DS_2;
  TClientDataSet* DS_SRV_BANDS;

  bool ServiceTotals = false;
  bool FilterByCardGroups = false;
  int ClientNumber = 0;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild();
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);
  void ExlRepAfterBuild(TWorksheet& Sheet);
  void AddServiceBandRow(int Service, int Level, const std::string& Name, const std::string& Amount,
                         const std::string& Price, const std::string& Sum);
  struct TTotalLine {
    std::string Service;
    double Amount, Sum;
    bool Main;
  };
  // The lines of DS_SRV_TOTALS (a line per service) by the client's number
  // in the list, in one pass over the set in its index order.
  std::map<int, std::vector<TTotalLine>> ClientServiceTotals();
  std::vector<TTotalLine> FTotalLines;  // in the order of the inserted lines

  TEXLReportBand* FFooterBand = nullptr;
  std::vector<int> FFooterRows;  // per client footer, in output order: where its service totals go
};
