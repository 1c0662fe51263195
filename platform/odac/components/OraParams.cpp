/*
 * Holds the values that go into a statement: parameters carrying a type and a bound flag, and
 * macros carrying SQL text. Both lists own their items and find them by name through the same two
 * templates. When the SQL text changes, Rebuild matches the list to the new names and moves
 * surviving items over, so their values and addresses stay, while pointers to dropped items become
 * invalid.
 */
#include "OraParams.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

template <class T>
T* FindByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
  // The first match wins; Add does not check names, so a later duplicate is reachable only by
  // index.
  for (const auto& item : items)
    if (SameText(item->Name(), name)) return item.get();
  return nullptr;
}

// Keeps the items named in `names` (in that order), making the missing ones.
template <class T>
void RebuildByNames(std::vector<std::unique_ptr<T>>& items, const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<T>> rebuilt;
  for (const std::string& name : names) {
    // Items already moved out are null, hence the test of p; a name repeated in `names` therefore
    // gets a new item the second time.
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p && SameText(p->Name(), name); });
    rebuilt.push_back(it != items.end() ? std::move(*it) : std::make_unique<T>(name));
  }
  items = std::move(rebuilt);
}

}  // namespace

// ---------------------------------------------------------------------------
// TOraParam

void TOraParam::SetValue(const Variant& value) {
  // An empty Variant is stored as Null, and even Null counts as bound, so Clear leaves the
  // parameter bound.
  FValue = value.IsEmpty() ? Variant::Null() : value;
  FBound = true;
}

void TOraParam::SetTyped(const Variant& value, TFieldType type) {
  // Only the first type sticks: SetAsInteger on an ftString parameter stores the number but leaves
  // the type ftString. SetAsBlob, in contrast, replaces the type.
  if (FDataType == ftUnknown) FDataType = type;
  SetValue(value);
}

void TOraParam::SetAsBlob(const std::string& bytes) {
  FDataType = ftBlob;
  SetValue(Variant(bytes));
}

std::string TOraParam::AsString() const { return IsNull() ? std::string() : FValue.AsString(); }
int TOraParam::AsInteger() const { return IsNull() ? 0 : FValue.AsInteger(); }
double TOraParam::AsFloat() const { return IsNull() ? 0.0 : FValue.AsDouble(); }
TDateTime TOraParam::AsDateTime() const { return IsNull() ? TDateTime() : FValue.AsDateTime(); }
bool TOraParam::AsBoolean() const { return !IsNull() && FValue.AsBoolean(); }

// ---------------------------------------------------------------------------
// TOraParams

TOraParam* TOraParams::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EDatabaseError("TOraParams.Items: List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)].get();
}

TOraParam* TOraParams::FindParam(const std::string& name) const { return FindByName(FItems, name); }

TOraParam* TOraParams::ParamByName(const std::string& name) const {
  TOraParam* p = FindParam(name);
  if (!p) throw EDatabaseError("Parameter '" + name + "' not found");
  return p;
}

TOraParam* TOraParams::Add(const std::string& name, TFieldType dataType, TParamType paramType) {
  return FItems.emplace_back(std::make_unique<TOraParam>(name, dataType, paramType)).get();
}

void TOraParams::Assign(const TOraParams& source) {
  // Clearing first means `source` must be another list; operator= checks that before calling.
  FItems.clear();
  for (const auto& p : source.FItems) FItems.push_back(std::make_unique<TOraParam>(*p));
}

void TOraParams::AssignValues(const TOraParams& source) {
  // Unbound source parameters are skipped, leaving the value here as it was, while a bound Null
  // overwrites it. Type and direction do not change.
  for (const auto& p : FItems)
    if (const TOraParam* s = source.FindParam(p->Name()); s && s->Bound()) p->SetValue(s->Value());
}

void TOraParams::Rebuild(const std::vector<std::string>& names) { RebuildByNames(FItems, names); }

// ---------------------------------------------------------------------------
// TMacro, TMacros

std::string TMacro::AsString() const {
  const std::string text = Trim(FValue);
  // The size test keeps a lone quote from counting as a pair. 'it''s' reads as it's; unquoted text
  // comes back untrimmed.
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'' ? AnsiDequotedStr(text) : FValue;
}

void TMacro::SetAsString(const std::string& value) { FValue = QuotedStr(value); }

TMacro* TMacros::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EDatabaseError("TMacros.Items: List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)].get();
}

TMacro* TMacros::FindMacro(const std::string& name) const { return FindByName(FItems, name); }

TMacro* TMacros::MacroByName(const std::string& name) const {
  TMacro* m = FindMacro(name);
  if (!m) throw EDatabaseError("Macro '" + name + "' not found");
  return m;
}

void TMacros::Rebuild(const std::vector<std::string>& names) { RebuildByNames(FItems, names); }
