// TEXLBigTrnRep: report 42, "Предупреждения о превышениях объема при
// обслуживаниях": a letter to each checked client listing its single
// fillings of at least a chosen volume, a page per letter.
#pragma once

#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLBigTrnRep : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLBigTrnRep, TEXLBaseAmountRep)

 public:
  TEXLBigTrnRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  std::string ContactFaceID = "-1";  // the centre's contact person (an employee), "-1" none
  std::string ContactFaceName;
  double MinAmount = 0;
  bool SplitByRecords = false;  // a workbook per client: no page breaks

  TEXLReport* exlrptMain;
  TOraStoredProc* ospBigTrnRep;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  std::vector<int> PageBreakRows;
};
