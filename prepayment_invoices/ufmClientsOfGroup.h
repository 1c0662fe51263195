// TfmClientsOfGroup: the members of a client group of the invoicing. Every
// client is listed with its group; the operator marks the clients that are to
// be members (a client of another group moves) and unmarks those that are to
// leave. Closing with OK writes the changes; the caller commits or rolls back
// once.
#pragma once

#include <functional>
#include <string>

#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TOraPackage;

// The client grid. Headless, the operator's value marks clients by id: "+ID"
// marks, "-ID" unmarks, "ID" toggles; several are separated by commas.
class TClientsOfGroupGrid : public TDBGrid {
  ZK_CLASS(TClientsOfGroupGrid, TDBGrid)

 public:
  using TDBGrid::TDBGrid;
  std::function<void(const std::string&)> OnOperatorMarks;
  void SetOperatorValue(const std::string& value) override;
};

class TfmClientsOfGroup : public TDlgBaseForm {
  ZK_CLASS(TfmClientsOfGroup, TDlgBaseForm)

 public:
  TfmClientsOfGroup(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, int AGroupID,
                    const std::string& AGroupName);
  ~TfmClientsOfGroup() override;

  TOraQuery* qryClients;
  TOraQuery* qryMembers;
  TDataSource* dsClients;
  TClientsOfGroupGrid* grdClients;
  TButton *btnCheckAll, *btnUnCheckAll, *btnInvert;
  TRadioGroup* rgClientType;  // "Все", "Фирмы", "Частные лица"
  TGroupBox* gbAttached;      // "Закрепленные за группой"
  TCheckBox *chkThisGroup, *chkOtherGroups, *chkNoGroup;
  TGroupBox* gbFirmType;  // "Тип фирмы"
  TCheckBox *chkTypeClient, *chkTypeConsignee, *chkTypeBuyer;
  TOraPackage* opPayable;

  int GroupID() const { return FGroupID; }
  // The filter of the list: the client kind and attachment terms, then the
  // firm types unless private persons are shown.
  std::string ListFilter() const;
  std::string AttachedTerm() const;
  void ApplyFilter();
  // Marks (On) or unmarks a client of the list; False when it is not listed.
  bool Mark(double ClientID, bool On);
  // Adds the marked non-members, removes the unmarked members.
  void WriteMembership();
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

 private:
  void Paint(TCheckBox* Box);
  int FGroupID;
};
