/*
 * Reports, per client and kind of document, which document falls in which month and how far its
 * return has come. ProcessItemData sorts the cursor's records into a TClient, writes its rows to
 * DS and adds status counts to CLIENTDS. ExlRepBeforeBuild sums those counts into REPDS and fits
 * the template columns to the period; ExlRepFormatCell notes output rows, which ExlRepAfterBuild
 * uses to merge, frame and fill in totals. Prepare must run before any client is processed,
 * because the month fields of DS depend on the period.
 */
#include "uEXLDocumentReturn.h"

#include <algorithm>

#include "Excel.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAccountServiceColumns.h"
#include "uAmountCardReportParts.h"
#include "uEXLOperation.h"

namespace {

// Columns of the sheet: A to C fixed (C the row label), month n in the text
// column 2n+2 and the hidden status column 2n+3, one column after the last
// month; template row 6 the month headers, 7 the detail, 11 a client's
// summary line, 16 the report's.
constexpr int TemplateMonths = 4;
// By this layout month 1 is column D with its status in E, and month 4 is J with K, which leaves L
// as the closing column of the template.
constexpr int HeaderRow = 6, DetailRow = 7, ClientSummaryRow = 11, SummaryRow = 16;

std::string Col(int N) { return TEXLBaseReportDM::GetColumnName(N); }
std::string Day(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }
// A null date becomes the zero date, so a record without a return or register date can still be
// stored in a slot.
TDateTime DateOrZero(TField* Field) { return Field->IsNull() ? TDateTime() : Field->AsDateTime(); }

// The fill colour of a status (red + 256 green + 65536 blue), -1 none.
int StatusColor(int Status) {
  switch (Status) {
    // The blue byte comes first in these constants: 0x99FFFF is blue 0x99, green 0xFF and red
    // 0xFF, a pale yellow. The codes are those GetTypeCounts counts as formed, sent, returned and
    // resent.
    case 1: return 0x99FFFF;
    case 2: return 0x5050FF;
    case 3: return 0xCCFFCC;
    case 4: return 0xE9A87B;
    default: return -1;
  }
}

void Borders(const TXLRange& Range, int Weight) {
  for (int edge : {xlEdgeBottom, xlEdgeLeft, xlEdgeTop, xlEdgeRight}) AccountServiceColumns::Edge(Range, edge, Weight);
}

// Empties a month the period does not reach, but keeps the column itself: the totals lines use the
// columns up to J however short the period is. The left edge is not touched, as it borders a
// column that may still be in use.
void ClearMonthColumn(TWorksheet& Sheet, int Column) {
  for (int row : {HeaderRow, DetailRow}) {
    const TXLRange cell = Sheet.Cells(row, Column);
    cell.ClearContents();
    for (int edge : {xlEdgeBottom, xlEdgeTop, xlEdgeRight}) cell.Borders(edge).SetLineStyle(xlLineStyleNone);
  }
}

// M lies just behind the template's closing column L, so columns A to L keep their positions. Two
// calls make room for one month.
void InsertMonthColumn(TWorksheet& Sheet) { Sheet.Range("M:M").EntireColumn().Insert(xlShiftToRight); }

void FormatMonthColumn(TWorksheet& Sheet, int Month, int Column) {
  const TXLRange head = Sheet.Cells(HeaderRow, Column), cell = Sheet.Cells(DetailRow, Column);
  Borders(head, xlThin);
  head.Font().SetSize(8);
  head.Font().SetBold(true);
  head.SetHorizontalAlignment(xlCenter);
  head.SetVerticalAlignment(xlCenter);
  // This tag refers to the dictionary entry that Prepare sets for the month, while the detail cell
  // below takes the field of DS with the same number. The names must agree with those in Prepare.
  head.SetValue(TXLValue("#month_" + IntToStr(Month)));
  head.SetNumberFormat("mmm.yy");
  head.SetColumnWidth(8.5);
  Borders(cell, xlThin);
  cell.Font().SetSize(8);
  cell.SetHorizontalAlignment(xlCenter);
  cell.SetVerticalAlignment(xlCenter);
  cell.SetWrapText(true);
  cell.SetValue(TXLValue("#ds.month_" + IntToStr(Month)));
  cell.SetColumnWidth(8.5);
}

void FormatStatusColumn(TWorksheet& Sheet, int Month, int Column) {
  const TXLRange cell = Sheet.Cells(DetailRow, Column);
  cell.Font().SetSize(8);
  cell.SetValue(TXLValue("#ds.month_f_" + IntToStr(Month)));
  // Zero width hides the codes and is also the mark by which ExlRepAfterBuild recognises a column
  // to delete.
  cell.SetColumnWidth(0);
}

}  // namespace

