// TRepPosFrm_2: the page and the factory's piece of the turnover by
// servicings (report 5).
#include <cmath>

#include "Decimal.h"
#include "IssuerGroupListPickers.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uEXLPosServiceTrn.h"
#include "uRepPosFrm_2.h"

namespace {

// Upper limit, itself allowed, for both ends of the quantity range. The error text in
// NewServiceTrnReport spells out the same number, so the two have to change together.
constexpr double MaxServiceAmount = 1000000000;

// The form is passed as the owner and Parent is where the control appears. An empty Name leaves
// the control unnamed, which the group boxes and labels use; Name must not be null, because its
// first character is read.
template <class T>
T* PageControl(TComponent* Form, TWinControl* Parent, const char* Name) {
  auto* control = new T(Form);
  if (Name[0]) control->SetName(Name);
  control->SetParent(Parent);
  return control;
}

// The state is set before the caller attaches an OnClick, so a box's starting value runs none of
// the page's handlers.
TCheckBox* PageCheck(TComponent* Form, TWinControl* Parent, const char* Name, const char* Caption, bool Checked) {
  auto* box = PageControl<TCheckBox>(Form, Parent, Name);
  box->SetCaption(Caption);
  box->SetChecked(Checked);
  return box;
}

// Picked items by their IDs joined by ","; none or all: the translated "all".
std::string PickedText(const TDBItemList& List) {
  // An empty list reads as "all" even when its All flag is off, so the panel does not go blank
  // after an empty pick.
  if (List.All || List.Items().empty()) return TranslateAplText(rstrAll);
  std::string text;
  // The comma goes in front of each ID but the first: IDs 5 and 7 give "5,7".
  for (const auto& item : List.Items()) text += (text.empty() ? "" : ",") + item->Keys.GetElement(0).AsString();
  return text;
}

// A quantity of the page's range: a number from 0 to 1000000000 (comma or
// point as the separator), kept to four decimals.
bool ReadServiceAmount(const std::string& Text, double& Value) {
  // With commas turned into points, "1,5" is read as 1.5. A thousands separator is refused:
  // "1,000.5" becomes "1.000.5", where the parse stops at the second point and the length check
  // fails.
  std::string text = Trim(Text);
  for (char& c : text)
    if (c == ',') c = '.';
  // std::stod throws on empty text, on text that does not start with a number and on a value too
  // large for a double. The catch turns these into the same false as a value out of range.
  try {
    size_t used = 0;
    // Value is overwritten before it is checked: "-5" returns false with -5 left in it, so a
    // caller must not use Value after a false.
    Value = std::stod(text, &used);
    // The used length catches trailing text such as "12kg". std::stod also accepts "nan" and
    // "inf"; a NaN would pass both comparisons, hence the isfinite test.
    if (used != text.size() || !std::isfinite(Value) || Value < 0 || Value > MaxServiceAmount) return false;
  } catch (...) {
    return false;
  }
  // Rounding comes after the range check: 1.23456 becomes 1.2346.
  Value = RoundHalfAway(Value, 4);
  return true;
}

}  // namespace

