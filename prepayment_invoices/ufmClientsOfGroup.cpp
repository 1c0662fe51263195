/*
 * Lists clients beside their present group, lets the operator change their marks, and turns the
 * marks into membership changes when the dialog closes with OK. The constructor builds the
 * controls and opens qryClients; from then on the marks live in its rcheck field, changed by the
 * grid's text commands or the three buttons. The radio group and the check boxes feed ListFilter,
 * whose text ApplyFilter puts on the same query. On OK, FormCloseQuery calls WriteMembership,
 * which compares the marks with freshly read members and calls the database package for the
 * differences.
 */
#include "ufmClientsOfGroup.h"

#include <map>
#include <utility>
#include <vector>

#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uOraFunctions.h"

// With no handler set, the value falls through to the plain grid; the dialog's constructor sets
// one that reads it as marks.
void TClientsOfGroupGrid::SetOperatorValue(const std::string& value) {
  if (OnOperatorMarks)
    OnOperatorMarks(value);
  else
    TDBGrid::SetOperatorValue(value);
}

TfmClientsOfGroup::TfmClientsOfGroup(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     int AGroupID, const std::string& AGroupName)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0), FGroupID(AGroupID) {
  SetName("fmClientsOfGroup");
  SetCaption("Клиенты группы \"" + AGroupName + "\"");
  qryClients = Designed<TOraQuery>(this, "qryClients");
  // The column attached is 0 for this group, 2 for no group and 1 for another group; the Tag
  // values of the gbAttached boxes must stay equal to these numbers. A client without a group gets
  // -1 as client_group_id, which the calculated fields test. Both outer joins keep clients that
  // belong to no group.
  qryClients->SetSQLText(
      "SELECT c.ID AS client_id, c.WHO AS client_status, c.NAME AS client_name, c.CLIENTTYPE,\n"
      "       COALESCE(m.CLIENT_GROUP_ID, -1) AS client_group_id, g.CLIENT_GROUP_NAME AS client_group_name,\n"
      "       CASE WHEN m.CLIENT_GROUP_ID = :p_client_group_id THEN '+' ELSE '-' END AS rcheck,\n"
      "       CASE WHEN m.CLIENT_GROUP_ID = :p_client_group_id THEN 0\n"
      "            WHEN m.CLIENT_GROUP_ID IS NULL THEN 2 ELSE 1 END AS attached\n"
      "FROM &SHEMA.V_BGLCLIENT c\n"
      "LEFT JOIN &SHEMA.V_DRZK_PBL_CLIENT_OF_GROUP m ON m.CLIENT_ID = c.ID AND m.CLIENT_STATUS = c.WHO\n"
      "LEFT JOIN &SHEMA.V_DRZK_PBL_CLIENT_GROUP g ON g.CLIENT_GROUP_ID = m.CLIENT_GROUP_ID\n"
      "ORDER BY c.ID");
  // Posting a changed mark runs this empty block, so no table is touched until WriteMembership.
  qryClients->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  qryClients->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("clc_client_name")
        ->SetAsString("[" + D->FieldByName("client_id")->AsString() + "] " + D->FieldByName("client_name")->AsString());
    if (D->FieldByName("client_group_id")->AsInteger() != -1)
      D->FieldByName("clc_group_name")
          ->SetAsString("[" + D->FieldByName("client_group_id")->AsString() + "] " +
                        D->FieldByName("client_group_name")->AsString());
  };
  qryMembers = Designed<TOraQuery>(this, "qryMembers");
  qryMembers->SetSQLText(
      "SELECT client_id, client_status FROM &SHEMA.V_DRZK_PBL_CLIENT_OF_GROUP WHERE client_group_id = "
      ":p_client_group_id");
  dsClients = Designed<TDataSource>(this, "dsClients");
  dsClients->SetDataSet(qryClients);
  grdClients = Designed<TClientsOfGroupGrid>(this, "grdClients", this);
  grdClients->SetDataSource(dsClients);
  grdClients->SetHint(Caption());
  // Splits the text at commas and handles the pieces in order: "+12, -7,5" marks 12, unmarks 7 and
  // flips 5. Blank pieces are skipped. An unknown id raises an error and ends the run, while the
  // marks set by earlier pieces stay.
  grdClients->OnOperatorMarks = [this](const std::string& Value) {
    std::vector<std::string> items(1);
    for (char ch : Value) {
      if (ch == ',') items.emplace_back();
      else items.back() += ch;
    }
    for (std::string item : items) {
      item = Trim(item);
      if (item.empty()) continue;
      const char sign = item[0];
      const std::string id = (sign == '+' || sign == '-') ? item.substr(1) : item;
      double client = 0;
      try {
        client = StrToFloat(id);
      } catch (const Exception&) {
        throw Exception("Клиент \"" + item + "\" не найден в списке");
      }
      bool on = sign == '+';
      if (sign != '+' && sign != '-') {
        // Without a sign the wanted state is the opposite of the present mark, so the row has to
        // be found before Mark is called.
        if (!qryClients->Locate("client_id", Variant(client), {}))
          throw Exception("Клиент \"" + item + "\" не найден в списке");
        on = qryClients->FieldByName("rcheck")->AsString() != "+";
      }
      if (!Mark(client, on)) throw Exception("Клиент \"" + item + "\" не найден в списке");
    }
  };
  auto button = [this](TButton*& B, const char* Name, const char* Caption, std::function<void()> Do) {
    B = Designed<TButton>(this, Name, this);
    B->SetCaption(Caption);
    B->OnClick = [Do](TObject*) { Do(); };
  };
  button(btnCheckAll, "btnCheckAll", "Выделить все", [this] { CheckAll(grdClients); });
  button(btnUnCheckAll, "btnUnCheckAll", "Снять выделение", [this] { UnCheckAll(grdClients); });
  button(btnInvert, "btnInvert", "Обратить выделение", [this] { InvertCheck(grdClients); });

  rgClientType = Designed<TRadioGroup>(this, "rgClientType", this);
  rgClientType->SetCaption("Тип клиента");
  for (const char* item : {"Все", "Фирмы", "Частные лица"}) rgClientType->Items().Add(item);
  rgClientType->SetItemIndex(0);
  rgClientType->OnClick = [this](TObject*) {
    gbFirmType->SetVisible(rgClientType->ItemIndex() != 2);
    ApplyFilter();
  };
  // OnClick is attached after SetChecked, so setting the initial state runs no filter. Tag carries
  // the number that AttachedTerm or ListFilter writes into its term.
  auto box = [this](TCheckBox*& Box, const char* Name, TWinControl* Parent, const char* Caption, int Tag, bool On) {
    Box = Designed<TCheckBox>(this, Name, Parent);
    Box->SetCaption(Caption);
    Box->Tag = Tag;
    Box->SetChecked(On);
    Paint(Box);
    TCheckBox* self = Box;
    Box->OnClick = [this, self](TObject*) {
      Paint(self);
      ApplyFilter();
    };
  };
  gbAttached = Designed<TGroupBox>(this, "gbAttached", this);
  gbAttached->SetCaption("Закрепленные за группой");
  box(chkThisGroup, "chkThisGroup", gbAttached, "За данной", 0, true);
  box(chkOtherGroups, "chkOtherGroups", gbAttached, "За другими", 1, true);
  box(chkNoGroup, "chkNoGroup", gbAttached, "Незакрепленные", 2, true);
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", this);
  gbFirmType->SetCaption("Тип фирмы");
  box(chkTypeClient, "chkTypeClient", gbFirmType, "Клиент", 0, true);
  box(chkTypeConsignee, "chkTypeConsignee", gbFirmType, "Грузополучатель", 1, false);
  box(chkTypeBuyer, "chkTypeBuyer", gbFirmType, "Покупатель", 2, false);
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");

  // Session, schema and group id must be in place before Open, since the query text uses the
  // schema macro and the parameter.
  fSetSession(this, Session);
  fSetShema(this, Shema);
  qryClients->ParamByName("p_client_group_id")->SetAsInteger(FGroupID);
  qryClients->Open();
  // Marks are the operator's, kept in the list only.
  qryClients->FieldByName("rcheck")->ReadOnly = false;
  ApplyFilter();
}

