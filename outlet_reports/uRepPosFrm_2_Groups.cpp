// TRepPosFrm_2: the maintenance of outlet groups and of the outlets'
// alternative unit through POSGROUPPACK, each action under its right.
#include "Dialogs.h"
#include "LangPack.h"
#include "InvoiceSplitPickers.h"
#include "OutletPickers.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uRepPosFrm_2.h"
#include "uSel_TO.h"

namespace {

// Toolbar handlers here add, edit and delete outlet groups, fill and empty them, and switch the
// alternative unit of outlets. A handler asks the user where needed, calls a procedure of
// PosPackage, commits, and reloads the lists it touched. V_POSGROUP supplies the current group,
// and V_POSGROUPITEM shows its outlets through the ID parameter, so RefreshGroups ends by calling
// RefreshGroupItems. Rights act through the enabled state of the buttons, which UpdateGroupButtons
// works out afresh from the rights and the lists; the group handlers therefore finish with it.
TToolButton* Tool(TComponent* Owner, const char* Name, TToolBar* Bar, const char* Hint,
                  std::function<void(TObject*)> Click) {
  auto* button = Designed<TToolButton>(Owner, Name, Bar);
  button->SetHint(Hint);
  button->ShowHint = true;
  button->OnClick = std::move(Click);
  return button;
}

// For message texts only: a quote inside the text is not doubled, so the result is no SQL literal.
std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

}  // namespace

// Until this has run, UpdateGroupButtons finds no ToolButton5 and returns at once. The buttons
// btnCheckAllGroups, btnUnCheckAllGroups and btnInvertGroups are made neither here nor in
// CreateEmailTools, yet UpdateGroupButtons sets them too, so they must exist by the time it first
// gets past that check.
void TRepPosFrm_2::CreateGroupTools(TToolBar* GroupBar, TToolBar* ItemBar, TToolBar* OutletBar) {
  ToolButton5 = Tool(this, "ToolButton5", GroupBar, "Добавить группу ТО", [this](TObject* S) { ToolButton5Click(S); });
  ToolButton4 =
      Tool(this, "ToolButton4", GroupBar, "Редактировать группу ТО", [this](TObject* S) { ToolButton4Click(S); });
  ToolButton6 = Tool(this, "ToolButton6", GroupBar, "Удалить группу ТО", [this](TObject* S) { ToolButton6Click(S); });
  ToolButton9 =
      Tool(this, "ToolButton9", GroupBar, "Удалить все группы ТО", [this](TObject* S) { ToolButton9Click(S); });
  ToolButton11 = Tool(this, "ToolButton11", ItemBar, "ДобавитьТО в группу", [this](TObject* S) { InsTOExecute(S); });
  ToolButton14 =
      Tool(this, "ToolButton14", ItemBar, "Добавить все ТО в группу", [this](TObject* S) { AddAllTOExecute(S); });
  ToolButton12 = Tool(this, "ToolButton12", ItemBar, "Убрать ТО из группы", [this](TObject* S) { RemoveTOExecute(S); });
  ToolButton15 =
      Tool(this, "ToolButton15", ItemBar, "Удалить все ТО из группы", [this](TObject* S) { DellAllTOExecute(S); });
  btnCheckUseAlternMes = Tool(this, "btnCheckUseAlternMes", OutletBar,
                              "Сменить признак \"Альтер. ед. изм.\" у отмеченных ТО",
                              [this](TObject* S) { actUseAlternMesExecute(S); });
  CreateEmailTools(GroupBar, OutletBar);
}

