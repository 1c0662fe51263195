// TDecoratedMainBaseForm_1: delivering one prepared report in the output
// mode of the settings panel: shown (or one of a series), printed, saved
// into the saving folder, or saved into the dated folder of its address and
// queued for e-mail.
#include "EXLReport.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uBaseFormSettings.h"
#include "uComFunctions.h"
#include "uComFunctionsDB.h"
#include "uDecoratedMainBaseForm1.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"
#include "uLongPathFunctions.h"

namespace {

// The not-saved text of a failed save: the file and why.
std::string FailedSave(const std::string& FileName, const std::string& Reason) {
  return FileName + "<" + Format(TranslateAplText(rstr_fmt_Reason), {Trim(Reason)}) + ">";
}

// The not-saved text when the file's folder could not be made or takes no
// files: the folder's own problem when it exists, else the creation error.
std::string FailedFolder(const std::string& FileName) {
  const std::string folder = ExtractFileDir(FileName);
  if (LongDirectoryExists(folder)) return FileName + "<" + LongFolderProblem(folder) + ">";
  return FailedSave(FileName, TranslateAplText(rstrErrorOfFldrCreation));
}

}  // namespace

std::string TDecoratedMainBaseForm_1::GetOutputFolder() const { return IncludeTrailingPathDelimiter(FOutputFolder); }

std::string TDecoratedMainBaseForm_1::GetReportFileName(int ItemIndex) {
  const std::string line = ItemIndex >= 0 && ItemIndex < RepItemBox->Items().Count() ? RepItemBox->Items()[ItemIndex] : "";
  // The list text is a name, never a path: its delimiters are replaced too.
  const std::string name = GetOutputFolder() + CorrectFileName(line, false) + ".xls";
  return SafeFileName(SetExportFileExt(LongExpandUNCFileName(CorrectFileNameOfPath(name))));
}

std::string TDecoratedMainBaseForm_1::GetRecordEMail(TFields* Fields) {
  const std::string name = GetEMailFieldName();
  TField* field = Fields ? Fields->FindField(name) : nullptr;
  if (!field) throw EDatabaseError("Field '" + name + "' not found");
  return Trim(field->AsString());
}

std::string TDecoratedMainBaseForm_1::GetEMailAddress() {
  if (ReportSettings1->UseCurrentAddress) return ReportSettings1->CurrentEmail();
  return CurrentDataSet() ? Trim(GetRecordEMail(&CurrentDataSet()->Fields())) : std::string();
}

std::string TDecoratedMainBaseForm_1::EMailFolder(const std::string& Address) const {
  return AddressDateFolder(ReportSettings1->FldrSendRep(), Address, Date());
}

// FileName is the name as the save writes it; the first free one when unique
// names are asked, which the save then takes atomically (see SaveReport).
std::string TDecoratedMainBaseForm_1::UniqueIfAsked(const std::string& FileName) const {
  return ReportSettings1->IsNewFileName ? GetUniqueFileName(FileName) : FileName;
}

// --- Report modules ---------------------------------------------------------------------------------

bool TDecoratedMainBaseForm_1::ProceedReport(TRepCaptionItem* Item, const IEXLReportDMPtr& Report, int Index,
                                             int Count) {
  if (!Report) throw Exception("TDecoratedMainBaseForm_1.ProceedReport: rep=nil");
  if (Report->IsEmpty()) {
    AddResult(rrkNoData, *Item);
    return true;
  }
  TReportSettings& settings = *ReportSettings1;
  if (settings.AutoPrint) Report->SetAutoPrint(settings.Copies, settings.PrintersExists() ? settings.PrinterIndex : -1);
  bool result = true;
  switch (settings.RepMode()) {
    case rmShow:
      if (Count == 1)
        Report->Show();
      else
        result = Report->ShowInSeries(Index + 1, Count);
      break;
    case rmSave: SaveReportToFolder(Item, Report); break;
    case rmEMail: SaveReportForEMail(Item, Report); break;
    default: break;
  }
  if (!result) ShowUserBreak();
  return result;
}

void TDecoratedMainBaseForm_1::NotPreparedMessage(const IEXLReportDMPtr& Report) {
  ShowMessageKind("TDecoratedMainBaseForm_1.ProceedReport: Title = \"" + Report->GetTitle() + "\" Name = \"" +
                      Report->GetName() + "\"\r\n" +
                      CaseMessageTxt("Не удалось сохранить отчет.", "Report saving was failed.") + "\r\n" +
                      CaseMessageTxt("Причина: не был вызван метод Prepare", "Reason: method Prepare is not caused"),
                  mkConfirmation);
}

