// The client-groups tab of the invoicing window: creating, editing and
// deleting groups and keeping their members. Every action is one transaction
// of the window's session, committed once when it changed something and
// rolled back when it failed or was cancelled.
#include "LangPack.h"
#include "SysUtils.h"
#include "uNumberWords.h"
#include "ufmClientGroupWizard.h"
#include "ufmClientsOfGroup.h"
#include "ufmPayableAccount.h"

// Builds the group actions, then hooks the list events that keep them current. The group and
// member queries, the timer and ActionList1 must exist before this runs. Handler bodies share
// RunGroupAction, which calls its lambdas before returning, so capturing locals by reference is
// sound.
void TfmPayableAccount::CreateGroupActions() {
  auto action = [this](TAction*& Action, const char* Name, const char* Caption, const char* Hint,
                       std::function<void()> Do) {
    // Action refers to the window's member, so this fills the member itself; the handler below
    // captures a copy of the pointer and therefore has to be made after this line.
    Action = Designed<TAction>(this, Name);
    Action->SetActionList(ActionList1);
    Action->SetCaption(Caption);
    if (Hint) Action->SetHint(Hint);
    // Run from anywhere (a tool button or the console), an action that is
    // not enabled does nothing.
    Action->OnExecute = [this, Action, Do](TObject*) {
      UpdateGroupActions();
      if (Action->Enabled()) Do();
    };
  };
  action(actClientGroupCreation, "actClientGroupCreation", "Создать группу клиентов", "Добавить группу", [this] {
    // Work stores the new ID here and Locate reads it after the commit. A result of 0 means
    // nothing was created: the transaction is rolled back and the list is not read again.
    int created = 0;
    RunGroupAction([&] { return (created = CreateClientGroup(Session, Shema)) != 0; },
                   [&] { return Variant(created); }, false);
  });
  action(actClientGroupUpdating, "actClientGroupUpdating", "Редактировать параметры группы клиентов",
         "Редактировать группу", [this] {
           const double group = CurrentGroupID();
           RunGroupAction([&] { return EditClientGroup(Session, Shema, static_cast<int>(group)); },
                          [&] { return Variant(group); }, false);
         });
  action(actClientGroupDel, "actClientGroupDel", "Удалить группу клиентов", "Удалить группу", [this] {
    // Taken before the question, so the call below works on the group that was current when the
    // user was asked.
    const double group = CurrentGroupID();
    if (!AskYesNo(Format(TranslateAplText(rstr_fmtcnf_DelGrp),
                         {qryClientGroup->FieldByName("CLIENT_GROUP_NAME")->AsString()}),
                  TranslateAplText(rstrConfirmation)))
      return;
    // An empty Variant leaves RefreshGroups with nothing to locate, since the deleted group is
    // gone from the reopened list.
    RunGroupAction(
        [&] {
          opPayable->ExecProc("CLIENT_GROUP_DELETING", {Variant(group)});
          return true;
        },
        [] { return Variant(); }, true);
  });
  action(actGroupClientIns, "actGroupClientIns", "Клиенты группы", "Добавить клиентов в группу",
         [this] { ShowMembership(); });
  action(actAddClientToGroup, "actAddClientToGroup", "Клиенты группы", nullptr, [this] { ShowMembership(); });
  action(actGroupClientAllAdd, "actGroupClientAllAdd", "Клиенты группы", "Добавить всех клиентов в группу", [this] {
    const double group = CurrentGroupID();
    if (!AskYesNo(Format(TranslateAplText(rstr_fmtcnf_AddAllClientsToGrp),
                         {qryClientGroup->FieldByName("CLIENT_GROUP_NAME")->AsString()}),
                  TranslateAplText(rstrConfirmation)))
      return;
    RunGroupAction(
        [&] {
          opPayable->ExecProc("ADD_ALL_IN_GROUP", {Variant(group)});
          return true;
        },
        [&] { return Variant(group); }, true);
  });
  action(actGroupClientDel, "actGroupClientDel", "Клиенты группы", "Удалить клиента из группы", [this] {
    const double group = CurrentGroupID();
    // A client is identified by ID and status together; both are copied out before the question
    // and the later reopening of the list.
    const Variant client = qryClientOfGroup->FieldByName("CLIENT_ID")->Value();
    const Variant status = qryClientOfGroup->FieldByName("CLIENT_STATUS")->Value();
    if (!AskYesNo(Format(TranslateAplText(rstr_msg_DelClientFromGroup),
                         {qryClientOfGroup->FieldByName("NAME")->AsString(),
                          qryClientGroup->FieldByName("CLIENT_GROUP_NAME")->AsString()}),
                  TranslateAplText(rstrConfirmation)))
      return;
    RunGroupAction(
        [&] {
          opPayable->ExecProc("DELETE_CLIENT_FROM_GROUP", {client, status});
          return true;
        },
        [&] { return Variant(group); }, true);
  });
  action(actGroupClientAllDel, "actGroupClientAllDel", "Клиенты группы", "Удалить всех клиентов из группы", [this] {
    const double group = CurrentGroupID();
    if (!AskYesNo(Format(TranslateAplText(rstr_msg_DelAllClientsFromGroup),
                         {qryClientGroup->FieldByName("CLIENT_GROUP_NAME")->AsString()}),
                  TranslateAplText(rstrConfirmation)))
      return;
    RunGroupAction(
        [&] {
          opPayable->ExecProc("REMOVE_ALL_FROM_GROUP", {Variant(group)});
          return true;
        },
        [&] { return Variant(group); }, true);
  });
  // The member list is read for the current group.
  qryClientOfGroup->BeforeOpen = [this](TDataSet*) {
    // Runs at each Open, so callers reopen the list without setting the parameter; with no current
    // group it is 0.
    qryClientOfGroup->ParamByName("CLIENT_GROUP_ID")->SetAsFloat(CurrentGroupID());
  };
  qryClientGroup->AfterScroll = [this](TDataSet*) {
    // A member list that is closed stays closed. When open it is read again before
    // UpdateGroupActions, which looks at whether it is empty.
    if (qryClientOfGroup->Active()) {
      qryClientOfGroup->Close();
      qryClientOfGroup->Open();
    }
    tmrGroupInfo->SetEnabled(false);
    tmrGroupInfo->SetEnabled(true);
    UpdateGroupActions();
  };
}

