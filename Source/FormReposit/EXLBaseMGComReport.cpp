/*
 * Runs a report's work query over a list of items and manages the life of the module behind its
 * interface. Prepare reads the user and issuer into the report's dictionary; DoCountData then goes
 * through the counting method chosen by SetCountByItems, either once per item or once with no
 * item. The list comes from the current or the checked rows of the data sets, unless one is
 * already set. Both ways run inside CountFrame, which handles progress, errors and timing. Saving
 * wraps the inherited Save with a percentage display.
 */
#include "EXLBaseMGComReport.h"

#include <algorithm>

#include "LangPack.h"
#include "SysUtils.h"
#include "Windows.h"
#include "XlsxIO.h"
#include "uOraFunctions.h"
#include "uTickInfo.h"

TEXLBaseMGComReportDM::TEXLBaseMGComReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int, int, int)
    : TEXLOraBaseReportDM(AOwner, ASession, ASchema), DataSet(ADataSet) {
  OnCreate = [this](TObject*) { DataModuleCreate(); };
  OnDestroy = [this](TObject*) { DataModuleDestroy(); };
}

IEXLReportDMPtr TEXLBaseMGComReportDM::GetInterface() {
  // The module holds itself only weakly, so it does not keep itself alive. Callers share one
  // reference count while any of them holds the interface; the deleter of the last one frees the
  // module.
  if (IEXLReportDMPtr held = FInterface.lock()) return held;
  IEXLReportDMPtr made(static_cast<IEXLReportDM*>(this), [this](IEXLReportDM*) {
    DoTrace(GetName() + ": RefCount=0, deleting object...");
    Free();
    DoTrace("object: deleted");
  });
  FInterface = made;
  return made;
}

void TEXLBaseMGComReportDM::DataModuleCreate() {
  OpenModes = TOpenModes{omOpen};
  SetCountByItems(true);
}

void TEXLBaseMGComReportDM::AfterCreate() {
  TEXLOraBaseReportDM::AfterCreate();
  SetDictField("Emitent", "");
  SetDictField("UserName", "");
  // Must exist before AfterConstruction, whose FindDefaultQuery walks it.
  QueryEntry = new TScrollComponent(&Registry(), TCustomOraQuery::StaticClass());
}

void TEXLBaseMGComReportDM::AfterConstruction() {
  TEXLOraBaseReportDM::AfterConstruction();
  FindDefaultQuery();
}

void TEXLBaseMGComReportDM::FindDefaultQuery() {
  DefaultQuery = nullptr;
  const TClass wanted = GetDefaultQueryClass();
  // The search runs backwards, so the match with the highest index wins. Without a match
  // DefaultQuery stays null, and CountItem opens nothing unless GetWorkQuery is overridden.
  for (int i = QueryEntry->GetCount() - 1; i >= 0 && !DefaultQuery; --i)
    if (QueryEntry->GetComponent(i)->InheritsFrom(wanted))
      DefaultQuery = static_cast<TCustomOraQuery*>(QueryEntry->GetComponent(i));
}

void TEXLBaseMGComReportDM::FreeData() {
  TEXLOraBaseReportDM::FreeData();
  delete FUserProc;
  delete FInfEmitentProc;
  // Cleared so that the getters create new procedures instead of returning deleted ones.
  FUserProc = FInfEmitentProc = nullptr;
}

void TEXLBaseMGComReportDM::SetMasterDataSet(TDataSet* ADataSet) {
  MasterDataSet = ADataSet;
  SetUseMaster(ADataSet != nullptr);
}

// --- preparing ----------------------------------------------------------------------------

void TEXLBaseMGComReportDM::Prepare() {
  GetUserName();
  InfEmitentProc();
  // The translated frame's "%s" is widened to take the number too: EmitentID 12 and the name
  // "Alpha" come out as "[0012]Alpha", with the frame's own words around them.
  const std::string frame = StringReplace(TranslateAplText(rrstr_fmt_Emitent), "%s", "[%.4d]%s");
  SetDictField("Emitent", Format(frame, {EmitentID, FirmName}));
  SetDictField("UserName", UserName);
  TEXLOraBaseReportDM::Prepare();
}

