/*
 * Builds the rows of a card hand-over act and formats the finished sheet. CountItem collects the
 * purses of one card, lays the card's RFID tags over them and appends the rows to DS by position,
 * in the field order the constructor declares. Prepare sets the sort order that the two group
 * bands, keyed by client_key and GRAFNUM, rely on. Before the build the Show flags decide which
 * bands and columns remain, so they have to be set before the run. While cells are written, the
 * handler notes where each client ends, and DoAfterBuild turns those rows into page breaks.
 */
#include "uAcceptanceReportRFID.h"

#include "LangPack.h"

namespace {

constexpr int ColD = 4, ColU = 21;
// The last row of the client footer: the act's page ends after it.
constexpr int ClientFooterLastRow = 21;

// Monday comes first, in step with positions 1 to 7 of DayMark: CountItem fills these fields by
// position, not by name.
const char* const DayFields[] = {"RFIDMon", "RFIDTue", "RFIDWed", "RFIDThu", "RFIDFri", "RFIDSat", "RFIDSun"};

}  // namespace

TdmAcceptanceReportRFID::TdmAcceptanceReportRFID(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // CountItem appends whole rows by position, so this order must match its vectors. After the two
  // leading values (card number and Keys[1]) idx is position 2, RFIDQuery 15, RFIDNum 16, the days
  // 17 to 23, RFIDTime 24, RFIDKalvorTank 25 and client_key 26. A field inserted in between shifts
  // every index used there.
  AddField(DS, "idx", ftInteger);
  AddField(DS, "service_id", ftFloat);
  AddField(DS, "service_name", ftString, 512);
  AddField(DS, "date_received", ftString, 20);
  AddField(DS, "service_limit", ftString, 20);
  AddField(DS, "card_holder", ftString, 512);
  AddField(DS, "client_name", ftString, 512);
  AddField(DS, "CURRENT_DATE", ftString, 100);
  AddField(DS, "NAME_STATE", ftString, 100);
  AddField(DS, "TYPE_LIMIT", ftString, 100);
  AddField(DS, "DOGOVOR_CLIENT", ftString, 50);
  AddField(DS, "PIN_CODE", ftString, 40);
  AddField(DS, "KALVOR_TANK", ftFloat);
  AddField(DS, "RFIDQuery", ftString, 10);
  AddField(DS, "RFIDNum", ftFloat);
  for (const char* day : DayFields) AddField(DS, day, ftString, 10);
  AddField(DS, "RFIDTime", ftString, 40);
  AddField(DS, "RFIDKalvorTank", ftFloat);
  AddField(DS, "client_key", ftString, 40);
  ospAcceptanceReportRFID = NewCardProc("ospAcceptanceReportRFID", "CARDS_PACK.ACCEPTANCE_REPORT_RFID");
  ospGetRFIDRestrictions = NewCardProc("ospGetRFIDRestrictions", "CARDS_PACK.GET_RFID_RESTRICTIONS");
  ospEmitentInfo = NewCardProc("ospEmitentInfo", "PARAM_PACK.INF_EMITENT");

  exlrepMain = new TEXLReport(this);
  exlrepMain->SetName("exlrepMain");
  EXLReport = exlrepMain;
  TEXLReportBand& client = exlrepMain->Bands().Add(xlrbtGroupHeader, "A1:U6", 1);
  client.KeyField = "client_key";
  client.SetFooter(&exlrepMain->Bands().Add(xlrbtGroupFooter, "A14:U21", 1));
  TEXLReportBand& card = exlrepMain->Bands().Add(xlrbtGroupHeader, "A7:U8", 2);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrepMain->Bands().Add(xlrbtGroupFooter, "A12:U12", 2));
  exlrepMain->Bands().Add(xlrbtMasterData, "A9:U9");
  exlrepMain->OnBeforeBuild = [this](TEXLReport*) { exlrepMainBeforeBuild(); };
  exlrepMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    // Testing column 1 records a footer once instead of once per cell. The card footer comes from
    // template row 12, so only the client footer can match row 21; r is the row it landed on in
    // the built sheet.
    if (c == 1 && t == ClientFooterLastRow && b->BandType() == xlrbtGroupFooter) Rules.PageBreakRows.push_back(r);
    if (b->BandType() != xlrbtMasterData) return;
    // Column U only carries the value by which column 18 (R) is formatted; DoAfterBuild clears it
    // once the build is over.
    if (c == ColU) FormatCostOrAmount(s, r, 18, v);
    // With tag lines switched off, or D empty in this row, the whole stretch D to M is emptied and
    // painted white, for example D12:M12 for row 12.
    if (c == ColD && (!ShowRFIDTimeRestrict || VarToStr(v).empty())) {
      const TXLRange block = s.Range("D" + IntToStr(r) + ":M" + IntToStr(r));
      block.Clear();
      block.Interior().SetColor(16777215);
    }
  };
}