// Saves the report into FileName and files the result: saved with the name
// the module wrote, or not saved with why (the module's save error, the
// exception of the build); a failed save never counts as saved.
bool TDecoratedMainBaseForm_1::SaveReport(TRepCaptionItem* Item, const IEXLReportDMPtr& Report,
                                          const std::string& FileName) {
  SaveErrorText.clear();
  bool saved = false;
  try {
    // With unique names the module never replaces a file that another run
    // wrote since the name was checked: it takes the next free name.
    Report->SetUniqueFileName(ReportSettings1->IsNewFileName);
    saved = Report->SaveToFile(FileName);
  } catch (const Exception& E) {
    // A lost connection is no failure of this file: it stops the run.
    if (IsUserBreak(E) || IsConnectionLost(E)) throw;
    AddResult(rrkNotSaved, *Item, FailedSave(FileName, SaveErrorText.empty() ? E.Message() : SaveErrorText));
    return false;
  }
  const std::string written = saved ? Report->GetSavedFileName() : std::string();
  if (!saved || written.empty() || !SaveErrorText.empty()) {
    AddResult(rrkNotSaved, *Item, SaveErrorText.empty() ? FileName : FailedSave(FileName, SaveErrorText));
    return false;
  }
  AddResult(rrkSaved, *Item, written);
  return true;
}

void TDecoratedMainBaseForm_1::SaveReportToFolder(TRepCaptionItem* Item, const IEXLReportDMPtr& Report) {
  if (!Report->IsPrepared()) {
    NotPreparedMessage(Report);
    return;
  }
  FOutputFolder = ReportSettings1->FldrSavingRep();
  // The module writes the name cleaned as FinalReportFileName cleans it: that
  // name is the one checked for uniqueness.
  SaveReport(Item, Report, UniqueIfAsked(FinalReportFileName(GetReportFileName(Item->ItemIndex))));
}

void TDecoratedMainBaseForm_1::SaveReportForEMail(TRepCaptionItem* Item, const IEXLReportDMPtr& Report) {
  if (!Report->IsPrepared()) {
    NotPreparedMessage(Report);
    return;
  }
  const std::string address = GetEMailAddress();
  FOutputFolder = EMailFolder(address);
  const std::string file = UniqueIfAsked(FinalReportFileName(GetReportFileName(Item->ItemIndex)));
  if (!ForceFolder(ExtractFileDir(file))) {
    AddResult(rrkNotSaved, *Item, FailedFolder(file));
    return;
  }
  if (SaveReport(Item, Report, file)) FilesForEMail().AddFile(address, Report->GetSavedFileName());
}

// --- Report components ----------------------------------------------------------------------------

std::string TDecoratedMainBaseForm_1::PrefixedReportFileName(int ItemIndex, const std::string& FilePrefix) {
  const std::string file = GetReportFileName(ItemIndex);
  if (Trim(FilePrefix).empty()) return file;
  // The component writes the name as given: only made safe and short.
  return SafeFileName(ExtractFilePath(file) + CorrectFileName(FilePrefix, false) + "_" + ExtractFileName(file));
}

bool TDecoratedMainBaseForm_1::ProceedEXLReport(TRepCaptionItem* Item, TEXLReport* Report,
                                                const std::string& FilePrefix, int, int) {
  TReportSettings& settings = *ReportSettings1;
  Report->AutoPrint = settings.AutoPrint;
  Report->Copies = settings.Copies;
  const int printer = settings.PrinterIndex;
  Report->PrinterName = printer >= 0 && printer < settings.Printers.Count() ? settings.Printers[printer] : "";
  switch (settings.RepMode()) {
    case rmShow: Report->Show(); return true;
    case rmSave: SaveEXLReport(Item, Report, FilePrefix, false); return false;
    case rmEMail: SaveEXLReport(Item, Report, FilePrefix, true); return false;
    default: return false;
  }
}

// Builds the component's workbook into the report's file (the component
// writes a temporary file and moves it into place) and files the result;
// for e-mail into the dated folder of the address, queued when built.
void TDecoratedMainBaseForm_1::SaveEXLReport(TRepCaptionItem* Item, TEXLReport* Report, const std::string& FilePrefix,
                                             bool ForEMail) {
  const std::string address = ForEMail ? GetEMailAddress() : std::string();
  FOutputFolder = ForEMail ? EMailFolder(address) : ReportSettings1->FldrSavingRep();
  const std::string file = UniqueIfAsked(PrefixedReportFileName(Item->ItemIndex, FilePrefix));
  if (ForEMail && !ForceFolder(ExtractFileDir(file))) {
    AddResult(rrkNotSaved, *Item, FailedFolder(file));
    return;
  }
  SaveErrorText.clear();
  std::string written = file;
  try {
    // Unique names: built aside and moved onto a free name taken atomically.
    if (ReportSettings1->IsNewFileName)
      written = BuildReportToFreeName(*Report, file, GetReportTempFolder());
    else
      Report->Show(file);
  } catch (const Exception& E) {
    // A lost connection is no failure of this file: it stops the run.
    if (IsUserBreak(E) || IsConnectionLost(E)) throw;
    AddResult(rrkNotSaved, *Item, FailedSave(file, SaveErrorText.empty() ? E.Message() : SaveErrorText));
    return;
  }
  if (!SaveErrorText.empty()) {
    AddResult(rrkNotSaved, *Item, FailedSave(file, SaveErrorText));
    return;
  }
  AddResult(rrkSaved, *Item, written);
  if (ForEMail) FilesForEMail().AddFile(address, written);
}
