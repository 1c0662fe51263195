/*
 * Keeps lists of database items identified by arrays of key values, refuses duplicates and turns
 * the lists into comma-separated texts. TDBItemList owns its items, and its Add asks ItemExists
 * before taking one; there the keys are compared one by one with every stored item. TDBItemListEx
 * has its own ItemExists, which reduces the keys to a checksum and looks it up in a sorted
 * TCardinalList. Its answer also records the checksum, so the items and the checksums must be
 * cleared together.
 */
#include "uItemID.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"
#include "Windows.h"

namespace {

// The class library's plain message: a box with an OK button.
void ShowMessage(const std::string& text) { MessageBox(nullptr, text, "", MB_OK); }

[[noreturn]] void ListIndexError(int index) {
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// The process's locale with "." as the decimal separator: numbers in id
// texts go to the database, whatever the user's separator.
TFormatSettings PointSettings() {
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = ".";
  return fs;
}

// The comma depends on the list having text, not on a count: an empty first entry leaves no comma
// before the second.
void AppendListEntry(std::string& list, const std::string& entry) {
  if (!list.empty()) list += ',';
  list += entry;
}

// Array keys match when the new keys hold every element of the stored ones;
// a stored key longer than the new one does not match.
bool KeysMatch(const Variant& stored, const Variant& fresh) {
  if (!stored.IsArray()) return fresh == stored;
  if (!fresh.IsArray()) return false;
  for (int i = stored.ArrayLowBound(); i <= stored.ArrayHighBound(); ++i) {
    // The bounds are tested before fresh is indexed. The match is one-sided: a stored [5] matches
    // a new [5, 7], but a stored [5, 7] does not match a new [5], so the order of adding decides
    // what is refused.
    if (i < fresh.ArrayLowBound() || i > fresh.ArrayHighBound() || fresh[i] != stored[i])
      return false;
  }
  return true;
}

// --- checksum of key values --------------------------------------------------

void AppendLittleEndian(std::string& bytes, uint64_t value, int size) {
  // The lowest byte goes first, and higher bytes beyond size are cut off: 0x0102 in two bytes
  // gives 02 01.
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// The value's own bytes by its variant type; texts as their UTF-8 bytes;
// other kinds (Null, Empty, arrays) add nothing.
void AppendKeyBytes(std::string& bytes, const Variant& v) {
  // The width follows the variant type, so the number 1 adds one byte as varByte but four as
  // varInteger, and the two are different keys for the checksum.
  switch (v.VarType()) {
    case varShortInt:
    case varByte: return AppendLittleEndian(bytes, static_cast<uint64_t>(v.AsInt64()), 1);
    case varSmallint:
    case varWord: return AppendLittleEndian(bytes, static_cast<uint64_t>(v.AsInt64()), 2);
    case varInteger:
    case varLongWord: return AppendLittleEndian(bytes, static_cast<uint64_t>(v.AsInt64()), 4);
    case varInt64: return AppendLittleEndian(bytes, static_cast<uint64_t>(v.AsInt64()), 8);
    case varBoolean: return AppendLittleEndian(bytes, v.AsBoolean() ? 0xFFFF : 0, 2);
    case varSingle:
      return AppendLittleEndian(bytes, std::bit_cast<uint32_t>(static_cast<float>(v.AsDouble())),
                                4);
    case varDouble:
    case varDate: return AppendLittleEndian(bytes, std::bit_cast<uint64_t>(v.AsDouble()), 8);
    case varCurrency:  // a currency is kept as ten-thousandths in 64 bits
      // Rounded, not truncated, because the product of a double may land just below the whole
      // number: 12.34 must give 123400.
      return AppendLittleEndian(bytes, static_cast<uint64_t>(std::llround(v.AsDouble() * 10000)),
                                8);
    case varOleStr:
    case varString:
    case varUString: bytes += v.AsString(); return;
    default: return;
  }
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // One step for each bit of the index; the polynomial is mixed in only when the bit shifted out
    // is 1.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Reflected CRC-32 from FFFFFFFF without the final inversion.
uint32_t Crc32(const std::string& bytes) {
  static constexpr std::array<uint32_t, 256> table = MakeCrcTable();
  // With no bytes to add, as for a Null key, this start value is the result.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

// A key that is not an array counts as its one element.
uint32_t KeysChecksum(const Variant& keys) {
  std::string bytes;
  if (keys.IsArray()) {
    for (int i = keys.ArrayLowBound(); i <= keys.ArrayHighBound(); ++i)
      AppendKeyBytes(bytes, keys[i]);
  } else {
    AppendKeyBytes(bytes, keys);
  }
  return Crc32(bytes);
}

}  // namespace

// --- TDBItem -------------------------------------------------------------------

TDBItem::TDBItem(const Variant& keys) : Keys(keys) {
  // The message does not stop the construction: the item exists with the keys as given, and GetID
  // throws for it later.
  if (!keys.IsArray()) ShowMessage("TDBItem.Create(const mas: Variant): \r mas is not an array");
}

std::unique_ptr<TDBItem> TDBItem::CreateWithName(const Variant& keys, const std::string& name) {
  auto item = std::make_unique<TDBItem>(keys);
  item->Name = name;
  return item;
}

std::unique_ptr<TDBItem> TDBItem::CreateByID(const std::string& name, double id) {
  // The id is wrapped in a one-element array because GetID reads element 0.
  auto item = CreateWithName(VarArrayOf({id}), name);
  item->ByID = true;
  return item;
}

std::unique_ptr<TDBItem> TDBItem::CreateEmpty() {
  // The id -1 only fills the key; IsEmptyItem is what marks the item as empty.
  auto item = CreateByID("", -1);
  item->IsEmptyItem = true;
  return item;
}

std::string TDBItem::GetFullCaption() const {
  std::string keys;
  if (Keys.IsArray()) {
    for (int i = Keys.ArrayLowBound(); i <= Keys.ArrayHighBound(); ++i)
      keys += VarToStr(Keys[i]) + ' ';
  } else {
    keys = VarToStr(Keys);
  }
  // Array elements are each followed by a blank, so keys 5 and 7 with the name Oil give "[5 7 ]
  // Oil", while a single value gives "[5] Oil".
  return Format("[%s] %s", {keys, Name});
}

std::string TDBItem::GetCaption() const {
  // An explicit caption wins, then the id with the name for items made by id, then the name alone.
  if (!Caption.empty()) return Caption;
  if (ByID) return Format("[%s] %s", {FloatToStr(GetID()), Name});
  return Name;
}

double TDBItem::GetID() const {
  // The checks go from no value to no array to no elements, so each case has its own message and
  // element 0 is read only when it exists.
  if (Keys.IsEmpty()) throw Exception("TDBItem.GetID: \rVarIsEmpty");
  if (!Keys.IsArray()) throw Exception("TDBItem.GetID: Param is not array");
  if (Keys.ArrayHighBound() < 0) throw Exception("TDBItem.GetID: no elements in array");
  return Keys[0].AsDouble();
}

// --- TDBItemList ---------------------------------------------------------------

std::unique_ptr<TDBItemList> TDBItemList::CreateFromCommaText(const std::string& text) {
  auto list = std::make_unique<TDBItemList>();
  // The word for "all" is in the program's language; the list then carries only the flag and no
  // items.
  if (SameText(text, GetAllText())) {
    list->All = true;
    return list;
  }
  TStringList ids;
  ids.SetCommaText(text);
  // A repeated id is refused by Add and its item is destroyed with the temporary, so "3,5,3" gives
  // two items. StrToInt raises on an entry that is not an integer, and then no list is returned.
  for (int i = 0; i < ids.Count(); ++i) list->Add(TDBItem::CreateByID("", StrToInt(ids[i])));
  return list;
}

// Returns the new index, or -1 for a duplicate, in which case the caller still owns the item.
// After success the caller's pointer is null. The pointer must not be null on entry.
int TDBItemList::Add(std::unique_ptr<TDBItem>& item) {
  if (ItemExists(*item)) return -1;
  item->Owner = this;
  FItems.push_back(std::move(item));
  return GetCount() - 1;
}

// A named parameter is an lvalue, so this reaches the overload above and not itself.
int TDBItemList::Add(std::unique_ptr<TDBItem>&& item) { return Add(item); }

bool TDBItemList::ItemExists(const TDBItem& item) {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const auto& stored) { return KeysMatch(stored->Keys, item.Keys); });
}

void TDBItemList::Clear() {
  // Destroys the items, so pointers obtained from GetItem are invalid afterwards.
  FItems.clear();
  All = false;
}

TDBItem* TDBItemList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) ListIndexError(index);
  return FItems[static_cast<size_t>(index)].get();
}

