// TEXLClnt3: report 6, "Оборот по клиентам-2". Per checked outlet or
// outlet group its clients with their turnover in up to ten active services
// side by side; the calculation kind chooses the sheet (all, paid directly
// from the service's purse, recounted into money) and the columns of the
// services that are not active are removed.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLClnt3 : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLClnt3, TEXLBasePOSZKRepDM)

 public:
  TEXLClnt3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
            int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spBalance2; }
  // 0 all ("Clnt3"), 1 direct ("Clnt3Direct"), 2 recounted ("Clnt3Money");
  // any other kind keeps the sheet.
  void SetCalcKind(int Kind);

  // ---- options, set by the factory before Prepare
  int CalcKind = 0;
  bool UseOwnClients = true;
  bool UseOtherClients = true;
  int ServiceCount = 0;

  TOraStoredProc* spBalance2;
  TOraStoredProc* spActiveServices;
  TEXLReport* EXLRptMain;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void CountItem(TDBItem* Item) override;

 private:
  void EXLRptMainBeforeBuild(TEXLReport* Sender);
};
