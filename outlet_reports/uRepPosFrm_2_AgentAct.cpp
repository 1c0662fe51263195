// TRepPosFrm_2: the agent act (report 32) and agent report form 6 (report
// 33): the issuer-group and client-group choices of the agent page, the act's
// options on it, the form-6 page, the clients of a client-group choice
// written for the server, and the creation of both modules.
#include "IssuerPickers.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SingleIssuerGroupPicker.h"
#include "SysUtils.h"
#include "uAgent6.h"
#include "uAgent_EXL_ACT_Service.h"
#include "uComFunctions.h"
#include "uRepPosFrm_2.h"
#include "uRepPosFrm_2_AgentPage.h"

namespace {

// Gives the text for a choice panel. The All flag wins over any items still in the list; otherwise
// the first key of each item is joined by commas without spaces, so keys 12 and 40 give "12,40".
std::string IdsText(const TDBItemList& List) {
  if (List.All) return TranslateAplText(rstrAll);
  std::string text;
  for (const auto& item : List.Items()) text += (text.empty() ? "" : ",") + VarToStr(item->Keys.GetElement(0));
  return text;
}

// The same check on a handler there was before, then this one.
void Chain(TNotifyEvent& Event, std::function<void()> Then) {
  // The former handler must be copied before Event is overwritten. If the new handler reached it
  // through the reference instead, it would find itself there and call itself without end.
  TNotifyEvent former = Event;
  Event = [former, Then](TObject* Sender) {
    // An event that had no handler is allowed: the empty one is skipped and only the new step
    // runs.
    if (former) former(Sender);
    Then();
  };
}

}  // namespace

// --- Page 29: issuer group, client groups, the act's options ---------------------------------------