TOraStoredProc* TEXLBaseMGComReportDM::CreateStoredProc(const std::string& Name) {
  TOraStoredProc* proc = nullptr;
  try {
    proc = new TOraStoredProc(this);
    proc->SetSession(Session);
    std::string name = Name;
    fSetShemaName(name, Schema);
    proc->SetStoredProcName(name);
    proc->Prepare();
    return proc;
  } catch (const Exception&) {
    // The constructor may have thrown before the assignment; proc is then null and deleting it
    // does nothing.
    delete proc;
    return nullptr;
  }
}

TOraStoredProc* TEXLBaseMGComReportDM::GetUserProc() {
  // Only a success is kept: after a failure the pointer is still null and the next call tries
  // again.
  if (!FUserProc) FUserProc = CreateStoredProc("OWNER.GET_USER");
  return FUserProc;
}

TOraStoredProc* TEXLBaseMGComReportDM::GetInfEmitentProc() {
  if (!FInfEmitentProc) FInfEmitentProc = CreateStoredProc("OWNER.PARAM_PACK.INF_EMITENT");
  return FInfEmitentProc;
}

void TEXLBaseMGComReportDM::GetUserName() {
  // Without the procedure UserName keeps its former value, and Prepare goes on.
  if (TOraStoredProc* proc = GetUserProc()) {
    proc->ExecProc();
    UserName = proc->ParamByName("RESULT")->AsString();
  }
  Screen->Cursor = crDefault;
}

void TEXLBaseMGComReportDM::InfEmitentProc() {
  TOraStoredProc* proc = GetInfEmitentProc();
  if (!proc) return;
  try {
    proc->Prepare();
    proc->Open();
    // An issuer without a record is reported but is no error: the fields keep their former values.
    // A failure to open, in contrast, is shown and raised again, which stops Prepare.
    if (proc->IsEmpty()) {
      ShowMsgBox(TranslateAplText(rstrNoRecords), "InfEmitentProc", mkConfirmation);
      return;
    }
    FirmName = proc->FieldByName("FIRM_NAME")->AsString();
    EmitentID = proc->FieldByName("EMITENT")->AsInteger();
    Mark = proc->FieldByName("MARK")->AsInteger();
    FirmInfo.Clear();
    for (TField* field : proc->Fields()) FirmInfo.Add(field->FieldName() + "=" + field->AsString());
  } catch (const Exception& e) {
    ShowMsgBox("\r\n" + Trim(e.Message()), GetName() + ": " + proc->StoredProcName() + ".Open", mkConfirmation);
    throw;
  }
}

std::string TEXLBaseMGComReportDM::GetFirmInfo(const std::string& Name) const {
  return FirmInfo.Values(UpperCase(Name));
}

// --- saving ----------------------------------------------------------------------------------

bool TEXLBaseMGComReportDM::SaveToFile(const std::string& AFileName) {
  // A large workbook takes a while to write: the share of its rows written
  // shows as it goes.
  CreateProgress(TranslateAplText(rstr_act_SavingInFile), 100);
  int shown = 0;
  SetXlsxWriteProgress([&](int64_t done, int64_t total) {
    // Steps are made only for whole percents not yet shown: with 30 shown, 450 of 1200 rows gives
    // 37 and so seven steps. A total of zero counts as complete.
    const int percent = total > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / total)) : 100;
    for (; shown < percent; ++shown) AdvanceProgress(ExtractFileName(AFileName));
  });
  // The progress hook refers to local variables, so each way out of this method must clear it
  // first.
  auto finish = [&] {
    SetXlsxWriteProgress(nullptr);
    FreeProgress();
  };
  try {
    const bool saved = Save(AFileName);
    finish();
    return saved;
  } catch (const Exception& e) {
    finish();
    if (OnSaveError) OnSaveError(e.Message(), this);
    throw;
  } catch (...) {
    finish();
    throw;
  }
}

bool TEXLBaseMGComReportDM::SaveToFolder(const std::string& AFolder, const std::string& AExt) {
  // The title as a file name: no folder delimiters, no blanks.
  const std::string name = CorrectFileNameOfPath(CorrectFileName(Title, false));
  return SaveToFile(ExcludeTrailingPathDelimiter(AFolder) + PathDelim + name + AExt);
}

