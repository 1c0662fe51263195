// TEXLComGrpTotalPriceDM: report 5's price-totals variant, "Оборот по
// группам ТО". Per checked client and each outlet group of the page, the
// client's turnover in the group's outlets per service and price
// (optionally per card and outlet), with totals per price, service,
// outlet, group, card and client, totals by service per group and per
// client, and grand totals by service.
#pragma once

#include <memory>
#include <string>

#include "EXLBaseComReport.h"

class TEXLTotalOrderList;

class TEXLComGrpTotalPriceDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComGrpTotalPriceDM, TEXLBaseComReportDM)

 public:
  TEXLComGrpTotalPriceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  ~TEXLComGrpTotalPriceDM() override;

  void AfterCreate() override;
  void SetCardDetail(bool Value);
  void SetPosGroupList(const std::string& Value) { FPosGroupList = Value; }
  void SetPosDetail(bool Value) { FPosDetail = Value; }
  void SetGroupTotalPrice(bool Value) { FGroupTotalPrice = Value; }
  // The groups of the list, the total blocks, then the inherited preparation.
  void Prepare() override;
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;

  bool FCardDetail = false;
  std::string FPosGroupList;
  bool FGroupTotalPrice = false;
  bool FPosDetail = false;
  bool FClientTotal = false;
  bool FSeparateIBSTrn = false;
  bool FTotalServices = false;
  TStringList FGroupIds;
  int FGroupIndex = 0;
  bool FClientTotalFromRows = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetGrpPosPriceBalance;
  TOraStoredProc* ocpGetGrpPosCardPriceBalance;
  TOraStoredProc* DS_SrvTotalGrPos;
  TOraStoredProc* DS_SrvTotalCrdGrPos;
  TOraStoredProc* FGroupTotalsProc = nullptr;  // "OutSrvTotalGrPos"
  TClientDataSet* GroupSrvTotal;  // the rows of FGroupTotalsProc for one block: the block's data set
  TClientDataSet* DS_SrvTotalOfClnt;           // the client's totals by service
  TClientDataSet* DS_2;                        // grand totals by service

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void SetupTotals();
  void OutTotal(TEXLTotalOrderList* Sender, const std::string& TemplRange, const std::string& Range, int& Copies);
  void AddClientTotal(const Variant& ID, const Variant& Service, double Amount, double Before, double Discount,
                      double After);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

  std::unique_ptr<TEXLTotalOrderList> FTotalList;
};