void TdmAcceptanceReportRFID::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrepMain->SetTemplSheet("AcceptanceReportRFID");
  for (const char* name : {"sysdate", "firm_of_emitent", "Limit"}) SetDictField(name, "");
}

void TdmAcceptanceReportRFID::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 12});
}

std::string TdmAcceptanceReportRFID::DayMark(int Position, const std::string& Days) {
  // The length and range tests come first, so the index is never out of bounds. With "1010000"
  // position 3 reads Days[2] and gives "+", position 2 gives an empty string; a string of six
  // characters gives no mark for any day.
  return Days.size() == 7 && Position >= 1 && Position <= 7 && Days[Position - 1] == '1' ? "+" : "";
}

std::string TdmAcceptanceReportRFID::TagTime(const Variant& From, const Variant& To) {
  const std::string from = VarToStr(From), to = VarToStr(To);
  // Each side is defaulted on its own: "08:00" with no end becomes "08:00-00:00", and two missing
  // times become "00:00-00:00".
  return (from.empty() ? "00:00" : from) + "-" + (to.empty() ? "00:00" : to);
}

void TdmAcceptanceReportRFID::Prepare() {
  DS->SetIndexFieldNames("");
  TEXLBaseCardReportDM::Prepare();
  // Rows of one client, and of one card within it, must be adjacent or the group bands would
  // split. client_key after client_name keeps apart clients who share a name, and idx at the end
  // keeps the lines of a card in the order CountItem numbered them.
  DS->SetIndexFieldNames("client_name;client_key;GRAFNUM;card_holder;idx");
}

