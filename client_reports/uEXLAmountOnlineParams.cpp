/*
 * Loads the clients' online settings into DS and their limit rows into DS2, then builds a sheet
 * whose bands depend on the show options. ProcessItemData fills both datasets item by item,
 * exlrptMainBeforeBuild cuts or deletes bands to suit the options, and a cell callback notes in
 * LimitBlocks where a client caption landed. After the build, exlrptMainAfterBuild looks up DS2 by
 * those captions and expands the noted rows. DS2 and LimitBlocks must therefore keep their
 * contents from loading to the end of the build; AfterCreate empties both.
 */
#include "uEXLAmountOnlineParams.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

const TDateTime NoDate = EncodeDate(1900, 1, 1);

// A date's text, empty for null and for 1 January 1900 (no date).
std::string DateText(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return {};
  const TDateTime date = Value.AsDateTime();
  // The comparison is exact, so 1 January 1900 with a time of day would still print.
  return date == NoDate ? std::string() : DateTimeToStr(date);
}

// These names are read from ospOnlineParams and written to DS2 unchanged, so a name added here
// must exist in the procedure's result. They also decide in ProcessItemData whether a limit row is
// kept.
const char* const ClientValues[] = {"BALANCE", "BALANCE_FP", "OVERDRAFT", "TIME_CREDIT_BALANCE", "DAILY_CURRENT",
                                    "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT",
                                    "MONTHLY_LIMIT"};
const char* const CardValues[] = {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT",
                                  "DAILY_LIMIT",   "WEEKLY_LIMIT",   "MONTHLY_LIMIT"};
// The client limit row J:U.
const char* const LimitRowFields[] = {"LIMIT_NAME",    "ACTIVE",         "BALANCE",         "BALANCE_FP",
                                      "OVERDRAFT",     "TIME_CREDIT_BALANCE", "DAILY_CURRENT", "WEEKLY_CURRENT",
                                      "MONTHLY_CURRENT", "DAILY_LIMIT",   "WEEKLY_LIMIT",    "MONTHLY_LIMIT"};
// A name's position here is its index in the DAYS string of a card row, so the order must not
// change.
const char* const Days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

}  // namespace

