/*
 * Runs two modal dialogs, one for a time correction and one for a single value of it, and writes
 * the result to the database. The entry functions pick a mode and hand over to RunCorrection or
 * RunValue, which fill the dialog, show it and write after mrOk. The checks sit in the
 * FormCloseQuery methods, so a refused entry keeps the dialog open with the operator's input. For
 * a value, TakeValues turns the controls into DateBegin, DateEnd and DayOfWeek before the dialog
 * closes, and RunValue writes those members.
 */
#include "uDTarifPeriodParamEdit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

namespace {

void Warn(const std::string& Text) { ShowMessageBox(Text, TranslateAplText(rstrWarning), mkConfirmation); }

}  // namespace

// ---------------------------------------------------------------------------
// The correction

TfmDTarifPeriodParamEdit::TfmDTarifPeriodParamEdit(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmDTarifPeriodParamEdit");
  LabelNAME = Designed<TLabel>(this, "LabelNAME", this);
  LabelNAME->SetCaption("Название");
  EditNAME = Designed<TEdit>(this, "EditNAME", this);
  EditNAME->MaxLength = 60;
  // What the operator types here is data, so translating the form must leave it as entered.
  ExcludeFromTranslation(EditNAME);
  memDescription = Designed<TMemo>(this, "memDescription", this);
  memDescription->MaxLength = 100;
  ExcludeFromTranslation(memDescription);
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TfmDTarifPeriodParamEdit::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  const char* captions[] = {rdt::rstr_AddTimeCorrection, rdt::rstr_CopyTimeCorrection, rdt::rstr_ChangeTimeCorrection};
  // Modes 1, 2 and 3 pick captions 0, 1 and 2. The clamp keeps other modes inside the array: 0
  // would show the add caption, 7 the change caption.
  SetCaption(TranslateAplText(captions[std::clamp(Mode == 3 ? 2 : Mode - 1, 0, 2)]));
}

// The base class decides first. If it refuses, or the dialog closes with anything but OK, the name
// is not checked, so Cancel works with an empty name.
void TfmDTarifPeriodParamEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  // Both tests use the trimmed name, which is also what RunCorrection writes. An unchanged name
  // skips the lookup, because the correction would find itself. For an insert or a copy OldName
  // stays empty, so a filled name is looked up.
  const std::string name = Trim(EditNAME->Text());
  if (name.empty()) {
    Warn(Format(TranslateAplText(rstr_fmt_MustFillFieldName), {LabelNAME->Caption()}));
    CanClose = false;
  } else if (name != OldName &&
             RebateDeskExec(Session, Shema, "EXIST_REBATEDESK_PER_PAR_NAME", {Variant(name)}).AsInteger() == 1) {
    Warn(TranslateAplText(rdt::rstrTitleAlreadyExists));
    CanClose = false;
  }
  // A refusal by the base class has already returned, so a false CanClose here comes from the name
  // checks.
  if (!CanClose && EditNAME->CanFocus()) EditNAME->SetFocus();
}

