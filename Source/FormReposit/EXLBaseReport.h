// TEXLBaseReportDM: the spreadsheet report module. It binds one TEXLReport
// component, finds the template workbook, fills the standard dictionary
// fields, formats the caption fields that carry a mask, and shows, prints or
// saves the built workbook. It also offers the module code the helpers that
// shape the template before the build and finish the sheet after it:
// dictionary fields, bands and groups, rows, columns, values, number formats
// and blocks filled from data sets (TEXLTotalOrderList inserts totals blocks
// after the build).
//
// The working sheet is the component's report sheet, the template sheet the
// one the bands read. Before the build both hold the template, so changes
// made then go to both and the build sees them; after the build only the
// working sheet changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DB.h"
#include "EXLReport.h"
#include "QLXSources.h"  // GetLocaleDateTimeFormat
#include "uQLXBaseDM.h"

class TMyCellsParser;

// The printers the print command knows, in the order the settings panel
// offers them (filled by the host); PrinterIndex points into it.
TStringList& SystemPrinters();


class TEXLBaseReportDM : public TQLXBaseDM {
  ZK_CLASS(TEXLBaseReportDM, TQLXBaseDM)

 public:
  explicit TEXLBaseReportDM(TComponent* AOwner) : TQLXBaseDM(AOwner) {}

  // ---- the module's life (3 steps: create, prepare, deliver)
  void AfterCreate() override;
  void FreeData() override;
  // Raises the translated rstr_fmtmsg_ErrPeriod when ABegin is after AEnd;
  // the former period then stays.
  void SetPeriod(TDateTime ABegin, TDateTime AEnd) override;

  // Hook for the caption-field bases: they add their caption fields here.
  virtual void AddResFields() {}
  // Stores the title and gives it to the component.
  virtual void SetTitle(const std::string& Value);
  virtual std::string GetDateCaption();
  // Stores the template's file name and applies the template at once.
  virtual void SetTemplateFile(const std::string& Value);
  virtual std::string GetTemplateFolder() { return TemplateFolder; }
  // PrepareData, then FillStandardFields.
  virtual void Prepare();
  // Builds and shows, or prints with AutoPrint. A build error is shown to the
  // operator (unless it is the user's abort) and not raised.
  virtual void Show();
  // Show; False when the build failed.
  bool ShowInSeries(int AIndex, int ACount);
  // Builds into FileName; False when there was nothing to build or the
  // folder does not exist. Errors are shown and raised.
  virtual bool DoSave();
  // FileName := the cleaned AFileName, then DoSave. The new workbook
  // replaces an existing file only when it is complete.
  bool Save(const std::string& AFileName);

  void SetDefaultTemplate();
  void ApplyTemplate();
  void FillStandardFields();
  TDateTime GetReportDateTime() const;
  bool IsEmpty() const;
  bool IsPrepared() const { return Prepared; }
  bool IsBuilt() const { return Built; }
  std::string GetName() const { return Name(); }
  std::string GetTitle() const { return Title; }
  // Prints ACopies copies on printer APrinterIndex (-1: the default); nothing
  // for fewer than one copy.
  void SetAutoPrint(int ACopies, int APrinterIndex);
  void ApplyPrintSettings();
  std::string GetSavedFileName() const { return SavedFileName; }
  void SetKeepOldFile(bool Value) { KeepOldFile = Value; }
  // Saves never replace an existing file: the first free numbered name is
  // taken instead (and GetSavedFileName tells which).
  void SetUniqueFileName(bool Value) { UniqueFileName = Value; }
  static bool IsUserBreak(const Exception& E);

