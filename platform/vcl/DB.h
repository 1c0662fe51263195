// Data sets: fields, field and index definitions, aggregates, data sources
// and TDataSet, the in-memory cursor that every data set of the system is
// (client data sets directly, database queries and procedures through the
// provider hook below).
//
// Rows live in a column store (DBStore.h) shared by a data set and its
// clones. Each data set keeps two orders of row numbers over it: all live
// rows in the active index's order, and the rows its filter, range and
// master show. Switching the index sorts once; posting, inserting and
// deleting a row moves it within both orders by binary search.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes.h"
#include "DBExpr.h"
#include "DBStore.h"
#include "DateTime.h"
#include "System.h"
#include "Variant.h"

class TDataSet;
class TDataSource;
class TField;

enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBlob, ftMemo, ftFixedChar, ftWideString, ftLargeint, ftFMTBcd,
  ftWideMemo, ftAggregate
};
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };
enum TLocateOption { loCaseInsensitive, loPartialKey };
enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive };

// A small set of enum values, as the class library's sets are used.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr uint32_t Bit(E e) { return uint32_t{1} << static_cast<int>(e); }
  uint32_t FBits = 0;
};
using TLocateOptions = TSet<TLocateOption>;
using TIndexOptions = TSet<TIndexOption>;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

std::string FieldTypeName(TFieldType type);

// ---------------------------------------------------------------------------
// Fields

class TField : public TComponent {
  ZK_CLASS(TField, TComponent)

 public:
  explicit TField(TComponent* owner) : TField(owner, ftUnknown, 0) {}
  ~TField() override;

  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& name);
  TFieldType DataType() const { return FDataType; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return FFieldKind != fkData; }
  int Size() const { return FSize; }
  void SetSize(int size);
  // Position in the data set's field list (0-based), -1 without a data set.
  int Index() const;
  TDataSet* DataSet() const { return FDataSet; }
  // Joins the field list of `dataSet` (which must be closed); nullptr leaves it.
  void SetDataSet(TDataSet* dataSet);

  std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const std::string& label) { FDisplayLabel = label; }
  std::string DisplayName() const { return DisplayLabel(); }
  // FormatFloat pattern for numbers, FormatDateTime pattern for dates.
  std::string DisplayFormat;
  int DisplayWidth = 0;
  bool Visible = true;
  bool Required = false;
  bool ReadOnly = false;
  TFieldNotifyEvent OnChange;

  // Lookup fields (FieldKind fkLookup): the value of LookupResultField in the
  // LookupDataSet row whose LookupKeyFields equal this data set's KeyFields.
  TDataSet* LookupDataSet = nullptr;
  std::string KeyFields, LookupKeyFields, LookupResultField;

  bool IsNull() const;
  Variant Value() const;
  void SetValue(const Variant& value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  std::string AsString() const;
  void SetAsString(const std::string& value);
  int AsInteger() const;
  void SetAsInteger(int value) { SetValue(Variant(value)); }
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t value) { SetValue(Variant(static_cast<long long>(value))); }
  double AsFloat() const;
  void SetAsFloat(double value) { SetValue(Variant(value)); }
  double AsCurrency() const { return AsFloat(); }
  void SetAsCurrency(double value) { SetAsFloat(value); }
  bool AsBoolean() const;
  void SetAsBoolean(bool value) { SetValue(Variant(value)); }
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value) { SetValue(Variant(value)); }
  // The text shown in grids (DisplayFormat applied) and the edit text.
  std::string DisplayText() const;
  std::string Text() const { return AsString(); }
  void SetText(const std::string& value) { SetAsString(value); }
  void Clear() { SetValue(Null); }

  // The storage kind of the field's values.
  zkdb::TStorageKind StorageKind() const;

 protected:
  TField(TComponent* owner, TFieldType type, int size);
  // Keeps the value in the field's type: text cut to Size characters,
  // numbers rounded for integer fields. Raises EConvertError for text that
  // is no number or date.
  zkdb::TOwnedCell ToCell(const Variant& value) const;
  // The same, written over `cell` so that its text keeps its buffer.
  void AssignCell(const Variant& value, zkdb::TOwnedCell& cell) const;
  virtual Variant FromCell(const zkdb::TCell& cell) const;
  virtual std::string CellText(const zkdb::TCell& cell, bool display) const;
  void SetDataType(TFieldType type) { FDataType = type; }

 private:
  friend class TDataSet;
  friend class TFields;
  zkdb::TCell ReadCell() const;
  std::string Describe() const;  // "DataSetName.FIELD" for messages

  std::string FFieldName;
  std::string FDisplayLabel;
  TFieldType FDataType;
  TFieldKind FFieldKind = fkData;
  int FSize;
  TDataSet* FDataSet = nullptr;
  int FSlot = -1;  // column of a data field, calc-buffer place of another, while open
  bool FDefault = false;  // made by the data set from its field definitions
  mutable zkdb::TOwnedCell FAggValue;  // an aggregate field's last value, for the As* readers
};

