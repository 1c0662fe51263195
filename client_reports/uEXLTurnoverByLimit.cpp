/*
 * Collects one month's card limits into DS, adds them up into optional holder and client
 * summaries, and fits these into the footers of an Excel template. ProcessItemData loads DS client
 * by client. Before the build, FillSummaries totals the lines, Summaries indexes them by group,
 * and ExpandFooterBand grows each footer to the longest list. During the build, exlRepSetCellValue
 * remembers the group of the last detail row, feeds its summary records to the footer and notes
 * the rows left over, which exlRepFormatCell hides. The template's row numbers, the summary field
 * order and the key format therefore have to stay in step.
 */
#include "uEXLTurnoverByLimit.h"

#include <algorithm>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// Must match the first row of the holder footer, A21:L23, as set in the constructor.
constexpr int HolderHeading = 21;  // the holder footer's heading row; its summary line follows
constexpr int ColE = 5, ColM = 13;
const char* const Amounts[] = {"LIMIT", "LIMIT_SUM", "REALIZED", "LIMIT_REST"};

// The first Chars characters of a UTF-8 text.
std::string Cut(const std::string& Text, size_t Chars) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and aren't counted, so the cut never splits
  // one. With Chars = 2, three two-byte letters start at bytes 0, 2 and 4; the third start ends
  // the text at 4 bytes.
  for (size_t i = 0; i < Text.size(); ++i)
    if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80 && n++ == Chars) return Text.substr(0, i);
  return Text;
}

// The separator after each part keeps keys apart that would otherwise join alike, such as "1" with
// "23" and "12" with "3". Summaries builds its keys in the same form, and lookups fail if the two
// differ.
std::string Key(std::initializer_list<std::string> Parts) {
  std::string key;
  for (const std::string& part : Parts) key += part + '\x1f';
  return key;
}

}  // namespace

TEXLTurnoverByLimit::TEXLTurnoverByLimit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetTurnoverByLimit = new TOraStoredProc(this);
  ospGetTurnoverByLimit->SetName("ospGetTurnoverByLimit");
  ospGetTurnoverByLimit->SetStoredProcName("OWNER.BALANCEPACK.GET_TURNOVER_BY_LIMIT");

  AddField(this, DS, "CLIENT_ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 255);
  AddField(this, DS, "CARD_NUMBER", ftString, 20);  // the printed number, as text: exact to its last digit
  AddField(this, DS, "CARD_HOLDER", ftString, 40);
  AddField(this, DS, "KIND_LIMIT", ftInteger);
  AddField(this, DS, "KIND_LIMIT_STR", ftString, 100);
  AddField(this, DS, "TYPE_LIMIT", ftFloat);
  AddField(this, DS, "TYPE_LIMIT_STR", ftString, 100);
  AddField(this, DS, "SERVICE_ID", ftFloat);
  AddField(this, DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : Amounts) AddField(this, DS, name, ftFloat);
  // The index brings the rows of each group together, as the report's levels need. The holder
  // comes between client and card only when there is a holder level.
  DS->IndexDefs().Add("IndexWithoutHolder", "CLIENT_ID;CARD_NUMBER;KIND_LIMIT;SERVICE_ID;TYPE_LIMIT");
  DS->IndexDefs().Add("IndexWithHolder", "CLIENT_ID;CARD_HOLDER;CARD_NUMBER;KIND_LIMIT;SERVICE_ID;TYPE_LIMIT");

  DS_HolderSummary = new TClientDataSet(this);
  DS_HolderSummary->SetName("DS_HolderSummary");
  DS_ClientSummary = new TClientDataSet(this);
  DS_ClientSummary->SetName("DS_ClientSummary");
  // Field order matters here: exlRepSetCellValue picks a summary field by its position, Col - 3
  // for holders and Col - 4 for clients, as only the first set has CARD_HOLDER. Column E thus gets
  // KIND_LIMIT_STR, columns H to K the four amounts and column L the Dummy field in both sets.
  for (TClientDataSet* summary : {DS_HolderSummary, DS_ClientSummary}) {
    AddField(this, summary, "CLIENT_ID", ftInteger);
    if (summary == DS_HolderSummary) AddField(this, summary, "CARD_HOLDER", ftString, 40);
    for (const char* name : {"KIND_LIMIT_STR", "SERVICE_NAME", "TYPE_LIMIT_STR"}) AddField(this, summary, name, ftString, 100);
    for (const char* name : Amounts) AddField(this, summary, name, ftFloat);
    AddField(this, summary, "Dummy", ftString, 20);
    AddField(this, summary, "SERVICE_ID", ftFloat);
  }

  exlRep = new TEXLReport(this);
  exlRep->SetName("exlRep");
  exlRep->Bands().Add(xlrbtTitle, "A1:L8");
  AddGroup(exlRep, 1, "A9:L10", "CLIENT_NAME", "A24:L26");
  AddGroup(exlRep, 2, "A11:L11", "CARD_HOLDER", "A21:L23");
  AddGroup(exlRep, 3, "A12:L12", "CARD_NUMBER", "A20:L20");
  AddGroup(exlRep, 4, "A14:L14", "KIND_LIMIT", "A18:L18");
  // The detail band alone reaches column M, whose value exlRepFormatCell uses to format the row's
  // amounts.
  exlRep->Bands().Add(xlrbtMasterData, "A16:M16");
  exlRep->Bands().Add(xlrbtSummary, "A27:L33");
  exlRep->Dictionary().Add("LimitComment");
  exlRep->OnBeforeBuild = [this](TEXLReport*) { exlRepBeforeBuild(); };
  exlRep->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) { exlRepSetCellValue(b, t, o, c, v); };
  exlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    exlRepFormatCell(b, v, s, c, r);
  };
  exlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlRepAfterBuild(s); };
}

