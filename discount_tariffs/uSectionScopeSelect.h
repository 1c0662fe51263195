// The scope choosers of the tariff sections: outlets, outlet issuers and
// outlet groups that no section of the tariff holds yet (so each belongs to
// at most one section of a tariff), and the outlets and outlet groups that
// one section holds. One family on the selection dialog: they differ in
// query, item key and caption. Marking every row of an unfiltered chooser
// gives the list its "all" flag.
//
// Without a screen the operator marks rows through edtMark: the rows' MARK
// keys joined by "," ("*" every row shown); an outlet's key is
// "issuer.outlet".
#pragma once

#include <string>
#include <vector>

#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uSelectBaseFrm.h"

class TDBItemList;

class TSectionScopeSelect : public TSelectBaseFrm {
  ZK_CLASS(TSectionScopeSelect, TSelectBaseFrm)

 public:
  TSectionScopeSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TDBGrid* grdMain;
  TEdit* edtMark;
  // The item key's fields, in order; the item's name field.
  std::vector<std::string> KeyFields;
  std::string NameField = "CAPTION";
  std::string Parameter;  // the query's parameter: the tariff or the section

  void InitObjects() override { SetCurrentDataSet(OraQuery1); }
  std::unique_ptr<TDBItem> GetDBItem() override;
  void LocateItem(const TDBItem& Item) override;
  void MarkRows(const std::string& Keys);
  void SetQuery(const std::string& Sql, const std::string& Order);
};

// Outlets for a section: the filter "Все", "Свои", "Чужие" (rgOwn).
class TFormPOS_Select : public TSectionScopeSelect {
  ZK_CLASS(TFormPOS_Select, TSectionScopeSelect)

 public:
  TFormPOS_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TRadioGroup* rgOwn;
  TButton* btnSelByGroup;  // "Выделить по группе ТО": the outlets of the groups picked
};

class TFormPOS_Emitent_Select : public TSectionScopeSelect {
  ZK_CLASS(TFormPOS_Emitent_Select, TSectionScopeSelect)

 public:
  TFormPOS_Emitent_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TRadioGroup* rgInWork;
};

class TfmPOSGroupsSelect : public TSectionScopeSelect {
  ZK_CLASS(TfmPOSGroupsSelect, TSectionScopeSelect)

 public:
  TfmPOSGroupsSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
};

class TFormSectionPOS_Select : public TSectionScopeSelect {
  ZK_CLASS(TFormSectionPOS_Select, TSectionScopeSelect)

 public:
  TFormSectionPOS_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
};

class TfmSectionGrPOSSelect : public TSectionScopeSelect {
  ZK_CLASS(TfmSectionGrPOSSelect, TSectionScopeSelect)

 public:
  TfmSectionGrPOSSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
};

// Each: true when the operator closed the chooser with OK (the list then
// holds the marked rows).
bool SelectPOSForSection(TOraSession* Session, const std::string& Schema, TDBItemList& List, double TariffID);
bool SelectEmitentsForSection(TOraSession* Session, const std::string& Schema, TDBItemList& List, double TariffID);
bool SelectPOSGroupsForSection(TOraSession* Session, const std::string& Schema, TDBItemList& List, double TariffID);
bool SelectSectionPOS(TOraSession* Session, const std::string& Schema, TDBItemList& List, double SectionID);
bool SelectSectionGroups(TOraSession* Session, const std::string& Schema, TDBItemList& List, double SectionID);