class TStringField : public TField {
  ZK_CLASS(TStringField, TField)

 public:
  explicit TStringField(TComponent* owner) : TField(owner, ftString, 20) {}
  // Fixed char fields (CHAR columns) report ftFixedChar.
  bool FixedChar() const { return DataType() == ftFixedChar; }
  void SetFixedChar(bool value) { SetDataType(value ? ftFixedChar : ftString); }

 protected:
  TStringField(TComponent* owner, TFieldType type, int size) : TField(owner, type, size) {}
};

class TWideStringField : public TStringField {
  ZK_CLASS(TWideStringField, TStringField)

 public:
  explicit TWideStringField(TComponent* owner) : TStringField(owner, ftWideString, 20) {}
};

class TNumericField : public TField {
  ZK_CLASS(TNumericField, TField)

 public:
  std::string EditFormat;

 protected:
  TNumericField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TIntegerField : public TNumericField {
  ZK_CLASS(TIntegerField, TNumericField)

 public:
  explicit TIntegerField(TComponent* owner) : TNumericField(owner, ftInteger) {}

 protected:
  TIntegerField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}
};

class TSmallintField : public TIntegerField {
  ZK_CLASS(TSmallintField, TIntegerField)

 public:
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint) {}
};

class TLargeintField : public TNumericField {
  ZK_CLASS(TLargeintField, TNumericField)

 public:
  explicit TLargeintField(TComponent* owner) : TNumericField(owner, ftLargeint) {}
};

class TFloatField : public TNumericField {
  ZK_CLASS(TFloatField, TNumericField)

 public:
  explicit TFloatField(TComponent* owner) : TNumericField(owner, ftFloat) {}
  int Precision = 15;
  bool Currency = false;

 protected:
  TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}
};

class TCurrencyField : public TFloatField {
  ZK_CLASS(TCurrencyField, TFloatField)

 public:
  explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { Currency = true; }
};

// Fixed-point numbers kept as doubles; Size is the number of decimals.
class TBCDField : public TNumericField {
  ZK_CLASS(TBCDField, TNumericField)

 public:
  explicit TBCDField(TComponent* owner) : TNumericField(owner, ftBCD) { SetSize(4); }
  int Precision = 18;
  bool Currency = false;

 protected:
  TBCDField(TComponent* owner, TFieldType type) : TNumericField(owner, type) { SetSize(4); }
};

class TFMTBCDField : public TBCDField {
  ZK_CLASS(TFMTBCDField, TBCDField)

 public:
  explicit TFMTBCDField(TComponent* owner) : TBCDField(owner, ftFMTBcd) {}
};

class TDateTimeField : public TField {
  ZK_CLASS(TDateTimeField, TField)

 public:
  explicit TDateTimeField(TComponent* owner) : TField(owner, ftDateTime, 0) {}

 protected:
  TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TDateField : public TDateTimeField {
  ZK_CLASS(TDateField, TDateTimeField)

 public:
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
};

class TTimeField : public TDateTimeField {
  ZK_CLASS(TTimeField, TDateTimeField)

 public:
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
};

class TBooleanField : public TField {
  ZK_CLASS(TBooleanField, TField)

 public:
  explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean, 0) {}
};

// Binary data kept as a byte string.
class TBlobField : public TField {
  ZK_CLASS(TBlobField, TField)

