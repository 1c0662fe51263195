/*
 * Carries a report from its template to the screen, the printer or a file. AfterCreate hooks the
 * report's build events and sets the defaults, and needs EXLReport to be assigned by then.
 * Prepare, or the first Show or Save if it was not called, fills the dictionary with title, dates
 * and captions made from masks. Showing and saving then apply the print settings, deal with an
 * empty report and start the build, whose hooks translate IF formulas and record the last row and
 * the build time.
 */
#include "EXLBaseReport.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uEXLInt.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"
#include "uLongPathFunctions.h"

TStringList& SystemPrinters() {
  // One list shared by all reports, made on the first call and empty until something fills it.
  static TStringList printers;
  return printers;
}

std::string EXLReportGetTempDir() {
  const std::string& dir = EXLReportSettings().TempDir;
  return dir.empty() ? GetTempDir() : IncludeTrailingPathDelimiter(dir);
}

// --- creation ---------------------------------------------------------------------

void TEXLBaseReportDM::AfterCreate() {
  TQLXBaseDM::AfterCreate();
  NotEmpty = false;
  if (ResPrefix.empty()) ResPrefix = "res";
  FmtPrefix = "fmt";
  LastRow = -1;
  Built = false;
  Prepared = false;
  AutoPrint = false;
  Copies = 1;
  PrinterIndex = -1;
  // "tt" is replaced in either letter case, as FormatDateTime expects the other mark: "h:mm tt"
  // becomes "h:mm AM/PM".
  DateTimeFormat = StringReplace(GetLocaleDateTimeFormat(), "tt", "AM/PM", true, true);
  Assert(EXLReport != nullptr, "TEXLBaseReportDM: EXLReport = nil\r\nSet in OnCreate\r\n");
  // The builds of a report module run unattended: a replaced file is never asked about.
  EXLReport->Options.Exclude(xroConfirmReplace);
  // The former handler is kept and called from DoAfterBuild. This must run once per report: a
  // second pass would store the hook as its own predecessor and recurse without end.
  FFormerAfterBuild = EXLReport->OnAfterBuild;
  EXLReport->OnAfterBuild = [this](TEXLReport* s, TWorksheet& sheet, int row, int col) { DoAfterBuild(s, sheet, row, col); };
  // Read only here, so a report has to set LocalizeFormulas before AfterCreate runs.
  if (LocalizeFormulas) {
    EXLReport->OnBeforeBuild = [this](TEXLReport* s) { DoBeforeBuild(s); };
    EXLReport->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) { DoSetCellValue(b, t, o, c, v); };
  }
  FMaskFields.clear();
  FMaskSources.clear();
  SetDefaultTemplate();
  for (const char* name : {"Title", "DT1", "DT2", "DTReport", "DateCaption"}) SetDictField(name, "");
}

void TEXLBaseReportDM::FreeData() {
  FMaskFields.clear();
  FMaskSources.clear();
  TQLXBaseDM::FreeData();
}

void TEXLBaseReportDM::SetPeriod(TDateTime ABegin, TDateTime AEnd) {
  // Equal dates are a valid period; only a begin after the end is refused.
  if (ABegin > AEnd)
    throw Exception(Format(TranslateAplText(rstr_fmtmsg_ErrPeriod), {DateTimeToStr(ABegin), DateTimeToStr(AEnd)}));
  TQLXBaseDM::SetPeriod(ABegin, AEnd);
}

void TEXLBaseReportDM::SetTitle(const std::string& Value) {
  Title = Value;
  EXLReport->Title = Value;
}

// --- template -----------------------------------------------------------------------

void TEXLBaseReportDM::SetDefaultTemplate() {
  TemplateFolder = IncludeTrailingPathDelimiter(GetHostProgramPath() + "ReportTemplates");
  // Only the file name of the report's template is kept; its folder is replaced by the one set
  // above.
  SetTemplateFile(ExtractFileName(EXLReport->Template()));
}

void TEXLBaseReportDM::ApplyTemplate() {
  // Read before the path changes and put back afterwards, so a new template file keeps the chosen
  // sheet.
  const std::string sheet = EXLReport->TemplSheet();
  std::string folder = TrimLeft(IncludeTrailingPathDelimiter(LongExpandUNCFileName(GetTemplateFolder())));
  EXLReport->SetTemplate(folder + TemplateFile);
  if (!sheet.empty()) EXLReport->SetTemplSheet(sheet);
}

void TEXLBaseReportDM::SetTemplateFile(const std::string& Value) {
  TemplateFile = Value;
  ApplyTemplate();
}

// --- preparing --------------------------------------------------------------------------

void TEXLBaseReportDM::Prepare() {
  PrepareData();
  FillStandardFields();
}

