// TEXLComPosGrpUslReportDM: report 5, "Оборот по группам ТО", with service
// detail. Per checked client and each outlet group of the page, the
// client's turnover in the group's outlets by service (optionally per
// card, outlet and price), with totals by service per outlet group, per
// client and for the whole report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLTotalOrderList;

class TEXLComPosGrpUslReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPosGrpUslReportDM, TEXLBaseComReportDM)

 public:
  TEXLComPosGrpUslReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  ~TEXLComPosGrpUslReportDM() override;

  void AfterCreate() override;
  virtual void SetCardDetail(bool Value);
  void SetPosGroupList(const std::string& Value) { FPosGroupList = Value; }
  void SetPosDetail(bool Value) { FPosDetail = Value; }
  // On: the sheet with prices; off: the plain one.
  void SetPriceDetail(bool Value);
  // The groups of the list, the total blocks, then the inherited preparation.
  void Prepare() override;
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;

  bool FCardDetail = false;
  std::string FPosGroupList;
  bool FPriceDetail = false;
  bool FPosDetail = false;
  bool FClientTotal = false;
  bool FSeparateIBSTrn = false;
  bool FTotalServices = false;
  TStringList FGroupIds;
  int FGroupIndex = 0;
  std::string FGroupTotalRange, FClientTotalRange, FAmountCol;
  // The sheet's grand totals by service (row and last column) and the
  // marker column of the service id, cleared after the build.
  int FGrandTotalsRow = 43;
  std::string FLastCol = "K", FMarkerCol = "M";
  bool FClientTotalFromRows = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientGrpPosBalance;
  TOraStoredProc* ospGetClientGrpPosCardBalance;
  TOraStoredProc* ospGetGrpPosPriceBalance;
  TOraStoredProc* ocpGetGrpPosCardPriceBalance;
  TOraStoredProc* DS_SrvTotalGrPos;
  TOraStoredProc* DS_SrvTotalCrdGrPos;
  TOraStoredProc* FGroupTotalsProc = nullptr;  // "OutSrvTotalGrPos"
  TOraQuery* oqServedGroups;
  TClientDataSet* GroupSrvTotal;  // the rows of FGroupTotalsProc for one block: the block's data set
  TClientDataSet* DS_SrvTotalOfClnt;           // the client's totals by service
  TClientDataSet* DS_2;                        // grand totals by service

 protected:
  // The bands of a sheet: groups (level, header, field, footer), the
  // detail and the summary.
  struct TGroupBand {
    int Level;
    const char *Header, *Field, *Footer;
  };
  struct TBandLayout {
    std::vector<TGroupBand> Groups;
    const char* MasterData;
    const char* Summary;
  };
  TEXLComPosGrpUslReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           const TBandLayout& Layout, int X, int Y, int Z);

  // The template sheet and the total ranges of the sheet in use.
  virtual void SetLayout() { SetPriceDetail(FPriceDetail); }
  // The blocks' data sets are read while the bands are built: open, empty.
  void OpenTotalBlocks();
  virtual void exlrptMainBeforeBuild(TEXLReport* Sender);
  virtual void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow);

  void AddResFields() override;
  void PrepareData() override;
  // The client once per outlet group of the list where it was served
  // within the period, in the order of the list.
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void SetupTotals();
  void OutTotal(TEXLTotalOrderList* Sender, const std::string& TemplRange, const std::string& Range, int& Copies);
  void AddClientTotal(const Variant& ID, const Variant& Service, double Amount, double Before, double Discount,
                      double After);

  std::unique_ptr<TEXLTotalOrderList> FTotalList;
};
