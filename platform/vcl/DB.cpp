// TDataSet: the cursor over the record store.
#include "DB.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "SysUtils.h"

using zkdb::TCell;
using zkdb::TOwnedCell;
using zkdb::TStorageKind;

namespace {

const char* const kClosed = "Cannot perform this operation on a closed data set";

// Searches over fewer shown rows scan them; a data set keeps this many search indexes at most.
constexpr size_t MinSearchIndexRows = 64;
constexpr size_t MaxSearchIndexes = 4;

// Sets a value for the life of a scope.
template <class T>
class TScopedValue {
 public:
  // The old value is saved before the new one is written. The target is held by reference and must
  // outlive this object.
  TScopedValue(T& target, T value) : FTarget(target), FSaved(target) { target = value; }
  // Runs on an exception as well, so a throwing handler cannot leave a flag or row override set.
  ~TScopedValue() { FTarget = FSaved; }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& FTarget;
  T FSaved;
};

std::vector<Variant> ValuesOf(const Variant& values) {
  std::vector<Variant> out;
  // A value that is not an array counts as a list of one. Array bounds are inclusive and need not
  // start at 0.
  if (!values.IsArray()) return {values};
  for (int i = values.ArrayLowBound(); i <= values.ArrayHighBound(); ++i) out.push_back(values[i]);
  return out;
}

void Fire(const TDataSetNotifyEvent& event, TDataSet* ds) {
  if (event) event(ds);
}

}  // namespace

bool TDataSet::TRestriction::operator==(const TRestriction& o) const {
  // OnIndex and CaseIns are left out: two restrictions are equal when they limit the same slots to
  // the same values. High is read by Low's indexes, so both lists must have the same length.
  if (Active != o.Active || None != o.None || Slots != o.Slots || Low.size() != o.Low.size()) return false;
  for (size_t i = 0; i < Low.size(); ++i)
    if (zkdb::CompareCells(Low[i].View(), o.Low[i].View()) != 0 || zkdb::CompareCells(High[i].View(), o.High[i].View()) != 0)
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Life

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), FFields(this), FAggFields(this), FIndexDefs(this), FAggregates(this) {}

TDataSet::~TDataSet() {
  if (FFetching) DoCloseCursor();
  DetachMaster();
  // Sources and fields may live longer than this data set, so their pointers back to it are
  // cleared before its members go away.
  for (TDataSource* source : FDataSources) source->FDataSet = nullptr;
  for (TFields* list : {&FFields, &FAggFields}) {
    for (TField* f : list->FList) f->FDataSet = nullptr;
    list->FList.clear();
    list->Changed();
  }
}

void TDataSet::Error(const std::string& method, const std::string& text) const {
  // Builds "Class.Method: Name: text", leaving out the name when the component has none.
  throw EDatabaseError(ClassName() + "." + method + ": " + (Name().empty() ? "" : Name() + ": ") + text);
}

void TDataSet::CheckActive(const std::string& method) const {
  if (FState == dsInactive) Error(method, kClosed);
}

void TDataSet::CheckBidirectional(const std::string& method) const {
  if (FUnidirectional) Error(method, "Operation not allowed on a unidirectional data set");
}

void TDataSet::SetUnidirectional(bool value) {
  // The mode decides how rows are fetched and buffered, so it has to be settled before the data
  // set opens.
  if (Active()) Error("SetUnidirectional", "Cannot perform this operation on an open data set");
  FUnidirectional = value;
}

// ---------------------------------------------------------------------------
// Fields

TField* TDataSet::FindField(std::string_view name) const {
  // Ordinary fields come first, so an aggregate field of the same name is hidden by them.
  TField* f = FFields.FindField(name);
  return f ? f : FAggFields.FindField(name);
}

TField* TDataSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (!f) Error("FieldByName", "Field '" + std::string(name) + "' not found");
  return f;
}

std::vector<TField*> TDataSet::FieldList(const std::string& names, const std::string& method) const {
  std::vector<TField*> out;
  for (const std::string& part : SplitString(names, ";")) {
    std::string name = Trim(part);
    // Blank parts are skipped: "A; ;B" gives A and B. A list with no name at all is an error, so
    // callers can rely on at least one field.
    if (name.empty()) continue;
    TField* f = FindField(name);
    if (!f) Error(method, "Field '" + name + "' not found");
    out.push_back(f);
  }
  if (out.empty()) Error(method, "No field names given");
  return out;
}

Variant TDataSet::FieldValues(const std::string& names) const {
  std::vector<TField*> fields = FieldList(names, "FieldValues");
  // One field gives its plain value and several give an array in the order of the names.
  // SetFieldValues takes the same two shapes.
  if (fields.size() == 1) return fields[0]->Value();
  std::vector<Variant> values;
  for (TField* f : fields) values.push_back(f->Value());
  return Variant::ArrayOf(values);
}

void TDataSet::SetFieldValues(const std::string& names, const Variant& values) {
  std::vector<TField*> fields = FieldList(names, "SetFieldValues");
  std::vector<Variant> items = fields.size() == 1 ? std::vector<Variant>{values} : ValuesOf(values);
  // The count is checked before the first assignment, so a mismatch changes no field.
  if (items.size() != fields.size()) Error("SetFieldValues", "Wrong number of values for '" + names + "'");
  for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(items[i]);
}

void TDataSet::GetFieldNames(TStringList& list) const {
  list.Clear();
  for (TField* f : FFields) list.Add(f->FieldName());
}

void TDataSet::CreateDefaultFields() {
  // FDefault marks the fields made here, so that PrepareFields can tell them from persistent ones
  // and may replace them later.
  for (int i = 0; i < FFieldDefs.Count(); ++i) FFieldDefs.Items(i).CreateField(this, this)->FDefault = true;
}

void TDataSet::PrepareFields() {
  // A single persistent field is enough to switch to them: the fields are then matched to the
  // definitions and none is created.
  bool persistent = std::any_of(FFields.begin(), FFields.end(), [](TField* f) { return !f->FDefault; });
  if (persistent) {
    BindFieldDefs();
    return;
  }
  if (FFieldDefs.Count() == 0) Error("Open", "No fields defined");
  std::vector<TField*> defaults(FFields.begin(), FFields.end());
  // Existing default fields are kept when they agree with the definitions one by one in name, type
  // and text size, so pointers to them survive a reopening. A text definition of size 0 also
  // accepts a field of size 20.
  bool same = defaults.size() == static_cast<size_t>(FFieldDefs.Count());
  for (size_t i = 0; same && i < defaults.size(); ++i) {
    const TFieldDef& d = FFieldDefs.Items(static_cast<int>(i));
    same = SameText(defaults[i]->FieldName(), d.Name) && defaults[i]->FDataType == d.DataType &&
           (defaults[i]->StorageKind() != TStorageKind::Str || defaults[i]->Size() == d.Size ||
            (d.Size == 0 && defaults[i]->Size() == 20));
  }
  if (same) return;
  // The loop runs over the copied list, so destroying fields cannot disturb the iteration.
  for (TField* f : defaults) delete f;
  CreateDefaultFields();
}

void TDataSet::BindFieldDefs() {
  // Without definitions the persistent data fields supply them, which lets a data set be created
  // from its fields alone. Otherwise each data field must have a definition of its name.
  if (FFieldDefs.Count() == 0) {
    for (TField* f : FFields) {
      if (f->FFieldKind != fkData) continue;
      FFieldDefs.Add(f->FieldName(), f->DataType(), f->StorageKind() == TStorageKind::Str ? f->Size() : 0, f->Required);
    }
    return;
  }
  for (TField* f : FFields)
    if (f->FFieldKind == fkData && FFieldDefs.IndexOf(f->FieldName()) < 0)
      Error("Open", "Field '" + f->FieldName() + "' not found");
}

void TDataSet::AssignSlots() {
  // Data fields are numbered first and match the store's columns; the rest follow and live in
  // FCalcBuf. For fields A (data), B (calculated), C (data) the slots are A 0, C 1, B 2, and B is
  // found at FCalcBuf[2 - 2].
  int slot = 0;
  for (TField* f : FFields)
    if (f->FFieldKind == fkData) f->FSlot = slot++;
  FDataFieldCount = slot;
  FCalcBuf.clear();
  for (TField* f : FFields) {
    if (f->FFieldKind == fkData) continue;
    f->FSlot = slot++;
    FCalcBuf.emplace_back();
  }
}

void TDataSet::ReleaseSlots() {
  for (TField* f : FFields) f->FSlot = -1;
}

TField* TDataSet::FieldOfSlot(int slot) const {
  for (TField* f : FFields)
    if (f->FSlot == slot) return f;
  return nullptr;
}

zkdb::TFieldResolver TDataSet::Resolver() const {
  // The slot is read while the expression is parsed, so a parsed filter fits only the slot
  // numbering in force then; OpenStore compiles it again after AssignSlots. Aggregate fields are
  // not looked up.
  return [this](std::string_view name) {
    TField* f = FFields.FindField(name);
    if (!f) throw EDatabaseError("Field '" + std::string(name) + "' not found");
    zkdb::TFieldRef ref;
    ref.Slot = f->FSlot;
    ref.Kind = f->StorageKind();
    ref.IsDate = f->DataType() == ftDate || f->DataType() == ftTime || f->DataType() == ftDateTime;
    ref.IsBoolean = f->DataType() == ftBoolean;
    return ref;
  };
}

