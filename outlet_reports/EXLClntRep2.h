// TEXLCln2Rep: report 21, "Оборот по клиентам с отображением НДС". Per
// checked outlet or outlet group the turnover of each client by service
// after the discounts with its VAT, for the own clients (narrowed to the
// clients picked on the page) and for the clients of other issuers.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLCln2Rep : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLCln2Rep, TEXLBasePOSZKRepDM)

 public:
  TEXLCln2Rep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return CurrentProc; }

  // ---- options, set by the factory before Prepare
  bool OwnClients = true;
  bool OtherClients = true;
  bool SeparateFixPrice = false;
  std::string SelectionKey;

  // ---- components
  TOraStoredProc* spBalance;
  TOraStoredProc* spExtBalance;
  TOraStoredProc* CurrentProc;
  TEXLReport* EXLRptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void ReadItemRows(TDBItem* Item, TOraStoredProc* Proc);
  void EXLRptMainBeforeBuild(TEXLReport* Sender);
  void EXLRptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};
