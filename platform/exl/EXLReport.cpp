/*
 * Builds spreadsheet reports from a template whose row ranges are marked as bands. TEXLReport
 * keeps two workbooks, a copy of the template to read and a report workbook to write. For each run
 * a TEXLReportBuilder first compiles the bands into row and cell programs, then walks the data and
 * replays them downwards from row 1, with FNextRow as the shared cursor. Show builds the report
 * and then saves it or passes a temporary file to the viewer or print command. Value and formula
 * conversion, the tag dictionary and the band list come first, because the builder rests on them.
 */
#include "EXLReport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LangPack.h"
#include "SysUtils.h"
#include "Windows.h"
#include "XlsxIO.h"

extern char** environ;

// ---------------------------------------------------------------------------
// Application, values and formulas

TEXLApplication& TEXLApplication::Default() {
  static TEXLApplication app;
  return app;
}

// Empty and null both become an empty cell, and a date becomes its plain number. What is neither
// text nor one of the listed types goes through AsDouble.
TXLValue VariantToXLValue(const Variant& value) {
  switch (value.VarType() & varTypeMask) {
    case varEmpty:
    case varNull: return {};
    case varBoolean: return value.AsBoolean();
    case varDate: return value.AsDateTime().Value;
    default: break;
  }
  if (value.IsArray()) throw EEXLError("A list of values cannot be written into one cell");
  if (value.IsStr()) return value.AsString();
  return value.AsDouble();
}

Variant XLValueToVariant(const TXLValue& value) {
  switch (value.Kind()) {
    case TXLValueKind::Number: return value.Number();
    case TXLValueKind::String: return value.String();
    case TXLValueKind::Boolean: return value.Boolean();
    case TXLValueKind::Error: return value.ErrorCode();
    case TXLValueKind::Empty: break;
  }
  return Unassigned;
}

namespace {

bool IsDigitAt(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }
// Bytes from 0x80 up count as part of a name, so a letter of a non-ASCII UTF-8 name is not taken
// for a word boundary.
bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         (unsigned char)c >= 0x80;
}

// Whether a text in upper case is an ASCII text: case mapping keeps every
// character's length, so only ASCII letters map to ASCII.
bool AsciiUpperIs(std::string_view s, std::string_view ascii) {
  // Only s is mapped to upper case; the caller must pass ascii in upper case already.
  if (s.size() != ascii.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
    if (c != ascii[i]) return false;
  }
  return true;
}

// Rewrites a formula outside its quoted parts: the list separator, the
// decimal separator of numbers and the name of IF, from one form to the other.
std::string TranslateFormula(std::string_view f, std::string_view listFrom, std::string_view listTo,
                             std::string_view decFrom, std::string_view decTo, std::string_view ifFrom,
                             std::string_view ifTo) {
  // The text is read once and the output is never read again, so a comma written as a decimal
  // separator cannot turn into a list separator. To a locale with "," for decimals, ";" for lists
  // and IF unchanged, "IF(A1>1.5,2)" becomes "IF(A1>1,5;2)".
  std::string out;
  out.reserve(f.size() + 8);
  std::string ifCall = AnsiUpperCase(ifFrom) + "(";
  // An ASCII name can be compared in place; any other needs a case-mapped copy at each word start.
  const bool asciiIf = std::all_of(ifCall.begin(), ifCall.end(), [](char c) { return (unsigned char)c < 0x80; });
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '"' || c == '\'') {  // a text or a quoted sheet name, doubled quotes inside
      // Finds the closing quote and steps over doubled ones. A quote that is never closed takes
      // the rest of the formula unchanged.
      size_t j = i + 1;
      while (j < f.size() && !(f[j] == c && (j + 1 >= f.size() || f[j + 1] != c))) j += f[j] == c ? 2 : 1;
      out.append(f.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    // The IF inside "SUMIF(" must stay, so the name has to begin a word. The bracket in ifCall
    // keeps longer names such as "IFERROR(" out.
    bool wordStart = i == 0 || !IsNameByte(f[i - 1]);
    if (wordStart && (asciiIf ? AsciiUpperIs(f.substr(i, ifCall.size()), ifCall)
                              : AnsiUpperCase(f.substr(i, ifCall.size())) == ifCall)) {
      out.append(ifTo).push_back('(');
      i += ifCall.size();
      continue;
    }
    // The separator is a decimal point only with a digit on one side, as in ".5" or "5."; a point
    // between the letters of a name stays.
    if (f.substr(i).starts_with(decFrom) && (IsDigitAt(f, i + decFrom.size()) || (i > 0 && IsDigitAt(f, i - 1)))) {
      out.append(decTo);
      i += decFrom.size();
      continue;
    }
    if (f.substr(i).starts_with(listFrom)) {
      out.append(listTo);
      i += listFrom.size();
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace

// IF is the only function name translated; other names pass through as they are.
std::string FormulaToLocal(std::string_view formula, const TEXLApplication& app) {
  const TXLLocale& l = app.Locale;
  return TranslateFormula(formula, ",", l.ListSeparator, ".", l.DecimalSeparator, "IF", app.LocalIF);
}

std::string FormulaFromLocal(std::string_view formula, const TEXLApplication& app) {
  const TXLLocale& l = app.Locale;
  return TranslateFormula(formula, l.ListSeparator, ",", l.DecimalSeparator, ".", app.LocalIF, "IF");
}

// ---------------------------------------------------------------------------
// Dictionary

TEXLReportField& TEXLReportDictionary::Add(const std::string& fieldName, const std::string& value) {
  auto* field = new TEXLReportField(this, fieldName);
  field->Value = value;
  return *field;
}

// The field with the lowest index wins when names repeat. FindField keeps the same rule in its
// index.
TEXLReportField* TEXLReportDictionary::ScanField(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Fields(i)->FieldName, name)) return Fields(i);
  return nullptr;
}

namespace {

// The lookup key of a name: SameText compares the lower-case letters of
// well-formed UTF-8, so it is the name in lower case. False for a name that
// is no UTF-8.
bool FieldKey(std::string_view name, std::string& key) {
  key.assign(name);
  for (char& c : key) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (Utf8InvalidAt(name) != std::string_view::npos) return false;
      // The key is made again from the original name, since the loop has already changed part of
      // it. When the name is no UTF-8 the key is left half converted and must not be used.
      key = AnsiLowerCase(name);
      return true;
    }
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  }
  return true;
}

}  // namespace

// The index is brought up to date at lookup time, not when fields change, so adding many fields in
// a row costs nothing extra until the first search.
TEXLReportField* TEXLReportDictionary::FindField(std::string_view name) const {
  if (FIndexedChanges != Changes()) {
    // Fields only added since go on the end; after any removal the lookup
    // is made anew.
    if (Changes() - FIndexedChanges != uint64_t(Count() - FIndexedCount)) {
      FIndex.clear();
      FOddNames = false;
      FIndexedCount = 0;
    }
    std::string key;
    for (; FIndexedCount < Count(); ++FIndexedCount) {
      TEXLReportField* field = Fields(FIndexedCount);
      // A name that has no key cannot be found through the index, so one such name sends all
      // lookups to ScanField. emplace keeps the first field of a repeated name.
      if (!FieldKey(field->FieldName, key)) FOddNames = true;
      else FIndex.emplace(std::move(key), field);
    }
    FIndexedChanges = Changes();
  }
  std::string key;
  if (FOddNames || !FieldKey(name, key)) return ScanField(name);
  auto it = FIndex.find(key);
  return it == FIndex.end() ? nullptr : it->second;
}

