/*
 * Produces a debt letter per client as of a chosen date, worded by configurable phrases.
 * ProcessItemData formats the phrases, copies the procedure's rows into DS and keeps their
 * bookmarks in FClientRows. If the third phrase asks for the total debt, it sums the client's rows
 * in DS2 and goes back over the bookmarked rows to write the finished phrase. Before the build the
 * template is cut down to the chosen head and body variant; during it number formats are set and
 * page-break rows gathered, and afterwards the breaks are added and helper column G is removed.
 */
#include "uEXLAmountArrearsOnAccDate.h"

#include <cmath>

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// The caption without its bracketed ID: from the character after its first blank.
std::string NameOfCaption(const std::string& Caption) {
  // "[7] Beta" gives "Beta"; a caption without a blank comes back unchanged.
  const size_t blank = Caption.find(' ');
  return blank == std::string::npos ? Caption : Caption.substr(blank + 1);
}

std::string OutText(TOraStoredProc* Proc, const char* Name) { return VarToStr(Proc->ParamByName(Name)->Value()); }

}  // namespace

bool IsTotalDebtPhrase(const std::string& Phrase) {
  // Both marks are needed, the second in either case: "%0:s" qualifies, while "%s" has no colon
  // and does not.
  return Phrase.find('%') != std::string::npos && UpperCase(Phrase).find(":S") != std::string::npos;
}

TEXLAmountArrearsOnAccDateRep::TEXLAmountArrearsOnAccDateRep(TComponent* AOwner, TOraSession* ASession,
                                                             const std::string& ASchema, TDataSet* ADataSet, int X,
                                                             int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospAmountArrearsOnAccDate = new TOraStoredProc(this);
  ospAmountArrearsOnAccDate->SetName("ospAmountArrearsOnAccDate");
  ospAmountArrearsOnAccDate->SetStoredProcName("OWNER.CLIENTS_PACK.ARREARS_ON_ACC_DATE");
  AddField(this, DS, "EMT_NAME", ftString, 255);
  AddField(this, DS, "EMT_MGR_JOB", ftString, 255);
  AddField(this, DS, "EMT_MANAGER", ftString, 255);
  AddField(this, DS, "EMT_FIRM_PHONE", ftString, 160);
  AddField(this, DS, "CLN_ID", ftInteger);
  AddField(this, DS, "CLN_NAME", ftString, 255);
  AddField(this, DS, "CLN_MANAGER", ftString, 255);
  AddField(this, DS, "BALANCE_AMOUNT", ftFloat);
  AddField(this, DS, "BALANCE_SUM", ftFloat);
  AddField(this, DS, "SERVICE_ID", ftInteger);
  AddField(this, DS, "SERVICE_NAME", ftString, 255);
  AddField(this, DS, "ArrearsPhrase1", ftString, 4000);
  AddField(this, DS, "ArrearsPhrase7", ftString, 4000);
  AddField(this, DS, "CLN_PHONE", ftString, 20);
  AddField(this, DS, "CLN_FAX", ftString, 20);
  AddField(this, DS, "FULL_CLN_PHONE", ftString, 255);
  AddField(this, DS, "ArrearsPhrase3", ftString, 4000);
  // Filled by DSCalcFields with either the quantity or the sum of the row, depending on its
  // service.
  AddField(this, DS, "Amount_or_sum", ftFloat)->SetFieldKind(fkCalculated);
  DS->OnCalcFields = [this](TDataSet* DataSet) { DSCalcFields(DataSet); };

  // The total debt of each client (its ID and name).
  DS2 = new TClientDataSet(this);
  DS2->SetName("DS2");
  AddField(this, DS2, "CLN_ID", ftInteger);
  AddField(this, DS2, "CLN_NAME", ftString, 255);
  AddField(this, DS2, "BALANCE_SUM", ftFloat);
  DS2->CreateDataSet();
  DS2->SetIndexFieldNames("CLN_ID");  // found by the client's ID once per client

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G1");
  AddGroup(exlrptMain, 1, "A2:F12", "CLN_ID", "A15:G26");
  // The detail band has two alternative rows, 13 and 14. exlrptMainBeforeBuild clears and hides
  // one of them, so a record shows as a single line.
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:G14");
  for (const char* name : {"ArrearsPhrase0", "ArrearsPhrase2", "ArrearsPhrase4", "ArrearsPhrase5", "ArrearsPhrase6"})
    exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, s, v, c, r, t);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

