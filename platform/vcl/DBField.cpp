// Fields, field and index definitions, aggregates' declarations.
#include <cmath>

#include "DB.h"
#include "SysUtils.h"

using zkdb::TCell;
using zkdb::TOwnedCell;
using zkdb::TStorageKind;

namespace {

// Memo types are stored as text too but are left out here, so AssignCell never cuts them and
// CreateFieldOfType gives them no default size.
bool IsStringType(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftWideString;
}

// All three types are stored as plain Float cells. A cell alone cannot tell a date from a number,
// so the conversions below ask here first.
bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

// The cell's kind follows the variant's own type, because an aggregate's result is not tied to one
// storage kind. Ordinals are taken out first, as Int, so a 64-bit integer never passes through a
// double, which is exact only up to 2^53.
TOwnedCell CellOfVariant(const Variant& v) {
  if (v.IsEmptyOrNull()) return TOwnedCell();
  if (v.IsOrdinal() || v.VarType() == varBoolean) return TOwnedCell(TCell::OfInt(v.AsInt64()));
  if (v.IsNumeric() || v.VarType() == varDate) return TOwnedCell(TCell::OfFloat(v.AsDouble()));
  TOwnedCell c;
  c.Null = false;
  c.Kind = TStorageKind::Str;
  c.S = v.AsString();
  return c;
}

}  // namespace

// The table is indexed by the enumerator's value: its order must follow TFieldType, and a new type
// needs its name at the matching place.
std::string FieldTypeName(TFieldType type) {
  static const char* names[] = {"Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float",
                                "Currency", "BCD", "Date", "Time", "DateTime", "Blob", "Memo",
                                "FixedChar", "WideString", "Largeint", "FMTBcd", "WideMemo", "Aggregate"};
  return names[type];
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner, TFieldType type, int size)
    : TComponent(owner), FDataType(type), FSize(size) {}

// Closing must come before SetDataSet(nullptr), which raises for a field of an open data set. An
// aggregate field has already detached itself in its own destructor and returns at the first line.
TField::~TField() {
  if (!FDataSet) return;
  // A data set cannot stay open without one of its fields.
  if (FDataSet->Active()) {
    try {
      FDataSet->Close();
    } catch (...) {  // a destructor raises nothing; the data set is closed anyway
    }
    // Close may have been cut short by an exception. The state is then forced, because SetDataSet
    // below would raise for a data set that still counts as active, and an exception leaving a
    // destructor ends the program.
    FDataSet->FState = dsInactive;
  }
  SetDataSet(nullptr);
}

std::string TField::Describe() const { return "Field '" + FFieldName + "'"; }

void TField::SetFieldName(const std::string& name) {
  if (FDataSet && FDataSet->Active())
    FDataSet->Error("SetFieldName", "Cannot perform this operation on an open data set");
  FFieldName = name;
  if (FDataSet) {
    // FindField's map is keyed by name, so the lists must hear of a rename. Both are told,
    // whichever of them holds the field.
    FDataSet->FFields.Changed();
    FDataSet->FAggFields.Changed();
  }
}

// Set the kind before the field joins a data set: SetDataSet chooses the list from it, and nothing
// is moved between the lists here.
void TField::SetFieldKind(TFieldKind kind) {
  if (FDataSet && FDataSet->Active())
    FDataSet->Error("SetFieldKind", "Cannot perform this operation on an open data set");
  FFieldKind = kind;
  if (FDataSet) {
    FDataSet->FFields.Changed();
    FDataSet->FAggFields.Changed();
  }
}

void TField::SetSize(int size) {
  if (FDataSet && FDataSet->Active())
    FDataSet->Error("SetSize", "Cannot perform this operation on an open data set");
  FSize = size;
}

// Aggregate fields are numbered apart from the others, so an ordinary field and an aggregate field
// can both have index 0. A field without a data set gives -1.
int TField::Index() const {
  if (!FDataSet) return -1;
  const auto& list = FFieldKind == fkAggregate ? FDataSet->FAggFields.FList : FDataSet->FFields.FList;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return -1;
}

