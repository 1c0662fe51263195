/*
 * Collects the settings of a tariff parameter in a modal dialog and turns them into calls that
 * insert or update it. The free functions at the end drive it: they create the dialog, show it
 * and, after OK, open a commit scope, let SetParams fill the call and commit last. A change first
 * passes through LoadFrom, which also stores the ID and the division flag that FormCloseQuery
 * compares on OK. FormCloseQuery leaves its verdict in ClearIntervals, which ChangeParam reads
 * once the dialog has closed. For an added parameter a second call links the new ID to its tariff
 * or section.
 */
#include "Param_Edit.h"

#include <cmath>

#include "DB.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDTarifWords.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

// The selections made here are the defaults of a new parameter: a period of 1 month, the third
// choice of period end, and measuring by cost.
TFormParamEdit::TFormParamEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FormParamEdit");
  LabelNAME = Designed<TLabel>(this, "LabelNAME", this);
  LabelNAME->SetCaption("Название");
  EditNAME_PARAM = Designed<TEdit>(this, "EditNAME_PARAM", this);
  EditNAME_PARAM->MaxLength = 60;
  reDesc = Designed<TMemo>(this, "reDesc", this);
  reDesc->MaxLength = 90;
  SpinEditPERIOD_LENGTH = Designed<TSpinEdit>(this, "SpinEditPERIOD_LENGTH", this);
  SpinEditPERIOD_LENGTH->MinValue = 1;
  SpinEditPERIOD_LENGTH->MaxValue = 1000;
  SpinEditPERIOD_LENGTH->SetValue(1);
  ComboBoxPERIOD_MEASUREMENT = Designed<TComboBox>(this, "ComboBoxPERIOD_MEASUREMENT", this);
  for (const char* item : {"День", "Месяц", "Год"}) ComboBoxPERIOD_MEASUREMENT->AddItem(item);
  ComboBoxPERIOD_MEASUREMENT->SetItemIndex(1);
  RadioGroupPERIOD_FINISH = Designed<TRadioGroup>(this, "RadioGroupPERIOD_FINISH", this);
  RadioGroupPERIOD_FINISH->SetCaption(" Окончание периода обслуживаний для расчета поправки ");
  for (const char* item : {"начало отчетного периода", "конец отчетного периода",
                           "1-е число месяца от начала отчетного периода", "1-е число месяца от конца отчетного периода"})
    RadioGroupPERIOD_FINISH->Items().Add(item);
  RadioGroupPERIOD_FINISH->SetItemIndex(2);
  RadioGroupESTIMATE_SUMPRICE = Designed<TRadioGroup>(this, "RadioGroupESTIMATE_SUMPRICE", this);
  RadioGroupESTIMATE_SUMPRICE->SetCaption("  Определять по:  ");
  RadioGroupESTIMATE_SUMPRICE->Items().Add("Количеству");
  RadioGroupESTIMATE_SUMPRICE->Items().Add("Стоимости");
  RadioGroupESTIMATE_SUMPRICE->SetItemIndex(1);
  // The handler uses the two compensation check boxes, which are created just below, so nothing
  // may trigger a click on this group before they exist.
  RadioGroupESTIMATE_SUMPRICE->OnClick = [this](TObject* Sender) { RadioGroupESTIMATE_SUMPRICEClick(Sender); };
  CheckBoxWITH_DPOS = Designed<TCheckBox>(this, "CheckBoxWITH_DPOS", this);
  CheckBoxWITH_DPOS->SetCaption("С учетом компенсации на ТО");
  CheckBoxWITH_DBASE = Designed<TCheckBox>(this, "CheckBoxWITH_DBASE", this);
  CheckBoxWITH_DBASE->SetCaption("С учетом компенсации по БД");
  CheckBoxSUM_CLIENT = Designed<TCheckBox>(this, "CheckBoxSUM_CLIENT", this);
  CheckBoxSUM_CLIENT->SetCaption("Суммарно по клиентам тарифа");
  chbDevideByService = Designed<TCheckBox>(this, "chbDevideByService", this);
  chbDevideByService->SetCaption("Разделять по услугам");
  opRebateDesk = NewRebateDeskPack(this);
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

// Compensation flags apply only to measuring by cost. Choosing quantity also clears the ticks, so
// going back to cost enables the boxes but does not bring the ticks back.
void TFormParamEdit::RadioGroupESTIMATE_SUMPRICEClick(TObject*) {
  const bool byCost = RadioGroupESTIMATE_SUMPRICE->ItemIndex() == 1;
  CheckBoxWITH_DBASE->SetEnabled(byCost);
  CheckBoxWITH_DPOS->SetEnabled(byCost);
  if (!byCost) {
    CheckBoxWITH_DBASE->SetChecked(false);
    CheckBoxWITH_DPOS->SetChecked(false);
  }
}

