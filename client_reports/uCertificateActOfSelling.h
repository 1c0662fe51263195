// TdmCertificateActOfSelling: report 31, "Акт о реализации". One act per
// client: the issuer's and the client's requisites, the lines by card,
// service and outlet, a block of totals per service below each act, the VAT
// columns when the centre shows VAT, the balance of the client's main account
// at both ends of the period and the places for signatures.
//
// The acts 2 and 3 (reports 59 and 66) are the same module in other
// layouts; they derive from this one and choose their layout when created.
#pragma once

#include <string>
#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "OraPackage.h"
#include "uAmountCardReportParts.h"
#include "uEXLBaseAmountRep.h"

class TEXLTotalOrderList;

class TdmCertificateActOfSelling : public TEXLBaseAmountRep {
  ZK_CLASS(TdmCertificateActOfSelling, TEXLBaseAmountRep)

 public:
  TdmCertificateActOfSelling(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  ~TdmCertificateActOfSelling() override;

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return stprocCertificateActOfSelling; }

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocCertificateActOfSelling;
  TOraStoredProc* stprocActsOfSelling;  // the lines of all the listed clients
  TOraStoredProc* stprocInfOfClient;
  TOraStoredProc* stprocGetConfig;
  TOraStoredProc* stprocBalanceOfClient;
  TOraStoredProc* stprocBalancesOfClients;  // the same of all the listed clients
  TOraStoredProc* stprocMainService;
  TOraPackage* pckLANG_PACK = nullptr;  // act 1 only
  TOraPackage* opParamPack;
  TClientDataSet* cldsService;

  // Options (the integer ones hold 0 or 1).
  bool ShowClientsWithoutTrn = true;
  bool ClientNewPage = false;
  int UseBuxServiceName = 0;
  int UnnAsInn = 0;
  int IsRound = 1;
  int OnlyCurrentClientCards = 1;
  int ShowMFO = 1;
  bool ShowCardHolder = false;
  bool ShowDiscountVat = false;
  int CalcDiscDiffTarif = 0;

  // The output rows after which a page break goes (filled during the build).
  std::vector<int> PageBreakRows;

  // Rounding of the act's money values: away from zero to a whole number
  // when IsRound is 1, else the value itself.
  double RoundValue(double Value) const;
  // The template sheet of the act for the centre's VAT setting.
  std::string SheetName(bool ShowVat) const;
  // The range of the service totals block.
  std::string ServiceTotalsRange(bool ShowVat) const;

 protected:
  enum TActLayout { alAct1, alAct2, alAct3 };
  TdmCertificateActOfSelling(TActLayout Layout, TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X, int Y, int Z);

  void AddResFields() override;
  // A client's lines come from the one query of all the listed clients'.
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DataModuleDestroy() override;

  bool ShowVat();  // PARAM_PACK.SHOW_NDS = 1, read now
  // The options of the later layouts.
  virtual bool GroupByPOSOption() const { return false; }
  virtual std::string ReportFooterText() const { return {}; }
  void exlrptMainBeforeBuild();
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void exlrptMainSetCellValue(int TemplateRow, int Col, Variant& Value);
  void exlrptMainAfterBuild(TWorksheet& Sheet);
  void OutServiceTotals(TEXLTotalOrderList* Sender, const std::string& TemplRange, const std::string& Range,
                        int& Copies);

  const TActLayout FLayout;
  std::unique_ptr<TEXLTotalOrderList> FTotals;
  // The client of the current item, as the work query was given it.
  int FClientID = 0, FClientKind = 0;
  double FAmountOnBegin = 0, FAmountOnEnd = 0, FAccountTurnover = 0;
  std::string FMainServiceName;
  bool FVatOfBuild = false, FEnglishTitles = false;
  AmountCardReport::TClientRows FLines{"client_id"};  // of stprocActsOfSelling, read once per run
  TClientOutputs FBalances{"CLIENT_ID"};  // stprocBalanceOfClient's, of stprocBalancesOfClients

 private:
  void BuildComponents();
  // The line's values into DS and the service totals.
  void AppendLine(TDBItem* Item, TDataSet* Cursor);
  void AppendClientWithoutLines(TDBItem* Item);
  void SetClientFields(TDBItem* Item);
  void AddServiceTotal(TDataSet* Cursor);
  // "«d» month yyyy" of the period's end, the year followed by Suffix.
  std::string ReportDateText(const std::string& Suffix) const;
};