// Counts the calendar months touched, not full months: 31 January to 1 March compares 1 January, 1
// February and 1 March and gives 3. The result is at least 1, even if End lies before Begin.
int MonthsInPeriod(TDateTime Begin, TDateTime End) {
  const TDateTime first = StartOfTheMonth(Begin), last = StartOfTheMonth(End);
  int i = 0;
  while (IncMonth(first, i).Value < last.Value) ++i;
  return i + 1;
}

// --- TClientRow ------------------------------------------------------------------------------------------------

TClientRow::TClientRow(TDateTime Begin, TDateTime End, int TypeID, const std::string& TypeName)
    : FSlots(static_cast<size_t>(MonthsInPeriod(Begin, End))), FBegin(Begin), FEnd(End), FTypeID(TypeID),
      FTypeName(TypeName) {}

// Returns the first month whose last day is not before the date. In a period from January to
// March, 15 February gives 1 and 1 April gives -1. There is no lower limit, so an earlier date,
// the zero date included, falls into slot 0.
int TClientRow::MonthIndex(TDateTime Date) const {
  const TDateTime first = StartOfTheMonth(FBegin), day = DateOf(Date);
  for (int i = 0; i < Count(); ++i)
    if (day.Value <= DateOf(EndOfTheMonth(IncMonth(first, i))).Value) return i;
  return -1;
}

// An empty caption is what marks a slot as free, so a stored document needs a caption that is not
// empty. A date after the last month counts as not free.
bool TClientRow::IsSlotFree(TDateTime Date) const {
  const int i = MonthIndex(Date);
  return i >= 0 && FSlots[static_cast<size_t>(i)].Caption.empty();
}

bool TClientRow::SetItem(const std::string& Caption, int Reestr, int Status, TDateTime ReturnDate,
                         TDateTime DocDate, TDateTime RegisterDate) {
  // An occupied slot is never overwritten; the caller learns of the refusal from the result.
  if (!IsSlotFree(DocDate)) return false;
  TRowItem& slot = FSlots[static_cast<size_t>(MonthIndex(DocDate))];
  slot = {Caption, RegisterDate, Reestr, ReturnDate, Status};
  return true;
}

// --- TClient ---------------------------------------------------------------------------------------------------

void TClient::AddDoc(int TypeID, const std::string& Caption, TDateTime RegisterDate, TDateTime DocDate, int Reestr,
                     TDateTime ReturnDate, int Status, const std::string& TypeName) {
  // A row holds one document per month, so a second one of the same kind and month moves to
  // another row. With two January documents the second opens a second row, yet a February document
  // still goes into the first, because the search starts from the top.
  TClientRow* row = nullptr;
  for (const auto& r : FRows)
    if (r->TypeID() == TypeID && r->IsSlotFree(DocDate)) {
      row = r.get();
      break;
    }
  // The rows are held by unique_ptr, so this raw pointer refers to the row itself and does not own
  // it.
  if (!row) row = FRows.emplace_back(std::make_unique<TClientRow>(FBegin, FEnd, TypeID, TypeName)).get();
  row->SetItem(Caption, Reestr, Status, ReturnDate, DocDate, RegisterDate);
}

bool TClient::HasType(int TypeID) const {
  return std::any_of(FRows.begin(), FRows.end(), [TypeID](const auto& r) { return r->TypeID() == TypeID; });
}

// Statuses are counted per document but NoData per month, over all rows of the kind together. In a
// period of three months with two documents in January and one in March, the status counters add
// up to 3 and NoData is 1. A status outside 1 to 4 raises no counter, though its month still
// counts as having data.
TTypeCounts TClient::GetTypeCounts(int TypeID) const {
  TTypeCounts counts;
  const int months = MonthsInPeriod(FBegin, FEnd);
  for (int m = 0; m < months; ++m) {
    bool any = false;
    for (const auto& r : FRows) {
      if (r->TypeID() != TypeID) continue;
      const TRowItem& slot = r->GetItem(m);
      if (slot.Caption.empty()) continue;
      any = true;
      switch (slot.Status) {
        case 1: ++counts.Formed; break;
        case 2: ++counts.Sent; break;
        case 3: ++counts.Returned; break;
        case 4: ++counts.Resent; break;
        default: break;
      }
    }
    if (!any) ++counts.NoData;
  }
  return counts;
}

