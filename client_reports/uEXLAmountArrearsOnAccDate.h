// TEXLAmountArrearsOnAccDateRep: report 63, "Уведомление о задолженности":
// a letter to each checked client telling its debts per service on a date,
// worded by eight phrases the operator enters; one phrase may carry the
// client's total debt instead of the table of services.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

// A third phrase that takes the total debt: a "%" and an indexed text
// argument (":s" in any case).
bool IsTotalDebtPhrase(const std::string& Phrase);

class TEXLAmountArrearsOnAccDateRep : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountArrearsOnAccDateRep, TEXLBaseAmountRep)

 public:
  TEXLAmountArrearsOnAccDateRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  TDateTime FDateOf;
  std::string FPhrase0, FPhrase1, FPhrase2, FPhrase3, FPhrase4, FPhrase5, FPhrase6, FPhrase7;
  bool FOtherHead = false;
  bool FOtherBody = false;
  bool FSplitByRecords = false;  // a workbook per client: no page breaks

  TEXLReport* exlrptMain;
  TOraStoredProc* ospAmountArrearsOnAccDate;
  TClientDataSet* DS2;  // per client: its total debt

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospAmountArrearsOnAccDate; }
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  bool IsFuelService(int ServiceID);
  void DSCalcFields(TDataSet* DataSet);
  void exlrptMainBeforeBuild();
  void exlrptMainFormatCell(TEXLReportBand* Band, TWorksheet& Sheet, const Variant& Value, int Col, int Row,
                            int TemplateRow);
  void exlrptMainAfterBuild(TWorksheet& Sheet);

  std::vector<int> FPageBreakRows;
  // The service kinds asked of the package once each (the calculated field reads one per row).
  std::map<int, bool> FFuelServices;
  // The rows of DS of each client, so that its total reaches them without passing the others.
  std::map<int, std::vector<TBookmark>> FClientRows;
};
