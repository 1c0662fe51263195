// TfmSection: the sections editor of one tariff. A section names where its
// compensation applies (section outlets, outlet groups and outlet
// issuers), carries at most one parameter with its intervals and at most
// one time correction, and holds its items. Every change is written
// through REBATEDESK_PACK and committed at once, or rolled back whole.
//
// Without a screen the operator makes a section current through
// edtSection (its ID) and a linked service through edtService (its ID).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "StdCtrls.h"
#include "uBaseForm.h"

class TDBItemList;

class TfmSection : public TBaseForm {
  ZK_CLASS(TfmSection, TBaseForm)

 public:
  TfmSection(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  ~TfmSection() override;

  TOraQuery *oqSections, *oqParam, *oqServices, *oqValues, *oqItems, *oqPOS, *oqGroups, *oqEmitents;
  TDBGrid* grdSections;
  TDataSource* dsSections;
  TEditPanel* edpPeriodParam;
  TEdit* edtSection;
  TEdit* edtService;
  TActionList* alSection;
  TAction *actAddSection, *actEditSection, *actDelSection;
  TAction *actAddParam, *actEditParam, *actDelParam;
  TAction *actAddValue, *actEditValue, *actDelValue, *actClearValues, *actCheckIntervals;
  TAction *actAddServices, *actDelService, *actClearServices;
  TAction *actAddItem, *actEditItem, *actDelItem, *actClearItems;
  TAction *actAddPOS, *actDelPOS, *actClearPOS, *actAddGroup, *actDelGroup, *actClearGroups;
  TAction *actAddEmitent, *actDelEmitent, *actClearEmitents, *actSetPeriodParam, *actUnsetPeriodParam;

  double TariffID = 0;
  std::string CompType;

  bool HasSection() const;
  bool HasParam() const;
  bool DivideByService() const;
  // The service of the values: the current linked service when the
  // parameter divides by service, else none (Null).
  Variant ValueService() const;
  void SectionChanged();
  void OpenValues();
  void RefreshSections(const Variant& SectionID);
  void FormShow(TObject* Sender) override;

 private:
  TAction* NewAction(const char* Name, const char* Hint, std::function<bool()> Enabled, std::function<void()> Execute);
  void Write(const std::function<void()>& Writes);
  Variant Pack(const std::string& Routine, const std::vector<Variant>& Args = {});
  bool Confirm(const std::string& Text);
  void Reopen(TOraQuery* Query);
  std::unique_ptr<TDBItemList> FPeriodParams;
};

// Shows the sections editor of the tariff modally.
void ShowTariffSections(TOraSession* Session, const std::string& Schema, const std::string& TariffCaption,
                        const std::string& CompType, double TariffID);
