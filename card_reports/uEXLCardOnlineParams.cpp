/*
 * Appends one record to DS for each row the card procedure returns, then lays the records out on a
 * sheet grouped by card number. CountItem reads one card at a time; just before the build the
 * layout is cut down if ShowLimitCard is off, and during the build the cell handler formats cells
 * and hides rows by the values it is given. ShowLimitCard steers the procedure, the layout and the
 * handler alike, so it must keep one value from the first CountItem to the end of the build.
 */
#include "uEXLCardOnlineParams.h"

#include <cmath>

#include "LangPack.h"

namespace {

constexpr int ColI = 9, ColJ = 10, ColW = 23;

}  // namespace

TEXLCardOnlineParams::TEXLCardOnlineParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // CountItem appends its values by position, after the card's number and Keys[1], so the order of
  // these fields and the order of its row must change together.
  AddField(DS, "CARD_TYPE", ftString, 50);
  AddField(DS, "ACTIVE", ftString, 100);
  AddField(DS, "LIMIT_NAME", ftString, 255);
  for (const char* name : {"ASK_PIN", "ASK_PLATENUM", "ASK_ODOMETER", "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"})
    AddField(DS, name, ftString, 1);
  AddField(DS, "TIME", ftString, 20);
  for (const char* name :
       {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT", "MONTHLY_LIMIT"})
    AddField(DS, name, ftFloat);
  AddField(DS, "LIMIT_AIR", ftString, 10);
  AddField(DS, "PURSE_OVERDRAFT", ftFloat);
  AddField(DS, "PURSE_BALANCE", ftFloat);
  AddField(DS, "PURSE_SCHEM_NAME", ftString, 10);
  AddField(DS, "LAST_TRANSACTION", ftString, 50);
  AddField(DS, "SERVICES_ID", ftFloat);
  ospOnlineCard = NewCardProc("ospOnlineCard", "CARDS_PACK.GET_ONLINE_CARD_PARAM");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:V6");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A7:V16", 1).KeyField = "GRAFNUM";
  exlrptMain->Bands().Add(xlrbtMasterData, "A17:W17");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:V25");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    if (b->BandType() == xlrbtMasterData && c == ColW) {
      // The value in column W of a detail row picks the format of M, N and P to U: kind 3 for "1",
      // kind 1 for anything else.
      const int kind = VarToStr(v) == "1" ? 3 : 1;
      for (int col : {13, 14, 16, 17, 18, 19, 20, 21}) FormatOutputCell(s, r, col, kind);
    } else if (ShowLimitCard && ((t == 15 && c == ColI) || (t == 17 && c == ColJ)) && VarToStr(v).empty()) {
      const int first = t == 15 ? r - 1 : r, last = t == 15 ? r + 1 : r;
      s.Range("A" + IntToStr(first) + ":A" + IntToStr(last)).EntireRow().SetHidden(true);
    }
  };
}

void TEXLCardOnlineParams::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("OnlineParams");
  SetDictField("DateCaption", "");
}

void TEXLCardOnlineParams::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 11, 12, 20});
}

// Positions beyond the end of Days give no mark: "101" marks Monday and Wednesday and leaves
// Thursday to Sunday blank.
std::string TEXLCardOnlineParams::DayMark(int Position, const std::string& Days) {
  return Position >= 1 && Position <= static_cast<int>(Days.size()) && Days[Position - 1] == '1' ? "+" : "";
}

void TEXLCardOnlineParams::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  // The options go in as 1 or 0 ahead of Open, because the procedure takes its parameters when it
  // runs.
  p->ParamByName("P_SHOW_LIMIT")->SetAsFloat(ShowLimitCard ? 1 : 0);
  p->ParamByName("P_SHOW_INACTIVE_SRV")->SetAsFloat(ShowInactiveSrv ? 1 : 0);
  p->ParamByName("P_SHOW_LIMIT_ONLY_SRV")->SetAsFloat(ShowLimitOnlySrv ? 1 : 0);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    const std::string days = p->FieldByName("DAYS")->AsString();
    const TDateTime last = p->FieldByName("LAST_TRANSACTION")->AsDateTime();
    std::vector<Variant> row{GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1],
                             value("ONLINE_CARDTYPE"), value("ACTIVE"), value("LIMIT_NAME"), value("ASK_PIN"),
                             value("ASK_PLATENUM"), value("ASK_ODOMETER")};
    for (int day = 1; day <= 7; ++day) row.push_back(Variant(DayMark(day, days)));
    row.push_back(Variant(p->FieldByName("TIME_FROM")->AsString() + " - " + p->FieldByName("TIME_TO")->AsString()));
    for (const char* name :
         {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT", "MONTHLY_LIMIT",
          "LIMIT_AIR", "PURSE_OVERDRAFT", "PURSE_BALANCE", "PURSE_SCHEM_NAME"})
      row.push_back(value(name));
    // Whole days are compared, so 1900-01-01 counts as no transaction at whatever time of day; a
    // null date gives an empty text too.
    row.push_back(Variant(std::floor(last.Value) == std::floor(EncodeDate(1900, 1, 1).Value) ||
                                  p->FieldByName("LAST_TRANSACTION")->IsNull()
                              ? std::string()
                              : DateTimeToStr(last)));
    row.push_back(value("SERVICES_ID"));
    DS->AppendRecord(row);
  }
}

void TEXLCardOnlineParams::exlrptMainBeforeBuild() {
  SetDictField("DateCaption", TranslateAplText(rrstrOnDate) + " " + DateTimeToStr(Now()));
  if (ShowLimitCard) return;
  // The group header band goes first, since the detail band then takes over rows 7 to 13 from it.
  DeleteGroup("GroupHeader1");
  GetBandByType(xlrbtMasterData, 1)->SetRange("A7:V13");
  // Each deletion moves the next column into N, so eight of them take out the former N to U.
  for (int i = 0; i < 8; ++i) DeleteColumn("N");
}

void TEXLCardOnlineParams::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column W served the cell handler during the build and lies outside the bands that end at V, so
  // it is emptied once the build is over.
  Sheet.Range("W:W").Clear();
}