  // ---- dictionary
  static void AddFieldToDict(TEXLReport* AReport, const std::string& AFieldName, const std::string& AValue = {});
  static void DelFieldToDict(TEXLReport* AReport, const std::string& AFieldName);
  void AddFieldToDict(const std::string& AFieldName, const std::string& AValue = {}) {
    AddFieldToDict(EXLReport, AFieldName, AValue);
  }
  void SetDictField(const std::string& Name, const std::string& Value) { AddFieldToDict(EXLReport, Name, Value); }
  void DelDictField(const std::string& Name) { DelFieldToDict(EXLReport, Name); }
  // Caption fields: ResPrefix + Name.
  void SetResField(const std::string& Name, const std::string& Value) { SetDictField(ResPrefix + Name, Value); }
  void DelResField(const std::string& Name) { DelDictField(ResPrefix + Name); }
  // Fields: one name ("nil" gives Unassigned) or names joined by ";" (a
  // variant array from 0).
  static void GetFieldValues(TDataSet* DataSet, const std::string& Fields, Variant& Value);

  // ---- bands and groups
  TEXLReportBand* FindBand(const std::string& Name) const;
  TEXLReportBand* GetBandByType(TEXLReportBandType BandType, int N) const;
  void SetBandRange(const std::string& Name, const std::string& Range);
  void DeleteBand(const std::string& Name);
  // The group header and its footer.
  void DeleteGroup(const std::string& Name);
  static std::string GetGroupFooterNameEx(int Footer, int Header);
  static std::string GetGroupFooterName(int N) { return GetGroupFooterNameEx(N, N); }
  // After the build, for a summary band: the output row of a template row;
  // else a message (shown even when quiet) and -1.
  int GetRowInReport(int ATemplateRow, TEXLReportBand* ABand);

  // ---- rows, columns and cells
  void DeleteRow(int Row);
  void DeleteColumn(const std::string& Letters);
  void AutoFitRow(int Row);
  // A single value goes to the first cell; an array cell by cell along the
  // rows (or down the columns) until the elements or the range end.
  static void SetRangeValuesEx(TEXLReport* AReport, const std::string& ARange, bool ByColumns, const Variant& Value);
  void SetRangeValues(const std::string& ARange, const Variant& Value, bool ByColumns = false) {
    SetRangeValuesEx(EXLReport, ARange, ByColumns, Value);
  }
  // Writes the parser's values (one item per column) into every row of ARange.
  void SetCellsOfParser(const std::string& ARange, const TMyCellsParser& Parser);
  static int GetColumnNumber(const std::string& Letters);
  static std::string GetColumnName(int N);
  static std::string GetCellAddress(int Row, int Col, bool AbsRow = false, bool AbsCol = false);
  static std::string GetNameFieldName(TDataSet* DataSet);
  static std::string GetIDFieldName(TDataSet* DataSet);
  static std::string GetAmountFieldName(TDataSet* DataSet);
  // The name of the record whose ID is 1 (the main item); empty without one.
  static std::string GetMainItemName(TDataSet* DataSet);

  // ---- number formats
  std::string GetAmountFormat() const { return NumberFormatOf(AmountDigits); }
  std::string GetCurrencyFormat() const { return NumberFormatOf(CurrencyDigits); }
  std::string GetCostFormat() const { return NumberFormatOf(CostDigits); }
  // Kind 0 the empty format, 1 amount, 2 currency, 3 cost; Cell1 may list
  // cells joined by ";". Errors are ignored.
  void SetNumberFormat(const std::string& Cell1, const std::string& Cell2, int Kind);

  // ---- blocks filled from data sets (after the build)
  void FillRangeFromDataSet(TDataSet* DataSet, std::string ARange, bool AutoFit);
  void FillRangeWithAmounts(TDataSet* DataSet, std::string ARange, bool AutoFit, const std::string& AmountField,
                            const std::string& NameField, const std::string& MainName);
  void FillRangeWithMainItem(TDataSet* DataSet, const std::string& ARange, bool AutoFit, const std::string& MainName);
  void OutTotalDataSet(TDataSet* DataSet, const std::string& ARange, bool AutoFit);
  void FrameRange(const std::string& ARange, bool AutoFit);
  // Between BeginBlockFills and EndBlockFills the fills above only read their
  // data sets and the sheet stays as it is, so that every block of a pass is
  // given by the rows it has before the pass (top to bottom, none
  // overlapping). EndBlockFills then inserts the copies of all the blocks by
  // one edit of the sheet and writes them: the sheet ends as the fills one
  // after another would leave it, without being moved once per block.
  void BeginBlockFills();
  void EndBlockFills();
  // Forgets the fills gathered (a pass that failed).
  void CancelBlockFills();