TfmClientsOfGroup::~TfmClientsOfGroup() {
  // The firm types are kept for the next opening.
  try {
    // An exception leaving a destructor would end the program, so a failed save is dropped.
    SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
  } catch (const Exception&) {
  }
}

void TfmClientsOfGroup::Paint(TCheckBox* Box) { Box->Font.Color = Box->Checked() ? clBlue : clBlack; }

std::string TfmClientsOfGroup::AttachedTerm() const {
  if (chkThisGroup->Checked() && chkOtherGroups->Checked() && chkNoGroup->Checked()) return "(1 = 1)";
  std::string term;
  for (TCheckBox* b : {chkThisGroup, chkOtherGroups, chkNoGroup})
    if (b->Checked()) term += "attached = " + IntToStr(b->Tag) + " OR ";
  // Cuts the trailing " OR " of four characters: boxes 0 and 2 give "attached = 0 OR attached =
  // 2". With no box checked the term is false for every row.
  term = term.empty() ? "1 = 2" : term.substr(0, term.size() - 4);
  return "(" + term + ")";
}

std::string TfmClientsOfGroup::ListFilter() const {
  std::string text;
  switch (rgClientType->ItemIndex()) {
    case 1: text = "CLIENT_STATUS=1"; break;
    case 2: text = "CLIENT_STATUS=0"; break;
    default: break;
  }
  text += (text.empty() ? "" : " AND ") + AttachedTerm();
  if (rgClientType->ItemIndex() != 2) {
    std::string fragment;
    for (TCheckBox* b : {chkTypeClient, chkTypeConsignee, chkTypeBuyer})
      if (b->Checked()) fragment += " OR (CLIENTTYPE = " + IntToStr(b->Tag) + ")";
    // Type 3 has no box of its own and is let through only while all client kinds are shown.
    if (rgClientType->ItemIndex() == 0) fragment += " OR (CLIENTTYPE = 3)";
    // The first four characters are the leading " OR ". An empty fragment must not reach
    // substr(4), which would throw. With firms chosen, the attachment boxes all on and only type 0
    // checked, the whole filter is "CLIENT_STATUS=1 AND (1 = 1) AND ((CLIENTTYPE = 0))".
    fragment = fragment.empty() ? "(CLIENTTYPE = 123)" : "(" + fragment.substr(4) + ")";
    text += " AND " + fragment;
  }
  return text;
}

