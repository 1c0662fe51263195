// The reports of the invoicing window: the rows a report runs on, the
// report factory, the bulk creation of invoices (report 0), the delivery of
// invoice documents (report 1 and each bulk-created invoice) and the
// result lists of a run.
#include <cmath>

#include <algorithm>

#include "DBClient.h"
#include "DialogKit.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uClientLocks.h"
#include "uComFunctions.h"
#include "uBaseFormSettings.h"
#include "uDecoratedMainBaseForm1_Mail.h"
#include "uEXLPayableRegistre.h"
#include "uFactura.h"
#include "ufmPayableDifirenceSelect.h"
#include "uINIConfig.h"
#include "uOraFunctions.h"
#include "uServerDate.h"
#include "udmexlReportGenerate.h"
#include "ufmPayableAccount.h"
#include "ufmPayableWizard.h"

namespace {

const char* const HeadCreatedInvoices = "Созданы счета:";
const char* const HeadNoDataClients = "Отсутствуют данные по следующим клиентам:";
const char* const HeadBadPeriod = "Клиенты с некорректным периодом:";
const char* const HeadLockedClients = "Клиенты заблокированы другими пользователями:";
const char* const HeadCreatedTax = "Созданы счета-фактуры по следующим счетам:";
const char* const HeadNotCreatedTax = "Не созданы счета-фактуры по следующим счетам:";
const char* const HeadNoData = "Отсутствуют данные по следующим счетам:";
const char* const HeadSaved = "Сохранены следующие документы:";

// An empty list adds nothing, not even its heading, so callers can pass every list without
// checking. Otherwise a blank line, the heading and the lines are added.
void AppendSection(std::vector<std::string>& Out, const char* Heading, const std::vector<std::string>& Lines) {
  if (Lines.empty()) return;
  Out.emplace_back();
  Out.emplace_back(Heading);
  Out.insert(Out.end(), Lines.begin(), Lines.end());
}

// The separator is left out while the text is still empty, so the blank line that opens the first
// section disappears. {"", "A", " 1", "", "B", " 2"} becomes "A", " 1", a blank line, "B", " 2".
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

// A field the row lacks gives an empty text instead of an exception; the report copy has the
// fields of whichever list it was made from.
std::string FieldText(TDataSet* Row, const char* Name) {
  TField* field = Row->FindField(Name);
  return field ? field->AsString() : std::string();
}

// Each character a file name cannot hold becomes "_".
std::string SafeName(std::string Name) {
  // Meant for the name alone: run over a whole path it would also replace the separators and the
  // drive's colon. The name `Юг "1/2"` becomes `Юг__1_2_`. A percent sign is kept, which the "%s"
  // in the tax invoice names relies on.
  for (char& c : Name)
    if (c == '\r' || c == '\n' || c == ' ' || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' ||
        c == '>' || c == '?' || c == '\\' || c == '|')
      c = '_';
  return Name;
}

}  // namespace

// --- Run state ------------------------------------------------------------------------------------

void TfmPayableAccount::ResetRun() {
  // Puts back what must last for one run and no longer: the bulk dialog's answer and the two flags
  // for work done once per e-mail run. The result lists are not touched here; TakeSummary empties
  // them.
  FCallCounter = 0;
  FDifferencePending = true;
  FMailPending = true;
  FBulk = TBulk{};
}

void TfmPayableAccount::RunReports() {
  // FormReport may be called several times within one run and shares its state between the calls,
  // so the reset waits for the whole run. Being in a destructor, it also happens when the base
  // class throws.
  struct TReset {
    TfmPayableAccount* Window;
    ~TReset() { Window->ResetRun(); }
  } reset{this};
  TZK_DecorBaseForm::RunReports();
}

bool TfmPayableAccount::RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) {
  return TZK_DecorBaseForm::RunReportForRecords(Item, Index, Count);
}

// Reports started from the client groups run over the members of the
// checked groups.
bool TfmPayableAccount::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool) {
  // Both lists are rewound before the base class walks them, and it is told to include the details
  // whatever the caller asked for.
  if (MasterDataSet() && MasterDataSet()->Active()) MasterDataSet()->First();
  if (CurrentDataSet() && CurrentDataSet()->Active()) CurrentDataSet()->First();
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, true);
}

// --- Rows of a report -------------------------------------------------------------------------------

void TfmPayableAccount::CopyRow(TDataSet* Source, bool) {
  // Values are matched by field name, not position, so the source may have other fields than the
  // copy; a field the source lacks is left as Append made it.
  FReportCopy->Append();
  for (int i = 0; i < FReportCopy->Fields().Count(); ++i) {
    TField* target = FReportCopy->Fields().Fields(i);
    if (TField* source = Source->FindField(target->FieldName())) target->SetValue(source->Value());
  }
  FReportCopy->Post();
}

// The choices are kept in the database under the key "PBL_PAYABLE_ID", and OutputDocuments reads
// them back with GET_UPDATE. Callers clear the old set before writing a new one, or choices of an
// earlier run would still apply.
void TfmPayableAccount::WriteChoice(double PayableID, int Choice) {
  TOraPackage temp(nullptr);
  temp.SetSession(Session);
  temp.SetPackageName("OWNER.TEMPORARY_TABLES_PACK");
  fSetShemaComponent(&temp, Shema);
  if (PayableID < 0)
    temp.ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {Variant("PBL_PAYABLE_ID")});
  else
    temp.ExecProc("INS_X$TEMP_SECONDARY_ID", {Variant("PBL_PAYABLE_ID"), Variant(PayableID), Variant(Choice)});
}

