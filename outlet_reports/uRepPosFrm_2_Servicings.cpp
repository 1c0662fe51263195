// TRepPosFrm_2: the pages and the factory's pieces of the servicings by the
// client's issuer (report 12), the turnover by services by the outlets'
// issuers (report 15), the turnover by issuers (reports 26 and 34) and the
// turnover by services-2 (report 28).
#include "EXLPOSEmitServiceRep.h"
#include "IssuerGroupListPickers.h"
#include "uEXLPOSEmtBalanceRep.h"
#include "uEXLPOSEmtBalanceRep2.h"
#include "uEXLPosService.h"
#include "uEXLServiceEmitentPOSRep.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uRepPosFrm_2.h"

namespace {

// The picked issuers' IDs joined by ","; all: the translated "all".
std::string EmitentsText(const TDBItemList& List) {
  // An empty list is shown as "all" too, whatever its All flag says.
  if (List.All || List.Items().empty()) return TranslateAplText(rstrAll);
  std::string text;
  for (const auto& item : List.Items()) text += (text.empty() ? "" : ",") + item->Keys.GetElement(0).AsString();
  return text;
}

// A client list shown by name: one client by its display text, more by their
// IDs joined by ","; none or all: empty.
std::string ClientsText(const TDBItemList& List) {
  // Unlike EmitentsText, this gives an empty string for "all", so a caller that wants the word has
  // to write it itself, as the page 13 handler does.
  if (List.All || List.Items().empty()) return {};
  // Reads the third key element, so the client picker has to fill three: the ID, a kind and the
  // display text. The report methods send the same three to the server.
  if (List.Items().size() == 1) return List.Items().front()->Keys.GetElement(2).AsString();
  std::string text;
  // Two clients with IDs 5 and 7 are shown as "5,7".
  for (const auto& item : List.Items()) text += (text.empty() ? "" : ",") + item->Keys.GetElement(0).AsString();
  return text;
}

// Fails with the page's name both when the component is missing and when it cannot hold controls.
// A null box would otherwise reach SetParent for each control of the page.
TWinControl* PageBox(TComponent* Form, const std::string& Name) {
  auto* box = dynamic_cast<TWinControl*>(Form->FindComponent(Name));
  if (!box) throw Exception("The parameter page " + Name + " is missing");
  return box;
}

}  // namespace

