// TRepPosFrm_2: report 25, card transactions: its parameter page, the
// services it counts and the creation of its module.
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uBaseFormSettings.h"
#include "uComFunctions.h"
#include "uEXLPOSTrnCard.h"
#include "uRepPosFrm_2.h"

namespace {

// Builds the option page of report 25 at run time and later turns its state into the report's
// module. CreateCardTrnPage must run first: it creates the controls and installs handlers that
// keep FCardTrnServices, its All flag and the panel text in step. When the report is run,
// NewCardTrnReport checks the typed thresholds, has LoadCardTrnServices copy that list into the
// temporary table, then creates the module and copies the options into it. The service list is the
// state shared between the page and the run.
template <class T>
T* Place(TRepPosFrm_2* Form, TWinControl* Parent, const std::string& Name) {
  auto* control = new T(Form);
  if (!Name.empty()) control->SetName(Name);
  control->SetParent(Parent);
  return control;
}

// A threshold: its check box, "От" and its edit, in a panel of their own.
template <class T>
T* Threshold(TRepPosFrm_2* Form, TWinControl* Parent, TCheckBox*& Box, const char* BoxName, const char* Caption,
             const char* EditName) {
  auto* panel = Place<TPanel>(Form, Parent, "");
  Box = Place<TCheckBox>(Form, panel, BoxName);
  Box->SetCaption(Caption);
  Place<TLabel>(Form, panel, "")->SetCaption("От");
  return Place<T>(Form, panel, EditName);
}

// A number typed in an edit (a decimal comma or point), at least 1; False
// (with a message naming the option) for anything else.
bool ReadThreshold(const TEdit* Edit, const char* Caption, double& Value) {
  // The separator is fixed here and commas are turned into points below, so the result does not
  // depend on the regional settings: "2,5" and "2.5" both give 2.5. Empty text does not parse and
  // ends in the message, as does "0,5", which parses but is below 1.
  TFormatSettings point;
  point.DecimalSeparator = ".";
  std::string text = Edit->Text();
  for (char& c : text)
    if (c == ',') c = '.';
  if (TryStrToFloat(text, Value, point) && Value >= 1) return true;
  ShowMessageKind(CaseMessageTxt(std::string("\"") + Caption + "\": введите число не меньше 1",
                                 std::string("\"") + Caption + "\": enter a number of at least 1"),
                  mkError);
  return false;
}

}  // namespace

