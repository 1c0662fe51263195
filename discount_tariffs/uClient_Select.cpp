/*
 * Lets the user mark clients or client groups for a tariff and returns the marked rows as a list.
 * The template Choose drives both choosers: it binds the parameters, sets the kind, opens the
 * query, applies the filter and then runs GetList. The radio groups and boxes narrow the opened
 * rows through the dataset filter and do not change the SQL.
 */
#include "uClient_Select.h"

#include <set>

#include "Graphics.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uDTarifWords.h"
#include "uItemID.h"
#include "uRebateDeskCalls.h"

TRebateDeskSelect::TRebateDeskSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSelectBaseFrm(AOwner, ASession, ASchema, true) {
  grdMain = Designed<TDBGrid>(this, "grdMain", this);
  grdMain->SetDataSource(DataSource1);
  rgKind = Designed<TRadioGroup>(this, "rgKind", this);
  for (const char* item : {"Фирмы", "Частные лица", "Все"}) rgKind->Items().Add(item);
  rgKind->SetItemIndex(2);
  // Attached after the start index is set, so that setting it cannot start a filter before the
  // derived constructor has given the query its text. The call is virtual, so the client chooser's
  // own filter runs for it.
  rgKind->OnClick = [this](TObject*) { ApplyKindFilter(); };
  edtMark = Designed<TEdit>(this, "edtMark", this);
  edtMark->OnChange = [this](TObject*) { MarkRows(edtMark->Text()); };
}

std::unique_ptr<TDBItem> TRebateDeskSelect::GetDBItem() {
  // WHO belongs to the key because the queries below also match tariff rows on ID and kind
  // together.
  return TDBItem::CreateWithName(
      VarArrayOf({OraQuery1->FieldByName("ID")->AsInteger(), OraQuery1->FieldByName("WHO")->AsInteger()}),
      OraQuery1->FieldByName("NAME")->AsString());
}

// Kind 0 selects button 0 and kind 1 button 1, with the other buttons disabled. 255 selects "Все"
// and leaves the whole group enabled; another value, say 5, also selects "Все" but disables the
// other two.
void TRebateDeskSelect::SetKind(int Kind) {
  const int index = Kind == 0 ? 0 : Kind == 1 ? 1 : 2;
  for (int i = 0; i < rgKind->ButtonCount(); ++i) rgKind->Buttons(i)->SetEnabled(Kind == 255 || i == index);
  rgKind->SetItemIndex(index);
}

void TRebateDeskSelect::ApplyKindFilter() {
  const int kind = rgKind->ItemIndex();
  // The button index and the WHO code run in opposite directions: index 0 (firms) is WHO=1, index
  // 1 (private persons) is WHO=0.
  const std::string filter = kind == 0 ? "WHO=1" : kind == 1 ? "WHO=0" : "";
  if (OraQuery1->Filter() != filter) OraQuery1->SetFilter(filter);
  OraQuery1->SetFiltered(!filter.empty());
}

// Only adds marks: a row already marked is skipped, and rows not named keep their state. The keys
// "3, 7," give the set {3, 7}, as blanks and empty parts are dropped; a part that is no integer
// makes StrToInt raise before any row is touched. Only rows that pass the current filter are
// visited, and the cursor ends on the first one.
void TRebateDeskSelect::MarkRows(const std::string& Keys) {
  if (!OraQuery1->Active()) return;
  std::set<int> ids;
  for (const std::string& key : SplitString(Keys, ","))
    if (!Trim(key).empty() && Trim(key) != "*") ids.insert(StrToInt(Trim(key)));
  const bool all = Trim(Keys) == "*";
  TField* mark = OraQuery1->FieldByName(CheckFieldName);
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    if ((all || ids.count(OraQuery1->FieldByName("ID")->AsInteger())) && !GetCheckFldValue(mark)) SetRCheck(OraQuery1);
  OraQuery1->First();
}