void TEXLBaseReportDM::FillStandardFields() {
  // Runs first, so a value it gives to one of the standard fields below is overwritten. Show and
  // DoSave come straight here when the report is not prepared, without PrepareData.
  BeforeFillFields();
  SetDictField("Title", Title);
  SetDictField("DT1", FormatDateTime(DateTimeFormat, BeginDate));
  SetDictField("DT2", FormatDateTime(DateTimeFormat, EndDate));
  SetDictField("DTReport", FormatDateTime(DateTimeFormat, GetReportDateTime()));
  SetDictField("DateCaption", GetDateCaption());
  ScanResFmtFields();
  Prepared = true;
  // A quiet module's builds raise no dialogs of their own.
  if (Quiet) EXLReport->Options.Exclude(xroShowErrors).Exclude(xroConfirmReplace);
}

std::string TEXLBaseReportDM::GetDateCaption() {
  return Format(rrstr_fmt_Period.Text(),
                {FormatDateTime(DateTimeFormat, BeginDate), FormatDateTime(DateTimeFormat, EndDate)});
}

// Before the first build this is the current time; afterwards it stays at the time the last build
// ended.
TDateTime TEXLBaseReportDM::GetReportDateTime() const { return BuildTimeSet ? BuildTime : Now(); }

bool TEXLBaseReportDM::IsEmpty() const {
  TDataSet* data = EXLReport->DataSet();
  // NotEmpty lets a report through whose data set has no rows, but a report with no data set at
  // all counts as empty regardless.
  return !data || (data->IsEmpty() && !NotEmpty);
}

bool TEXLBaseReportDM::IsUserBreak(const Exception& E) { return ::IsUserBreak(E); }

// --- caption masks ----------------------------------------------------------------------

void TEXLBaseReportDM::ScanResFmtFields() {
  // Must come before the scan, so that fields it adds to the dictionary are looked at too.
  AddResFields();
  const std::string prefix = ResPrefix + FmtPrefix;
  TEXLReportDictionary& dict = EXLReport->Dictionary();
  for (int i = 0; i < dict.Count(); ++i) {
    TEXLReportField& field = *dict.Fields(i);
    // A mask field needs both the joined prefix and a percent sign in its value. With the prefixes
    // "res" and "fmt", "resfmtTotal" holding "Total: %s" qualifies, while "resTotal" does not.
    if (field.FieldName.compare(0, prefix.size(), prefix) != 0 || field.Value.find('%') == std::string::npos)
      continue;
    TField* source = nullptr;
    FindResFieldSource(field, source);
    // Without a source field the caption is left as plain text.
    if (!source) continue;
    FMaskFields.push_back(&field);
    FMaskSources.push_back(source);
    // Hooked once however often the report is prepared; hooking again would make the handler its
    // own predecessor.
    if (!FFieldValueHooked) {
      FFieldValueHooked = true;
      FFormerFieldValue = EXLReport->OnGetFieldValue;
      EXLReport->OnGetFieldValue = [this](TEXLReport* s, const std::string& n, Variant& v) {
        return DoDictFieldValue(s, n, v);
      };
    }
  }
}

bool TEXLBaseReportDM::DoDictFieldValue(TEXLReport* Sender, const std::string& FieldName, Variant& Value) {
  bool formatted = false;
  for (size_t i = 0; i < FMaskFields.size(); ++i)
    if (FMaskFields[i]->FieldName == FieldName) {
      FormatResField(*FMaskFields[i], FMaskSources[i], Value);
      formatted = true;
      break;
    }
  // A former handler has the last word: it receives the Value already formatted here, and its
  // result is the one returned.
  if (FFormerFieldValue) return FFormerFieldValue(Sender, FieldName, Value);
  return formatted;
}

void TEXLBaseReportDM::FormatResField(TEXLReportField& MaskField, TField* SourceField, Variant& Value) {
  // The mask itself stays in the dictionary field and only Value changes, so each request formats
  // the source field's current value anew.
  Value = Format(MaskField.Value, {SourceField->Value()});
}

// --- formula localisation ------------------------------------------------------------------

void TEXLBaseReportDM::DoBeforeBuild(TEXLReport* Sender) {
  TXLRange a1 = Sender->Sheet().Range("A1");
  // A trial formula in A1 reveals the local name of IF: the text between the equals sign and the
  // first bracket is kept, so "=WENN(A2=A2..." has its bracket at 5 and gives the four letters
  // "WENN". The cell is cleared again below.
  a1.SetFormula("=IF(A2=A2,A3,A4)");
  const std::string local = FormulaToLocal(a1.Formula(), Sender->Application());
  const size_t open = local.find('(');
  LocalIF = local.substr(1, open == std::string::npos ? std::string::npos : open - 1);
  a1.SetFormula("");
}