void TFormParamEdit::LoadFrom(TDataSet* Param) {
  LoadedName = Param->FieldByName("NAME")->AsString();
  EditNAME_PARAM->SetText(LoadedName);
  reDesc->SetText(Param->FieldByName("DESCRIPTION")->AsString());
  // The field is read as a float and the spin box takes whole numbers, so it is rounded to the
  // nearest: 2.6 becomes 3.
  SpinEditPERIOD_LENGTH->SetValue(static_cast<int>(std::lround(Param->FieldByName("PERIOD_LENGTH")->AsFloat())));
  // A code that is not recognised gives a negative index and leaves the constructor's choice
  // standing, here the month.
  if (int i = PeriodMeasurementIndex(Param->FieldByName("PERIOD_MEASUREMENT")->AsString()); i >= 0)
    ComboBoxPERIOD_MEASUREMENT->SetItemIndex(i);
  if (int i = PeriodFinishIndex(Param->FieldByName("PERIOD_FINISH")->AsString()); i >= 0)
    RadioGroupPERIOD_FINISH->SetItemIndex(i);
  // Any nonzero value means cost, whereas the flags below count as set only when they equal 1.
  const bool byCost = Param->FieldByName("ESTIMATE_SUMPRICE")->AsInteger() != 0;
  RadioGroupESTIMATE_SUMPRICE->SetItemIndex(byCost ? 1 : 0);
  LoadedDivide = Param->FieldByName("DIVIDE_BY_SERVICE")->AsInteger() == 1;
  chbDevideByService->SetChecked(LoadedDivide);
  // A positive ID tells FormCloseQuery that the parameter is already stored. In a dialog for a new
  // one it stays 0.
  ParamID = Param->FieldByName("ID_DTARIF_PARAM")->AsFloat();
  CheckBoxSUM_CLIENT->SetChecked(Param->FieldByName("SUM_CLIENT")->AsInteger() == 1);
  // The boxes are set directly here, without relying on the click handler. With quantity the
  // stored flags are not loaded, and SetParams writes 0 for both.
  if (byCost) {
    CheckBoxWITH_DBASE->SetChecked(Param->FieldByName("WITH_DBASE")->AsInteger() == 1);
    CheckBoxWITH_DPOS->SetChecked(Param->FieldByName("WITH_DPOS")->AsInteger() == 1);
  } else {
    CheckBoxWITH_DBASE->SetEnabled(false);
    CheckBoxWITH_DPOS->SetEnabled(false);
  }
}

// The parameter's own ID is not among these values, so the same method serves the insertion and
// the change; ChangeParam adds the ID itself.
void TFormParamEdit::SetParams(TRebateDeskCall& Call) const {
  const bool byCost = RadioGroupESTIMATE_SUMPRICE->ItemIndex() == 1;
  Call.Set("P_NAME", Trim(EditNAME_PARAM->Text()));
  Call.Set("P_DESCRIPTION", reDesc->Text());
  Call.Set("P_PERIOD_FINISH", PeriodFinishCode(RadioGroupPERIOD_FINISH->ItemIndex()));
  Call.Set("P_PERIOD_LENGTH", SpinEditPERIOD_LENGTH->Value());
  Call.Set("P_PERIOD_MEASUREMENT", PeriodMeasurementCode(ComboBoxPERIOD_MEASUREMENT->ItemIndex()));
  Call.Set("P_ESTIMATE_SUMPRICE", byCost ? 1 : 0);
  Call.Set("P_WITH_DPOS", byCost && CheckBoxWITH_DPOS->Checked() ? 1 : 0);
  Call.Set("P_WITH_DBASE", byCost && CheckBoxWITH_DBASE->Checked() ? 1 : 0);
  Call.Set("P_SUM_CLIENT", CheckBoxSUM_CLIENT->Checked() ? 1 : 0);
  Call.Set("P_DIVIDE_BY_SERVICE", chbDevideByService->Checked() ? 1 : 0);
}

