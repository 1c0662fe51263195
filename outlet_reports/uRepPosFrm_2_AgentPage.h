// What the agent pages of the outlet window share: placing a control, the
// delete button of a choice, and the selection objects the agent routines
// read.
#pragma once

#include <string>

#include "EditPanel.h"
#include "LangPack.h"
#include "Ora.h"
#include "uRepPosFrm_2.h"

namespace AgentPage {

template <class T>
T* Place(TComponent* Owner, TWinControl* Parent, const std::string& Name) {
  auto* control = new T(Owner);
  if (!Name.empty()) control->SetName(Name);
  control->SetParent(Parent);
  return control;
}

// The delete button of a choice: back to all, shown as "Все".
inline void ResetToAllOnDelete(TEditPanel* Panel, TDBItemList* List) {
  Panel->OnDeleteClick = [Panel, List](TObject*, bool& Handled) {
    Handled = true;
    List->Clear();
    List->All = true;
    Panel->Edit->SetText(TranslateAplText(rstrAll));
  };
}

// The selection package under the schema and the names of the agent
// routines' objects (services, clients).
struct TSelection {
  TSelection(TOraSession* Session, const std::string& Schema) {
    Select.SetSession(Session);
    Select.SetPackageName(Schema.empty() ? "TEMP_SELECT_PACK" : Schema + ".TEMP_SELECT_PACK");
    TOraPackage agent(nullptr);
    agent.SetSession(Session);
    agent.SetPackageName(Schema.empty() ? "ZK_AGENT_PACK" : Schema + ".ZK_AGENT_PACK");
    Services = Variant(agent.VariableByName("cstAGENT_ZK_SRV_LIST").AsString());
    Clients = Variant(agent.VariableByName("cstAGENT_ZK_CLIENTS").AsString());
  }
  // The chosen services (none: all) as the services' object.
  void WriteServices(const TDBItemList& Chosen) {
    Select.ExecProc("CLEAR_SELECT_OBJECT", {Services});
    if (!Chosen.All)
      for (const auto& item : Chosen.Items())
        Select.ExecProc("TEMP_SELECT_OBJECT", {item->Keys.GetElement(0), Variant(0), Services});
  }
  // Every client of the centre under the clients' object, written by the
  // server in one statement.
  void WriteAllClients() { Select.ExecProc("TEMP_SELECT_ALL_CLIENTS", {Clients}); }
  TOraPackage Select{nullptr};
  Variant Services, Clients;
};

}  // namespace AgentPage
