// TEXLReport: the template report component. A report module gives it a
// template workbook and sheet, a data set, a dictionary of text fields and a
// list of bands (template ranges); Show builds the report sheet from them:
//
//   title
//   for every record of the data set, in its current order:
//     the headers of the groups whose key changed (outer first)
//     the data rows (and the detail bands of the record)
//     the footers of the groups that close (inner first)
//   summary
//
// Cells of a band may hold tags, replaced while the band is written:
//   #Name             a dictionary field (or a name the field-value event answers)
//   #DS.Field         a field of a data set of the module, current record
//   #SUM(DS.Field)    the field's sum over the group (footers) or the report (summary)
// Tag names are compared ignoring case; a cell may hold several tags and text.
//
// Before the build the component keeps two sheets: the template sheet (what
// the bands read) and the report sheet (what is written and saved). Module
// code that shapes the template before the build changes both.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Classes.h"
#include "DB.h"
#include "Excel.h"
#include "Variant.h"

class TEXLReport;
class TEXLReportBands;

// The spreadsheet application the report workbooks live in: its version,
// the user's locale (list, decimal and thousands separators) and the name of
// the IF function in the user's language.
class TEXLApplication : public TXLApplication {
 public:
  static TEXLApplication& Default();
  std::string LocalIF = "IF";
};

// Values between variants and cells: dates become serial numbers, Null and
// Unassigned an empty cell; an error cell reads as its code.
TXLValue VariantToXLValue(const Variant& value);
Variant XLValueToVariant(const TXLValue& value);

// A formula ("=...") between the file's form and the user's local form: the
// list separator, the decimal separator and the name of IF. Texts in quotes
// and quoted sheet names stay as they are.
std::string FormulaToLocal(std::string_view formula, const TEXLApplication& app);
std::string FormulaFromLocal(std::string_view formula, const TEXLApplication& app);

// ---------------------------------------------------------------------------
// Dictionary

// A field's name is given when it is made (the dictionary's lookup is
// kept by name).
class TEXLReportField : public TCollectionItem {
  ZK_CLASS(TEXLReportField, TCollectionItem)

 public:
  explicit TEXLReportField(TCollection* dictionary, std::string fieldName = {})
      : TCollectionItem(dictionary), FieldName(std::move(fieldName)) {}
  const std::string FieldName;
  std::string Value;
};

// The text fields of a report, in the order they were added. Freeing a
// field (delete) takes it out.
class TEXLReportDictionary : public TCollection {
  ZK_CLASS(TEXLReportDictionary, TCollection)

 public:
  TEXLReportField& Add(const std::string& fieldName = {}, const std::string& value = {});
  TEXLReportField* Fields(int index) const { return static_cast<TEXLReportField*>(Items(index)); }
  // Ignoring case, the first of that name; nullptr when absent.
  TEXLReportField* FindField(std::string_view name) const;
  // Raises EEXLError naming the field when absent.
  TEXLReportField& FieldByName(std::string_view name) const;

 private:
  TEXLReportField* ScanField(std::string_view name) const;
  // The first field of each name folded to lower case, kept up as fields
  // are added and made again after one is taken out. A name that is no
  // UTF-8 is looked for field by field.
  mutable std::unordered_map<std::string, TEXLReportField*> FIndex;
  mutable uint64_t FIndexedChanges = 0;
  mutable int FIndexedCount = 0;
  mutable bool FOddNames = false;
};

// ---------------------------------------------------------------------------
// Bands

enum TEXLReportBandType {
  xlrbtTitle = 0,
  xlrbtGroupHeader = 1,
  xlrbtMasterData = 2,
  xlrbtDetailHeader = 3,
  xlrbtDetailData = 4,
  xlrbtGroupFooter = 6,
  xlrbtSummary = 7,
};

class TEXLReportBand {
 public:
  TEXLReportBand(TEXLReportBands& owner, TEXLReportBandType type, int groupNumber);
  ~TEXLReportBand();
  TEXLReportBand(const TEXLReportBand&) = delete;
  TEXLReportBand& operator=(const TEXLReportBand&) = delete;