void TRepPosFrm_2::CreateAgentChoices() {
  auto* page = static_cast<TWinControl*>(FindComponent("gbParam29"));
  // The group choice goes into the same parent as the two client buttons, because radio buttons
  // exclude each other within one parent. CreateAgentPage must therefore have made them already.
  TWinControl* clients = rbtnSelectClients->Parent();
  rbtnSelectClientsGroups = AgentPage::Place<TRadioButton>(this, clients, "rbtnSelectClientsGroups");
  rbtnSelectClientsGroups->SetCaption("Группы");
  edpanClientsGroups = AgentPage::Place<TEditPanel>(this, clients, "edpanClientsGroups");
  edpanClientsGroups->SetEnabled(false);
  edpanClientsGroups->Edit->SetText(TranslateAplText(rstrAll));
  FAgentClientGroups->All = true;
  // Enables the group panel only while its button is checked, then moves the focus if a panel is
  // given. CanFocus is asked first because focusing a disabled or hidden control raises an error.
  auto chooseGroups = [this](TEditPanel* Focus) {
    edpanClientsGroups->SetEnabled(rbtnSelectClientsGroups->Checked());
    if (Focus && Focus->CanFocus()) Focus->SetFocus();
  };
  Chain(rbtnAllClientsForReport->OnClick, [chooseGroups] { chooseGroups(nullptr); });
  // The order inside the chain matters: the handler from CreateAgentPage first enables
  // edpanClients, and only then can this step put the focus on it.
  Chain(rbtnSelectClients->OnClick, [this, chooseGroups] { chooseGroups(edpanClients); });
  rbtnSelectClientsGroups->OnClick = [this, chooseGroups](TObject*) {
    // The handlers that switch edpanClients hang on the other two buttons, so a click on this one
    // has to turn that panel off itself.
    edpanClients->SetEnabled(false);
    chooseGroups(edpanClientsGroups);
  };
  edpanClientsGroups->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientGroupFull(Session, Shema, *FAgentClientGroups)) return;
    // Picking no group means all groups, the same reading that WriteAgentGroupClients gives to an
    // empty list.
    FAgentClientGroups->All = FAgentClientGroups->GetCount() == 0;
    edpanClientsGroups->Edit->SetText(IdsText(*FAgentClientGroups));
  };
  AgentPage::ResetToAllOnDelete(edpanClientsGroups, FAgentClientGroups.get());

  auto* issuers = AgentPage::Place<TGroupBox>(this, page, "");
  issuers->SetCaption("  Группа эмитентов  ");
  rbAll = AgentPage::Place<TRadioButton>(this, issuers, "rbAll");
  rbAll->SetCaption("Все");
  rbAll->SetChecked(true);
  rbConfrm = AgentPage::Place<TRadioButton>(this, issuers, "rbConfrm");
  rbConfrm->SetCaption("Выбрать");
  edpanAgentEmit = AgentPage::Place<TEditPanel>(this, issuers, "edpanAgentEmit");
  edpanAgentEmit->SetEnabled(false);
  edpanAgentEmit->CanDelete = false;
  edpanAgentEmit->Edit->SetText(TranslateAplText(rstrAll));
  // Puts the issuer choice back to all, with the text and the ID changed together. The ID -1
  // stands for no single group and is passed to the modules as their EmitentGroup.
  auto allIssuers = [this] {
    edpanAgentEmit->Edit->SetText(TranslateAplText(rstrAll));
    edpanAgentEmit->CanDelete = false;
    AgentEmitentGroupID = -1;
  };
  rbAll->OnClick = [this, allIssuers](TObject*) {
    edpanAgentEmit->SetEnabled(false);
    // Going back to "Все" drops the picked group, so a later switch to "Выбрать" starts again from
    // all until a new pick is made.
    if (rbAll->Checked()) allIssuers();
  };
  rbConfrm->OnClick = [this](TObject*) { edpanAgentEmit->SetEnabled(rbConfrm->Checked()); };
  edpanAgentEmit->OnClick = [this](TObject*) {
    TDBItemList chosen;
    // A cancelled or empty pick keeps the former group and its text. Past this line the list has
    // at least one item, which front() below relies on.
    if (!PickerLib::GetSingleGroupEmit(Session, Shema, chosen) || chosen.GetCount() == 0) return;
    const auto& item = chosen.Items().front();
    AgentEmitentGroupID = item->Keys.GetElement(0).AsDouble();
    // The panel shows the ID before the name: ID 7 with the name X reads "[7] X".
    edpanAgentEmit->Edit->SetText("[" + FloatToStr(AgentEmitentGroupID) + "] " + item->Name);
  };
  edpanAgentEmit->OnDeleteClick = [allIssuers](TObject*, bool& Handled) {
    Handled = true;
    allIssuers();
  };

  pnlActParams = AgentPage::Place<TPanel>(this, page, "pnlActParams");
  chkAgentUseBasePrice = AgentPage::Place<TCheckBox>(this, pnlActParams, "chkAgentUseBasePrice");
  chkAgentUseBasePrice->SetCaption("Агентское вознаграждение рассчитывать по базовой цене");
  pnlActParams->SetVisible(false);
  pnlUsePosPrice = AgentPage::Place<TPanel>(this, page, "pnlUsePosPrice");
  // The check box was placed straight on the page by CreateAgentPage. Moving it into this panel
  // lets ConfigureAgentPage hide it along with the panel.
  chkUsePosPrice1->SetParent(pnlUsePosPrice);

  CreateAgent6Page();
}

// The agent page by report: forms 4 and 5 show the statement option, form 5
// (always saved per outlet group) hides the per-group box, and the act hides
// the per-group and terminal-price options and shows its own.
void TRepPosFrm_2::ConfigureAgentPage(int Index) {
  const bool act = Index == 32;
  // All four visibilities are set on every call, so nothing carries over from the report chosen
  // before. pnlAgentRep5Params comes from CreateAgentStatementControls, which must have run as
  // well as CreateAgentChoices.
  pnlActParams->SetVisible(act);
  pnlUsePosPrice->SetVisible(!act);
  chkSingleGroup_1->SetVisible(!act && Index != 31);
  pnlAgentRep5Params->SetVisible(Index == 30 || Index == 31);
}