void TdmAcceptanceReportRFID::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAF_NUMBER");
  p->Open();
  // A card without purse rows adds nothing to the act, not even its tags. The return also
  // guarantees that rows.front() below has a row to refer to.
  if (p->Eof()) return;
  const Variant card = GraphicNumberCell(Item->Keys[0].AsString());
  int n = 0;
  std::vector<std::vector<Variant>> rows;
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    const std::string contract = p->FieldByName("DOGOVOR_CLIENT")->AsString();
    // These 16 values fill positions 0 to 15. The service_limit field receives AMOUNT_PURSE, while
    // the formatted SERVICE_LIMIT goes to TYPE_LIMIT; a blank contract is replaced by a line to be
    // filled in by hand.
    std::vector<Variant> row{card, Item->Keys[1], Variant(n++), value("SERVICE_ID"), value("SERVICE_NAME"),
                             Variant(DateToStr(p->FieldByName("DATE_RECEIVED")->AsDateTime())),
                             Variant(p->FieldByName("AMOUNT_PURSE")->AsString()), value("CARD_HOLDER"),
                             value("CLIENT_NAME"), Variant(DateToStr(p->FieldByName("CURRENT_DATE")->AsDateTime())),
                             value("NAME_STATE"),
                             Variant(FormatDigitsValueUnit(this, p->FieldByName("SERVICE_ID")->AsInteger(),
                                                           p->FieldByName("TYPE_LIMIT")->AsString(),
                                                           p->FieldByName("SERVICE_LIMIT")->AsFloat())),
                             Variant(!Trim(contract).empty()
                                         ? contract
                                         : TranslateAplText(rrstrNomber) + "______/______" +
                                               LowerCase(TranslateAplText(rrstrDateFrom)) + "________________20__"),
                             value("PIN_COD"), value("KALVOR_TANK"), Variant(p->FieldByName("MIFARE_COUNT")->AsString())};
    // Padding to 26 puts the client key, pushed next, at position 26, the last field. The key is
    // read from p, so this has to happen before p moves on.
    row.resize(26, Variant::Null());  // the tag's fields come below
    row.push_back(Variant(TCardActRules::ClientKey(p)));
    rows.push_back(std::move(row));
  }
  if (ShowRFIDTimeRestrict) {
    ospGetRFIDRestrictions->Close();
    ospGetRFIDRestrictions->ParamByName("P_GRAF_NUMBER")->SetAsFloat(GraphicNumberValue(card.AsString()));
    ospGetRFIDRestrictions->Open();
    std::vector<std::vector<Variant>> tags;
    for (; !ospGetRFIDRestrictions->Eof(); ospGetRFIDRestrictions->Next()) {
      auto tag = [this](const char* name) { return ospGetRFIDRestrictions->FieldByName(name)->Value(); };
      const std::string days = ospGetRFIDRestrictions->FieldByName("DAYS")->AsString();
      // A tag becomes ten values: number, seven day marks, hours and tank volume. They go to
      // positions 16 to 25 in this order.
      std::vector<Variant> t{tag("MIFARE_NUM")};
      for (int day = 1; day <= 7; ++day) t.push_back(Variant(DayMark(day, days)));
      t.push_back(Variant(TagTime(tag("TIME_FROM"), tag("TIME_TO"))));
      t.push_back(tag("RFIDKALVORTANK"));
      tags.push_back(std::move(t));
    }
    // More tags than purses: further lines of the card without a service.
    const std::vector<Variant> first = rows.front();
    // Two purses and three tags give one extra line, with idx 2. It repeats the card and client
    // values, including the client key the grouping needs, but leaves service, purse amount and
    // limit null so that they don't appear twice.
    while (rows.size() < tags.size()) {
      std::vector<Variant> extra(first.size(), Variant::Null());
      for (int i : {0, 1, 5, 7, 8, 9, 10, 12, 13, 14, 26}) extra[static_cast<size_t>(i)] = first[static_cast<size_t>(i)];
      extra[2] = Variant(n++);
      rows.push_back(std::move(extra));
    }
    // Tag i is paired with line i by order alone; the loop above made sure there are enough lines.
    // Purse lines beyond the last tag keep null tag fields and their MIFARE_COUNT text in position
    // 15.
    for (size_t i = 0; i < tags.size(); ++i) {
      rows[i][15] = Variant("+");
      for (size_t k = 0; k < tags[i].size(); ++k) rows[i][16 + k] = tags[i][k];
    }
  }
  for (const std::vector<Variant>& row : rows) DS->AppendRecord(row);
}

void TdmAcceptanceReportRFID::exlrepMainBeforeBuild() {
  // Template row 8 belongs to the card header only when tag lines are shown.
  GetBandByType(xlrbtGroupHeader, 2)->SetRange(ShowRFIDTimeRestrict ? "A7:U8" : "A7:U7");
  SetDictField("sysdate", DateTimeToStr(Now()));
  SetDictField("Limit", TranslateAplText(rrstrTypeLimit) + " (" + TranslateAplText(rrstrType) + "/" +
                            TranslateAplText(rrstrLimitKind) + ")");
  ospEmitentInfo->Close();
  ospEmitentInfo->Open();
  SetDictField("firm_of_emitent",
               ospEmitentInfo->IsEmpty() ? std::string() : ospEmitentInfo->FieldByName("FIRM_NAME")->AsString());
  TWorksheet& sheet = exlrepMain->Sheet();
  if (!ShowPinProtect) TCardActRules::CollapseColumns(sheet, {"O"});
  if (!ShowRFIDFlag) TCardActRules::CollapseColumns(sheet, {"P"});
  if (!ShowRFIDTimeRestrict) TCardActRules::CollapseColumns(sheet, {"L"});
  // The rows are collected anew in each build; leftovers would put breaks at the positions of an
  // earlier sheet.
  Rules.PageBreakRows.clear();
}

void TdmAcceptanceReportRFID::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("U:V").Clear();
  Rules.AddPageBreaks(Sheet);
}
