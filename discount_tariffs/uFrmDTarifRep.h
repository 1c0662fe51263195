// TFrmDTarifRep: the tariff reports window. The operator marks discount
// tariffs, picks one of three turnover reports with its detail order and
// the clients taken into account (one shared choice over the three pages),
// a period and the output, and runs them; the factory picks one of the
// eight turnover modules and gives it a copy of the marked tariffs.
#pragma once

#include <string>

#include "ComCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uZK_DecorBaseForm.h"

class TFrmDTarifRep : public TZK_DecorBaseForm {
  ZK_CLASS(TFrmDTarifRep, TZK_DecorBaseForm)

 public:
  TFrmDTarifRep(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TFrmDTarifRep() override;

  TPageControl* PageCtrl_Subjects;
  TTabSheet* TS_DTarifs;
  TDBGrid* DBGrd_DTarifs;
  TDataSource* DS_DTarif;
  TMemo* DBMem_DTarif_Descr;
  TToolButton *TB_CheckAll1, *TB_UnCheckAll1, *TB_InvertAll1;
  TClientDataSet* DS_TempReport;
  TTabSheet* tsParams[3];
  TRadioGroup *rdgrpTypeDetailForClient, *rdgrpTypeDetailForPOS, *rdgrpTypeDetailForService;
  TRadioGroup *rdgrpAllowClientOfDTarif0, *rdgrpAllowClientOfDTarif1, *rdgrpAllowClientOfDTarif2;
  TPanel* paFC;
  TCheckBox* chSeparateFixPrice;

  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllRows) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  std::string GetNoRecordCaption() override;
  void SetParamPage(int Index) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;

 private:
  void ShowDescription();
};