void TEXLAmountArrearsOnAccDateRep::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ArrearsOnAccDate");
  FPageBreakRows.clear();
}

void TEXLAmountArrearsOnAccDateRep::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 12, 13, 14, 18, 24});
}

void TEXLAmountArrearsOnAccDateRep::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospAmountArrearsOnAccDate->ParamByName("P_DATE_OF")->SetAsDateTime(FDateOf);
}

bool TEXLAmountArrearsOnAccDateRep::IsFuelService(int ServiceID) {
  // ID 0 is answered without asking the database. Other answers are kept per service, because
  // calculated fields are worked out again and again for the same few services.
  if (ServiceID == 0) return false;
  if (auto known = FFuelServices.find(ServiceID); known != FFuelServices.end()) return known->second;
  bool fuel = false;
  try {
    fuel = PARAM_PACK->ExecProc("CHECK_FUEL_SERVICES", {Variant(ServiceID)}).AsInteger() == 1;
  } catch (const Exception&) {
    // A failed check counts as "not fuel", so the row shows its sum. This answer is kept as well,
    // and the call is not repeated for that service.
    fuel = false;
  }
  FFuelServices[ServiceID] = fuel;
  return fuel;
}

void TEXLAmountArrearsOnAccDateRep::DSCalcFields(TDataSet* DataSet) {
  // Fuel is shown by quantity and other services by money: a fuel row with amount 40 and sum 2000
  // shows 40, another service with the same figures 2000.
  const bool fuel = IsFuelService(DataSet->FieldByName("SERVICE_ID")->AsInteger());
  DataSet->FieldByName("Amount_or_sum")
      ->SetAsFloat(DataSet->FieldByName(fuel ? "BALANCE_AMOUNT" : "BALANCE_SUM")->AsFloat());
}