TOwnedCell TDataSet::KeyCell(TField* field, const Variant& value) const {
  // An empty or null value becomes a null cell, which lets a search or range look for nulls.
  if (value.IsEmptyOrNull()) return TOwnedCell();
  if (field->StorageKind() != TStorageKind::Str) return field->ToCell(value);
  TOwnedCell c;
  c.Null = false;
  c.Kind = TStorageKind::Str;
  c.S = value.AsString();  // keys are not cut to the field's size
  return c;
}

// ---------------------------------------------------------------------------
// Reading and writing values

void TDataSet::Sync() const {
  // The version differs when the store changed and this cursor has not taken it in. Methods that
  // change rows here copy the new version to FSyncedVersion, so their own changes cause no
  // rebuild.
  if (!FStore || FState == dsInactive || FStore->Version() == FSyncedVersion) return;
  // Another cursor over the same store changed rows: rebuild the orders.
  auto* self = const_cast<TDataSet*>(this);
  int64_t row = CurrentRow();
  self->RebuildOrder();
  // The cursor stays on its row if that row still exists and is shown; otherwise RebuildView puts
  // it on the first one.
  self->RebuildView(row >= 0 && row < FStore->RowCount() && !FStore->Deleted(row) ? row : -1);
  self->Resync();
}

int64_t TDataSet::CurrentRow() const {
  // An override points reads at another row without moving the cursor. Filters, searches, lookups
  // and aggregates use it.
  if (FRowOverride >= 0) return FRowOverride;
  return HasCurrent() ? static_cast<int64_t>(FView[FPos]) : -1;
}

TCell TDataSet::ReadSlot(int slot) const {
  // Slots from FDataFieldCount on are held in FCalcBuf and have no column in the store.
  if (slot >= FDataFieldCount) return FCalcBuf[slot - FDataFieldCount].View();
  // While a row is edited its values come from the buffer, unless an override is set: a filter or
  // search must then see the stored row it is testing.
  if ((FState == dsEdit || FState == dsInsert) && FRowOverride < 0) return FEditBuf[slot].View();
  int64_t row = CurrentRow();
  // With no current row the field reads as null, but the cell still carries the kind of its
  // column.
  if (row < 0) return TCell{true, FStore->Kind(slot), 0, 0, {}};
  return FStore->Get(slot, static_cast<uint32_t>(row));
}

void TDataSet::WriteField(TField* field, const Variant& value) {
  if (FState == dsInactive) CheckActive("SetFieldValue");  // (the method's name made only for the error)
  if (field->FFieldKind == fkAggregate) Error("SetFieldValue", field->Describe() + " cannot be modified");
  if (field->Calculated()) {
    // Calculated fields take values only while CalculateFields runs, in practice from
    // OnCalcFields; elsewhere the next calculation would wipe them.
    if (!FCalculating) Error("SetFieldValue", field->Describe() + " cannot be modified");
    field->AssignCell(value, FCalcBuf[field->FSlot - FDataFieldCount]);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) Error("SetFieldValue", "Data set not in edit or insert mode");
  if (field->ReadOnly) Error("SetFieldValue", field->Describe() + " cannot be modified");
  field->AssignCell(value, FEditBuf[field->FSlot]);
  FModified = true;
  // The handler runs before the recalculation, so calculated fields also reflect what it wrote to
  // other fields. Data sources hear of the change last.
  if (field->OnChange) field->OnChange(field);
  CalculateFields();
  DataEvent(field);
}

void TDataSet::CalculateFields() {
  // The flag stops recursion: a write to a calculated field, or a nested call from a handler,
  // returns here instead of starting over.
  if (FCalcBuf.empty() || FCalculating) return;
  TScopedValue<bool> guard(FCalculating, true);
  for (TOwnedCell& c : FCalcBuf) c.Assign(TCell{});  // cleared, keeping the texts' storage
  // With no row to calculate from, the fields stay null as just cleared.
  if (CurrentRow() < 0 && FState != dsInsert && FState != dsEdit) return;
  for (TField* f : FFields) {
    if (f->FFieldKind != fkLookup || !f->LookupDataSet) continue;
    // The key values come from this row and are searched in the other data set by Lookup, which
    // leaves that one's cursor in place. Lookup fields are filled before OnCalcFields, so the
    // handler can read them.
    Variant keys = FieldValues(f->KeyFields);
    Variant v = f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField);
    f->AssignCell(v, FCalcBuf[f->FSlot - FDataFieldCount]);
  }
  if (OnCalcFields) OnCalcFields(this);
}

void TDataSet::Resync() { CalculateFields(); }

// ---------------------------------------------------------------------------
// Events to data sources

void TDataSet::DataEvent(TField* field) {
  if (ControlsDisabled()) {
    // The event is only remembered; EnableControls sends a single one for however many were held
    // back.
    FChangedWhileDisabled = true;
    return;
  }
  if (FDataSources.empty()) return;  // a data set no source shows: no copy of the list on every field written
  // The loop runs over a copy, so a source that attaches or detaches during the event does not
  // break the iteration.
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->DataChanged(field);
}

void TDataSet::StateEvent() {
  if (ControlsDisabled()) {
    FChangedWhileDisabled = true;
    return;
  }
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->StateChanged();
}

void TDataSet::SetState(TDataSetState state) {
  if (state == FState) return;
  FState = state;
  StateEvent();
}

void TDataSet::EnableControls() {
  // A call without a matching disable is ignored, which keeps the count from going negative. With
  // nested pairs the event waits for the outermost one.
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0 && FChangedWhileDisabled) {
    FChangedWhileDisabled = false;
    DataEvent();
  }
}

void TDataSet::Scrolled() {
  Fire(AfterScroll, this);
  DataEvent();
}

// ---------------------------------------------------------------------------
// Open and close

void TDataSet::NewStore() {
  std::vector<TStorageKind> kinds;
  // One column per data field, in field order; AssignSlots numbers them the same way, so a slot
  // can be used directly as a column number.
  for (TField* f : FFields)
    if (f->FFieldKind == fkData) kinds.push_back(f->StorageKind());
  FStore = std::make_shared<zkdb::TRecordStore>(kinds);
}

void TDataSet::CreateEmptyStore() {
  if (Active()) Close();
  PrepareFields();
  AssignSlots();
  NewStore();
  FStoreFromCursor = false;
}

void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen, this);
  try {
    // A cursor fills a new store. Without one, an existing store is opened as it is, after its
    // columns are checked against the fields.
    if (DoOpenCursor()) {
      FFetching = true;
      LoadFromCursor();
    } else {
      if (!FStore) Error("Open", "Missing data provider or data packet");
      PrepareFields();
      AssignSlots();
      std::vector<TStorageKind> kinds;
      for (TField* f : FFields)
        if (f->FFieldKind == fkData) kinds.push_back(f->StorageKind());
      // Columns are matched by number and storage kind, not by name; a difference would let the
      // slots read cells of the wrong kind.
      bool match = static_cast<int>(kinds.size()) == FStore->ColumnCount();
      for (size_t i = 0; match && i < kinds.size(); ++i) match = FStore->Kind(static_cast<int>(i)) == kinds[i];
      if (!match) Error("Open", "The fields do not match the data; create the data set anew");
    }
    OpenStore();
  } catch (...) {
    // A failed opening closes the cursor if it is still being read, and leaves the data set
    // inactive with no rows before passing the exception on.
    if (FFetching) DoCloseCursor();
    FFetching = false;
    FState = dsInactive;
    FOrder.clear();
    FView.clear();
    throw;
  }
  Fire(AfterOpen, this);
  if (!IsEmpty()) Fire(AfterScroll, this);
  DataEvent();
}

void TDataSet::LoadFromCursor() {
  PrepareFields();
  AssignSlots();
  NewStore();
  FStoreFromCursor = true;
  FFetchedCount = 0;
  FFetchWriter = TRowWriter();
  for (int d = 0; d < FFieldDefs.Count(); ++d) {
    // Maps each definition to the slot of its data field, or to -1 when no data field shows it.
    // The provider can then deliver columns by definition number, and Put drops the unmapped ones.
    TField* f = FFields.FindField(FFieldDefs.Items(d).Name);
    bool data = f && f->FFieldKind == fkData;
    FFetchWriter.FColumns.push_back(data ? f->FSlot : -1);
    FFetchWriter.FFields.push_back(data ? f : nullptr);
  }
  if (FUnidirectional) return;  // OpenStore fetches the first row
  FetchAll();
}

void TDataSet::FetchAll() {
  TRowWriter& w = FFetchWriter;
  // Set on each call because FetchNext may have replaced the store since the last one.
  w.FStore = FStore.get();
  while (FFetching) {
    // The row is added before it is known whether the cursor has one more, and dropped again at
    // the end of the data. Rising ranks keep the order of arrival.
    w.FRow = FStore->AddRow(FStore->MaxRank() + 1);
    if (!DoFetchRow(w)) {
      FStore->DropLastRow();
      // Cleared before the cursor is closed, so an exception from closing it does not lead Open to
      // close it a second time.
      FFetching = false;
      DoCloseCursor();
      break;
    }
    if (FUnidirectional) {
      // A rejected row is dropped at once and the loop goes on, so in this mode the function
      // returns after one accepted row or at the end of the data.
      if (!RowPassesFilter(w.FRow)) {
        FStore->DropLastRow();
        continue;
      }
      ++FFetchedCount;
      return;
    }
    ++FFetchedCount;
  }
}

