// TEXLCrediting: report 7, "Кредитование на ТО": the creditings of cards
// and accounts at each checked outlet or outlet group, by terminal (or not)
// and service, with the totals per service of the whole run.
// TEXLCreditPOS: report 14, the first creditings of cards per terminal.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TEXLCrediting : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLCrediting, TEXLBasePOSZKRepDM)

 public:
  TEXLCrediting(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spCrediting; }
  // 1 by services (sheet "Crediting_srv"), anything else by terminals.
  void SetGroupBy(int Index);
  // The P_ORDER code of a sort order (0..5); empty outside.
  static std::string OrderCode(int Index);

  // ---- options, set by the factory before Prepare
  std::string TrnKinds = "0000";  // card top-ups, card debits, account top-ups, account debits
  int CreditOrder = 0;
  bool ShowEmission = false;
  int OwnFilialCards = 0;
  bool ShowPosAddress = false;
  int GroupBy = 0;

  TOraStoredProc* spCrediting;
  TClientDataSet* cdsSrvTotal;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  bool FTotalsKept = false;
};

class TEXLCreditPOS : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLCreditPOS, TEXLBasePOSZKRepDM)

 public:
  TEXLCreditPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spCredit; }

  TOraStoredProc* spCredit;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
};
