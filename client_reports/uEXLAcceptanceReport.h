// TEXLAcceptanceReport: report 41, "Заявление на прием карт": a letter per
// checked client asking the system to accept its cards, with a signature
// block, each letter ending its page.
#pragma once

#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAcceptanceReport : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAcceptanceReport, TEXLBaseAmountRep)

 public:
  TEXLAcceptanceReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  std::string FDateText;      // the application's date, or a line to fill in by hand
  std::string FSystemName;    // the system the cards are to be accepted in
  std::string FNewClientName;  // when not blank, every client is printed under it

  TEXLReport* exlrptMain;
  TOraStoredProc* ospACCEPTANCE_REPORT;

  // The line printed in place of the date when none is chosen.
  static std::string HandDateLine();

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospACCEPTANCE_REPORT; }
  void ProcessItemData(TDBItem* Item) override;

 private:
  std::vector<int> PageBreakRows;
};
