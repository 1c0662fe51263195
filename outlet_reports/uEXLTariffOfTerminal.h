// Report 11, the tariffs of the checked outlets' terminals on a date
// (TEXLTariffOfTerminal), and report 35, the discounts at outlets,
// optionally by service (TEXLPOSDicsountRep).
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

// CountItem, PrepareData and DoAfterBuild are the steps this report adds to the base's run. The
// base reaches the routine through GetspProc.
class TEXLTariffOfTerminal : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLTariffOfTerminal, TEXLBasePOSZKRepDM)

 public:
  TEXLTariffOfTerminal(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return stprocTariffOfTerminal; }

  // Has no default here and must be set before the items are counted: it is the routine's P_DATE
  // and also the date in the title.
  TDateTime TariffDate;
  // When false, column G is deleted from the finished sheet.
  bool ShowPriceBeginDate = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocTariffOfTerminal;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TEXLPOSDicsountRep : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSDicsountRep, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSDicsountRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGetDiscountBalance; }

  // Read twice in a run, for the routine's PSERVICEDETAIL (1 or 0) and for the template's layout.
  bool ServiceDetail = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetDiscountBalance;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;

 private:
  // Changes the template only when ServiceDetail is false.
  void exlrptMainBeforeBuild(TEXLReport* Sender);
};
