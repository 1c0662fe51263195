// TfmDiscontInfo: the discount information window. The operator finds a
// client and asks for the discounts it got in a period ("Просмотр":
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

  TDBGrid* grdClients;
  TDataSource* dsClients;
  TRadioGroup* rgClientKind;   // "  Клиенты  ": "Фирмы", "Частные лица", "Все"
  TRadioGroup* rgClientState;  // "  Состояние клиентов  ": "В работе", "Не в работе", "Все"
  TGroupBox* gbFirmType;  // "Тип фирмы", kept between sessions
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;  // "Тип фирмы": 0, 1, 2
  TActionList* alDiscontInfo;
  TAction* actView;  // "Просмотр"

  // The filter of the clients: kind, state and firm type.
  void ApplyClientFilter();
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
};