// --- the module ------------------------------------------------------------------------------------------------

using AmountCardReport::AddField;

TEXLDocumentClientReturn::TEXLDocumentClientReturn(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                   int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospDOC_RETURN = new TOraStoredProc(this);
  ospDOC_RETURN->SetName("ospDOC_RETURN");
  ospDOC_RETURN->SetStoredProcName("OWNER.drzk_documents.reestr_act_return_client");
  // SORT_ID comes after ID_TYPE, so the rows of one kind stay together and the four records of a
  // row follow one another. ExlRepAfterBuild relies on that when it steps through the detail rows
  // in fours.
  DS->IndexDefs().Add("DSIndex", "ID;WHO;ID_TYPE;SORT_ID");
  DS->SetIndexName("DSIndex");

  CLIENTDS = new TClientDataSet(this);
  CLIENTDS->SetName("CLIENTDS");
  REPDS = new TClientDataSet(this);
  REPDS->SetName("REPDS");
  // Both sets carry the same kind, name and counter fields, which lets WriteTotalTags and
  // FillTotals serve either one.
  for (TClientDataSet* set : {CLIENTDS, REPDS}) {
    AddField(this, set, "ID_TYPE", ftInteger);
    AddField(this, set, "TYPE_NAME", ftString, 50);
    for (const char* name : {"NODATA", "FORMED", "RESEND", "RETURN", "SEND"}) AddField(this, set, name, ftInteger);
  }
  AddField(this, CLIENTDS, "ID", ftInteger);
  // Holds Who, not the kind of document, which is in ID_TYPE.
  AddField(this, CLIENTDS, "TYPE", ftInteger);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:L4");
  AmountCardReport::AddGroup(ExlRep, 1, "A5:L6", "CLIENT_NAME", "A8:L12");
  ExlRep->Bands().Add(xlrbtMasterData, "A7:L7");
  ExlRep->Bands().Add(xlrbtSummary, "A13:L21");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
  ExlRep->OnSetCellValue = [](TEXLReportBand*, int TemplateRow, int, int, Variant& Value) {
    // The month headers are dates, so the column's month format shows them.
    TDateTime month;
    if (TemplateRow == HeaderRow && Value.IsStr() && TryStrToDate(Value.AsString(), month)) Value = Variant(month);
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand*, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(s, v, c, r, t);
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
}

// The two totals sets are created here because their fields are fixed. DS waits for Prepare, since
// its number of month fields is not known before the period is.
void TEXLDocumentClientReturn::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("DocClientReturn");
  CLIENTDS->CreateDataSet();
  // ExlRepAfterBuild selects a client's records with SetRange on ID and TYPE, so these two must
  // remain the leading fields of the index.
  CLIENTDS->IndexDefs().Add("CLIENTDSIndex", "ID;TYPE;ID_TYPE");
  CLIENTDS->SetIndexName("CLIENTDSIndex");
  REPDS->CreateDataSet();
  REPDS->IndexDefs().Add("REPDSIndex", "ID_TYPE");
  REPDS->SetIndexName("REPDSIndex");
  FClientKeys.clear();
  FDetailRows.clear();
}

