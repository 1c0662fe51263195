/*
 * Ties the registered queries that carry the check macros and fields to a data module that knows
 * which of them have a check. PrepareQueries fills the cache FStates, from which IsRCheckingQuery
 * answers. A changed mark field only sets ListStale, and the next question then rereads the cached
 * states. Running a check takes two steps: CanRChecking approves a query, and RunRCHECK accepts no
 * other.
 */
#include "uRCheckingObject.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uComFuncOfServices.h"
#include "uComFunctions.h"
#include "uRcheckObjectsDM.h"
#include "uScrollComponents.h"

namespace {

std::string CollapseBlanks(std::string_view Text) {
  std::string out;
  for (char c : Trim(Text)) {
    // Tabs turn into blanks before the test for a repeated blank, so "a", blank, tab, "b" gives "a
    // b"; line breaks inside the text stay.
    if (c == '\t') c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace

TRCheckingObject::TRCheckingObject(TOraSession* ASession, TScrollComponentList* AScrollList,
                                   const std::string& ASchema)
    : FScrollList(AScrollList), FSelf(std::make_shared<TRCheckingObject*>(this)) {
  Assert(AScrollList != nullptr, "constructor TRCheckingObject.Create: AScrollList: TScrollComponentList = nil");
  FDM = CreateComponent<TRcheckObjectsDM>(nullptr, ASchema, ASession);
  ServiceGUID = GetOwnServiceGUID();
  const int index = FScrollList->IndexOfClass(TOraQuery::StaticClass());
  FQueryEntry = index >= 0 ? FScrollList->Items(index) : new TScrollComponent(FScrollList, TOraQuery::StaticClass());
}

// FDM was created without an owner, so it has to be freed here.
TRCheckingObject::~TRCheckingObject() { FDM->Free(); }

bool TRCheckingObject::HasRCheckFields(TDataSet* Query) const {
  // A null pointer or another class of data set fails the cast and gives false, so callers need no
  // test of their own.
  auto* q = dynamic_cast<TOraQuery*>(Query);
  return q && q->FindMacro("GUID_SERVICE") && q->FindMacro("NAME_QUERY") && q->FindField(CheckFieldName) &&
         q->FindField("ROWID_QUERY");
}

void TRCheckingObject::PrepareQueries() {
  for (int i = 0; i < FQueryEntry->GetCount(); ++i) PrepareQuery(static_cast<TOraQuery*>(FQueryEntry->GetComponent(i)));
}

void TRCheckingObject::PrepareQuery(TOraQuery* Query) {
  if (!HasRCheckFields(Query)) return;
  Query->MacroByName("GUID_SERVICE")->SetAsString(ServiceGUID);
  Query->MacroByName("NAME_QUERY")->SetAsString(Query->Name());
  // The key is in upper case because IsRCheckingQuery looks names up that way.
  FStates.SetValues(UpperCase(Query->Name()), FDM->RCheckExists(Query->Name()) ? "1" : "0");
  TField* mark = Query->FieldByName(CheckFieldName);
  // A second hook would store this object's own handler in FKept, and MarkChanged would then call
  // itself without end.
  if (FKept.count(mark)) return;  // hooked already
  FKept[mark] = mark->OnChange;
  // The field may outlive this object. The weak pointer then no longer locks, and the handler
  // falls back to its own copy of the field's earlier one.
  mark->OnChange = [self = std::weak_ptr<TRCheckingObject*>(FSelf), kept = mark->OnChange](TField* Field) {
    if (auto object = self.lock()) (*object)->MarkChanged(Field);
    else if (kept) kept(Field);
  };
}

void TRCheckingObject::MarkChanged(TField* Field) {
  // The field's earlier handler runs first; if it raises, ListStale is not set.
  if (auto it = FKept.find(Field); it != FKept.end() && it->second) it->second(Field);
  FDM->ListStale = true;
}

void TRCheckingObject::RefreshQueryStates() {
  for (int i = 0; i < FStates.Count(); ++i) {
    const std::string name = FStates.Names(i);
    FStates.SetValues(name, FDM->RCheckExists(name) ? "1" : "0");
  }
}

bool TRCheckingObject::IsRCheckingQuery(const std::string& QueryName) {
  if (FDM->ListStale) RefreshQueryStates();
  return FStates.Values(UpperCase(QueryName)) == "1";
}

bool TRCheckingObject::CanRChecking(TOraQuery* Query) {
  // An active filter with text rules the query out; Filtered with a blank Filter still passes.
  const bool can = HasRCheckFields(Query) && !(Query->Filtered() && !Trim(Query->Filter()).empty());
  // A refusal also withdraws the approval given to an earlier query.
  FApproved = can ? Query : nullptr;
  return can;
}

std::string TRCheckingObject::GetQuerySQL(TOraQuery* Query) const {
  return CollapseBlanks(SQLSetOrderBy(Query->FinalSQL(), ""));
}

Variant TRCheckingObject::GetQueryBinds(TOraQuery* Query) const {
  // Names and values alternate in one flat array: P1 = 5 and P2 = 7 give P1, 5, P2, 7. A query
  // without parameters gives Null.
  std::vector<Variant> binds;
  for (const auto& p : Query->Params()) {
    binds.emplace_back(p->Name());
    binds.push_back(p->Value());
  }
  return binds.empty() ? Variant::Null() : Variant::ArrayOf(binds);
}

bool TRCheckingObject::RunRCHECK(TOraQuery* Query, int Kind) {
  // A run does not use the approval up, so the same query can run again until CanRChecking refuses
  // it or is asked about another.
  if (!Query || Query != FApproved) {
    ShowMessageKind("TRCheckingObject.RunRCHECK:  Incorrect usage of \"RunRCHECK\" procedure\r\n"
                    "Before start \"RunRCHECK\" it is necessary to start \"CanRChecking\"",
                    mkConfirmation);
    return true;
  }
  try {
    FDM->RCheckAll(Query->Name(), GetQuerySQL(Query), Kind, GetQueryBinds(Query));
  } catch (const Exception& E) {
    ShowMessageKind("TRCheckingObject.RunRCHECK: " +
                        CaseMessageTxt("Ошибка при попытке быстрого выделения:", "Error at attempt of fast selection:") +
                        "\r\n" + Trim(E.Message()),
                    mkError);
    return false;
  }
  return true;
}
