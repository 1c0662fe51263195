// TDecoratedMainBaseForm_1: the run loop. Every checked report is produced
// in turn, once per step (all checked records, or one record or master row
// each), delivered, recorded in the database, and summed up at the end.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "EXLReport.h"
#include "IniFiles.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "TParamDM.h"
#include "XLTypes.h"
#include "uComFunctionsDB.h"
#include "uINIConfig.h"
#include "uDBGInt.h"
#include "uDialogKitInt.h"
#include "uDecoratedMainBaseForm1.h"
#include "uLongPathFunctions.h"

namespace {

// The viewer and print commands of shown and printed reports, when the
// settings file names its own ([COM_SETTINGS] ViewerCommand, PrintCommand);
// otherwise the engine's defaults (the desktop's opener, LibreOffice).
void ReadShowAndPrintCommands() {
  const TIniFile& ini = GetSettingsIni();
  for (auto [key, command] : {std::pair{"ViewerCommand", &EXLReportSettings().ViewerCommand},
                              std::pair{"PrintCommand", &EXLReportSettings().PrintCommand}})
    if (ini.ValueExists("COM_SETTINGS", key)) *command = ini.ReadString("COM_SETTINGS", key, *command);
}

constexpr TDateTime OneSecond = 1.0 / 86400;
constexpr TDateTime ClickGuard = 0.3 / 86400;  // 300 ms

// The value of the relocation key of a data set's current row, when it has one.
struct TRowMark {
  TDataSet* DataSet = nullptr;
  Variant Key;
};

TRowMark RememberRow(TDataSet* DataSet, const std::string& KeyField) {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return {};
  TField* key = DataSet->FindField(KeyField);
  return key ? TRowMark{DataSet, Variant(key->AsString())} : TRowMark{};
}

void ReturnToRow(const TRowMark& Mark, const std::string& KeyField) {
  if (Mark.DataSet && Mark.DataSet->Active()) Mark.DataSet->Locate(KeyField, Mark.Key);
}

// The mark filter of a data set for the time of a run.
std::unique_ptr<TRcheckFiltrate> MarkFilter(TDataSet* DataSet, const std::string& MarkField) {
  TField* mark = DataSet && DataSet->Active() ? DataSet->FindField(MarkField) : nullptr;
  return mark ? std::make_unique<TRcheckFiltrate>(DataSet, mark) : nullptr;
}

}  // namespace

void TDecoratedMainBaseForm_1::SetSplitByRecords(bool Value) {
  FSplitByRecords = Value;
  SplitByRecordsChanged(Value, FMailToEachRecord);
}

std::unique_ptr<TRepCaptionItemList> TDecoratedMainBaseForm_1::GetCheckedReports() const {
  auto items = std::make_unique<TRepCaptionItemList>();
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    if (!RepItemBox->Checked(i)) continue;
    if (TReportObject* report = GetReportObject(i))
      items->Add(i, report->ReportIndex(), report->ListCaption(), report->ReportGUID());
    else
      items->Add(i, i, RepItemBox->Items()[i], "");
  }
  return items;
}

void TDecoratedMainBaseForm_1::AddResult(int Kind, const TRepCaptionItem& Item, const std::string& Text) {
  FResults.Add(Kind, Item, Text, GetSplitByRecords() || ReportSettings1->UseCurrentRecord());
}

void TDecoratedMainBaseForm_1::ShowRunResults(const std::string& Caption) {
  TStringList lines;
  FResults.TakeSummary(lines);
  if (lines.Count() == 0) return;
  Application->ProcessMessages();
  ShowFileList1(lines, Caption);
}