void TEXLTurnoverByLimit::AfterCreate() {
  EXLReport = exlRep;
  TEXLBaseAmountRep::AfterCreate();
  exlRep->SetDataSet(DS);
  exlRep->SetTemplSheet("TurnoverByLimit");
  // Both sets are created whatever the options, since exlRepBeforeBuild walks both even when
  // neither is filled.
  DS_HolderSummary->CreateDataSet();
  DS_ClientSummary->CreateDataSet();
}

void TEXLTurnoverByLimit::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Adds to the groups the base has just set, so the base call has to come first.
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 12});
}

std::pair<TDateTime, TDateTime> TEXLTurnoverByLimit::MonthBounds(TDateTime AnyDay) {
  int year, month, day;
  DecodeDate(AnyDay, year, month, day);
  // TDateTime counts in days, so 1.0 / 86400 is one second.
  return {EncodeDate(year, month, 1), TDateTime(EndOfTheMonth(AnyDay).Value - 1.0 / 86400)};
}

void TEXLTurnoverByLimit::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // LimitMonth may be any day of the month; the procedure still gets the whole month.
  const auto [begin, end] = MonthBounds(LimitMonth);
  ospGetTurnoverByLimit->ParamByName("PDATEOFSTART")->SetAsDateTime(begin);
  ospGetTurnoverByLimit->ParamByName("PDATEOFEND")->SetAsDateTime(end);
  ospGetTurnoverByLimit->ParamByName("P_USE_EK_PURSES")->SetAsInteger(UseEKPurses ? 1 : 0);
}

