// TfmDTarifPeriodParam: the time corrections window. It lists the time
// corrections and keeps them and their values by kind: time of day ("T"),
// period ("P"), weekday ("W") and date ("D"). Rights: 1 add (and copy), 2
// change, 3 delete; the values need right 1 or 2. Every action commits its
// writes once, or rolls them all back.
#pragma once

#include <string>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "StdCtrls.h"
#include "uMainBaseForm.h"

class TfmDTarifPeriodParam : public TMainBaseForm {
  ZK_CLASS(TfmDTarifPeriodParam, TMainBaseForm)

 public:
  TfmDTarifPeriodParam(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);

  TDBGrid* grdCorrections;
  TDataSource* dsCorrections;
  TMemo* memDescription;
  TPageControl* pcValues;
  TTabSheet *tsInterval, *tsPeriodic;
  // The value lists of the kinds "T", "P", "W", "D".
  TOraQuery* oqValues[4];
  TDataSource* dsValues[4];
  TDBGrid* grdValues[4];
  TActionList* alPeriodParam;
  TAction *actAddCorrection, *actCopyCorrection, *actEditCorrection, *actDelCorrection;
  TAction* actAddValue[4];
  TAction* actEditValue[4];
  TAction* actDelValue[4];

  bool Right(int Id) const { return Id >= 1 && Id <= 3 && FRights[Id - 1]; }
  void LoadValues(int Kind);
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;

 protected:
  void RegisterAccessFuncs() override;

 private:
  void CorrectionChanged();
  void RefreshCorrections(double ID);
  void RefreshValues(int Kind, double ID);
  bool FRights[3] = {false, false, false};
  bool FShowFiltered = false;  // the operator's filter of the corrections was on at the last closing
};