// --- The run -------------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::RunReports() {
  const TDateTime now = Clock();
  const bool guarded = now < FLastRunEnd + OneSecond || now < FLastClick + ClickGuard;
  FLastClick = now;
  if (guarded) return;

  FRunning = true;
  OkBtn->SetEnabled(false);
  struct TRunningGuard {
    TDecoratedMainBaseForm_1* Form;
    ~TRunningGuard() {
      Form->FRunning = false;
      Form->OkBtn->SetEnabled(true);
    }
  } runningGuard{this};

  if (!CheckRunSettings()) return;
  BeforeRunReports();
  ReadShowAndPrintCommands();
  FSendFolder = ReportSettings1->FldrSendRep();
  FMailToEachRecord = ReportSettings1->ByEmailMode() && !ReportSettings1->UseCurrentAddress;
  FResults.Clear();
  std::unique_ptr<TRepCaptionItemList> items = GetCheckedReports();
  if (!CheckParams(items.get())) {
    FMailToEachRecord = false;
    return;
  }
  try {
    RunCheckedReports(*items);
  } catch (const Exception& E) {
    FinishRun();
    if (!IsUserBreak(E)) throw;
    ShowUserBreak();
    return;
  }
  FinishRun();
}

void TDecoratedMainBaseForm_1::FinishRun() {
  ShowRunResults(TranslateAplText(rstrReportsResult));
  FMailToEachRecord = false;
  SetActiveWindow(Handle());
}

