// The choosers of the tariff editor's client pages: clients
// (TfmClient_Select) and client groups (TfmGroupClnt_Select) that the
// tariff does not hold yet, each chosen row an item keyed (ID, WHO). The
// kind filter offers only the kind the editor asks for (255: every kind).
//
// Without a screen the operator marks rows through edtMark: the IDs to
// mark joined by "," ("*" every row shown).
#pragma once

#include <string>

#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uSelectBaseFrm.h"

class TDBItemList;

class TRebateDeskSelect : public TSelectBaseFrm {
  ZK_CLASS(TRebateDeskSelect, TSelectBaseFrm)

 public:
  TRebateDeskSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TDBGrid* grdMain;
  TRadioGroup* rgKind;  // "Фирмы", "Частные лица", "Все"
  TEdit* edtMark;

  void InitObjects() override { SetCurrentDataSet(OraQuery1); }
  std::unique_ptr<TDBItem> GetDBItem() override;
  // Kind 0 firms, 1 private persons, 255 every kind.
  void SetKind(int Kind);
  virtual void ApplyKindFilter();
  void MarkRows(const std::string& Keys);
};

class TfmClient_Select : public TRebateDeskSelect {
  ZK_CLASS(TfmClient_Select, TRebateDeskSelect)

 public:
  TfmClient_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TRadioGroup* rgInWork;  // "В работе", "Не в работе", "Все"
  // "Тип фирмы": "Клиент" (type 0), "Грузополучатель" (1), "Покупатель" (2);
  // kept between sessions, shown for the kinds "Фирмы" and "Все".
  TGroupBox* gbFirmType;
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;
  void ApplyKindFilter() override;
  void FormDestroy(TObject* Sender) override;
};

class TfmGroupClnt_Select : public TRebateDeskSelect {
  ZK_CLASS(TfmGroupClnt_Select, TRebateDeskSelect)

 public:
  TfmGroupClnt_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
};

bool SelectTariffClients(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List,
                         double TariffID);
bool SelectTariffClientGroups(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List,
                              double TariffID);