// Moves the field to another data set, or only detaches it when given null. Both sides are checked
// before either list changes, so a refusal leaves the field where it was. Aggregate fields may
// move while a data set is open because they occupy no slot in its records.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  for (TDataSet* ds : {FDataSet, dataSet})
    if (ds && ds->Active() && FFieldKind != fkAggregate)
      ds->Error("SetDataSet", "Cannot perform this operation on an open data set");
  if (FDataSet) {
    auto& list = FFieldKind == fkAggregate ? FDataSet->FAggFields.FList : FDataSet->FFields.FList;
    std::erase(list, this);
    FDataSet->FFields.Changed();
    FDataSet->FAggFields.Changed();
  }
  FDataSet = dataSet;
  // The slot number was valid only for the old data set. With -1, ReadCell answers null until a
  // new slot is assigned.
  FSlot = -1;
  if (dataSet) {
    (FFieldKind == fkAggregate ? dataSet->FAggFields : dataSet->FFields).FList.push_back(this);
    dataSet->FFields.Changed();
    dataSet->FAggFields.Changed();
  }
  // The aggregate evaluates against its own data set pointer, which has to follow the field's.
  // When this runs from ~TField the cast gives null, as the derived part is already destroyed.
  if (auto* agg = dynamic_cast<TAggregateField*>(this)) agg->FAggregate->FDataSet = dataSet;
}

// Everything not listed is a Float, which includes dates, currency and both BCD types, so their
// values are held with the precision of a double.
TStorageKind TField::StorageKind() const {
  switch (FDataType) {
    case ftString: case ftFixedChar: case ftWideString: case ftBlob: case ftMemo: case ftWideMemo:
      return TStorageKind::Str;
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftLargeint:
      return TStorageKind::Int;
    default:
      return TStorageKind::Float;
  }
}

TCell TField::ReadCell() const {
  // The result is parked in a member because the returned cell only views it. A later read of the
  // same field replaces what an earlier read returned.
  if (FFieldKind == fkAggregate) {
    FAggValue = CellOfVariant(FromCell(TCell{}));  // an aggregate field computes its value there
    return FAggValue.View();
  }
  // A field that is detached, belongs to a closed data set or has no slot reads as null instead of
  // raising.
  if (!FDataSet || !FDataSet->Active() || FSlot < 0) return TCell{};
  FDataSet->Sync();
  return FDataSet->ReadSlot(FSlot);
}

bool TField::IsNull() const { return ReadCell().Null; }

Variant TField::Value() const { return FromCell(ReadCell()); }

void TField::SetValue(const Variant& value) {
  if (!FDataSet) throw EDatabaseError(ClassName() + ".SetValue: " + Describe() + " has no data set");
  FDataSet->WriteField(this, value);
}

std::string TField::AsString() const { return CellText(ReadCell(), false); }

void TField::SetAsString(const std::string& value) {
  // An empty text clears a field that holds no text.
  if (value.empty() && StorageKind() != TStorageKind::Str) SetValue(Null);
  else SetValue(Variant(value));
}

int64_t TField::AsLargeInt() const {
  TCell c = ReadCell();
  if (c.Null) return 0;
  switch (c.Kind) {
    case TStorageKind::Int: return c.I;
    case TStorageKind::Float: return std::llround(c.F);
    default: return StrToInt64(Trim(c.S));
  }
}

// Narrows without a range check: 4294967297 (2^32 + 1) comes back as 1. Use AsLargeInt where
// values may exceed 32 bits.
int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

// Null gives 0 here, False in AsBoolean and the zero date in AsDateTime, so only IsNull or Value
// tells an empty field from a stored zero.
double TField::AsFloat() const {
  TCell c = ReadCell();
  if (c.Null) return 0;
  if (c.Kind == TStorageKind::Str) return StrToFloat(Trim(c.S));
  return c.AsDouble();
}

bool TField::AsBoolean() const {
  TCell c = ReadCell();
  if (c.Null) return false;
  if (c.Kind == TStorageKind::Str) return StrToBool(Trim(c.S));
  return c.AsDouble() != 0;
}

