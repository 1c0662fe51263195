/*
 * Replaces a query per client by one query over a range of client IDs, in three forms. TClientRows
 * remembers where each client's rows begin, TClientRangeRows filters the open query to one client,
 * and TClientOutputs copies the rows to memory and closes the query. All of them bind the range
 * through BindClientRange and need Open before rows are read.
 */
#include "uClientRange.h"

#include <algorithm>

std::pair<int, int> ClientIdRange(const TDBItemListEx* Items, TDBItem* Current) {
  // The reversed pair means nothing taken yet. IDs 7, 3, 9 give {7, 7}, {3, 7}, then {3, 9}.
  int from = 0, to = -1;
  auto take = [&](const TDBItem* item) {
    if (!item) return;
    const int id = static_cast<int>(item->GetID());
    if (to < from) {
      from = to = id;
    } else {
      from = std::min(from, id);
      to = std::max(to, id);
    }
  };
  if (Items && Items->GetCount() > 0)
    for (const auto& item : Items->Items()) take(item.get());
  else
    take(Current);
  return {from, to};
}

void BindClientRange(TCustomOraQuery* Query, const TDBItemListEx* Items, TDBItem* Current) {
  const auto [from, to] = ClientIdRange(Items, Current);
  Query->ParamByName("PID_CLIENT_FROM")->SetAsInteger(from);
  Query->ParamByName("PID_CLIENT_TO")->SetAsInteger(to);
}

namespace {

// Opens the range routine with the per-client query's inputs it has too and
// the items' range of IDs.
void OpenRange(TOraStoredProc* Range, TCustomOraQuery* PerClient, const TDBItemListEx* Items) {
  // The parameters must exist before values can be assigned to them. The range is bound after the
  // copy, so no copied value can replace it.
  if (Range->ParamCount() == 0) Range->Prepare();
  Range->Params().AssignValues(PerClient->Params());
  BindClientRange(Range, Items, nullptr);
  Range->Open();
}

}  // namespace

void TClientRows::Open(TCustomOraQuery* Query, const TDBItemListEx* Items, TDBItem* Current) {
  FQuery = Query;
  FFirst.clear();
  Query->Close();
  BindClientRange(Query, Items, Current);
  Query->Open();
  TField* client = Query->FieldByName(FClientField);
  // emplace ignores a client already noted, so the first row wins: clients 5, 5, 8 give 5 -> 1 and
  // 8 -> 3. The loop leaves the cursor at the end, so callers Seek before testing On.
  for (Query->First(); !Query->Eof(); Query->Next())
    FFirst.emplace(static_cast<int>(client->AsFloat()), Query->RecNo());
  FOpened = true;
}

bool TClientRows::Seek(int Client) {
  const auto found = FFirst.find(Client);
  if (found == FFirst.end()) return false;
  FQuery->SetRecNo(found->second);
  return true;
}

bool TClientRows::On(int Client) const {
  // The end is tested first, because there the fields may still show the last row and a reading
  // loop would not stop.
  return !FQuery->Eof() && static_cast<int>(FQuery->FieldByName(FClientField)->AsFloat()) == Client;
}

bool ItemsQueryPays(const TDBItemListEx* Items, TOraSession* Session) {
  return Items && Items->GetCount() >= 2 && Session && Session->Connection().DriverName() != "sqlite";
}

bool TClientRangeRows::Worth(const TDBItemListEx* Items, TOraSession* Session) {
  if (!ItemsQueryPays(Items, Session)) return false;
  const auto [from, to] = ClientIdRange(Items, nullptr);
  // Ten items justify a span of up to 160 IDs: 1 to 160 passes, 1 to 161 does not. The 64-bit
  // arithmetic keeps product and difference from overflowing.
  return int64_t(Items->GetCount()) * 16 >= int64_t(to) - from + 1;
}

void TClientRangeRows::Open(TOraStoredProc* Range, TCustomOraQuery* PerClient, const TDBItemListEx* Items) {
  // Stays null until everything below has succeeded, so a failed open leaves Opened false.
  FQuery = nullptr;
  Range->Close();
  Range->SetIndexFieldNames("");
  OpenRange(Range, PerClient, Items);
  // SetRange in Show works on the index fields, so the client field has to be the index.
  Range->SetIndexFieldNames(FClientField);
  FQuery = Range;
}

void TClientRangeRows::Show(int Client) { FQuery->SetRange({Client}, {Client}); }

void TClientOutputs::Open(TOraStoredProc* Range, TOraStoredProc* PerClient, const TDBItemListEx* Items) {
  FRows.clear();
  FNames.clear();
  Range->Close();
  OpenRange(Range, PerClient, Items);
  TField* client = Range->FieldByName(FClientField);
  // Every other column counts as an output, and Call needs a PerClient parameter of the same name
  // for each.
  for (int i = 0; i < Range->FieldCount(); ++i)
    if (TField* f = Range->Fields()[i]; f != client) FNames.push_back(f->FieldName());
  for (Range->First(); !Range->Eof(); Range->Next()) {
    // Values are stored in the order of FNames, which Call relies on to pair them by position.
    std::vector<Variant>& row = FRows[static_cast<int>(client->AsFloat())];
    for (const std::string& name : FNames) row.push_back(Range->FieldByName(name)->Value());
  }
  Range->Close();
  FOpened = true;
}

void TClientOutputs::Call(TOraStoredProc* PerClient, int Client) const {
  const auto found = FRows.find(Client);
  // This path really runs the routine, so the client's inputs must be set on PerClient beforehand.
  if (!FOpened || found == FRows.end()) {
    PerClient->ExecProc();
    return;
  }
  for (size_t i = 0; i < FNames.size(); ++i) PerClient->ParamByName(FNames[i])->SetValue(found->second[i]);
}