void TRepPosFrm_2::CreateServicingPages() {
  TWinControl* box = PageBox(this, "gbParam12");
  // The parent is captured by reference: assigning box redirects every later make call. For the
  // same reason make must stay inside this method and not be kept in a handler, since box is gone
  // once the method returns.
  auto make = [&box]<class T>(T* control, const char* name) {
    if (name[0]) control->SetName(name);
    control->SetParent(box);
    return control;
  };
  RadioGroupEmit = make(new TRadioGroup(this), "RadioGroupEmit");
  RadioGroupEmit->SetCaption("Эмитенты");
  RadioGroupEmit->Items().Add("Все");
  RadioGroupEmit->Items().Add("Выбрать");
  RadioGroupEmit->SetItemIndex(0);
  EditPanelEmit = make(new TEditPanel(this), "EditPanelEmit");
  EditPanelEmit->SetEnabled(false);
  EditPanelEmit->CanDelete = false;
  chkUseIBSTrn3 = make(new TCheckBox(this), "chkUseIBSTrn3");
  chkUseIBSTrn3->SetCaption("Учитывать товарные транзакции");

  // "Выбрать" opens the panel; "Все" empties it and closes it again.
  RadioGroupEmit->OnClick = [this](TObject*) {
    // The index follows the order in which the items were added: 0 is "Все", 1 is "Выбрать".
    // NewEmitServiceReport tests the same 1.
    const bool pick = RadioGroupEmit->ItemIndex() == 1;
    EditPanelEmit->SetEnabled(pick);
    if (!pick) {
      // The picks are dropped, not just hidden, so the next "Выбрать" starts from "all".
      lstServicingEmitents()->Clear();
      lstServicingEmitents()->All = true;
      EditPanelEmit->Edit->SetText(TranslateAplText(rstrAll));
    }
  };
  // Every issuer picked stands for all of them.
  EditPanelEmit->OnClick = [this](TObject*) {
    TDBItemList* list = lstServicingEmitents();
    // The picker edits the stored list itself; when it returns false the text is left as it was.
    if (!PickerLib::GetEmitList(Session, Shema, *list, 0)) return;
    // An empty pick is turned into "all", and an "all" pick loses any IDs it came with. The list
    // is then either flagged All without items or holds the picked issuers, the two cases
    // NewEmitServiceReport tells apart.
    if (list->All || list->Items().empty()) {
      list->Clear();
      list->All = true;
    }
    EditPanelEmit->Edit->SetText(EmitentsText(*list));
  };

  // Page 28: the clients, own and of other issuers; at least one kind stays
  // checked and the own clients' panel follows its box.
  box = PageBox(this, "gbParam28");
  auto* clients = make(new TGroupBox(this), "");
  clients->SetCaption(" Выбор клиентов ");
  // The group box was placed on the page while box still meant the page; from here the controls go
  // inside the group.
  box = clients;
  panSelClient28 = make(new TEditPanel(this), "panSelClient28");
  chkAllowExtClients28 = make(new TCheckBox(this), "chkAllowExtClients28");
  chkAllowExtClients28->SetCaption("Учитывать клиентов других эмитентов");
  chkAllowExtClients28->SetChecked(true);
  chkAllowIntClients28 = make(new TCheckBox(this), "chkAllowIntClients28");
  chkAllowIntClients28->SetCaption("Учитывать своих клиентов");
  chkAllowIntClients28->SetChecked(true);
  // Both boxes share this rule, copied into each handler. The ticks are corrected first and the
  // panel then follows the corrected state: unticking the last ticked box for other issuers ticks
  // own clients again, so the panel is open and in the window colour. Reading the state before the
  // correction would leave it closed.
  auto pair = [this](TCheckBox* clicked, TCheckBox* other) {
    if (!clicked->Checked() && !other->Checked()) other->SetChecked(true);
    panSelClient28->SetEnabled(chkAllowIntClients28->Checked());
    panSelClient28->Edit->Color = chkAllowIntClients28->Checked() ? clWindow : clBtnFace;
  };
  chkAllowIntClients28->OnClick = [this, pair](TObject*) { pair(chkAllowIntClients28, chkAllowExtClients28); };
  chkAllowExtClients28->OnClick = [this, pair](TObject*) { pair(chkAllowExtClients28, chkAllowIntClients28); };
  panSelClient28->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstServiceClients28())) {
      // For "all" or an empty pick the items are dropped and ClientsText returns an empty string,
      // so the panel goes blank. NewServiceLineReport then has no clients to add.
      if (lstServiceClients28()->All || lstServiceClients28()->Items().empty()) lstServiceClients28()->Clear();
      panSelClient28->Edit->SetText(ClientsText(*lstServiceClients28()));
    }
  };
  panSelClient28->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    // Both steps are needed: clearing removes the picked clients, and the All flag is what
    // NewServiceLineReport tests before adding any.
    lstServiceClients28()->Clear();
    lstServiceClients28()->All = true;
    panSelClient28->Edit->SetText(TranslateAplText(rstrAll));
  };

  // Page 26: issuers or issuer groups, one panel open at a time.
  box = PageBox(this, "gbParam26");
  rgSelectEmt = make(new TRadioGroup(this), "rgSelectEmt");
  rgSelectEmt->SetCaption("Выбрать");
  // NewEmtBalanceReport reads the choice by position, 0 for issuers and 1 for groups, so these two
  // items must keep their order.
  rgSelectEmt->Items().Add("Эмитенты");
  rgSelectEmt->Items().Add("Группы эмитентов");
  rgSelectEmt->SetItemIndex(0);
  edpEmitent = make(new TEditPanel(this), "edpEmitent");
  edpEmitent->SetCaption("Эмитенты");
  edpGroupEmitent = make(new TEditPanel(this), "edpGroupEmitent");
  edpGroupEmitent->SetCaption("Группы эмитентов");
  edpGroupEmitent->SetEnabled(false);
  chkPriceBreakdown = make(new TCheckBox(this), "chkPriceBreakdown");
  chkPriceBreakdown->SetCaption("Разбивать по ценам");
  chkPriceTerminal = make(new TCheckBox(this), "chkPriceTerminal");
  chkPriceTerminal->SetCaption("По ценам терминала");
  rgSelectEmt->OnClick = [this](TObject*) {
    // Switching closes one panel and opens the other but clears neither list. Both picks survive,
    // and the report reads the one selected at the time it is created.
    edpEmitent->SetEnabled(rgSelectEmt->ItemIndex() == 0);
    edpGroupEmitent->SetEnabled(rgSelectEmt->ItemIndex() == 1);
  };
  // A pick shows the IDs with the delete button, or "all" without it; the
  // delete button brings "all" back.
  auto issuerPanel = [this](TEditPanel* panel, TDBItemList* (TRepPosFrm_2::*list)() const, auto picker) {
    // Wires one panel to one list and one picker, for pages 26 and 31 alike. The list is passed as
    // a pointer to its accessor and looked up at each click. The handlers capture by value because
    // they run long after this call has ended.
    panel->CanDelete = false;
    panel->OnClick = [this, panel, list, picker](TObject*) {
      TDBItemList* items = (this->*list)();
      // When the picker returns false, the text and the delete button stay as they were.
      if (!picker(Session, Shema, *items)) return;
      // An empty pick counts as "all". The flag must be set before the last line of the handler,
      // which hides the delete button according to it.
      if (items->Items().empty()) items->All = true;
      panel->Edit->SetText(EmitentsText(*items));
      panel->CanDelete = !items->All;
    };
    panel->OnDeleteClick = [this, panel, list](TObject*, bool& Handled) {
      Handled = true;
      (this->*list)()->Clear();
      (this->*list)()->All = true;
      // With "all" back there is nothing left to delete, so the button goes too.
      panel->CanDelete = false;
      panel->Edit->SetText(TranslateAplText(rstrAll));
    };
  };
  issuerPanel(edpEmitent, &TRepPosFrm_2::lstEmtBalanceEmitents,
              [](TOraSession* s, const std::string& schema, TDBItemList& l) {
                // The fourth argument makes this picker's call differ from the one for groups; the
                // wrapping lambda gives both the three arguments issuerPanel passes.
                return PickerLib::GetEmitList(s, schema, l, 0);
              });
  issuerPanel(edpGroupEmitent, &TRepPosFrm_2::lstEmtBalanceGroups,
              [](TOraSession* s, const std::string& schema, TDBItemList& l) {
                return PickerLib::GetGrpEmt(s, schema, l);
              });

  // Page 31 (report 34): the same choice of issuers or issuer groups.
  box = PageBox(this, "gbParam31");
  rg1 = make(new TRadioGroup(this), "rg1");
  rg1->SetCaption("Выбрать");
  // As on page 26, the position decides: NewEmtBalance2Report takes 0 as issuers and 1 as groups.
  rg1->Items().Add("Эмитенты");
  rg1->Items().Add("Группы эмитентов");
  rg1->SetItemIndex(0);
  edpanEm = make(new TEditPanel(this), "edpanEm");
  edpanEm->SetCaption("Эмитенты");
  edpanGrEm = make(new TEditPanel(this), "edpanGrEm");
  edpanGrEm->SetCaption("Группы эмитентов");
  edpanGrEm->SetEnabled(false);
  rg1->OnClick = [this](TObject*) {
    edpanEm->SetEnabled(rg1->ItemIndex() == 0);
    edpanGrEm->SetEnabled(rg1->ItemIndex() == 1);
  };
  // This page has its own pair of lists, so a pick here does not change the one on page 26.
  issuerPanel(edpanEm, &TRepPosFrm_2::lstEmtBalance2Emitents,
              [](TOraSession* s, const std::string& schema, TDBItemList& l) {
                return PickerLib::GetEmitList(s, schema, l, 0);
              });
  issuerPanel(edpanGrEm, &TRepPosFrm_2::lstEmtBalance2Groups,
              [](TOraSession* s, const std::string& schema, TDBItemList& l) {
                return PickerLib::GetGrpEmt(s, schema, l);
              });

  // Page 13 (report 15): the totals, the clients and the address.
  box = PageBox(this, "gbParam13");
  chbShowSRVTotals = make(new TCheckBox(this), "chbShowSRVTotals");
  chbShowSRVTotals->SetCaption("Отображать общий итог по услугам");
  auto* emitentClients = make(new TGroupBox(this), "");
  emitentClients->SetCaption("Выбор клиентов");
  // The page is remembered while box points into the client group; it is put back after the
  // group's last control.
  TWinControl* page = box;
  box = emitentClients;
  edClientSelect = make(new TEditPanel(this), "edClientSelect");
  chkAllowIntClients3 = make(new TCheckBox(this), "chkAllowIntClients3");
  chkAllowIntClients3->SetCaption("Учитывать своих клиентов");
  chkAllowIntClients3->SetChecked(true);
  chkAllowExtClients3 = make(new TCheckBox(this), "chkAllowExtClients3");
  chkAllowExtClients3->SetCaption("Учитывать клиентов других эмитентов");
  chkAllowExtClients3->SetChecked(true);
  // Without this the address box below would land inside the client group.
  box = page;
  chbServiceEmitentPOSRepShowPosAddress = make(new TCheckBox(this), "chbServiceEmitentPOSRepShowPosAddress");
  chbServiceEmitentPOSRepShowPosAddress->SetCaption("Отображать адрес ТО");
  // The same rule as on page 28, for this page's own boxes and panel: at least one kind of clients
  // stays ticked, and the panel opens or greys with the own clients' box.
  auto pair3 = [this](TCheckBox* clicked, TCheckBox* other) {
    if (!clicked->Checked() && !other->Checked()) other->SetChecked(true);
    edClientSelect->SetEnabled(chkAllowIntClients3->Checked());
    edClientSelect->Edit->Color = chkAllowIntClients3->Checked() ? clWindow : clBtnFace;
  };
  chkAllowIntClients3->OnClick = [this, pair3](TObject*) { pair3(chkAllowIntClients3, chkAllowExtClients3); };
  chkAllowExtClients3->OnClick = [this, pair3](TObject*) { pair3(chkAllowExtClients3, chkAllowIntClients3); };
  // One client shows its name; all: "all"; more: their IDs.
  edClientSelect->OnClick = [this](TObject*) {
    TDBItemList* list = lstServiceEmitentClients();
    if (!PickerLib::GetClientList(Session, Shema, *list)) return;
    // The word "all" is written here because ClientsText would return an empty string for this
    // case.
    if (list->All || list->Items().empty()) {
      list->Clear();
      list->All = true;
      edClientSelect->Edit->SetText(TranslateAplText(rstrAll));
    } else {
      edClientSelect->Edit->SetText(ClientsText(*list));
    }
  };
  edClientSelect->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    lstServiceEmitentClients()->Clear();
    lstServiceEmitentClients()->All = true;
    edClientSelect->Edit->SetText(TranslateAplText(rstrAll));
  };
}

