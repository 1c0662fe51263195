// Chosen sets of database rows: an item is one row (its key values and a
// display name), a list is what a picker or a selection dialog hands back and
// what report options turn into the id texts they pass to the database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "System.h"
#include "Variant.h"

class TDBItemList;

class TDBItem : public TObject {
  ZK_CLASS(TDBItem, TObject)

 public:
  // Keeps a copy of the keys. Keys that are not a variant array are kept too,
  // after a message saying so.
  explicit TDBItem(const Variant& keys);

  static std::unique_ptr<TDBItem> CreateWithName(const Variant& keys, const std::string& name);
  // One numeric key; the caption shows the ID (see GetCaption).
  static std::unique_ptr<TDBItem> CreateByID(const std::string& name, double id);
  // The "nothing chosen" item of the single-item pickers: ID -1, no name.
  static std::unique_ptr<TDBItem> CreateEmpty();

  // "[k1 k2 ] Name": every key followed by a blank; a plain key without one.
  virtual std::string GetFullCaption() const;
  // Caption when set; "[ID] Name" for an item made by ID; else Name.
  virtual std::string GetCaption() const;
  // Key element 0 as a number.
  double GetID() const;

  TDBItemList* Owner = nullptr;  // set by TDBItemList::Add, not owned
  bool ByID = false;
  std::string Caption;
  bool IsEmptyItem = false;
  Variant Keys;
  std::string Name;
};

// Owns its items. The duplicate test compares the key values with those of
// every stored item.
class TDBItemList : public TObject {
  ZK_CLASS(TDBItemList, TObject)

 public:
  TDBItemList() = default;
  ~TDBItemList() override = default;
  TDBItemList(const TDBItemList&) = delete;
  TDBItemList& operator=(const TDBItemList&) = delete;

  // A list of integer IDs from a comma text ("12,15"); the translated "all"
  // text gives an empty list standing for all items. A non-integer entry
  // raises EConvertError.
  static std::unique_ptr<TDBItemList> CreateFromCommaText(const std::string& text);

  // Appends the item and returns its index, or -1 when an item with equal
  // keys is already there. The list takes the item only when it adds it: a
  // refused item stays in `item` (or, given as a temporary, is freed).
  int Add(std::unique_ptr<TDBItem>& item);
  int Add(std::unique_ptr<TDBItem>&& item);

  virtual bool ItemExists(const TDBItem& item);
  // Frees the items; the list no longer stands for all items.
  virtual void Clear();

  int GetCount() const { return static_cast<int>(FItems.size()); }
  TDBItem* GetItem(int index) const;  // EListError outside 0..GetCount()-1
  const std::vector<std::unique_ptr<TDBItem>>& Items() const { return FItems; }

  // The IDs joined by ",", "." as the decimal separator ("5,12").
  std::string GetsIDList() const;
  // Key element `index` of every item joined by ",": texts as they are,
  // numbers with "." as the decimal separator.
  std::string GetsParamList(int index) const;
  // Appends every item's full caption followed by "; ".
  void GetsTextList(std::string& text) const;
  // The text an edit panel shows for a list that stands for all items.
  static std::string GetAllText();

  TStringList KeyFields;  // key field names, filled by the selection dialog
  bool All = false;       // the list stands for all items (no explicit choice)
  std::string KeyField = "ID";

 private:
  std::vector<std::unique_ptr<TDBItem>> FItems;
};

// Sorted unsigned 32-bit values without duplicates, searched by bisection.
class TCardinalList : public TObject {
  ZK_CLASS(TCardinalList, TObject)

 public:
  // The index of `value`; inserted in order when absent (found = false).
  int Add(uint32_t value, bool& found);
  // The index of `value`, or the place where it would go.
  bool Find(uint32_t value, int& index) const;
  void Clear();

  uint32_t Items(int index) const;  // EListError outside 0..Count()-1
  int Count() const { return FCount; }
  int Capacity() const { return static_cast<int>(FItems.size()); }

 private:
  void Grow();

  std::vector<uint32_t> FItems;  // the buffer: Capacity() slots, FCount used
  int FCount = 0;
};

// An item list whose duplicate test is a CRC-32 of the key bytes looked up in
// a sorted list, so that long lists built one record at a time stay fast.
// Equal checksums of different keys count as duplicates too.
class TDBItemListEx : public TDBItemList {
  ZK_CLASS(TDBItemListEx, TDBItemList)

 public:
  // Remembers the item's checksum whether or not the item is then added.
  bool ItemExists(const TDBItem& item) override;
  void Clear() override;

  TCardinalList Checksums;
};
