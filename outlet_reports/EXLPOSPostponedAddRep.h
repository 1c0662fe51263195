// TEXLPOSPostponedAdd: report 13, "Отложенные пополнения на ТО". The
// postponed top-ups registered at each checked outlet or outlet group in the
// period, by outlet, terminal and service, with client and card.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLPOSPostponedAdd : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSPostponedAdd, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSPostponedAdd(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spPostponed; }

  TOraStoredProc* spPostponed;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};
