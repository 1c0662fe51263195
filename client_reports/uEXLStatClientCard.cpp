/*
 * Builds a list of card state changes grouped by client and card, with one column per purse number
 * that occurs and a count of changes per state under each client. Prepare sizes the purse fields
 * of DS before the base class runs, ProcessItemData fills DS, the before-build handler widens the
 * template and counts the states into DS_2, and the after-build handler inserts the counts at the
 * footer rows noted while cells were formatted. The steps share MaxPurseCount, UsedPurses and
 * ClientFooterRows, so their order matters. A client's number in DS_2 must match the position of
 * its footer in the sheet.
 */
#include "uEXLStatClientCard.h"

#include <algorithm>

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "XLTypes.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
constexpr int PurseColumnNumber = 7;  // G: the first purse column
constexpr int StateCountsRow = 17;    // the client footer's row where its state counts go
constexpr int ColC = 3;
}  // namespace

TEXLStatClientCard::TEXLStatClientCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospStatClientCard = new TOraStoredProc(this);
  ospStatClientCard->SetName("ospStatClientCard");
  ospStatClientCard->SetStoredProcName("OWNER.BALANCEPACK.GET_STAT_CLIENT_CARD");
  ospStatClientCardPurseCount = new TOraStoredProc(this);
  ospStatClientCardPurseCount->SetName("ospStatClientCardPurseCount");
  ospStatClientCardPurseCount->SetStoredProcName("OWNER.BALANCEPACK.GET_STAT_CL_CRD_PRS_COUNT");
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  oqServices->SetSQLText("SELECT NAME FROM &shema.V_SERVICE WHERE ID = :id");

  AddField(this, DS, "CLIENT_ID", ftFloat);
  AddField(this, DS, "CLIENT_NAME", ftString, 4000);
  AddField(this, DS, "WHO", ftFloat);
  // The card's number as text: the centre's numbers have sixteen digits.
  AddField(this, DS, "GR_NOMER", ftString, 20);
  AddField(this, DS, "DERJATEL", ftString, 4000);
  AddField(this, DS, "DATEOF", ftDateTime);
  AddField(this, DS, "ID_STATE", ftInteger);
  AddField(this, DS, "STATE", ftString, 46);
  AddField(this, DS, "EMPLOYEE", ftString, 40);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(this, DS_2, "Client_NumInList", ftInteger);
  AddField(this, DS_2, "CLIENT_NAME", ftString, 50);
  AddField(this, DS_2, "ID_STATE", ftInteger);
  AddField(this, DS_2, "STATE", ftString, 46);
  AddField(this, DS_2, "AMOUNT", ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G6");
  AddGroup(exlrptMain, 1, "A8:G8", "CLIENT_NAME", "A16:G17");
  AddGroup(exlrptMain, 2, "A10:G10", "GR_NOMER");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:G12");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:G24");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant&, TWorksheet&, int c, int r, int t) {
    // The test on column C makes a footer add its row once instead of once per cell. The rows are
    // collected in output order, which exlrptMainAfterBuild relies on to pair them with client
    // numbers.
    if (b && b == ClientFooterBand && c == ColC && t == StateCountsRow) ClientFooterRows.push_back(r);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

void TEXLStatClientCard::AfterCreate() {
  DS_2->CreateDataSet();
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("StatClientCard");
  // The handler compares band pointers, so the footer has to be looked up before the build; while
  // the pointer is null no footer row is collected.
  ClientFooterBand = FindBand(GetGroupFooterName(1));
  UsedPurses.clear();
  ClientFooterRows.clear();
  ClientCount = 0;
  StateCount = 0;
  MaxPurseCount = 1;
}

void TEXLStatClientCard::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9});
}

std::string TEXLStatClientCard::GetPurseColumn(int P) { return GetColumnName(PurseColumnNumber + P); }