// Creates the controls first and attaches the handlers afterwards, so the handlers find every
// control they use and the starting values set here do not trigger them. It has to run before
// InitServiceTrnPage and NewServiceTrnReport, which use these pointers without a check.
void TRepPosFrm_2::CreateServiceTrnPage() {
  // The cast gives null both for a missing component and for one that cannot hold controls, so
  // either case stops here before any control is made.
  auto* page = dynamic_cast<TWinControl*>(FindComponent("gbParam4"));
  if (!page) throw Exception("The parameter page gbParam4 is missing");
  CheckBoxPriceTerm_3 = PageCheck(this, page, "CheckBoxPriceTerm_3", "По ценам терминала", false);
  chkUseIBSTrn = PageCheck(this, page, "chkUseIBSTrn", "Учитывать товарные транзакции", false);
  auto* range = PageControl<TGroupBox>(this, page, "");
  range->SetCaption("Диапазон количества услуги");
  PageControl<TLabel>(this, range, "")->SetCaption("от");
  nedBegin = PageControl<TEdit>(this, range, "nedBegin");
  PageControl<TLabel>(this, range, "")->SetCaption("до");
  nedEnd = PageControl<TEdit>(this, range, "nedEnd");
  chkShowClnCrd = PageCheck(this, page, "chkShowClnCrd", "Показывать владельцев карт", false);
  rgServiseTrn = PageControl<TRadioGroup>(this, page, "rgServiseTrn");
  rgServiseTrn->SetCaption("Учитывать услуги");
  rgServiseTrn->Items().Add("Все");
  rgServiseTrn->Items().Add("Выбрать");
  rgServiseTrn->SetItemIndex(0);
  edpnlSrvTrnList = PageControl<TEditPanel>(this, page, "edpnlSrvTrnList");
  // Closed to match "Все" selected just above; from then on the rgServiseTrn handler keeps the two
  // in step.
  edpnlSrvTrnList->SetEnabled(false);
  auto* clients = PageControl<TGroupBox>(this, page, "");
  clients->SetCaption(" Выбор клиентов ");
  edpanClientSelectionSrv = PageControl<TEditPanel>(this, clients, "edpanClientSelectionSrv");
  chkIncludeOtherClientsSrv =
      PageCheck(this, clients, "chkIncludeOtherClientsSrv", "Учитывать клиентов других эмитентов", true);
  chkIncludeSelfClientsSrv = PageCheck(this, clients, "chkIncludeSelfClientsSrv", "Учитывать своих клиентов", true);
  auto* issuers = PageControl<TGroupBox>(this, page, "");
  issuers->SetCaption("Группа эмитентов");
  rbAllEmitentsSrv = PageControl<TRadioButton>(this, issuers, "rbAllEmitentsSrv");
  rbAllEmitentsSrv->SetCaption("Все");
  rbAllEmitentsSrv->SetChecked(true);
  rbSelectEmitentSrv = PageControl<TRadioButton>(this, issuers, "rbSelectEmitentSrv");
  rbSelectEmitentSrv->SetCaption("Выбрать");
  edpanEmitentGroupSrv = PageControl<TEditPanel>(this, issuers, "edpanEmitentGroupSrv");
  edpanEmitentGroupSrv->SetEnabled(false);
  // The panel offers no delete of its own: the way back to all issuers is rbAllEmitentsSrv, which
  // also resets the group ID.
  edpanEmitentGroupSrv->CanDelete = false;
  chkEmitentDetalizationSrv = PageCheck(this, page, "chkEmitentDetalizationSrv", "Детализация по эмитентам", false);
  chkServiceTotal = PageCheck(this, page, "chkServiceTotal", "Подводить итог по услугам", false);
  chkShowPOSCurrency2 = PageCheck(this, page, "chkShowPOSCurrency2", "Отображать данные по валюте ТО", false);
  rgTrnPurses = PageControl<TRadioGroup>(this, page, "rgTrnPurses");
  rgTrnPurses->SetCaption("Учитывать транзакции с оплатой по кошелькам");
  // The position in this list is what the report receives as TrnPurses (0, 1 or 2), so reordering
  // or inserting items changes the meaning of the setting.
  for (const char* item : {"Все", "Валютные", "Не валютные"}) rgTrnPurses->Items().Add(item);
  rgTrnPurses->Columns = 3;
  rgTrnPurses->SetItemIndex(0);
  auto* grouping = PageControl<TGroupBox>(this, page, "");
  grouping->SetCaption("Группировать по:");
  chkGroupByService = PageCheck(this, grouping, "chkGroupByService", "Услугам", true);
  chkGroupByPOS = PageCheck(this, grouping, "chkGroupByPOS", "Терминалам", true);

  // The totals by service leave out the goods transactions' tails: not both.
  chkUseIBSTrn->OnClick = [this](TObject*) {
    // Ticking the goods transactions unticks the totals and then locks them. Unticking unlocks the
    // totals but does not tick them again.
    if (chkUseIBSTrn->Checked()) chkServiceTotal->SetChecked(false);
    chkServiceTotal->SetEnabled(!chkUseIBSTrn->Checked());
  };
  rgServiseTrn->OnClick = [this](TObject*) {
    const bool pick = rgServiseTrn->ItemIndex() == 1;
    edpnlSrvTrnList->SetEnabled(pick);
    // Returning to "Все" drops the earlier picks, so choosing "Выбрать" again starts from "all"
    // and the text agrees with the list.
    if (!pick) {
      lstServiceTrnServices()->Clear();
      lstServiceTrnServices()->All = true;
      edpnlSrvTrnList->Edit->SetText(TranslateAplText(rstrAll));
    }
  };
  edpnlSrvTrnList->OnClick = [this](TObject*) {
    // The picker works directly on the form's list; the text is rebuilt when it returns true.
    if (PickerLib::GetServiceList1(Session, Shema, *lstServiceTrnServices()))
      edpnlSrvTrnList->Edit->SetText(PickedText(*lstServiceTrnServices()));
  };
  edpanClientSelectionSrv->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstServiceTrnClients()))
      edpanClientSelectionSrv->Edit->SetText(PickedText(*lstServiceTrnClients()));
  };
  edpanClientSelectionSrv->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    lstServiceTrnClients()->Clear();
    lstServiceTrnClients()->All = true;
    edpanClientSelectionSrv->Edit->SetText(TranslateAplText(rstrAll));
  };
  // At least one kind of clients stays counted.
  chkIncludeSelfClientsSrv->OnClick = [this](TObject*) {
    // With just own clients ticked, unticking them ticks the clients of other issuers in their
    // place.
    if (!chkIncludeSelfClientsSrv->Checked() && !chkIncludeOtherClientsSrv->Checked())
      chkIncludeOtherClientsSrv->SetChecked(true);
    // The panel picks among own clients, so it is closed while they are not counted.
    edpanClientSelectionSrv->SetEnabled(chkIncludeSelfClientsSrv->Checked());
  };
  chkIncludeOtherClientsSrv->OnClick = [this](TObject*) {
    if (!chkIncludeSelfClientsSrv->Checked() && !chkIncludeOtherClientsSrv->Checked())
      chkIncludeSelfClientsSrv->SetChecked(true);
  };
  // Shared by both radio buttons, each handler keeping its own copy. Going back to all issuers has
  // to reset the ID as well as the text, because the ID is what the report receives.
  auto emitents = [this](bool pick) {
    edpanEmitentGroupSrv->SetEnabled(pick);
    if (!pick) {
      // -1 stands for no single group picked.
      ServicingEmitentGroupID = -1;
      edpanEmitentGroupSrv->Edit->SetText(TranslateAplText(rstrAll));
    }
  };
  rbAllEmitentsSrv->OnClick = [emitents](TObject*) { emitents(false); };
  rbSelectEmitentSrv->OnClick = [emitents](TObject*) { emitents(true); };
  // One issuer group: the first picked.
  edpanEmitentGroupSrv->OnClick = [this](TObject*) {
    // A local list keeps the picker's result apart from the form's state: a cancelled, empty or
    // "all" pick leaves the previous group and its text as they were.
    TDBItemList groups;
    if (!PickerLib::GetGrpEmt(Session, Shema, groups) || groups.All || groups.Items().empty()) return;
    ServicingEmitentGroupID = groups.Items().front()->Keys.GetElement(0).AsDouble();
    edpanEmitentGroupSrv->Edit->SetText(groups.Items().front()->Name);
  };
}