void TfmClientsOfGroup::ApplyFilter() {
  // Clicks that arrive before the query is open are ignored; the constructor calls this again
  // after opening it.
  if (!qryClients || !qryClients->Active() || !gbFirmType) return;
  const std::string text = ListFilter();
  if (text != qryClients->Filter()) {
    qryClients->SetFilter(text);
    qryClients->SetFiltered(true);
  }
}

bool TfmClientsOfGroup::Mark(double ClientID, bool On) {
  if (!qryClients->Locate("client_id", Variant(ClientID), {})) return false;
  // SetRCheck is given no target state, so it is called only when the mark differs from the wanted
  // one. Marking a marked client therefore changes nothing. The cursor stays on the found row.
  if ((qryClients->FieldByName("rcheck")->AsString() == "+") != On) SetRCheck(qryClients);
  return true;
}

// Rereads the members at the moment of writing instead of relying on the state at opening: a
// marked client that has become a member meanwhile needs no call. Client id and status together
// form the key, as in the list's join.
void TfmClientsOfGroup::WriteMembership() {
  qryMembers->Close();
  qryMembers->ParamByName("p_client_group_id")->SetAsInteger(FGroupID);
  qryMembers->Open();
  std::map<std::pair<double, int>, bool> members;
  for (qryMembers->First(); !qryMembers->Eof(); qryMembers->Next())
    members[{qryMembers->FieldByName("client_id")->AsFloat(), qryMembers->FieldByName("client_status")->AsInteger()}] =
        true;
  qryClients->DisableControls();
  // The destructor turns the controls back on even when a package call throws halfway through the
  // loop.
  struct TEnable {
    TOraQuery* Q;
    ~TEnable() { Q->EnableControls(); }
  } enable{qryClients};
  for (qryClients->First(); !qryClients->Eof(); qryClients->Next()) {
    const double client = qryClients->FieldByName("client_id")->AsFloat();
    const int status = qryClients->FieldByName("client_status")->AsInteger();
    const bool member = members.count({client, status}) > 0;
    const bool marked = qryClients->FieldByName("rcheck")->AsString() == "+";
    // Rows whose mark agrees with the membership cause no call. The delete call names no group, so
    // the member test is what limits it to clients of this group.
    if (marked && !member)
      opPayable->ExecProc("ADD_CLIENT_TO_GROUP", {Variant(client), Variant(status), Variant(FGroupID)});
    else if (!marked && member)
      opPayable->ExecProc("DELETE_CLIENT_FROM_GROUP", {Variant(client), Variant(status)});
  }
}

void TfmClientsOfGroup::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
  // Repaints the boxes so that their colours match the loaded states, whether or not loading ran
  // their click handlers.
  for (TCheckBox* b : {chkTypeClient, chkTypeConsignee, chkTypeBuyer}) Paint(b);
  ApplyFilter();
}

void TfmClientsOfGroup::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // Any result but OK closes without writing, and a close already refused by the base form is left
  // refused.
  if (!CanClose || ModalResult != mrOk) return;
  // A write the database refuses keeps the dialog open; the caller rolls
  // back what was written.
  try {
    WriteMembership();
    qryMembers->Close();
    qryClients->Close();
  } catch (const Exception& e) {
    Application->HandleException(e);
    CanClose = false;
  }
}

