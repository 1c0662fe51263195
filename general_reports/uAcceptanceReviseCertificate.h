// TdmAcceptanceReviseCertificate: report 32, "Акт приема-передачи и сверки
// расчетов". Per checked client an act of the goods and services delivered
// in the period (service, unit, VAT rate, price, quantity, sum and its VAT),
// the client's payments, its opening and closing balance as the client's or
// the issuer's debt, and the signatures; each client's act on a new page.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TdmAcceptanceReviseCertificate : public TEXLBaseComReportDM {
  ZK_CLASS(TdmAcceptanceReviseCertificate, TEXLBaseComReportDM)

 public:
  TdmAcceptanceReviseCertificate(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override;
  // Reads the main service once for every client of the run.
  void OpenMainService();

  // The preamble's part for template row 10 (characters 1 to 911) or 11
  // (912 to 1822), counted in characters, not bytes.
  static std::string PreamblePart(const std::string& Text, int TemplateRow);
  // The client's debt (|B| for B < 0) and the issuer's (B for B > 0).
  static double ClientDebt(double Balance) { return Balance < 0 ? -Balance : 0; }
  static double IssuerDebt(double Balance) { return Balance > 0 ? Balance : 0; }

  bool SeparateFixPrice = false;
  bool UseGoodsTrn = false;
  bool UseAccCorrect = false;
  bool ShowTotal = false;
  std::string ContractClause;

  std::string IssuerFirmName, IssuerManager;
  std::vector<int> PageBreakRows;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* stprocAcceptanceReviseCertificate;
  TOraStoredProc* stprocBalanceOfClient;
  TOraStoredProc* stprocDirectWrittenOn;
  TOraStoredProc* stprocCardWriteOff;  // what the client's cards had written off in the period
  TOraStoredProc* stprocInfOfClient;
  TOraStoredProc* stprocInfEmitent;
  TOraStoredProc* stprocMainService;
  TOraStoredProc* stprocMainUnit;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
  void DataModuleDestroy() override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  std::vector<int> FPreambleRows, FTotalRows;  // output rows of the preamble and of the total
  int FMainService = 1;
  std::string FMainUnit;
};