void TRepPosFrm_2::CreateCardTrnPage() {
  auto* page = static_cast<TWinControl*>(FindComponent("gbParam25"));
  auto* box = Place<TGroupBox>(this, page, "");
  box->SetCaption(" Показатели выбора карт ");
  box->SetHint("Учитывать карты");
  cbbComBoxTypeInterval6 = Place<TComboBox>(this, box, "cbbComBoxTypeInterval6");
  cbbComBoxTypeInterval6->Style = csDropDownList;
  cbbComBoxTypeInterval6->SetHint("В заданном временном интервале (календарном)");
  sedtTrnCount6 = Threshold<TSpinEdit>(this, box, chkTrnCount6, "chkTrnCount6", "Кол-во обслуживаний", "sedtTrnCount6");
  // The spin edit's lower bound of 1 plays the part ReadThreshold plays for the two text edits,
  // which is why NewCardTrnReport takes this value without a check.
  sedtTrnCount6->MinValue = 1;
  sedtTrnCount6->MaxValue = 999999999;
  sedtTrnCount6->SetValue(2);
  edtAfterSumPrice6 =
      Threshold<TEdit>(this, box, chkAfterSumprice6, "chkAfterSumprice6", "Стоимость со скидкой", "edtAfterSumPrice6");
  edtAfterSumPrice6->SetText("500");
  edtAmount6 = Threshold<TEdit>(this, box, chkAmount6, "chkAmount6", "Кол-во услуги", "edtAmount6");
  edtAmount6->SetText("50");
  // A threshold's edit takes input only while its box is ticked.
  for (TCheckBox* check : {chkTrnCount6, chkAfterSumprice6, chkAmount6}) {
    TControl* edit = check == chkTrnCount6 ? static_cast<TControl*>(sedtTrnCount6)
                     : check == chkAmount6 ? static_cast<TControl*>(edtAmount6)
                                           : static_cast<TControl*>(edtAfterSumPrice6);
    // The handler copies both pointers because the loop variables are gone by the time it is
    // clicked.
    check->OnClick = [check, edit](TObject*) { SetControlEnabled(edit, check->Enabled() && check->Checked(), true); };
    // Called once by hand so that each edit matches its box before the first click.
    check->OnClick(check);
  }
  rgrOrdBy6 = Place<TRadioGroup>(this, page, "rgrOrdBy6");
  rgrOrdBy6->SetCaption(" Сортировать ");
  rgrOrdBy6->SetHint("Сортировать данные");
  for (const char* item : {"по гр. номеру карты", "по дате"}) rgrOrdBy6->Items().Add(item);
  rgrOrdBy6->SetItemIndex(0);
  rgServices = Place<TRadioGroup>(this, page, "rgServices");
  rgServices->SetCaption("Учитывать услуги");
  for (const char* item : {"Все", "Выбрать"}) rgServices->Items().Add(item);
  rgServices->SetItemIndex(0);
  edpanServicesCardTrn = Place<TEditPanel>(this, page, "edpanServicesCardTrn");
  edpanServicesCardTrn->SetEnabled(false);
  edpanServicesCardTrn->Edit->SetText(TranslateAplText(rstrAll));
  chkShowOnlyDebet = Place<TCheckBox>(this, page, "chkShowOnlyDebet");
  chkShowOnlyDebet->SetCaption("Показывать только обслуживания");
  FCardTrnServices->All = true;

  // "Выбрать" enables the panel; "Все" empties the choice.
  rgServices->OnClick = [this](TObject*) {
    // Switching to "Выбрать" leaves All set, so until services are really picked the report still
    // counts all of them.
    const bool pick = rgServices->ItemIndex() == 1;
    edpanServicesCardTrn->SetEnabled(pick);
    if (pick) return;
    FCardTrnServices->Clear();
    FCardTrnServices->All = true;
    edpanServicesCardTrn->Edit->SetText(TranslateAplText(rstrAll));
  };
  edpanServicesCardTrn->OnClick = [this](TObject*) {
    // When the picker returns false the All flag and the panel text stay as they were.
    if (!PickerLib::GetServiceList1(Session, Shema, *FCardTrnServices)) return;
    // Without this, LoadCardTrnServices would return before writing the picked rows.
    FCardTrnServices->All = false;
    std::string text;
    for (const auto& item : FCardTrnServices->Items()) text += (text.empty() ? "" : "; ") + item->Name;
    edpanServicesCardTrn->Edit->SetText(text);
  };
  edpanServicesCardTrn->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    // The radio group is not moved back, so the panel stays enabled and another choice can be made
    // at once.
    FCardTrnServices->Clear();
    FCardTrnServices->All = true;
    edpanServicesCardTrn->Edit->SetText(TranslateAplText(rstrAll));
  };
  // The item order matters: NewCardTrnReport passes the item's index to CardTrnIntervalCode, so
  // the two functions have to agree on it.
  FillIntervalTypes(cbbComBoxTypeInterval6);
}

// The chosen services under the report's list ("Все" writes none).
void TRepPosFrm_2::LoadCardTrnServices() {
  const Variant key(opTempTable->VariableByName("C$_REP_POS_SRVS_CARD_TRN").AsString());
  // Cleared before the test of All, otherwise the rows of an earlier run would still narrow a
  // report over all services.
  opTempTable->ExecProc("CLEAR_X$TEMP_ID", {key});
  if (FCardTrnServices->All) return;
  for (const auto& item : FCardTrnServices->Items())
    opTempTable->ExecProc("INS_X$TEMP_ID", {key, item->Keys.GetElement(0)});
}

// nullptr (after its message) when a ticked threshold is no number of at least 1.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewCardTrnReport(IEXLReportDMPtr& Interface) {
  double amount = 0, sum = 0;
  // Both thresholds are checked before anything is written or created, so a refused value leaves
  // the temporary table untouched and no module to free. An unticked threshold is not read at all
  // and stays 0.
  if (chkAmount6->Checked() && !ReadThreshold(edtAmount6, "Кол-во услуги", amount)) return nullptr;
  if (chkAfterSumprice6->Checked() && !ReadThreshold(edtAfterSumPrice6, "Стоимость со скидкой", sum)) return nullptr;
  LoadCardTrnServices();
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPOSTrnCardDM>(this, Session, Shema, DS_TempReport);
  // Taken straight after creation, before the options are set, so that the caller's interface
  // already holds the module.
  Interface = m->GetInterface();
  // Zero stands for an unticked box; a ticked one gives at least 1, so the two cannot be confused.
  m->CountInDay = chkTrnCount6->Checked() ? sedtTrnCount6->Value() : 0;
  m->Amount = amount;
  m->AfterSumprice = sum;
  m->OrderBy = rgrOrdBy6->ItemIndex() == 1 ? "DATEOF" : "GRAPH_NUM";
  m->TypeInterval = CardTrnIntervalCode(cbbComBoxTypeInterval6->ItemIndex());
  m->IsGroup = MasterKind == 1;
  m->ShowOnlyDebet = chkShowOnlyDebet->Checked();
  return m;
}