bool TDataSet::FetchNext() {
  if (!FFetching) return false;
  // Taken before fetching, because this row is retired once a new one has arrived.
  const int64_t previous = CurrentRow();
  const uint32_t before = FStore->RowCount();
  FetchAll();  // in unidirectional mode it stops after one row that passes the filter
  // No new row means the end: the view is left alone, so the cursor still shows the last row, and
  // MoveBy sets FEof.
  if (FStore->RowCount() == before) return false;
  uint32_t row = FStore->RowCount() - 1;
  if (previous >= 0) FStore->MarkDeleted(static_cast<uint32_t>(previous));
  // Keep a bounded buffer: once in a while start a fresh store with the current row only.
  if (FStore->RowCount() >= 1024) {
    // The copy holds just the current row, whose number therefore becomes 0. Row numbers from the
    // old store no longer apply.
    FStore = FStore->Copy({row});
    row = 0;
  }
  FOrder.assign(1, row);
  FView.assign(1, row);
  FPos = 0;
  FStore->Touch();
  FSyncedVersion = FStore->Version();
  ViewChanged();
  return true;
}

void TDataSet::OpenStore() {
  FState = dsBrowse;
  // The order matters: the filter and the keys need the slots assigned before, and the master
  // restriction needs FKeys to decide whether it can use the index. All of it must be ready before
  // rows are tested for the view.
  FKeys = ResolveIndex();
  if (FFiltered) CompileFilter(FFilterText, "Open");
  FRange.Active = false;
  UpdateMasterRestriction();
  if (FUnidirectional) {
    FOrder.clear();
    FView.clear();
    FPos = -1;
    // Loads the first row that passes the filter. FBof is set afterwards because the cursor stands
    // at the start.
    FetchNext();
    FBof = true;
    FEof = FView.empty();
  } else {
    RebuildOrder();
    RebuildView(-1);
    FPos = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
  }
  StateEvent();
  Resync();
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose, this);
  // Still true when the reading stopped before the end, as in unidirectional mode; FetchAll closes
  // an exhausted cursor itself.
  if (FFetching) DoCloseCursor();
  FFetching = false;
  if (FStoreFromCursor) FStore.reset();  // a database result is read again at the next open
  FEditBuf.clear();
  FModified = false;
  FOrder.clear();
  FView.clear();
  FPos = -1;
  FBof = FEof = true;
  FRange.Active = false;
  FMaster.Active = false;
  // The state changes after rows and buffers are gone, so sources told of it find no leftover row.
  // The slots are released last.
  SetState(dsInactive);
  ReleaseSlots();
  Fire(AfterClose, this);
  DataEvent();
}

bool TDataSet::IsEmpty() const {
  if (!Active()) return true;
  Sync();
  // A row being inserted counts even though it is not in the view yet.
  return FView.empty() && FState != dsInsert;
}

void TDataSet::Refresh() {
  CheckActive("Refresh");
  CheckBrowseMode();
  Fire(BeforeRefresh, this);
  if (FStoreFromCursor) {
    // The new store numbers its rows afresh, so the position is what gets remembered, not the row.
    const int recNo = RecNo();
    if (FFetching) DoCloseCursor();
    FFetching = false;
    if (!DoOpenCursor()) Error("Refresh", "The data set cannot be read again");
    FFetching = true;
    LoadFromCursor();
    if (FUnidirectional) {
      FetchNext();
    } else {
      RebuildOrder();
      RebuildView(-1);
      // The position is cut to the new size: record 8 before and 5 rows now gives clamp(7, 0, 4) =
      // 4, the last row.
      FPos = FView.empty() ? -1 : std::clamp(recNo - 1, 0, static_cast<int>(FView.size()) - 1);
    }
  } else {
    // The store stays the same here, so the row number is still good and the cursor can follow the
    // row itself.
    int64_t row = CurrentRow();
    RebuildOrder();
    RebuildView(row);
  }
  FBof = FEof = FView.empty();
  Resync();
  Fire(AfterRefresh, this);
  DataEvent();
}

// ---------------------------------------------------------------------------
// Orders

int TDataSet::CompareRows(uint32_t a, uint32_t b) const {
  for (const TKey& k : FKeys) {
    int c = zkdb::CompareCells(FStore->Get(k.Slot, a), FStore->Get(k.Slot, b), k.CaseIns);
    if (c != 0) return k.Desc ? -c : c;
  }
  // Equal keys are decided by rank, which keeps them in natural order and gives the binary
  // searches a definite place for a row.
  double ra = FStore->Rank(a), rb = FStore->Rank(b);
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

int TDataSet::CompareRowToKey(uint32_t row, const std::vector<TOwnedCell>& key, bool partial,
                              const std::vector<bool>* caseIns) const {
  // The key may cover just the first fields of the index, and rows agreeing in those compare as
  // equal. It must not be longer than FKeys. Descending fields turn the sign, so "less than 0"
  // means earlier in the index, not smaller.
  for (size_t i = 0; i < key.size(); ++i) {
    const TKey& k = FKeys[i];
    bool ci = caseIns ? (*caseIns)[i] : k.CaseIns;
    int c = zkdb::CompareCells(FStore->Get(k.Slot, row), key[i].View(), ci, partial);
    if (c != 0) return k.Desc ? -c : c;
  }
  return 0;
}

std::vector<TDataSet::TKey> TDataSet::ResolveIndex() const {
  std::string fields;
  std::vector<std::string> desc, caseIns;
  bool allDesc = false, allCaseIns = false;
  if (!FIndexName.empty()) {
    TIndexDef* def = const_cast<TIndexDefs&>(FIndexDefs).Find(FIndexName);
    fields = def->Fields;
    // The option covers the whole index only while its own field list is blank. With the fields
    // "A;B" and DescFields "B", A ascends and B descends. Case works the same way.
    allDesc = def->Options.Contains(ixDescending) && Trim(def->DescFields).empty();
    allCaseIns = def->Options.Contains(ixCaseInsensitive) && Trim(def->CaseInsFields).empty();
    for (auto& s : SplitString(def->DescFields, ";")) desc.push_back(Trim(s));
    for (auto& s : SplitString(def->CaseInsFields, ";")) caseIns.push_back(Trim(s));
  } else {
    fields = FIndexFieldNames;
  }
  std::vector<TKey> keys;
  // No fields means no keys: the rows then stand in natural order, by rank.
  if (Trim(fields).empty()) return keys;
  auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
  };
  for (TField* f : FieldList(fields, "SetIndex")) {
    // An index reads its cells straight from the store, where calculated fields have no column.
    if (f->FFieldKind != fkData) Error("SetIndex", f->Describe() + " cannot be used in an index");
    keys.push_back({f->FSlot, allDesc || listed(desc, f->FieldName()),
                    allCaseIns || listed(caseIns, f->FieldName())});
  }
  return keys;
}

void TDataSet::ApplyIndex() {
  int64_t row = CurrentRow();
  FRange.Active = false;  // a range belongs to the index it was set on
  // The link to the master may run over the index fields, so it is worked out again for the new
  // FKeys before the view is built.
  UpdateMasterRestriction();
  RebuildOrder();
  RebuildView(row);
  Resync();
  DataEvent();
}