// One card's limits of kind 0 become one line naming all their services.
void TEXLTurnoverByLimit::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetTurnoverByLimit;
  const int client = static_cast<int>(Item->GetID());
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string card = Text(cursor, "CARD_NUMBER");
    const int kind = static_cast<int>(Num(cursor, "KIND_LIMIT"));
    // Further kind 0 rows of a card are taken as sharing the first row's limit, so LIMIT and
    // LIMIT_SUM stay as they are and only usage is added. With a limit of 100 and usage of 30 and
    // then 20, the line goes from 30 used and 70 left to 50 used and 50 left.
    if (kind == 0 && DS->Locate("CLIENT_ID;CARD_NUMBER;KIND_LIMIT", VarArrayOf({Variant(client), Variant(card), Variant(0)}))) {
      DS->Edit();
      const std::string services = DS->FieldByName("SERVICE_NAME")->AsString() + ", " + Text(cursor, "SERVICE_NAME");
      // 100 is the size of the SERVICE_NAME field; a longer list loses its end.
      DS->FieldByName("SERVICE_NAME")->SetAsString(Cut(services, 100));
      const double realized = Num(cursor, "REALIZED");
      DS->FieldByName("REALIZED")->SetAsFloat(DS->FieldByName("REALIZED")->AsFloat() + realized);
      DS->FieldByName("LIMIT_REST")->SetAsFloat(DS->FieldByName("LIMIT_REST")->AsFloat() - realized);
      DS->Post();
      continue;
    }
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsInteger(client);
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("CARD_NUMBER")->SetAsString(card);
    DS->FieldByName("KIND_LIMIT")->SetAsInteger(kind);
    for (const char* name : {"CARD_HOLDER", "KIND_LIMIT_STR", "TYPE_LIMIT_STR", "SERVICE_NAME"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    for (const char* name : {"TYPE_LIMIT", "SERVICE_ID", "LIMIT", "LIMIT_SUM", "REALIZED", "LIMIT_REST"})
      DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->Post();
  }
}

void TEXLTurnoverByLimit::FillSummaries() {
  if (!ShowHolderSummary && !ShowClientSummary) return;
  // Adds the current DS line to the summary record with the same key values, or starts a new
  // record from it. The sets must be empty at the start, as AfterCreate leaves them, because the
  // amounts build on what is already there.
  auto add = [this](TClientDataSet* summary, const std::vector<const char*>& keys) {
    std::vector<Variant> values;
    std::string fields;
    for (const char* key : keys) {
      values.push_back(DS->FieldByName(key)->Value());
      fields += (fields.empty() ? "" : ";") + std::string(key);
    }
    if (summary->Locate(fields, Variant::ArrayOf(values))) {
      summary->Edit();
      for (const char* name : Amounts)
        summary->FieldByName(name)->SetAsFloat(summary->FieldByName(name)->AsFloat() + DS->FieldByName(name)->AsFloat());
    } else {
      summary->Append();
      for (const char* key : keys) summary->FieldByName(key)->SetValue(DS->FieldByName(key)->Value());
      for (const char* name : Amounts) summary->FieldByName(name)->SetAsFloat(DS->FieldByName(name)->AsFloat());
      summary->FieldByName("Dummy")->SetAsString("");
      // SERVICE_ID isn't among the keys, so a summary line keeps the ID from the first detail line
      // that went into it.
      summary->FieldByName("SERVICE_ID")->SetValue(DS->FieldByName("SERVICE_ID")->Value());
    }
    summary->Post();
  };
  // Services are matched by their text. A merged kind 0 line counts under its whole list, so "A,
  // B" and "B, A" give two summary lines.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    if (ShowHolderSummary)
      add(DS_HolderSummary, {"CLIENT_ID", "CARD_HOLDER", "KIND_LIMIT_STR", "SERVICE_NAME", "TYPE_LIMIT_STR"});
    if (ShowClientSummary) add(DS_ClientSummary, {"CLIENT_ID", "KIND_LIMIT_STR", "SERVICE_NAME", "TYPE_LIMIT_STR"});
  }
  DS->First();
}

void TEXLTurnoverByLimit::Summaries(TClientDataSet* Summary, const std::vector<std::string>& KeyFields,
                                   std::map<std::string, std::vector<int>>& ByKey) {
  ByKey.clear();
  for (Summary->First(); !Summary->Eof(); Summary->Next()) {
    std::string key;
    for (const std::string& field : KeyFields) key += Summary->FieldByName(field)->AsString() + '\x1f';
    // Record numbers are stored instead of values, so the summary sets must not change or be
    // reordered between this point and the end of the build.
    ByKey[key].push_back(Summary->RecNo());
  }
}