  // ---- fields (declaration order of the module)
  std::string Title;
  std::string TemplateFolder;
  std::string TemplateFile;
  std::string FileName;
  bool Prepared = false;
  bool UseCurrentRecord = false;
  TEXLReport* EXLReport = nullptr;  // not owned; set before AfterCreate
  bool AutoPrint = false;
  int Copies = 1;
  std::string DateTimeFormat;
  int PrinterIndex = -1;
  bool Built = false;
  bool BuildTimeSet = false;
  int LastRow = -1;
  bool LocalizeFormulas = false;  // set before AfterCreate
  std::string ResPrefix;          // "res" unless set before AfterCreate
  std::string LocalIF;
  TDateTime BuildTime;
  std::string FmtPrefix;
  int AmountDigits = 0, CurrencyDigits = 0, CostDigits = 0;
  bool KeepOldFile = false;
  bool UniqueFileName = false;
  bool NotEmpty = false;
  std::string SavedFileName;

 protected:
  // ---- hooks of the chain
  virtual void DoBeforeBuild(TEXLReport* Sender);
  virtual void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  virtual void BeforeFillFields() {}
  virtual void PrepareData() {}
  virtual void BeforeShow() {}
  virtual void AfterShow() {}
  // A warning beep and the translated rstrNoDataOnReps.
  virtual void ReportIsEmpty();
  virtual void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col);
  // Value := the mask's text formatted with the source field's value.
  virtual void FormatResField(TEXLReportField& MaskField, TField* SourceField, Variant& Value);
  // Where a mask field's value comes from; nothing here.
  virtual void FindResFieldSource(TEXLReportField& /*MaskField*/, TField*& SourceField) { SourceField = nullptr; }

  void ScanResFmtFields();
  bool DoDictFieldValue(TEXLReport* Sender, const std::string& FieldName, Variant& Value);

  // Sheets of the component: both while not built, else the working sheet.
  std::vector<TWorksheet*> TargetSheets();
  std::string NumberFormatOf(int Digits) const;

 private:
  // A block and what its copies are to show, read from the data set.
  struct TBlockFill {
    TXLArea Block;
    int Copies = 1;
    bool Empty = false;                      // no records: one copy, its references emptied
    std::vector<std::pair<int, int>> Cells;  // (row in the block from 0, column) of each reference
    std::vector<Variant> Values;             // Cells.size() per copy
    int NameCol = -1, AmountCol = -1;
    std::string MainName;
    bool AutoFit = false;
  };
  TBlockFill ReadBlockFill(TDataSet* DataSet, const std::string& ARange, bool AutoFit,
                           const std::string& AmountField, const std::string& NameField, const std::string& MainName);
  // Copies the block (at BlockRow now) into the rows below it and writes the values.
  void WriteBlockFill(const TBlockFill& Fill, int BlockRow);
  // Number formats and frame of the copies, the first at FilledRow.
  void FinishBlockFill(const TBlockFill& Fill, int FilledRow);
  bool TryShow();

  bool FGatheringFills = false;
  std::vector<TBlockFill> FBlockFills;

  TEXLAfterBuildEvent FFormerAfterBuild;
  TEXLGetFieldValueEvent FFormerFieldValue;
  bool FFieldValueHooked = false;
  std::vector<TEXLReportField*> FMaskFields;
  std::vector<TField*> FMaskSources;
};