void TEXLAmountArrearsOnAccDateRep::ProcessItemData(TDBItem* Item) {
  TOraStoredProc* proc = ospAmountArrearsOnAccDate;
  const std::string manager = OutText(proc, "P_MANAGER_NAME"), managerPhone = OutText(proc, "P_MANAGER_PHONE");
  const std::string contractNum = OutText(proc, "P_CONTRACT_NUM"), contractDate = OutText(proc, "P_CONTRACT_DATE");
  const std::string phone = OutText(proc, "P_PHONE"), fax = OutText(proc, "P_FAX");
  const int id = static_cast<int>(Item->GetID());
  const std::string name = NameOfCaption(Item->GetCaption());
  const std::string job = PARAM_PACK->VariableByName("MGR_JOBTITLE").AsString();
  const std::string director = PARAM_PACK->VariableByName("MANAGER").AsString();
  const std::string firmPhone = PARAM_PACK->VariableByName("EMT_FIRM_PHONE").AsString();
  const bool totalDebt = IsTotalDebtPhrase(FPhrase3);
  // A phrase with neither mark is copied to the rows as it stands. A total-debt phrase is written
  // after the loop, and one with just one of the marks leaves the field empty.
  const bool plainPhrase3 = FPhrase3.find('%') == std::string::npos && UpperCase(FPhrase3).find(":S") == std::string::npos;
  // The phrases that name the client: a phrase that asks for more than it
  // is given ends the report with the format's error.
  const std::string phrase1 = Format(FPhrase1, {Variant(contractDate), Variant(FirmName), Variant(name),
                                                Variant(contractNum)});
  // Argument 0 is the manager's name and argument 1 the phone; the configured phrase depends on
  // this order.
  const std::string phrase7 = Format(FPhrase7, {Variant(manager), Variant(managerPhone)});
  TDataSet* cursor = proc;
  double total = 0;
  bool any = false;
  if (DS->IsEmpty()) FClientRows.clear();  // a new data set: the rows kept belong to the old one
  // The list is kept by client ID across calls. If the same client is processed again, its new
  // rows join the earlier ones and share the later total.
  std::vector<TBookmark>& clientRows = FClientRows[id];
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const double sum = Num(cursor, "balance_sum");
    total += sum;
    any = true;
    DS->Append();
    DS->FieldByName("EMT_NAME")->SetAsString(FirmName);
    DS->FieldByName("EMT_MGR_JOB")->SetAsString(job);
    DS->FieldByName("EMT_MANAGER")->SetAsString(director);
    DS->FieldByName("EMT_FIRM_PHONE")->SetAsString(firmPhone);
    DS->FieldByName("CLN_ID")->SetAsInteger(id);
    DS->FieldByName("CLN_NAME")->SetAsString(name);
    DS->FieldByName("CLN_MANAGER")->SetAsString(manager);
    DS->FieldByName("BALANCE_AMOUNT")->SetAsFloat(Num(cursor, "balance_amount"));
    DS->FieldByName("BALANCE_SUM")->SetAsFloat(sum);
    DS->FieldByName("SERVICE_ID")->SetAsInteger(static_cast<int>(Num(cursor, "service_id")));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "service_name"));
    DS->FieldByName("ArrearsPhrase1")->SetAsString(phrase1);
    DS->FieldByName("ArrearsPhrase7")->SetAsString(phrase7);
    DS->FieldByName("CLN_PHONE")->SetAsString(phone);
    DS->FieldByName("CLN_FAX")->SetAsString(fax);
    DS->FieldByName("FULL_CLN_PHONE")
        ->SetAsString(phone.empty() ? std::string() : TranslateAplText(rrstrTelephone) + ": " + phone);
    DS->FieldByName("ArrearsPhrase3")->SetAsString(plainPhrase3 ? FPhrase3 : std::string());
    DS->Post();
    // Taken after Post, when the record is stored in DS, so that it can be found again once the
    // total is known.
    clientRows.push_back(DS->GetBookmark());
  }
  // Without a total-debt phrase the rows are already complete, and a client without rows gets no
  // entry in DS2.
  if (!totalDebt || !any) return;
  // The client's total debt, kept by the client's ID (two clients of one
  // name, or one whose name begins another's, keep totals of their own).
  if (DS2->Locate("CLN_ID", Variant(id))) {
    // A client met before adds to its total: 100 from the first pass and 50 from the second give
    // 150, and the phrase below is then rewritten in the rows of both.
    DS2->Edit();
    DS2->FieldByName("BALANCE_SUM")->SetAsFloat(DS2->FieldByName("BALANCE_SUM")->AsFloat() + total);
  } else {
    DS2->Append();
    DS2->FieldByName("CLN_ID")->SetAsInteger(id);
    DS2->FieldByName("CLN_NAME")->SetAsString(name);
    DS2->FieldByName("BALANCE_SUM")->SetAsFloat(total);
  }
  DS2->Post();
  // The sign is dropped, so a balance of -1500 reads as a debt of 1500. The number is passed as
  // text because the phrase holds a string placeholder.
  const std::string phrase3 = Format(FPhrase3, {Variant(FloatToStr(std::fabs(DS2->FieldByName("BALANCE_SUM")->AsFloat())))});
  // The total is known only after the last row, so the phrase is written back into each row of the
  // client, whichever of them the letter prints it from.
  for (const TBookmark& row : clientRows) {
    if (!DS->BookmarkValid(row)) continue;
    DS->GotoBookmark(row);
    DS->Edit();
    DS->FieldByName("ArrearsPhrase3")->SetAsString(phrase3);
    DS->Post();
  }
}

// --- the build -------------------------------------------------------------------------------------------------