// The callbacks set up here read the options when they run, not when they are created, so the
// options can still be set after construction.
TEXLAmountOnlineParams::TEXLAmountOnlineParams(TComponent* AOwner, TOraSession* ASession,
                                               const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospOnlineParams = new TOraStoredProc(this);
  ospOnlineParams->SetName("ospOnlineParams");
  ospOnlineParams->SetStoredProcName("OWNER.BALANCEPACK.GET_ONLINE_CLN_PARAM");
  ospOnlineCard = new TOraStoredProc(this);
  ospOnlineCard->SetName("ospOnlineCard");
  ospOnlineCard->SetStoredProcName("OWNER.BALANCEPACK.GET_ONLINE_CARD_PARAM");

  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "NAME", ftString, 255);
  AddField(this, DS, "DATE_ONLINE", ftString, 20);
  AddField(this, DS, "OVERDRAFT", ftFloat);
  AddField(this, DS, "LAST_TRN", ftString, 20);
  AddField(this, DS, "CHECK_BALANCE", ftString, 1);
  AddField(this, DS, "CHECK_LIMIT", ftString, 1);
  AddField(this, DS, "CARD_NUMBER", ftString, 100);
  AddField(this, DS, "CARD_TYPE", ftString, 50);
  AddField(this, DS, "ACTIVE", ftString, 100);
  AddField(this, DS, "LIMIT_NAME", ftString, 255);
  for (const char* name : {"ASK_PIN", "ASK_PLATENUM", "ASK_ODOMETER"}) AddField(this, DS, name, ftString, 1);
  for (const char* name : Days) AddField(this, DS, name, ftString, 1);
  AddField(this, DS, "TIME", ftString, 20);
  for (const char* name : CardValues) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "LIMIT_AIR", ftString, 10);
  AddField(this, DS, "PURSE_OVERDRAFT", ftFloat);
  AddField(this, DS, "PURSE_BALANCE", ftFloat);
  AddField(this, DS, "PURSE_SCHEM_NAME", ftString, 10);
  AddField(this, DS, "LAST_TRANSACTION", ftString, 50);
  AddField(this, DS, "SERVICE_ID", ftFloat);

  DS2 = new TClientDataSet(this);
  DS2->SetName("DS2");
  AddField(this, DS2, "CLIENT_ID", ftInteger);
  AddField(this, DS2, "NAME", ftString, 255);
  AddField(this, DS2, "ACTIVE", ftString, 100);
  AddField(this, DS2, "LIMIT_NAME", ftString, 255);
  for (const char* name : ClientValues) AddField(this, DS2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:X6");
  AddGroup(exlrptMain, 1, "A6:X13", "NAME");
  AddGroup(exlrptMain, 2, "A13:X22", "CARD_NUMBER");
  exlrptMain->Bands().Add(xlrbtMasterData, "A23:Y23");
  exlrptMain->Bands().Add(xlrbtSummary, "A24:X31");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* Sender) { exlrptMainBeforeBuild(Sender); };
  // The client caption of a client block: its limit row lies five rows below.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value) {
    // Template row 7, column 3 holds the client caption and template row 12 the limit row. A
    // caption written to output row 20 therefore records J25:W25.
    if (!Band || TemplateRow != 7 || Col != 3) return;
    // Without cards, exlrptMainBeforeBuild puts the master band on the client's range, so the
    // caption then arrives from that band and not from a group header.
    if (Band->BandType() != (ShowInfoCard ? xlrbtGroupHeader : xlrbtMasterData)) return;
    const std::string row = IntToStr(OutputRow + 5);
    LimitBlocks.push_back({VarToStr(Value), "J" + row + ":W" + row});
  };
  // Card limit rows without a limit are hidden.
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& v, TWorksheet& s, int c, int r, int t) {
    if (!ShowLimitCard || !VarToStr(v).empty()) return;
    // Template row 21 is hidden together with the row below it, row 23 on its own. The test uses
    // the template row t, the hiding the output row r.
    if (t == 21 && c == 11) s.Range("A" + IntToStr(r) + ":X" + IntToStr(r + 1)).EntireRow().SetHidden(true);
    if (t == 23 && c == 12) s.Range("A" + IntToStr(r) + ":X" + IntToStr(r)).EntireRow().SetHidden(true);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

void TEXLAmountOnlineParams::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("OnlineParams");
  // Rows and ranges left from an earlier run would be matched against the new sheet, so both
  // stores start empty.
  DS2->Close();
  DS2->CreateDataSet();
  LimitBlocks.clear();
}

void TEXLAmountOnlineParams::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Reads ResGroups after the base call, so the groups are added to what is already there instead
  // of replacing it.
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 11, 12, 20});
}

void TEXLAmountOnlineParams::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospOnlineCard->ParamByName("P_SHOW_LIMIT")->SetAsInteger(ShowLimitCard ? 1 : 0);
  // ProcessItemData passes the same option to ospOnlineParams, which keeps the client limits and
  // the card rows on one setting.
  ospOnlineCard->ParamByName("P_SHOW_INACTIVE_SRV")->SetAsInteger(ShowInactiveSrv ? 1 : 0);
}