 public:
  explicit TBlobField(TComponent* owner) : TField(owner, ftBlob, 0) {}

 protected:
  TBlobField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TMemoField : public TBlobField {
  ZK_CLASS(TMemoField, TBlobField)

 public:
  explicit TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}
};

// The value of an aggregate expression over the rows of the current group
// (see TAggregate); read-only.
class TAggregateField : public TField {
  ZK_CLASS(TAggregateField, TField)

 public:
  explicit TAggregateField(TComponent* owner);
  ~TAggregateField() override;
  std::string Expression() const;
  void SetExpression(const std::string& value);
  int GroupingLevel() const;
  void SetGroupingLevel(int value);
  std::string IndexName() const;
  void SetIndexName(const std::string& value);
  bool Active() const;
  void SetActive(bool value);

 protected:
  Variant FromCell(const zkdb::TCell& cell) const override;

 private:
  friend class TField;
  std::unique_ptr<class TAggregate> FAggregate;
};

// Creates the field class that suits a type (TStringField for ftString...).
TField* CreateFieldOfType(TComponent* owner, TFieldType type, int size = 0);

// The field list of a data set, in column order. Fields are owned by their
// TComponent owner; Clear frees them, as the class library does.
class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}
  int Count() const { return static_cast<int>(FList.size()); }
  TField* Fields(int index) const;
  TField* operator[](int index) const { return Fields(index); }
  TField* FindField(std::string_view name) const;  // any case; nullptr when absent
  TField* FieldByName(std::string_view name) const;  // raises EDatabaseError when absent
  void Clear();  // frees the fields; the data set must be closed
  void Remove(TField* field);
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  friend class TField;
  friend class TDataSet;
  void Changed() { FIndexValid = false; }  // the list or a field name changed
  TDataSet* FDataSet;
  std::vector<TField*> FList;
  // Fields by their lower-cased names (the first of equal names), built on
  // the first lookup after a change.
  // Names are looked up as views: a literal name is neither copied nor allocated.
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  mutable std::unordered_map<std::string, TField*, TNameHash, std::equal_to<>> FIndex;
  mutable bool FIndexValid = false;
};

// ---------------------------------------------------------------------------
// Definitions

class TFieldDef {
 public:
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  int Precision = 0;
  // A field of this definition's class, joined to `dataSet`.
  TField* CreateField(TComponent* owner, TDataSet* dataSet) const;
};

class TFieldDefs {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef& Items(int index);
  const TFieldDef& Items(int index) const;
  TFieldDef& operator[](int index) { return Items(index); }
  TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
  TFieldDef& AddFieldDef() { return FItems.emplace_back(); }
  int IndexOf(const std::string& name) const;  // any case, -1 when absent
  TFieldDef* Find(const std::string& name);    // raises EDatabaseError when absent
  void Clear() { FItems.clear(); }
  void Update() {}

 private:
  std::vector<TFieldDef> FItems;
};

class TIndexDef {
 public:
  std::string Name;
  std::string Fields;  // "A;B;C"
  TIndexOptions Options;
  std::string DescFields;     // fields sorted descending (all of them with ixDescending)
  std::string CaseInsFields;  // fields compared ignoring case (all of them with ixCaseInsensitive)
  int GroupingLevel = 0;
};

class TIndexDefs {
 public:
  explicit TIndexDefs(TDataSet* dataSet) : FDataSet(dataSet) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TIndexDef& Items(int index);
  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = {});
  TIndexDef& AddIndexDef() { return *FItems.emplace_back(std::make_unique<TIndexDef>()); }
  int IndexOf(const std::string& name) const;
  TIndexDef* Find(const std::string& name);  // raises EDatabaseError when absent
  void Clear();
  void Update() {}

 private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TIndexDef>> FItems;
};

