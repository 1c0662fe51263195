// TGroupEmit: the issuer group dialog "Группы эмитентов": the group's name
// (at most 40 characters, unique among the groups), its description (at
// most 100) and the firm it belongs to, picked through PickerLib. It only
// collects the values; the issuer window writes them.
#pragma once

#include <string>

#include "EditPanel.h"
#include "Ora.h"
#include "uGrpTO.h"

class TGroupEmit : public TGroupTO {
  ZK_CLASS(TGroupEmit, TGroupTO)

 public:
  TGroupEmit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TEditPanel* EditPanel1;  // "Название фирмы"
  TOraPackage* PkgEmitent;

  TOraSession* Session;
  std::string Shema;
  double FirmID = -1;       // -1: no firm
  std::string InitialName;  // the name the group had; empty for a new group

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void EditPanel1Click(TObject* Sender);
  void EditPanel1DeleteClick(TObject* Sender, bool& Handled);

 protected:
  void LoadCaptions() override;

 private:
  void Refuse(const std::string& Text);
};

// A new group: True with the name, firm ID (-1: none) and description when
// the operator confirmed.
bool NewEmitentGroup(TOraSession* Session, const std::string& Schema, std::string& Name, double& FirmID,
                     std::string& Description);
// An existing group, preset with its values; True with the new values when
// the operator confirmed, the values untouched otherwise.
bool EditEmitentGroup(TOraSession* Session, const std::string& Schema, std::string& Name,
                      const std::string& FirmName, double& FirmID, std::string& Description);