// --- the item loop ------------------------------------------------------------------------------

void TEXLBaseMGComReportDM::SetCountByItems(bool Value) {
  // DoCountData calls through this pointer, so the choice can be changed up to the moment of
  // counting.
  FCountDataProc = Value ? &TEXLBaseMGComReportDM::CountData : &TEXLBaseMGComReportDM::CountDataNoList;
}

void TEXLBaseMGComReportDM::DoCountData() { (this->*FCountDataProc)(); }

bool TEXLBaseMGComReportDM::HasCursorParam(const TCustomOraQuery* Query) {
  for (const auto& param : Query->Params())
    if (param->DataType() == ftCursor) return true;
  return false;
}

bool TEXLBaseMGComReportDM::OpenQuery(TCustomOraQuery* Query) {
  const bool open = OpenModes.Contains(omOpen), execute = OpenModes.Contains(omExecute);
  if (open && execute) {
    // With both modes set, a stored procedure that has no cursor parameter returns no rows to open
    // and is executed; any other query is opened. With neither mode set nothing runs and the
    // result is still true.
    if (Query->Is<TOraStoredProc>() && !HasCursorParam(Query)) {
      Query->Execute();
      return true;
    }
    Query->Open();
    return Query->Active();
  }
  if (open) {
    Query->Open();
    return Query->Active();
  }
  if (execute) Query->Execute();
  return true;
}

void TEXLBaseMGComReportDM::OpenItemQuery(TDBItem* Item, TCustomOraQuery* Query) {
  // Closed and unprepared first, so that OnSetParams works on an idle query and its settings are
  // in place when the query is prepared again.
  Query->Close();
  Query->UnPrepare();
  OnSetParams(Item, Query);
  Query->Prepare();
  OpenQuery(Query);
}

void TEXLBaseMGComReportDM::CountItem(TDBItem* Item) {
  TCustomOraQuery* query = GetWorkQuery();
  if (OnSetParams && query) OpenItemQuery(Item, query);
  // Called even when no query was opened, so a handler must be ready for a null query, and for a
  // null item when counting without a list.
  if (OnAfterOpen) OnAfterOpen(Item, query);
}

std::unique_ptr<TDBItem> TEXLBaseMGComReportDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // ID becomes the item's key and NAME its caption, so the data set needs both fields unless a
  // report overrides this method.
  return TDBItem::CreateWithName(VarArrayOf({ADataSet->FieldByName("ID")->AsInteger()}),
                                 ADataSet->FieldByName("NAME")->AsString());
}

void TEXLBaseMGComReportDM::StepLoading() {
  if (!AdvanceProgress(TranslateAplText(rstr_act_DataLoading))) {
    FreeProgress();
    UserBreak();
  }
}

void TEXLBaseMGComReportDM::FillListFromDataSet(TDBItemListEx& List, bool All) {
  const TBookmark position = DataSet->GetBookmark();
  const int count = DataSet->RecordCount();
  int visited = 0;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    // Once a master data set is assigned, each detail row is taken whatever its mark; the check
    // then belongs to the master row.
    if (All || MasterDataSet || DataSet->FieldByName("RCHECK")->AsString() == "+")
      List.Add(MakeItem(MasterDataSet, DataSet));
    if (++visited % 20 == 0) StepLoading();
    // Without a master the walk also ends after the number of rows counted at the start, even if
    // the end of the data set is not reported.
    if (!UseMaster && visited >= count) break;
  }
  if (DataSet->BookmarkValid(position)) DataSet->GotoBookmark(position);
}

// The data sets of the master's owner whose master it is.
std::vector<TDataSet*> TEXLBaseMGComReportDM::DetailsOf(TDataSet* Master) {
  std::vector<TDataSet*> details;
  TComponent* owner = Master->Owner();
  for (int i = 0; owner && i < owner->ComponentCount(); ++i)
    if (auto* data = dynamic_cast<TDataSet*>(owner->Components(i));
        data && data->MasterSource() && data->MasterSource()->DataSet() == Master)
      details.push_back(data);
  return details;
}