// Brings every list of these pages back to "all" together with its panel text, so what is shown
// agrees with what a report would send. Radio groups and check boxes are not touched.
// CreateServicingPages must have run.
void TRepPosFrm_2::InitServicingPages() {
  lstServicingEmitents()->Clear();
  lstServicingEmitents()->All = true;
  EditPanelEmit->Edit->SetText(TranslateAplText(rstrAll));
  lstServiceClients28()->Clear();
  lstServiceClients28()->All = true;
  panSelClient28->Edit->SetText(TranslateAplText(rstrAll));
  for (TDBItemList* list : {lstEmtBalanceEmitents(), lstEmtBalanceGroups(), lstEmtBalance2Emitents(),
                            lstEmtBalance2Groups()}) {
    list->Clear();
    list->All = true;
  }
  for (TEditPanel* panel : {edpEmitent, edpGroupEmitent, edpanEm, edpanGrEm}) {
    panel->Edit->SetText(TranslateAplText(rstrAll));
    // Follows the rule issuerPanel keeps: no delete button while the panel shows "all".
    panel->CanDelete = false;
  }
  lstServiceEmitentClients()->Clear();
  lstServiceEmitentClients()->All = true;
  edClientSelect->Edit->SetText(TranslateAplText(rstrAll));
}

// The issuers picked on the page go under "GET_POS_TRN_3" (none: all).
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewEmitServiceReport(IEXLReportDMPtr& Interface) {
  // The rows under the key are cleared first, even if none follow, so that issuers from an earlier
  // run do not mix with the new ones.
  const Variant key("GET_POS_TRN_3");
  Pack->ExecProc("CLEAR_X$TEMP_ID", {key});
  // Pack's INS_X$TEMP_ID takes the ID first and the key second, the reverse of the opTempTable
  // calls in the other methods, so these argument lists must not be copied between the two.
  if (RadioGroupEmit->ItemIndex() == 1 && !lstServicingEmitents()->All)
    for (const auto& item : lstServicingEmitents()->Items())
      Pack->ExecProc("INS_X$TEMP_ID", {item->Keys.GetElement(0), key});
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPOSEmitService>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  m->UseIBSTrn = chkUseIBSTrn3->Checked();
  return m;
}