std::string TDBItemList::GetsIDList() const {
  const TFormatSettings fs = PointSettings();
  std::string list;
  // Ids 3 and 2.5 give "3,2.5". An item without an array of keys makes GetID throw, and no partial
  // list is returned.
  for (const auto& item : FItems) AppendListEntry(list, FloatToStr(item->GetID(), fs));
  return list;
}

std::string TDBItemList::GetsParamList(int index) const {
  const TFormatSettings fs = PointSettings();
  const std::string badIndex =
      "TDBItemList.GetsParamList: Incorrect index ind = " + IntToStr(index) + "\r\n";
  std::string list;
  for (const auto& item : FItems) {
    const Variant& keys = item->Keys;
    Assert(keys.IsArray(), "TDBItemList.GetsParamList: Param is not VarArray");
    // Checked for every item, since key arrays may differ in length.
    Assert(index >= 0 && index <= keys.ArrayHighBound(), badIndex);
    const Variant& value = keys[index];
    AppendListEntry(list, value.IsStr() ? value.AsString() : FloatToStr(value.AsDouble(), fs));
  }
  return list;
}

void TDBItemList::GetsTextList(std::string& text) const {
  // Adds to the text already there without clearing it, and leaves "; " after the last item.
  for (const auto& item : FItems) text += item->GetFullCaption() + "; ";
}