void TEXLDocumentClientReturn::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TEXLDocumentClientReturn::Prepare() {
  using namespace AccountServiceColumns;
  // The definitions are rebuilt from scratch, as another period means another number of month
  // fields; all of them must be in place before CreateDataSet.
  ResetFieldDefs(DS);
  AddFieldDef(DS, "ID", ftInteger);
  AddFieldDef(DS, "WHO", ftInteger);
  AddFieldDef(DS, "CLIENT_NAME", ftString, 255);
  AddFieldDef(DS, "DOGOVOR", ftString, 255);
  AddFieldDef(DS, "ID_TYPE", ftInteger);
  AddFieldDef(DS, "TYPE_NAME", ftString, 50);
  AddFieldDef(DS, "SORT_ID", ftInteger);
  const int months = MonthsInPeriod(BeginDate, EndDate);
  for (int n = 1; n <= months; ++n) {
    // The entry is the first day of the month, whatever day the period begins on: from 15 January,
    // month_1 is 01.01 and month_2 is 01.02 of that year.
    SetDictField("month_" + IntToStr(n), Day(IncMonth(StartOfTheMonth(BeginDate), n - 1)));
    AddFieldDef(DS, "MONTH_" + IntToStr(n), ftString, 30);
    AddFieldDef(DS, "MONTH_F_" + IntToStr(n), ftInteger);
  }
  DS->CreateDataSet();
  TEXLBaseAmountRep::Prepare();
}

