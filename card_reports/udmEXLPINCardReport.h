// Report 24, "PIN - конверты": one PIN envelope per card, one under another
// on the sheet CardPIN or, with the settable template, three in a row on
// CardPIN_Gor with the chosen items and the text moved down by RowUp
// points. A page break follows every envelope block. PIN codes are printed
// only while PARAM_PACK.PIN_VIEW allows it, read when the report is
// prepared: at 0 nothing is built and the run says why.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseCardReport.h"

class TdmEXLPINCardReport : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmEXLPINCardReport, TEXLBaseCardReportDM)

 public:
  TdmEXLPINCardReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  void SetSettableTemplate(bool Value);
  // Heights of the first three rows of an envelope block for RowUp points.
  static std::vector<double> RowUpHeights(int RowUp);

  bool SettableTemplate = false;
  int RowUp = 800;
  bool ShowClientName = false;
  bool ShowGraphNumber = false;
  bool ShowFirmName = false;
  bool ShowPIN = false;
  bool ShowOnlinePIN = false;
  std::vector<int> EnvelopeRows;

  TOraStoredProc* ospGetCardPIN;
  TClientDataSet* DS_2;
  TEXLReport* exlrepMain;

 protected:
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardPIN; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