TDateTime TField::AsDateTime() const {
  TCell c = ReadCell();
  if (c.Null) return TDateTime(0);
  if (c.Kind == TStorageKind::Str) return StrToDateTime(Trim(c.S));
  return TDateTime(c.AsDouble());
}

std::string TField::DisplayText() const { return CellText(ReadCell(), true); }

TOwnedCell TField::ToCell(const Variant& value) const {
  TOwnedCell c;
  AssignCell(value, c);
  return c;
}

// Converts to the field's storage kind inside an existing cell, so a caller that reuses one cell
// also reuses its string buffer. The members that the kind does not use are reset, leaving nothing
// of an earlier value behind.
void TField::AssignCell(const Variant& value, TOwnedCell& c) const {
  if (value.IsEmptyOrNull()) {
    c.Assign(TCell{});
    return;
  }
  // A value that does not convert raises before the cell changes.
  const TStorageKind kind = StorageKind();
  switch (kind) {
    case TStorageKind::Str:
      // A text variant is copied straight into the cell, without a temporary string. FSize counts
      // characters while size() counts bytes; a UTF-8 text never has more characters than bytes,
      // so the cheap byte test spares most texts the count. With FSize 5, "héllo" has 6 bytes but
      // 5 characters and is kept whole.
      if (const std::string* s = value.IfStr()) c.S.assign(*s);
      else c.S = value.AsString();
      // Text longer than the field is cut silently, as the class library does.
      if (IsStringType(FDataType) && FSize > 0 && static_cast<int>(c.S.size()) > FSize && Utf8Length(c.S) > FSize)
        c.S = Utf8Copy(c.S, 0, FSize);
      c.I = 0;
      c.F = 0;
      break;
    case TStorageKind::Int: {
      // Booleans are normalised to 1 or 0, so two true values are always stored alike.
      const int64_t i = FDataType == ftBoolean ? (value.AsBoolean() ? 1 : 0) : value.AsInt64();
      c.I = i;
      c.F = 0;
      c.S.clear();
      break;
    }
    case TStorageKind::Float: {
      const double f = IsDateType(FDataType) ? value.AsDateTime().Value : value.AsDouble();
      c.F = f;
      c.I = 0;
      c.S.clear();
      break;
    }
  }
  c.Null = false;
  c.Kind = kind;
}

// Gives back the type that storage dropped: an Int cell becomes a Boolean, 64-bit, Smallint or
// plain int variant according to FDataType, and a Float cell a date, a currency or a double.
// ftFMTBcd has no case of its own and comes back as a double.
Variant TField::FromCell(const TCell& c) const {
  if (c.Null) return Null;
  switch (c.Kind) {
    case TStorageKind::Str: return Variant(c.S);
    case TStorageKind::Int:
      if (FDataType == ftBoolean) return Variant(c.I != 0);
      if (FDataType == ftLargeint) return Variant(static_cast<long long>(c.I));
      if (FDataType == ftSmallint) return Variant::OfType(varSmallint, c.I);
      return Variant(static_cast<int>(c.I));
    case TStorageKind::Float:
      if (IsDateType(FDataType)) return Variant(TDateTime(c.F));
      if (FDataType == ftCurrency || FDataType == ftBCD) return Variant::OfType(varCurrency, c.F);
      return Variant(c.F);
  }
  return Null;
}

