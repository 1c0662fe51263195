// TfmDiscontInfo: the discount information window. The operator finds a
// client, directly or among the clients of a client group, and asks for
// the discounts it got in a period ("Просмотр":
// TfmDisInfoFilter, then TfmDisInfoShow). The service has no reports and
// no rights.
#pragma once

#include <string>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uMainBaseForm.h"

class TfmDiscontInfo : public TMainBaseForm {
  ZK_CLASS(TfmDiscontInfo, TMainBaseForm)

 public:
  TfmDiscontInfo(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);

  TPageControl* pcClients;  // "Клиенты", "Группы клиентов"
  TTabSheet *tsClients, *tsGroups;
  TDBGrid *grdClients, *grdGroups, *grdMembers;
  TDataSource *dsClients, *dsGroups, *dsMembers;
  TDBNavigator* navClients;
  TOraQuery *qGroups, *qMembers;  // the client groups; the clients of the current group
  TRadioGroup* rgClientKind;   // "  Клиенты  ": "Фирмы", "Частные лица", "Все"
  TRadioGroup* rgClientState;  // "  Состояние клиентов  ": "В работе", "Не в работе", "Все"
  TGroupBox* gbFirmType;  // "Тип фирмы", kept between sessions
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;  // "Тип фирмы": 0, 1, 2
  TActionList* alDiscontInfo;
  TAction* actView;  // "Просмотр"

  bool GroupsPage() const { return pcClients->ActivePage() == tsGroups; }
  // The clients shown: the clients list, or the members of the current group.
  TOraQuery* ClientList() const { return GroupsPage() ? qMembers : OraQuery1; }
  // The filter of the clients: kind, state and firm type; on the groups page
  // the kind filters the groups and the state the members.
  void ApplyClientFilter();
  // The members follow the current group: reloaded when its ID or WHO
  // differs from the members' parameters.
  void FollowGroup();
  void PageChange();
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;

 private:
  bool FShowFiltered = false;
};