namespace {

// ID works in both directions: modes 1 and 2 set it to the new key, mode 3 reads it as the row to
// update. Without mrOk it keeps the caller's value, so test the result before using a new ID.
int RunCorrection(TOraSession* Session, const std::string& Schema, int Mode, double SourceID, double& ID,
                  const std::string& Description, const std::string& Name) {
  TFormHolder<TfmDTarifPeriodParamEdit> dialog(CreateComponent<TfmDTarifPeriodParamEdit>(nullptr, Session, Schema));
  dialog->Mode = Mode;
  // A copy is not given the name or description of its source: the operator enters them, and
  // SourceID goes to the database as the correction to copy.
  if (Mode == 3) {
    dialog->OldName = Name;
    dialog->EditNAME->SetText(Name);
    dialog->memDescription->SetText(Description);
  }
  const int result = dialog->ShowModal();
  if (result != mrOk) return result;
  const std::string name = Trim(dialog->EditNAME->Text());
  const std::string description = dialog->memDescription->Text();
  // Opened after the dialog has closed, so the scope does not span the time the operator spends
  // typing. An exception from one of the calls skips the Commit below.
  TCommitScope commit(Session);
  if (Mode == 1) {
    TRebateDeskCall call(Session, Schema, "INS_REBATEDESK_PER_PAR");
    call.Set("P_NAME", Variant(name));
    call.Set("P_DESCRIPTION", Variant(description));
    ID = call.Exec("P_ID_REBATEDESK_PERIOD_PARAM").AsDouble();
  } else if (Mode == 2) {
    TRebateDeskCall call(Session, Schema, "INS_LIKE_REBATEDESK_PER_PAR");
    call.Set("P_ID_LIKE_ODPP", Variant(SourceID));
    call.Set("P_NAME", Variant(name));
    call.Set("P_DESCRIPTION", Variant(description));
    ID = call.Exec("P_ID_REBATEDESK_PERIOD_PARAM").AsDouble();
  } else {
    TRebateDeskCall call(Session, Schema, "UPD_REBATEDESK_PER_PAR");
    call.Set("P_ID_REBATEDESK_PERIOD_PARAM", Variant(ID));
    call.Set("P_NAME", Variant(name));
    call.Set("P_DESCRIPTION", Variant(description));
    call.Exec();
  }
  commit.Commit();
  return result;
}

}  // namespace

int AddTimeCorrection(TOraSession* Session, const std::string& Schema, double& ID) {
  return RunCorrection(Session, Schema, 1, 0, ID, {}, {});
}

int CopyTimeCorrection(TOraSession* Session, const std::string& Schema, double SourceID, double& ID) {
  return RunCorrection(Session, Schema, 2, SourceID, ID, {}, {});
}

int ChangeTimeCorrection(TOraSession* Session, const std::string& Schema, double ID, const std::string& Description,
                         const std::string& Name) {
  // RunCorrection takes the ID by reference for the sake of the inserting modes; mode 3 leaves it
  // unchanged, so nothing has to be handed back.
  double id = ID;
  return RunCorrection(Session, Schema, 3, 0, id, Description, Name);
}

// ---------------------------------------------------------------------------
// A value

