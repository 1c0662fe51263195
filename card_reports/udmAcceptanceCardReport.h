// The card transfer acts, written as an agreement between the issuer's
// expert and the client's representative, one act a client, with a numbered
// list of the client's cards and their services:
//   act 14 "Акт приема-передачи карт" (TdmAcceptanceCardReport),
//   act 15 "Акт сдачи-приема смарт-карт" (TEXLDepositReceptionCardDM),
//   act 27 "Акт приема-передачи карт-2" (TdmAcceptanceCardReport2),
//   act 30 "Акт приема-передачи карт(тип D)" (TAcceptanceReportD).
// Clients are told apart by their key (WHO, ID), never by the name; the
// sentence on PIN codes is decided per client from all its cards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "EXLBaseCardReport.h"
#include "uAcceptanceReport.h"

class TdmAcceptanceCardReport : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmAcceptanceCardReport, TEXLBaseCardReportDM)

 public:
  TdmAcceptanceCardReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0)
      : TdmAcceptanceCardReport(14, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
  void AfterCreate() override;
  void Prepare() override;

  // The limit column's value: the limit for a limit purse (scheme type 2),
  // else the limit when limits are shown, else the balance when balances
  // are, else empty.
  static std::string LimitValue(int SchemeType, bool ShowLimit, bool ShowBalance, const std::string& LimitText,
                                const std::string& Balance);
  // The text the preamble format makes of the eight texts, in order.
  static std::string IntroductionText(const std::string& Preamble, const std::vector<std::string>& Texts);
  // Every line break of a typed comment as a single line feed.
  static std::string CommentText(const std::string& Comment);

  bool PaymentEnabled = false;
  bool ShowLimit = false;
  bool ShowBalance = false;
  std::string Comment, LetterNum, LetterDate, SystemName = "Kalvor Vexa", ClientName, Cost;
  TDateTime ActDate = 0;
  // Act 27 only.
  std::string Preamble, SupplierProxyNum, SupplierProxyDate, SupplierName, ContractNum, ContractDate;

  TOraStoredProc* ospGetAcceptanceCard;
  TEXLReport* exlrepMain;
  TCardActRules Rules;

 protected:
  // Act: 14, 15, 27 or 30.
  TdmAcceptanceCardReport(int Act, TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                          TDataSet* ADataSet, int X, int Y, int Z);
  const int FAct;

  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetAcceptanceCard; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  bool BalanceColumnKept() const { return FAct != 30 && ShowBalance && ShowLimit; }
  std::string MarkerColumn() const;
  void exlrepMainBeforeBuild();
  void exlrepMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  // Act 27: the introduction text of the client of the current row.
  std::string FLastClientKey, FIntroduction;
};

class TEXLDepositReceptionCardDM : public TdmAcceptanceCardReport {
  ZK_CLASS(TEXLDepositReceptionCardDM, TdmAcceptanceCardReport)

 public:
  TEXLDepositReceptionCardDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0)
      : TdmAcceptanceCardReport(15, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

class TdmAcceptanceCardReport2 : public TdmAcceptanceCardReport {
  ZK_CLASS(TdmAcceptanceCardReport2, TdmAcceptanceCardReport)

 public:
  TdmAcceptanceCardReport2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0)
      : TdmAcceptanceCardReport(27, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};

class TAcceptanceReportD : public TdmAcceptanceCardReport {
  ZK_CLASS(TAcceptanceReportD, TdmAcceptanceCardReport)

 public:
  TAcceptanceReportD(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0)
      : TdmAcceptanceCardReport(30, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}
};