void TEXLDocumentClientReturn::ProcessItemData(TDBItem* Item) {
  TEXLBaseAmountRep::ProcessItemData(Item);
  TClient client(BeginDate, EndDate);
  const int id = static_cast<int>(Item->GetID());
  TDataSet* cursor = ospDOC_RETURN;
  cursor->First();
  if (!cursor->Eof()) {
    // Client 123 with Who 1 gives "00012301". The padding makes text order equal numeric order for
    // IDs of up to six digits, and ExlRepAfterBuild cuts the key apart at the same positions.
    const std::string key = Format("%.6d%.2d", {id, Who});
    // Inserting at the lower bound keeps the keys sorted and free of duplicates. The order has to
    // match ID and WHO in the index of DS, because ExlRepFormatCell hands out summary rows to the
    // keys in sequence.
    auto at = std::lower_bound(FClientKeys.begin(), FClientKeys.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    if (at == FClientKeys.end() || at->first != key) FClientKeys.insert(at, {key, 0});
  }
  std::vector<int> newTypes;
  for (; !cursor->Eof(); cursor->Next()) {
    const int type = cursor->FieldByName("ID_TYPE")->AsInteger();
    const std::string typeName = cursor->FieldByName("TYPE_NAME")->AsString();
    // A document number that is not a number ends the report, as any error of a client does.
    const int number = StrToInt(Trim(cursor->FieldByName("DOC_NUMBER")->AsString()));
    const TDateTime docDate = DateOrZero(cursor->FieldByName("DOC_DATEOF"));
    const std::string caption = Format("№ %d\n%s", {number, Day(docDate)});
    client.AddDoc(type, caption, DateOrZero(cursor->FieldByName("REGISTER_DT")), docDate,
                  cursor->FieldByName("ID_REESTR")->AsInteger(), DateOrZero(cursor->FieldByName("RETURN_DT")),
                  cursor->FieldByName("ID_STATUS")->AsInteger(), typeName);
    // A kind enters newTypes when its record is created here. Counting is limited to those kinds,
    // so one with several documents is added once, after the whole cursor has been read.
    if (!CLIENTDS->Locate("ID;TYPE;ID_TYPE", VarArrayOf({Variant(id), Variant(Who), Variant(type)}))) {
      CLIENTDS->Append();
      CLIENTDS->FieldByName("ID")->SetAsInteger(id);
      CLIENTDS->FieldByName("TYPE")->SetAsInteger(Who);
      CLIENTDS->FieldByName("ID_TYPE")->SetAsInteger(type);
      CLIENTDS->FieldByName("TYPE_NAME")->SetAsString(typeName);
      for (const char* name : {"NODATA", "FORMED", "RESEND", "RETURN", "SEND"})
        CLIENTDS->FieldByName(name)->SetAsInteger(0);
      CLIENTDS->Post();
      newTypes.push_back(type);
    }
  }
  // The rows are written after the cursor is exhausted, since a later document may still fill a
  // free month in an earlier row.
  for (int i = 0; i < client.Count(); ++i) AppendRowRecords(Item, client.GetRow(i), i);
  for (int type : newTypes) {
    if (!client.HasType(type)) continue;
    const TTypeCounts counts = client.GetTypeCounts(type);
    // The record is looked up again because creating records for other kinds has moved the
    // position in CLIENTDS.
    if (!CLIENTDS->Locate("ID;TYPE;ID_TYPE", VarArrayOf({Variant(id), Variant(Who), Variant(type)}))) continue;
    CLIENTDS->Edit();
    auto add = [this](const char* name, int value) {
      TField* field = CLIENTDS->FieldByName(name);
      field->SetAsInteger(field->AsInteger() + value);
    };
    add("NODATA", counts.NoData);
    add("FORMED", counts.Formed);
    add("SEND", counts.Sent);
    add("RETURN", counts.Returned);
    add("RESEND", counts.Resent);
    CLIENTDS->Post();
  }
}

// Four records of one row: the documents, their registering, the register
// number and the return; each month's status beside them.
void TEXLDocumentClientReturn::AppendRowRecords(TDBItem* Item, const TClientRow& Row, int Index) {
  const char* labels[] = {nullptr, "Выдано", "Реестр №", "Возвращено"};
  for (int kind = 0; kind < 4; ++kind) {
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("WHO")->SetAsInteger(Who);
    DS->FieldByName("CLIENT_NAME")->SetAsString(VarToStr(Item->Keys[1]));
    DS->FieldByName("DOGOVOR")->SetAsString(VarToStr(Item->Keys[5]));
    DS->FieldByName("ID_TYPE")->SetAsInteger(Row.TypeID());
    // The first record bears the name of the kind; the test on kind also keeps the null first
    // label from being turned into a string.
    DS->FieldByName("TYPE_NAME")->SetAsString(kind == 0 ? Row.TypeName() : std::string(labels[kind]));
    // Row 0 gets the numbers 1 to 4, row 1 gets 5 to 8, so rows never share a number within a
    // client.
    DS->FieldByName("SORT_ID")->SetAsInteger(4 * Index + kind + 1);
    DS->Post();
    DS->Edit();
    for (int m = 0; m < Row.Count(); ++m) {
      const TRowItem& slot = Row.GetItem(m);
      std::string text;
      switch (kind) {
        case 0: text = slot.Caption; break;
        // A document that is merely formed (status 1) shows no date here; the register number and
        // the return date wait for status 3.
        case 1: text = slot.Status >= 2 && slot.Status <= 4 ? Day(slot.RegisterDate) : ""; break;
        case 2: text = slot.Status == 3 ? IntToStr(slot.Reestr) : ""; break;
        default: text = slot.Status == 3 ? Day(slot.ReturnDate) : ""; break;
      }
      DS->FieldByName("MONTH_" + IntToStr(m + 1))->SetAsString(text);
      // The status goes into all four records, so the whole block of a month is coloured and not
      // just its caption.
      DS->FieldByName("MONTH_F_" + IntToStr(m + 1))->SetAsInteger(slot.Status);
    }
    DS->Post();
  }
}

// --- the build -------------------------------------------------------------------------------------------------

void TEXLDocumentClientReturn::ExlRepBeforeBuild() {
  // The totals per kind of document over all clients.
  REPDS->EmptyDataSet();
  for (CLIENTDS->First(); !CLIENTDS->Eof(); CLIENTDS->Next()) {
    const int type = CLIENTDS->FieldByName("ID_TYPE")->AsInteger();
    // The first client with a kind creates its record and later ones add to it: SEND 2 and then 3
    // gives 5. Emptying REPDS beforehand keeps a repeated build from doubling the sums.
    if (REPDS->Locate("ID_TYPE", Variant(type))) {
      REPDS->Edit();
      for (const char* name : {"NODATA", "FORMED", "RESEND", "RETURN", "SEND"})
        REPDS->FieldByName(name)->SetAsInteger(REPDS->FieldByName(name)->AsInteger() +
                                               CLIENTDS->FieldByName(name)->AsInteger());
    } else {
      REPDS->Append();
      REPDS->FieldByName("ID_TYPE")->SetAsInteger(type);
      REPDS->FieldByName("TYPE_NAME")->SetAsString(CLIENTDS->FieldByName("TYPE_NAME")->AsString());
      for (const char* name : {"NODATA", "FORMED", "RESEND", "RETURN", "SEND"})
        REPDS->FieldByName(name)->SetAsInteger(CLIENTDS->FieldByName(name)->AsInteger());
    }
    REPDS->Post();
  }

  const int a = MonthsInPeriod(BeginDate, EndDate);
  if (a > TemplateMonths) {
    // Two columns per month plus the closing one: 6 months give column 16, so the bands reach to
    // P. Up to four months the template's own bands are wide enough.
    const std::string x = Col(2 * a + 4);
    SetBandRange("Title", "A1:" + x + "4");
    SetBandRange("GroupHeader1", "A5:" + x + "6");
    SetBandRange("MasterData", "A7:" + x + "7");
    SetBandRange(GetGroupFooterName(1), "A8:" + x + "12");
    SetBandRange("Summary", "A13:" + x + "21");
  }
  // The text column of the last month, N for 6 months, is the right end of the frames. It is valid
  // while the status columns are still in place, and ExlRepAfterBuild draws the frames before
  // deleting them.
  FLastMonthColumn = Col(2 * a + 2);
  for (TWorksheet* sheet : TargetSheets()) {
    // A period of 2 months clears months 4 and 3, that is columns J and K, then H and I.
    for (int m = TemplateMonths; m > a; --m) {
      ClearMonthColumn(*sheet, 2 * m + 2);
      ClearMonthColumn(*sheet, 2 * m + 3);
    }
    // All insertions are made before any formatting. The status column of month 5 is M, the
    // insertion point itself, so a column formatted earlier would be pushed aside by the next
    // insertion.
    for (int m = TemplateMonths + 1; m <= a; ++m) {
      InsertMonthColumn(*sheet);
      InsertMonthColumn(*sheet);
    }
    for (int m = TemplateMonths + 1; m <= a; ++m) {
      FormatMonthColumn(*sheet, m, 2 * m + 2);
      FormatStatusColumn(*sheet, m, 2 * m + 3);
    }
  }
  // Row numbers belong to one build. The keys stay, as they come from the data, but their rows
  // return to 0, meaning no summary line noted yet.
  FDetailRows.clear();
  FSummaryRow = 0;
  for (auto& entry : FClientKeys) entry.second = 0;
  FNextClientKey = 0;
}

void TEXLDocumentClientReturn::ExlRepFormatCell(TWorksheet& Sheet, const Variant& Value, int Col, int Row,
                                                int TemplateRow) {
  // Rows are noted at column 1 so that none is recorded twice. Inside this method Col is the
  // cell's column and hides the helper function of that name.
  if (Col == 1) {
    if (TemplateRow == 1) AutoFitMergedCell(Sheet, "B", IntToStr(Row));
    else if (TemplateRow == DetailRow) FDetailRows.push_back(Row);
    else if (TemplateRow == SummaryRow) FSummaryRow = Row;
    else if (TemplateRow == ClientSummaryRow) {
      // The clients' summary lines come in the order of their keys.
      if (FNextClientKey < FClientKeys.size()) FClientKeys[FNextClientKey++].second = Row;
    }
  }
  // A status column colours the month's text cell to its left.
  if ((TemplateRow == DetailRow || TemplateRow == 10 || TemplateRow == 15) && Col - 4 > 0 && (Col - 4) % 2 == 1) {
    // Columns 5, 7, 9 and so on pass the test above; a code in G colours F, the text cell of month
    // 2. Text that is not a number counts as status 0 and leaves the fill alone.
    int status = 0;
    const std::string text = Trim(VarToStr(Value));
    if (!TryStrToInt(text, status)) status = 0;
    if (const int color = StatusColor(status); color >= 0) Sheet.Cells(Row, Col - 1).Interior().SetColor(color);
  }
}

// The fields of the data set in the totals line of the row.
void TEXLDocumentClientReturn::WriteTotalTags(TWorksheet& Sheet, TClientDataSet* Data, int Row) {
  // The tag is built from the component name, so SetName in the constructor fixes what it refers
  // to. D, F, H and J are the text columns of the first four months, which exist for a period of
  // any length.
  const std::string name = Data->Name(), r = IntToStr(Row);
  const std::pair<const char*, const char*> cells[] = {{"B", "TYPE_NAME"}, {"C", "NODATA"}, {"D", "FORMED"},
                                                       {"F", "SEND"},      {"H", "RETURN"}, {"J", "RESEND"}};
  for (auto [column, field] : cells) Sheet.Range(column + r).SetValue(TXLValue("#" + name + "." + field));
}

// The totals line of the row, one line per record of the data set.
void TEXLDocumentClientReturn::FillTotals(TWorksheet& Sheet, TClientDataSet* Data, int Row) {
  WriteTotalTags(Sheet, Data, Row);
  OutTotalDataSet(Data, "B" + IntToStr(Row) + ":J" + IntToStr(Row), false);
}

void TEXLDocumentClientReturn::ExlRepAfterBuild(TWorksheet& Sheet) {
  // Column B over each run of consecutive detail rows: one cell.
  try {
    // Detail rows 7 to 10 and 15 to 18 form two runs and so two merged cells. An Exception raised
    // here ends the merging alone; the framing and totals below still follow.
    for (size_t i = 0; i < FDetailRows.size();) {
      size_t j = i;
      while (j + 1 < FDetailRows.size() && FDetailRows[j + 1] == FDetailRows[j] + 1) ++j;
      // Merging keeps just the upper left value, and Excel may ask before dropping others, so the
      // lower cells are emptied first.
      for (size_t k = i + 1; k <= j; ++k) Sheet.Range("B" + IntToStr(FDetailRows[k])).ClearContents();
      const TXLRange run = Sheet.Range("B" + IntToStr(FDetailRows[i]) + ":B" + IntToStr(FDetailRows[j]));
      run.Merge();
      run.SetHorizontalAlignment(xlCenter);
      run.SetVerticalAlignment(xlCenter);
      Borders(run, xlMedium);
      i = j + 1;
    }
  } catch (const Exception&) {
  }
  // Each block of four records of one row: its label bold, framed.
  for (size_t i = 0; i < FDetailRows.size(); i += 4) {
    // Every fourth entry is the caption record of a row, and d + 3 is its return record.
    const int d = FDetailRows[i];
    Sheet.Range("C" + IntToStr(d)).Font().SetBold(true);
    AutoFitRow(d);
    Borders(Sheet.Range("C" + IntToStr(d) + ":" + FLastMonthColumn + IntToStr(d + 3)), xlMedium);
  }
  // The tags of the totals lines first, the report's and then the clients'
  // from the bottom up, so that the workbook's texts keep their order.
  if (FSummaryRow > 0) WriteTotalTags(Sheet, REPDS, FSummaryRow);
  for (auto entry = FClientKeys.rbegin(); entry != FClientKeys.rend(); ++entry)
    if (entry->second != 0) WriteTotalTags(Sheet, CLIENTDS, entry->second);
  // The clients' totals from the top down, then the report's below them: one
  // insertion of all their lines. Each client's lines are the range of its
  // ID and kind on the index.
  BeginBlockFills();
  try {
    for (const auto& [key, row] : FClientKeys) {
      // No summary line was noted for this key during the build, so there is no place for its
      // totals.
      if (row == 0) continue;
      // Reverses the key made in ProcessItemData: "00012301" gives client 123 and Who 1.
      const int id = StrToInt(key.substr(0, 6)), kind = StrToInt(key.substr(6, 2));
      CLIENTDS->SetRange({Variant(id), Variant(kind)}, {Variant(id), Variant(kind)});
      FillTotals(Sheet, CLIENTDS, row);
    }
    // The range must be lifted, or the next pass over CLIENTDS in ExlRepBeforeBuild would see the
    // last client's records alone.
    CLIENTDS->CancelRange();
    if (FSummaryRow > 0) FillTotals(Sheet, REPDS, FSummaryRow);
  } catch (...) {
    // After a failure the range and the started fills are both withdrawn before the error goes on
    // to the caller.
    CLIENTDS->CancelRange();
    CancelBlockFills();
    throw;
  }
  EndBlockFills();
  // The status columns go: from E to the last month's status column, each
  // zero-width column is deleted and the one after it examined.
  const int months = std::max(MonthsInPeriod(BeginDate, EndDate), TemplateMonths);
  // The position c stays put after a deletion because the next column moves into it: once E is
  // gone, F stands at 5 and is kept, then G stands at 6 and goes. The other counter ends the loop
  // after the original number of columns. This comes last, since the totals are addressed by
  // letters that include the status columns.
  for (int c = 5, examined = 5; examined <= 2 * months + 3; ++examined) {
    const TXLRange column = Sheet.Cells(1, c).EntireColumn();
    if (column.ColumnWidth() == 0) column.Delete(xlShiftToLeft);
    else ++c;
  }
}
