// TRepPosFrm_2: the agent reports: the page of their options, the seller's
// requisites, the services and clients written for the server, and the
// creation of their modules.
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uAgent_EXL_rep_2.h"
#include "uComFunctions.h"
#include "uRepPosFrm_2.h"

namespace {

template <class T>
T* Place(TRepPosFrm_2* Form, TWinControl* Parent, const std::string& Name) {
  auto* control = new T(Form);
  if (!Name.empty()) control->SetName(Name);
  control->SetParent(Parent);
  return control;
}

std::string Names(const TDBItemList& List) {
  std::string text;
  for (const auto& item : List.Items()) text += (text.empty() ? "" : "; ") + item->Name;
  return text;
}

}  // namespace

void TRepPosFrm_2::CreateAgentPage() {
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
  FAgentServices->All = true;
  FAgentClients->All = true;

  auto chooseClients = [this] { edpanClients->SetEnabled(rbtnSelectClients->Checked()); };
  rbtnAllClientsForReport->OnClick = [chooseClients](TObject*) { chooseClients(); };
  rbtnSelectClients->OnClick = [chooseClients](TObject*) { chooseClients(); };
  edpanAgentRepServices->OnClick = [this](TObject*) {
    if (!PickerLib::GetServiceList1(Session, Shema, *FAgentServices)) return;
    FAgentServices->All = FAgentServices->GetCount() == 0;
    edpanAgentRepServices->Edit->SetText(FAgentServices->All ? TranslateAplText(rstrAll) : Names(*FAgentServices));
  };
  edpanAgentRepServices->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    FAgentServices->Clear();
    FAgentServices->All = true;
    edpanAgentRepServices->Edit->SetText(TranslateAplText(rstrAll));
  };
  edpanClients->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientList(Session, Shema, *FAgentClients)) return;
    FAgentClients->All = false;
    edpanClients->Edit->SetText(Names(*FAgentClients));
  };
  edpanClients->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    FAgentClients->Clear();
    FAgentClients->All = true;
    edpanClients->Edit->SetText(TranslateAplText(rstrAll));
  };
}

void TRepPosFrm_2::FillAgentFirmParams() {
  TAgentDM agent(this, Shema, Session);
  agent.InfEmitentProc(FirmParams);
}

// The chosen services and the clients of the choice (every client for
// "Все") under the objects the agent routines read.
void TRepPosFrm_2::LoadAgentSelections() {
  TOraPackage select(nullptr);
  select.SetSession(Session);
  select.SetPackageName(Shema.empty() ? "TEMP_SELECT_PACK" : Shema + ".TEMP_SELECT_PACK");
  TOraPackage agent(nullptr);
  agent.SetSession(Session);
  agent.SetPackageName(Shema.empty() ? "ZK_AGENT_PACK" : Shema + ".ZK_AGENT_PACK");
  const Variant services(agent.VariableByName("cstAGENT_ZK_SRV_LIST").AsString());
  const Variant clients(agent.VariableByName("cstAGENT_ZK_CLIENTS").AsString());
  select.ExecProc("CLEAR_SELECT_OBJECT", {services});
  if (!FAgentServices->All)
    for (const auto& item : FAgentServices->Items())
      select.ExecProc("TEMP_SELECT_OBJECT", {item->Keys.GetElement(0), Variant(0), services});
  select.ExecProc("CLEAR_SELECT_OBJECT", {clients});
  if (rbtnSelectClients->Checked() && !FAgentClients->All) {
    for (const auto& item : FAgentClients->Items())
      select.ExecProc("TEMP_SELECT_OBJECT", {item->Keys.GetElement(0), item->Keys.GetElement(1), clients});
    return;
  }
  if (rbtnSelectClientsGroups && rbtnSelectClientsGroups->Checked()) {
    WriteAgentGroupClients(*FAgentClientGroups);
    return;
  }
  TOraQuery all(nullptr);
  all.SetSession(Session);
  all.SetSQLText("SELECT ID, WHO FROM " + (Shema.empty() ? std::string() : Shema + ".") + "V_BGLCLIENT");
  all.Open();
  for (all.First(); !all.Eof(); all.Next())
    select.ExecProc("TEMP_SELECT_OBJECT", {all.FieldByName("ID")->Value(), all.FieldByName("WHO")->Value(), clients});
}

// Report 29 on the outlet-group page, the percent from 0 to 100.
TEXLBasePOSZKRepDM* TRepPosFrm_2::NewAgentForm2Report(IEXLReportDMPtr& Interface) {
  if (MasterKind != 1) {
    ShowMessageKind(CaseMessageTxt("Отчет агента строится по группам ТО", "The agent report is built by outlet groups"),
                    mkError);
    return nullptr;
  }
  TFormatSettings point;
  point.DecimalSeparator = ".";
  std::string text = nedEditPercent->Text();
  for (char& c : text)
    if (c == ',') c = '.';
  double percent = 0;
  if (!TryStrToFloat(text, percent, point) || percent < 0 || percent > 100) {
    ShowMessageKind(CaseMessageTxt("Процент агента должен быть числом от 0 до 100",
                                   "The agent percent must be a number from 0 to 100"),
                    mkError);
    return nullptr;
  }
  LoadAgentSelections();
  auto* m = TEXLBaseMGComReportDM::CreateEx<TAgentEXL_Rep_2>(this, Session, Shema, DS_TempReport);
  Interface = m->GetInterface();
  m->SetFirmParams(FirmParams);
  m->AgentDate = TDateTime(double(int64_t(dtpAgentDate->DateTime().Value)));
  m->EmitentGroup = AgentEmitentGroupID;
  m->PerGroup = chkSingleGroup_1->Checked() || DS_TempReport->RecordCount() == 1;
  m->AgentPercent = percent;
  m->IncludeOtherClients = chkIncludeOtherClient->Checked();
  m->UsePosPrice = chkUsePosPrice1->Checked();
  m->UniqueNames = ReportSettings1->IsNewFileName;
  return m;
}
