// TfmDTarifReports: the compensation reports window. It shows the
// compensation prepared for the marked tariffs in four reports (every
// report runs over all the marked tariffs) and carries it out: the
// question TfmQuestComp, SET_COMPENSATION per tariff with a commit each,
// the totals TfmCompTotal, then CLEAR_COMPENSATION and the window closes.
#pragma once

#include <string>

#include "DBClient.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uDecoratedMainBaseForm1.h"
#include "uDlgBaseForm.h"

class TfmDTarifReports : public TDecoratedMainBaseForm_1 {
  ZK_CLASS(TfmDTarifReports, TDecoratedMainBaseForm_1)

 public:
  TfmDTarifReports(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TfmDTarifReports() override;

  TTabSheet* tsReport;
  TRadioGroup* gbTrns;  // transaction kind 0..3
  TRadioGroup* rgSort;  // "Клиенту", "ТО"
  TCheckBox* chSrvDetail;
  TCheckBox* chkTotalAmount;
  TCheckBox* chApplyComp;
  TButton* btnRunCompensation;
  TAction* actRunCompensation;
  TClientDataSet* cdsSelectedTarifRep;
  TClientDataSet* cdsRecords;  // RCHECK, ID_DTARIF, NAME: one row per marked tariff

  // Fills the record list from cdsSelectedTarifRep (once it holds the tariffs).
  void FillRecords();
  void CarryOut();

  TDataSet* GetReportDataSet(TDataSet*, bool) override { return cdsRecords; }
  bool HasCheckedRecords() override { return cdsRecords->Active() && !cdsRecords->IsEmpty(); }
  void SetParamPage(int Index) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
};

// The question before the compensation is carried out.
class TfmQuestComp : public TDlgBaseForm {
  ZK_CLASS(TfmQuestComp, TDlgBaseForm)

 public:
  TfmQuestComp(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TLabel* lblQuestion;
};

// The totals per client of the compensation just carried out.
class TfmCompTotal : public TDlgBaseForm {
  ZK_CLASS(TfmCompTotal, TDlgBaseForm)

 public:
  TfmCompTotal(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);
  TOraStoredProc* ospTotal;
  TDataSource* dsTotal;
  TDBGrid* grdTotal;
  void InitObjects() override { SetCurrentDataSet(ospTotal); }
};