// Count more copies of template row Row inside the band; the bands below move down.
void TEXLTurnoverByLimit::ExpandFooterBand(int Count, int Row, TEXLReportBand* Band) {
  // A longest list of one line, or of none, already fits the template's single summary row.
  if (Count <= 0 || !Band) return;
  TWorksheet& sheet = exlRep->TemplateSheet();
  for (int i = 0; i < Count; ++i) {
    // The insert pushes the original row down to Row + 1, from where it is copied back into the
    // gap. With Row = 22 and Count = 2, rows 22 to 24 end up alike and the old row 23 becomes row
    // 25.
    sheet.Range(IntToStr(Row) + ":" + IntToStr(Row)).EntireRow().Insert();
    sheet.Range(IntToStr(Row + 1) + ":" + IntToStr(Row + 1)).Copy(sheet.Range(IntToStr(Row) + ":" + IntToStr(Row)));
  }
  // The old areas are gathered before any band is changed, so each is shifted exactly once. With
  // Count = 2 for the holder footer, the client footer goes from rows 24-26 to 26-28.
  std::vector<std::pair<TEXLReportBand*, TXLArea>> moved;
  for (const auto& band : exlRep->Bands())
    if (band.get() != Band && band->Area().Row1 > Row) moved.emplace_back(band.get(), band->Area());
  const TXLArea area = Band->Area();
  Band->SetRange("A" + IntToStr(area.Row1) + ":L" + IntToStr(area.Row2 + Count));
  for (const auto& [band, old] : moved)
    band->SetRange(ColumnLetters(old.Col1) + IntToStr(old.Row1 + Count) + ":" + ColumnLetters(old.Col2) +
                   IntToStr(old.Row2 + Count));
}