TEXLReportField& TEXLReportDictionary::FieldByName(std::string_view name) const {
  if (TEXLReportField* field = FindField(name)) return *field;
  throw EEXLError("TEXLReportDictionary.FieldByName: field \"" + std::string(name) + "\" not found");
}

// ---------------------------------------------------------------------------
// Bands

TEXLReportBand::TEXLReportBand(TEXLReportBands& owner, TEXLReportBandType type, int groupNumber)
    : FOwner(&owner), FType(type), FGroupNumber(groupNumber) {}

// Headers point at their footer without owning it; Forget clears those pointers before the footer
// is gone.
TEXLReportBand::~TEXLReportBand() { FOwner->Forget(this); }

int TEXLReportBand::Index() const { return FOwner->IndexOf(this); }

std::string TEXLReportBand::DisplayName() const {
  switch (FType) {
    case xlrbtTitle: return "Title";
    case xlrbtMasterData: return "MasterData";
    case xlrbtDetailHeader: return "DetailHeader";
    case xlrbtDetailData: return "DetailData";
    case xlrbtSummary: return "Summary";
    case xlrbtGroupHeader: return "GroupHeader" + std::to_string(FGroupNumber);
    case xlrbtGroupFooter: break;
  }
  // The footer shows the number of the header that uses it, which may differ from its own:
  // "GroupFooter2 - GH1". When several headers share it, the last one in the list is named;
  // without a header it shows its own number.
  int header = FGroupNumber;
  for (const auto& b : *FOwner)
    if (b->FFooter == this) header = b->FGroupNumber;
  return "GroupFooter" + std::to_string(FGroupNumber) + " - GH" + std::to_string(header);
}

// Both corners are written even for a single cell, as "B7:B7", unlike AreaAddress.
std::string TEXLReportBand::Range() const {
  return CellAddress(FArea.Row1, FArea.Col1) + ":" + CellAddress(FArea.Row2, FArea.Col2);
}

void TEXLReportBand::SetRange(std::string_view range) {
  try {
    // The text is parsed into a local first, so a bad range leaves the band's area as it was.
    TXLArea area = ParseArea(range);
    if (area.WholeCols()) throw EEXLError("a band covers rows of cells");
    FArea = area;
  } catch (const EEXLError& e) {
    throw EEXLError("TEXLReportBand.SetRange: band \"" + DisplayName() + "\": range \"" + std::string(range) +
                    "\" is not valid (" + e.Message() + ")");
  }
}

void TEXLReportBand::SetGroupNumber(int number) {
  FGroupNumber = number;
  // Sorting changes band indexes, but pointers and references to bands stay valid because the list
  // holds them through unique_ptr.
  FOwner->Sort();
}

TEXLReportBand& TEXLReportBands::Add(TEXLReportBandType type, std::string_view range, int groupNumber) {
  auto band = std::make_unique<TEXLReportBand>(*this, type, groupNumber);
  // The range is set before the band joins the list, so a bad range raises without leaving a
  // half-made band behind.
  band->SetRange(range);
  FItems.push_back(std::move(band));
  TEXLReportBand& added = *FItems.back();
  Sort();
  return added;
}

// Orders by the value of the type, then by group number; bands equal in both keep the order they
// were added in. The builder depends on this: the group header with the lowest number becomes the
// outermost group.
void TEXLReportBands::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return std::pair(int(a->FType), a->FGroupNumber) < std::pair(int(b->FType), b->FGroupNumber);
  });
}

TEXLReportBand& TEXLReportBands::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EEXLError("TEXLReportBands.Items: band index " + std::to_string(index) + " is out of range");
  return *FItems[index];
}

TEXLReportBand* TEXLReportBands::Find(std::string_view displayName) const {
  for (const auto& b : FItems)
    if (b->DisplayName() == displayName) return b.get();
  return nullptr;
}

// n counts from 1; zero or less finds nothing.
TEXLReportBand* TEXLReportBands::ByType(TEXLReportBandType type, int n) const {
  for (const auto& b : FItems)
    if (b->FType == type && --n == 0) return b.get();
  return nullptr;
}

int TEXLReportBands::IndexOf(const TEXLReportBand* band) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == band) return i;
  return -1;
}

void TEXLReportBands::Delete(TEXLReportBand* band) {
  int index = IndexOf(band);
  if (index < 0) throw EEXLError("TEXLReportBands.Delete: the band is not in the list");
  // The destructor calls Forget, which reads through each item of the list, so the emptied slot
  // must be erased before the band dies.
  std::unique_ptr<TEXLReportBand> doomed = std::move(FItems[index]);  // freed after the list is whole again
  FItems.erase(FItems.begin() + index);
}

void TEXLReportBands::DeleteGroup(TEXLReportBand* header) {
  // The footer is read first because Delete frees the header.
  TEXLReportBand* footer = header->FFooter;
  Delete(header);
  if (footer) Delete(footer);
}

void TEXLReportBands::Clear() {
  // The bands die when doomed goes out of scope, and by then Forget finds an empty list to walk.
  std::vector<std::unique_ptr<TEXLReportBand>> doomed = std::move(FItems);
  FItems.clear();
}

void TEXLReportBands::Forget(const TEXLReportBand* band) {
  for (const auto& b : FItems)
    if (b->FFooter == band) b->FFooter = nullptr;
}

// ---------------------------------------------------------------------------
// Viewer and printer

TEXLReportSettings& EXLReportSettings() {
  static TEXLReportSettings settings;
  return settings;
}

// Returned by reference so that a program can put its own runner in place of the shell.
TEXLCommandRunner& EXLCommandRunner() {
  static TEXLCommandRunner runner = RunShellCommand;
  return runner;
}