// The clients picked on page 28 go under "CLIENT" (none: every own client).
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewServiceLineReport(IEXLReportDMPtr& Interface) {
  // Old rows go first, as the key is the same on each run. Each client is then sent as four
  // values: the key, the ID, a kind code and the display text. The code is derived from the second
  // key element: 1 is sent as 2, and anything else, such as 0, as 3.
  const Variant key("CLIENT");
  opTempTable->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {key});
  if (!lstServiceClients28()->All)
    for (const auto& item : lstServiceClients28()->Items())
      opTempTable->ExecProc("INS_X$TEMP_CLIENT_NAME", {key, item->Keys.GetElement(0),
                                                       Variant(item->Keys.GetElement(1).AsInteger() == 1 ? 2 : 3),
                                                       item->Keys.GetElement(2)});
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPosService>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  // The handlers on page 28 keep at least one of these two ticked, so a user's clicks cannot leave
  // both flags off.
  m->IntEmitents = chkAllowIntClients28->Checked();
  m->ExtEmitents = chkAllowExtClients28->Checked();
  return m;
}

// The issuers (or issuer groups) picked on page 26 go under
// C$_REP_POS_EMT_BALANCE; none picked: all of them.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewEmtBalanceReport(IEXLReportDMPtr& Interface) {
  // The key is read from a package variable here rather than written out, and the same value must
  // serve the clearing and the inserts.
  const Variant key(opTempTable->VariableByName("C$_REP_POS_EMT_BALANCE").AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_ID", {key});
  // With nothing selected the index is -1, which also counts as issuers.
  const int byGroups = rgSelectEmt->ItemIndex() == 1 ? 1 : 0;
  TDBItemList* source = byGroups ? lstEmtBalanceGroups() : lstEmtBalanceEmitents();
  // Instead of sending rows, this calls FULL_EMT_ALL with two flags: groups or issuers, and
  // whether the list was explicitly "all". Groups with All set give (1, 1); issuers with an empty
  // list and no All flag give (0, 0).
  if (source->All || source->Items().empty())
    Pack->ExecProc("FULL_EMT_ALL", {Variant(byGroups), Variant(source->All ? 1 : 0)});
  else
    for (const auto& item : source->Items()) opTempTable->ExecProc("INS_X$TEMP_ID", {key, item->Keys.GetElement(0)});
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPOSEmtBalance>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  // Has to come from the same byGroups that chose the list: the IDs sent carry no mark telling
  // issuers from groups.
  m->IsGrEmt = byGroups;
  m->PriceBreakdown = chkPriceBreakdown->Checked();
  m->PriceTerminal = chkPriceTerminal->Checked();
  m->ShowPOSAddress = chkEmitShowPosAddress->Checked();
  return m;
}