// True only for an explicit Yes; the callers here treat any other answer as a refusal and leave
// the data alone.
bool TRepPosFrm_2::AskConfirmation(const std::string& Text) {
  return Application->MessageBox(Text, TranslateAplText(rstrConfirmation), MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TRepPosFrm_2::UpdateGroupButtons() {
  if (!ToolButton5) return;
  ToolButton5->SetEnabled(CanAddGroup);
  // The field reads further down need an open list with a current row, so an inactive or empty
  // list ends the method early.
  const bool groups = V_POSGROUP->Active() && !V_POSGROUP->IsEmpty();
  // Everything that depends on a group is switched off first, so the early return below leaves no
  // button enabled from an earlier state.
  for (TToolButton* b : {ToolButton6, ToolButton4, ToolButton9, btnCheckAllGroups, btnUnCheckAllGroups, btnInvertGroups,
                         ToolButton11, ToolButton12, ToolButton14, ToolButton15})
    b->SetEnabled(false);
  // The unit switch works on the outlet list, not on a group, so it is set before the check for
  // groups.
  btnCheckUseAlternMes->SetEnabled(CanChangeAltUnit && OraQuery1->Active());
  if (!groups) return;
  // The row with ID 0 does not count as a real group. Standing on it, the user can still tick
  // groups and, with the right, delete all of them, but editing, deleting that row and changing
  // its members stay disabled.
  const bool real = V_POSGROUP->FieldByName("ID")->AsInteger() != 0;
  ToolButton6->SetEnabled(real && CanDeleteGroup);
  ToolButton4->SetEnabled(real && CanEditGroup);
  ToolButton9->SetEnabled(CanDeleteGroup);
  for (TToolButton* b : {btnCheckAllGroups, btnUnCheckAllGroups, btnInvertGroups}) b->SetEnabled(true);
  ToolButton11->SetEnabled(real && CanAddOutlet);
  ToolButton14->SetEnabled(real && CanAddOutlet);
  // Removal also needs at least one member, so V_POSGROUPITEM has to be reloaded before this
  // method is called.
  const bool members = V_POSGROUPITEM->Active() && !V_POSGROUPITEM->IsEmpty();
  ToolButton12->SetEnabled(members && real && CanRemoveOutlet);
  ToolButton15->SetEnabled(members && real && CanRemoveOutlet);
}

void TRepPosFrm_2::RefreshGroupItems() {
  // Closed before the check, so that without a current group the outlets of the previous one do
  // not stay on screen.
  V_POSGROUPITEM->Close();
  if (!V_POSGROUP->Active() || V_POSGROUP->IsEmpty()) {
    dbmeDesc->SetText("");
    return;
  }
  // The parameter is set while the query is closed; Open then fetches the outlets of this group
  // only.
  V_POSGROUPITEM->ParamByName("ID")->SetAsInteger(V_POSGROUP->FieldByName("ID")->AsInteger());
  V_POSGROUPITEM->Open();
  dbmeDesc->SetText(V_POSGROUP->FieldByName("DESCRIPTION")->AsString());
}

void TRepPosFrm_2::RefreshGroups() {
  // Bound controls are cut off during the reopening, so they do not redraw for the moment the list
  // is closed.
  V_POSGROUP->DisableControls();
  V_POSGROUP->Close();
  V_POSGROUP->Open();
  V_POSGROUP->EnableControls();
  RefreshGroupItems();
}

// Add group: on OK the group is written and the list stands on it (the last row).
void TRepPosFrm_2::ToolButton5Click(TObject*) {
  TPosGroupValues values;
  // A false result means there is nothing to write, and the method leaves before any procedure is
  // called.
  if (!NewTOGroup(Session, Shema, values)) return;
  PosPackage->ExecProc("INS_POSGROUP", {Variant(values.Name), Variant(values.Description), values.FirmID,
                                        Variant(values.UseInExpInvoice)});
  Session->Commit();
  RefreshGroups();
  V_POSGROUP->Last();
  UpdateGroupButtons();
}

void TRepPosFrm_2::ToolButton4Click(TObject*) {
  TDataSet* g = V_POSGROUP;
  // The ID is kept in a local because RefreshGroups reopens the list and loses the current row;
  // Locate uses it to come back to the edited group.
  const int id = g->FieldByName("ID")->AsInteger();
  TPosGroupValues values;
  values.Name = g->FieldByName("NAME")->AsString();
  values.Description = g->FieldByName("DESCRIPTION")->AsString();
  values.UseInExpInvoice = g->FieldByName("USE_IN_EXP_INVOICE")->AsInteger();
  // A group without a firm keeps an explicit Null here, which goes on to UPD_POSGROUP unless the
  // dialog puts another value in.
  values.FirmID = g->FieldByName("ID_FIRM")->IsNull() ? Variant::Null() : g->FieldByName("ID_FIRM")->Value();
  values.FirmName = g->FieldByName("FIRM_NAME")->AsString();
  if (!ChangeTOGroup(Session, Shema, id, values)) return;
  PosPackage->ExecProc("UPD_POSGROUP", {Variant(id), Variant(values.Name), Variant(values.Description), values.FirmID,
                                        Variant(values.UseInExpInvoice)});
  Session->Commit();
  RefreshGroups();
  V_POSGROUP->Locate("ID", Variant(id));
  UpdateGroupButtons();
}

// Asks nothing itself: the callers must have the user's consent and a current row. After it the
// list has been reopened, so the row that was current is gone.
void TRepPosFrm_2::DeleteCurrentGroup() {
  PosPackage->ExecProc("DEL_POSGROUP", {V_POSGROUP->FieldByName("ID")->Value()});
  Session->Commit();
  RefreshGroups();
}

void TRepPosFrm_2::ToolButton6Click(TObject*) {
  // With AskBeforeDelete false the question is skipped and the group is deleted straight away.
  if (AskBeforeDelete &&
      !AskConfirmation(TranslateAplText(rstr_fmtcnf_DelGrpTO) + " " + Quoted(V_POSGROUP->FieldByName("NAME")->AsString()) +
                       " ?"))
    return;
  DeleteCurrentGroup();
  UpdateGroupButtons();
}

// Every group goes; each deletion is committed as it is made.
void TRepPosFrm_2::ToolButton9Click(TObject*) {
  if (!AskConfirmation(TranslateAplText(rstr_cnf_DelAllGrpsTO) + "?")) return;
  AskBeforeDelete = false;
  try {
    // The loop has no step of its own, because DeleteCurrentGroup reopens the list and that puts
    // the cursor on the first remaining row. With three groups it deletes the first row three
    // times and then finds the list empty.
    for (V_POSGROUP->First(); !V_POSGROUP->IsEmpty();) DeleteCurrentGroup();
  } catch (...) {
    // The flag is shared with ToolButton6Click and RemoveTOExecute, so it is put back on the error
    // path as well; otherwise their questions would stay off.
    AskBeforeDelete = true;
    throw;
  }
  AskBeforeDelete = true;
  Session->Commit();
  UpdateGroupButtons();
}

// Outlets that another group of invoice splitting holds are listed.
void TRepPosFrm_2::InsTOExecute(TObject*) {
  const Variant group = V_POSGROUP->FieldByName("ID")->Value();
  const int use = V_POSGROUP->FieldByName("USE_IN_EXP_INVOICE")->AsInteger();
  TDBItemList picked;
  // A group of invoice splitting is offered the outlets no such group holds.
  if (!(use == 1 ? PickerLib::GetTOWithoutGrSFList(Session, Shema, 0, picked)
                 : PickerLib::GetTOList2(Session, Shema, 0, picked)))
    return;
  std::string assigned;
  for (const auto& item : picked.Items()) {
    // The picker's keys come as emitent, filial, pos. The two procedures below take them in
    // different orders: pos first for the check, pos after filial for the addition.
    const Variant emitent = item->Keys.GetElement(0), filial = item->Keys.GetElement(1), pos = item->Keys.GetElement(2);
    if (use == 1 && PosPackage->ExecProc("IS_POS_ASSIGNED_TO_GROUP", {pos, emitent, filial}).AsInteger() > 0) {
      char line[64];
      // The emitent is padded to four digits: 7, 1 and 12 give "[0007,1,12]  ", followed by the
      // outlet's name on a line of its own.
      std::snprintf(line, sizeof line, "[%.4d,%d,%d]  ", emitent.AsInteger(), filial.AsInteger(), pos.AsInteger());
      assigned += "\r\n" + std::string(line) + item->Name;
    }
    PosPackage->ExecProc("ADD_IN_GROUP", {group, emitent, filial, pos, Variant(use)});
  }
  // One message after the loop covers all the outlets found, instead of one message for each.
  if (!assigned.empty())
    ShowMessageBox(TranslateAplText(rstrPOSAlreadyAssigned) + assigned, TranslateAplText(rrstrResult), mkNotification);
  Session->Commit();
  RefreshGroupItems();
  UpdateGroupButtons();
}

void TRepPosFrm_2::AddAllTOExecute(TObject*) {
  if (!AskConfirmation(TranslateAplText(rstr_fmtcnf_AddTOinGrp) + " " +
                       Quoted(V_POSGROUP->FieldByName("NAME")->AsString()) + "?"))
    return;
  PosPackage->ExecProc("ADD_ALL_IN_GROUP",
                       {V_POSGROUP->FieldByName("ID")->Value(), V_POSGROUP->FieldByName("USE_IN_EXP_INVOICE")->Value()});
  Session->Commit();
  RefreshGroupItems();
  UpdateGroupButtons();
}

void TRepPosFrm_2::RemoveTOExecute(TObject*) {
  // Format fills the text with the outlet's name first and the group's name second, so a
  // translation has to keep that order.
  if (AskBeforeDelete && !AskConfirmation(Format(TranslateAplText(rstr_fmtcnf_DelTOFromGrp),
                                                 {V_POSGROUPITEM->FieldByName("NAME")->AsString(),
                                                  V_POSGROUP->FieldByName("NAME")->AsString()})))
    return;
  // An outlet is identified by emitent, filial and pos together, so all three go along with the
  // group.
  PosPackage->ExecProc("REMOVE_FROM_GROUP",
                       {V_POSGROUP->FieldByName("ID")->Value(), V_POSGROUPITEM->FieldByName("ID_EMITENT")->Value(),
                        V_POSGROUPITEM->FieldByName("ID_FILIAL")->Value(), V_POSGROUPITEM->FieldByName("ID_POS")->Value()});
  Session->Commit();
  RefreshGroupItems();
  UpdateGroupButtons();
}

void TRepPosFrm_2::DellAllTOExecute(TObject*) {
  if (!AskConfirmation(TranslateAplText(rstr_fmtcnf_DelTOinGrp) + " " +
                       Quoted(V_POSGROUP->FieldByName("NAME")->AsString()) + "?"))
    return;
  PosPackage->ExecProc("REMOVE_ALL_FROM_GROUP", {V_POSGROUP->FieldByName("ID")->Value()});
  Session->Commit();
  RefreshGroupItems();
  UpdateGroupButtons();
}

// Switches the alternative unit of every checked outlet.
void TRepPosFrm_2::actUseAlternMesExecute(TObject*) {
  TDataSet* outlets = OraQuery1;
  // Remembered before the loop moves the cursor and the query is reopened, so the user gets back
  // to the same outlet.
  const std::string place = outlets->FieldByName("ROWID_QUERY")->AsString();
  // Looks for one ticked row without moving the cursor; with none, the user gets a notice instead
  // of a question about nothing.
  if (outlets->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull()) {
    ShowMessageKind(TranslateAplText(rstr_NotSelectPOS), mkNotification);
    return;
  }
  if (!AskConfirmation(TranslateAplText(rstr_ChangeUseAlternMesForPOSQst))) return;
  outlets->DisableControls();
  try {
    for (outlets->First(); !outlets->Eof(); outlets->Next())
      if (outlets->FieldByName("RCHECK")->AsString() == "+")
        PosPackage->ExecProc("UPD_POS_ALTERN_MES", {outlets->FieldByName("ID_POS")->Value(),
                                                    outlets->FieldByName("ID_EMITENT")->Value(),
                                                    outlets->FieldByName("ID_FILIALA")->Value()});
    // One commit covers the whole run. If a call fails, control goes to the handler below and this
    // commit is not reached.
    Session->Commit();
    outlets->Close();
    outlets->Open();
  } catch (...) {
    outlets->Locate("ROWID_QUERY", Variant(place));
    outlets->EnableControls();
    throw;
  }
  outlets->Locate("ROWID_QUERY", Variant(place));
  outlets->EnableControls();
}

void TRepPosFrm_2::CheckOutletsWithoutGroup() {
  // The check runs only where the parameter package holds 1; any other value skips it.
  if (opParamPack->VariableByName("CHECK_POS_NOT_IN_GROUP").AsInteger() == 1)
    PickerLib::ShowTOWithoutGrSFListWarning(Session, Shema);
}