// Steps 7 to 12 of a run: the records are checked and filtered to the
// marked ones, each report runs, and the rows are found again afterwards.
void TDecoratedMainBaseForm_1::RunCheckedReports(TRepCaptionItemList& Items) {
  const TRowMark master = RememberRow(MasterDataSet(), FRelocationKey);
  const TRowMark current = RememberRow(CurrentDataSet(), FRelocationKey);
  const bool currentRecord = ReportSettings1->UseCurrentRecord();
  const bool closed = !CurrentDataSet() || !CurrentDataSet()->Active();
  if (!closed && !currentRecord && !HasCheckedRecords()) {
    ShowMessageBox(TranslateAplText(rstr_msg_RecForRepsIsNotSel), TranslateAplText(rstrCheckParams), mkNotification);
    ShowMasterRecords();
    return;
  }
  if (currentRecord && (closed || CurrentDataSet()->IsEmpty())) {
    ShowError(TranslateAplText(rstr_msg_NoRecForReps));
    return;
  }

  std::unique_ptr<TRcheckFiltrate> currentFilter = MarkFilter(CurrentDataSet(), CheckFieldName);
  std::unique_ptr<TRcheckFiltrate> masterFilter = MarkFilter(MasterDataSet(), CheckFieldName);
  auto restore = [&] {
    for (TRcheckFiltrate* filter : {currentFilter.get(), masterFilter.get()})
      if (filter) filter->Restore();
    ReturnToRow(current, FRelocationKey);
    ReturnToRow(master, FRelocationKey);
  };
  try {
    if (!currentRecord)
      for (TRcheckFiltrate* filter : {currentFilter.get(), masterFilter.get()})
        if (filter) filter->Filtrate();
    RunItems(Items);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TDecoratedMainBaseForm_1::RunItems(TRepCaptionItemList& Items) {
  const bool debugEnabled = DbgIsEnable(), debugBeforeReport = DbgIsBeforeReport();
  auto finish = [&] {
    SetProgressContext("");
    FLastRunEnd = Clock();
    SetDbgIsEnable(debugEnabled);
    SetDbgIsBeforeReport(debugBeforeReport);
  };
  FRunStart = Clock();
  // The modules of the run (one per record or master, often) read the
  // session's issuer, user and server settings once, as the run starts.
  const TParamServerScope serverValues;
  // Counted before the first report, while the connection serves.
  const int steps = StepsPerReport();
  int i = 0;
  try {
    const int count = Items.Count();
    for (; i < count; ++i) {
      TRepCaptionItem* item = Items.GetItem(i);
      FStepsStarted = 0;
      SetProgressContext("report " + std::to_string(i + 1) + " of " + std::to_string(count));
      RepItemBox->SetItemIndex(item->ItemIndex);
      RepItemBoxSelect(RepItemBox);
      if (RunByMasters)
        RunReportForMasters(item, i, count, false);
      else
        RunReportForRecords(item, i, count);
      RefusalRecorded = false;
      RecordReportRun(*item);
    }
  } catch (const Exception& E) {
    // A lost connection stops the run at once: every step after it would
    // fail the same way. The summary says what it left unmade.
    if (IsConnectionLost(E)) FileConnectionLost(Items, i, steps, E);
    finish();
    throw;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// The steps each report of the run takes: one per marked row of the data
// set the run goes through when it makes a report per record (the mark
// filter is on, so the rows left are the marked ones), else one.
int TDecoratedMainBaseForm_1::StepsPerReport() {
  if (ReportSettings1->UseCurrentRecord() || !GetSplitByRecords()) return 1;
  TDataSet* rows = RunByMasters ? MasterDataSet() : CurrentDataSet();
  if (!rows || !rows->Active()) return 1;
  return std::max(rows->RecordCount(), 1);
}

// Files the reports a lost connection left unmade: the rest of the failed
// report (its failed step included) and every report after it.
void TDecoratedMainBaseForm_1::FileConnectionLost(const TRepCaptionItemList& Items, int Failed, int Steps,
                                                  const Exception& E) {
  std::vector<std::pair<std::string, int>> notMade;
  const int done = std::max(FStepsStarted - 1, 0);
  for (int i = Failed; i < Items.Count(); ++i)
    notMade.emplace_back(Items.GetItem(i)->Caption, i == Failed ? std::max(Steps - done, 1) : Steps);
  FResults.SetConnectionLost(ConnectionLostReason(E), std::move(notMade));
}

// The database keeps who ran which report; its failure never stops a run.
void TDecoratedMainBaseForm_1::RecordReportRun(const TRepCaptionItem& Item) {
  try {
    opMENUPACK->ExecProc("insert_srv_reports_run", {Variant(Item.ReportGUID)});
    if (Session) Session->Commit();
  } catch (const Exception& E) {
    DoTrace("TDecoratedMainBaseForm_1.RunReports: insert_srv_reports_run: " + E.Message());
    try {
      if (Session) Session->Rollback();
    } catch (const Exception&) {
      // Nothing more can be done about the record of the run.
    }
  }
}

// --- Checks before a run ------------------------------------------------------------------------

bool TDecoratedMainBaseForm_1::ForceFolder(const std::string& Folder) {
  try {
    LongForceDirectories(Folder);
    return LongDirectoryWritable(Folder);
  } catch (const Exception&) {
    return false;
  }
}

void TDecoratedMainBaseForm_1::ShowReportSettings() {
  ReportSettings1->ShortStyle = false;
  if (ReportSettings1->CanFocus()) ReportSettings1->SetFocus();
}

bool TDecoratedMainBaseForm_1::CheckFolder(const std::string& Folder) {
  if (ForceFolder(Folder)) return true;
  // An existing folder that takes no files is said to be so, with the reason.
  const std::string problem = LongDirectoryExists(Folder)
                                  ? LongFolderProblem(Folder)
                                  : Format(TranslateAplText(rstr_fmtmsg_FldrNotExstsNotCrtd), {Folder});
  ShowMessageBox(problem + "\r\n" + TranslateAplText(rstr_msg_CheckNameIsCorrect),
                 TranslateAplText(rstrCheckParams), mkConfirmation);
  ShowReportSettings();
  return false;
}

bool TDecoratedMainBaseForm_1::CheckRunSettings() {
  bool anyChecked = false;
  for (int i = 0; i < RepItemBox->Items().Count() && !anyChecked; ++i) anyChecked = RepItemBox->Checked(i);
  if (!anyChecked) {
    ShowMessageBox(TranslateAplText(rstr_msg_RepsIsNotSel), TranslateAplText(rstrCheckParams), mkNotification);
    MainPageControl->SetActivePage(TabSheet2);
    if (RepItemBox->CanFocus()) RepItemBox->SetFocus();
    return false;
  }
  switch (ReportSettings1->RepMode()) {
    case rmEMail:
      if (!CheckFolder(ReportSettings1->FldrSendRep())) return false;
      if (!ReportSettings1->UseCurrentAddress) return true;
      if (Trim(ReportSettings1->CurrentEmail()).empty()) {
        ShowMessageBox(TranslateAplText(rstr_msg_ActionOnFixedAddress), TranslateAplText(rstrCheckParams),
                       mkNotification);
        ShowReportSettings();
        return false;
      }
      return CheckFolder(ReportSettings1->FldrEmailAddr());
    case rmSave: return CheckFolder(ReportSettings1->FldrSavingRep());
    default: return true;
  }
}

bool TDecoratedMainBaseForm_1::CheckParams(TRepCaptionItemList* Reports) {
  if (Panel5->Visible() && GetBeginDate() > GetEndDate()) {
    ShowError(Format(TranslateAplText(rstr_fmtmsg_ErrPeriod), {DateTimeToStr(GetBeginDate()), DateTimeToStr(GetEndDate())}));
    return false;
  }
  std::string message;
  if (CheckReportParams(Reports, message)) return true;
  ShowError(message);
  return false;
}

bool TDecoratedMainBaseForm_1::CheckReportParams(TRepCaptionItemList*, std::string&) { return true; }

// --- Steps ---------------------------------------------------------------------------------------

TDataSet* TDecoratedMainBaseForm_1::GetReportDataSet(TDataSet*, bool) { return nullptr; }

bool TDecoratedMainBaseForm_1::CanReportQuery(TDataSet*, std::string&) { return true; }

bool TDecoratedMainBaseForm_1::CanReportRecord(TFields*, std::string&) { return true; }

IEXLReportDMPtr TDecoratedMainBaseForm_1::FormReport(TRepCaptionItem* Item) {
  ShowMessageKind("TDecoratedMainBaseForm_1.FormReport: function FormReport not override for \"" +
                      Item->GetIndexedCaption() + "\"",
                  mkConfirmation);
  return nullptr;
}

// One step over the data set that GetReportDataSet gives for Source, with
// the item's record caption; Result keeps the step's outcome.
bool TDecoratedMainBaseForm_1::RunStep(TRepCaptionItem* Item, int Index, int Count, TDataSet* Source,
                                       bool AllChecked, const std::string& RecordCaption, const TItemState& State) {
  ++FStepsStarted;
  Item->ItemIndex = State.ItemIndex;
  Item->Caption = State.Caption;
  FReportDataSet = GetReportDataSet(Source, AllChecked);
  Item->RecordCaption = RecordCaption;
  return RunReport(Item, Index, Count);
}

// Runs `step` on every row of DataSet from the first (with OnlyMarked, the
// marked rows only), coming back to the row after each step.
bool TDecoratedMainBaseForm_1::ForEachRow(TDataSet* DataSet, bool OnlyMarked,
                                          const std::function<bool()>& Step) {
  bool result = false;
  if (!DataSet || !DataSet->Active()) return result;
  TField* mark = DataSet->FindField(CheckFieldName);
  DataSet->First();
  while (!DataSet->Eof()) {
    if (!OnlyMarked || (mark && mark->AsString() == "+")) {
      const TBookmark row = DataSet->GetBookmark();
      result = Step();
      if (DataSet->BookmarkValid(row)) DataSet->GotoBookmark(row);
    }
    DataSet->Next();
  }
  return result;
}

bool TDecoratedMainBaseForm_1::RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) {
  const TItemState state{Item->ItemIndex, Item->Caption};
  const std::string prefix = Item->RecordCaption.empty() ? "" : Item->RecordCaption + " ";
  TDataSet* current = CurrentDataSet();
  if (ReportSettings1->UseCurrentRecord())
    return RunStep(Item, Index, Count, current, false, prefix + RecordName(current), state);
  if (GetSplitByRecords())
    return ForEachRow(current, true, [&] {
      return RunStep(Item, Index, Count, current, false, prefix + RecordName(current), state);
    });
  return RunStep(Item, Index, Count, current, true, Item->RecordCaption, state);
}

bool TDecoratedMainBaseForm_1::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) {
  const TItemState state{Item->ItemIndex, Item->Caption};
  const std::string prefix = Item->RecordCaption.empty() ? "" : Item->RecordCaption + " ";
  TDataSet* master = MasterDataSet();
  TDataSet* detail = CurrentDataSet();
  auto detailStep = [&] { return RunStep(Item, Index, Count, detail, false, prefix + RecordName(detail), state); };
  if (ReportSettings1->UseCurrentRecord()) {
    if (!WithDetails) return RunStep(Item, Index, Count, master, false, prefix + RecordName(master), state);
    if (GetSplitByRecords()) return ForEachRow(detail, false, detailStep);
    ReportSettings1->SetUseCurrentRecord(false);
    struct TRestore {
      TReportSettings* Settings;
      ~TRestore() { Settings->SetUseCurrentRecord(true); }
    } restore{ReportSettings1};
    return RunStep(Item, Index, Count, detail, true, Item->RecordCaption, state);
  }
  if (GetSplitByRecords())
    return ForEachRow(master, true, [&] {
      if (!WithDetails) return RunStep(Item, Index, Count, master, false, prefix + RecordName(master), state);
      bool result = false;
      for (; detail && !detail->Eof(); detail->Next()) result = detailStep();
      return result;
    });
  return WithDetails ? RunStep(Item, Index, Count, detail, true, Item->RecordCaption, state)
                     : RunStep(Item, Index, Count, master, true, Item->RecordCaption, state);
}

bool TDecoratedMainBaseForm_1::RunReport(TRepCaptionItem* Item, int Index, int Count) {
  if (ReportSettings1->RepMode() == rmEMail && !CanRunReport(StepDataSet(), Item)) return false;
  bool result = false;
  try {
    IEXLReportDMPtr report = FormReport(Item);
    result = report && ProceedReport(Item, report, Index, Count);
  } catch (const EEXLError& E) {
    // A broken template or workbook fails its own report only: it is listed
    // as not created with the reason, and the run goes on with the others.
    AddResult(rrkNotCreated, *Item, E.Message());
    return false;
  }
  if (!result && !RefusalRecorded) AddResult(rrkNotCreated, *Item);
  return result;
}

TDataSet* TDecoratedMainBaseForm_1::StepDataSet() const { return FReportDataSet ? FReportDataSet : CurrentDataSet(); }

bool TDecoratedMainBaseForm_1::CanRunReport(TDataSet* DataSet, TRepCaptionItem* Item) {
  if (DbgIsBeforeReport()) {
    int answer = 0;
    CnfDebugOptionsExt(answer);
    if (answer == 2) return false;
  }
  return CheckReportConditions(DataSet, Item);
}

bool TDecoratedMainBaseForm_1::CheckReportConditions(TDataSet* DataSet, TRepCaptionItem* Item) {
  std::string reason;
  bool passed = CanReportQuery(DataSet, reason);
  if (passed && (DataSet != CurrentDataSet() || GetSplitByRecords())) {
    passed = CanReportRecord(DataSet ? &DataSet->Fields() : nullptr, reason);
    if (passed && ReportSettings1->RepMode() == rmEMail && GetEMailAddress().empty()) {
      reason = TranslateAplText(rstrNoEMail);
      passed = false;
    }
  }
  if (!passed) AddResult(rrkRefused, *Item, reason);
  FRecordCheckResult = passed;
  return passed;
}
