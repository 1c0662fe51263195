// TEXLComDailyCardPurseBalance: report 41, "Ежедневные остатки на счетах и
// картах". For every checked client and every day of the period the
// client's money on its account and on its cards' purses at the end of the
// day, and their sum; the days become columns of the sheet, made at build
// time.
#pragma once

#include "EXLBaseComReport.h"

class TEXLComDailyCardPurseBalance : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComDailyCardPurseBalance, TEXLBaseComReportDM)

 public:
  TEXLComDailyCardPurseBalance(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // DS made anew with three fields per day, then the base's preparation.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientMoneyMoves; }

  // Calendar days from the begin date to the end date, both counted.
  static int DayCount(TDateTime Begin, TDateTime End);
  // The end of day Index of the period (23:59:59.999).
  static TDateTime DayEnd(TDateTime Begin, int Index);
  // A balance rounded to three decimals, as the balance routine gives it.
  static double RoundBalance(double Value);

  TEXLReport* exlrptMain;
  // The client's money at the first day's end and its moves after it up
  // to the last day's end: the work query.
  TOraStoredProc* ospGetClientMoneyMoves;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
  void WriteDayColumn(TWorksheet& Sheet, int Day);
};