  TEXLReportBandType BandType() const { return FType; }
  // "Title", "MasterData", "GroupHeaderN", "GroupFooterN - GHm" (m: the
  // group of the header whose footer it is, else N), "DetailHeader",
  // "DetailData", "Summary".
  std::string DisplayName() const;
  int Index() const;  // place in the band list

  // The template range, always as "A9:N9". Setting a text that is no range
  // raises EEXLError naming the band and the text.
  std::string Range() const;
  void SetRange(std::string_view range);
  const TXLArea& Area() const { return FArea; }

  // Groups are ordered by their number (1 the outermost).
  int GroupNumber() const { return FGroupNumber; }
  void SetGroupNumber(int number);
  // A group header: the field whose change starts a new group, and its
  // footer band (nullptr: the group has none).
  std::string KeyField;
  TEXLReportBand* Footer() const { return FFooter; }
  void SetFooter(TEXLReportBand* footer) { FFooter = footer; }
  // A detail band: the data set of its rows (typically a detail of the
  // report's data set through its master source).
  TDataSet* DataSet = nullptr;

  // The first output row of every copy of the band in the last build.
  const std::vector<int>& OutputRows() const { return FOutputRows; }

 private:
  friend class TEXLReportBands;
  friend class TEXLReportBuilder;
  TEXLReportBands* FOwner;
  TEXLReportBandType FType;
  int FGroupNumber;
  TXLArea FArea;
  TEXLReportBand* FFooter = nullptr;
  std::vector<int> FOutputRows;
};

// The bands, kept in the order title, group headers by group number, data,
// detail bands, group footers by number, summary, whatever the order they
// were added in.
class TEXLReportBands {
 public:
  TEXLReportBands() = default;
  ~TEXLReportBands() { Clear(); }
  TEXLReportBands(const TEXLReportBands&) = delete;
  TEXLReportBands& operator=(const TEXLReportBands&) = delete;

  TEXLReportBand& Add(TEXLReportBandType type, std::string_view range, int groupNumber = 0);
  int Count() const { return int(FItems.size()); }
  TEXLReportBand& Items(int index) const;  // raises EEXLError for a bad index
  TEXLReportBand& operator[](int index) const { return Items(index); }
  TEXLReportBand* Find(std::string_view displayName) const;  // exact name; nullptr when none
  // The n-th band (from 1) of the type; nullptr when there are fewer.
  TEXLReportBand* ByType(TEXLReportBandType type, int n = 1) const;
  int IndexOf(const TEXLReportBand* band) const;
  void Delete(TEXLReportBand* band);
  // A group header and the footer it names.
  void DeleteGroup(TEXLReportBand* header);
  void Clear();

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  friend class TEXLReportBand;
  void Sort();
  void Forget(const TEXLReportBand* band);  // drops footer links to the band
  std::vector<std::unique_ptr<TEXLReportBand>> FItems;
};

// ---------------------------------------------------------------------------
// Viewer and printer

// The commands that show and print built workbooks. Each is run by
// "/bin/sh -c" with its arguments as positional parameters, never spliced
// into the text: $1 the workbook, and for printing $2 the copies and $3 the
// printer name (empty: the default printer). By default the desktop's
// opener shows the workbook, and LibreOffice prints it without a window,
// once per copy, on the default printer (-p) or the named one (--pt).
inline constexpr const char* DefaultViewerCommand = "xdg-open \"$1\"";
inline constexpr const char* DefaultPrintCommand =
    "n=${2:-1}; while [ \"$n\" -gt 0 ]; do "
    "if [ -n \"$3\" ]; then soffice --headless --pt \"$3\" \"$1\"; else soffice --headless -p \"$1\"; fi "
    "|| exit; n=$((n - 1)); done";
struct TEXLReportSettings {
  std::string ViewerCommand = DefaultViewerCommand;
  std::string PrintCommand = DefaultPrintCommand;
  std::string TempDir;  // where Show without a file name builds; empty: the system's
};
TEXLReportSettings& EXLReportSettings();

// Runs a command as above; with Wait its exit status, else 0 once started.
// Replaceable (tests put a recorder here).
using TEXLCommandRunner =
    std::function<int(const std::string& command, const std::vector<std::string>& args, bool wait)>;
TEXLCommandRunner& EXLCommandRunner();
int RunShellCommand(const std::string& command, const std::vector<std::string>& args, bool wait);

