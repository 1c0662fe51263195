// TfmContentEdit: the content of a tariff section. For a place (any
// place, chosen section outlets or chosen section outlet groups) and a
// service (any or chosen ones) it states the compensation: a fixed price,
// a correction in percent or in currency (markup or discount), none, or a
// cancellation; and how the tariff's discount meets the client's
// additional one. One entry writes one row per combination of the chosen
// places and services; a change deletes the old row and inserts the new
// ones in one transaction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "CurrEdit.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"
#include "uItemID.h"

class TDataSet;

// One item row to insert: section outlet, section group and service, Null for "any".
struct TItemRow {
  Variant POS, Group, Service;
};
// The rows of a choice; a list whose "all" flag is set stands for any.
std::vector<TItemRow> ItemRows(const TDBItemList& POS, const TDBItemList& Groups, const TDBItemList& Services);

class TfmContentEdit : public TDlgBaseForm {
  ZK_CLASS(TfmContentEdit, TDlgBaseForm)

 public:
  TfmContentEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TRadioGroup* rgPlace;    // "Иначе", "Выбрать ТО", "Выбрать группу ТО"
  TEditPanel* edpPOS;
  TEditPanel* edpGroup;
  TRadioGroup* rgService;  // "Иначе", "Выбрать"
  TEditPanel* edpService;
  TPageControl* pcKind;
  TTabSheet *tsComp, *tsUndo;
  TRadioGroup* rgCompType;  // "Фиксированная цена", "В процентах", "В валюте", "Не предоставляется"
  TRadioGroup* rgSign;      // "Наценка", "Скидка"
  TRxCalcEdit* edValue;
  TRadioGroup* rgUseType;
  TCheckBox* chkNoNegative;
  TRadioGroup* rgUndo;  // "Полная отмена компенсации", ...

  TDBItemList POSList, GroupList, ServiceList;
  double SectionID = 0;
  bool InsertMode = true;

  std::string Code() const;
  double SignedValue() const;
  int UseType() const { return rgUseType->ItemIndex(); }
  int NoNegative() const { return UseType() == 1 && chkNoNegative->Checked() ? 1 : 0; }
  void LoadFrom(TDataSet* Item);
  void PlaceChanged();
  void ServiceChanged();
  void KindChanged();
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
};

bool AddSectionItem(TOraSession* Session, const std::string& Schema, double SectionID);
bool ChangeSectionItem(TOraSession* Session, const std::string& Schema, TDataSet* Items);