// Fills the report copy from one of three sources: the members of all checked groups, all rows of
// DataSet, or its current row. It also writes the recreation choices when the invoices tab is the
// source. Without a DataSet it returns null, except for groups, where the member list takes its
// place.
TDataSet* TfmPayableAccount::GetReportDataSet(TDataSet* DataSet, bool AllChecked) {
  if (!DataSet && FPayMode != mGrpCln) return nullptr;
  // The recreation choices of the invoices (read per invoice by report 2).
  const bool invoices = FPayMode == mPay;
  const bool byEmail = ReportSettings1->RepMode() == rmEMail;
  const int policy = opPayable->ExecProc("GET_EDIT_PAYBLE").AsInteger();
  // Policy 0 gives choice 1. Policy 2 looks at the kind of the current invoice: kind 1 or 3 gives
  // 2, another kind 0. Any other policy gives 0. The one value is then written for all invoices of
  // this call.
  int choice = policy == 0 ? 1 : 0;
  if (policy == 2 && OraQuery1->Active() && !OraQuery1->IsEmpty()) {
    const int kind = OraQuery1->FieldByName("ACCOUNT_TYPE")->AsInteger();
    choice = kind == 1 || kind == 3 ? 2 : 0;
  }
  if (invoices && !byEmail) WriteChoice(-1, 0);
  // In an e-mail run the choices are written once, for all checked invoices that have no tax
  // invoice number yet. FMailPending stays false until ResetRun, so a later call in the same run
  // does not wipe them.
  if (invoices && byEmail && FMailPending && chkCreateInvoice->Checked()) {
    WriteChoice(-1, 0);
    const TBookmark place = OraQuery1->GetBookmark();
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
      if (OraQuery1->FieldByName("RCHECK")->AsString() == "+" && OraQuery1->FieldByName("INVOICE_NUMBER")->IsNull())
        WriteChoice(OraQuery1->FieldByName("PAYABLE_ID")->AsFloat(), choice);
    if (OraQuery1->BookmarkValid(place)) OraQuery1->GotoBookmark(place);
    FMailPending = false;
  }
  // Started from the groups there may be no DataSet; the member list then gives the fields, as its
  // rows are what gets copied.
  TDataSet* shape = DataSet ? DataSet : qryClientOfGroup;
  // Made once, owned by the window and refilled by later calls. Its contents last only until the
  // next call.
  if (!FReportCopy) {
    FReportCopy = new TClientDataSet(this);
    FReportCopy->SetName("cdsReportCopy");
  }
  // The copy is closed before its fields are replaced, as a data set's fields cannot be changed
  // while it is open.
  FReportCopy->Close();
  FReportCopy->Fields().Clear();
  for (int i = 0; i < shape->Fields().Count(); ++i) {
    // Only type, size and name are taken over, so CopyRow can write a value into a field that the
    // list itself calculates.
    TField* source = shape->Fields().Fields(i);
    TField* field = CreateFieldOfType(FReportCopy, source->DataType(), source->Size());
    field->SetFieldName(source->FieldName());
    field->SetDataSet(FReportCopy);
  }
  FReportCopy->CreateDataSet();
  // Visits the rows with the grid detached, so that it does not scroll along, then returns to the
  // row the user stood on if that row still exists.
  auto eachRow = [](TDataSet* Rows, const std::function<void()>& Step) {
    if (!Rows->Active()) return;
    const TBookmark place = Rows->GetBookmark();
    Rows->DisableControls();
    for (Rows->First(); !Rows->Eof(); Rows->Next()) Step();
    if (Rows->BookmarkValid(place)) Rows->GotoBookmark(place);
    Rows->EnableControls();
  };
  // Splitting by records or using the current record goes to the branch below instead, where
  // DataSet supplies the rows.
  if (FPayMode == mGrpCln && !GetSplitByRecords() && !ReportSettings1->UseCurrentRecord()) {
    // Every member of every checked group, each client once.
    std::vector<std::pair<double, int>> seen;
    const TBookmark place = qryClientGroup->GetBookmark();
    for (qryClientGroup->First(); !qryClientGroup->Eof(); qryClientGroup->Next()) {
      if (qryClientGroup->FieldByName("RCHECK")->AsString() != "+") continue;
      // The members of this group (the detail follows its master's row).
      qryClientOfGroup->Close();
      qryClientOfGroup->ParamByName("CLIENT_GROUP_ID")->SetValue(qryClientGroup->FieldByName("CLIENT_GROUP_ID")->Value());
      qryClientOfGroup->Open();
      for (qryClientOfGroup->First(); !qryClientOfGroup->Eof(); qryClientOfGroup->Next()) {
        // ID and status together identify a client. Client 17 with status 0 in two checked groups
        // is copied once; 17 with status 1 is a different client and gets a row of its own.
        const std::pair<double, int> key{qryClientOfGroup->FieldByName("CLIENT_ID")->AsFloat(),
                                         qryClientOfGroup->FieldByName("CLIENT_STATUS")->AsInteger()};
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        CopyRow(qryClientOfGroup, false);
      }
    }
    // Returns to the group the user had selected and reads its members again, so that the two
    // grids match after the walk.
    if (qryClientGroup->BookmarkValid(place)) qryClientGroup->GotoBookmark(place);
    qryClientOfGroup->Close();
    qryClientOfGroup->ParamByName("CLIENT_GROUP_ID")->SetValue(qryClientGroup->FieldByName("CLIENT_GROUP_ID")->Value());
    qryClientOfGroup->Open();
  } else if (DataSet && DataSet->Active() && !DataSet->IsEmpty()) {
    // The check mark is not tested here: every row DataSet lets through is copied, and its choice
    // is written in the same step so that copy and choices cover the same invoices.
    if (AllChecked)
      eachRow(DataSet, [&] {
        CopyRow(DataSet, false);
        if (invoices && !byEmail) WriteChoice(DataSet->FieldByName("PAYABLE_ID")->AsFloat(), choice);
      });
    else
      CopyRow(DataSet, false);
  }
  FReportCopy->First();
  return FReportCopy;
}

// --- Report factory --------------------------------------------------------------------------------

