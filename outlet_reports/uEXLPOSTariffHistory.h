// Reference lists of the outlets: report 16, the history of terminal
// tariffs (TdmEXLPOSTariffHistory), and report 20, the card issuers locked
// at the checked outlets, one row per outlet and issuer
// (TdmEXLPOSLockedEmitents) or per outlet, terminal and issuer
// (TdmEXLPOSLockedEmitentsOnTerm).
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TdmEXLPOSTariffHistory : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TdmEXLPOSTariffHistory, TEXLBasePOSZKRepDM)

 public:
  TdmEXLPOSTariffHistory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spPOSTariffHistory; }
  void Prepare() override;

  bool IncTarif = false;    // the tariff in force when the period began, too
  bool TrmService = false;  // only the services still attached to their terminal

  TEXLReport* exlrptMain;
  TOraStoredProc* spPOSTariffHistory;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
};

class TdmEXLPOSLockedEmitents : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TdmEXLPOSLockedEmitents, TEXLBasePOSZKRepDM)

 public:
  TdmEXLPOSLockedEmitents(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospLockedEmitents; }
  void Prepare() override;

  int InWorkOnly = 1;
  int InOneTerm = 1;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospLockedEmitents;

 protected:
  // By terminal: the module of report 20 with a row per terminal.
  TdmEXLPOSLockedEmitents(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          bool ByTerminal);
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  bool FByTerminal = false;
};

class TdmEXLPOSLockedEmitentsOnTerm : public TdmEXLPOSLockedEmitents {
  ZK_CLASS(TdmEXLPOSLockedEmitentsOnTerm, TdmEXLPOSLockedEmitents)

 public:
  TdmEXLPOSLockedEmitentsOnTerm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
};