// Sets the default range, which ReadServiceAmount accepts, and brings both lists and the panel
// texts back to "all". The check boxes and radio groups keep their state.
void TRepPosFrm_2::InitServiceTrnPage() {
  nedBegin->SetText("0");
  nedEnd->SetText("100000");
  for (TDBItemList* list : {lstServiceTrnServices(), lstServiceTrnClients()}) {
    list->Clear();
    list->All = true;
  }
  for (TEditPanel* panel : {edpnlSrvTrnList, edpanClientSelectionSrv, edpanEmitentGroupSrv})
    panel->Edit->SetText(TranslateAplText(rstrAll));
}

// The services and own clients picked go to the server's lists first.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewServiceTrnReport(IEXLReportDMPtr& Interface) {
  // Both ends are checked before anything is sent to the server, so bad input leaves its lists
  // unchanged. The caller then gets nullptr and an Interface that was not assigned.
  double from = 0, to = 0;
  if (!ReadServiceAmount(nedBegin->Text(), from) || !ReadServiceAmount(nedEnd->Text(), to)) {
    ShowMessageKind(CaseMessageTxt("Диапазон количества услуги: числа от 0 до 1000000000",
                                   "The service quantity range takes numbers from 0 to 1000000000"),
                    mkError);
    return nullptr;
  }
  // The key under which the service IDs are stored comes from a package variable. The rows under
  // it are cleared on each run, even when none are added, or the services of an earlier run would
  // still count.
  const Variant services(opTempTable->VariableByName("C$_REP_POS_SRVS_TRN").AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_ID", {services});
  // Both the radio group and the list must say "pick"; otherwise no service ID is added under the
  // key.
  if (rgServiseTrn->ItemIndex() == 1 && !lstServiceTrnServices()->All)
    for (const auto& item : lstServiceTrnServices()->Items())
      opTempTable->ExecProc("INS_X$TEMP_ID", {services, item->Keys.GetElement(0)});
  LoadClientList("C$_REP_POS_TRN", lstServiceTrnClients(), chkIncludeSelfClientsSrv->Checked(), 2);

  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPosServiceTrn>(this, Session, Shema, DS_TempReport);
  // The caller receives the report both as this interface and as the returned pointer, through
  // which the settings below are made.
  Interface = m->GetInterface();
  m->PriceTerm = CheckBoxPriceTerm_3->Checked();
  m->ShowPOSAddress = chbSERVShowPOSAddress->Checked();
  m->UseIBSTrn = chkUseIBSTrn->Checked();
  m->ShowClnCrd = chkShowClnCrd->Checked();
  m->SetDetailOnPOS(chkDetailOnPOS->Checked());
  // The ID is held as a double; rounding instead of cutting off turns 41.9999999 into 42, and -1
  // stays -1.
  m->EmitentGroupID = static_cast<int>(std::lround(ServicingEmitentGroupID));
  m->EmitentDetails = chkEmitentDetalizationSrv->Checked();
  m->ExtEmitents = chkIncludeOtherClientsSrv->Checked();
  m->IntEmitents = chkIncludeSelfClientsSrv->Checked();
  m->ServiceTotal = chkServiceTotal->Checked();
  m->ShowCurrencyData = chkShowPOSCurrency2->Checked();
  // A radio group with nothing selected has index -1, which is passed as 0, the "Все" item.
  m->TrnPurses = rgTrnPurses->ItemIndex() < 0 ? 0 : rgTrnPurses->ItemIndex();
  m->GroupByService = chkGroupByService->Checked();
  m->GroupByPOS = chkGroupByPOS->Checked();
  // The ends may be typed in either order: 10 and 5 give the range 5 to 10.
  m->AmountFrom = std::min(from, to);
  m->AmountTo = std::max(from, to);
  return m;
}