IEXLReportDMPtr TfmPayableAccount::FormReport(TRepCaptionItem* Item) {
  // Set before any work, because OutputDocuments, DeliverInvoiceDocument and TakeSummary take the
  // caption from it and record their results against it.
  FCurrentItem = Item;
  ++FCallCounter;
  IEXLReportDMPtr result;
  try {
    switch (Item->ReportIndex) {
      case 0: {
        // An empty report copy gives the no-data line by itself, which is recorded under its own
        // kind. A cancelled dialog gives no lines, and then nothing is recorded for it.
        const std::vector<std::string> lines = CreateInvoices();
        const std::string noData = TranslateAplText(rstrPBL_NoData);
        if (std::find(lines.begin(), lines.end(), noData) != lines.end()) {
          AddResult(rrkNoData, *Item, noData);
        } else if (!lines.empty()) {
          if (ReportSettings1->RepMode() == rmEMail) Item->RecordCaption.clear();
          AddResult(rrkGeneral, *Item, JoinLines(lines));
        }
        // Collects what the deliveries inside CreateInvoices left in the result lists. The flag
        // keeps missing addresses from being reported when the creation was not confirmed.
        const std::string summary = TakeSummary(FBulk.Confirmed);
        if (!summary.empty()) AddResult(rrkGeneral, *Item, summary);
        RefusalRecorded = true;
        return nullptr;
      }
      case 1:
      case 2:
      case 3: {
        OutputDocuments(Item->ReportIndex);
        // Tax invoices that were asked for and not made fail the run.
        const bool notCreated = !Results_.NotCreated.empty();
        // The check of NotCreated above has to come first, since TakeSummary empties the lists.
        const std::string summary = TakeSummary(true);
        if (!summary.empty()) AddResult(rrkGeneral, *Item, summary);
        if (notCreated) AddResult(rrkNotCreated, *Item, HeadNotCreatedTax);
        RefusalRecorded = true;
        return nullptr;
      }
      case 4: {
        // The one report that hands a module back to the caller. It reads the report copy, and its
        // options, title and period are set before Prepare.
        auto* module = TEXLBaseMGComReportDM::CreateEx<TEXLPayableRegistre>(this, Session, Shema, FReportCopy);
        result = module->GetInterface();
        module->ShowKind = chkShowAccountType->Checked();
        module->IsClientGroup = FPayMode == mGrpCln;
        module->SetTitle(Item->Caption);
        module->SetPeriod(GetBeginDate(), GetEndDate());
        module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
        result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
        module->Prepare();
        return result;
      }
      default:
        ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {Item->Caption}), mkConfirmation);
        return nullptr;
    }
  } catch (...) {
    // A failed report must not leave the dialog's answer or the once-per-run flags behind for the
    // next one; the exception itself goes on to the caller.
    ResetRun();
    throw;
  }
}

// Turns the result lists into one text and empties them. Some results do not go into the text but
// straight to AddResult, so this must be called once per report, after its work.
std::string TfmPayableAccount::TakeSummary(bool BulkConfirmed) {
  std::vector<std::string> out;
  // True when each document goes to its own record's address. Missing data and saved files are
  // then recorded as separate results instead of sections of the text.
  const bool toEach = ReportSettings1->RepMode() == rmEMail && !ReportSettings1->UseCurrentAddress;
  AppendSection(out, HeadCreatedTax, Results_.Created);
  AppendSection(out, HeadNotCreatedTax, Results_.NotCreated);
  if (toEach && FCurrentItem) {
    if (!Results_.NoData.empty()) AddResult(rrkNoData, *FCurrentItem, TranslateAplText(rstrPBL_NoDatas));
    if (!Results_.Saved.empty()) {
      std::string names;
      // Joined without a separator, as the entries added in these methods begin with a space.
      for (const std::string& name : Results_.Saved) names += name;
      AddResult(rrkSaved, *FCurrentItem, names);
    }
  } else {
    AppendSection(out, HeadNoData, Results_.NoData);
    AppendSection(out, HeadSaved, Results_.Saved);
  }
  // Reports 1 to 3 report missing addresses in any case, bulk creation only once the user has
  // confirmed it.
  if (!Results_.NoAddress.empty() && FCurrentItem && (FCurrentItem->ReportIndex != 0 || BulkConfirmed))
    AddResult(rrkRefused, *FCurrentItem, TranslateAplText(rstrNoEMail));
  Results_ = TResultLists{};
  return JoinLines(out);
}

// --- Bulk creation ----------------------------------------------------------------------------------