// --- Page 30: agent report form 6 ------------------------------------------------------------------

void TRepPosFrm_2::CreateAgent6Page() {
  auto* page = static_cast<TWinControl*>(FindComponent("gbParam30"));
  auto* services = AgentPage::Place<TGroupBox>(this, page, "");
  services->SetCaption("Учитывать услуги");
  edtServiceA6 = AgentPage::Place<TEditPanel>(this, services, "edtServiceA6");
  edtServiceA6->Edit->SetText(TranslateAplText(rstrAll));
  FAgent6Services->All = true;
  gbCientA6 = AgentPage::Place<TGroupBox>(this, page, "gbCientA6");
  gbCientA6->SetCaption("  Клиенты  ");
  rbClientAllA6 = AgentPage::Place<TRadioButton>(this, gbCientA6, "rbClientAllA6");
  rbClientAllA6->SetCaption("Все");
  rbClientAllA6->SetChecked(true);
  rbClientSelectA6 = AgentPage::Place<TRadioButton>(this, gbCientA6, "rbClientSelectA6");
  rbClientSelectA6->SetCaption("Выбрать");
  edtClientSelectA6 = AgentPage::Place<TEditPanel>(this, gbCientA6, "edtClientSelectA6");
  edtClientSelectA6->SetEnabled(false);
  edtClientSelectA6->Edit->SetText(TranslateAplText(rstrAll));
  rbClientGrA6 = AgentPage::Place<TRadioButton>(this, gbCientA6, "rbClientGrA6");
  rbClientGrA6->SetCaption("Группы");
  edtClientGrA6 = AgentPage::Place<TEditPanel>(this, gbCientA6, "edtClientGrA6");
  edtClientGrA6->SetEnabled(false);
  edtClientGrA6->Edit->SetText(TranslateAplText(rstrAll));
  // Both lists start as all, in step with the panel texts, so an untouched page leads
  // LoadAgent6Selections to write every client.
  FAgent6Clients->All = true;
  FAgent6ClientGroups->All = true;
  chkOtherClientA6 = AgentPage::Place<TCheckBox>(this, page, "chkOtherClientA6");
  chkOtherClientA6->SetCaption("Учитывать клиентов других эмитентов");
  chkAgent6Self = AgentPage::Place<TCheckBox>(this, page, "chkAgent6Self");
  chkAgent6Self->SetCaption("Учитывать своих клиентов");
  chkAgent6Self->SetChecked(true);
  chkUsePosPrice2 = AgentPage::Place<TCheckBox>(this, page, "chkUsePosPrice2");
  chkUsePosPrice2->SetCaption("Отображать стоимость на ТО по цене терминала");

  // Keeps at least one of the two client kinds counted: clearing the only checked box checks the
  // other one. If that raises the other box's click, the nested call finds one box checked and
  // changes nothing more. The client controls are refreshed last, from the final state.
  auto pair = [this](TCheckBox* Clicked, TCheckBox* Other) {
    if (!Clicked->Checked() && !Other->Checked()) Other->SetChecked(true);
    UpdateAgent6Clients();
  };
  chkAgent6Self->OnClick = [this, pair](TObject*) { pair(chkAgent6Self, chkOtherClientA6); };
  chkOtherClientA6->OnClick = [this, pair](TObject*) { pair(chkOtherClientA6, chkAgent6Self); };
  rbClientAllA6->OnClick = [this](TObject*) { UpdateAgent6Clients(); };
  rbClientSelectA6->OnClick = [this](TObject*) { UpdateAgent6Clients(); };
  rbClientGrA6->OnClick = [this](TObject*) {
    // The update has to come first, as it enables the panel that then takes the focus.
    UpdateAgent6Clients();
    if (edtClientGrA6->CanFocus()) edtClientGrA6->SetFocus();
  };
  edtServiceA6->OnClick = [this](TObject*) {
    if (!PickerLib::GetServiceList1(Session, Shema, *FAgent6Services)) return;
    FAgent6Services->All = FAgent6Services->GetCount() == 0;
    edtServiceA6->Edit->SetText(IdsText(*FAgent6Services));
  };
  AgentPage::ResetToAllOnDelete(edtServiceA6, FAgent6Services.get());
  edtClientSelectA6->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientList(Session, Shema, *FAgent6Clients)) return;
    FAgent6Clients->All = FAgent6Clients->All || FAgent6Clients->GetCount() == 0;
    edtClientSelectA6->Edit->SetText(IdsText(*FAgent6Clients));
  };
  AgentPage::ResetToAllOnDelete(edtClientSelectA6, FAgent6Clients.get());
  edtClientGrA6->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientGroupFull(Session, Shema, *FAgent6ClientGroups)) return;
    FAgent6ClientGroups->All = FAgent6ClientGroups->GetCount() == 0;
    edtClientGrA6->Edit->SetText(IdsText(*FAgent6ClientGroups));
  };
  AgentPage::ResetToAllOnDelete(edtClientGrA6, FAgent6ClientGroups.get());
}

