// TdmEXNoRealizeAccountRest: report 32, "Нереализованные остатки по
// клиентам". The services whose balance at the start of the period was not
// used up by the sales of the period.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TdmEXNoRealizeAccountRest : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXNoRealizeAccountRest, TEXLBaseAmountRep)

 public:
  TdmEXNoRealizeAccountRest(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetNoRealizeAccountRest; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetNoRealizeAccountRest;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