// An aggregate maintained over the rows the data set shows: over all of
// them with GroupingLevel 0, else over the rows that share the first
// GroupingLevel fields of the active index with the current row. It has a
// value only while it and the data set's aggregates are active and, when
// IndexName is given, that index is the active one; otherwise Null.
class TAggregate {
 public:
  explicit TAggregate(TDataSet* dataSet) : FDataSet(dataSet) {}
  std::string AggregateName;
  const std::string& Expression() const { return FExpression; }
  void SetExpression(const std::string& value);
  int GroupingLevel = 0;
  std::string IndexName;
  bool Active = false;
  bool Visible = true;
  bool InUse() const;
  Variant Value() const;
  TDataSet* DataSet() const { return FDataSet; }

 private:
  friend class TDataSet;
  friend class TField;
  TDataSet* FDataSet;
  std::string FExpression;
  mutable std::shared_ptr<const zkdb::TAggregateExpr> FParsed;
  mutable uint64_t FCacheGeneration = 0;
  mutable std::unordered_map<int, Variant> FCache;  // by first visible position of a group
};

class TAggregates {
 public:
  explicit TAggregates(TDataSet* dataSet) : FDataSet(dataSet) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TAggregate& Items(int index);
  TAggregate& Add();
  TAggregate* Find(const std::string& name) const;  // any case; nullptr when absent
  void Clear() { FItems.clear(); }

 private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TAggregate>> FItems;
};

// A row's place, valid for the data set that made it and its clones while
// the row exists. RecNo is the row's record number when it was taken.
struct TBookmark {
  const void* Store = nullptr;
  int64_t Row = -1;
  int RecNo = 0;
  bool IsNull() const { return Row < 0; }
};

// ---------------------------------------------------------------------------
// Data source

class TDataSource : public TComponent {
  ZK_CLASS(TDataSource, TComponent)

 public:
  explicit TDataSource(TComponent* owner) : TComponent(owner) {}
  ~TDataSource() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled = true;
  TDataSetState State() const;
  // Called when the data set scrolls, changes its rows or a field value
  // (Field is the changed field or nullptr).
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;

 private:
  friend class TDataSet;
  void DataChanged(TField* field);
  void StateChanged();
  TDataSet* FDataSet = nullptr;
  std::vector<TDataSet*> FDetails;  // data sets whose MasterSource this is
};

// ---------------------------------------------------------------------------
// TDataSet

class TDataSet : public TComponent {
  ZK_CLASS(TDataSet, TComponent)