// ---------------------------------------------------------------------------
// Totals blocks inserted after the build: a total registers a template
// range and its data set; while the component builds, every output of the
// range's first row is recorded (with a bookmark of the main data set) and
// the block keeps its references; after the build each recorded block is
// filled, later blocks moved down by the rows the earlier ones added.

class TInserting;
using TInsertingFillEvent = std::function<void(TInserting* Sender, int& Copies)>;

class TInserting : public TCollectionItem {
  ZK_CLASS(TInserting, TCollectionItem)

 public:
  explicit TInserting(TCollection* Collection) : TCollectionItem(Collection) {}
  std::string FirstCol, LastCol;
  int FirstRow = 0;
  int RowCount = 0;
  int Copies = 1;
  int Offset = 0;  // rows added above it by earlier blocks
  TInsertingFillEvent OnFill;
  // FirstRow + Offset over RowCount rows.
  std::string CurrentRange() const;
};

class TInsertingOrderList : public TCollection {
  ZK_CLASS(TInsertingOrderList, TCollection)

 public:
  TInserting* Items(int Index) const { return static_cast<TInserting*>(TCollection::Items(Index)); }
  TInserting& Add();
  // Fills the blocks in order of creation with a running row offset.
  virtual void Execute();
};

class TEXLTotalOrderList;
using TOutTotalEvent =
    std::function<void(TEXLTotalOrderList* Sender, const std::string& TemplRange, const std::string& Range, int& Copies)>;

class TEXLTotalOrderList : public TInsertingOrderList {
  ZK_CLASS(TEXLTotalOrderList, TInsertingOrderList)

 public:
  explicit TEXLTotalOrderList(TEXLBaseReportDM* Module);
  ~TEXLTotalOrderList() override;

  // Registers a block by its range's first row; a second total of the same
  // first row and range raises the list's duplicate error.
  void AddTotal(const std::string& Range, TDataSet* DataSet);
  bool Active() const { return FActive; }
  // True hooks the component's cell-value and after-build events (the former
  // handlers still run); False puts them back.
  void SetActive(bool Value);

  TDataSet* GetDSOfInserting(const TInserting* Item) const;
  std::string GetTemplRangeOfInserting(const TInserting* Item) const;
  const TBookmark& GetFieldsOfInserting(const TInserting* Item) const;
  // Only inside OutTotalEvent: fields of the main data set at the current
  // inserting's record.
  void GetMainDSFieldsValues(const std::string& Fields, Variant& Value);
  void DefaultOutTotal(TEXLTotalOrderList* Sender, const std::string& TemplRange, const std::string& Range, int& Copies,
                       bool AutoFit);
  TInserting* CurrentInserting() const { return FCurrentInserting; }
  // Fills every recorded block in one pass of the module's block fills: an
  // OutTotalEvent fills through the module's fills (or hides rows) and
  // inserts no rows itself; the ranges it is given are the rows before the
  // pass.
  void Execute() override;

  TOutTotalEvent OutTotalEvent;

 private:
  struct TBookkeeping {
    TInserting* Inserting;
    int Total;
    TBookmark Bookmark;
  };
  const TBookkeeping& FindBookkeeping(const TInserting* Item, const char* method) const;
  void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col);
  void Fill(TInserting* Sender, int& Copies);
  void Record(int Total, int OutputRow);

  TEXLBaseReportDM* FModule;
  TStringList FTotals;  // "first row=range", object: the total's data set
  std::vector<TBookkeeping> FBookkeeping;
  bool FActive = false;
  TEXLSetCellValueEvent FFormerCellValue;
  TEXLAfterBuildEvent FFormerAfterBuild;
  TInserting* FCurrentInserting = nullptr;
  std::vector<TXLArea> FAreas;       // of the totals, while active
  std::vector<int> FLastOutputRow;  // per total: the output row recorded last
};