// AsString passes display as false and gets the plain value; DisplayText passes true and gets
// DisplayFormat applied to numbers and dates. Text and Boolean cells ignore the format. With the
// format "0.00", a Float of 3.5 displays as 3.50 while AsString still gives 3.5. Null is an empty
// text in both.
std::string TField::CellText(const TCell& c, bool display) const {
  if (c.Null) return {};
  const bool formatted = display && !DisplayFormat.empty();
  switch (c.Kind) {
    case TStorageKind::Str:
      return std::string(c.S);
    case TStorageKind::Int:
      if (FDataType == ftBoolean) return c.I ? "True" : "False";
      return formatted ? FormatFloat(DisplayFormat, static_cast<double>(c.I)) : IntToStr(c.I);
    case TStorageKind::Float:
      if (IsDateType(FDataType)) {
        if (formatted) return FormatDateTime(DisplayFormat, TDateTime(c.F));
        if (FDataType == ftDate) return DateToStr(TDateTime(c.F));
        if (FDataType == ftTime) return TimeToStr(TDateTime(c.F));
        return DateTimeToStr(TDateTime(c.F));
      }
      if (formatted) return FormatFloat(DisplayFormat, c.F);
      if (display && FDataType == ftCurrency)
        return FloatToStrF(c.F, TFloatFormat::ffCurrency, 15, FormatSettings().CurrencyDecimals);
      return FloatToStr(c.F);
  }
  return {};
}

// ---------------------------------------------------------------------------
// TAggregateField

TAggregateField::TAggregateField(TComponent* owner)
    : TField(owner, ftAggregate, 0), FAggregate(std::make_unique<TAggregate>(nullptr)) {
  // The kind is set before any data set is attached, so SetDataSet files the field under
  // FAggFields and hands the data set on to the aggregate.
  SetFieldKind(fkAggregate);
}

TAggregateField::~TAggregateField() {
  // Detaching has to happen here, while the object is still a TAggregateField and FAggregate still
  // exists. It also leaves ~TField without a data set to close.
  if (DataSet()) SetDataSet(nullptr);  // aggregate fields hold no slot; the data set may stay open
}

std::string TAggregateField::Expression() const { return FAggregate->Expression(); }
void TAggregateField::SetExpression(const std::string& value) { FAggregate->SetExpression(value); }
int TAggregateField::GroupingLevel() const { return FAggregate->GroupingLevel; }
void TAggregateField::SetGroupingLevel(int value) { FAggregate->GroupingLevel = value; }
std::string TAggregateField::IndexName() const { return FAggregate->IndexName; }
void TAggregateField::SetIndexName(const std::string& value) { FAggregate->IndexName = value; }
bool TAggregateField::Active() const { return FAggregate->Active; }
void TAggregateField::SetActive(bool value) { FAggregate->Active = value; }

// The cell is ignored, which lets ReadCell pass an empty one just to reach this override. Value
// also ends here, so it returns the aggregate's own variant and not one rebuilt from a cell.
Variant TAggregateField::FromCell(const TCell&) const { return FAggregate->Value(); }

// ftUnknown and ftAggregate have no case here and raise. Some types share a class: ftWord is made
// as an integer field and ftWideMemo as a memo.
TField* CreateFieldOfType(TComponent* owner, TFieldType type, int size) {
  TField* f = nullptr;
  switch (type) {
    case ftString: f = new TStringField(owner); break;
    case ftFixedChar: {
      auto* s = new TStringField(owner);
      s->SetFixedChar(true);
      f = s;
      break;
    }
    case ftWideString: f = new TWideStringField(owner); break;
    case ftSmallint: f = new TSmallintField(owner); break;
    case ftInteger: case ftWord: f = new TIntegerField(owner); break;
    case ftLargeint: f = new TLargeintField(owner); break;
    case ftBoolean: f = new TBooleanField(owner); break;
    case ftFloat: f = new TFloatField(owner); break;
    case ftCurrency: f = new TCurrencyField(owner); break;
    case ftBCD: f = new TBCDField(owner); break;
    case ftFMTBcd: f = new TFMTBCDField(owner); break;
    case ftDate: f = new TDateField(owner); break;
    case ftTime: f = new TTimeField(owner); break;
    case ftDateTime: f = new TDateTimeField(owner); break;
    case ftMemo: case ftWideMemo: f = new TMemoField(owner); break;
    case ftBlob: f = new TBlobField(owner); break;
    default: throw EDatabaseError("CreateFieldOfType: no field class for type " + FieldTypeName(type));
  }
  // String types always get a positive size, because AssignCell takes a size of 0 as no limit. A
  // size of 0 thus becomes 20 for ftString but leaves ftMemo untouched.
  if (size > 0 || IsStringType(type)) f->SetSize(size > 0 ? size : 20);
  return f;
}

