// TRepPosFrm_2: the agent reports: the page of their options, the seller's
// requisites, the services and clients written for the server, and the
// creation of their modules.
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uAgent_EXL_rep_2.h"
#include "uComFunctions.h"
#include "uRepPosFrm_2.h"
#include "uRepPosFrm_2_AgentPage.h"

namespace {

using AgentPage::Place;

// Joins the names in list order with no trailing separator: A and B give "A; B", and an empty list
// gives an empty string. The All flag is not looked at here, so callers settle it before they
// call.
std::string Names(const TDBItemList& List) {
  std::string text;
  for (const auto& item : List.Items()) text += (text.empty() ? "" : "; ") + item->Name;
  return text;
}

}  // namespace

void TRepPosFrm_2::CreateAgentPage() {
  // gbParam29 must already be a component of the form, since the page is looked up by that name
  // and becomes the parent of the controls below.
  auto* page = static_cast<TWinControl*>(FindComponent("gbParam29"));
  Place<TLabel>(this, page, "")->SetCaption("Процент агентского вознаграждения");
  nedEditPercent = Place<TEdit>(this, page, "nedEditPercent");
  nedEditPercent->SetHint("% агента ");
  nedEditPercent->MaxLength = 5;
  nedEditPercent->SetText("0");
  auto* services = Place<TGroupBox>(this, page, "");
  services->SetCaption("Учитывать услуги");
  edpanAgentRepServices = Place<TEditPanel>(this, services, "edpanAgentRepServices");
  edpanAgentRepServices->Edit->SetText(TranslateAplText(rstrAll));
  auto* clients = Place<TGroupBox>(this, page, "");
  clients->SetCaption("  Клиенты  ");
  rbtnAllClientsForReport = Place<TRadioButton>(this, clients, "rbtnAllClientsForReport");
  rbtnAllClientsForReport->SetCaption("Все");
  rbtnAllClientsForReport->SetChecked(true);
  rbtnSelectClients = Place<TRadioButton>(this, clients, "rbtnSelectClients");
  rbtnSelectClients->SetCaption("Выбрать");
  edpanClients = Place<TEditPanel>(this, clients, "edpanClients");
  edpanClients->SetEnabled(false);
  edpanClients->Edit->SetText(TranslateAplText(rstrAll));
  chkIncludeOtherClient = Place<TCheckBox>(this, clients, "chkIncludeOtherClient");
  chkIncludeOtherClient->SetCaption("Включить чужих клиентов");
  chkIncludeOtherClient->SetChecked(true);
  chkSingleGroup_1 = Place<TCheckBox>(this, page, "chkSingleGroup_1");
  chkSingleGroup_1->SetCaption("Для каждой группы ТО отдельный отчет");
  chkUsePosPrice1 = Place<TCheckBox>(this, page, "chkUsePosPrice1");
  chkUsePosPrice1->SetCaption("Отображать стоимость на ТО по цене терминала");
  // These flags must agree with the "all" text put into the panels above: LoadAgentSelections
  // decides by the flag and does not read the text.
  FAgentServices->All = true;
  FAgentClients->All = true;

  // Only the client panel is switched here. CreateAgentChoices later chains the client-group panel
  // onto these two handlers, so this method has to run before it.
  auto chooseClients = [this] { edpanClients->SetEnabled(rbtnSelectClients->Checked()); };
  rbtnAllClientsForReport->OnClick = [chooseClients](TObject*) { chooseClients(); };
  rbtnSelectClients->OnClick = [chooseClients](TObject*) { chooseClients(); };
  edpanAgentRepServices->OnClick = [this](TObject*) {
    if (!PickerLib::GetServiceList1(Session, Shema, *FAgentServices)) return;
    // An empty pick counts as every service. The flag is set first because the text on the next
    // line is chosen from it.
    FAgentServices->All = FAgentServices->GetCount() == 0;
    edpanAgentRepServices->Edit->SetText(FAgentServices->All ? TranslateAplText(rstrAll) : Names(*FAgentServices));
  };
  AgentPage::ResetToAllOnDelete(edpanAgentRepServices, FAgentServices.get());
  edpanClients->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientList(Session, Shema, *FAgentClients)) return;
    FAgentClients->All = false;
    edpanClients->Edit->SetText(Names(*FAgentClients));
  };
  AgentPage::ResetToAllOnDelete(edpanClients, FAgentClients.get());
}