// The client choice of page 30 only while the own clients count.
void TRepPosFrm_2::UpdateAgent6Clients() {
  // A panel needs both conditions, own clients counted and its own button checked. The chosen
  // button keeps its state while disabled, so checking chkAgent6Self again brings the same choice
  // back.
  const bool own = chkAgent6Self->Checked();
  gbCientA6->SetEnabled(own);
  for (TRadioButton* button : {rbClientAllA6, rbClientSelectA6, rbClientGrA6}) button->SetEnabled(own);
  edtClientSelectA6->SetEnabled(own && rbClientSelectA6->Checked());
  edtClientGrA6->SetEnabled(own && rbClientGrA6->Checked());
}

// --- Selections for the server ----------------------------------------------------------------------

// The clients of the picked client groups (of every group when the choice
// stands for all) under the clients' selection object.
void TRepPosFrm_2::WriteAgentGroupClients(const TDBItemList& Groups) {
  // Only adds clients and does not clear the object, so both callers clear it first. It opens a
  // selection of its own on the same session and schema as theirs.
  AgentPage::TSelection selection(Session, Shema);
  TOraPackage& select = selection.Select;
  const Variant& clients = selection.Clients;
  // An empty schema name gives no prefix, so the views are then named without an owner; otherwise
  // the prefix is the schema name and a dot.
  const std::string prefix = Shema.empty() ? std::string() : Shema + ".";
  TOraQuery members(nullptr);
  members.SetSession(Session);
  members.SetSQLText("SELECT ID, WHO FROM " + prefix + "V_GRPCLIENT WHERE ID_GROUP = :ID_GROUP");
  // One parameterised query serves every group: it is closed, given the next group ID and opened
  // again, as a new value takes effect only on reopening. A client returned for two of the groups
  // is sent once for each.
  auto write = [&](const Variant& Group) {
    members.Close();
    members.ParamByName("ID_GROUP")->SetAsFloat(Group.AsDouble());
    members.Open();
    for (members.First(); !members.Eof(); members.Next())
      select.ExecProc("TEMP_SELECT_OBJECT",
                      {members.FieldByName("ID")->Value(), members.FieldByName("WHO")->Value(), clients});
  };
  // An empty list is treated like the All flag, so clearing the choice never results in a report
  // without groups.
  if (Groups.All || Groups.GetCount() == 0) {
    // The walk over the groups needs its own query, because write closes and reopens members on
    // each step.
    TOraQuery all(nullptr);
    all.SetSession(Session);
    all.SetSQLText("SELECT ID FROM " + prefix + "V_GROUP ORDER BY ID");
    all.Open();
    for (all.First(); !all.Eof(); all.Next()) write(all.FieldByName("ID")->Value());
    return;
  }
  for (const auto& item : Groups.Items()) write(item->Keys.GetElement(0));
}