// The client query turns the kind into the tariff's coding in two ways that agree: both 3 - WHO
// and the CASE give 2 for WHO 1 and 3 for WHO 0. A client without a rights row for the user counts
// as visible, because COALESCE then supplies 1.
TfmClient_Select::TfmClient_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TRebateDeskSelect(AOwner, ASession, ASchema) {
  SetName("fmClient_Select");
  SetCaption("Клиенты");
  rgInWork = Designed<TRadioGroup>(this, "rgInWork", this);
  for (const char* item : {"В работе", "Не в работе", "Все"}) rgInWork->Items().Add(item);
  rgInWork->SetItemIndex(0);
  rgInWork->OnClick = [this](TObject*) { ApplyKindFilter(); };
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", this);
  gbFirmType->SetCaption("Тип фирмы");
  // Box refers to the member itself, which is assigned before the handler is made; the handler
  // copies the pointer, so it stays valid after this lambda returns. Setting the start state first
  // keeps it from running the filter.
  auto box = [this](TCheckBox*& Box, const char* Name, const char* Caption, bool Checked) {
    Box = Designed<TCheckBox>(this, Name, gbFirmType);
    Box->SetCaption(Caption);
    Box->SetChecked(Checked);
    Box->OnClick = [this, Box](TObject*) {
      Box->Font.Color = Box->Checked() ? clBlue : clBlack;
      ApplyKindFilter();
    };
  };
  box(chkTypeClient, "chkTypeClient", "Клиент", true);
  box(chkTypeConsignee, "chkTypeConsignee", "Грузополучатель", false);
  box(chkTypeBuyer, "chkTypeBuyer", "Покупатель", false);
  // Clients the user may see (the rule of PARAM_PACK.GET_ACTIVE_RIGHTS for
  // the user :PUSER_ID and the client's tariff kind) that the tariff does
  // not hold (by ID and kind).
  OraQuery1->SetSQLText(
      "SELECT '-' AS RCHECK, '[' || CAST(c.ID AS VARCHAR(16)) || '] ' || c.NAME AS CAPTION, c.ID, c.WHO, c.NAME,\n"
      "       c.INN, c.PASPORT, c.ADRESS, c.DOGOVOR, c.CLIENTTYPE, c.IN_WORK, c.OKPO, c.ROWID_QUERY,\n"
      "       c.NAME_FOR_REPORT\n"
      "FROM &shema.V_CLIENTS c\n"
      "WHERE COALESCE((SELECT r.ACTIVE FROM &shema.CLIENT_RIGHT r WHERE r.ID_CLIENT = c.ID\n"
      "                AND r.WHO = 3 - c.WHO AND r.ID_CHELOVEKA = :PUSER_ID), 1) = 1\n"
      "  AND NOT EXISTS (SELECT 1 FROM &shema.V_REBATEDESK_CLIENT t WHERE t.ID_CLIENT = c.ID\n"
      "                  AND t.WHO = CASE WHEN c.WHO = 1 THEN 2 ELSE 3 END AND t.ID_DTARIF = :PID_DTARIF)\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("ID");
  // The firm-type boxes as the operator left them.
  LoadGroupBoxChecks(ASchema, "fmClient_Select", *gbFirmType);
}

void TfmClient_Select::FormDestroy(TObject* Sender) {
  // The name must equal the one the constructor loads with, or the saved boxes are not found
  // again.
  SaveGroupBoxChecks(Shema, "fmClient_Select", *gbFirmType);
  TRebateDeskSelect::FormDestroy(Sender);
}

// Replaces the base filter rather than extending it, so the kind condition is built here again.
// With "В работе" and "Фирмы" the text starts as "IN_WORK=1 AND WHO=1"; the last argument of
// FirmTypeCondition tells it whether conditions already precede its own.
void TfmClient_Select::ApplyKindFilter() {
  const int kind = rgKind->ItemIndex(), work = rgInWork->ItemIndex();
  std::string filter = work == 0 ? "IN_WORK=1" : work == 1 ? "IN_WORK=0" : "";
  const std::string who = kind == 0 ? "WHO=1" : kind == 1 ? "WHO=0" : "";
  if (!who.empty()) filter += (filter.empty() ? "" : " AND ") + who;
  gbFirmType->SetVisible(kind != 1);
  filter += FirmTypeCondition(chkTypeClient->Checked(), chkTypeConsignee->Checked(), chkTypeBuyer->Checked(), kind,
                              !filter.empty());
  if (OraQuery1->Filter() != filter) OraQuery1->SetFilter(filter);
  OraQuery1->SetFiltered(!filter.empty());
}

TfmGroupClnt_Select::TfmGroupClnt_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TRebateDeskSelect(AOwner, ASession, ASchema) {
  SetName("fmGroupClnt_Select");
  SetCaption("Группы клиентов");
  // The tariff table codes the kind differently from V_GROUP: a group with WHO 1 counts as held
  // when the tariff has its ID with WHO 2, a group with WHO 0 when it has WHO 3.
  OraQuery1->SetSQLText(
      "SELECT '-' AS RCHECK, '[' || CAST(g.ID AS VARCHAR(16)) || '] ' || g.NAME AS CAPTION, g.ID, g.WHO, g.NAME,\n"
      "       g.ROWID_QUERY\n"
      "FROM &shema.V_GROUP g\n"
      "WHERE NOT EXISTS (SELECT 1 FROM &shema.V_REBATEDESK_GROUP_CLNT t WHERE t.ID_GROUP = g.ID\n"
      "                  AND t.WHO = CASE WHEN g.WHO = 1 THEN 2 ELSE 3 END AND t.ID_DTARIF = :PID_DTARIF)\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("ID");
}

namespace {

// The order matters: parameters are bound before Open, and SetKind comes before ApplyKindFilter,
// which reads the selected button. The filter is applied explicitly because SetKind may leave the
// index where it was, as with 255, and then no click can be counted on.
template <class TChooser>
bool Choose(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List, double TariffID) {
  TFormHolder<TChooser> chooser(CreateComponent<TChooser>(Application, Session, Schema));
  chooser->OraQuery1->ParamByName("PID_DTARIF")->SetValue(Variant(TariffID));
  // Only the client query has this parameter; the group query has no rights test and skips the
  // step.
  if (TOraParam* user = chooser->OraQuery1->FindParam("PUSER_ID"))
    user->SetValue(Session->Connection().PackageVariable((Schema.empty() ? "" : Schema + ".") + "PARAM_PACK", "USER_ID"));
  chooser->SetKind(Kind);
  chooser->OraQuery1->Open();
  chooser->ApplyKindFilter();
  return chooser->GetList(&List);
}

}  // namespace

bool SelectTariffClients(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List,
                         double TariffID) {
  return Choose<TfmClient_Select>(Session, Schema, Kind, List, TariffID);
}

bool SelectTariffClientGroups(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List,
                              double TariffID) {
  return Choose<TfmGroupClnt_Select>(Session, Schema, Kind, List, TariffID);
}