void TEXLAmountArrearsOnAccDateRep::exlrptMainBeforeBuild() {
  SetNumberFormat("E12", "", 3);
  SetDictField("ArrearsPhrase0", FPhrase0);
  SetDictField("ArrearsPhrase2", FPhrase2);
  SetDictField("ArrearsPhrase4", FPhrase4);
  SetDictField("ArrearsPhrase5", FPhrase5);
  SetDictField("ArrearsPhrase6", FPhrase6);
  TWorksheet& t = exlrptMain->TemplateSheet();
  // Rows are given height 0 instead of being deleted, so the band ranges and the template row
  // numbers tested in exlrptMainFormatCell stay right.
  auto hide = [&t](std::initializer_list<int> rows) {
    for (int row : rows) t.Range("A" + IntToStr(row)).EntireRow().SetRowHeight(0);
  };
  // Two head variants share the template: one uses row 2, the other rows 5 and 6 with 24 and 25 in
  // the foot. The unused one is cleared, and rows 5, 6, 24 and 25 are also hidden when not needed.
  if (FOtherHead) {
    t.Range("A5:G6").ClearContents();
    t.Range("A24:G25").ClearContents();
    hide({5, 6, 24, 25});
  } else {
    t.Range("A2:G2").ClearContents();
  }
  // Rows 11 and 14 belong to one body variant, 12 and 13 to the other. Each pair is a heading row
  // and a detail row, so they must be hidden together.
  if (FOtherBody) {
    t.Range("A12:G12").Clear();
    t.Range("A13:G13").Clear();
    hide({12, 13});
  } else {
    t.Range("A11:G11").Clear();
    t.Range("A14:G14").Clear();
    hide({11, 14});
  }
  // With the total in the phrase the table is dropped and row 26 grows by four heights of row 10:
  // 15 + 4 * 15 = 75. The height has to be read before hide sets row 10 to 0.
  if (IsTotalDebtPhrase(FPhrase3)) {
    const TXLRange row26 = t.Range("A26").EntireRow();
    row26.SetRowHeight(row26.RowHeight() + 4 * t.Range("A10").EntireRow().RowHeight());
    t.Range("A10:G14").Clear();
    hide({10, 11, 12, 13, 14});
  }
  FPageBreakRows.clear();
}

void TEXLAmountArrearsOnAccDateRep::exlrptMainFormatCell(TEXLReportBand* Band, TWorksheet& Sheet,
                                                         const Variant& Value, int Col, int Row, int TemplateRow) {
  // Column 1 is tested so that a sheet row is recorded once. Nothing is gathered when
  // FSplitByRecords is set, as exlrptMainAfterBuild then adds no breaks.
  if (!FSplitByRecords && Col == 1 && TemplateRow == 25) FPageBreakRows.push_back(Row);
  const std::string r = IntToStr(Row);
  if (Band && Band->BandType() == xlrbtMasterData && Col == 8)
    SetNumberFormat("D" + r, "", VarToStr(Value) != "1" ? 1 : 3);
  // Column G serves as a marker during the build: "1" there gives column D the cost format,
  // anything else the amount format.
  const bool money = Sheet.Range("G" + r).Text() == "1";
  // In this variant D and E are formatted as one range by the marker. In the other one E is
  // formatted as a cost whatever the marker says, and only D follows it.
  if (FOtherBody) {
    Sheet.Range("D" + r + ":E" + r).SetNumberFormat(money ? GetCostFormat() : GetAmountFormat());
  } else {
    Sheet.Range("E" + r).SetNumberFormat(GetCostFormat());
    Sheet.Range("D" + r).SetNumberFormat(money ? GetCostFormat() : GetAmountFormat());
  }
}

void TEXLAmountArrearsOnAccDateRep::exlrptMainAfterBuild(TWorksheet& Sheet) {
  // The break is set above the row after the recorded one, so row 30 puts it at A31.
  if (!FSplitByRecords)
    for (int row : FPageBreakRows) Sheet.HPageBreaks().Add(Sheet.Range("A" + IntToStr(row + 1)));
  FPageBreakRows.clear();
  // Removed last, because exlrptMainFormatCell reads the marker from this column while the sheet
  // is being built.
  DeleteColumn("G");
}
