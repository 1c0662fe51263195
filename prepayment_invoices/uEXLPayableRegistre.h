// TEXLPayableRegistre: the invoice register ("Книга счетов"): per client
// its invoices with amount, VAT, period, tax invoice and kind, from
// PCK_DRZK_PBL_MAIN.PAYABLE_REGISTER; the kind column only when asked for.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseDRZKPaybleRep.h"

class TEXLPayableRegistre : public TEXLBaseDRZKPaybleRep {
  ZK_CLASS(TEXLPayableRegistre, TEXLBaseDRZKPaybleRep)

 public:
  TEXLPayableRegistre(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return spPayableRegister; }

  // The text of an invoice kind (0 to 3; others empty).
  static std::string KindText(int Kind);

  TEXLReport* exlrptPayableRegister;
  TOraStoredProc* spPayableRegister;
  bool ShowKind = false;

 protected:
  void ProcessItemData(TDBItem* Item) override;
  // After the build: the kind column hidden unless ShowKind.
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