TfmDTarifPeriodParValEdit::TfmDTarifPeriodParValEdit(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmDTarifPeriodParValEdit");
  pcKind = Designed<TPageControl>(this, "pcKind", this);
  auto page = [this](const char* Name, const char* Caption) {
    auto* sheet = Designed<TTabSheet>(this, Name);
    sheet->SetPageControl(pcKind);
    sheet->SetCaption(Caption);
    // With the tabs hidden the operator cannot switch to another kind; FormShow activates the page
    // that belongs to Kind.
    sheet->TabVisible = false;
    return sheet;
  };
  tsTime = page("tsTime", "Поправка по времени суток");
  tsPeriod = page("tsPeriod", "Поправка за период");
  tsWeek = page("tsWeek", "Поправка на день недели");
  tsDate = page("tsDate", "Поправка на дату");
  dtpTimeBegin = Designed<TDateTimePicker>(this, "dtpTimeBegin", tsTime);
  dtpTimeEnd = Designed<TDateTimePicker>(this, "dtpTimeEnd", tsTime);
  for (TDateTimePicker* time : {dtpTimeBegin, dtpTimeEnd}) {
    time->Kind = dtkTime;
    time->Format = "HH:mm:ss";
  }
  sdtPeriod = Designed<TScrollDateTime>(this, "sdtPeriod", tsPeriod);
  sdtPeriod->SetFormat("dd.MM.yyyy HH:mm:ss");
  lbWeek = Designed<TListBox>(this, "lbWeek", tsWeek);
  // The order is part of the stored format: Monday, index 0, is written as day 1 and Sunday as day
  // 7.
  for (const char* day : {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"})
    lbWeek->AddItem(day);
  lbWeek->OnClick = [this](TObject*) { ChooseFreeDay(lbWeek->ItemIndex() + 1); };
  dtpDate = Designed<TDateTimePicker>(this, "dtpDate", tsDate);
  edValue = Designed<TEdit>(this, "edValue", this);
  edValue->MaxLength = 9;
  edValue->SetText("0");
  rgSign = Designed<TRadioGroup>(this, "rgSign", this);
  rgSign->Columns = 2;
  // SignedValue and ChangeTimeCorrectionValue rely on this order: index 0 is the discount, index 1
  // the surcharge.
  for (const char* item : {"Скидка", "Наценка"}) rgSign->Items().Add(item);
  rgSign->SetItemIndex(0);
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

// A typed sign is dropped and the radio group decides: "-5" as a surcharge gives 5, "5" as a
// discount gives -5. Text that is not a number counts as 0, which FormCloseQuery refuses.
double TfmDTarifPeriodParValEdit::SignedValue() const {
  const double value = std::fabs(StrToFloatDef(Trim(edValue->Text()), 0));
  return rgSign->ItemIndex() == 1 ? value : -value;
}

void TfmDTarifPeriodParValEdit::ChooseFreeDay(int Day) {
  // With all seven days used the loop below would not end, so the choice is left as it is.
  // Otherwise day % 7 + 1 wraps from Sunday to Monday: with 6 and 7 used, a start at 6 goes to 7
  // and then to 1.
  if (UsedDays.size() >= 7) return;
  int day = std::clamp(Day, 1, 7);
  while (UsedDays.count(day)) day = day % 7 + 1;
  if (lbWeek->ItemIndex() != day - 1) lbWeek->SetItemIndex(day - 1);
}

// Call it after Kind and the controls are set, because it reads the values back through
// TakeValues. FormCloseQuery then compares two sets of values that both came out of the same
// controls.
void TfmDTarifPeriodParValEdit::Remember() {
  TakeValues();
  FRememberedBegin = DateBegin;
  FRememberedEnd = DateEnd;
  FRememberedDay = DayOfWeek;
}

void TfmDTarifPeriodParValEdit::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  SetCaption(TranslateAplText(Mode == 3 ? rdt::rstr_EditParTarif : rdt::rstr_AddParTarif));
  TTabSheet* pages[] = {tsTime, tsPeriod, tsWeek, tsDate};
  // A letter outside "TPWD" gives npos, and npos % 4 is 3, so the date page opens. Such a kind
  // also takes the date branch of TakeValues.
  pcKind->SetActivePage(pages[std::string("TPWD").find(Kind.empty() ? 'T' : Kind[0]) % 4]);
  if (Kind == "W") {
    UsedDays.clear();
    // The value being edited is left out by its ID, so its own day stays free to choose. An insert
    // passes -1 here.
    TOraQuery days(nullptr);
    days.SetSession(Session);
    days.SetSQLText("SELECT day_of_week FROM " + (Shema.empty() ? std::string() : Shema + ".") +
                    "V_REBATEDESK_PERIOD_PARAM_WEEK WHERE id_dtarif_period_param = :pID"
                    " AND id_dtarif_period_param_val <> :pIDVal");
    days.ParamByName("pID")->SetAsFloat(CorrectionID);
    days.ParamByName("pIDVal")->SetAsFloat(ValueID);
    days.Open();
    for (; !days.Eof(); days.Next()) UsedDays.insert(days.Fields()[0]->AsInteger());
    // No selection is index -1, which becomes day 1. The call also moves the initial choice off a
    // day that is already used.
    ChooseFreeDay(std::max(1, lbWeek->ItemIndex() + 1));
  }
}

void TfmDTarifPeriodParValEdit::TakeValues() {
  // The reset is needed because Remember and earlier attempts to close may have left values here.
  // A date fills DateBegin alone and leaves DateEnd null.
  DateBegin = DateEnd = DayOfWeek = Variant::Null();
  if (Kind == "T") {
    DateBegin = Variant(TDateTime(dtpTimeBegin->Time()));
    DateEnd = Variant(TDateTime(dtpTimeEnd->Time()));
  } else if (Kind == "P") {
    DateBegin = Variant(sdtPeriod->BeginDate());
    DateEnd = Variant(sdtPeriod->EndDate());
  } else if (Kind == "W") {
    DayOfWeek = Variant(lbWeek->ItemIndex() + 1);
  } else {
    DateBegin = Variant(dtpDate->Date());
  }
}

void TfmDTarifPeriodParValEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  // Equal ends are accepted. Both times of kind "T" are compared within one day, so 22:00:00 to
  // 06:00:00 is refused.
  if ((Kind == "T" && dtpTimeEnd->Time() < dtpTimeBegin->Time()) ||
      (Kind == "P" && sdtPeriod->EndDate() < sdtPeriod->BeginDate())) {
    Warn(TranslateAplText(rdt::rstr_msg_DateBeginMustBigestDateEnd));
    CanClose = false;
    return;
  }
  // A zero discount yields -0.0, which still compares equal to 0, so a zero amount is refused
  // under either sign.
  if (SignedValue() == 0) {
    Warn(TranslateAplText(rdt::rstr_RebateDeskPerParZero));
    if (edValue->CanFocus()) edValue->SetFocus();
    CanClose = false;
    return;
  }
  // Must stay ahead of the early return below: RunValue writes these members even when just the
  // amount has changed.
  TakeValues();
  // An edit repeats the overlap test if its time or day differs from what Remember stored.
  // Changing -5 to 7 on the same weekday skips the test.
  const bool changed = Mode != 3 || VarToStr(DateBegin) != VarToStr(FRememberedBegin) ||
                       VarToStr(DateEnd) != VarToStr(FRememberedEnd) || VarToStr(DayOfWeek) != VarToStr(FRememberedDay);
  if (!changed) return;
  const Variant exists =
      RebateDeskExec(Session, Shema, "EXIST_REBATEDESK_PER_PAR_VAL",
                     {Variant(Mode == 3 ? ValueID : 0.0), Variant(CorrectionID), DateBegin, DateEnd, DayOfWeek,
                      Variant(Kind)});
  if (!exists.IsEmptyOrNull() && exists.AsInteger() != 0) {
    Warn(OverlapText());
    CanClose = false;
  }
}

// The refusal names the value that the new one would overlap (the first
// that the existence test found).
std::string TfmDTarifPeriodParValEdit::OverlapText() {
  // Oracle keeps package variables per session, so OVERLAP_ID must be read through the Session
  // that ran the existence test, before another call there can change it. If no row has that ID,
  // the general refusal text is used.
  TOraPackage pack(nullptr);
  pack.SetSession(Session);
  pack.SetPackageName((Shema.empty() ? std::string() : Shema + ".") + "REBATEDESK_PACK");
  TOraQuery value(nullptr);
  value.SetSession(Session);
  value.SetSQLText("SELECT DATE_BEGIN, DATE_END, DAY_OF_WEEK, VAL FROM " + (Shema.empty() ? std::string() : Shema + ".") +
                   "DTARIF_PERIOD_PARAM_VAL WHERE ID_DTARIF_PERIOD_PARAM_VAL = :pIDVal");
  value.ParamByName("pIDVal")->SetAsFloat(pack.VariableByName("OVERLAP_ID").AsFloat());
  value.Open();
  if (value.Eof()) return TranslateAplText(rdt::rstr_RebateDeskPerParValErr);
  auto at = [&value](int I, const char* Pattern) {
    return FormatDateTime(Pattern, TDateTime(value.Fields()[I]->AsFloat()));
  };
  std::string when;
  if (Kind == "T")
    when = at(0, "hh:nn:ss") + " - " + at(1, "hh:nn:ss");
  else if (Kind == "P")
    when = at(0, "dd.mm.yyyy hh:nn:ss") + " - " + at(1, "dd.mm.yyyy hh:nn:ss");
  else if (Kind == "W")
    when = lbWeek->Items().Strings(std::clamp(value.Fields()[2]->AsInteger(), 1, 7) - 1);
  else
    when = at(0, "dd.mm.yyyy");
  return Format(TranslateAplText(rdt::rstr_fmt_RebateDeskPerParValOverlap), {when, value.Fields()[3]->AsString()});
}

namespace {

// Load runs after Kind is set, since Remember depends on it, and before ShowModal, since FormShow
// uses Mode and ValueID. Load has to set Mode, which also selects the insert or the update below.
int RunValue(TOraSession* Session, const std::string& Schema, const std::string& Kind, double& ID,
             double CorrectionID, const std::function<void(TfmDTarifPeriodParValEdit&)>& Load) {
  TFormHolder<TfmDTarifPeriodParValEdit> dialog(CreateComponent<TfmDTarifPeriodParValEdit>(nullptr, Session, Schema));
  dialog->Kind = Kind;
  dialog->CorrectionID = CorrectionID;
  Load(*dialog);
  const int result = dialog->ShowModal();
  if (result != mrOk) return result;
  TCommitScope commit(Session);
  if (dialog->Mode == 1) {
    TRebateDeskCall call(Session, Schema, "INS_REBATEDESK_PER_PAR_VAL");
    call.Set("P_ID_REBATEDESK_PER_PAR", Variant(CorrectionID));
    call.Set("P_DATE_BEGIN", dialog->DateBegin);
    call.Set("P_DATE_END", dialog->DateEnd);
    call.Set("P_DAY_OF_WEEK", dialog->DayOfWeek);
    call.Set("P_PARAM_VAL_TYPE", Variant(Kind));
    call.Set("P_VAL", Variant(dialog->SignedValue()));
    ID = call.Exec("P_ID_REBATEDESK_PER_PAR_VAL").AsDouble();
  } else {
    // The update sends neither the kind nor the correction, so an edit cannot move a value to
    // another list.
    TRebateDeskCall call(Session, Schema, "UPD_REBATEDESK_PER_PAR_VAL");
    call.Set("P_ID_REBATEDESK_PER_PAR_VAL", Variant(ID));
    call.Set("P_DATE_BEGIN", dialog->DateBegin);
    call.Set("P_DATE_END", dialog->DateEnd);
    call.Set("P_DAY_OF_WEEK", dialog->DayOfWeek);
    call.Set("P_VAL", Variant(dialog->SignedValue()));
    call.Exec();
  }
  commit.Commit();
  return result;
}

}  // namespace

int AddTimeCorrectionValue(TOraSession* Session, const std::string& Schema, const std::string& Kind, double& ID,
                           double CorrectionID) {
  return RunValue(Session, Schema, Kind, ID, CorrectionID, [](TfmDTarifPeriodParValEdit& D) {
    D.Mode = 1;
    D.ValueID = -1;
    D.dtpTimeBegin->SetTime(0);
    D.dtpTimeEnd->SetTime(0);
    const TDateTime today = Date();
    // A TDateTime counts days, so 1.0 / 86400 is one second and the proposed period runs from
    // 00:00:00 to 23:59:59 today.
    D.sdtPeriod->SetPeriod(today, TDateTime(today.Value + 1 - 1.0 / 86400));
    D.dtpDate->SetDate(today);
  });
}

// Weekday, End and Begin are all Variants, and End comes before Begin, so a call with them swapped
// would still compile.
int ChangeTimeCorrectionValue(TOraSession* Session, const std::string& Schema, const std::string& Kind, double Value,
                              const Variant& Weekday, const Variant& End, const Variant& Begin, double ValueID,
                              double CorrectionID) {
  double id = ValueID;
  return RunValue(Session, Schema, Kind, id, CorrectionID, [&](TfmDTarifPeriodParValEdit& D) {
    D.Mode = 3;
    D.ValueID = ValueID;
    // Splits the stored number into amount and sign, which SignedValue joins again: -2.5 shows as
    // "2.5" with the discount chosen, 2.5 as "2.5" with the surcharge.
    D.edValue->SetText(FormatFloat("0.####", std::fabs(Value)));
    D.rgSign->SetItemIndex(Value >= 0 ? 1 : 0);
    auto date = [](const Variant& V) { return V.IsEmptyOrNull() ? TDateTime(0) : TDateTime(V.AsDouble()); };
    if (Kind == "T") {
      D.dtpTimeBegin->SetTime(date(Begin));
      D.dtpTimeEnd->SetTime(date(End));
    } else if (Kind == "P") {
      D.sdtPeriod->SetPeriod(date(Begin), date(End));
    } else if (Kind == "W") {
      D.lbWeek->SetItemIndex(Weekday.IsEmptyOrNull() ? 0 : Weekday.AsInteger() - 1);
    } else {
      D.dtpDate->SetDate(date(Begin));
    }
    D.Remember();
  });
}