void TEXLTurnoverByLimit::exlRepBeforeBuild() {
  // These are the template's original row numbers, so the formats must be set before
  // ExpandFooterBand inserts rows.
  SetNumberFormat("I20:K21;I24:K24", "", 1);
  FillSummaries();
  SetDictField("DateCaption", FormatDateTime("mmmm yyyy", LimitMonth));
  SetDictField("LimitComment", TranslateAplText(rrstrCD17B_Limit_Comment));
  if (GroupByCardHolder) {
    DS->SetIndexName("IndexWithHolder");
  } else {
    // Without the holder level its footer goes with its header.
    if (FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
    DS->SetIndexName("IndexWithoutHolder");
  }
  SpareRows.clear();
  // Both point into the maps that Summaries clears next, so they are reset before they can dangle.
  FHolder = FClient = nullptr;
  // The longest list of one holder and of one client sizes the footers.
  Summaries(DS_HolderSummary, {"CLIENT_ID", "CARD_HOLDER"}, FHolderLines);
  Summaries(DS_ClientSummary, {"CLIENT_ID"}, FClientLines);
  HolderSummaryMax = ClientSummaryMax = 0;
  for (const auto& [key, lines] : FHolderLines) HolderSummaryMax = std::max(HolderSummaryMax, static_cast<int>(lines.size()));
  for (const auto& [key, lines] : FClientLines) ClientSummaryMax = std::max(ClientSummaryMax, static_cast<int>(lines.size()));
  TWorksheet& sheet = exlRep->TemplateSheet();
  // Zero height hides a footer while leaving the row numbers of the other bands unchanged.
  auto hide = [&sheet](TEXLReportBand* band) {
    if (band) sheet.Range(IntToStr(band->Area().Row1) + ":" + IntToStr(band->Area().Row2)).SetRowHeight(0);
  };
  TEXLReportBand* holderFooter = FindBand(GetGroupFooterNameEx(2, 2));
  // The template already holds one summary line, hence the minus one: a longest list of 3 needs 2
  // copies.
  if (ShowHolderSummary && GroupByCardHolder) ExpandFooterBand(HolderSummaryMax - 1, HolderHeading + 1, holderFooter);
  else if (GroupByCardHolder) hide(holderFooter);
  // Looked up after the holder footer has grown, so that Row1 includes the shift. If the holder
  // footer gained 2 rows, this one starts at row 26 and its summary line is row 27.
  TEXLReportBand* clientFooter = FindBand(GetGroupFooterNameEx(1, 1));
  if (ShowClientSummary && clientFooter)
    ExpandFooterBand(ClientSummaryMax - 1, clientFooter->Area().Row1 + 1, clientFooter);
  else hide(clientFooter);
}

void TEXLTurnoverByLimit::exlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                             Variant& Value) {
  if (!Band) return;
  // A footer is written after its group's detail rows, so it takes its keys from here and doesn't
  // depend on where DS stands by then.
  if (Band->BandType() == xlrbtMasterData && Col == 1) {
    FLastClient = DS->FieldByName("CLIENT_ID")->AsString();
    FLastHolder = DS->FieldByName("CARD_HOLDER")->AsString();
    return;
  }
  if (Col < ColE || Col > ColM || Band->BandType() != xlrbtGroupFooter) return;
  // The n-th summary line of a group shows the group's n-th summary record.
  // (The line's record follows from its row: the footers end before the flag column.)
  auto line = [&](TClientDataSet* summary, const std::vector<int>* lines, size_t& pos, int first, int max, int offset) {
    const int count = lines ? static_cast<int>(lines->size()) : 0;
    // With first = 22, a list of 2 and a longest list of 4, template rows 22 and 23 show records
    // while 24 and 25 are spare.
    if (TemplateRow >= first && TemplateRow < first + count) {
      pos = static_cast<size_t>(TemplateRow - first);
      summary->SetRecNo((*lines)[pos]);
      Value = summary->Fields()[Col - offset]->Value();
    } else if (Col == ColE && TemplateRow >= first + count && TemplateRow < first + max) {
      // Noted at column E only, once per row. The output row is stored because the same template
      // row may be spare for one group and filled for another.
      SpareRows.insert(OutputRow);
    }
  };
  const TEXLReportBand* holderFooter = FindBand(GetGroupFooterNameEx(2, 2));
  const TEXLReportBand* clientFooter = FindBand(GetGroupFooterNameEx(1, 1));
  if (ShowHolderSummary && Band == holderFooter) {
    if (TemplateRow == HolderHeading) {
      // The heading row comes before the summary lines, so the list is looked up once here and
      // used for the rows below. If the group has no list, the pointer is null and all its lines
      // count as spare.
      if (Col == ColE) {
        auto it = FHolderLines.find(Key({FLastClient, FLastHolder}));
        FHolder = it == FHolderLines.end() ? nullptr : &it->second;
        FHolderPos = 0;
      }
      return;
    }
    line(DS_HolderSummary, FHolder, FHolderPos, HolderHeading + 1, HolderSummaryMax, 3);
  } else if (ShowClientSummary && Band == clientFooter) {
    // Read from the band each time, since the holder footer above may have pushed it down.
    // HolderHeading can be a constant because the rows are inserted below it.
    const int top = clientFooter->Area().Row1;
    if (TemplateRow == top) {
      if (Col == ColE) {
        auto it = FClientLines.find(Key({FLastClient}));
        FClient = it == FClientLines.end() ? nullptr : &it->second;
        FClientPos = 0;
      }
      return;
    }
    line(DS_ClientSummary, FClient, FClientPos, top + 1, ClientSummaryMax, 4);
  }
}

void TEXLTurnoverByLimit::exlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                           int Row) {
  if (Col == ColE && SpareRows.count(Row)) Sheet.Range("A" + IntToStr(Row)).EntireRow().SetRowHeight(0);
  // The value in column M determines how FormatByCurrency formats columns H to K of the same row.
  if (Col != ColM || !Band) return;
  const std::string name = Band->DisplayName();
  if (Band->BandType() == xlrbtMasterData || name == GetGroupFooterNameEx(1, 1) || name == GetGroupFooterNameEx(2, 2))
    FormatByCurrency(*this, Sheet, Row, "H", "K", Value);
}

void TEXLTurnoverByLimit::exlRepAfterBuild(TWorksheet& Sheet) {
  // Column M is a working column, needed by exlRepFormatCell during the build, so it can be
  // cleared only now.
  ClearColumn(Sheet, "M");
  if (!GroupByCardHolder) Sheet.Range("C:C").EntireColumn().SetColumnWidth(0);
}
