// Components, collections, method pointers and string lists.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "System.h"
#include "Variant.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// TMethod: an object's method taken as a value. Two method pointers are the
// same handler when they name the same method of the same class, whatever
// object they are bound to, the way registries of handlers tell them apart.

template <class... Args>
class TMethod {
 public:
  TMethod() = default;

  template <class C>
  TMethod(C* object, void (C::*method)(Args...))
      : FData(object), FClass(typeid(C)), FCall([object, method](Args... a) { (object->*method)(a...); }) {
    static_assert(sizeof(method) <= sizeof(FCode), "member pointer too large");
    std::memcpy(FCode.data(), &method, sizeof(method));
  }

  void* Data() const { return FData; }
  bool Assigned() const { return static_cast<bool>(FCall); }
  explicit operator bool() const { return Assigned(); }
  void operator()(Args... args) const { FCall(args...); }

  bool SameCode(const TMethod& other) const { return FClass == other.FClass && FCode == other.FCode; }
  bool operator==(const TMethod& other) const { return SameCode(other); }

 private:
  void* FData = nullptr;
  std::type_index FClass = typeid(void);
  std::array<unsigned char, 2 * sizeof(void*)> FCode{};
  std::function<void(Args...)> FCall;
};

// ---------------------------------------------------------------------------
// TComponent: owns the components created with it as owner, in creation
// order, and frees them with itself. A component freed on its own leaves its
// owner's list. Components are made with `new T(owner, ...)`; the owner
// takes them over.

class TComponent : public TObject {
  ZK_CLASS(TComponent, TObject)

 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises EComponentError when a sibling already has the name (ignoring case).
  virtual void SetName(const std::string& name);
  int Tag = 0;

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;  // position in the owner's list, -1 without owner
  TComponent* FindComponent(const std::string& name) const;  // ignoring case

  // Moves the component to another owner (nullptr: nobody owns it).
  void ChangeOwner(TComponent* newOwner);
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  // Called on every owned component when a component is inserted or is
  // about to be destroyed, so that references to it can be dropped.
  enum class TOperation { opInsert, opRemove };
  virtual void Notification(TComponent* component, TOperation operation);
  // Asks to be told when `component` (not owned by us) is destroyed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  bool Destroying() const { return FDestroying; }

 private:
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;  // owned
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
};

ZK_EXCEPTION(EComponentError, Exception)

// ---------------------------------------------------------------------------
// Collections

class TCollection;

class TCollectionItem : public TObject {
  ZK_CLASS(TCollectionItem, TObject)

 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* collection);
  int Index() const;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

// Owns its items; an item taken out with Extract is the caller's.
class TCollection : public TObject {
  ZK_CLASS(TCollection, TObject)

 public:
  TCollection() = default;
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int index) const;
  void Clear();
  void Delete(int index);
  int IndexOf(const TCollectionItem* item) const;
  // Grows with every item put in or taken out: a lookup kept over the items
  // sees from it that they changed.
  uint64_t Changes() const { return FChanges; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  std::vector<TCollectionItem*> FItems;
  uint64_t FChanges = 0;
};

// ---------------------------------------------------------------------------
// TStringList

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
  ZK_CLASS(TStringList, TObject)

 public:
  TStringList() = default;
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);
  ~TStringList() override;

  // Objects are not owned unless OwnsObjects is set.
  bool OwnsObjects = false;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int index) const;  // EStringListError "List index out of bounds (i)"
  void SetStrings(int index, const std::string& s);
  const std::string& operator[](int index) const { return Strings(index); }
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);  // an owned object replaced is freed

  int Add(const std::string& s);  // sorted lists insert in order; see Duplicates
  int AddObject(const std::string& s, TObject* object);
  // Insert, SetStrings, Exchange and Move raise EStringListError "Operation
  // not allowed on sorted list" on a sorted list.
  void Insert(int index, const std::string& s);
  void InsertObject(int index, const std::string& s, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  int IndexOf(const std::string& s) const;  // by CaseSensitive
  int IndexOfObject(const TObject* object) const;
  int IndexOfName(const std::string& name) const;
  // Binary search on a sorted list; index of the match or of the insert place.
  bool Find(const std::string& s, int& index) const;
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
  // Copies the strings, the object pointers and the settings (not
  // OwnsObjects, not OnChange). The objects are then shared, so only one of
  // the lists may own them; a list made by copying owns none.
  void Assign(const TStringList& other);
  void AddStrings(const TStringList& other);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);

  // Name=Value lines.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(const std::string& name) const;
  // An empty value deletes the line; a sorted list moves a changed line to
  // its place.
  void SetValues(const std::string& name, const std::string& value);
  char NameValueSeparator = '=';

  // Delimited text: items joined by Delimiter, quoted with QuoteChar when they
  // hold the delimiter, a quote, or (unless StrictDelimiter) blanks/controls.
  char Delimiter = ',';
  char QuoteChar = '"';
  bool StrictDelimiter = false;
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  std::string CommaText() const;  // Delimiter ',' and QuoteChar '"', not strict
  void SetCommaText(std::string_view text);
  std::string Text() const;  // lines joined with "\r\n" (LineBreak), trailing one included
  // Splits at CR LF, LF or CR; a LineBreak of another kind splits at itself.
  void SetText(std::string_view text);
  std::string LineBreak = "\r\n";

  void LoadFromFile(const std::string& fileName);  // UTF-8, BOM skipped
  // UTF-8 without BOM, through a temporary file renamed over the target, so
  // a failed save leaves the old file whole. EFOpenError/EFCreateError.
  void SaveToFile(const std::string& fileName) const;

  // OnChange fires after every change, or once at the outermost EndUpdate
  // for the changes made between BeginUpdate and EndUpdate.
  std::function<void(TObject*)> OnChange;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

 private:
  struct Item {
    std::string Text;
    TObject* Object = nullptr;
  };
  int CompareStrings(const std::string& a, const std::string& b) const;
  void Changed();
  void CheckIndex(int index) const;
  void ReleaseObject(TObject* object);
  void CheckNotSorted() const;
  int InsertItem(int index, const std::string& s, TObject* object);

  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  int FUpdateCount = 0;
};

using TStrings = TStringList;