// Works on two results: ospOnlineParams is opened here for the client, while ospOnlineCard, the
// work query, is expected to be open already and is just rewound.
void TEXLAmountOnlineParams::ProcessItemData(TDBItem* Item) {
  ospOnlineParams->Close();
  ospOnlineParams->ParamByName("P_ID_CLIENT")->SetAsFloat(Item->GetID());
  ospOnlineParams->ParamByName("P_WHO")->SetAsInteger(Who);
  ospOnlineParams->ParamByName("P_SHOW_INACTIVE_SRV")->SetAsInteger(ShowInactiveSrv ? 1 : 0);
  ospOnlineParams->Open();
  // The client's limit rows that carry any value.
  for (ospOnlineParams->First(); !ospOnlineParams->Eof(); ospOnlineParams->Next()) {
    // A row whose ten values are all zero is dropped; a single non-zero one, such as a DAILY_LIMIT
    // of 500, keeps it.
    bool any = false;
    for (const char* name : ClientValues) any |= Num(ospOnlineParams, name) != 0;
    if (!any) continue;
    DS2->Append();
    DS2->FieldByName("CLIENT_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    // exlrptMainAfterBuild finds these rows by the caption printed on the sheet, so the text must
    // equal the NAME stored in DS below.
    DS2->FieldByName("NAME")->SetAsString(Item->GetCaption());
    DS2->FieldByName("ACTIVE")->SetAsString(Text(ospOnlineParams, "ACTIVE"));
    DS2->FieldByName("LIMIT_NAME")->SetAsString(Text(ospOnlineParams, "LIMIT_NAME"));
    for (const char* name : ClientValues) DS2->FieldByName(name)->SetAsFloat(Num(ospOnlineParams, name));
    DS2->Post();
  }
  // The client-wide values are output parameters, not columns; they are read once and repeated on
  // the DS records of this client.
  auto out = [this](const char* Name) { return ospOnlineParams->ParamByName(Name)->Value(); };
  const std::string dateOnline = DateText(out("P_DATE_ONLINE")), lastTrn = DateText(out("P_LAST_TRN"));
  const Variant overdraft = out("P_OVERDRAFT");
  const std::string checkBalance = VarToStr(out("P_CHECK_BALANCE")), checkLimit = VarToStr(out("P_CHECK_LIMIT"));

  TDataSet* cursor = ospOnlineCard;
  cursor->First();
  // One record: per card row with the card blocks, else the client's first row alone.
  auto append = [&](bool Full) {
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("DATE_ONLINE")->SetAsString(dateOnline);
    DS->FieldByName("OVERDRAFT")->SetAsFloat(overdraft.IsNull() ? 0.0 : overdraft.AsDouble());
    DS->FieldByName("LAST_TRN")->SetAsString(lastTrn);
    DS->FieldByName("CHECK_BALANCE")->SetAsString(checkBalance);
    DS->FieldByName("CHECK_LIMIT")->SetAsString(checkLimit);
    DS->FieldByName("CARD_NUMBER")->SetAsString(Text(cursor, "GR_NOMER"));
    DS->FieldByName("CARD_TYPE")->SetAsString(Text(cursor, "ONLINE_CARDTYPE"));
    DS->FieldByName("ACTIVE")->SetAsString(Text(cursor, "ACTIVE"));
    const std::string limitName = Text(cursor, "LIMIT_NAME");
    // A full record without a limit name shows the limit type instead; the short record leaves the
    // name empty.
    DS->FieldByName("LIMIT_NAME")->SetAsString(Full && limitName.empty() ? Text(cursor, "LIMIT_TYPE") : limitName);
    for (const char* name : {"ASK_PIN", "ASK_PLATENUM", "ASK_ODOMETER"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    // DAYS holds one character per day, with '1' for a served day: "1010000" puts a plus under MON
    // and WED. A shorter string leaves the remaining days blank, which the size check guarantees.
    const std::string days = Text(cursor, "DAYS");
    for (size_t i = 0; i < 7; ++i)
      DS->FieldByName(Days[i])->SetAsString(Full && i < days.size() && days[i] == '1' ? "+" : "");
    DS->FieldByName("TIME")->SetAsString(Text(cursor, "TIME_FROM") + " - " + Text(cursor, "TIME_TO"));
    for (const char* name : CardValues) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->FieldByName("LIMIT_AIR")->SetAsString(Full ? Text(cursor, "LIMIT_AIR") : "");
    DS->FieldByName("PURSE_OVERDRAFT")->SetAsFloat(Full ? Num(cursor, "PURSE_OVERDRAFT") : 0);
    DS->FieldByName("PURSE_BALANCE")->SetAsFloat(Full ? Num(cursor, "PURSE_BALANCE") : 0);
    DS->FieldByName("PURSE_SCHEM_NAME")->SetAsString(Full ? Text(cursor, "PURSE_SCHEM_NAME") : "");
    DS->FieldByName("LAST_TRANSACTION")->SetAsString(DateText(cursor->FieldByName("LAST_TRANSACTION")->Value()));
    DS->FieldByName("SERVICE_ID")->SetAsFloat(Num(cursor, "SERVICES_ID"));
    DS->Post();
  };
  // With cards shown, the loop adds one record per card row; otherwise the first row stands for
  // the client. An empty cursor takes the first branch, where the loop does not run, so such a
  // client gets no DS record in either mode even if it has rows in DS2.
  if (ShowInfoCard || cursor->Eof()) {
    for (; !cursor->Eof(); cursor->Next()) append(true);
  } else {
    append(false);
  }
}

void TEXLAmountOnlineParams::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("N12:P12;R12:W12;O23;P23;R23:W23", "", 1);
  SetDictField("DateCaption", TranslateAplText(rrstrOnDate) + " " + DateToStr(Date()));
  TEXLReportBands& bands = exlrptMain->Bands();
  TEXLReportBand* client = bands.Find("GroupHeader1");
  // Stopping at row 8 leaves the limit rows 9 to 13 out of the client header.
  if (!ShowLimitClnt && client) client->SetRange("A6:X8");
  // Without card limits the card header goes, and the master band takes over its upper rows, 13 to
  // 19, in place of row 23.
  if (!ShowLimitCard) {
    if (TEXLReportBand* card = bands.Find("GroupHeader2")) bands.Delete(card);
    bands.ByType(xlrbtMasterData)->SetRange("A13:X19");
  }
  // Must follow the steps above: the master band inherits whatever range they left the client
  // header, A6:X8 or A6:X13, and that range has to be read before the header is deleted. The card
  // header is looked up again just for ShowLimitCard, since otherwise it is already gone.
  if (!ShowInfoCard && client) {
    bands.ByType(xlrbtMasterData)->SetRange(client->Range());
    bands.Delete(client);
    if (ShowLimitCard)
      if (TEXLReportBand* card = bands.Find("GroupHeader2")) bands.Delete(card);
  }
}

// The client limit blocks from DS2: each block's rows by one range of
// DS2's index on the name, every block filled by one edit of the sheet (the
// blocks given top to bottom by the rows they have before it), then framed
// where the edit left them.
void TEXLAmountOnlineParams::exlrptMainAfterBuild(TWorksheet& Sheet) {
  // Done before the early return, so column Y is cleared whether or not client limits are shown.
  ClearColumn(Sheet, "Y");
  if (!ShowLimitClnt) return;
  struct TFilled {
    int Row, Count;
  };
  std::vector<TFilled> filled;
  DS2->SetFiltered(false);
  // SetRange works on the fields of the current index, so the index on NAME has to be set before
  // the loop.
  DS2->SetIndexFieldNames("NAME");
  auto restore = [this] {
    DS2->CancelRange();
    DS2->SetIndexFieldNames("");
  };
  BeginBlockFills();
  try {
    for (const TMyParam& entry : LimitBlocks) {
      // Equal lower and upper bounds narrow DS2 to the rows of this one caption.
      DS2->SetRange({Variant(entry.Caption)}, {Variant(entry.Caption)});
      const int row = Sheet.Range(entry.Range).Row();
      int count = 0;
      for (DS2->First(); !DS2->Eof(); DS2->Next()) ++count;
      // A block is worth showing from two limit rows up. With fewer, the five rows ending at the
      // limit row are hidden, 21 to 25 for row 25, and the block is left out of the framing below.
      if (count < 2) {
        Sheet.Range("J" + IntToStr(row - 4) + ":W" + IntToStr(row)).EntireRow().SetHidden(true);
        continue;
      }
      // The row's cells name DS2's fields only now: the build would have
      // written DS2's current record into them.
      for (size_t i = 0; i < std::size(LimitRowFields); ++i)
        Sheet.Cells(row, 10 + static_cast<int>(i)).SetValue(TXLValue(std::string("#DS2.") + LimitRowFields[i]));
      OutTotalDataSet(DS2, entry.Range, false);
      // Row is the position before the edit; the loop after EndBlockFills turns it into the final
      // one.
      filled.push_back({row, count});
    }
  } catch (...) {
    // On failure the pending fills are dropped and DS2 gets its range and index reset before the
    // exception goes on.
    CancelBlockFills();
    restore();
    throw;
  }
  EndBlockFills();
  restore();
  // A block's one template row became its Count rows: the blocks below it moved down by the rest.
  int moved = 0;
  // For example, blocks at rows 12 and 30 with 3 and 2 limit rows: the first stays at 12 and adds
  // 2 to moved, so the second is framed at 32. The list must stay in top to bottom order for this
  // sum to hold.
  for (const TFilled& block : filled) {
    const int row = block.Row + moved;
    moved += block.Count - 1;
    // Starts one row above the block, so that the line between the heading and the first limit row
    // is cleared in J:K as well.
    const TXLRange names = Sheet.Range("J" + IntToStr(row - 1) + ":K" + IntToStr(row + block.Count - 1));
    names.Borders(xlEdgeBottom).SetLineStyle(xlLineStyleNone);
    names.Borders(xlEdgeTop).SetLineStyle(xlLineStyleNone);
    const TXLRange top = Sheet.Range("L" + IntToStr(row) + ":W" + IntToStr(row));
    top.Borders(xlEdgeTop).SetLineStyle(xlContinuous);
    top.Borders(xlEdgeTop).SetWeight(xlThin);
  }
}