std::vector<std::string> TfmPayableAccount::CreateInvoices() {
  // Works client by client: lock, period and data checks, invoice row, wizard write, stored
  // document, commit, delivery. A client that fails a check is put in the list for its reason and
  // the loop goes on; an exception ends the run, with the invoices committed so far kept.
  std::vector<std::string> result;
  if (!FReportCopy || !FReportCopy->Active() || FReportCopy->IsEmpty()) {
    result.push_back(TranslateAplText(rstrPBL_NoData));
    return result;
  }
  // Made in each call, also when the dialog has been answered before, because WriteInvoice of this
  // form writes the invoices and needs its fields filled.
  auto* wizard = CreateComponent<TfmPayableWizard>(this, Session, Shema);
  struct TFree {
    TfmPayableWizard* Form;
    ~TFree() { Form->Free(); }
  } holder{wizard};
  wizard->CanEditServices = Access(prEditServices);
  const TDateTime today = GetServerDate(Session);
  int y, m, d;
  DecodeDate(today, y, m, d);
  wizard->ClientID = 0;
  wizard->SetCurrencyID(1);
  wizard->dtpDate->SetDateTime(today);
  wizard->SetPayableID(0);
  // Proposes the current month, ending one millisecond before the next month starts; a day has
  // 86,400,000 of them. In December the year moves on as well: December 2024 ends at 1 January
  // 2025 less 1 ms, which is 31 December 23:59:59.999.
  wizard->ScrollDateTime1->SetPeriod(
      EncodeDate(y, m, 1), TDateTime(EncodeDate(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1).Value - 1.0 / 86400000));
  wizard->SetAmountServiceID(opPayable->ExecProc("DEFAULT_SERVICE").AsInteger());
  wizard->BulkMode = true;
  wizard->SetAccountType(1);
  // The dialog is shown once per run. Later calls put the stored answers back into the new form;
  // after a cancel, Confirmed stays false and they return without doing anything.
  if (!FBulk.Shown) {
    FBulk.Shown = true;
    FBulk.Confirmed = wizard->ShowModal() == mrOk;
    if (FBulk.Confirmed) {
      FBulk.Begin = wizard->ScrollDateTime1->BeginDate();
      FBulk.End = wizard->ScrollDateTime1->EndDate();
      FBulk.Kind = wizard->AccountType();
      FBulk.UseContract = wizard->rgUseContract->ItemIndex();
      FBulk.Service = wizard->AmountServiceID();
      FBulk.Amount = wizard->edtAmount->Text();
    }
  } else if (FBulk.Confirmed) {
    wizard->ScrollDateTime1->SetPeriod(FBulk.Begin, FBulk.End);
    wizard->SetAccountType(FBulk.Kind);
    wizard->rgUseContract->SetItemIndex(FBulk.UseContract);
    wizard->SetAmountServiceID(FBulk.Service);
    wizard->edtAmount->SetText(FBulk.Amount);
  }
  if (!FBulk.Confirmed) return result;

  // What the run wrote before (the marks of its rows) is kept apart from the
  // rollback of a client without data.
  if (Session->InTransaction()) Session->Commit();
  std::vector<std::string> created, noData, badPeriod, locked;
  const uint8_t kind = wizard->AccountType();
  double lastID = 0;
  // Looks the number up directly for an invoice that the list's filter hides.
  auto numberOf = [this](double Id) {
    TOraQuery q(nullptr);
    q.SetSession(Session);
    q.SetSQLText("SELECT PAYABLE_NUMBER FROM &SHEMA.V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = :id");
    fSetShemaComponent(&q, Shema);
    q.ParamByName("id")->SetAsFloat(Id);
    q.Open();
    return q.IsEmpty() ? std::string() : q.FieldByName("PAYABLE_NUMBER")->AsString();
  };
  // Whatever happens, this run's locks go with it.
  struct TRelease {
    TfmPayableAccount* Window;
    // An exception may leave a client's transaction open, so that is rolled back before the locks
    // are released. Errors are swallowed because an exception leaving a destructor during
    // unwinding would end the program.
    ~TRelease() {
      try {
        if (Window->Session->InTransaction()) Window->Session->Rollback();
        Window->Locks()->ReleaseAll();
      } catch (const Exception&) {
      }
    }
  } release{this};
  // The list shows the run's invoices and stands on the last one made, also
  // when the run stops on a failure.
  struct TShowLast {
    TfmPayableAccount* Window;
    // A reference, so the destructor sees the last ID set by the loop and not the 0 it started
    // with. With 0 still in place no invoice was made and the list is left alone.
    const double& LastID;
    ~TShowLast() {
      try {
        if (LastID != 0) Window->RefreshPayable("PAYABLE_ID", Variant(LastID));
      } catch (const Exception&) {
      }
    }
  } showLast{this, lastID};
  TProgressWindow progress("", "Выставление счетов", FReportCopy->RecordCount());
  for (FReportCopy->First(); !FReportCopy->Eof(); FReportCopy->Next()) {
    // Stopping here keeps the invoices already committed, and the result still lists them.
    if (!progress.StepIt(FieldText(FReportCopy, "clc_client_name"))) break;
    const double client = FReportCopy->FieldByName("CLIENT_ID")->AsFloat();
    const int status = FReportCopy->FieldByName("CLIENT_STATUS")->AsInteger();
    const std::string name = FieldText(FReportCopy, "clc_client_name");
    // One transaction per invoice: where the locks share the window's
    // connection the client's lock is written with the invoice's rows, its
    // number and its stored document, and goes with them on a rollback; a
    // client that gets no invoice leaves nothing behind.
    StartWork();
    // The client's lock is taken or refused in one step, before its work.
    if (!FLocks->Take(client, status)) {
      // Ends the transaction StartWork opened, so that the next client starts with a fresh one;
      // the other skips below do the same.
      Session->Rollback();
      locked.push_back(" " + name);
      continue;
    }
    wizard->ClientID = client;
    wizard->ClientStatus = status;
    // The field is missing in some lists and may be null; both cases count as no buyer firm, 0.
    TField* buyer = FReportCopy->FindField("ID_FIRM_BUYER");
    wizard->FirmBuyerID = buyer && !buyer->IsNull() ? buyer->AsFloat() : 0;
    // Kinds 1 and 3 are checked against the chosen period; other kinds go straight to creation. A
    // nonzero CHEKING_DATE puts the client among the bad periods, and a HIT_TEST_TRN of -1 or 0
    // among those without data.
    if (kind == 1 || kind == 3) {
      const Variant begin(wizard->ScrollDateTime1->BeginDate()), end(wizard->ScrollDateTime1->EndDate());
      if (opPayable->ExecProc("CHEKING_DATE", {begin, end, Variant(client), Variant(status), Variant(0)}).AsInteger() !=
          0) {
        Session->Rollback();
        badPeriod.push_back(" " + name);
        continue;
      }
      const int hit =
          opPayable->ExecProc("HIT_TEST_TRN", {Variant(client), Variant(status), begin, end, Variant(0)}).AsInteger();
      if (hit == -1 || hit == 0) {
        Session->Rollback();
        noData.push_back(" " + name);
        continue;
      }
    }
    // The ID is drawn before the row exists and passed in, so that the wizard, the stored document
    // and the delivery can all refer to the same invoice.
    const double id = FLocks->NextID("PBL_PAYABLE_ID");
    opPayable->ExecProc("PAYABLE_CREATION",
                        {Variant(client), Variant(status), Variant::Null(), Variant(wizard->CurrencyID()),
                         Variant::Null(), Variant(1), Variant(today), Variant::Null(), Variant::Null(), Variant::Null(),
                         Variant::Null(), Variant(id)});
    // The proposal is the next free number: the write takes it under the
    // counter's lock, so no other operator's invoice gets it too.
    wizard->SetPayableID(static_cast<int>(id));
    TdmexlReportGenerate* document = nullptr;
    // The document is built only after the invoice has been written. If either step fails, the
    // rollback removes the new row as well, and the client is listed as having no data.
    if (!wizard->WriteInvoice() || !StoreDocument(static_cast<int>(id), kind, &document)) {
      Session->Rollback();
      noData.push_back(" " + name);
      continue;
    }
    // Takes over the module that StoreDocument handed out, so it is freed even when the delivery
    // throws. It stands after the check because the pointer is used without a null test.
    struct TFree {
      TdmexlReportGenerate* Module;
      ~TFree() { Module->Free(); }
    } holder{document};
    // Committed before the delivery, so trouble with a file or an address cannot undo the invoice.
    // lastID follows the commit and thus never names an invoice that was rolled back.
    Session->Commit();
    lastID = id;
    // The document is delivered by the module that stored it, named from the
    // invoice's own row; the list is read again once, after the run. The
    // row gives the invoice's number too, unless the list's filter hides it.
    const std::unique_ptr<TOraQuery> row = OpenPayableRow(id);
    created.push_back(" " + (row->IsEmpty() ? numberOf(id) : row->FieldByName("PAYABLE_NUMBER")->AsString()) + " (" +
                      name + ")");
    // The result is not looked at: the invoice exists and is listed as created even when no file
    // comes of it. A missing address is noted in Results_.NoAddress.
    DeliverInvoiceDocument(static_cast<int>(id), kind, document, row.get());
  }
  // With every list empty the result is empty too, and FormReport then records nothing for it.
  AppendSection(result, HeadCreatedInvoices, created);
  AppendSection(result, HeadNoDataClients, noData);
  AppendSection(result, HeadBadPeriod, badPeriod);
  AppendSection(result, HeadLockedClients, locked);
  return result;
}