void TRepPosFrm_2::FillAgentFirmParams() {
  // FirmParams is handed to each agent module when it is built, so it has to be filled before that
  // for the requisites to reach the report.
  TAgentDM agent(this, Shema, Session);
  agent.InfEmitentProc(FirmParams);
}

// The chosen services and the clients of the choice (every client for
// "Все") under the objects the agent routines read.
void TRepPosFrm_2::LoadAgentSelections() {
  AgentPage::TSelection selection(Session, Shema);
  selection.WriteServices(*FAgentServices);
  // Clearing comes before the branches because the loop below and WriteAgentGroupClients only add
  // entries; without it, clients written earlier could stay in the selection.
  selection.Select.ExecProc("CLEAR_SELECT_OBJECT", {selection.Clients});
  // When "Выбрать" is checked but the list still stands for all, this branch is passed over and
  // the method ends in WriteAllClients.
  if (rbtnSelectClients->Checked() && !FAgentClients->All) {
    for (const auto& item : FAgentClients->Items())
      selection.Select.ExecProc("TEMP_SELECT_OBJECT",
                                {item->Keys.GetElement(0), item->Keys.GetElement(1), selection.Clients});
    return;
  }
  // This button is made by CreateAgentChoices, not by CreateAgentPage, hence the null test before
  // its state is read.
  if (rbtnSelectClientsGroups && rbtnSelectClientsGroups->Checked()) {
    WriteAgentGroupClients(*FAgentClientGroups);
    return;
  }
  selection.WriteAllClients();
}

bool TRepPosFrm_2::AgentRunByGroups() {
  if (MasterKind == 1) return true;
  ShowMessageKind(CaseMessageTxt("Отчет агента строится по группам ТО", "The agent report is built by outlet groups"),
                  mkError);
  return false;
}

bool TRepPosFrm_2::ReadAgentPercent(double& Percent) {
  TFormatSettings point;
  point.DecimalSeparator = ".";
  std::string text = nedEditPercent->Text();
  // Comma and point are both accepted as the decimal mark: "12,5" becomes "12.5" and is parsed
  // with the fixed point separator, giving 12.5 whatever the regional settings are.
  for (char& c : text)
    if (c == ',') c = '.';
  Percent = 0;
  // Both ends of the range count: 0 and 100 pass, while 100.5, -1 or text that does not parse
  // leads to the message and false.
  if (TryStrToFloat(text, Percent, point) && Percent >= 0 && Percent <= 100) return true;
  ShowMessageKind(CaseMessageTxt("Процент агента должен быть числом от 0 до 100",
                                 "The agent percent must be a number from 0 to 100"),
                  mkError);
  return false;
}

void TRepPosFrm_2::SetAgentOptions(TBaseAgent_EXL_Rep* Module, double Percent) {
  Module->SetFirmParams(FirmParams);
  // Cuts off the time of day, as a date value holds days in its whole part: 45000.75 becomes
  // 45000.
  Module->AgentDate = TDateTime(double(int64_t(dtpAgentDate->DateTime().Value)));
  Module->EmitentGroup = AgentEmitentGroupID;
  // With a single outlet group in the dataset the report is per group in any case, whatever the
  // check box says.
  Module->PerGroup = chkSingleGroup_1->Checked() || DS_TempReport->RecordCount() == 1;
  Module->AgentPercent = Percent;
  Module->IncludeOtherClients = chkIncludeOtherClient->Checked();
  Module->UsePosPrice = chkUsePosPrice1->Checked();
  Module->UniqueNames = ReportSettings1->IsNewFileName;
}

// Report 29 on the outlet-group page, the percent from 0 to 100.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentForm2Report(IEXLReportDMPtr& Interface) {
  double percent = 0;
  // Both checks run before anything is written for the server, and each shows its own message. The
  // first failure ends the chain, so the user sees one message, and Interface is left as it was.
  if (!AgentRunByGroups() || !ReadAgentPercent(percent)) return nullptr;
  LoadAgentSelections();
  auto* m = TEXLBaseMGComReportDM::CreateEx<TAgentEXL_Rep_2>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  SetAgentOptions(m, percent);
  return m;
}
