// TdmPOSActRevise: report 17, "Акт сверки". The reconciliation act that the
// operating centre and a trading firm sign: per checked outlet or outlet
// group the services sold with quantity, price and sum, the outlet's total
// (with its number of servicings and returns when asked), a block of
// totals by service and price over the whole act and the signatures of
// both sides.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TdmPOSActRevise : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TdmPOSActRevise, TEXLBasePOSZKRepDM)

 public:
  TdmPOSActRevise(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                  int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGET_ACT_REVISE; }
  void Prepare() override;

  // ---- options, set by the factory before Prepare
  bool OnlyTotal = false;
  bool NeedAmountTotals = false;
  std::string DirectorName;    // the reconciling firm's head
  std::string AccountantName;  // the reconciling firm's chief accountant
  std::string FirmReviseName;  // the reconciling firm
  int ShowTRNCount = 0;
  bool PriceTerm = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_ACT_REVISE;
  TOraPackage* opParam_pack;
  TClientDataSet* DS_2;
  TClientDataSet* dsTRN;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
};