// --- Invoice documents ------------------------------------------------------------------------------

std::string TfmPayableAccount::DocumentFolder(const std::string& Address, bool& Failed) {
  Failed = false;
  std::string folder;
  if (ReportSettings1->RepMode() == rmEMail) {
    // Documents for e-mail are kept apart by address and date; in the other modes Address is not
    // used.
    folder = AddressDateFolder(ReportSettings1->FldrSendRep(), Address, Date());
  } else {
    // The length test below also catches a bare drive: "D:" has two characters and gives the
    // default folder, while "D:\" has three and is kept.
    folder = Trim(ReportSettings1->FldrSavingRep());
    // A folder that names no place (blank, a bare separator) is the default saving folder.
    if (folder.empty() || folder == "\\" || folder == "/" || folder.size() <= 2) folder = GetAutoSaveFolder();
  }
  folder = IncludeTrailingPathDelimiter(folder);
  // The path is returned even when it could not be created, so that the caller can name it in its
  // message.
  if (!ForceFolder(folder)) Failed = true;
  return folder;
}

// Opens the stored document or builds it, then shows or saves it. The result is also False when
// the address is missing, the folder cannot be made or the file cannot be saved.
bool TfmPayableAccount::DeliverInvoiceDocument(int PayableID, uint8_t AccountType, TdmexlReportGenerate* Stored,
                                               TDataSet* Row) {
  TdmexlReportGenerate* generator =
      Stored ? Stored : TdmexlReportGenerate::Create(this, Session, Shema, PayableID, 0, AccountType);
  // Frees only a module made here. A Stored module belongs to the caller, which frees it itself;
  // freeing it here too would release it twice.
  struct TFree {
    TdmexlReportGenerate* Module;
    ~TFree() {
      if (Module) Module->Free();
    }
  } holder{Stored ? nullptr : generator};
  try {
    // The module that has just stored the document reads its lines back as
    // a later print does; its fields are the ones it stored.
    if (Stored)
      Stored->LoadDocument(Stored->cldsParametersOfDoc, Stored->ds);
    else
      generator->OpenDocument();
  } catch (const Exception&) {
    // No stored document yet: build and store it, then read it back.
    if (generator->BuildLines(1) < 1) {
      // Without lines there is nothing to store, so whatever the attempt left open is undone.
      if (Session->InTransaction()) Session->Rollback();
      return false;
    }
    // The parameters are filled and stored first, because SaveDocument is handed them together
    // with the lines. The commit keeps the document for later prints.
    generator->FillDictionary();
    generator->StoreParameters();
    generator->SaveDocument(generator->cldsParametersOfDoc, generator->ds);
    Session->Commit();
    generator->OpenDocument();
  }
  TReportSettings& settings = *ReportSettings1;
  if (settings.AutoPrint) {
    generator->CurrentReport()->AutoPrint = true;
    generator->CurrentReport()->Copies = settings.Copies;
  }
  // Showing needs neither file nor address, so this mode is finished before those are worked out.
  if (settings.RepMode() == rmShow) {
    if (!generator->ds->Active()) generator->ds->CreateDataSet();
    generator->CurrentReport()->Show();
    return true;
  }
  // The invoice's row names the file.
  if (!Row) OraQuery1->Locate("PAYABLE_ID", Variant(PayableID));
  TDataSet* row = Row ? Row : OraQuery1;
  // Locate may find nothing and leave the cursor on another invoice. Without this check the file
  // would carry that invoice's number and go to that client's address. When it fails, the ID
  // stands in for the number and the record's own address counts as missing.
  const bool onInvoice = !row->IsEmpty() && row->FieldByName("PAYABLE_ID")->AsInteger() == PayableID;
  const std::string numberText =
      TranslateAplText(rstrPBL_Nomber) + "_" + (onInvoice ? FieldText(row, "PAYABLE_NUMBER") : IntToStr(PayableID));
  std::string address;
  if (settings.RepMode() == rmEMail) {
    address = settings.UseCurrentAddress ? Trim(settings.CurrentEmail())
                                         : (onInvoice ? GetRecordEMail(&row->Fields()) : std::string());
    if (address.empty()) {
      Results_.NoAddress.push_back(onInvoice ? FieldText(row, "CLIENT_NAME") : IntToStr(PayableID));
      return false;
    }
  }
  bool failed = false;
  const std::string folder = DocumentFolder(address, failed);
  // The report's caption fits the file when the invoice list is the source; when the invoice was
  // made from clients or groups, a general caption is used instead.
  std::string base = (FCurrentItem && CurrentDataSet() == OraQuery1 ? FCurrentItem->Caption
                                                                     : TranslateAplText(rstrPBL_Counting)) +
                     "_" + numberText + ".xlsx";
  std::string name;
  if (GetFactUseData() && onInvoice)
    name += FormatDateTime("yyyy-mm-dd", row->FieldByName("DATE_PAYABLE")->AsDateTime()) + "_";
  // A setting chooses between client name and contract field. Empty text and a single space both
  // leave the part out, so no stray "_" appears. With date 5 March 2024 and client "Юг" the name
  // starts with "2024-03-05_Юг_".
  const std::string part = onInvoice ? (ParamByName("FACT_AUTOSAVE&AmntRepName")->GetAsBoolean()
                                            ? FieldText(row, "CLIENT_NAME")
                                            : FieldText(row, "DOGOVOR"))
                                     : std::string();
  if (!part.empty() && part != " ") name += part + "_";
  std::string file = folder + SafeName(name + base);
  // Tested after the name is complete, so that the recorded message can say which file was not
  // saved.
  if (failed) {
    if (FCurrentItem)
      AddResult(rrkNotSaved, *FCurrentItem,
                file + "<" + Format(TranslateAplText(rstr_fmt_Reason), {TranslateAplText(rstrErrorOfFldrCreation)}) +
                    ">");
    return false;
  }
  if (settings.IsNewFileName) file = GetUniqueFileName(file);
  if (!generator->SaveToFile(file)) return false;
  // File and address are added together, with an empty address for a plain save, because the two
  // lists are matched by index when files are queued for e-mail.
  Results_.Saved.push_back(" " + file);
  Results_.SavedAddresses.push_back(address);
  if (settings.RepMode() == rmEMail) FilesForEMail().AddFile(address, file);
  return true;
}