std::string TEXLStatClientCard::StateText(int State) {
  // The position in this table is the state number, so the order must not change and the length
  // must stay StateKinds.
  static const TResString* const texts[StateKinds] = {&rstr_cd16_st_add,
                                                      &rstr_st_InWork,
                                                      &rstr_cd16_st_AddToBL,
                                                      &rstr_cd16_st_lost,
                                                      &rstr_cd16_st_NotGiven,
                                                      &rstr_cd16_st_Blocked,
                                                      &rstr_cd16_st_Stop,
                                                      &rstr_cd16_st_FirmInBL,
                                                      &rstr_cd16_st_AddPurce,
                                                      &rstr_cd16_st_DelPurce,
                                                      &rstr_cd16_st_AddPurceOnTerminal,
                                                      &rstr_cd16_st_AddPurceOnCorrection,
                                                      &rstr_cd16_st_DelPurceOnCorrection};
  return State >= 0 && State < StateKinds ? TranslateAplText(*texts[State]) : std::string();
}

void TEXLStatClientCard::Prepare() {
  // The purse fields cover the highest purse number of any checked client's cards.
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    // The count is asked for each checked client with the same Who and EndDate, and the largest
    // answer wins. With answers 0, 2 and 5 and a starting value of 1, MaxPurseCount becomes 5 and
    // DS gets PURSE_1 to PURSE_5 with their ID fields.
    ospStatClientCardPurseCount->ParamByName("PID_CLIENT")->SetAsFloat(DataSet->FieldByName("ID")->AsFloat());
    ospStatClientCardPurseCount->ParamByName("PWHO")->SetAsFloat(Who);
    ospStatClientCardPurseCount->ParamByName("PDATEEND")->SetAsDateTime(EndDate);
    ospStatClientCardPurseCount->ExecProc();
    MaxPurseCount = std::max(MaxPurseCount, ospStatClientCardPurseCount->ParamByName("PURSE_COUNT")->AsInteger());
  }
  // The loop left the client list at its end, so it is put back on the first client. DS must be
  // closed before its fields are changed.
  DataSet->First();
  DS->Close();
  for (TField* field : FPurseFields) field->SetDataSet(nullptr);  // a run before left its own
  FPurseFields.clear();
  for (int k = 1; k <= MaxPurseCount; ++k) {
    FPurseFields.push_back(AddField(this, DS, "PURSE_" + IntToStr(k), ftString, 40));
    FPurseFields.push_back(AddField(this, DS, "ID_PURSE_" + IntToStr(k), ftInteger));
  }
  // Definitions kept from an earlier creation would lack the new purse fields. With the list
  // empty, a client dataset takes its structure from the field objects when it is created.
  DS->FieldDefs().Clear();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstrSymbols), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
}

void TEXLStatClientCard::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospStatClientCard;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsFloat(Item->GetID());
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("WHO")->SetAsFloat(Item->Keys[2].AsInteger());
    DS->FieldByName("GR_NOMER")->SetAsString(Text(cursor, "GR_NOMER"));
    DS->FieldByName("DERJATEL")->SetAsString(Text(cursor, "DERJATEL"));
    if (!cursor->FieldByName("DATEOF")->IsNull()) {
      TDateTime moment = cursor->FieldByName("DATEOF")->AsDateTime(), shown;
      // The trip through text drops whatever DateTimeFormat does not show, so the stored moment
      // equals the displayed one. If the text cannot be read back, the full moment is kept.
      if (TryStrToDateTime(FormatDateTime(DateTimeFormat, moment), shown)) moment = shown;
      DS->FieldByName("DATEOF")->SetAsDateTime(moment);
    }
    DS->FieldByName("ID_STATE")->SetAsInteger(static_cast<int>(Num(cursor, "ID_STATE")));
    DS->FieldByName("STATE")->SetAsString(Text(cursor, "STATE"));
    DS->FieldByName("EMPLOYEE")->SetAsString(Text(cursor, "EMPLOYEE"));
    const std::string purses = Text(cursor, "PURSES");
    // Splits a comma-separated list of purse numbers. For "1, 3" the first pass takes "1" and
    // moves start to 2; the second finds no comma, takes " 3" up to the end, trims it and moves
    // start to 5, past the size of 4, which ends the loop. Empty parts are skipped, and an empty
    // list leaves the purse fields unset.
    for (size_t start = 0; start < purses.size();) {
      const size_t comma = std::min(purses.find(',', start), purses.size());
      const std::string part = Trim(purses.substr(start, comma - start));
      start = comma + 1;
      if (part.empty()) continue;
      const int k = StrToIntDef(part, -1);
      // Text that is not a number arrives as -1 and is refused here too. The upper bound matters
      // because DS has purse fields only up to MaxPurseCount. The exception leaves before Post, so
      // the current record is not completed.
      if (k < 1 || k > MaxPurseCount)
        throw Exception("TEXLStatClientCard: кошелек " + part + " вне полей отчета (их " + IntToStr(MaxPurseCount) +
                        ")");
      // The query is closed first so that opening it again runs it with the new id.
      oqServices->Close();
      oqServices->ParamByName("id")->SetAsInteger(k);
      oqServices->Open();
      DS->FieldByName("PURSE_" + IntToStr(k))
          ->SetAsString(oqServices->IsEmpty() ? std::string() : oqServices->FieldByName("NAME")->AsString());
      // The number is stored even when the service has no name, because exlrptMainBeforeBuild
      // decides by this field whether the purse gets a column.
      DS->FieldByName("ID_PURSE_" + IntToStr(k))->SetAsInteger(k);
    }
    DS->Post();
  }
  oqServices->Close();
}