// Page 30's services and clients: the own clients' object stays empty when
// they do not count (the routine then skips them).
void TRepPosFrm_2::LoadAgent6Selections() {
  AgentPage::TSelection selection(Session, Shema);
  selection.WriteServices(*FAgent6Services);
  // Cleared before the early return below, so that leaving out the own clients really gives an
  // empty object and not the clients of an earlier run.
  selection.Select.ExecProc("CLEAR_SELECT_OBJECT", {selection.Clients});
  if (!chkAgent6Self->Checked()) return;
  if (rbClientGrA6->Checked()) {
    WriteAgentGroupClients(*FAgent6ClientGroups);
    return;
  }
  // A list that still stands for all is not walked; control goes on to WriteAllClients, as it does
  // for the "Все" button.
  if (rbClientSelectA6->Checked() && !FAgent6Clients->All) {
    for (const auto& item : FAgent6Clients->Items())
      selection.Select.ExecProc("TEMP_SELECT_OBJECT", {item->Keys.GetElement(0),
                                                       Variant(item->Keys.GetElement(1).AsInteger() == 1 ? 2 : 3),
                                                       selection.Clients});
    return;
  }
  selection.WriteAllClients();
}

// --- The modules ----------------------------------------------------------------------------------------

// Report 32 on the outlet-group page: one act per group, the percent from 0 to 100.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentActReport(IEXLReportDMPtr& Interface) {
  double percent = 0;
  // The checks stand before LoadAgentSelections, so a refused run changes nothing in the
  // selections and leaves Interface untouched.
  if (!AgentRunByGroups() || !ReadAgentPercent(percent)) return nullptr;
  LoadAgentSelections();
  auto* m = TEXLBaseMGComReportDM::CreateEx<TfrmAgent_EXL_ACT_Service>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  m->SetFirmParams(FirmParams);
  m->EmitentGroup = AgentEmitentGroupID;
  // The whole part of the date value is the day, so the act carries no time: 45000.75 becomes
  // 45000.
  m->ActDate = TDateTime(double(int64_t(dtpAgentDate->DateTime().Value)));
  m->UseBasePrice = chkAgentUseBasePrice->Checked();
  m->AgentPercent = percent;
  // Fixed for the act, which does not go through SetAgentOptions; ConfigureAgentPage hides the
  // per-group box for this report, so its state is not read here.
  m->PerGroup = true;
  m->IncludeOtherClients = chkIncludeOtherClient->Checked();
  m->UniqueNames = ReportSettings1->IsNewFileName;
  return m;
}

// Report 33 on the outlet-group page.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgent6Report(IEXLReportDMPtr& Interface) {
  // Only the outlet-group check applies: page 30 has no percent field, and AgentPercent is set to
  // 0 below.
  if (!AgentRunByGroups()) return nullptr;
  LoadAgent6Selections();
  auto* m = TEXLBaseMGComReportDM::CreateEx<TdmAgent6>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  m->SetFirmParams(FirmParams);
  // Takes the current moment with its time of day, unlike the act and the other forms, which use
  // the day chosen in dtpAgentDate.
  m->AgentDate = Now();
  // Page 30 has no issuer choice of its own; the ID is the field shared with the controls of page
  // 29.
  m->EmitentGroup = AgentEmitentGroupID;
  m->PerGroup = false;
  // The two boxes are tied together in CreateAgent6Page, where a click cannot leave both
  // unchecked, so the module is asked for at least one kind of client.
  m->IncludeOtherClients = chkOtherClientA6->Checked();
  m->IncludeOwnClients = chkAgent6Self->Checked();
  m->UniqueNames = ReportSettings1->IsNewFileName;
  m->AgentPercent = 0;
  m->UsePosPrice = chkUsePosPrice2->Checked();
  return m;
}