// Report 1 delivers the invoice itself, report 2 its tax invoice and report 3 the waybill. For 2
// and 3 a tax invoice that exists is loaded from its stored document; otherwise the generator
// makes it, or merely lays it out for a preview.
void TfmPayableAccount::OutputDocuments(int ReportIndex) {
  if (!FReportCopy || !FReportCopy->Active()) return;
  // Only report 2 with its box checked and enabled writes tax invoices; everything else below
  // reads and delivers.
  const bool create = ReportIndex == 2 && chkCreateInvoice->Checked() && chkCreateInvoice->Enabled();
  const bool preview = ReportSettings1->RepMode() == rmShow;
  const bool byEmail = ReportSettings1->RepMode() == rmEMail;
  const uint8_t wanted = ReportIndex == 2 ? 2 : ReportIndex == 3 ? 4 : 0;
  const uint8_t saveKinds = preview ? 0 : 6;
  const TDateTime docDate = ReportIndex == 2 ? dtpInvoiceDate->DateTime() : GetServerDate(Session);
  const int policy = opPayable->ExecProc("GET_EDIT_PAYBLE").AsInteger();
  // What the run wrote before (the marks of its rows) is kept apart from the
  // rollback of a failed document.
  if (Session->InTransaction()) Session->Commit();
  // Invoices whose sums differ from the database: the operator chooses what
  // happens to each (once per e-mail run); a cancel stops the output.
  if (create && (!byEmail || FDifferencePending)) {
    FDifferencePending = false;
    if (policy == 2) {
      auto* dialog = CreateComponent<TfmPayableDifirenceSelect>(this, Session, Shema);
      struct TFree {
        TfmPayableDifirenceSelect* Form;
        ~TFree() { Form->Free(); }
      } holder{dialog};
      if (dialog->Load() > 0) {
        TDBItemList list;
        // A cancel leaves before any client is locked or any stored choice is replaced.
        if (!dialog->GetList(list)) return;
        // The user's answers replace the choices GetReportDataSet wrote: the first key is the
        // invoice's ID, the second its choice. When the dialog has nothing to ask, the old choices
        // are cleared all the same.
        WriteChoice(-1, 0);
        for (const auto& item : list.Items()) WriteChoice(item->Keys[0].AsDouble(), item->Keys[1].AsInteger());
      } else {
        WriteChoice(-1, 0);
      }
    }
  }
  // Whatever happens, this run's locks and pending work go with it.
  struct TRelease {
    TfmPayableAccount* Window;
    ~TRelease() {
      try {
        // Open work is undone before the locks go, so another user cannot take the client while
        // its changes are still pending.
        if (Window->Session->InTransaction()) Window->Session->Rollback();
        Window->Locks()->ReleaseAll();
      } catch (const Exception&) {
      }
    }
  } release{this};
  TProgressWindow progress("", FCurrentItem ? FCurrentItem->Caption : std::string(), FReportCopy->RecordCount());
  for (FReportCopy->First(); !FReportCopy->Eof(); FReportCopy->Next()) {
    if (!progress.StepIt(FieldText(FReportCopy, "PAYABLE_NUMBER"))) break;
    const int payable = FReportCopy->FieldByName("PAYABLE_ID")->AsInteger();
    const uint8_t kind = static_cast<uint8_t>(FReportCopy->FieldByName("ACCOUNT_TYPE")->AsInteger());
    const std::string number = FieldText(FReportCopy, "PAYABLE_NUMBER");
    if (ReportIndex == 1) {
      // In an e-mail run a failed delivery is not listed as missing data, since a missing address
      // has already been noted in NoAddress.
      if (!DeliverInvoiceDocument(payable, kind) && !byEmail) Results_.NoData.push_back(" " + number);
      continue;
    }
    // Asked of the database and not of the copied row, which may be out of date, and asked again
    // after INVOICE_TAKE. Text that is no number gives 0, which means no tax invoice.
    auto storedTaxID = [&] {
      return static_cast<int>(StrToFloatDef(opPayable->ExecProc("INVOICE_ID", {Variant(payable)}).AsString(), 0));
    };
    int taxID = storedTaxID();
    const double client = FReportCopy->FieldByName("CLIENT_ID")->AsFloat();
    const int status = FReportCopy->FieldByName("CLIENT_STATUS")->AsInteger();
    // A tax invoice is made only under the client's lock, taken in one step.
    bool locked = false;
    // The lock is needed just for making a tax invoice; delivering an existing one changes nothing
    // and goes ahead without it.
    if (create && taxID == 0) locked = !FLocks->Take(client, status);
    if (create && taxID == 0 && locked) {
      Results_.NotCreated.push_back("(заблокирован) " + number);
      continue;
    }
    // Under policy 2, choice 2 leaves the invoice without a tax invoice and lists it as not
    // created. Any other choice goes on to the generator in request.Update.
    const int choice = opPayable->ExecProc("GET_UPDATE", {Variant("PBL_PAYABLE_ID"), Variant(payable)}).AsInteger();
    if (policy == 2 && choice == 2 && taxID == 0 && create) {
      Results_.NotCreated.push_back(" " + number);
      continue;
    }
    std::string address;
    if (byEmail) {
      address = ReportSettings1->UseCurrentAddress ? Trim(ReportSettings1->CurrentEmail())
                                                   : GetRecordEMail(&FReportCopy->Fields());
      if (address.empty()) {
        const std::string name = FieldText(FReportCopy, "CLIENT_NAME");
        // A client with several invoices is named once.
        if (std::find(Results_.NoAddress.begin(), Results_.NoAddress.end(), name) == Results_.NoAddress.end())
          Results_.NoAddress.push_back(name);
        continue;
      }
    }
    bool failed = false;
    // A preview writes no file, so no folder is created for it.
    const std::string folder = preview ? std::string() : DocumentFolder(address, failed);
    if (failed) {
      if (FCurrentItem)
        AddResult(rrkNotSaved, *FCurrentItem,
                  folder + "<" + Format(TranslateAplText(rstr_fmt_Reason), {TranslateAplText(rstrErrorOfFldrCreation)}) +
                      ">");
      continue;
    }
    const std::string base = (FCurrentItem ? FCurrentItem->Caption : TranslateAplText(rstrPBL_Counting)) + "_" +
                             TranslateAplText(rstrPBL_Nomber) + "_";
    std::string prefixName;
    if (GetFactUseData())
      prefixName += FormatDateTime("yyyy-mm-dd", FReportCopy->FieldByName("DATE_PAYABLE")->AsDateTime()) + "_";
    const std::string part = ParamByName("FACT_AUTOSAVE&AmntRepName")->GetAsBoolean() ? FieldText(FReportCopy, "CLIENT_NAME")
                                                                                        : FieldText(FReportCopy, "DOGOVOR");
    if (!part.empty() && part != " ") prefixName += part + "_";
    // The invoice itself is taken in the transaction that makes its tax
    // invoice: a console that comes second waits, finds the tax invoice
    // made and delivers that one.
    if (create && taxID == 0) {
      StartWork();
      // With 1 the invoice is held and the transaction stays open for the steps below. Otherwise
      // it is rolled back and the tax invoice looked up again: if another console has just made
      // number 58, that ID sends this one into the delivery branch, while 0 means the invoice
      // itself is gone.
      if (opPayable->ExecProc("INVOICE_TAKE", {Variant(payable)}).AsInteger() != 1) {
        Session->Rollback();
        taxID = storedTaxID();
        if (taxID == 0) {
          Results_.NotCreated.push_back(" " + number + " (счет удален)");
          continue;
        }
      }
    }
    if (taxID != 0) {
      // The stored document of the tax invoice.
      const Variant stored = opBglPack->ExecProc("GET_REPORT", {Variant(taxID)});
      const std::string stream = stored.IsEmptyOrNull() ? std::string() : stored.AsString();
      // Ends the transaction of the lookups, so that it is not held open while the user reads a
      // preview.
      if (Session->InTransaction()) Session->Commit();
      // A stored tax invoice has "BGL" within its first ten characters. A missing document gives
      // an empty text, fails the same test and is reported without loading anything.
      if (stream.substr(0, 10).find("BGL") == std::string::npos) {
        Results_.NoData.push_back(" " + number + " (документ счета-фактуры не найден)");
        continue;
      }
      // A divider appears only beside a prefix or suffix that is filled. Prefix "A", divider "-",
      // number 15 and no suffix give "A-15"; adding suffix "K" with divider "/" gives "A-15/K",
      // which SafeName turns into "A-15_K" for the file.
      const std::string numberText =
          FieldText(FReportCopy, "INVOICE_PREFIX") +
          (FieldText(FReportCopy, "INVOICE_PREFIX").empty() ? "" : FieldText(FReportCopy, "PREF_DIVIDER")) +
          FieldText(FReportCopy, "INVOICE_NUMBER") +
          (FieldText(FReportCopy, "INVOICE_SUFFIX").empty() ? "" : FieldText(FReportCopy, "SUFF_DIVIDER")) +
          FieldText(FReportCopy, "INVOICE_SUFFIX");
      std::string file = folder + SafeName(prefixName + base + numberText + ".xlsx");
      if (!preview && ReportSettings1->IsNewFileName) file = GetUniqueFileName(file);
      std::shared_ptr<IFactura> factura;
      if (!GetFacturaInterfaceChecked(factura)) throw Exception("can't get interface \"IFactura\"");
      factura->LoadFromStream(stream);
      factura->Connect(Session, Shema);
      factura->SetSession(Session);
      factura->SetSchema(Shema);
      factura->Prepare();
      if (ReportSettings1->AutoPrint) {
        factura->SetPrinterIndex(ReportSettings1->PrinterIndex);
        factura->SetCopies(ReportSettings1->Copies);
      }
      std::string saved;
      if (ReportIndex == 2) {
        if (preview) {
          // A False from the preview ends the whole series, not just this document; the steps
          // after the loop still run.
          if (!factura->ShowInSeries(1, 1)) break;
        } else if (factura->Export(file, saved, 2)) {
          // Export returns the name it really wrote, and that one is listed and queued rather than
          // the name asked for.
          Results_.Saved.push_back(" " + Trim(saved));
          Results_.SavedAddresses.push_back(address);
          if (byEmail) FilesForEMail().AddFile(address, Trim(saved));
        }
      } else {
        std::shared_ptr<INakladn> waybill;
        if (!GetNakladnInterfaceChecked(waybill)) continue;
        // The waybill is loaded from the same stored stream and takes the fact and firm data from
        // the tax invoice, so that both papers agree. They are set before its Prepare.
        sFactParams fact;
        factura->GetFactParams(fact);
        sFirmParams firm;
        factura->GetFirmParams(firm);
        waybill->LoadFromStream(stream);
        waybill->SetFactParams(fact);
        waybill->SetFirmParams(firm);
        waybill->Connect(Session, Shema);
        waybill->SetSession(Session);
        waybill->SetSchema(Shema);
        factura->SetLinkedDocument(waybill.get());
        waybill->Prepare();
        if (ReportSettings1->AutoPrint) {
          waybill->SetPrinterIndex(ReportSettings1->PrinterIndex);
          waybill->SetCopies(ReportSettings1->Copies);
        }
        if (preview) {
          if (!waybill->ShowInSeries(1, 1)) break;
        } else if (waybill->Export(file, saved, 2)) {
          Results_.Saved.push_back(" " + Trim(saved));
          Results_.SavedAddresses.push_back(address);
          if (byEmail) FilesForEMail().AddFile(address, Trim(saved));
        }
      }
      continue;
    }
    // No tax invoice yet: made now (report 2 with the box), else laid out
    // only, which shows it in preview; saved or sent there is nothing.
    const bool store = create && !locked;
    // Without the right to store, a preview is all that remains. The hint about the box is added
    // for report 2 only, as report 3 does not create tax invoices.
    if (!store && !preview) {
      Results_.NotCreated.push_back(" " + number + " (нет счета-фактуры" +
                                    (ReportIndex == 2 ? ": отметьте \"" + chkCreateInvoice->Caption() + "\"" : "") + ")");
      continue;
    }
    // Stays 0 for a preview, which uses up no number.
    int taxNumber = 0;
    if (store) {
      StartWork();
      taxNumber = opBglPack->ExecProc("TAKE_FACTNUM").AsInteger();
    }
    const std::string numberText = FieldText(FReportCopy, "PREFIX") +
                                   (FieldText(FReportCopy, "PREFIX").empty() ? "" : FieldText(FReportCopy, "PREF_DIVIDER")) +
                                   "%s";
    // The number is still open at this point, so the name carries "%s" in its place; SafeName
    // leaves that untouched.
    std::string file = folder + SafeName(prefixName + base + numberText + ".xlsx");
    TdmexlReportGenerate* generator = TdmexlReportGenerate::Create(this, Session, Shema, payable, 1, kind);
    struct TFree {
      TdmexlReportGenerate* Module;
      ~TFree() { Module->Free(); }
    } holder{generator};
    generator->HideGoodsSellerResolver = chkHideGoodsSeller->Checked();
    TdmexlReportGenerate::TTaxRequest request;
    request.Number = taxNumber;
    request.Prefix = FieldText(FReportCopy, "PREFIX");
    request.PrinterIndex = ReportSettings1->AutoPrint ? ReportSettings1->PrinterIndex : -1;
    request.Copies = ReportSettings1->AutoPrint ? ReportSettings1->Copies : 0;
    request.ByEmail = byEmail;
    request.Address = address;
    request.FileName = file;
    // The generator gets the window's own result lists, so the files it saves appear in the
    // summary and in the e-mail queue without being copied over.
    request.AddressList = &Results_.SavedAddresses;
    request.SavedList = &Results_.Saved;
    request.Update = choice;
    request.IsCreate = store;
    request.SaveKinds = saveKinds;
    request.WantedKinds = wanted;
    request.DocDate = docDate;
    request.SuffDivider = FieldText(FReportCopy, "SUFF_DIVIDER");
    request.PrefDivider = FieldText(FReportCopy, "PREF_DIVIDER");
    request.Suffix = FieldText(FReportCopy, "SUFFIX");
    bool exists = false;
    int made = 0;
    try {
      made = generator->CreateTaxDocuments(request, exists);
    } catch (...) {
      // Nothing of the failed tax invoice stays booked; its number goes back with the rollback.
      if (Session->InTransaction()) Session->Rollback();
      throw;
    }
    if (made > 0) {
      if (store) {
        Results_.Created.push_back(" " + number);
        if (byEmail)
          for (size_t i = 0; i < Results_.Saved.size(); ++i)
            if (i < Results_.SavedAddresses.size() && !Results_.SavedAddresses[i].empty())
              FilesForEMail().AddFile(Results_.SavedAddresses[i], Trim(Results_.Saved[i]));
      }
    } else if (exists) {
      // The number is already in use by another tax invoice. Nothing was made, and the user is
      // told where to set a free one.
      Results_.NotCreated.push_back(" " + number + " (Счет-фактура с номером " + IntToStr(taxNumber) +
                                    " уже существует. Укажите уникальный следующий номер счета-фактуры в сервисе "
                                    "\"Счет-фактура\").");
    } else {
      Results_.NoData.push_back(" " + number);
    }
    // Whatever is still open is undone, which also returns a number that was not used. A tax
    // invoice that was made must therefore have been committed inside CreateTaxDocuments.
    if (Session->InTransaction()) Session->Rollback();
  }
  if (create) {
    FLocks->ReleaseAll();
    // The list shows the new tax invoices; the run's marked rows and its
    // filter of them stay.
    const std::string filter = OraQuery1->Filter();
    const bool filtered = OraQuery1->Filtered();
    // The marked rows are taken from the report copy, because reading the list again can lose
    // their marks.
    std::vector<double> marked;
    for (FReportCopy->First(); !FReportCopy->Eof(); FReportCopy->Next())
      marked.push_back(FReportCopy->FieldByName("PAYABLE_ID")->AsFloat());
    RefreshPayable(nullptr, Variant());
    // The filter is switched off first: a row that has lost its mark could be hidden by a filter
    // on marks, and Locate would not find it. Filter and state are put back once the marks are
    // set.
    OraQuery1->SetFiltered(false);
    for (double id : marked)
      if (OraQuery1->Locate("PAYABLE_ID", Variant(id)) && OraQuery1->FieldByName("RCHECK")->AsString() != "+") {
        OraQuery1->Edit();
        OraQuery1->FieldByName("RCHECK")->SetAsString("+");
        OraQuery1->Post();
      }
    OraQuery1->SetFilter(filter);
    OraQuery1->SetFiltered(filtered);
    OraQuery1->First();
  }
  // Shows the number that now comes next, whether the run used some or gave them back. The commit
  // then closes the transaction this query may have opened.
  edtNextInvoiceNumber->SetText(opBglPack->ExecProc("GET_FACTNUM").AsString());
  if (Session->InTransaction()) Session->Commit();
}
