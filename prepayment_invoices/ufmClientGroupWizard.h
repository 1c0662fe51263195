// TfmClientGroupWizard: the editor of a client group of the invoicing (its
// name, its invoicing frequency and its description), and the two calls that
// run it. The editor writes the group when it closes with OK; a write the
// database refuses keeps it open. The caller commits or rolls back once.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TOraPackage;

class TfmClientGroupWizard : public TDlgBaseForm {
  ZK_CLASS(TfmClientGroupWizard, TDlgBaseForm)

 public:
  // GroupID 0: a new group.
  TfmClientGroupWizard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, int AGroupID);

  TLabel* lblName;  // "Название группы"
  TEdit* edtName;
  TGroupBox* gbFrequency;  // "Частота выставления счетов клиенту"
  TLabel* lblFrequency;    // "Сколько раз"
  TSpinEdit* seFrequency;
  TGroupBox* gbPeriod;  // "Период"
  TComboBox* cbDuration;
  TSpinEdit* seQuantity;
  TMemo* memInfo;
  TLabel* lblDescription;  // "Дополнительная информация"
  TMemo* memDescription;
  TOraPackage* opPayable;

  int GroupID() const { return FGroupID; }
  // The information text of the present frequency, unit and quantity.
  void UpdateInfo();
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

 private:
  int FGroupID;
};

// Runs the editor for a new group: its id, or 0 when cancelled.
int CreateClientGroup(TOraSession* Session, const std::string& Schema);
// Runs the editor for a group: True when it was written.
bool EditClientGroup(TOraSession* Session, const std::string& Schema, int GroupID);
