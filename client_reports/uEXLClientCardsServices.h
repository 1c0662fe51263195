// TdmEXLClientCardsServices: report 22, "Обслуживания карт клиентов". The
// servicings of each checked client's cards within the period, grouped by
// client, card, holder (with the holders' history) and service; under every
// holder, card and client one total row per service, inserted into the
// built sheet where the footers stand.
#pragma once

#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TXLRowInserts;

class TdmEXLClientCardsServices : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLClientCardsServices, TEXLBaseAmountRep)

 public:
  TdmEXLClientCardsServices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                            int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_CARDS_SERVICES; }

  bool UseHolderHistory = false;
  bool ShowContract = false;

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CLIENT_CARDS_SERVICES;
  TClientDataSet* DS_CLIENT_TOTAL;
  TClientDataSet* DS_CARD_TOTAL;
  TClientDataSet* DS_HOLDERS_TOTAL;

  int ClientCount = 0, CardCount = 0, HolderCount = 0;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);
  void ExlRepAfterBuild(TWorksheet& Sheet);
  struct TTotalLine {
    std::string Service;
    double Amount;
    bool Main;
  };
  // The lines of one group's totals (a line per service), to stand above the
  // footer row FooterRow (a row of the sheet before the lines are inserted).
  void InsertTotals(TXLRowInserts& Inserts, const std::vector<TTotalLine>& Lines, int FooterRow);
  std::vector<TTotalLine> FTotalLines;  // in the order of the inserted lines

  TEXLReportBand* HolderFooterBand = nullptr;
  TEXLReportBand* CardFooterBand = nullptr;
  TEXLReportBand* ClientFooterBand = nullptr;
  std::vector<int> HolderFooterRows, CardFooterRows, ClientFooterRows;
};