// Returns 0 both for a closed or empty list and for a row whose ID is 0; callers treat the two
// alike, as no group to work on.
double TfmPayableAccount::CurrentGroupID() const {
  if (!qryClientGroup->Active() || qryClientGroup->IsEmpty()) return 0;
  return qryClientGroup->FieldByName("CLIENT_GROUP_ID")->AsFloat();
}

// The conditions build on one another: right, then a group other than 0, then members. With the
// right and an empty group 5, editing, deleting and adding are enabled while both removals are
// not. FFreeClients is a stored answer, not asked for here.
void TfmPayableAccount::UpdateGroupActions() {
  const bool rightToEdit = Access(prEditGroups);
  const bool listed = qryClientGroup->Active() && !qryClientGroup->IsEmpty();
  const bool group = listed && CurrentGroupID() != 0 && rightToEdit;
  const bool members = group && qryClientOfGroup->Active() && !qryClientOfGroup->IsEmpty();
  actClientGroupCreation->SetEnabled(rightToEdit);
  for (TAction* a : {actClientGroupUpdating, actClientGroupDel, actGroupClientIns, actAddClientToGroup})
    a->SetEnabled(group);
  actGroupClientDel->SetEnabled(members);
  actGroupClientAllDel->SetEnabled(members);
  actGroupClientAllAdd->SetEnabled(group && FFreeClients);
}

void TfmPayableAccount::ShowGroupInfo() {
  if (CurrentGroupID() == 0) {
    memGroupInfo->SetText("");
    return;
  }
  TDataSet* g = qryClientGroup;
  memGroupInfo->SetText("Выставление счетов необходимо производить\r" +
                        FrequencyText(g->FieldByName("FREQUENCY")->AsInteger(), g->FieldByName("DURATION")->AsInteger(),
                                      g->FieldByName("QUANTITY_DURATION")->AsInteger()) +
                        "\r\r" + g->FieldByName("DESCRIPTION")->AsString());
}

// Work decides the outcome: true commits, false rolls back and leaves the lists alone, an
// exception rolls back, reads the lists again and goes on to the caller. Work may show a modal
// dialog, and the transaction then stays open as long as the dialog does.
void TfmPayableAccount::RunGroupAction(const std::function<bool()>& Work, const std::function<Variant()>& Locate,
                                       bool Members) {
  bool changed = false;
  try {
    StartWork();
    changed = Work();
    if (changed)
      Session->Commit();
    else
      Session->Rollback();
  } catch (...) {
    Session->Rollback();
    // The current ID is evaluated before RefreshGroups closes the list, so the cursor can return
    // to the same group.
    RefreshGroups(Variant(CurrentGroupID()));
    throw;
  }
  if (!changed) return;
  // Asked before RefreshGroups, because that ends in UpdateGroupActions, which reads the flag to
  // enable adding all clients.
  if (Members) FFreeClients = opPayable->ExecProc("GET_FREE_COUNT_CLNT").AsInteger() == 1;
  RefreshGroups(Locate());
}

void TfmPayableAccount::RefreshGroups(const Variant& GroupID) {
  qryClientGroup->Close();
  qryClientGroup->Open();
  if (!GroupID.IsEmptyOrNull()) qryClientGroup->Locate("CLIENT_GROUP_ID", GroupID);
  // The members come after Locate, since their parameter is taken from the group the cursor then
  // stands on.
  if (qryClientOfGroup->Active()) {
    qryClientOfGroup->Close();
    qryClientOfGroup->Open();
  }
  tmrGroupInfo->SetEnabled(false);
  tmrGroupInfo->SetEnabled(true);
  UpdateGroupActions();
}

void TfmPayableAccount::ShowMembership() {
  const double group = CurrentGroupID();
  RunGroupAction(
      [&] {
        auto* dialog = CreateComponent<TfmClientsOfGroup>(this, Session, Shema, static_cast<int>(group),
                                                          qryClientGroup->FieldByName("CLIENT_GROUP_NAME")->AsString());
        // Frees the dialog after ShowModal has given its result, and also when it throws.
        struct TFree {
          TfmClientsOfGroup* Form;
          ~TFree() { Form->Free(); }
        } holder{dialog};
        return dialog->ShowModal() == mrOk;
      },
      [&] { return Variant(group); }, true);
}
