// TfmPosSrvVat: the services whose VAT is cancelled at one trade outlet.
// Every active service is listed with a mark ("+": VAT cancelled now); the
// operator changes the marks, and OK switches, through
// POS_BALANCE_PACK.CHANGE_POS_SRV_VAT, each service whose mark differs from
// the one read. The caller commits. An outlet of another issuer or branch is
// shown read-only. TfrmHistoryPosVAT lists the cancellation periods of one
// service at the outlet.
#pragma once

#include <functional>
#include <string>

#include "DBGrids.h"
#include "ExtCtrls.h"
#include "uBaseForm.h"
#include "uDlgBaseForm.h"

class TOraPackage;
class TOraStoredProc;
class TToolButton;

// The service grid. Headless, the operator's value marks services by id:
// "+ID" marks, "-ID" unmarks, "ID" toggles; several are separated by commas.
class TPosSrvVatGrid : public TDBGrid {
  ZK_CLASS(TPosSrvVatGrid, TDBGrid)

 public:
  using TDBGrid::TDBGrid;
  std::function<void(const std::string&)> OnOperatorMarks;
  void SetOperatorValue(const std::string& value) override;
};

class TfrmHistoryPosVAT : public TBaseForm {
  ZK_CLASS(TfrmHistoryPosVAT, TBaseForm)

 public:
  TfrmHistoryPosVAT(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  // OraQuery1 (of the base): the periods.
  TDataSource* DataSource1;
  TDBGrid* DBGrid1;
};

class TfmPosSrvVat : public TDlgBaseForm {
  ZK_CLASS(TfmPosSrvVat, TDlgBaseForm)

 public:
  TfmPosSrvVat(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  // Inputs given before the list is opened.
  int EmitentID = 0, FilialID = 0, PosID = 0;
  bool OwnEmitent = false, OwnFilial = false;
  std::string PosCaption;

  // OraQuery1 (of the base): the services.
  TDataSource* DataSource1;
  TPosSrvVatGrid* DBGrid1;
  TToolButton *tbtnCheckAll, *tbtnUnCheckAll, *tbtnInvertCheck, *tbtnHistory;
  TPanel *TopPanel, *Panel2;
  TOraStoredProc* ospInsInToLinkTab;

  // Sets the query parameters from the inputs and opens the list.
  void OpenList();
  bool Own() const { return OwnEmitent && OwnFilial; }
  // Marks (On) or unmarks a service of the list; False when it is not listed.
  bool Mark(int ServiceID, bool On);
  // Switches every service whose mark was changed; no commit.
  void SaveChanges();
  // The history of the current service: its form when it has periods, else
  // the message "no data". Returns the form shown (owned by the dialog) or nullptr.
  TfrmHistoryPosVAT* actHistoryExecute(TObject* Sender);
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

 protected:
  void DoShow() override;
};
