// TdmEXLCardClientsOperations: report 21, "Операции по картам клиентов". The
// operations on each checked client's cards within the period, by client,
// card and (with the holders' history) holder, with the client's money at
// the period's start; on request a closing block per service and price with
// a total for every service and for the period and the VAT contained.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uAmountCardReportParts.h"
#include "uEXLBaseAmountRep.h"

class TdmEXLCardClientsOperations : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLCardClientsOperations, TEXLBaseAmountRep)

 public:
  TdmEXLCardClientsOperations(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                              int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CARD_CLIENT_OPERATIONS; }

  bool IsServicesTotal = false;
  bool ShowContract = false;
  bool UseHolderHistory = false;
  bool ShowDiscount = false;
  bool ShowNDS = false;
  bool ShowAddress = false;
  int OnlineTrnType = -1;
  std::string TotalRange;  // the template range of one line of the services block

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CARD_CLIENT_OPERATIONS;
  TOraStoredProc* ospGET_CARDS_CLIENTS_OPERATIONS;  // the operations of all the listed clients
  TOraStoredProc* ospClientBalance;
  TOraStoredProc* ospClientsBalances;  // the same of all the listed clients
  TOraStoredProc* ospGetMainMes;
  TClientDataSet* DS_2;
  TClientDataSet* DS_SRV_BANDS;

  // The VAT contained in a gross sum at a rate in percent.
  static double GetVatPart(double Sum, double Rate) { return Sum * Rate / (Rate + 100); }
  std::string GetMainMesText();
  // The headers and totals of the services block around its price lines.
  void BuildServicesSummary();

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void Prepare() override;
  // A client's operations come from the one query of all the listed clients'.
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  AmountCardReport::TClientRows FOperations{"ID_CLIENT"};  // of ospGET_CARDS_CLIENTS_OPERATIONS, read once per run
  TClientOutputs FBalances{"CLIENT_ID"};  // ospClientBalance's, of ospClientsBalances
  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);
  void ExlRepAfterBuild(TWorksheet& Sheet);
  void AppendServiceBand(int Service, int Level, const std::string& Caption, const std::string& Amount,
                         const std::string& Price, const std::string& PriceOnPos, const std::string& Sum3,
                         const std::string& Sum4, const std::string& SumNds, const std::string& Discount,
                         const std::string& CostOnPos);
  // The outlet column dropped: the template's columns right of it move one left.
  void RemoveAddressColumn(TEXLReport* Sender);
  void ShapeServicesBlock(TEXLReport* Sender);
  // The column of the number-format markers: Z, or Y once the outlet's
  // address column has gone (the whole column goes, and Z moves with it).
  std::string MarkerColumn() const { return ShowAddress ? "Z" : "Y"; }
  // The quantity column of the operations: M with discounts, else L; one
  // column further left once the address column has gone.
  std::string QuantityColumn() const {
    const char column = ShowDiscount ? 'M' : 'L';
    return std::string(1, ShowAddress ? column : static_cast<char>(column - 1));
  }
};