// Heading is the position among the shown columns, while Purse is the real number in the field
// name. If only purses 1 and 4 occur, G is headed 1 and reads PURSE_1, and H is headed 2 and reads
// PURSE_4.
void TEXLStatClientCard::FormatPurseColumn(TWorksheet& Sheet, int Heading, const std::string& Column, int Purse) {
  Sheet.Range(Column + "6").SetValue(TXLValue(TranslateAplText(rrstrPurse) + " " + IntToStr(Heading)));
  Sheet.Range(Column + "12").SetValue(TXLValue("#ds.PURSE_" + IntToStr(Purse)));
  // The frame lines: 0 none, -1 continuous as it is, else a continuous line of that weight.
  struct TEdges {
    int Row, Left, Top, Bottom, Right;
  };
  // The rows are those of the template: 6 in the title, 8 the client header, 10 the card header,
  // 12 the data row, 16 and 17 the client footer. They must be kept in step with the band ranges
  // set in the constructor.
  for (const TEdges& e : {TEdges{6, xlThin, xlMedium, xlMedium, xlMedium}, TEdges{8, 0, -1, -1, xlMedium},
                          TEdges{10, xlThin, -1, -1, xlMedium}, TEdges{12, xlThin, -1, -1, xlMedium},
                          TEdges{16, xlThin, -1, -1, xlMedium}, TEdges{17, xlThin, -1, xlMedium, xlMedium}}) {
    const TXLRange cell = Sheet.Range(Column + IntToStr(e.Row));
    for (auto [edge, weight] :
         {std::pair{xlEdgeLeft, e.Left}, {xlEdgeTop, e.Top}, {xlEdgeBottom, e.Bottom}, {xlEdgeRight, e.Right}}) {
      if (weight == 0) {
        cell.Borders(edge).SetLineStyle(xlLineStyleNone);
        continue;
      }
      cell.Borders(edge).SetLineStyle(xlContinuous);
      if (weight != -1) cell.Borders(edge).SetWeight(weight);
    }
  }
}