 public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  // --- State ---------------------------------------------------------------
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool value) { value ? Open() : Close(); }
  void Open();
  void Close();
  TDataSetState State() const { return FState; }
  bool Modified() const { return FModified; }
  bool IsEmpty() const;
  bool Unidirectional() const { return FUnidirectional; }
  void SetUnidirectional(bool value);
  // The fields that identify a record ("CLIENT_ID", "A;B"), as the data
  // set's designer gives them; blank: the record's ID field.
  std::string KeyFields;

  // --- Fields --------------------------------------------------------------
  TFields& Fields() { return FFields; }
  const TFields& Fields() const { return FFields; }
  int FieldCount() const { return FFields.Count(); }
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  TField* FindField(std::string_view name) const;  // fields, then aggregate fields
  TField* FieldByName(std::string_view name) const;  // raises EDatabaseError "...: Field 'X' not found"
  // Values of "A;B" as one value or a variant array; writing sets each field.
  Variant FieldValues(const std::string& names) const;
  void SetFieldValues(const std::string& names, const Variant& values);
  TFields& AggFields() { return FAggFields; }
  void GetFieldNames(TStringList& list) const;

  // --- Navigation ----------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  // 1-based number of the current row among the rows shown; 0 when there is none.
  int RecNo() const;
  void SetRecNo(int value);
  // Rows shown (the filter, range and master applied); in unidirectional
  // mode the rows fetched so far.
  int RecordCount() const;

  // --- Editing -------------------------------------------------------------
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void AppendRecord(const std::vector<Variant>& values);
  void InsertRecord(const std::vector<Variant>& values);
  // Posts pending changes (or cancels an untouched insert); raises when closed.
  void CheckBrowseMode();

  // --- Bookmarks -----------------------------------------------------------
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);  // EDatabaseError "Record not found" when not shown
  bool BookmarkValid(const TBookmark& bookmark) const;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
  void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }

  // --- Controls ------------------------------------------------------------
  // While controls are disabled, data sources (and with them grids and
  // detail data sets) are not told of changes; EnableControls tells them once.
  void DisableControls() { ++FDisableCount; }
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  void Refresh();

  // --- Filters -------------------------------------------------------------
  const std::string& Filter() const { return FFilterText; }
  // Raises EDatabaseError naming the text when it does not parse (only
  // while filtered and open; the filter in force is then kept).
  void SetFilter(const std::string& text);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool value);

  // --- Indexes -------------------------------------------------------------
  const std::string& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const std::string& names);  // clears IndexName
  const std::string& IndexName() const { return FIndexName; }
  void SetIndexName(const std::string& name);  // clears IndexFieldNames
  TIndexDefs& IndexDefs() { return FIndexDefs; }
  int IndexFieldCount() const { return static_cast<int>(FKeys.size()); }
  TField* IndexFields(int index) const;

  // --- Searching -----------------------------------------------------------
  // Moves to the first shown row whose KeyFields ("A;B") equal KeyValues
  // (one value, or a variant array for several fields). Binary search when
  // the active index starts with exactly these fields, compared the way the
  // options ask; a scan otherwise.
  bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options = {});
  // The ResultFields of the row Locate would find, without moving; Null when none.
  Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields);
  // Exact search on the first fields of the active index.
  bool FindKey(const std::vector<Variant>& keyValues);
  // Shows only the rows whose first fields of the active index lie between
  // the two keys (both ends included).
  void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
  void CancelRange();

  // --- Master / detail -----------------------------------------------------
  // The detail shows the rows whose detail fields equal the master's
  // MasterFields ("A;B"): the leading fields of the active index, or the
  // fields of the same names when there is no index. A new detail row gets
  // the master's values.
  TDataSource* MasterSource() const { return FMasterSource; }
  void SetMasterSource(TDataSource* source);
  const std::string& MasterFields() const { return FMasterFields; }
  void SetMasterFields(const std::string& fields);

  // --- Aggregates ----------------------------------------------------------
  TAggregates& Aggregates() { return FAggregates; }
  bool AggregatesActive() const { return FAggregatesActive; }
  void SetAggregatesActive(bool value) { FAggregatesActive = value; }

  // --- Events (std::function members; wrap the old value to chain) ---------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // --- Provider hook -------------------------------------------------------
  // A data set that reads its rows from elsewhere (a database cursor)
  // overrides three methods; the in-memory data set needs none of them.
  //
  //   DoOpenCursor()      Open calls it after BeforeOpen. Run the statement
  //                       and, when FieldDefs is empty, describe the result's
  //                       columns there (name, type, size). Return false when
  //                       there is no cursor to read (Open then keeps the
  //                       rows the data set already holds, or raises when it
  //                       never had any).
  //   DoFetchRow(row)     Put the next row's values into `row` by field-def
  //                       position and return true; return false at the end.
  //   DoCloseCursor()     Release the cursor. Called after the last row, on
  //                       Close, and when fetching fails.
  //
  // Open builds the fields from FieldDefs (persistent fields are kept and
  // bound by name), then fetches every row into the store before it applies
  // index, filter and master. With Unidirectional set it fetches one row per
  // Next instead and keeps only the current one: Prior, Last-then-First,
  // Locate, indexes and bookmarks are refused, a filter skips rows as they
  // come. Refresh on a data set with a cursor closes and reopens it,
  // returning to the same record number.
  class TRowWriter {
   public:
    void SetNull(int def) { Put(def, zkdb::TCell{}); }
    void SetInt(int def, int64_t v) { Put(def, zkdb::TCell::OfInt(v)); }
    void SetFloat(int def, double v) { Put(def, zkdb::TCell::OfFloat(v)); }
    void SetDateTime(int def, TDateTime v) { Put(def, zkdb::TCell::OfFloat(v.Value)); }
    void SetString(int def, std::string_view v);  // cut to the field's size
    void SetValue(int def, const Variant& v);
    // A driver's integer, number or date, and text, stored as SetValue
    // stores a Variant of that kind, without making one where the field's
    // kind takes the value as it is.
    void SetInteger(int def, int64_t v);
    void SetNumber(int def, double v, bool date);
    void SetText(int def, std::string_view v);
    int Count() const { return static_cast<int>(FColumns.size()); }

   private:
    friend class TDataSet;
    void Put(int def, const zkdb::TCell& cell);
    zkdb::TRecordStore* FStore = nullptr;
    uint32_t FRow = 0;
    std::vector<int> FColumns;      // column of each field def, -1 when no field shows it
    std::vector<TField*> FFields;   // the field of each field def
  };
  virtual bool DoOpenCursor() { return false; }
  virtual bool DoFetchRow(TRowWriter& /*row*/) { return false; }
  virtual void DoCloseCursor() {}

  // Builds an empty store for the fields (client data sets' CreateDataSet).
  void CreateEmptyStore();
  bool HasStore() const { return FStore != nullptr; }
  // Makes this data set a second cursor over the rows of `source`.
  void ShareStore(TDataSet& source);
  // A copy of the shown rows, in their order, with the field definitions.
  struct TDataPacket {
    std::vector<TFieldDef> Defs;
    std::shared_ptr<zkdb::TRecordStore> Store;
  };
  TDataPacket CopyData() const;
  void LoadData(const TDataPacket& packet);
  // Removes every row (of the shared store too).
  void ClearRows();
  // Builds FieldDefs from the data fields when it is empty; checks that
  // every persistent data field has a definition.
  void BindFieldDefs();
  [[noreturn]] void Error(const std::string& method, const std::string& text) const;

 private:
  friend class TField;
  friend class TFields;
  friend class TIndexDefs;
  friend class TDataSource;
  friend class TAggregate;
  struct TKey {
    int Slot;
    bool Desc;
    bool CaseIns;
  };
  struct TRestriction {  // a range, or the master's values, on some fields
    bool Active = false;
    bool None = false;    // shows no row (a master without rows)
    bool OnIndex = false; // the fields are the leading fields of the active index
    std::vector<int> Slots;
    std::vector<bool> CaseIns;
    std::vector<zkdb::TOwnedCell> Low, High;
    bool operator==(const TRestriction& o) const;
  };

  // fields
  void PrepareFields();
  void CreateDefaultFields();
  void AssignSlots();
  void ReleaseSlots();
  int ColumnCount() const { return FDataFieldCount; }
  TField* FieldOfSlot(int slot) const;
  zkdb::TFieldResolver Resolver() const;
  std::vector<TField*> FieldList(const std::string& names, const std::string& method) const;
  zkdb::TOwnedCell KeyCell(TField* field, const Variant& value) const;

  // rows and cursor
  void CheckActive(const std::string& method) const;
  void CheckBidirectional(const std::string& method) const;
  void Sync() const;
  bool HasCurrent() const { return FPos >= 0 && FPos < static_cast<int>(FView.size()); }
  int64_t CurrentRow() const;
  zkdb::TCell ReadSlot(int slot) const;
  void WriteField(TField* field, const Variant& value);
  void FetchAll();
  bool FetchNext();
  void OpenStore();
  void LoadFromCursor();
  void NewStore();
  void StartInsert(bool append);
  void PostNewRecord(const std::vector<Variant>& values);
  void GoFirstAfterChange();
  void MoveTo(int pos);
  void SetPosition(int pos, bool notify);
  void Scrolled();
  void Resync();
  void CalculateFields();
  void DataEvent(TField* field = nullptr);
  void StateEvent();
  void SetState(TDataSetState state);

  // orders
  int CompareRows(uint32_t a, uint32_t b) const;
  int CompareRowToKey(uint32_t row, const std::vector<zkdb::TOwnedCell>& key, bool partial,
                      const std::vector<bool>* caseIns) const;
  std::vector<TKey> ResolveIndex() const;
  void SwitchIndex(const std::string& fieldNames, const std::string& indexName, const char* caller);
  void ApplyIndex();
  void RebuildOrder();
  void RebuildView(int64_t keepRow);
  bool RowVisible(uint32_t row) const;
  bool RowPassesFilter(uint32_t row) const;
  bool RestrictionMatches(const TRestriction& r, uint32_t row) const;
  std::pair<size_t, size_t> RestrictionBounds(const TRestriction& r) const;
  size_t OrderPosition(const std::vector<uint32_t>& order, uint32_t row) const;
  size_t InsertPosition(const std::vector<uint32_t>& order, uint32_t row) const;
  double NewRank() const;
  void CompileFilter(const std::string& text, const std::string& method);
  void PostRow();
  void ViewChanged() { ++FGeneration; }
  void MasterChanged();
  void UpdateMasterRestriction();
  void DetachMaster();

  // searching
  int64_t FindRow(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                  const std::string& method) const;
  // A hash index of the shown rows over some data fields, made when the same
  // fields are searched a second time over unchanged rows, so that lookups
  // repeated per row or per client do not scan the whole data set each time.
  // Rows this cursor posts or deletes keep it up to date (a loop that finds a
  // row, edits or appends, and finds the next one keeps its index); any other
  // change of the shown rows drops it.
  struct TSearchIndex {
    std::vector<int> Slots;
    const zkdb::TRecordStore* Store = nullptr;
    uint64_t Generation = 0, StoreVersion = 0;
    bool Built = false;
    std::unordered_multimap<uint64_t, uint32_t> Entries;  // hash of the row's key -> row
  };
  const TSearchIndex* SearchIndexFor(const std::vector<TField*>& fields) const;
  int64_t FindRowByHash(const TSearchIndex& index, const std::vector<zkdb::TOwnedCell>& key) const;
  uint64_t RowHash(const TSearchIndex& index, uint32_t row) const;
  // The search indexes that were current at (generation, version), before
  // this cursor changed `row`, follow the change: the row leaves them under
  // its old hashes (one per index, when it was shown) and comes back under
  // its new values when it is still shown.
  struct TIndexedRowChange {
    uint64_t Generation = 0, StoreVersion = 0;
    uint32_t Row = 0;
    bool WasShown = false;
    std::vector<uint64_t> OldHashes;
  };
  TIndexedRowChange BeforeRowChange(uint32_t row, bool shown) const;
  void AfterRowChange(const TIndexedRowChange& change, bool shown);

  // aggregates
  Variant AggregateValue(const TAggregate& aggregate) const;
  std::pair<size_t, size_t> GroupBounds(int level) const;

  TFields FFields;
  TFields FAggFields;
  TFieldDefs FFieldDefs;
  TIndexDefs FIndexDefs;
  TAggregates FAggregates;
  int FDataFieldCount = 0;

  TDataSetState FState = dsInactive;
  std::shared_ptr<zkdb::TRecordStore> FStore;
  std::vector<uint32_t> FOrder;  // live rows in index order
  std::vector<uint32_t> FView;   // shown rows in index order
  int FPos = -1;
  bool FBof = true, FEof = true;
  mutable uint64_t FSyncedVersion = 0;
  uint64_t FGeneration = 0;  // bumped when the shown rows or their values change
  mutable int64_t FRowOverride = -1;  // the row fields read while a filter or aggregate looks at it
  std::vector<zkdb::TOwnedCell> FEditBuf;
  std::vector<zkdb::TOwnedCell> FCalcBuf;
  bool FModified = false;
  bool FCalculating = false;
  bool FFetching = false;  // a cursor is open and has rows left
  TRowWriter FFetchWriter;  // the cursor's columns mapped onto the fields, made once per open
  bool FStoreFromCursor = false;  // the rows came through the provider hook
  bool FAppending = false;  // the pending insert goes to the end
  bool FUnidirectional = false;
  int FFetchedCount = 0;

  std::string FFilterText;
  bool FFiltered = false;
  std::shared_ptr<const zkdb::TFilterExpr> FFilterExpr;

  std::string FIndexFieldNames, FIndexName;
  std::vector<TKey> FKeys;
  TRestriction FRange, FMaster;

  mutable std::vector<TSearchIndex> FSearchIndexes;

  TDataSource* FMasterSource = nullptr;
  std::string FMasterFields;
  bool FAggregatesActive = false;
  int FDisableCount = 0;
  bool FChangedWhileDisabled = false;
  std::vector<TDataSource*> FDataSources;
};
