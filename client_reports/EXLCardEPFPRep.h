// TEXLCardEPFP: report 14, "Оборот по картам ЭКФЦ". The movements of each
// checked client's cards on their fixed-price purses within the period, by
// client, card and purse; after each purse what came onto it, what went off
// it and what it holds; after each client one slot per purse service (at
// most 16, the last gathering the rest) with the cards' totals, the
// client's account balance in that service and the sum of both.
#pragma once

#include <string>
#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TEXLCardEPFP : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLCardEPFP, TEXLBaseAmountRep)

 public:
  static constexpr int Slots = 16;
  static constexpr int MarkedRows = 66000;

  TEXLCardEPFP(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CARD_TRN_EPFP;
  TOraStoredProc* ospGET_CARDBALANCE_EPFP;
  TOraStoredProc* ospGET_CLIENTBALANCE_FULL;
  TClientDataSet* DS_OneCardItog;  // a row per card purse
  TClientDataSet* DS_AllCardItog;  // a row per client and purse service
  int ClientOrdinal = 0;

  // 1 for the online operations (11, 24, 25), else 0.
  static int GroupOperation(int Operation) { return Operation == 11 || Operation == 24 || Operation == 25 ? 1 : 0; }

 protected:
  void AddResFields() override;
  void FreeData() override;
  void CountItem(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild();
  void ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int Row, int Col, Variant& Value);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);
  void PurseFooterValue(int TemplateRow, int Col, Variant& Value);
  void ClientFooterValue(int TemplateRow, int Row, int Col, Variant& Value);

  std::vector<bool> FRowMarks;  // output rows hidden: the client footer's slots not in use
};
