// TRepPosFrm_2: the e-mail addresses of an outlet group and of an outlet,
// edited as a list and kept through POS_BALANCE_PACK.
#include "LangPack.h"
#include "SysUtils.h"
#include "uFrmEmailList.h"
#include "uRepPosFrm_2.h"

namespace {

// Reopens the lists, each back at its record number.
void ReopenAtSameRecords(std::initializer_list<TDataSet*> Lists) {
  for (TDataSet* list : Lists) {
    // A list that was closed stays closed; opening it here would load data nobody asked for.
    if (!list->Active()) continue;
    const int row = list->RecNo();
    list->DisableControls();
    list->Close();
    list->Open();
    // The old number is capped by the new count: row 7 of a list that now has 6 rows becomes row
    // 6. An empty list has no row to go to.
    if (!list->IsEmpty()) list->SetRecNo(std::min(row, list->RecordCount()));
    list->EnableControls();
  }
}

}  // namespace

void TRepPosFrm_2::CreateEmailTools(TToolBar* GroupBar, TToolBar* OutletBar) {
  auto tool = [this](const char* Name, TToolBar* Bar, std::function<void(TObject*)> Click) {
    auto* button = Designed<TToolButton>(this, Name, Bar);
    button->SetHint("Изменить эл. адрес");
    button->ShowHint = true;
    button->OnClick = std::move(Click);
    return button;
  };
  ToolButton23 = tool("ToolButton23", GroupBar, [this](TObject* S) { actEmailGroupExecute(S); });
  ToolButton19 = tool("ToolButton19", OutletBar, [this](TObject* S) { actEmailPOSExecute(S); });
}

void TRepPosFrm_2::UpdateEmailTools() {
  // CreateEmailTools makes both buttons together, so testing one stands for both.
  if (!ToolButton23) return;
  ToolButton23->SetEnabled(V_POSGROUP->Active() && CanEditEMail && !V_POSGROUP->IsEmpty() &&
                           V_POSGROUP->FieldByName("ID")->AsInteger() != 0);
  ToolButton19->SetEnabled(OraQuery1->Active() && CanEditEMail && !OraQuery1->IsEmpty());
}

void TRepPosFrm_2::actEmailGroupExecute(TObject*) {
  // The button's state is worked out afresh and then used as the condition, so the right and the
  // current row are checked however the action was started.
  UpdateEmailTools();
  if (!ToolButton23->Enabled()) return;
  std::string addresses = V_POSGROUP->FieldByName("E_MAIL")->AsString();
  // The dialog edits the text in place; on false nothing is written.
  if (!EditEMailList(addresses, V_POSGROUP->FieldByName("Caption")->AsString(), 100)) return;
  Pack->ExecProc("UPD_EMAIL_PG", {V_POSGROUP->FieldByName("ID")->Value(), Variant(addresses)});
  Session->Commit();
  // Reopened after the commit to show the saved address. The group list comes before its items,
  // whose ID parameter is not set again here, so the group row has to be restored for the two to
  // match.
  ReopenAtSameRecords({OraQuery1, V_POSGROUP, V_POSGROUPITEM});
}

void TRepPosFrm_2::actEmailPOSExecute(TObject*) {
  UpdateEmailTools();
  if (!ToolButton19->Enabled()) return;
  std::string addresses = OraQuery1->FieldByName("E_MAIL")->AsString();
  if (!EditEMailList(addresses, OraQuery1->FieldByName("Caption")->AsString(), 100)) return;
  // Here the outlet is named by pos and emitent, without the filial that the group procedures
  // take.
  Pack->ExecProc("UPD_EMAIL_POS",
                 {OraQuery1->FieldByName("ID_POS")->Value(), OraQuery1->FieldByName("ID_EMITENT")->Value(),
                  Variant(addresses)});
  Session->Commit();
  ReopenAtSameRecords({OraQuery1, V_POSGROUP, V_POSGROUPITEM});
}
