// TdmTurnoverForBLUBlank: report 29, "Бланк отпуска товаров". Per client the
// form of goods released in the period: the issuing firm's and the client's
// requisites, the goods and services released in two sections (the centre's
// outlets, the partners'), grouped by kind of service, with quantity, price,
// cost, discount and cost with VAT, the client's total, the employee who
// forms the document and the reporting month.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TdmTurnoverForBLUBlank : public TEXLBaseAmountRep {
  ZK_CLASS(TdmTurnoverForBLUBlank, TEXLBaseAmountRep)

 public:
  TdmTurnoverForBLUBlank(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return stprocTurnoverForBLUBlank; }

  // The name of a kind of service (1..5), lower case; empty for another kind.
  static std::string ServiceTypeName(int Type);
  // "«5» Март 2024г.": the day, month name and year of the moment.
  static std::string DayText(TDateTime Moment);

  int UseBuxServiceName = 0;
  bool IsRound = true;
  std::string OKEDText;
  std::string LicenseText;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* stprocTurnoverForBLUBlank;
  TOraStoredProc* stprocInfOfClient;
  TOraStoredProc* stprocGetConfig;
  TOraStoredProc* stprocInfOfEmployee;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoBeforeBuild(TEXLReport* Sender) override;

 private:
  void DSCalcFields(TDataSet* DataSet);
  double Rounded(double Value) const;
};