// Runs once DS is filled and before any row is written, so the layout can depend on the data. It
// first finds the purses in use, then shapes the columns and bands, and last counts the changes by
// state.
void TEXLStatClientCard::exlrptMainBeforeBuild(TEXLReport* Sender) {
  UsedPurses.clear();
  for (int k = 1; k <= MaxPurseCount; ++k) {
    const std::string field = "ID_PURSE_" + IntToStr(k);
    // One non-zero value is enough, so the scan stops at the first hit. An unset ID field reads as
    // 0 and does not count.
    for (DS->First(); !DS->Eof(); DS->Next())
      if (DS->FieldByName(field)->AsInteger() != 0) {
        UsedPurses.push_back(k);
        break;
      }
  }
  const int used = static_cast<int>(UsedPurses.size());
  // The template and the working sheet get the same changes, so that their columns stay aligned.
  std::vector<TWorksheet*> sheets{&Sender->TemplateSheet(), &Sender->Sheet()};
  if (used >= 2)
    for (TWorksheet* sheet : sheets) {
      // The template already has one purse column, G, so only the others are inserted, starting at
      // H. Three used purses insert two columns and fill G, H and I, each as wide as G.
      sheet->InsertColumns(PurseColumnNumber + 1, used - 1);
      const double width = sheet->Range(GetPurseColumn(0) + "1").EntireColumn().ColumnWidth();
      for (int p = 1; p < used; ++p) sheet->Range(GetPurseColumn(p) + "1").EntireColumn().SetColumnWidth(width);
    }
  for (int p = 0; p < used; ++p)
    for (TWorksheet* sheet : sheets)
      FormatPurseColumn(*sheet, p + 1, GetPurseColumn(p), UsedPurses[static_cast<size_t>(p)]);
  // Every band keeps its rows and ends at the seventh column after the last purse column.
  LastColumn = GetColumnName(used + 13);
  for (int i = 0; i < Sender->Bands().Count(); ++i) {
    TEXLReportBand& band = Sender->Bands()[i];
    const std::string range = band.Range();
    const size_t colon = range.find(':');
    if (colon == std::string::npos) continue;
    const std::string first = range.substr(0, colon), second = range.substr(colon + 1);
    // Only the closing column letters are replaced. With two purses in use LastColumn is column
    // 15, O, so "A16:G17" is cut into "A16" and "G17" and becomes "A16:O17".
    band.SetRange(first + ":" + LastColumn + second.substr(second.find_first_of("0123456789")));
  }

  // The changes of each client counted by state.
  StateCount = StateKinds;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::string key =
        FloatToStr(DS->FieldByName("CLIENT_ID")->AsFloat()) + "," + FloatToStr(DS->FieldByName("WHO")->AsFloat());
    // In DS_2 the CLIENT_NAME field holds the key "client id,who" and not a name. Clients are
    // numbered in the order they first appear in DS, and each new one gets a zero record for all
    // 13 states.
    if (!DS_2->Locate("CLIENT_NAME", Variant(key))) {
      ++ClientCount;
      for (int s = 0; s < StateKinds; ++s)
        DS_2->AppendRecord({Variant(ClientCount), Variant(key), Variant(s), Variant(StateText(s)), Variant(0)});
    }
    // A state outside 0 to 12 has no record in DS_2, so the change is listed in the report but not
    // counted.
    if (DS_2->Locate("CLIENT_NAME;ID_STATE",
                     VarArrayOf({Variant(key), Variant(DS->FieldByName("ID_STATE")->AsInteger())}))) {
      DS_2->Edit();
      DS_2->FieldByName("AMOUNT")->SetAsInteger(DS_2->FieldByName("AMOUNT")->AsInteger() + 1);
      DS_2->Post();
    }
  }
  DS->First();
}

void TEXLStatClientCard::InsertStateCounts(TXLRowInserts& Inserts, std::vector<TStateLine>& Lines, int Client,
                                           int FooterRow) {
  for (int s = 0; s < StateCount; ++s) {
    // States without changes get no line. Each Add is paired with one push to Lines, so the same
    // index later finds the row and its text.
    if (!DS_2->Locate("Client_NumInList;ID_STATE", VarArrayOf({Variant(Client), Variant(s)}))) continue;
    if (DS_2->FieldByName("AMOUNT")->AsInteger() <= 0) continue;
    Inserts.Add(FooterRow);
    Lines.push_back({DS_2->FieldByName("STATE")->AsString(), DS_2->FieldByName("AMOUNT")->AsInteger()});
  }
}

void TEXLStatClientCard::exlrptMainAfterBuild(TWorksheet& Sheet) {
  // The count lines of every client are gathered first and inserted by one
  // edit of the sheet: a long report is not moved once per line.
  TXLRowInserts inserts;
  std::vector<TStateLine> lines;
  for (size_t c = 0; c < ClientFooterRows.size(); ++c)
    InsertStateCounts(inserts, lines, static_cast<int>(c) + 1, ClientFooterRows[c]);
  inserts.Apply(Sheet);
  for (int i = 0; i < inserts.Lines(); ++i) {
    // The row number is asked for after Apply, because the inserted lines move the rows below
    // them.
    const std::string r = IntToStr(inserts.Row(i));
    Sheet.Range("D" + r).SetValue(TXLValue(lines[size_t(i)].State));
    Sheet.Range("E" + r).SetValue(TXLValue(static_cast<double>(lines[size_t(i)].Amount)));
  }
  Sheet.Range("D1").EntireColumn().AutoFit();
  // The employee column F is removed last: the purse columns are counted from G, and that holds
  // only while F is in place.
  if (!ShowEmployee) Sheet.DeleteColumns(6, 1);
}