// The clients picked on page 13 go under C$_REP_EMT_POS_TURN_SRV (none: every
// own client).
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewServiceEmitentReport(IEXLReportDMPtr& Interface) {
  // Clears and fills the client rows as for page 28, but under a key taken from a package
  // variable, so the two reports' clients stay apart as long as the keys differ.
  const Variant key(opTempTable->VariableByName("C$_REP_EMT_POS_TURN_SRV").AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {key});
  // An "all" list adds no rows; otherwise each client goes with its ID, the kind code (1 becomes
  // 2, other values 3) and its display text.
  if (!lstServiceEmitentClients()->All)
    for (const auto& item : lstServiceEmitentClients()->Items())
      opTempTable->ExecProc("INS_X$TEMP_CLIENT_NAME", {key, item->Keys.GetElement(0),
                                                       Variant(item->Keys.GetElement(1).AsInteger() == 1 ? 2 : 3),
                                                       item->Keys.GetElement(2)});
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLServiceEmitentPOSRep>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  m->ShowSRVTotals = chbShowSRVTotals->Checked();
  m->IntClients = chkAllowIntClients3->Checked();
  m->ExtClients = chkAllowExtClients3->Checked();
  m->ShowPOSAddress = chbServiceEmitentPOSRepShowPosAddress->Checked();
  return m;
}

// The issuers (or issuer groups) picked on page 31 go under
// C$_REP_POS_EMT_BALANCE2; none picked: all of them.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewEmtBalance2Report(IEXLReportDMPtr& Interface) {
  // The counterpart of NewEmtBalanceReport for page 31, with its own key, lists and server
  // procedure; a change to how picks are sent usually concerns both.
  const Variant key(opTempTable->VariableByName("C$_REP_POS_EMT_BALANCE2").AsString());
  opTempTable->ExecProc("CLEAR_X$TEMP_ID", {key});
  const int byGroups = rg1->ItemIndex() == 1 ? 1 : 0;
  TDBItemList* source = byGroups ? lstEmtBalance2Groups() : lstEmtBalance2Emitents();
  // The list is tested after byGroups has chosen it, so a pick left in the closed panel has no
  // effect. Two issuers picked give two rows under the key; an empty or "all" list makes one
  // FULL_EMT_ALL2 call instead.
  if (source->All || source->Items().empty())
    Pack->ExecProc("FULL_EMT_ALL2", {Variant(byGroups), Variant(source->All ? 1 : 0)});
  else
    for (const auto& item : source->Items()) opTempTable->ExecProc("INS_X$TEMP_ID", {key, item->Keys.GetElement(0)});
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPOSEmtBalanceRep2>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  m->IsGrEmt = byGroups;
  return m;
}
