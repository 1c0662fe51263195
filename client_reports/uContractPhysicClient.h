// TContractPhysicClient: report 52, "Договор для физических лиц": for each
// checked private person the contract template of the word processor is
// filled with the person's contract data and shown, or saved (and printed).
#pragma once

#include <string>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TWordReport;

class TContractPhysicClient : public TEXLBaseAmountRep {
  ZK_CLASS(TContractPhysicClient, TEXLBaseAmountRep)

 public:
  TContractPhysicClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The documents on screen, or printed with auto-print.
  void Show() override;
  // The month's name in the genitive case ("марта"); empty outside 1..12.
  static std::string GetMonthName(int Month);
  // The contract date as written into the document: "5" марта 2012 год.
  static std::string ContractDateText(TDateTime Date);

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetContractInfo;

 protected:
  void CountItem(TDBItem* Item) override;
  bool DoSave() override;
  virtual void FillContract(int ClientID, TWordReport& Word);

 private:
  void PrintIfAsked(TWordReport& Word);
};