// A change of "Разделять по услугам" on a parameter with intervals asks
// first: Yes marks them to be cleared together with the change, No keeps
// the dialog open.
void TFormParamEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // The base class may already have refused to close, and leaving by anything but OK writes
  // nothing, so neither case needs the checks below.
  if (!CanClose || ModalResult != mrOk) return;
  // Every OK decides afresh, so an earlier answer cannot carry over.
  ClearIntervals = false;
  if (Trim(EditNAME_PARAM->Text()).empty()) {
    ShowMessageKind(Format(TranslateAplText(rstr_fmt_MustFillFieldName), {LabelNAME->Caption()}), mkConfirmation);
    if (EditNAME_PARAM->CanFocus()) EditNAME_PARAM->SetFocus();
    CanClose = false;
    return;
  }
  // Existing intervals matter only if the division flag really differs from the stored one and the
  // parameter is in the database.
  if (chbDevideByService->Checked() == LoadedDivide || ParamID <= 0) return;
  auto* values = new TOraQuery(this);
  // Deletes the query on every way out, an exception included, instead of leaving it until the
  // dialog that owns it goes.
  std::unique_ptr<TOraQuery> holder(values);
  values->SetSession(Session);
  values->SetSQLText("SELECT COUNT(*) AS N FROM " + (Shema.empty() ? std::string() : Shema + ".") +
                     "V_REBATEDESK_PARAM_VAL WHERE ID_DTARIF_PARAM = :P_ID_DTARIF_PARAM");
  values->ParamByName("P_ID_DTARIF_PARAM")->SetValue(Variant(ParamID));
  values->Open();
  // The count is by parameter alone, so intervals of any linked service, or of none, bring up the
  // question.
  const bool any = values->FieldByName("N")->AsInteger() > 0;
  values->Close();
  if (!any) return;
  if (AskYesNo(Format(TranslateAplText(rdt::rstr_cfnClearIntervals), {chbDevideByService->Caption()}),
               TranslateAplText(rstrConfirmation)))
    ClearIntervals = true;
  else
    CanClose = false;
}

namespace {

TFormParamEdit* NewDialog(TOraSession* Session, const std::string& Schema, const char* Caption) {
  auto* dialog = CreateComponent<TFormParamEdit>(Application, Session, Schema);
  dialog->SetCaption(TranslateAplText(Caption));
  return dialog;
}

// Opens no commit scope of its own: the caller must hold one, so that the insertion and the link
// that follows succeed or fail together.
double InsertParam(TOraSession* Session, const std::string& Schema, const TFormParamEdit& Dialog) {
  TRebateDeskCall call(Session, Schema, "INS_REBATEDESK_PARAM");
  Dialog.SetParams(call);
  return call.Exec("P_ID_DTARIF_PARAM").AsDouble();
}

}  // namespace

// Returns false on cancel and leaves NewParamID untouched.
bool AddTariffParam(TOraSession* Session, const std::string& Schema, TDataSet* Tariff, double& NewParamID) {
  TFormHolder<TFormParamEdit> dialog(NewDialog(Session, Schema, rdt::rstrAdittionOfParameter));
  if (dialog->ShowModal() != mrOk) return false;
  TCommitScope commit(Session);
  const double id = InsertParam(Session, Schema, *dialog);
  TRebateDeskCall upd(Session, Schema, "UPD_REBATEDESK");
  // The tariff's present values are sent back with the update, so that the parameter ID is the one
  // thing that changes.
  for (const char* f : {"ID_DTARIF", "NAME", "DESCRIPTION", "COMP_ROUND", "COMP_TYPE", "COMP_SEND_SELF",
                        "COMP_SEND_FORIENG"})
    upd.Set(std::string("P_") + f, Tariff->FieldByName(f)->Value());
  upd.Set("P_ID_DTARIF_PARAM", id);
  upd.Exec();
  commit.Commit();
  // Assigned after the commit, so the caller does not receive the ID of a parameter that was
  // rolled back.
  NewParamID = id;
  return true;
}

// Works as AddTariffParam does, but the link is written to the section, whose row needs fewer
// fields sent back.
bool AddSectionParam(TOraSession* Session, const std::string& Schema, TDataSet* Section, double& NewParamID) {
  TFormHolder<TFormParamEdit> dialog(NewDialog(Session, Schema, rdt::rstrAdittionOfParameter));
  if (dialog->ShowModal() != mrOk) return false;
  TCommitScope commit(Session);
  const double id = InsertParam(Session, Schema, *dialog);
  TRebateDeskCall upd(Session, Schema, "UPD_REBATEDESK_SECTION");
  for (const char* f : {"ID_DTARIF_SECTION", "ID_DTARIF", "NAME"})
    upd.Set(std::string("P_") + f, Section->FieldByName(f)->Value());
  upd.Set("P_ID_DTARIF_PARAM", id);
  upd.Exec();
  commit.Commit();
  NewParamID = id;
  return true;
}

// The intervals are cleared in the same transaction as the change, so a
// change that fails keeps them.
bool ChangeParam(TOraSession* Session, const std::string& Schema, TDataSet* Param) {
  TFormHolder<TFormParamEdit> dialog(NewDialog(Session, Schema, rdt::rstrChangeOfParameter));
  dialog->LoadFrom(Param);
  if (dialog->ShowModal() != mrOk) return false;
  TCommitScope commit(Session);
  if (dialog->ClearIntervals)
    RebateDeskExec(Session, Schema, "CLEAR_REBATEDESK_PARAM_VAL", {Variant(dialog->ParamID), Variant::Null()});
  TRebateDeskCall upd(Session, Schema, "UPD_REBATEDESK_PARAM");
  upd.Set("P_ID_DTARIF_PARAM", Param->FieldByName("ID_DTARIF_PARAM")->Value());
  dialog->SetParams(upd);
  upd.Exec();
  commit.Commit();
  return true;
}
