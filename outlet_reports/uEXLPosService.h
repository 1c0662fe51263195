// TEXLPosService: report 28, "Оборот по услугам-2". Per checked outlet or
// outlet group its quantity and cost by service, the lines numbered on
// through the whole report.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLPosService : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPosService, TEXLBasePOSZKRepDM)

 public:
  TEXLPosService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;

  // ---- options, set by the factory before Prepare
  bool IntEmitents = true;
  bool ExtEmitents = true;

  // The number the next line gets.
  int LineNo = 1;
  TEXLReport* exlrptMain;
  TOraStoredProc* SPService;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};