// ---------------------------------------------------------------------------
// TFields

TField* TFields::Fields(int index) const {
  if (index < 0 || index >= Count())
    throw EDatabaseError("TFields.Fields: List index out of bounds (" + std::to_string(index) + ")");
  return FList[index];
}

TField* TFields::FindField(std::string_view name) const {
  if (FList.size() < 8) {  // a short list is scanned faster than hashed
    for (TField* f : FList)
      if (f->FieldName() == name || SameText(f->FieldName(), name)) return f;
    return nullptr;
  }
  // The map holds every name folded (the first name wins) and, beside it,
  // each winner's own spelling: a name asked as the field spells it, the
  // usual case, is found without folding it.
  if (!FIndexValid) {
    // The map is rebuilt whole at the first lookup after a change, so adding many fields in a row
    // costs one rebuild, not one per field.
    FIndex.clear();
    for (TField* f : FList) FIndex.emplace(AnsiLowerCase(f->FieldName()), f);
    // Only winners add their own spelling. With "ID" listed before "Id", a search for "Id" misses
    // here, is folded to "id" and finds the first field, the same answer as the short scan gives.
    for (TField* f : FList)
      if (FIndex.find(AnsiLowerCase(f->FieldName()))->second == f) FIndex.emplace(f->FieldName(), f);
    FIndexValid = true;
  }
  if (auto it = FIndex.find(name); it != FIndex.end()) return it->second;
  auto it = FIndex.find(AnsiLowerCase(name));
  return it == FIndex.end() ? nullptr : it->second;
}

// Raises instead of returning null; use FindField where a missing field is a normal case.
TField* TFields::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (!f) FDataSet->Error("FieldByName", "Field '" + std::string(name) + "' not found");
  return f;
}

void TFields::Clear() {
  // Checked first because deleting a field of an open data set would close that data set (see
  // ~TField).
  if (FDataSet->Active()) FDataSet->Error("Fields.Clear", "Cannot perform this operation on an open data set");
  while (!FList.empty()) delete FList.back();  // a field leaves the list as it is freed
}

// Only detaches the field; it is not freed and can join another data set later.
void TFields::Remove(TField* field) { field->SetDataSet(nullptr); }

// ---------------------------------------------------------------------------
// Definitions

TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const {
  TField* f = CreateFieldOfType(owner, DataType, Size);
  f->SetFieldName(Name);
  f->Required = Required;
  if (auto* bcd = dynamic_cast<TBCDField*>(f); bcd && Precision > 0) bcd->Precision = Precision;
  // Joining comes last, so the data set's list receives a field that already has its name, size
  // and precision.
  f->SetDataSet(dataSet);
  return f;
}

TFieldDef& TFieldDefs::Items(int index) {
  if (index < 0 || index >= Count())
    throw EDatabaseError("TFieldDefs.Items: List index out of bounds (" + std::to_string(index) + ")");
  return FItems[index];
}

// Shares the range check of the other overload, which modifies nothing, so casting const away has
// no effect on the list.
const TFieldDef& TFieldDefs::Items(int index) const { return const_cast<TFieldDefs*>(this)->Items(index); }

// Names are compared in any case, so adding "id" after "ID" raises. The definitions are held by
// value, unlike those in TIndexDefs: do not rely on a returned reference after a further Add.
TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
  if (IndexOf(name) >= 0) throw EDatabaseError("TFieldDefs.Add: Duplicate field name '" + name + "'");
  TFieldDef& d = FItems.emplace_back();
  d.Name = name;
  d.DataType = type;
  d.Size = size;
  d.Required = required;
  return d;
}

int TFieldDefs::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// Raises when the name is unknown, so the result is never null; IndexOf is the test that does not
// raise.
TFieldDef* TFieldDefs::Find(const std::string& name) {
  int i = IndexOf(name);
  if (i < 0) throw EDatabaseError("TFieldDefs.Find: Field '" + name + "' not found");
  return &FItems[i];
}