std::string TDBItemList::GetAllText() { return TranslateAplText(rstrAll); }

// --- TCardinalList -------------------------------------------------------------

bool TCardinalList::Find(uint32_t value, int& index) const {
  bool found = false;
  int lo = 0;
  // The vector has spare slots at its end, so the search is bounded by FCount, not by its size.
  int hi = FCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) >> 1;
    if (FItems[static_cast<size_t>(mid)] < value) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (FItems[static_cast<size_t>(mid)] == value) {
        found = true;
        // With hi already at mid - 1 this ends the loop on the match. In 10, 20, 30 a search for
        // 20 gives index 1; a search for 25 fails with index 2, the place where it belongs.
        lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TCardinalList::Add(uint32_t value, bool& found) {
  int index;
  found = Find(value, index);
  if (!found) {
    // Growing must come before the iterator is taken, because a resize can invalidate it.
    if (FCount == Capacity()) Grow();
    const auto at = FItems.begin() + index;
    // Moves the tail up one slot, from the end backwards because the ranges overlap: adding 25 to
    // 10, 20, 30 moves only 30.
    std::copy_backward(at, FItems.begin() + FCount, FItems.begin() + FCount + 1);
    *at = value;
    ++FCount;
  }
  return index;
}

// Steps of 4, then 16, then a quarter of the size keep reallocations few.
void TCardinalList::Grow() {
  const int capacity = Capacity();
  // From 0 the sizes run 4, 8, 12, 28, 44, 60, 76, 95.
  const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
  FItems.resize(static_cast<size_t>(capacity + delta));
}

void TCardinalList::Clear() {
  // Swapping with a temporary gives the memory back, which clear() would not have to do.
  std::vector<uint32_t>().swap(FItems);
  FCount = 0;
}

uint32_t TCardinalList::Items(int index) const {
  // Tested against FCount, since the spare slots hold no values.
  if (index < 0 || index >= FCount) ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

// --- TDBItemListEx -------------------------------------------------------------

bool TDBItemListEx::ItemExists(const TDBItem& item) {
  bool found;
  // Asking records the checksum, so a second question about the same keys answers True even if no
  // item was added in between. Equal checksums count as equal keys.
  Checksums.Add(KeysChecksum(item.Keys), found);
  return found;
}

void TDBItemListEx::Clear() {
  TDBItemList::Clear();
  // Checksums left behind would make the emptied list refuse its former items.
  Checksums.Clear();
}
