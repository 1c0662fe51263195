// The time corrections' dialogs: TfmDTarifPeriodParamEdit adds, copies or
// renames a time correction under a name no other correction has;
// TfmDTarifPeriodParValEdit adds or changes one value (a time of day, a
// period, a weekday or a date with its correction, stored negative for a
// discount) and refuses a second value for the same time. Each entry
// writes on OK and commits.
#pragma once

#include <set>
#include <string>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TfmDTarifPeriodParamEdit : public TDlgBaseForm {
  ZK_CLASS(TfmDTarifPeriodParamEdit, TDlgBaseForm)

 public:
  TfmDTarifPeriodParamEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TLabel* LabelNAME;
  TEdit* EditNAME;
  TMemo* memDescription;
  int Mode = 1;  // 1 insert, 2 copy, 3 edit
  std::string OldName;

  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
};

class TfmDTarifPeriodParValEdit : public TDlgBaseForm {
  ZK_CLASS(TfmDTarifPeriodParValEdit, TDlgBaseForm)

 public:
  TfmDTarifPeriodParValEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TPageControl* pcKind;
  TTabSheet *tsTime, *tsPeriod, *tsWeek, *tsDate;
  TDateTimePicker *dtpTimeBegin, *dtpTimeEnd, *dtpDate;
  TScrollDateTime* sdtPeriod;
  TListBox* lbWeek;  // "Понедельник" .. "Воскресенье": the day is the index + 1
  TEdit* edValue;    // "Поправка"
  TRadioGroup* rgSign;  // "Скидка", "Наценка"

  std::string Kind = "T";
  double CorrectionID = 0;
  double ValueID = -1;
  int Mode = 1;  // 1 insert, 3 edit
  // The values written: null unless the kind uses them.
  Variant DateBegin, DateEnd, DayOfWeek;
  // The weekdays the other values of the correction use.
  std::set<int> UsedDays;

  // The stored value: the number, negative for a discount.
  double SignedValue() const;
  // Remembers the loaded values (edit mode).
  void Remember();
  // Moves the weekday choice from Day on past every used day (wrapping).
  void ChooseFreeDay(int Day);
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

 private:
  void TakeValues();
  std::string OverlapText();
  Variant FRememberedBegin, FRememberedEnd, FRememberedDay;
};

int AddTimeCorrection(TOraSession* Session, const std::string& Schema, double& ID);
int CopyTimeCorrection(TOraSession* Session, const std::string& Schema, double SourceID, double& ID);
int ChangeTimeCorrection(TOraSession* Session, const std::string& Schema, double ID, const std::string& Description,
                         const std::string& Name);
int AddTimeCorrectionValue(TOraSession* Session, const std::string& Schema, const std::string& Kind, double& ID,
                           double CorrectionID);
int ChangeTimeCorrectionValue(TOraSession* Session, const std::string& Schema, const std::string& Kind, double Value,
                              const Variant& Weekday, const Variant& End, const Variant& Begin, double ValueID,
                              double CorrectionID);
