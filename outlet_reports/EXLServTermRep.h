// Report 3, "Оборот по услугам с учетом смен на терминале": per checked
// outlet or outlet group the turnover by terminal, terminal shift and
// service, at the clients' prices (TEXLServTerm) or at the terminals'
// prices (TEXLServTermPrice).
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLServTerm : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLServTerm, TEXLBasePOSZKRepDM)

 public:
  TEXLServTerm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return SP_Service_WorkLine; }

  int SelectType = 0;  // 0 all, 1 the cards, 2 the clients of the page

  TEXLReport* exlrptMain;
  TOraStoredProc* SP_Service_WorkLine;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;

 private:
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};

class TEXLServTermPrice : public TEXLServTerm {
  ZK_CLASS(TEXLServTermPrice, TEXLServTerm)

 public:
  TEXLServTermPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);
};

// Report 4, "Оборот по ценам с учетом смен на терминале": the same by price,
// at the clients' prices (TEXLPriceTerm) or the terminals' (TEXLPriceTermPrice).
class TEXLPriceTerm : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPriceTerm, TEXLBasePOSZKRepDM)

 public:
  TEXLPriceTerm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return SP_Price_WorkLine; }

  int SelectType = 0;

  TEXLReport* exlrptMain;
  TOraStoredProc* SP_Price_WorkLine;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
};

class TEXLPriceTermPrice : public TEXLPriceTerm {
  ZK_CLASS(TEXLPriceTermPrice, TEXLPriceTerm)

 public:
  TEXLPriceTermPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
};
