/*
 * Shows a modal dialog for a period and a transaction kind, then calls PREPARE_COMPENSATION once
 * for each tariff row. PrepareCompensation creates the form, gives it a cursor over the caller's
 * tariffs and reads the choices back after OK. The tariffs have to be in place before ShowModal,
 * because FormShow enables OK by whether there are rows. The period passes from one opening to the
 * next through settings taken by Shema: FormShow reads them and FormCloseQuery writes them.
 */
#include "uPrepareComp.h"

#include "DateTime.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uComFuncOfServices.h"
#include "uDialogKitInt.h"
#include "uINIConfig.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

TfmPrepareComp::TfmPrepareComp(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmPrepareComp");
  SetCaption("Подготовить компенсацию");
  sdtDates = Designed<TScrollDateTime>(this, "sdtDates", this);
  sdtDates->SetFormat("dd.MM.yyyy H:mm:ss");
  gbTrns = Designed<TRadioGroup>(this, "gbTrns", this);
  gbTrns->SetCaption("  Учитывать транзакции  ");
  for (const char* item : {"Все", "Если была скидка", "Если не было скидки"}) gbTrns->Items().Add(item);
  gbTrns->SetItemIndex(2);
  cdsTariffs = Designed<TClientDataSet>(this, "cdsTariffs");
  dsTariffs = Designed<TDataSource>(this, "dsTariffs");
  dsTariffs->SetDataSet(cdsTariffs);
  grdTariffs = Designed<TDBGrid>(this, "grdTariffs", this);
  grdTariffs->SetDataSource(dsTariffs);
  chkReports = Designed<TCheckBox>(this, "chkReports", this);
  chkReports->SetCaption("Отчеты");
  chkReports->SetChecked(true);
  chkReports->SetVisible(false);
  chkApply = Designed<TCheckBox>(this, "chkApply", this);
  chkApply->SetCaption("Провести компенсацию");
  chkApply->SetVisible(false);
  // Attached last, so the SetChecked above runs with no handler.
  for (TCheckBox* box : {chkReports, chkApply}) box->OnClick = [this](TObject* Sender) { CheckClick(Sender); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

// The index is the position among the captions added in the constructor, so reordering those
// changes the code sent. The default, 2, gives ONLY_FIRST, as does anything but 0 and 1.
std::string TfmPrepareComp::TrnKindCode() const {
  const int i = gbTrns->ItemIndex();
  return i == 0 ? "ALL" : i == 1 ? "ONLY_NOT_FIRST" : "ONLY_FIRST";
}

void TfmPrepareComp::CheckClick(TObject*) { OkBtn->SetEnabled(chkReports->Checked() || chkApply->Checked()); }

void TfmPrepareComp::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  const TDateTime begin = GetPeriodStarting(Shema), end = GetPeriodEnding(Shema);
  // A stored begin or end of 0 counts as not set and leads to the default period.
  if (GetCurrDay() && IsPeriodClosedToday(Shema) && begin != 0 && end != 0) {
    sdtDates->SetPeriod(begin, end);
  } else {
    TDateTime b = 0, e = 0;
    GetDefaultPeriod(b, e);
    sdtDates->SetPeriod(b, e);
  }
  OkBtn->SetEnabled(cdsTariffs->Active() && !cdsTariffs->IsEmpty());
}

void TfmPrepareComp::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose) return;
  // Checked only for OK, and before the settings are written, so a reversed period throws without
  // being stored. Equal ends pass.
  if (ModalResult == mrOk && sdtDates->EndDate() < sdtDates->BeginDate())
    throw Exception(Format(TranslateAplText(rstr_fmtmsg_ErrPeriod),
                           {DateTimeToStr(sdtDates->BeginDate()), DateTimeToStr(sdtDates->EndDate())}));
  SetPeriodStarting(Shema, sdtDates->BeginDate());
  SetPeriodEnding(Shema, sdtDates->EndDate());
  SetPeriodClosing(Shema, Date());
}

bool PrepareCompensation(TOraSession* Session, const std::string& Schema, TClientDataSet* Tariffs,
                         TDateTime& Begin, TDateTime& End) {
  TFormHolder<TfmPrepareComp> dialog(CreateComponent<TfmPrepareComp>(nullptr, Session, Schema));
  // The clone shares the caller's rows but has its own position, so scrolling the grid does not
  // move Tariffs.
  dialog->cdsTariffs->CloneCursor(Tariffs, true);
  if (dialog->ShowModal() != mrOk) return false;
  Begin = dialog->sdtDates->BeginDate();
  End = dialog->sdtDates->EndDate();
  const std::string kind = dialog->TrnKindCode();
  auto wait =
      ShowGIF(TranslateAplText(rdt::rstr_PleaseWait) + "\r" + TranslateAplText(rdt::rstr_ExecuteTakeSeveralMinutes));
  // Walks the caller's dataset, not the clone, and leaves it at its end. An exception stops the
  // loop with the earlier tariffs already prepared.
  for (Tariffs->First(); !Tariffs->Eof(); Tariffs->Next()) {
    TRebateDeskCall prepare(Session, Schema, "PREPARE_COMPENSATION");
    prepare.Set("P_ID_DTARIF", Tariffs->FieldByName("TarifID")->AsFloat());
    prepare.Set("P_DATE_OF_START", Variant(Begin));
    prepare.Set("P_DATE_OF_FINISH", Variant(End));
    prepare.Set("P_TYPE_TRN_FOR_DISCONT", kind);
    prepare.Exec();
  }
  return true;
}
