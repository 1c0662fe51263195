// TEXLClientNotices: report 39, "Оповещения клиентов": the notices given
// or planned for the checked clients within the period, with the client's
// contact person and, on request, its manager.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientNotices : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientNotices, TEXLBaseAmountRep)

 public:
  TEXLClientNotices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  int NoticeState = 0;  // 0 not notified, 1 notified, 2 all
  bool ShowManager = false;
  std::string ManagerCaption;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CLIENT_NOTICES;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  // [ID, "[ID] " + name, CONTACT_FACE], without a caption of its own.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
