// TEXLPosServiceTrn: report 5, "Оборот по обслуживанию". The single
// servicings of each checked outlet or outlet group with the outlet's and
// the terminal's figures, grouped by outlet inside a group, by issuer, by
// terminal and by service as asked, and an optional summary of the totals
// by service (14 lines and one of the others). With the goods transactions
// counted apart, the rounding tails the server reports for an item's goods
// rows are added to one goods row and rounded on the server.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EXLBasePOSZKRep.h"

class TEXLPosServiceTrn : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPosServiceTrn, TEXLBasePOSZKRepDM)

 public:
  TEXLPosServiceTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;
  void SetDetailOnPOS(bool Value) { DetailOnPOS = Value; }
  // The value rounded on the server by the rounding type.
  double RoundValue(int RoundType, double Value);
  // The totals after the 14th (by service number) folded into one record of
  // the others, kept when their quantity is not 0.
  void FoldOtherServices();

  // ---- options, set by the factory before Prepare
  bool PriceTerm = false;
  bool ShowPOSAddress = false;
  bool UseIBSTrn = false;
  bool ShowClnCrd = false;
  bool DetailOnPOS = false;
  int EmitentGroupID = -1;
  bool EmitentDetails = false;
  bool ExtEmitents = true;
  bool IntEmitents = true;
  bool ServiceTotal = false;
  int TrnPurses = 0;  // 0 all, 1 money purses, 2 the others
  bool GroupByService = false;
  bool GroupByPOS = false;
  double AmountFrom = 0, AmountTo = 100000;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* SP_PosServiceTrn;
  TOraStoredProc* ospPosServiceEmtDet;
  TOraStoredProc* SP_PosServiceTrnRange;  // the checked outlets' servicings read by one query
  TOraStoredProc* ospRoundApps;
  TClientDataSet* DS_2;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
  // The tails (discount, amount, terminal amount, amount before the
  // discount, terminal price) added to the item's goods row of the
  // smallest discount, its figures rounded on the server.
  void AddIBSTails(int Emitent, int Filial, int Pos, const double (&Tails)[5]);

 private:
  // Whether the checked outlets' servicings are read by one query
  // (OutletRangeWorth), listed without issuer details.
  bool RangeWorth() const;
  // Lists the checked outlets, opens the range query with the per-outlet
  // query's inputs and orders it by outlet.
  void OpenRange(TOraStoredProc* PerOutlet);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  std::vector<int> FRowsToHide, FCellsToBlank;
  bool FRangeOpened = false;
};