void TDataSet::RebuildOrder() {
  FOrder.clear();
  for (uint32_t r = 0; r < FStore->RowCount(); ++r)
    if (!FStore->Deleted(r)) FOrder.push_back(r);
  // Strings sort by their rank among the column's texts: one integer comparison each.
  struct TSortKey {
    int Slot;
    TStorageKind Kind;
    bool Desc;
    std::vector<uint32_t> Ranks;
  };
  std::vector<TSortKey> keys;
  for (const TKey& k : FKeys) {
    TSortKey s{k.Slot, FStore->Kind(k.Slot), k.Desc, {}};
    // The ranks are computed once per sort and looked up by text number. They follow the key's
    // case rule, so texts equal under it must tie here for the later binary searches to agree.
    if (s.Kind == TStorageKind::Str) s.Ranks = FStore->StringRanks(k.Slot, k.CaseIns);
    keys.push_back(std::move(s));
  }
  const zkdb::TRecordStore& st = *FStore;
  const auto before = [&](uint32_t a, uint32_t b) {
    for (const TSortKey& k : keys) {
      bool na = st.IsNull(k.Slot, a), nb = st.IsNull(k.Slot, b);
      int c = 0;
      if (na || nb) {
        // Nulls come before values in ascending order and, since the sign is turned below, after
        // them in descending order. Two nulls tie and pass to the next key.
        c = na == nb ? 0 : (na ? -1 : 1);
      } else if (k.Kind == TStorageKind::Int) {
        int64_t x = st.IntAt(k.Slot, a), y = st.IntAt(k.Slot, b);
        c = x < y ? -1 : x > y ? 1 : 0;
      } else if (k.Kind == TStorageKind::Float) {
        double x = st.FloatAt(k.Slot, a), y = st.FloatAt(k.Slot, b);
        c = x < y ? -1 : x > y ? 1 : 0;
      } else {
        uint32_t x = k.Ranks[st.StrIdAt(k.Slot, a)], y = k.Ranks[st.StrIdAt(k.Slot, b)];
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      if (c != 0) return k.Desc ? c > 0 : c < 0;
    }
    return st.Rank(a) < st.Rank(b);
  };
  // Rows a server has already ordered by the index's fields need one pass, not a sort.
  if (!std::is_sorted(FOrder.begin(), FOrder.end(), before)) std::sort(FOrder.begin(), FOrder.end(), before);
  FSyncedVersion = FStore->Version();
}

std::pair<size_t, size_t> TDataSet::RestrictionBounds(const TRestriction& r) const {
  // A restriction that is off, or does not follow the index, excludes nothing here; RowVisible
  // then tests its rows one by one.
  if (!r.Active || !r.OnIndex) return {0, FOrder.size()};
  if (r.None) return {0, 0};
  // Both ends are found by binary search in FOrder: first the first row not before Low, then, from
  // there on, the first row past High.
  auto lo = std::partition_point(FOrder.begin(), FOrder.end(),
                                 [&](uint32_t row) { return CompareRowToKey(row, r.Low, false, nullptr) < 0; });
  auto hi = std::partition_point(lo, FOrder.end(),
                                 [&](uint32_t row) { return CompareRowToKey(row, r.High, false, nullptr) <= 0; });
  return {static_cast<size_t>(lo - FOrder.begin()), static_cast<size_t>(hi - FOrder.begin())};
}

// The row's values against the two keys, as tuples: a range on an index
// takes the rows between its ends in that index's order.
bool TDataSet::RestrictionMatches(const TRestriction& r, uint32_t row) const {
  if (!r.Active) return true;
  if (r.None) return false;
  // The first differing field decides. With Low (1, 5) and High (3, 2) the row (2, 9) is inside,
  // as 2 lies between 1 and 3, while (1, 4) falls below Low.
  auto compare = [&](const std::vector<TOwnedCell>& key) {
    for (size_t i = 0; i < r.Slots.size(); ++i)
      if (int c = zkdb::CompareCells(FStore->Get(r.Slots[i], row), key[i].View(), r.CaseIns[i])) return c;
    return 0;
  };
  return compare(r.Low) >= 0 && compare(r.High) <= 0;
}

bool TDataSet::RowPassesFilter(uint32_t row) const {
  if (!FFiltered || (!FFilterExpr && !OnFilterRecord)) return true;
  // Makes field reads in the expression and the handler see the tested row although the cursor
  // stays put. Calculated fields are worked out for it too, so the caller has to Resync once its
  // tests are done.
  TScopedValue<int64_t> at(FRowOverride, row);
  if (!FCalcBuf.empty()) const_cast<TDataSet*>(this)->CalculateFields();
  // The handler is asked only about rows the expression accepted; a row must pass both.
  if (FFilterExpr && !FFilterExpr->Accepts([this](int slot) { return ReadSlot(slot); })) return false;
  bool accept = true;
  if (OnFilterRecord) OnFilterRecord(const_cast<TDataSet*>(this), accept);
  return accept;
}

bool TDataSet::RowVisible(uint32_t row) const {
  // The filter comes last because it can run calculations and event handlers, which rows outside
  // the range or master are spared.
  return RestrictionMatches(FRange, row) && RestrictionMatches(FMaster, row) && RowPassesFilter(row);
}

void TDataSet::RebuildView(int64_t keepRow) {
  auto [lo1, hi1] = RestrictionBounds(FMaster);
  auto [lo2, hi2] = RestrictionBounds(FRange);
  // The overlap of both blocks: 10 to 40 from the master and 25 to 60 from the range leave 25 to
  // 40. An empty overlap makes the loop do nothing.
  size_t lo = std::max(lo1, lo2), hi = std::min(hi1, hi2);
  FView.clear();
  // Rows are taken in the order of FOrder, so FView is sorted by the same comparison, and the
  // binary searches over it depend on that.
  for (size_t i = lo; i < hi; ++i)
    if (RowVisible(FOrder[i])) FView.push_back(FOrder[i]);
  FPos = FView.empty() ? -1 : 0;
  // A row that is no longer shown leaves the cursor on the first one. FBof and FEof are left to
  // the caller.
  if (keepRow >= 0) {
    size_t p = OrderPosition(FView, static_cast<uint32_t>(keepRow));
    if (p < FView.size()) FPos = static_cast<int>(p);
  }
  ViewChanged();
}

size_t TDataSet::InsertPosition(const std::vector<uint32_t>& order, uint32_t row) const {
  // Needs an order sorted by CompareRows. The row itself need not be in it.
  return std::partition_point(order.begin(), order.end(), [&](uint32_t x) { return CompareRows(x, row) < 0; }) -
         order.begin();
}

// Position of `row` in a sorted order, or order.size() when it is not there.
size_t TDataSet::OrderPosition(const std::vector<uint32_t>& order, uint32_t row) const {
  // The search goes by the row's stored values, so the row must be looked up before they change;
  // with new values it would be sought in the wrong place.
  size_t p = InsertPosition(order, row);
  return p < order.size() && order[p] == row ? p : order.size();
}

double TDataSet::NewRank() const {
  // With an index the keys decide the place and the rank merely settles ties, so a new row goes
  // after the others of equal key.
  if (FAppending || !FKeys.empty() || !HasCurrent()) return FStore->MaxRank() + 1;
  // Insert before the current row in the natural order.
  double hi = FStore->Rank(FView[FPos]);
  double lo = FPos > 0 ? FStore->Rank(FView[FPos - 1]) : hi - 1;
  // The new rank lies halfway between the neighbours: 4 and 5 give 4.5, and before a first row of
  // rank 1 it is 0.5.
  double mid = (lo + hi) / 2;
  // After repeated halving the middle can round to one of its neighbours. The ranks are then
  // renumbered in the present order and the calculation starts again.
  if (mid > lo && mid < hi) return mid;
  FStore->Renumber(FOrder);  // ranks wore out after many inserts at one place
  return NewRank();
}

void TDataSet::CompileFilter(const std::string& text, const std::string& method) {
  if (Trim(text).empty()) {
    FFilterExpr.reset();
    return;
  }
  try {
    // FFilterExpr is replaced only after the text has parsed, so a bad filter leaves the previous
    // one working.
    FFilterExpr = zkdb::TFilterExpr::Parse(text, Resolver());
  } catch (const Exception& e) {
    Error(method, "Cannot use the filter \"" + text + "\": " + e.Message());
  }
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::MoveTo(int pos) {
  Fire(BeforeScroll, this);
  FPos = pos;
  // Both flags are cleared even on the first or last row: they tell that a move ran against an
  // end, not where the cursor is.
  FBof = FEof = false;
  Resync();
  Scrolled();
}

void TDataSet::GoFirstAfterChange() {
  // For use after the view was rebuilt. BeforeScroll is not raised here; First raises it itself
  // beforehand.
  FPos = FView.empty() ? -1 : 0;
  FBof = true;
  FEof = FView.empty();
  Resync();
  Scrolled();
}

void TDataSet::First() {
  CheckActive("First");
  CheckBrowseMode();
  if (FUnidirectional) {
    // Before a second row has been read the cursor is still at the start, so the call is harmless.
    // Later the earlier rows are gone and it is an error.
    if (FFetchedCount > 1) CheckBidirectional("First");
    FBof = true;
    return;
  }
  Sync();
  Fire(BeforeScroll, this);
  GoFirstAfterChange();
}

void TDataSet::Last() {
  CheckActive("Last");
  CheckBidirectional("Last");
  CheckBrowseMode();
  Sync();
  Fire(BeforeScroll, this);
  // Gives -1 for an empty view, the value that stands for no current row.
  FPos = static_cast<int>(FView.size()) - 1;
  FBof = FView.empty();
  FEof = true;
  Resync();
  Scrolled();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  CheckActive("MoveBy");
  CheckBrowseMode();
  Sync();
  // Once an end flag is set, another step that way does nothing and raises no events.
  if (distance == 0 || (distance > 0 && FEof) || (distance < 0 && FBof)) return 0;
  Fire(BeforeScroll, this);
  int moved = 0;
  if (FUnidirectional) {
    if (distance < 0) CheckBidirectional("Prior");
    while (moved < distance && FetchNext()) ++moved;
    // In this mode moving past the end is noticed when a fetch brings no row.
    FEof = moved < distance;
    FBof = false;
  } else {
    const int last = static_cast<int>(FView.size()) - 1;
    int target = FPos + distance;
    // With 5 rows, FPos 3 and distance 4 the target is 7: beyond 4, so FEof is set, the cursor
    // stops at 4 and the result is 1.
    FEof = target > last;
    FBof = target < 0;
    target = std::clamp(target, 0, std::max(last, 0));
    moved = target - FPos;
    FPos = FView.empty() ? -1 : target;
  }
  Resync();
  Scrolled();
  return moved;
}

int TDataSet::RecNo() const {
  if (!Active()) return 0;
  Sync();
  if (FUnidirectional) return FView.empty() ? 0 : FFetchedCount;
  // A row being inserted has no number until it is posted.
  if (FState == dsInsert) return -1;
  return HasCurrent() ? FPos + 1 : 0;
}

void TDataSet::SetRecNo(int value) {
  CheckActive("SetRecNo");
  CheckBidirectional("SetRecNo");
  CheckBrowseMode();
  Sync();
  if (FView.empty()) return;
  // The number counts from 1 and is cut to the view: with 10 rows, 0 goes to position 0 and 99 to
  // position 9.
  MoveTo(std::clamp(value, 1, static_cast<int>(FView.size())) - 1);
}

int TDataSet::RecordCount() const {
  if (!Active()) return 0;
  Sync();
  // In unidirectional mode this counts the rows fetched so far, as the total is not known.
  return FUnidirectional ? FFetchedCount : static_cast<int>(FView.size());
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::CheckBrowseMode() {
  CheckActive("CheckBrowseMode");
  // Leaving the row posts it if something was written and otherwise drops it, so moving away from
  // an untouched new row adds nothing. Post may raise, and the caller's move then does not happen.
  if (FState == dsEdit || FState == dsInsert) FModified ? Post() : Cancel();
}

void TDataSet::StartInsert(bool append) {
  CheckActive(append ? "Append" : "Insert");
  CheckBidirectional(append ? "Append" : "Insert");
  CheckBrowseMode();
  Sync();
  Fire(BeforeInsert, this);
  // The buffer is reused from row to row: its texts keep their storage.
  FEditBuf.resize(FDataFieldCount);
  for (int i = 0; i < FDataFieldCount; ++i) FEditBuf[i].Assign(TCell{true, FStore->Kind(i), 0, 0, {}});
  FAppending = append;
  if (FMaster.Active && !FMaster.None)
    for (size_t i = 0; i < FMaster.Slots.size(); ++i) FEditBuf[FMaster.Slots[i]] = FMaster.Low[i];
  SetState(dsInsert);
  if (OnNewRecord) OnNewRecord(this);
  // Cleared after OnNewRecord, so defaults set by the handler do not count as the user's changes
  // and an otherwise untouched row is still dropped by CheckBrowseMode.
  FModified = false;
  CalculateFields();
  Fire(AfterInsert, this);
  DataEvent();
}

void TDataSet::Append() { StartInsert(true); }
void TDataSet::Insert() { StartInsert(false); }

void TDataSet::Edit() {
  CheckActive("Edit");
  if (FState == dsEdit || FState == dsInsert) return;
  CheckBidirectional("Edit");
  Sync();
  // There is no row to edit, so the call starts a new one.
  if (FView.empty()) return Insert();
  Fire(BeforeEdit, this);
  FEditBuf.resize(FDataFieldCount);
  // The row is copied to the buffer and the store stays as it was until PostRow, which is why
  // Cancel has nothing to undo there.
  for (int i = 0; i < FDataFieldCount; ++i) FEditBuf[i].Assign(FStore->Get(i, FView[FPos]));
  FModified = false;
  SetState(dsEdit);
  Fire(AfterEdit, this);
  DataEvent();
}

void TDataSet::Post() {
  CheckActive("Post");
  if (FState != dsEdit && FState != dsInsert) return;
  Fire(BeforePost, this);
  // Checked before the store is touched: on an error the data set stays in its edit state with the
  // buffer intact, so the value can still be supplied.
  for (TField* f : FFields)
    if (f->FFieldKind == fkData && f->Required && FEditBuf[f->FSlot].Null)
      Error("Post", f->Describe() + " must have a value");
  PostRow();
  FModified = false;  // the edit buffer stays for the next row
  SetState(dsBrowse);
  Resync();
  Fire(AfterPost, this);
  DataEvent();
}

void TDataSet::PostRow() {
  Sync();
  const bool inserting = FState == dsInsert;
  // Must run while the store still holds the old values, because the search indexes find the row's
  // old entry by their hash. A new row has no number yet and gets it below.
  TIndexedRowChange change = BeforeRowChange(inserting ? 0 : FView[FPos], !inserting);
  uint32_t row;
  bool inPlace = false;  // an edited row whose keys stayed keeps its place in the view
  if (inserting) {
    row = FStore->AddRow(NewRank());
    change.Row = row;
    for (int i = 0; i < FDataFieldCount; ++i) FStore->Set(i, row, FEditBuf[i].View());
    // The position is searched after the cells are written, as the comparison reads the keys from
    // the store.
    FOrder.insert(FOrder.begin() + InsertPosition(FOrder, row), row);
  } else {
    row = FView[FPos];
    // The comparison is exact even on an index that ignores case, so "abc" changed to "ABC" also
    // counts as a new key and moves through the full path.
    bool keyChanged = std::any_of(FKeys.begin(), FKeys.end(), [&](const TKey& k) {
      return zkdb::CompareCells(FStore->Get(k.Slot, row), FEditBuf[k.Slot].View()) != 0;
    });
    size_t at = keyChanged ? OrderPosition(FOrder, row) : FOrder.size();  // found by the old values
    for (int i = 0; i < FDataFieldCount; ++i) FStore->Set(i, row, FEditBuf[i].View());
    if (at < FOrder.size()) {
      // The row is taken out before its new position is searched, since the binary search needs
      // the remaining rows to be in order.
      FOrder.erase(FOrder.begin() + at);
      FOrder.insert(FOrder.begin() + InsertPosition(FOrder, row), row);
    }
    inPlace = !keyChanged;
    if (!inPlace) FView.erase(FView.begin() + FPos);
  }
  FStore->Touch();
  // Records the cursor's own change as known, so the next Sync does not rebuild everything. Other
  // cursors on the store still see a new version.
  FSyncedVersion = FStore->Version();
  // A row the filter, range or master no longer shows leaves the view; the
  // cursor then stays at the same place.
  const bool shown = RowVisible(row);
  // The filter is tested on the stored new values, so an edit can make the row hide itself.
  if (inPlace && !shown) FView.erase(FView.begin() + FPos);
  if (shown && inPlace) {
    // The order compares the keys, then the rank: neither changed, so the
    // row's place is where it was, and the view need not be shifted.
  } else if (shown) {
    size_t p = InsertPosition(FView, row);
    FView.insert(FView.begin() + p, row);
    FPos = static_cast<int>(p);
  } else {
    // Keeps the position and so shows the row that moved up, or the last one if there is none:
    // position 4 with 4 rows left becomes 3.
    FPos = FView.empty() ? -1 : std::clamp(FPos, 0, static_cast<int>(FView.size()) - 1);
  }
  FBof = FEof = false;
  ViewChanged();
  // Comes after Touch and ViewChanged, so the search indexes are stamped with the final version
  // and generation.
  AfterRowChange(change, shown);
}

void TDataSet::Cancel() {
  CheckActive("Cancel");
  if (FState != dsEdit && FState != dsInsert) return;
  Fire(BeforeCancel, this);
  FModified = false;
  SetState(dsBrowse);
  Resync();
  Fire(AfterCancel, this);
  DataEvent();
}

void TDataSet::Delete() {
  CheckActive("Delete");
  CheckBidirectional("Delete");
  // The new row is not in the store yet, so dropping the buffer is all there is to do.
  if (FState == dsInsert) return Cancel();
  Sync();
  if (FView.empty()) Error("Delete", "Cannot perform this operation on an empty data set");
  Fire(BeforeDelete, this);
  Fire(BeforeScroll, this);
  uint32_t row = FView[FPos];
  const TIndexedRowChange change = BeforeRowChange(row, true);
  size_t at = OrderPosition(FOrder, row);
  if (at < FOrder.size()) FOrder.erase(FOrder.begin() + at);
  FView.erase(FView.begin() + FPos);
  FStore->MarkDeleted(row);
  FStore->Touch();
  FSyncedVersion = FStore->Version();
  FEditBuf.clear();
  FModified = false;
  // Deleting the last of 3 rows leaves FPos 2 with 2 rows: FEof is set and the cursor steps back
  // to 1. Elsewhere the next row moves into the position, so a loop that deletes until Eof() does
  // not skip one.
  FEof = FPos >= static_cast<int>(FView.size());
  FBof = FView.empty();
  FPos = FView.empty() ? -1 : std::min(FPos, static_cast<int>(FView.size()) - 1);
  ViewChanged();
  AfterRowChange(change, false);
  SetState(dsBrowse);
  Resync();
  Fire(AfterDelete, this);
  Scrolled();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  PostNewRecord(values);
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  Insert();
  PostNewRecord(values);
}

// Fills the data fields of the row just started, in field order, and posts
// it; a failure drops the half-filled row.
void TDataSet::PostNewRecord(const std::vector<Variant>& values) {
  try {
    size_t i = 0;
    for (TField* f : FFields) {
      // Values are handed to the data fields in order; calculated fields use none up. Fields
      // without a value keep what the new row started with, and surplus values are ignored.
      if (i >= values.size()) break;
      if (f->FFieldKind != fkData) continue;
      f->SetValue(values[i++]);
    }
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const {
  if (!Active()) return {};
  Sync();
  if (!HasCurrent()) return {};
  // The row number is what identifies the record: it outlasts a new index or filter, but means
  // something only within this store, whose address is kept with it.
  return {FStore.get(), FView[FPos], FPos + 1};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  if (!Active() || b.IsNull() || b.Store != FStore.get() || FUnidirectional) return false;
  Sync();
  if (b.Row >= FStore->RowCount() || FStore->Deleted(b.Row)) return false;
  // The row must also be in the view, so a bookmark to a filtered-out record is invalid until the
  // filter lets it through again.
  return OrderPosition(FView, static_cast<uint32_t>(b.Row)) < FView.size();
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckActive("GotoBookmark");
  CheckBidirectional("GotoBookmark");
  CheckBrowseMode();
  if (!BookmarkValid(b)) Error("GotoBookmark", "Record not found");
  MoveTo(static_cast<int>(OrderPosition(FView, static_cast<uint32_t>(b.Row))));
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  // A null bookmark sorts before one that is set, and two null ones are equal.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  if (a.Row == b.Row) return 0;
  // Rows that are not both shown cannot be placed in the view, so their numbers in the store
  // decide.
  if (!BookmarkValid(a) || !BookmarkValid(b)) return a.Row < b.Row ? -1 : 1;
  return CompareRows(static_cast<uint32_t>(a.Row), static_cast<uint32_t>(b.Row));
}

// ---------------------------------------------------------------------------
// Filters and indexes

void TDataSet::SetFilter(const std::string& text) {
  if (Active() && FFiltered) {
    CheckBrowseMode();
    // The text is stored only once it has compiled, so after an error the old filter remains both
    // in force and on record.
    CompileFilter(text, "SetFilter");
    FFilterText = text;
    if (FUnidirectional) return;  // applies to the rows still to come
    RebuildView(-1);
    GoFirstAfterChange();
    return;
  }
  FFilterText = text;
}

void TDataSet::SetFiltered(bool value) {
  if (value == FFiltered) return;
  if (!Active()) {
    FFiltered = value;
    return;
  }
  CheckBrowseMode();
  // Compiled before the flag is set: a filter that cannot be used leaves filtering off.
  if (value) CompileFilter(FFilterText, "SetFiltered");
  FFiltered = value;
  if (FUnidirectional) return;  // applies to the rows still to come
  RebuildView(-1);
  GoFirstAfterChange();
}

void TDataSet::SetIndexFieldNames(const std::string& names) {
  SwitchIndex(names, {}, "SetIndexFieldNames");
}

void TDataSet::SetIndexName(const std::string& name) { SwitchIndex({}, name, "SetIndexName"); }

// One of the two is empty: an index is either a list of fields or a name.
// A name or field that does not resolve leaves the old index in place.
void TDataSet::SwitchIndex(const std::string& fieldNames, const std::string& indexName,
                           const char* caller) {
  if (!Active()) {
    // On a closed data set the names are merely noted; OpenStore resolves them, and a wrong one
    // shows up there.
    FIndexFieldNames = fieldNames;
    FIndexName = indexName;
    return;
  }
  CheckBidirectional(caller);
  CheckBrowseMode();
  std::string oldNames = FIndexFieldNames, oldName = FIndexName;
  const std::vector<TKey> oldKeys = FKeys;
  FIndexFieldNames = fieldNames;
  FIndexName = indexName;
  try {
    // ResolveIndex reads the names just stored, so they are set first and put back if it raises.
    // FKeys itself is assigned only on success.
    FKeys = ResolveIndex();
  } catch (...) {
    FIndexFieldNames = oldNames;
    FIndexName = oldName;
    throw;
  }
  // The index in force set again: the rows are in its order already (and
  // the searches of the shown rows keep their indexes); only a range ends.
  const bool same = fieldNames == oldNames && indexName == oldName &&
                    std::equal(FKeys.begin(), FKeys.end(), oldKeys.begin(), oldKeys.end(), [](const TKey& a, const TKey& b) {
                      return a.Slot == b.Slot && a.Desc == b.Desc && a.CaseIns == b.CaseIns;
                    });
  if (same && !FRange.Active) return;
  ApplyIndex();
}

TField* TDataSet::IndexFields(int index) const {
  if (index < 0 || index >= IndexFieldCount()) Error("IndexFields", "Index out of bounds");
  return FieldOfSlot(FKeys[index].Slot);
}

// ---------------------------------------------------------------------------
// Searching

int64_t TDataSet::FindRow(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                          const std::string& method) const {
  CheckActive(method);
  CheckBidirectional(method);
  Sync();
  std::vector<TField*> fields = FieldList(keyFields, method);
  // For a single field the value is taken whole; for several it must be an array with one value
  // per field.
  std::vector<Variant> values = fields.size() == 1 ? std::vector<Variant>{keyValues} : ValuesOf(keyValues);
  if (values.size() != fields.size())
    Error(method, std::to_string(fields.size()) + " key fields but " + std::to_string(values.size()) + " values");
  std::vector<TOwnedCell> key;
  for (size_t i = 0; i < fields.size(); ++i) key.push_back(KeyCell(fields[i], values[i]));
  const bool ci = options.Contains(loCaseInsensitive), partial = options.Contains(loPartialKey);

  // Binary search when the index starts with these fields and compares texts the asked way.
  bool onIndex = fields.size() <= FKeys.size();
  std::vector<TOwnedCell> ordered(fields.size());
  std::vector<bool> caseIns(fields.size());
  // The searched fields may come in another order than the index has them: for an index "A;B" and
  // a search over "B;A" the key cells are rearranged to A, B. They must be its leading fields, and
  // text fields must agree on case.
  for (size_t i = 0; onIndex && i < fields.size(); ++i) {
    const TKey& k = FKeys[i];
    auto it = std::find_if(fields.begin(), fields.end(), [&](TField* f) { return f->FSlot == k.Slot; });
    bool text = FStore->Kind(k.Slot) == TStorageKind::Str;
    onIndex = it != fields.end() && (!text || k.CaseIns == ci);
    if (onIndex) {
      ordered[i] = key[it - fields.begin()];
      caseIns[i] = text && ci;
    }
  }
  if (onIndex) {
    auto it = std::partition_point(FView.begin(), FView.end(), [&](uint32_t row) {
      return CompareRowToKey(row, ordered, partial, &caseIns) < 0;
    });
    // The search stops at the first row not before the key, so among several matches it is the
    // first in view order; it still has to be compared, as the key may be absent.
    return it != FView.end() && CompareRowToKey(*it, ordered, partial, &caseIns) == 0 ? static_cast<int64_t>(*it) : -1;
  }
  const bool calc = std::any_of(fields.begin(), fields.end(), [](TField* f) { return f->Calculated(); });
  // Exact searches on stored fields whose keys are of the fields' kinds can go
  // through a hash index (the options only change how texts compare).
  bool hashable = !calc && FView.size() >= MinSearchIndexRows;
  for (size_t i = 0; hashable && i < fields.size(); ++i) {
    const bool text = fields[i]->StorageKind() == TStorageKind::Str;
    // Case-blind and partial text matches are not equality of bytes, so hashing cannot find them.
    // A text key on a number field, or the reverse, is left to the scan as well.
    hashable = fields[i]->FSlot < FDataFieldCount && !(text && (ci || partial)) &&
               (key[i].Null || (key[i].Kind == TStorageKind::Str) == text);
  }
  if (hashable)
    if (const TSearchIndex* index = SearchIndexFor(fields)) return FindRowByHash(*index, key);
  for (uint32_t row : FView) {
    // ReadSlot then returns this row's stored values, even while another row is being edited.
    TScopedValue<int64_t> at(FRowOverride, row);
    if (calc) const_cast<TDataSet*>(this)->CalculateFields();
    bool match = true;
    for (size_t i = 0; match && i < fields.size(); ++i) {
      bool text = fields[i]->StorageKind() == TStorageKind::Str;
      match = zkdb::CompareCells(ReadSlot(fields[i]->FSlot), key[i].View(), text && ci, text && partial) == 0;
    }
    if (match) return row;
  }
  // The scan left the last row's values in the calculated fields, so they are restored for the
  // current row. After a hit the callers do this: Locate through MoveTo, Lookup directly.
  if (calc) const_cast<TDataSet*>(this)->CalculateFields();
  return -1;
}

namespace {

// Hashes agree wherever CompareCells finds two cells of one kind equal:
// numbers by value whatever their kind, texts by their bytes.
uint64_t CellHash(const TCell& c) {
  if (c.Null) return 0x9ae16a3b2f90404fULL;
  if (c.Kind == TStorageKind::Str) return std::hash<std::string_view>{}(c.S);
  // Going through double gives 3 and 3.0 the same hash. Large integers may share one, which costs
  // a comparison but no wrong hit, as FindRowByHash compares the cells.
  double d = c.AsDouble();
  if (d == 0) d = 0;  // -0 is 0
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return (bits ^ (bits >> 29)) * 0xbf58476d1ce4e5b9ULL;
}

// The result depends on the order of the cells, so rows and keys have to be hashed in the same
// field order.
uint64_t CombineHash(uint64_t seed, uint64_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

const TDataSet::TSearchIndex* TDataSet::SearchIndexFor(const std::vector<TField*>& fields) const {
  std::vector<int> slots;
  for (TField* f : fields) slots.push_back(f->FSlot);
  const uint64_t version = FStore->Version();
  auto it = std::find_if(FSearchIndexes.begin(), FSearchIndexes.end(),
                         [&](const TSearchIndex& x) { return x.Slots == slots; });
  if (it == FSearchIndexes.end()) {  // the first search of these fields scans
    // The entry added longest ago goes first, however recently it was used.
    if (FSearchIndexes.size() >= MaxSearchIndexes) FSearchIndexes.erase(FSearchIndexes.begin());
    // This only notes the fields and the state of the rows. The entries are built at the second
    // search if nothing changed meanwhile, so a single search does not pay for an index.
    FSearchIndexes.push_back({std::move(slots), FStore.get(), FGeneration, version, false, {}});
    return nullptr;
  }
  // Row numbers and hashes hold for one store, view generation and version. If one differs the
  // entries are thrown away, and repeated changes between searches cost no rebuilding.
  if (it->Store != FStore.get() || it->Generation != FGeneration || it->StoreVersion != version) {
    // The rows changed: the next search scans again first.
    it->Store = FStore.get();
    it->Generation = FGeneration;
    it->StoreVersion = version;
    it->Built = false;
    it->Entries.clear();
    return nullptr;
  }
  if (!it->Built) {
    it->Entries.reserve(FView.size());
    for (uint32_t row : FView) it->Entries.emplace(RowHash(*it, row), row);
    it->Built = true;
  }
  // The pointer leads into FSearchIndexes and is good until that list changes.
  return &*it;
}

uint64_t TDataSet::RowHash(const TSearchIndex& index, uint32_t row) const {
  uint64_t h = 0;
  for (int slot : index.Slots) h = CombineHash(h, CellHash(FStore->Get(slot, row)));
  return h;
}

int64_t TDataSet::FindRowByHash(const TSearchIndex& index, const std::vector<TOwnedCell>& key) const {
  uint64_t h = 0;
  // Key cells are hashed in the same field order and from the same start value as RowHash uses;
  // otherwise equal keys would miss their rows.
  for (const TOwnedCell& k : key) h = CombineHash(h, CellHash(k.View()));
  // The first shown row among the matching ones, as a scan would find it.
  int64_t found = -1;
  size_t foundAt = 0;
  auto [from, to] = index.Entries.equal_range(h);
  for (auto at = from; at != to; ++at) {
    const uint32_t row = at->second;
    // An equal hash is just a hint, so the cells themselves decide.
    bool match = true;
    for (size_t i = 0; match && i < key.size(); ++i)
      match = zkdb::CompareCells(FStore->Get(index.Slots[i], row), key[i].View()) == 0;
    if (!match) continue;
    if (found < 0) {
      found = row;
      continue;
    }
    // Positions are stored plus one, so 0 can mean "not worked out yet". The binary search for
    // them is spared when there is a single match.
    if (foundAt == 0) foundAt = OrderPosition(FView, static_cast<uint32_t>(found)) + 1;
    const size_t p = OrderPosition(FView, row) + 1;
    if (p < foundAt) {
      found = row;
      foundAt = p;
    }
  }
  return found;
}

TDataSet::TIndexedRowChange TDataSet::BeforeRowChange(uint32_t row, bool shown) const {
  TIndexedRowChange change;
  change.Generation = FGeneration;
  change.StoreVersion = FStore->Version();
  change.Row = row;
  change.WasShown = shown;
  // One entry per index, with 0 as a filler where none is needed, so that AfterRowChange can pair
  // them by position.
  for (const TSearchIndex& x : FSearchIndexes) change.OldHashes.push_back(x.Built && shown ? RowHash(x, row) : 0);
  return change;
}

void TDataSet::AfterRowChange(const TIndexedRowChange& change, bool shown) {
  for (size_t i = 0; i < FSearchIndexes.size() && i < change.OldHashes.size(); ++i) {
    TSearchIndex& x = FSearchIndexes[i];
    // Only an index that was current before the change can be carried over by replacing one entry;
    // for a stale one that would hide the other changes.
    if (x.Store != FStore.get() || x.Generation != change.Generation || x.StoreVersion != change.StoreVersion)
      continue;  // it was stale before: the next search starts it again
    x.Generation = FGeneration;
    x.StoreVersion = FStore->Version();
    if (!x.Built) continue;
    if (change.WasShown) {
      auto [from, to] = x.Entries.equal_range(change.OldHashes[i]);
      // Several rows may share the hash, so the entry is picked by its row number.
      auto at = std::find_if(from, to, [&](const auto& e) { return e.second == change.Row; });
      if (at != to) x.Entries.erase(at);
    }
    // A row that the change hid gets no new entry, since the index lists the rows of the view.
    if (shown) x.Entries.emplace(RowHash(x, change.Row), change.Row);
  }
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckActive("Locate");
  CheckBrowseMode();
  int64_t row = FindRow(keyFields, keyValues, options, "Locate");
  // On a miss the cursor stays where it is, though CheckBrowseMode may already have posted or
  // cancelled a pending edit.
  if (row < 0) return false;
  MoveTo(static_cast<int>(OrderPosition(FView, static_cast<uint32_t>(row))));
  return true;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
  int64_t row = FindRow(keyFields, keyValues, {}, "Lookup");
  if (row < 0) return Null;
  // The found row is read through the override, so the cursor does not move and no scroll events
  // are raised.
  TScopedValue<int64_t> at(FRowOverride, row);
  CalculateFields();
  Variant result = FieldValues(resultFields);
  // The override is lifted before the second calculation, so calculated fields again belong to the
  // current row. The result was read before that.
  FRowOverride = -1;
  CalculateFields();
  return result;
}

bool TDataSet::FindKey(const std::vector<Variant>& keyValues) {
  CheckActive("FindKey");
  CheckBidirectional("FindKey");
  CheckBrowseMode();
  Sync();
  if (FKeys.empty()) Error("FindKey", "No index is active");
  // Fewer values than index fields are allowed: on an index "A;B" the single value 5 finds the
  // first row with A = 5.
  if (keyValues.empty() || keyValues.size() > FKeys.size()) Error("FindKey", "Wrong number of key values");
  std::vector<TOwnedCell> key;
  for (size_t i = 0; i < keyValues.size(); ++i) key.push_back(KeyCell(FieldOfSlot(FKeys[i].Slot), keyValues[i]));
  auto it = std::partition_point(FView.begin(), FView.end(),
                                 [&](uint32_t row) { return CompareRowToKey(row, key, false, nullptr) < 0; });
  if (it == FView.end() || CompareRowToKey(*it, key, false, nullptr) != 0) return false;
  MoveTo(static_cast<int>(it - FView.begin()));
  return true;
}

void TDataSet::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues) {
  CheckActive("SetRange");
  CheckBidirectional("SetRange");
  CheckBrowseMode();
  Sync();
  if (FKeys.empty()) Error("SetRange", "No index is active");
  if (startValues.size() != endValues.size() || startValues.empty() || startValues.size() > FKeys.size())
    Error("SetRange", "Wrong number of range values");
  TRestriction r;
  r.Active = true;
  // The values belong to the leading fields of the index, in its order, and take over its case
  // rule.
  for (size_t i = 0; i < startValues.size(); ++i) {
    TField* f = FieldOfSlot(FKeys[i].Slot);
    r.Slots.push_back(FKeys[i].Slot);
    r.CaseIns.push_back(FKeys[i].CaseIns);
    r.Low.push_back(KeyCell(f, startValues[i]));
    r.High.push_back(KeyCell(f, endValues[i]));
  }
  // The two ends bound a block of the index only when they are equal.
  r.OnIndex = r == TRestriction{true, false, false, r.Slots, r.CaseIns, r.High, r.High};
  // The range is stored before the view is rebuilt, since RestrictionBounds and RowVisible read it
  // from there.
  FRange = std::move(r);
  RebuildView(-1);
  GoFirstAfterChange();
}

void TDataSet::CancelRange() {
  CheckActive("CancelRange");
  CheckBrowseMode();
  if (!FRange.Active) return;
  FRange.Active = false;
  RebuildView(-1);
  GoFirstAfterChange();
}

// ---------------------------------------------------------------------------
// Master / detail

void TDataSet::DetachMaster() {
  // The source keeps a list of its detail data sets, so this one must leave it before the pointer
  // is dropped.
  if (FMasterSource) std::erase(FMasterSource->FDetails, this);
  FMasterSource = nullptr;
}

void TDataSet::SetMasterSource(TDataSource* source) {
  if (source == FMasterSource) return;
  if (source && source->DataSet() == this) Error("SetMasterSource", "Circular data link");
  DetachMaster();
  FMasterSource = source;
  if (source) source->FDetails.push_back(this);
  MasterChanged();
}

void TDataSet::SetMasterFields(const std::string& fields) {
  FMasterFields = fields;
  MasterChanged();
}

void TDataSet::UpdateMasterRestriction() {
  FMaster = TRestriction();
  TDataSet* master = FMasterSource ? FMasterSource->DataSet() : nullptr;
  if (!master || !master->Active() || Trim(FMasterFields).empty()) return;
  std::vector<TField*> masterFields = master->FieldList(FMasterFields, "SetMasterFields");
  const bool onIndex = masterFields.size() <= FKeys.size();
  std::vector<TField*> detailFields;
  if (onIndex) {
    // With enough index fields the link goes by position: the first master field meets the first
    // index field, whatever their names. Otherwise the detail must have fields of the same names.
    for (size_t i = 0; i < masterFields.size(); ++i) detailFields.push_back(FieldOfSlot(FKeys[i].Slot));
  } else {
    detailFields = FieldList(FMasterFields, "SetMasterFields");
  }
  FMaster.Active = true;
  FMaster.OnIndex = onIndex;
  // An open master without rows shows no detail rows, unlike a closed or missing master, which
  // puts no limit on them.
  FMaster.None = master->IsEmpty();
  for (size_t i = 0; i < masterFields.size(); ++i) {
    if (detailFields[i]->FFieldKind != fkData)
      Error("SetMasterFields", detailFields[i]->Describe() + " cannot link to a master");
    FMaster.Slots.push_back(detailFields[i]->FSlot);
    FMaster.CaseIns.push_back(onIndex && FKeys[i].CaseIns);
    TOwnedCell v = KeyCell(detailFields[i], masterFields[i]->Value());
    // Low and High get the same value, so the restriction is an equality and, on the index, one
    // unbroken block of rows.
    FMaster.Low.push_back(v);
    FMaster.High.push_back(v);
  }
}

void TDataSet::MasterChanged() {
  if (!Active() || FUnidirectional) return;
  // A pending detail edit is settled while the old master values still apply.
  CheckBrowseMode();
  TRestriction old = FMaster;
  UpdateMasterRestriction();
  // With unchanged key values the detail keeps its view and cursor, so editing other fields of the
  // master does not send it back to its first row.
  if (FMaster == old) return;
  RebuildView(-1);
  GoFirstAfterChange();
}

// ---------------------------------------------------------------------------
// Aggregates

std::pair<size_t, size_t> TDataSet::GroupBounds(int level) const {
  // Level 0, no index or no current row makes the whole view one group.
  if (level <= 0 || FKeys.empty() || !HasCurrent()) return {0, FView.size()};
  level = std::min<int>(level, static_cast<int>(FKeys.size()));
  std::vector<TOwnedCell> key;
  // The current row's first `level` keys define the group. On an index "A;B", level 1 spans the
  // rows sharing its A and level 2 those sharing A and B; a higher level is cut to 2.
  for (int i = 0; i < level; ++i) key.emplace_back(FStore->Get(FKeys[i].Slot, FView[FPos]));
  auto lo = std::partition_point(FView.begin(), FView.end(),
                                 [&](uint32_t row) { return CompareRowToKey(row, key, false, nullptr) < 0; });
  auto hi = std::partition_point(lo, FView.end(),
                                 [&](uint32_t row) { return CompareRowToKey(row, key, false, nullptr) <= 0; });
  return {static_cast<size_t>(lo - FView.begin()), static_cast<size_t>(hi - FView.begin())};
}

Variant TDataSet::AggregateValue(const TAggregate& agg) const {
  if (!Active() || !FAggregatesActive || !agg.Active || FUnidirectional) return Null;
  // An aggregate tied to an index has a value only while that index is the one in use.
  if (!agg.IndexName.empty() && !SameText(agg.IndexName, FIndexName)) return Null;
  Sync();
  if (!agg.FParsed) {
    // Parsed at first use and kept in the aggregate; the slots are fixed at that point.
    try {
      agg.FParsed = zkdb::TAggregateExpr::Parse(agg.Expression(), [this](std::string_view name) {
        TField* f = FFields.FindField(name);
        if (!f || f->FFieldKind != fkData) throw EDatabaseError("Field '" + std::string(name) + "' not found");
        return zkdb::TFieldRef{f->FSlot, f->StorageKind(), false, false};
      });
    } catch (const Exception& e) {
      Error("Aggregates", "Cannot use the aggregate \"" + agg.Expression() + "\": " + e.Message());
    }
  }
  auto [lo, hi] = GroupBounds(agg.GroupingLevel);
  // A new generation means the view changed, so cached results are discarded together.
  if (agg.FCacheGeneration != FGeneration) {
    agg.FCache.clear();
    agg.FCacheGeneration = FGeneration;
  }
  // The group's first position serves as the key, so rows of one group share one result. The total
  // over the view uses -1, which no position can equal.
  const int cacheKey = agg.GroupingLevel <= 0 ? -1 : static_cast<int>(lo);
  if (auto it = agg.FCache.find(cacheKey); it != agg.FCache.end()) return it->second;
  const zkdb::TRecordStore& st = *FStore;
  // The callbacks below assign the override directly for each row; this puts the old value back at
  // the end, even if the evaluation raises.
  TScopedValue<int64_t> restore(FRowOverride, -1);
  Variant v = agg.FParsed->Evaluate(
      [&](const std::function<void()>& visit) {
        for (size_t i = lo; i < hi; ++i) {
          FRowOverride = FView[i];
          visit();
        }
      },
      [&](int slot) { return st.Get(slot, static_cast<uint32_t>(FRowOverride)); });
  agg.FCache[cacheKey] = v;
  return v;
}

// ---------------------------------------------------------------------------
// Provider rows and data packets

void TDataSet::TRowWriter::Put(int def, const TCell& cell) {
  if (def < 0 || def >= Count()) throw EDatabaseError("TDataSet.TRowWriter: no field definition " + std::to_string(def));
  // A column of -1 has no data field, and the value is dropped without an error.
  if (FColumns[def] >= 0) FStore->Set(FColumns[def], FRow, cell);
}

void TDataSet::TRowWriter::SetString(int def, std::string_view v) {
  TField* f = def >= 0 && def < Count() ? FFields[def] : nullptr;
  // A text longer than its field goes through the field's own conversion; one that fits is stored
  // without that detour.
  if (f && f->Size() > 0 && static_cast<int>(v.size()) > f->Size() &&
      (f->DataType() == ftString || f->DataType() == ftFixedChar || f->DataType() == ftWideString)) {
    TOwnedCell c = f->ToCell(Variant(v));
    Put(def, c.View());
    return;
  }
  Put(def, TCell::OfStr(v));
}

void TDataSet::TRowWriter::SetValue(int def, const Variant& v) {
  TField* f = def >= 0 && def < Count() ? FFields[def] : nullptr;
  if (!f) return Put(def, TCell{});
  // Texts for text fields take the short way through SetString; other values are converted by the
  // field.
  if (const std::string* s = v.IfStr(); s && f->StorageKind() == TStorageKind::Str) return SetString(def, *s);
  TOwnedCell c = f->ToCell(v);
  Put(def, c.View());
}

void TDataSet::TRowWriter::SetInteger(int def, int64_t v) {
  TField* f = def >= 0 && def < Count() ? FFields[def] : nullptr;
  if (!f) return Put(def, TCell{});
  switch (f->StorageKind()) {
    // Booleans are brought to 0 or 1, so a provider's 5 is stored as 1 and compares equal to other
    // true values.
    case TStorageKind::Int: return Put(def, TCell::OfInt(f->DataType() == ftBoolean ? (v != 0) : v));
    case TStorageKind::Float: return Put(def, TCell::OfFloat(static_cast<double>(v)));
    default:
      // Other kinds get the smallest fitting variant type and the general conversion: 7 goes as
      // int, 3000000000 as long long.
      return SetValue(def, v >= INT32_MIN && v <= INT32_MAX ? Variant(static_cast<int>(v)) : Variant(static_cast<long long>(v)));
  }
}

void TDataSet::TRowWriter::SetNumber(int def, double v, bool date) {
  TField* f = def >= 0 && def < Count() ? FFields[def] : nullptr;
  if (!f) return Put(def, TCell{});
  if (f->StorageKind() == TStorageKind::Float) return Put(def, TCell::OfFloat(v));
  // The date flag matters only here, where the field has to convert the value; a floating-point
  // column stores the bare number either way.
  SetValue(def, date ? Variant(TDateTime(v)) : Variant(v));
}

void TDataSet::TRowWriter::SetText(int def, std::string_view v) {
  TField* f = def >= 0 && def < Count() ? FFields[def] : nullptr;
  if (!f) return Put(def, TCell{});
  if (f->StorageKind() == TStorageKind::Str) return SetString(def, v);
  SetValue(def, Variant(v));
}

void TDataSet::ShareStore(TDataSet& source) {
  source.CheckActive("CloneCursor");
  if (source.FUnidirectional) source.CheckBidirectional("CloneCursor");
  // The source is checked before this data set is closed, so a refused call leaves it open.
  Close();
  FFieldDefs.Clear();
  for (TField* f : source.FFields)
    if (f->FFieldKind == fkData) {
      TFieldDef& d = FFieldDefs.Add(f->FieldName(), f->DataType(), f->StorageKind() == TStorageKind::Str ? f->Size() : 0);
      d.Required = f->Required;
    }
  PrepareFields();
  AssignSlots();
  for (TField* f : FFields)
    if (f->FFieldKind == fkData && !SameText(f->FieldName(), FFieldDefs.Items(f->FSlot).Name))
      Error("CloneCursor", "The fields differ from those of " + source.Name());
  // Both cursors now use one store, each with its own order, filter and position. Changes by one
  // reach the other through the version check in Sync.
  FStore = source.FStore;
  FStoreFromCursor = false;
  Open();
}

TDataSet::TDataPacket TDataSet::CopyData() const {
  CheckActive("Data");
  CheckBidirectional("Data");
  Sync();
  TDataPacket p;
  for (TField* f : FFields)
    if (f->FFieldKind == fkData)
      p.Defs.push_back({f->FieldName(), f->DataType(), f->StorageKind() == TStorageKind::Str ? f->Size() : 0,
                        f->Required, 0});
  // Just the rows of the view are copied, so a filter, range or master link also limits the
  // packet.
  p.Store = FStore->Copy(FView);
  return p;
}

void TDataSet::LoadData(const TDataPacket& packet) {
  Close();
  FFieldDefs.Clear();
  for (const TFieldDef& d : packet.Defs) FFieldDefs.Add(d.Name, d.DataType, d.Size, d.Required);
  PrepareFields();
  AssignSlots();
  // Persistent fields may show a subset of the packet's columns, in their own order.
  std::vector<int> source;
  // The packet's store can be used directly only if the data fields match its columns in number
  // and order.
  bool same = FDataFieldCount == static_cast<int>(packet.Defs.size());
  for (TField* f : FFields) {
    if (f->FFieldKind != fkData) continue;
    // For packet columns A, B, C and fields C, A this gives 2, 0: where each slot has to read
    // from.
    source.push_back(FFieldDefs.IndexOf(f->FieldName()));
    same = same && source.back() == f->FSlot;
  }
  if (same) {
    FStore = packet.Store;
  } else {
    NewStore();
    for (uint32_t r = 0; r < packet.Store->RowCount(); ++r) {
      // Keeping the rank preserves the packet's natural order in the new store.
      uint32_t to = FStore->AddRow(packet.Store->Rank(r));
      for (int c = 0; c < FDataFieldCount; ++c) FStore->Set(c, to, packet.Store->Get(source[c], r));
    }
  }
  FStoreFromCursor = false;
  Open();
}

void TDataSet::ClearRows() {
  CheckActive("EmptyDataSet");
  CheckBidirectional("EmptyDataSet");
  // The edit is cancelled rather than posted, as its row is about to be removed anyway.
  if (FState == dsEdit || FState == dsInsert) Cancel();
  FStore->Clear();
  // The rows are cleared here by hand, so the new version is noted as known and Sync has nothing
  // to rebuild.
  FSyncedVersion = FStore->Version();
  FOrder.clear();
  FView.clear();
  ViewChanged();
  GoFirstAfterChange();
}