void TEXLBaseMGComReportDM::FillList(TDBItemListEx& List) {
  // Four cases: master with current record takes all detail rows of the current master row;
  // current record alone gives one item; no master gives the checked rows of DataSet; master alone
  // gathers the detail rows of each checked master row.
  if (UseMaster && UseCurrentRecord) return FillListFromDataSet(List, true);
  if (UseCurrentRecord) {
    List.Add(MakeItem(MasterDataSet, DataSet));
    return;
  }
  if (!UseMaster) return FillListFromDataSet(List, false);
  if (!MasterDataSet) throw Exception("TEXLKalvorReportDM.FillList:\r\nMasterDataSet = nil");
  // Every checked master row lends its detail rows; the master and every
  // detail data set get their rows back afterwards.
  std::vector<std::pair<TDataSet*, TBookmark>> positions{{MasterDataSet, MasterDataSet->GetBookmark()}};
  for (TDataSet* detail : DetailsOf(MasterDataSet)) positions.emplace_back(detail, detail->GetBookmark());
  MasterDataSet->First();
  const int count = MasterDataSet->RecordCount();
  for (int index = 0; index < count; ++index) {
    if (MasterDataSet->FieldByName("RCHECK")->AsString() == "+") FillListFromDataSet(List, true);
    // No move after the last row, so the master stays on a record instead of running past its end.
    if (index + 1 < count) MasterDataSet->Next();
    if (index % 20 == 0) StepLoading();
  }
  for (auto& [data, bookmark] : positions)
    if (data->BookmarkValid(bookmark)) data->GotoBookmark(bookmark);
}

void TEXLBaseMGComReportDM::CountFrame(const std::function<void()>& Count) {
  BeforeCountData();
  TTickInfo timer;
  // The timer is never stopped, so the text shown in finish runs up to that moment and includes
  // AfterCountData.
  if (NeedTiming()) {
    timer.Start();
    MessageBeep(MB_OK);
  }
  // What follows the counting whether it ended or failed.
  auto finish = [&] {
    AfterCountData();
    Screen->Cursor = crDefault;
    if (NeedTiming())
      ShowMsg("Class: " + ClassName() + "\r\nReport: \"" + Title + "\"\r\nTime creation: \r\n" + timer.GetElapsedText(),
              mkNotification);
  };
  try {
    Count();
  } catch (const Exception& e) {
    // The progress window goes before the message box appears. A user break shows no message but
    // is raised like any other failure, so callers can tell that the counting did not complete.
    FreeProgress();
    if (!IsUserBreak(e)) ShowMsgBox("\r\n" + Trim(e.Message()), "TEXLBaseMGComReportDM.CountData:", mkConfirmation);
    finish();
    throw;
  }
  FreeProgress();
  finish();
}

void TEXLBaseMGComReportDM::CountData() {
  CountFrame([this] {
    // A list that is already set is used as it stands. That includes one filled by an earlier run,
    // since ItemList keeps pointing at OwnItemList afterwards: new check marks do not change it.
    if (ItemList) {
      CreateProgress(TranslateAplText(rstr_act_DataCounting), ItemList->GetCount());
    } else {
      CreateProgress(TranslateAplText(rstr_act_DataLoading) + "...", 0);
      FillList(OwnItemList);
      ItemList = &OwnItemList;
      ResetProgress(TranslateAplText(rstr_act_DataCounting), ItemList->GetCount());
    }
    for (const auto& owned : ItemList->Items()) {
      TDBItem* item = owned.get();
      if (!item) throw Exception("CountData: item = nil");
      const std::string caption = item->GetCaption();
      SetProgressText(caption);
      CountNextItem(item);
      // A cancel takes effect between items: the item just counted is finished first.
      if (!AdvanceProgress(caption)) {
        FreeProgress();
        UserBreak();
      }
    }
  });
}

void TEXLBaseMGComReportDM::CountDataNoList() {
  CountFrame([this] {
    CreateProgress(TranslateAplText(rstr_act_DataCounting), 0);
    // The null item tells CountItem and its handlers that the query covers the whole report at
    // once.
    CountNextItem(nullptr);
    if (!AdvanceProgress(TranslateAplText(rstr_act_DataCounting))) {
      FreeProgress();
      UserBreak();
    }
  });
}
