// TEXLPrice: report 1, "Оборот по ценам". Per checked outlet or outlet
// group what was served at each price of each service, optionally by the
// clients' issuer, with totals by price, service and item.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLPrice : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPrice, TEXLBasePOSZKRepDM)

 public:
  TEXLPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
            int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;
  // Off: the band "GroupHeader3" (by service) goes at once; its footer stays.
  void SetPriceTotal(bool Value);

  // ---- options, set by the factory before Prepare
  bool PriceTotal = true;
  bool PriceTerm = false;
  bool AmountSummary = false;
  bool ShowPOSAddress = false;
  bool SeparateFixPrice = false;
  bool DiscontFP = false;
  int EmitentGroupID = -1;
  bool EmitentDetails = false;
  bool IntEmitents = true;
  bool ExtEmitents = true;

  TEXLReport* exlrptMain;
  TOraStoredProc* SPPrice;
  TOraStoredProc* ospPriceEmtDet;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};