TIndexDef& TIndexDefs::Items(int index) {
  if (index < 0 || index >= Count())
    throw EDatabaseError("TIndexDefs.Items: List index out of bounds (" + std::to_string(index) + ")");
  return *FItems[index];
}

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
  // The name is checked before AddIndexDef, so a refused duplicate leaves no unnamed entry behind.
  if (IndexOf(name) >= 0) FDataSet->Error("IndexDefs.Add", "Index '" + name + "' already exists");
  TIndexDef& d = AddIndexDef();
  d.Name = name;
  d.Fields = fields;
  d.Options = options;
  return d;
}

int TIndexDefs::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

TIndexDef* TIndexDefs::Find(const std::string& name) {
  int i = IndexOf(name);
  if (i < 0) FDataSet->Error("IndexDefs.Find", "Index '" + name + "' not found");
  return FItems[i].get();
}

void TIndexDefs::Clear() {
  // Clearing is refused only while the data set is open under a named index; otherwise the
  // definitions can go even when it is open.
  if (FDataSet->Active() && !FDataSet->IndexName().empty())
    FDataSet->Error("IndexDefs.Clear", "Index '" + FDataSet->IndexName() + "' is in use");
  FItems.clear();
}

// ---------------------------------------------------------------------------
// Aggregates

void TAggregate::SetExpression(const std::string& value) {
  FExpression = value;
  // The parsed form and the cached results belong to the old text and must go with it. Nothing is
  // parsed here, so this setter accepts a malformed expression.
  FParsed.reset();
  FCache.clear();
}

// An aggregate without an index name counts under any order of the data set. One that names an
// index counts only while that index is the current one.
bool TAggregate::InUse() const {
  return FDataSet && FDataSet->Active() && FDataSet->AggregatesActive() && Active &&
         (IndexName.empty() || SameText(IndexName, FDataSet->IndexName()));
}

Variant TAggregate::Value() const { return FDataSet ? FDataSet->AggregateValue(*this) : Null; }

TAggregate& TAggregates::Items(int index) {
  if (index < 0 || index >= Count())
    throw EDatabaseError("TAggregates.Items: List index out of bounds (" + std::to_string(index) + ")");
  return *FItems[index];
}

// Each aggregate is allocated on its own, so a returned reference stays valid when the list grows.
TAggregate& TAggregates::Add() { return *FItems.emplace_back(std::make_unique<TAggregate>(FDataSet)); }

// Unlike Find of the field and index definitions, this returns null when nothing matches.
TAggregate* TAggregates::Find(const std::string& name) const {
  for (const auto& a : FItems)
    if (SameText(a->AggregateName, name)) return a.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::~TDataSource() {
  // Loops over a copy, since detaching a detail may change FDetails during the loop.
  for (TDataSet* detail : std::vector<TDataSet*>(FDetails)) detail->SetMasterSource(nullptr);
  if (FDataSet) std::erase(FDataSet->FDataSources, this);  // quietly: the handlers may be gone
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  if (FDataSet) std::erase(FDataSet->FDataSources, this);
  FDataSet = dataSet;
  if (dataSet) dataSet->FDataSources.push_back(this);
  // A null field means that the change is not limited to one field. It is sent for a null data set
  // too, so handlers and details learn that the data is gone.
  DataChanged(nullptr);
}

TDataSetState TDataSource::State() const { return FDataSet ? FDataSet->State() : dsInactive; }

// The handler runs before the details follow, and the list is copied after it, so details that the
// handler links or unlinks are taken into account. A disabled source drops the notice for both and
// does not queue it.
void TDataSource::DataChanged(TField* field) {
  if (!Enabled) return;
  if (OnDataChange) OnDataChange(this, field);
  for (TDataSet* detail : std::vector<TDataSet*>(FDetails)) detail->MasterChanged();
}

void TDataSource::StateChanged() {
  if (!Enabled) return;
  if (OnStateChange) OnStateChange(this);
  // Details hear of state changes too, because opening or closing the master decides whether there
  // is a row to follow.
  for (TDataSet* detail : std::vector<TDataSet*>(FDetails)) detail->MasterChanged();
}
