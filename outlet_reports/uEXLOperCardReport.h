// TEXLOperCardReport: report 9, "Отчет по операторским картам": the
// operations paid from the outlets' operator cards with the client's card,
// by outlet, operator card and service, credit and debit in the centre's
// sign convention.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TEXLOperCardReport : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLOperCardReport, TEXLBasePOSZKRepDM)

 public:
  TEXLOperCardReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spOperCard; }

  // ---- option, set by the factory before Prepare: 0 by date, 1 by card
  int OperCardOrder = 0;

  TOraStoredProc* spOperCard;
  TOraPackage* PARAM_PACK;
  TEXLReport* EXLRptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