// Returns the exit status, or -1 when the shell could not be started or was killed by a signal.
// Without waiting, the status only tells that the shell ran, not how the command fared.
int RunShellCommand(const std::string& command, const std::vector<std::string>& args, bool wait) {
  // Without waiting, the shell starts the command in the background and ends
  // at once; the arguments reach the command as "$1"... either way.
  std::string script = wait ? command : "(" + command + ") </dev/null >/dev/null 2>&1 &";
  // The word after the script becomes $0, so args start at $1. They are passed as separate words
  // and not pasted into the script, so a file name with spaces needs no escaping here.
  std::vector<std::string> words{"/bin/sh", "-c", script, "sh"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave the child unreaped.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------------------
// The build

namespace {

// One piece of a cell with tags.
struct TPiece {
  // Text is literal, a dictionary piece starts from its field's value, an event piece has only the
  // field-value event to answer it, a field piece reads the current record and a sum piece reads a
  // running total.
  enum TKind : uint8_t { pkText, pkDict, pkEvent, pkField, pkSum };
  TKind Kind = pkText;
  std::string Text;  // the literal text, or the tag's name
  TEXLReportField* DictField = nullptr;
  TField* Field = nullptr;
  // The position of the summed field in FSumFields, and so in each level of FSums.
  int Sum = -1;

  static TPiece Of(TKind kind, std::string_view text) {
    TPiece piece;
    piece.Kind = kind;
    piece.Text = text;
    return piece;
  }
};

struct TCellProgram {
  // A blank program is made only when OnSetCellValue is set, so that the event also hears of
  // columns where the template has no cell.
  enum TKind : uint8_t { ckBlank, ckValue, ckFormula, ckTags };
  TKind Kind = ckBlank;
  int Col = 0;
  bool HasCell = false;  // the template has a cell here (its format is written even when empty)
  uint32_t Style = 0;    // in the report workbook
  TXLCell Cell;          // Value: the cell, its text in the report workbook
  Variant Initial;       // Value: the value as the events see it
  std::string Formula;   // Formula: the template's formula
  std::vector<TPiece> Pieces;
};

struct TRowProgram {
  int TemplateRow = 0;
  TXLRow Props;
  std::vector<TCellProgram> Cells;
};

struct TBandProgram {
  TEXLReportBand* Band = nullptr;
  int SumLevel = -1;  // the sums a band shows: 0 the report's, g + 1 group g's; -1 none
  std::vector<TRowProgram> Rows;
  // Columns stay as they are in the template, because a band moves only down the sheet.
  std::vector<TXLArea> Merges;  // rows relative to the band's first row
  std::vector<int> Breaks;      // the same
};

struct TGroup {
  TEXLReportBand* Header;
  TField* Key;
  const TBandProgram* HeaderProgram;
  const TBandProgram* FooterProgram;  // nullptr without a footer
};

// A tag starts with a letter or an underscore, so "#5" stays literal text.
bool IsTagStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsTagChar(char c) { return IsTagStart(c) || (c >= '0' && c <= '9'); }

size_t TagNameEnd(std::string_view s, size_t i) {
  while (i < s.size() && IsTagChar(s[i])) ++i;
  return i;
}

std::string PieceText(const Variant& v) { return v.IsNumeric() ? FloatToStr(v.AsDouble()) : VarToStr(v); }

}  // namespace

class TEXLReportBuilder {
 public:
  // Reading the two sheets loads the template if that has not happened yet. A builder serves a
  // single run: Compile appends to the program lists, so a second call on the same object would
  // write each band twice.
  TEXLReportBuilder(TEXLReport& report)
      : FReport(report),
        FTemplate(report.TemplateSheet()),
        FSheet(report.Sheet()),
        FStyles(FTemplate.Workbook().Styles(), FSheet.Workbook().Styles()) {}

  void Run();
  // The rows Run would write, found by the same walk over the data without
  // writing anything.
  int Count();

 private:
  [[noreturn]] void Fail(const TEXLReportBand* band, int row, int col, const std::string& text) const;

  // compiling
  void Compile();
  TBandProgram CompileBand(TEXLReportBand* band, int sumLevel);
  TCellProgram CompileCell(const TBandProgram& program, int row, const TXLCell* cell, int col);
  std::vector<TPiece> ParseTags(const TBandProgram& program, int row, int col, std::string_view text);
  TPiece CompileDataTag(const TBandProgram& program, int row, int col, std::string_view tag,
                        std::string_view dataSet, std::string_view field, bool sum);
  TField* KeyField(TEXLReportBand* header) const;

  // writing
  void Output(const TBandProgram& band);
  void WriteCell(const TBandProgram& band, const TRowProgram& row, const TCellProgram& cell, int out);
  void WriteValue(int row, const TCellProgram& cell, const Variant& value);
  Variant TagsValue(const TBandProgram& band, const TCellProgram& cell);
  Variant TypedDictionaryText(const TCellProgram& cell, const Variant& value) const;
  Variant PieceValue(const TBandProgram& band, const TPiece& piece);
  void ResetSums(int level);
  void AddSums();
  void OutputDetails();
  void Records();
  int ChangedLevel(const std::vector<Variant>& a, const std::vector<Variant>& b) const;
  std::vector<Variant> Keys() const;
  void Walk();
  void StretchPrintArea();
  int Limit() const { return std::clamp(FReport.MaxRows, 1, XLMaxRows); }

  TEXLReport& FReport;
  TWorksheet& FTemplate;
  TWorksheet& FSheet;
  TXLStyleImport FStyles;  // template style -> report style

  std::vector<TBandProgram> FTitles, FData, FDetailHeaders, FDetailData, FSummaries;
  // TGroup keeps pointers to these programs; unique_ptr holds them in place while the vector
  // grows.
  std::vector<std::unique_ptr<TBandProgram>> FGroupPrograms;
  std::vector<TGroup> FGroups;
  // Filled while bands are compiled, each field once however many tags sum it.
  std::vector<TField*> FSumFields;
  std::vector<std::vector<double>> FSums;  // by level: 0 the report, g + 1 group g

  // The next row to write, counted from 1; after the walk the last row is FNextRow - 1.
  int FNextRow = 1;
  // The right edge of the written bands' areas, not of the cells that got a value.
  int FLastCol = 0;
  bool FCounting = false;  // rows are counted, nothing is written
};

// A null band or a row of 0 leaves that part of the location out of the message.
void TEXLReportBuilder::Fail(const TEXLReportBand* band, int row, int col, const std::string& text) const {
  std::string where = "template \"" + FReport.Template() + "\", sheet \"" + FTemplate.Name() + "\"";
  if (band) where += ", band \"" + band->DisplayName() + "\"";
  if (row > 0) where += ", cell " + CellAddress(row, col);
  throw EEXLError("TEXLReport.Show: " + where + ": " + text);
}

TField* TEXLReportBuilder::KeyField(TEXLReportBand* header) const {
  TDataSet* ds = FReport.DataSet();
  if (!ds) Fail(header, 0, 0, "the report has no data set to group");
  if (header->KeyField.empty()) Fail(header, 0, 0, "the group has no key field");
  TField* key = ds->FindField(header->KeyField);
  if (!key) Fail(header, 0, 0, "the data set \"" + ds->Name() + "\" has no field \"" + header->KeyField + "\"");
  return key;
}

void TEXLReportBuilder::Compile() {
  std::vector<TEXLReportBand*> headers;
  for (const auto& b : FReport.Bands()) {
    TEXLReportBand* band = b.get();
    switch (band->BandType()) {
      case xlrbtTitle: FTitles.push_back(CompileBand(band, -1)); break;
      case xlrbtMasterData: FData.push_back(CompileBand(band, -1)); break;
      case xlrbtDetailHeader: FDetailHeaders.push_back(CompileBand(band, -1)); break;
      case xlrbtDetailData:
        // OutputDetails uses the band's data set without testing it, so its absence has to be
        // caught here.
        if (!band->DataSet) Fail(band, 0, 0, "the detail band has no data set");
        FDetailData.push_back(CompileBand(band, -1));
        break;
      case xlrbtSummary: FSummaries.push_back(CompileBand(band, 0)); break;
      case xlrbtGroupHeader: headers.push_back(band); break;
      case xlrbtGroupFooter: break;  // through its header; a footer no header names is never written
    }
  }
  // The headers arrive sorted by group number, so g = 0 is the outermost group. Its sums are kept
  // at level g + 1, since level 0 belongs to the whole report.
  for (size_t g = 0; g < headers.size(); ++g) {
    TEXLReportBand* header = headers[g];
    const TBandProgram* footer = nullptr;
    if (header->Footer())
      footer = FGroupPrograms.emplace_back(std::make_unique<TBandProgram>(CompileBand(header->Footer(), int(g) + 1)))
                   .get();
    const TBandProgram* head = FGroupPrograms.emplace_back(std::make_unique<TBandProgram>(CompileBand(header, -1))).get();
    FGroups.push_back({header, KeyField(header), head, footer});
  }
  if (!FData.empty() && !FReport.DataSet()) Fail(FData.front().Band, 0, 0, "the report has no data set");
  // This has to follow the compiling of all bands, because that is what fills FSumFields. Two
  // groups and three summed fields give three levels of three zeros.
  FSums.assign(FGroups.size() + 1, std::vector<double>(FSumFields.size(), 0.0));
}

TBandProgram TEXLReportBuilder::CompileBand(TEXLReportBand* band, int sumLevel) {
  TBandProgram program;
  program.Band = band;
  program.SumLevel = sumLevel;
  const TXLArea& area = band->Area();
  bool everyCell = bool(FReport.OnSetCellValue);
  for (int r = area.Row1; r <= area.Row2; ++r) {
    TRowProgram& row = program.Rows.emplace_back();
    row.TemplateRow = r;
    if (const TXLRow* props = FTemplate.FindRow(r)) {
      row.Props.Height = props->Height;
      row.Props.Hidden = props->Hidden;
      row.Props.OutlineLevel = props->OutlineLevel;
      row.Props.CustomStyle = props->CustomStyle;
      // The style number is translated to the report workbook's own; the template's number would
      // mean a different format there.
      row.Props.Style = props->CustomStyle ? FStyles.Xf(props->Style) : 0;
    }
    int next = area.Col1;  // the first column not yet given a program
    // Fills the gap before a cell with blank programs. In a band over A to E with cells in B and
    // D, the calls add A, then C, and the final one adds E. This needs the cells to come in column
    // order.
    auto blanksUpTo = [&](int col) {
      for (; everyCell && next < col; ++next) {
        TCellProgram& blank = row.Cells.emplace_back();
        blank.Col = next;
        blank.Style = FStyles.Xf(FTemplate.StyleAt(r, next));
      }
      next = std::max(next, col);
    };
    FTemplate.ForEachCell(TXLArea{r, area.Col1, r, area.Col2}, [&](int, const TXLCell& cell) {
      blanksUpTo(cell.Col);
      row.Cells.push_back(CompileCell(program, r, &cell, cell.Col));
      next = cell.Col + 1;
    });
    blanksUpTo(area.Col2 + 1);
  }
  // Only merges that lie wholly inside the band are kept. With a band starting at row 5, a merge
  // over rows 5 and 6 is stored as rows 0 and 1.
  for (const TXLArea& m : FTemplate.Merges())
    if (m.Row1 >= area.Row1 && m.Row2 <= area.Row2 && m.Col1 >= area.Col1 && m.Col2 <= area.Col2)
      program.Merges.push_back({m.Row1 - area.Row1, m.Col1, m.Row2 - area.Row1, m.Col2});
  for (int b : FTemplate.RowBreaks())
    if (b >= area.Row1 && b <= area.Row2) program.Breaks.push_back(b - area.Row1);
  return program;
}

TCellProgram TEXLReportBuilder::CompileCell(const TBandProgram& program, int row, const TXLCell* cell, int col) {
  TCellProgram p;
  p.Col = col;
  p.HasCell = true;
  p.Style = FStyles.Xf(cell->Style);
  // A formula is taken before any search for tags, so a "#" inside it is never read as one.
  if (cell->Formula) {
    p.Kind = TCellProgram::ckFormula;
    p.Formula = FTemplate.FormulaOf(*cell);
    return p;
  }
  TXLValue value = FTemplate.CellValue(*cell);
  // The search for "#" spares texts without one the tag parser.
  if (value.IsString() && value.String().find('#') != std::string::npos) {
    p.Pieces = ParseTags(program, row, col, value.String());
    bool tags = std::any_of(p.Pieces.begin(), p.Pieces.end(), [](const TPiece& x) { return x.Kind != TPiece::pkText; });
    if (tags) {
      p.Kind = TCellProgram::ckTags;
      return p;
    }
    // A text such as "No #5" has a "#" but no tag, so it becomes a plain value below and can be
    // copied whole.
    p.Pieces.clear();
  }
  p.Kind = TCellProgram::ckValue;
  p.Cell.Col = uint16_t(col);
  p.Cell.Style = p.Style;
  p.Cell.Kind = value.Kind();
  if (value.IsNumber() || value.IsBoolean()) p.Cell.Number = value.IsNumber() ? value.Number() : value.Boolean();
  // The text goes into the report workbook's string table once, here; writing the cell later
  // copies only its record, however many records the band repeats for.
  if (value.IsString()) p.Cell.Text = FSheet.Workbook().Strings().Add(value.String());
  if (value.IsError()) p.Cell.Text = FSheet.Workbook().Strings().Add(value.ErrorCode());
  p.Initial = XLValueToVariant(value);
  return p;
}

// Splits a text into literal and tag pieces from left to right. "#Orders.Qty pcs" gives a field
// piece and the text " pcs". In "#Date." nothing follows the point, so Date is a dictionary tag
// and the point is literal.
std::vector<TPiece> TEXLReportBuilder::ParseTags(const TBandProgram& program, int row, int col,
                                                 std::string_view text) {
  std::vector<TPiece> pieces;
  auto literal = [&](std::string_view s) {
    if (s.empty()) return;
    // Neighbouring literal parts are joined, so a text broken by a lone "#" still makes one piece.
    if (pieces.empty() || pieces.back().Kind != TPiece::pkText) pieces.emplace_back();
    pieces.back().Text.append(s);
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t hash = text.find('#', i);
    if (hash == std::string_view::npos || hash + 1 >= text.size() || !IsTagStart(text[hash + 1])) {
      // The "#" that starts no tag is copied with the text before it, and the search goes on
      // behind it.
      size_t stop = hash == std::string_view::npos ? text.size() : hash + 1;
      literal(text.substr(i, stop - i));
      i = stop;
      continue;
    }
    literal(text.substr(i, hash - i));
    size_t nameEnd = TagNameEnd(text, hash + 1);
    std::string_view name = text.substr(hash + 1, nameEnd - hash - 1);
    // SUM is special only with a bracket right after it; a plain "#SUM" is looked up in the
    // dictionary.
    if (SameText(name, "SUM") && nameEnd < text.size() && text[nameEnd] == '(') {
      size_t close = text.find(')', nameEnd);
      // Without a closing bracket this stays empty, so no point is found and Fail raises; the step
      // to close + 1 below is reached only with a real bracket.
      std::string_view inside =
          close == std::string_view::npos ? std::string_view() : text.substr(nameEnd + 1, close - nameEnd - 1);
      size_t dot = inside.find('.');
      std::string_view tag = text.substr(hash, close == std::string_view::npos ? text.size() - hash : close + 1 - hash);
      if (dot == std::string_view::npos) Fail(program.Band, row, col, "tag \"" + std::string(tag) + "\" is no sum of a field");
      pieces.push_back(CompileDataTag(program, row, col, tag, inside.substr(0, dot), inside.substr(dot + 1), true));
      i = close + 1;
    } else if (nameEnd + 1 < text.size() && text[nameEnd] == '.' && IsTagStart(text[nameEnd + 1])) {
      size_t fieldEnd = TagNameEnd(text, nameEnd + 1);
      std::string_view field = text.substr(nameEnd + 1, fieldEnd - nameEnd - 1);
      pieces.push_back(CompileDataTag(program, row, col, text.substr(hash, fieldEnd - hash), name, field, false));
      i = fieldEnd;
    } else {
      TPiece piece = TPiece::Of(TPiece::pkDict, name);
      piece.DictField = FReport.Dictionary().FindField(name);
      // An unknown name is accepted only when there is an event that may answer for it. Otherwise
      // it fails now, while compiling, before any report row is touched.
      if (!piece.DictField) {
        if (!FReport.OnGetFieldValue)
          Fail(program.Band, row, col, "tag \"#" + std::string(name) + "\" names no dictionary field");
        piece.Kind = TPiece::pkEvent;
      }
      pieces.push_back(std::move(piece));
      i = nameEnd;
    }
  }
  return pieces;
}

TPiece TEXLReportBuilder::CompileDataTag(const TBandProgram& program, int row, int col, std::string_view tag,
                                         std::string_view dataSet, std::string_view field, bool sum) {
  auto fail = [&](const std::string& what) { Fail(program.Band, row, col, "tag \"" + std::string(tag) + "\": " + what); };
  TDataSet* ds = FReport.FindDataSet(std::string(dataSet));
  if (!ds) fail("no data set \"" + std::string(dataSet) + "\"");
  TField* f = ds->FindField(std::string(field));
  if (!f) fail("the data set \"" + ds->Name() + "\" has no field \"" + std::string(field) + "\"");
  TPiece piece = TPiece::Of(sum ? TPiece::pkSum : TPiece::pkField, tag);
  piece.Field = f;
  if (!sum) return piece;
  // Only bands compiled with a sum level have a total to show; PieceValue would otherwise index
  // FSums with -1.
  if (program.SumLevel < 0) fail("sums are written only in group footers and the summary");
  // AddSums runs once for each record of the report's own data set, so there are no totals for the
  // fields of others.
  if (ds != FReport.DataSet()) fail("sums run over the report's data set only");
  auto it = std::find(FSumFields.begin(), FSumFields.end(), f);
  // The index is taken before push_back, which may invalidate the iterator. For a new field it
  // equals the old size, the very place the field is then put.
  piece.Sum = int(it - FSumFields.begin());
  if (it == FSumFields.end()) FSumFields.push_back(f);
  return piece;
}

// ---- writing

Variant TEXLReportBuilder::PieceValue(const TBandProgram& band, const TPiece& piece) {
  switch (piece.Kind) {
    case TPiece::pkText: return piece.Text;
    case TPiece::pkField: return piece.Field->Value();
    case TPiece::pkSum: return FSums[band.SumLevel][piece.Sum];
    case TPiece::pkDict:
    case TPiece::pkEvent: break;
  }
  Variant value = piece.DictField ? Variant(piece.DictField->Value) : Unassigned;
  // The event is asked for dictionary tags as well, starting from the dictionary's value. No
  // answer is an error only when there is no dictionary field to fall back on.
  bool answered = FReport.OnGetFieldValue && FReport.OnGetFieldValue(&FReport, piece.Text, value);
  if (!answered && !piece.DictField)
    Fail(band.Band, 0, 0, "no value for the tag \"#" + piece.Text + "\" (no dictionary field, no answer of the field-value event)");
  return value;
}

// A cell made of dictionary fields (and literal text) is a text the report
// assigns to the cell, and the spreadsheet reads such a text as typed: one
// that reads as a number in the locale becomes the number, unless the cell
// is formatted as text or the text is a long identifier (ParseTypedNumber).
// Data-set fields keep the type the report gave them.
Variant TEXLReportBuilder::TypedDictionaryText(const TCellProgram& cell, const Variant& value) const {
  if (!value.IsStr()) return value;
  bool dictionary = false;
  for (const TPiece& piece : cell.Pieces) {
    // A field, sum or event piece anywhere in the cell leaves the value alone; a cell converts
    // only when the rest is dictionary pieces and literal text.
    if (piece.Kind == TPiece::pkDict) dictionary = true;
    else if (piece.Kind != TPiece::pkText) return value;
  }
  if (!dictionary) return value;
  const TWorkbook& book = FSheet.Workbook();
  // "@" is the number format for text.
  if (book.Styles().NumFmtCode(book.Styles().Xf(cell.Style).NumFmt) == "@") return value;
  double number = 0;
  return ParseTypedNumber(value.AsString(), FReport.Application().Locale, number) ? Variant(number) : value;
}

Variant TEXLReportBuilder::TagsValue(const TBandProgram& band, const TCellProgram& cell) {
  if (cell.Pieces.size() == 1) return PieceValue(band, cell.Pieces.front());  // keeps its type
  std::string text;
  for (const TPiece& piece : cell.Pieces) text += PieceText(PieceValue(band, piece));
  return text;
}

void TEXLReportBuilder::WriteValue(int row, const TCellProgram& cell, const Variant& value) {
  if (value.IsStr()) {
    std::string text = value.AsString();
    // A lone "=" is ordinary text. The sign is dropped only after the translation, because
    // SetFormula is given the formula without it.
    if (text.size() > 1 && text[0] == '=') {  // a formula in the user's form, as typed into the cell
      FSheet.Cell(row, cell.Col).Style = cell.Style;
      FSheet.SetFormula(row, cell.Col, FormulaFromLocal(text, FReport.Application()).substr(1));
      return;
    }
  }
  TXLValue v = VariantToXLValue(value);
  // A blank program with nothing to write must not create a cell, while an empty template cell is
  // still written for its format.
  if (v.IsEmpty() && !cell.HasCell) return;
  TXLCell& c = FSheet.Cell(row, cell.Col);
  c.Style = cell.Style;
  FSheet.SetCachedValue(c, v);
}

void TEXLReportBuilder::WriteCell(const TBandProgram& band, const TRowProgram& row, const TCellProgram& cell,
                                  int out) {
  const TEXLReport& r = FReport;
  bool events = r.OnSetCellValue || r.OnFormatCell;
  // Without events a constant cell needs no conversion: the record prepared by CompileCell is
  // copied with its style and text number.
  if (cell.Kind == TCellProgram::ckValue && !events) {
    FSheet.Cell(out, cell.Col) = cell.Cell;
    return;
  }
  std::string formula;
  if (cell.Kind == TCellProgram::ckFormula) {
    // A formula from template row 5 written to row 9 has its references moved by 4 rows; on its
    // own row it is used as it stands.
    formula = out == row.TemplateRow ? cell.Formula : OffsetFormula(cell.Formula, out - row.TemplateRow, 0);
    if (!events) {
      FSheet.Cell(out, cell.Col).Style = cell.Style;
      FSheet.SetFormula(out, cell.Col, formula);
      return;
    }
  }
  Variant value;
  switch (cell.Kind) {
    case TCellProgram::ckBlank: break;
    case TCellProgram::ckValue: value = cell.Initial; break;
    // Events see the formula as a user would type it, with the leading "=" and local separators.
    // WriteValue recognises the "=" and translates it back.
    case TCellProgram::ckFormula: value = FormulaToLocal("=" + formula, FReport.Application()); break;
    case TCellProgram::ckTags: value = TagsValue(band, cell); break;
  }
  if (r.OnSetCellValue) r.OnSetCellValue(band.Band, row.TemplateRow, out, cell.Col, value);
  // A blank column the event left empty ends here, so OnFormatCell does not hear of it.
  if (!cell.HasCell && value.IsEmptyOrNull()) return;
  // Only tag cells get the conversion to a typed number, and OnFormatCell below still receives the
  // value as it was before it. That event comes after the write so that its formatting is not
  // overwritten.
  WriteValue(out, cell, cell.Kind == TCellProgram::ckTags ? TypedDictionaryText(cell, value) : value);
  if (r.OnFormatCell) r.OnFormatCell(band.Band, value, FSheet, cell.Col, out, row.TemplateRow);
}

void TEXLReportBuilder::Output(const TBandProgram& band) {
  const int rows = int(band.Rows.size());
  if (FCounting) {
    // Counting moves the cursor exactly as writing would and returns before the limit check, so a
    // count can exceed what the sheet takes.
    FNextRow += rows;
    return;
  }
  // With FNextRow at 10 and three rows the last one is 10 - 1 + 3 = 12. The test comes before the
  // first row, so a band is never cut in the middle.
  if (FNextRow - 1 + rows > Limit())
    Fail(band.Band, 0, 0,
         "the report does not fit the sheet: it goes past row " + std::to_string(Limit()) + ", the sheet's last");
  int first = FNextRow;
  // Records where each copy of the band starts; Run clears the list before a new build.
  band.Band->FOutputRows.push_back(first);
  for (const TRowProgram& row : band.Rows) {
    int out = FNextRow++;
    TXLRow& props = FSheet.Row(out);
    props.Height = row.Props.Height;
    props.Hidden = row.Props.Hidden;
    props.OutlineLevel = row.Props.OutlineLevel;
    props.CustomStyle = row.Props.CustomStyle;
    props.Style = row.Props.Style;
    if (props.Cells.empty()) props.Cells.reserve(row.Cells.size());  // the row's cells in one allocation
    for (const TCellProgram& cell : row.Cells) WriteCell(band, row, cell, out);
  }
  // Taken by value, since the program's merge must stay relative for the next copy. With first at
  // 20, rows 0 and 1 become 20 and 21.
  for (TXLArea m : band.Merges) {
    m.Row1 += first, m.Row2 += first;
    FSheet.Merge(m);
  }
  for (int b : band.Breaks)
    if (first + b > 1) FSheet.AddRowBreak(first + b);
  FLastCol = std::max(FLastCol, band.Band->Area().Col2);
}

void TEXLReportBuilder::ResetSums(int level) { std::fill(FSums[level].begin(), FSums[level].end(), 0.0); }

// Adds the current record to each level at once; the levels differ only in when they are reset.
// Null values count as nothing.
void TEXLReportBuilder::AddSums() {
  for (size_t i = 0; i < FSumFields.size(); ++i) {
    if (FSumFields[i]->IsNull()) continue;
    double v = FSumFields[i]->AsFloat();
    for (std::vector<double>& level : FSums) level[i] += v;
  }
}

void TEXLReportBuilder::OutputDetails() {
  // Moves the data set to its first record and tells whether it has one. The details start over
  // for each record of the report's data set.
  auto rowsOf = [](TDataSet* ds) {
    ds->First();
    return !ds->Eof();
  };
  for (const TBandProgram& header : FDetailHeaders) {
    // A header without its own data set goes by that of the first detail band. It is left out when
    // that set has no rows, and always written when there is no set to ask.
    TDataSet* ds = header.Band->DataSet ? header.Band->DataSet
                                        : FDetailData.empty() ? nullptr : FDetailData.front().Band->DataSet;
    if (!ds || rowsOf(ds)) Output(header);
  }
  for (const TBandProgram& data : FDetailData)
    for (bool more = rowsOf(data.Band->DataSet); more; data.Band->DataSet->Next(), more = !data.Band->DataSet->Eof())
      Output(data);
}

std::vector<Variant> TEXLReportBuilder::Keys() const {
  std::vector<Variant> keys;
  keys.reserve(FGroups.size());
  for (const TGroup& g : FGroups) keys.push_back(g.Key->Value());
  return keys;
}

// Gives the outermost group whose key differs, or the number of groups when none does. From (A, 1)
// to (A, 2) the result is 1, to (B, 1) it is 0, even though the inner key matches.
int TEXLReportBuilder::ChangedLevel(const std::vector<Variant>& a, const std::vector<Variant>& b) const {
  for (size_t g = 0; g < a.size(); ++g)
    if (a[g] != b[g]) return int(g);
  return int(a.size());
}

void TEXLReportBuilder::Records() {
  TDataSet* ds = FReport.DataSet();
  const int groups = int(FGroups.size());
  ds->First();
  std::vector<Variant> keys = ds->Eof() ? std::vector<Variant>() : Keys();
  int opened = 0;  // the outermost group that starts with this record
  while (!ds->Eof()) {
    // For the first record opened is 0 and all headers are written; later only the groups that
    // just closed open again. Resetting here, before AddSums, makes the group's first record
    // count.
    for (int g = opened; g < groups; ++g) {
      ResetSums(g + 1);
      Output(*FGroups[g].HeaderProgram);
    }
    // Counting writes no cell and so reads no sums.
    if (!FCounting) AddSums();
    for (const TBandProgram& data : FData) Output(data);
    OutputDetails();
    ds->Next();
    // The footers of the groups that close are written with the group's
    // last record current.
    std::vector<Variant> next = ds->Eof() ? std::vector<Variant>() : Keys();
    // When the data ends, level 0 closes all groups. Otherwise a changed key closes its group and
    // each group inside it.
    int closing = ds->Eof() ? 0 : ChangedLevel(keys, next);
    if (closing < groups) {
      bool back = !ds->Eof();
      // Next has already gone to the following group, so the cursor steps back for the footers and
      // forward again after them. With groups the data set must therefore be able to move
      // backwards. At the end of the data there is nothing to step back over.
      if (back) ds->Prior();
      // Footers go from the innermost group outwards, the reverse of the headers.
      for (int g = groups - 1; g >= closing; --g)
        if (FGroups[g].FooterProgram) Output(*FGroups[g].FooterProgram);
      if (back) ds->Next();
    }
    keys = std::move(next);
    opened = closing;
  }
}

void TEXLReportBuilder::StretchPrintArea() {
  TXLPageSetup setup = FSheet.PageSetup();
  std::string text = setup.PrintArea();
  if (text.empty()) return;
  std::vector<TXLArea> areas = ParseAreas(text, FReport.Application().Locale.ListSeparator);
  // Several areas, or a report that ends above the print area, leave the template's setting alone.
  if (areas.size() != 1 || FNextRow <= areas[0].Row1) return;
  // A print area of A1:H12 in a report of 340 rows becomes A1:H340; the columns stay.
  areas[0].Row2 = FNextRow - 1;
  FSheet.Workbook().SetPrintArea(FSheet, areas);
}

// The title shows the first record, the summary the last.
void TEXLReportBuilder::Walk() {
  TDataSet* ds = FReport.DataSet();
  if (ds && !ds->Active()) Fail(nullptr, 0, 0, "the data set \"" + ds->Name() + "\" is not open");
  // This puts the first record in place for the titles; Records goes to the start again by itself.
  if (ds) ds->First();
  for (const TBandProgram& title : FTitles) Output(title);
  if (ds) Records();
  for (const TBandProgram& summary : FSummaries) Output(summary);
}

int TEXLReportBuilder::Count() {
  // Tags are checked in full here too, so a faulty template raises on counting just as on
  // building. The walk moves the data sets' cursors.
  Compile();
  FCounting = true;
  FNextRow = 1;
  Walk();
  return FNextRow - 1;
}

void TEXLReportBuilder::Run() {
  // Compiling first means that an error in the template raises while the rows of an earlier build
  // are still there.
  Compile();
  // The report sheet keeps its columns, page setup and names; its rows are
  // written anew.
  TWorkbook& book = FSheet.Workbook();
  // The names are put back after the deletion, so whatever removing rows does to their references
  // does not last.
  std::vector<TXLDefinedName> names = book.Names();
  if (int rows = int(FSheet.Rows().size())) FSheet.DeleteRows(1, rows);
  book.Names() = names;
  for (const auto& b : FReport.Bands()) b->FOutputRows.clear();
  Walk();
  // Needs the final FNextRow, so it has to follow the walk.
  StretchPrintArea();
  FReport.FLastRow = FNextRow - 1;
  FReport.FLastCol = FLastCol;
}

// ---------------------------------------------------------------------------
// The component

TEXLReport::TEXLReport(TComponent* owner, TEXLApplication& app) : TComponent(owner), FApp(&app) {}

TEXLReport::~TEXLReport() {
  // Otherwise the data set would notify a report that no longer exists.
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
}

void TEXLReport::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The data set may be freed before the report; the pointer is dropped so that it is not used
  // afterwards.
  if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}

void TEXLReport::SetDataSet(TDataSet* dataSet) {
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = dataSet;
  if (FDataSet) FDataSet->FreeNotification(this);
}

void TEXLReport::SetTemplate(const std::string& fileName) {
  FTemplate = fileName;
  // The sheet name belonged to the old template; left empty, it makes LoadTemplate take the first
  // sheet. References obtained from Sheet or Workbook end with the two books.
  FTemplSheet.clear();
  FTemplateBook.reset();
  FReportBook.reset();
  FBuilt = false;
}

void TEXLReport::SetTemplSheet(const std::string& name) {
  // Naming the sheet already loaded keeps the workbook, with any changes made to it.
  if (FReportBook && XLSameText(name, FTemplSheet)) return;
  FTemplSheet = name;
  FTemplateBook.reset();
  FReportBook.reset();
  FBuilt = false;
}

void TEXLReport::LoadTemplate() {
  // A present report workbook marks the template as loaded, so the accessors can call this each
  // time.
  if (FReportBook) return;
  if (FTemplate.empty()) throw EEXLError("TEXLReport: " + Name() + ": no template workbook is set");
  // The file is parsed once per process; the report works on copies.
  std::shared_ptr<const TWorkbook> parsed = ReadWorkbookShared(FTemplate);
  if (FTemplSheet.empty()) FTemplSheet = parsed->Sheet(0).Name();
  const TWorksheet& sheet = parsed->SheetByName(FTemplSheet);
  // Takes over the spelling used in the workbook.
  FTemplSheet = sheet.Name();
  auto templ = std::make_unique<TWorkbook>(*FApp);
  templ->Assign(*parsed);
  // The report workbook is the template with the report's sheet only.
  auto book = std::make_unique<TWorkbook>(*FApp);
  book->Assign(*parsed, &sheet);
  // Both members are set only after everything that may raise, so a failed load leaves neither
  // behind and can be tried again.
  FTemplateBook = std::move(templ);
  FReportBook = std::move(book);
}

TWorksheet& TEXLReport::TemplateSheet() {
  LoadTemplate();
  return FTemplateBook->SheetByName(FTemplSheet);
}

TWorksheet& TEXLReport::Sheet() {
  LoadTemplate();
  return FReportBook->Sheet(0);
}

TWorkbook& TEXLReport::Workbook() {
  LoadTemplate();
  return *FReportBook;
}

// The report's own data set comes first, then those of the bands, then the lookup function, and
// last a component of that name in the owner. The first match wins, and null means none was found.
TDataSet* TEXLReport::FindDataSet(const std::string& name) const {
  if (FDataSet && SameText(FDataSet->Name(), name)) return FDataSet;
  for (const auto& b : FBands)
    if (b->DataSet && SameText(b->DataSet->Name(), name)) return b->DataSet;
  if (DataSetLookup)
    if (TDataSet* found = DataSetLookup(name)) return found;
  TComponent* found = Owner() ? Owner()->FindComponent(name) : nullptr;
  return found && found->Is<TDataSet>() ? static_cast<TDataSet*>(found) : nullptr;
}

void TEXLReport::Build() {
  LoadTemplate();
  // Stays false when an event or the builder raises, so a broken build does not pass for a
  // finished one.
  FBuilt = false;
  if (OnBeforeBuild) OnBeforeBuild(this);
  TEXLReportBuilder(*this).Run();
  FBuilt = true;
  if (OnAfterBuild) OnAfterBuild(this, Sheet(), FLastRow, FLastCol);
}

int TEXLReport::CountRows() {
  LoadTemplate();
  // Unlike Build, this raises no build events and leaves FBuilt alone.
  return TEXLReportBuilder(*this).Count();
}

void TEXLReport::Save(const std::string& fileName) {
  // FReportBook is used directly, so the template must already be loaded; Show ensures this by
  // building first.
  if (Options.Contains(xroRecalculate))
    FReportBook->SaveToFile(fileName);
  else
    WriteXlsx(*FReportBook, fileName);
}

std::string TEXLReport::TempFileName() const {
  std::string dir = EXLReportSettings().TempDir.empty() ? GetTempDir() : EXLReportSettings().TempDir;
  if (!ForceDirectories(dir)) throw EEXLError("TEXLReport.Show: cannot create the folder \"" + dir + "\"");
  // Slashes and control characters in the title are replaced below, so the title cannot point into
  // another folder.
  std::string base = Utf8Copy(Title.empty() ? FTemplSheet : Title, 0, 60);
  for (char& c : base)
    if (c == '/' || c == '\\' || (unsigned char)c < ' ') c = '_';
  std::string pattern = IncludeTrailingPathDelimiter(dir) + base + "_XXXXXX.xlsx";
  // The 5 is the length of ".xlsx", which stays behind the random part. The call also creates the
  // file, so the name is taken from here on and the caller has to remove the file if it is not
  // used.
  int fd = mkstemps(pattern.data(), 5);
  if (fd < 0) throw EEXLError("TEXLReport.Show: cannot create a file in \"" + dir + "\": " + std::strerror(errno));
  close(fd);
  return pattern;
}

namespace {

// The program a command starts with, when it starts with a plain name.
std::string LeadingProgram(const std::string& command) {
  // For lpr -P "$3" the result is "lpr". An empty result means that the program cannot be told
  // from the text, and the check for it is then skipped.
  const size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  const size_t end = command.find_first_of(" \t;|&<>()", start);
  const std::string word = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("._+-/").find(c) == std::string_view::npos)
      return {};
  // These words are shell syntax or only introduce another program, so finding them on PATH would
  // prove nothing.
  static const char* const keywords[] = {"if", "for", "while", "until", "case", "exec", "command", "env"};
  for (const char* keyword : keywords)
    if (word == keyword) return {};
  return word;
}

bool FoundOnPath(const std::string& program) {
  // A name with a slash is used as a path and not searched for, as the shell does it.
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    // An empty entry, as in "/usr/bin::/bin", means the current folder.
    if (access(((dir.empty() ? "." : dir) + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

std::string InstallHint(const std::string& program) {
  if (program == "xdg-open") return "install the Debian package xdg-utils";
  if (program == "soffice" || program == "libreoffice") return "install LibreOffice (the Debian package libreoffice-calc)";
  return "install it or put it on PATH";
}

// A runner supplied by the program may not need the command to exist on this machine, so the
// checks apply only while RunShellCommand itself is installed.
bool RealCommandRunner() {
  using TRunnerFunction = int (*)(const std::string&, const std::vector<std::string>&, bool);
  const auto* function = EXLCommandRunner().target<TRunnerFunction>();
  return function && *function == &RunShellCommand;
}

// What the viewer and the print command need that is missing, before a
// workbook is built for them: the program, and a display for the
// desktop's opener.
void CheckCommandCanRun(const std::string& command, bool print) {
  const std::string kind = print ? "print" : "viewer";
  const std::string program = LeadingProgram(command);
  if (!program.empty() && !FoundOnPath(program))
    throw EEXLError("TEXLReport.Show: the " + kind + " program \"" + program + "\" is not installed: " +
                    InstallHint(program) + ", or set another " + kind + " command in the report settings");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset. Printing needs no display, so it is not held
  // up by this.
  if (!print && program == "xdg-open" && !(x11 && *x11) && !(wayland && *wayland))
    throw EEXLError("TEXLReport.Show: there is no display to show the workbook on: DISPLAY and WAYLAND_DISPLAY "
                    "are unset (run it on the desktop, or set DISPLAY)");
}

}  // namespace

void TEXLReport::ShowBuilt() {
  const TEXLReportSettings& settings = EXLReportSettings();
  const std::string& command = AutoPrint ? settings.PrintCommand : settings.ViewerCommand;
  if (command.empty())
    throw EEXLError(std::string("TEXLReport.Show: no ") + (AutoPrint ? "print" : "viewer") +
                    " command is set in the report settings");
  // This catches a missing viewer program beforehand, since a background command reports no such
  // failure through its status.
  if (RealCommandRunner()) CheckCommandCanRun(command, AutoPrint);
  std::string file = TempFileName();
  try {
    Save(file);
  } catch (...) {
    // Nobody else knows the temporary file's name, so it has to go here when saving fails.
    DeleteFile(file);
    throw;
  }
  if (!AutoPrint) {
    // The viewer runs on in the background and may open the file after this returns, so the file
    // is not deleted.
    if (EXLCommandRunner()(command, {file}, false) != 0)
      throw EEXLError("TEXLReport.Show: the viewer command could not be started: " + command);
    return;
  }
  // The print command gets the file as $1, the copies as $2 and the printer as $3. Waiting for it
  // allows the file to be deleted right afterwards.
  int status = EXLCommandRunner()(command, {file, std::to_string(Copies), PrinterName}, true);
  DeleteFile(file);
  // 127 is the shell's exit status for a command it cannot find.
  if (status == 127)
    throw EEXLError("TEXLReport.Show: the print command did not find its program (exit status 127): " +
                    std::string(command == DefaultPrintCommand ? InstallHint("soffice") : "install it") +
                    ", or set another print command in the report settings");
  if (status != 0)
    throw EEXLError("TEXLReport.Show: the print command failed (exit status " + std::to_string(status) +
                    "): " + command);
}

void TEXLReport::Show(const std::string& FileName) {
  try {
    // The question comes before the build, so a refusal costs no work and leaves the old file
    // untouched.
    if (!FileName.empty() && Options.Contains(xroConfirmReplace) && FileExists(FileName) &&
        MessageBox(GetActiveWindow(),
                   CaseMessageTxt("Файл \"" + FileName + "\" уже существует. Заменить его?",
                                  "The file \"" + FileName + "\" already exists. Replace it?"),
                   Title, MB_YESNO | MB_ICONQUESTION) != IDYES)
      Abort();
    Build();
    if (FileName.empty())
      ShowBuilt();
    else
      Save(FileName);
  } catch (const EAbort&) {
    // A cancelled report is no error to show. This handler must stand before the one for
    // Exception, which would otherwise take the abort as well.
    throw;
  } catch (const Exception& e) {
    // The message box is an addition: the exception goes on to the caller whether or not it was
    // shown.
    if (Options.Contains(xroShowErrors)) MessageBox(GetActiveWindow(), e.Message(), Title, MB_OK | MB_ICONERROR);
    throw;
  }
}