void TEXLBaseReportDM::DoSetCellValue(TEXLReportBand*, int, int, int, Variant& Value) {
  if (!Value.IsStr() || !ContainsText(Value.AsString(), "IF(")) return;
  // Formulas are written with semicolons and IF in any letter case. With a comma as list separator
  // and "IF" as local name, "=if(B2>0;1;0)" becomes "=IF(B2>0,1,0)". LocalIF must have been set by
  // DoBeforeBuild.
  std::string text = StringReplace(Value.AsString(), ";", EXLReport->Application().Locale.ListSeparator);
  Value = StringReplace(text, "IF(", LocalIF + "(", true, true);
}

// --- delivery ---------------------------------------------------------------------------------

void TEXLBaseReportDM::SetAutoPrint(int ACopies, int APrinterIndex) {
  // A count below 1 changes nothing, so it does not switch off printing set earlier.
  if (ACopies < 1) return;
  AutoPrint = true;
  // Too large a count falls back to one copy instead of the maximum: 40000 gives 1.
  Copies = ACopies > 32767 ? 1 : ACopies;
  PrinterIndex = APrinterIndex;
}

void TEXLBaseReportDM::ApplyPrintSettings() {
  EXLReport->AutoPrint = AutoPrint;
  EXLReport->Copies = Copies;
  const TStringList& printers = SystemPrinters();
  // An index outside the list, such as the default -1, gives an empty printer name.
  EXLReport->PrinterName =
      PrinterIndex >= 0 && PrinterIndex < printers.Count() ? printers[PrinterIndex] : std::string();
}

void TEXLBaseReportDM::ReportIsEmpty() {
  MessageBeep(MB_ICONWARNING);
  const std::string text = TranslateAplText(rstrNoDataOnReps);
  if (!Title.empty())
    ShowMsgBox(text, Title, mkNotification);
  else
    ShowMsg(text, mkNotification);
}

bool TEXLBaseReportDM::TryShow() {
  try {
    ApplyPrintSettings();
    if (!Prepared) FillStandardFields();
    BeforeShow();
    if (IsEmpty())
      ReportIsEmpty();
    else
      EXLReport->Show();
    // Reached for an empty report too, which therefore counts as shown; false comes only from an
    // exception, and a user break is not reported.
    AfterShow();
    return true;
  } catch (const Exception& e) {
    if (!IsUserBreak(e)) ShowMsg(e.Message(), mkError);
    return false;
  }
}

void TEXLBaseReportDM::Show() { TryShow(); }

bool TEXLBaseReportDM::ShowInSeries(int, int) { return TryShow(); }

bool TEXLBaseReportDM::Save(const std::string& AFileName) {
  // The name unique naming checked is the name written: one function makes it.
  const std::string name = FinalReportFileName(AFileName);
  const std::string file = ExtractFileName(name);
  // Refuses a path that ends in a delimiter and a bare extension such as ".xlsx".
  if (name.empty() || file.empty() || file[0] == '.')
    throw Exception(Format("%s.Save: \"%s\" file is not define", {GetName(), AFileName}));
  FileName = name;
  return DoSave();
}

bool TEXLBaseReportDM::DoSave() {
  const std::string folder = ExtractFileDir(FileName);
  // A missing folder is reported with a message and false, not an exception, so SaveToFile does
  // not call OnSaveError for it.
  if (!LongDirectoryExists(folder)) {
    ShowMsg(Format(TranslateAplText(rstr_fmtmsg_FldrNotExsts), {folder}), mkNotification);
    return false;
  }
  try {
    ApplyPrintSettings();
    // Has to come before the test for emptiness, since filling the fields may run code that sets
    // NotEmpty or the data.
    if (!Prepared) FillStandardFields();
    if (IsEmpty()) {
      // Nothing to save: an old file of the name must not pass for this report.
      // With unique names the file of that name is another run's: it stays.
      if (!KeepOldFile && !UniqueFileName && LongFileExists(FileName)) LongDeleteFile(FileName);
      ReportIsEmpty();
      SavedFileName.clear();
      return false;
    }
    // Built under a temporary name and moved over the target only when
    // complete, so a failed build leaves an old file whole.
    if (UniqueFileName) {
      // The name is taken atomically when the workbook is moved into place:
      // a file that appeared meanwhile is never replaced.
      SavedFileName = BuildReportToFreeName(*EXLReport, FileName, GetReportTempFolder());
    } else {
      BuildReportToLongPath(*EXLReport, FileName, GetReportTempFolder());
      SavedFileName = FileName;
    }
    return true;
  } catch (const Exception& e) {
    if (!IsUserBreak(e)) ShowMsg(e.Message(), mkError);
    // Raised again after the message, so that SaveToFile can pass the failure to OnSaveError.
    throw;
  }
}

void TEXLBaseReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  // Set before the former handler runs, so that handler can already rely on LastRow and Built.
  LastRow = Row;
  Built = true;
  if (FFormerAfterBuild) FFormerAfterBuild(Sender, Sheet, Row, Col);
  ClearCutCopyMode(Sender->Application());
  Sheet.Range("A1").Select();
  BuildTimeSet = true;
  BuildTime = Now();
}