// ---------------------------------------------------------------------------
// The component

enum TEXLReportOption {
  xroShowErrors,      // a failed Show also puts its message in an error box before it raises
  xroRecalculate,     // saved workbooks carry the computed values of their formulas
  xroConfirmReplace,  // Show(FileName) asks before it replaces an existing file
};
using TEXLReportOptions = TSet<TEXLReportOption>;

using TEXLReportNotifyEvent = std::function<void(TEXLReport* Sender)>;
// Answers a tag: true when it gave Value.
using TEXLGetFieldValueEvent =
    std::function<bool(TEXLReport* Sender, const std::string& FieldName, Variant& Value)>;
using TEXLSetCellValueEvent =
    std::function<void(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value)>;
using TEXLFormatCellEvent = std::function<void(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                               int Col, int Row, int TemplateRow)>;
using TEXLAfterBuildEvent = std::function<void(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col)>;
// Finds a data set of the module by its name for "#Name.Field" tags.
using TEXLDataSetLookup = std::function<TDataSet*(const std::string& Name)>;

class TEXLReport : public TComponent {
  ZK_CLASS(TEXLReport, TComponent)

 public:
  explicit TEXLReport(TComponent* owner, TEXLApplication& app = TEXLApplication::Default());
  ~TEXLReport() override;

  // ---- template
  const std::string& Template() const { return FTemplate; }
  // Takes the workbook and resets the sheet name to its first sheet. The
  // file is read at the first use of a sheet; a missing or broken file
  // raises EEXLError naming it then.
  void SetTemplate(const std::string& fileName);
  std::string TemplSheet() const { return FTemplSheet; }
  void SetTemplSheet(const std::string& name);
  // The sheets; the first use reads the template (EEXLError naming the file
  // or the sheet that does not exist).
  TWorksheet& TemplateSheet();
  TWorksheet& Sheet();  // the report sheet
  TWorkbook& Workbook();

  // ---- data
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  TEXLDataSetLookup DataSetLookup;  // unset: the owner's components are searched
  std::string Title;
  TEXLReportDictionary& Dictionary() { return FDictionary; }
  TEXLReportBands& Bands() { return FBands; }

  // ---- output
  bool AutoPrint = false;
  int Copies = 1;
  std::string PrinterName;  // empty: the default printer
  TEXLReportOptions Options{xroRecalculate};
  TEXLApplication& Application() const { return *FApp; }

  // Builds the report. With a file name the workbook is written to it (into
  // a temporary file beside it first, so a failure leaves no file and an old
  // one whole); without one it is written into the temporary folder and
  // shown with the viewer command, or printed with the print command when
  // AutoPrint is on.
  void Show(const std::string& FileName = {});
  bool Built() const { return FBuilt; }
  int LastRow() const { return FLastRow; }  // the last output row of the last build
  // The rows a build would write now (title, group headers and footers,
  // data and detail bands, summary), found by walking the data as the build
  // does, without writing. The template is read when needed.
  int CountRows();
  // The rows the report sheet may take: a sheet's 1,048,576; a smaller
  // figure tries the limit on a small report. A build that goes past it
  // raises EEXLError before writing the first row beyond.
  int MaxRows = XLMaxRows;
  int LastCol() const { return FLastCol; }

  // ---- events
  TEXLReportNotifyEvent OnBeforeBuild;
  TEXLGetFieldValueEvent OnGetFieldValue;
  TEXLSetCellValueEvent OnSetCellValue;
  TEXLFormatCellEvent OnFormatCell;
  TEXLAfterBuildEvent OnAfterBuild;

  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TEXLReportBuilder;
  void LoadTemplate();
  void Build();
  void Save(const std::string& fileName);
  void ShowBuilt();
  std::string TempFileName() const;
  TDataSet* FindDataSet(const std::string& name) const;

  TEXLApplication* FApp;
  std::string FTemplate, FTemplSheet;
  std::unique_ptr<TWorkbook> FTemplateBook, FReportBook;
  TDataSet* FDataSet = nullptr;
  TEXLReportDictionary FDictionary;
  TEXLReportBands FBands;
  bool FBuilt = false;
  int FLastRow = 0, FLastCol = 0;
};
