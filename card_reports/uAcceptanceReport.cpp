/*
 * Prints card acceptance acts, one per client, in four variants that share one base class. The act
 * number given to the constructor selects the field sizes, the extra fields and the template
 * layout, while the subclasses adjust row values and sheet details through virtual hooks. Prepare
 * fixes the PIN setting and the sort order, then the base class reads the cards through CountItem,
 * which appends what RowValues returns. During the build the format handler collects the last row
 * of each client's footer, and DoAfterBuild turns those rows into page breaks before the act's own
 * AfterBuild runs.
 */
#include "uAcceptanceReport.h"

#include "LangPack.h"
#include "uINIConfig.h"

// --- The acts' rules ------------------------------------------------------------------------------

std::string TCardActRules::ClientKey(TDataSet* Row) {
  // The colon keeps different pairs apart: WHO 1 with client 23 gives "1:23", WHO 12 with client 3
  // gives "12:3". Without it both would read "123" and the two clients would share one act.
  return Row->FieldByName("WHO")->AsString() + ":" + Row->FieldByName("CLIENT_ID")->AsString();
}

Variant TCardActRules::Pin(TDataSet* Row, const char* Field) const {
  // A hidden PIN becomes empty text rather than null, and it is replaced before the row reaches
  // the data set.
  return PinView ? Row->FieldByName(Field)->Value() : Variant(std::string());
}

void TCardActRules::AddPageBreaks(TWorksheet& Sheet) {
  THPageBreaks breaks = Sheet.HPageBreaks();
  // A horizontal break goes above the cell it is given, hence the next row: a footer ending in row
  // 40 puts the break at A41.
  for (int row : PageBreakRows) breaks.Add(Sheet.Range("A" + IntToStr(row + 1)));
  PageBreakRows.clear();
}

void TCardActRules::CollapseColumns(TWorksheet& Sheet, std::initializer_list<const char*> Columns) {
  // The column stays in place with width 0, so the letters of the columns to its right remain
  // valid.
  for (const char* column : Columns) Sheet.Range(std::string(column) + "1").EntireColumn().SetColumnWidth(0);
}

// --- The family ------------------------------------------------------------------------------------

namespace {

// The template sheet of one act and the areas of its bands. Header and ClientFooter enclose a
// client (group level 1), Second and CardFooter the level 2 group keyed on SecondKey, and Detail
// is a purse line.
struct TActLayout {
  const char* Sheet;
  const char* Header;
  const char* Second;
  const char* SecondKey;
  const char* Detail;
  const char* CardFooter;  // "" none
  const char* ClientFooter;
};

const TActLayout& LayoutOf(int Act) {
  // In all four layouts the client footer ends in row 19. ClientFooterLastRow relies on this, so a
  // template with a longer footer needs that constant changed too.
  static const TActLayout act1{"AcceptanceReport", "A1:J6", "A7:J7", "GRAFNUM", "A9:J9", "A10:J10", "A11:J19"};
  static const TActLayout act3{"AcceptanceReport3", "A1:K6", "A7:K7", "GRAFNUM", "A9:K9", "A10:K10", "A11:K19"};
  // Act 4 groups a client's lines by limit kind instead of by card, and so has no card footer.
  static const TActLayout act4{"AcceptanceReport4", "A1:I5", "A6:I7", "limit_kind", "A9:I9", "", "A10:I19"};
  static const TActLayout act5{"AcceptanceReport5", "A1:I6", "A7:I8", "GRAFNUM", "A9:I9", "A10:I10", "A11:J19"};
  switch (Act) {
    case 3: return act3;
    case 4: return act4;
    case 5: return act5;
    // Act 1, and also the fallback for a number that has no layout.
    default: return act1;
  }
}

constexpr int ClientFooterLastRow = 19;

}  // namespace

TdmAcceptanceReport::TdmAcceptanceReport(int Act, TComponent* AOwner, TOraSession* ASession,
                                         const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z), FAct(Act) {
  // The sizes differ by act although the first ten fields are the same ones in the same order.
  // RowValues counts on that order.
  const int wide = Act == 1 ? 512 : 200;
  AddField(DS, "service_id", ftFloat);
  AddField(DS, "service_name", ftString, Act == 3 ? 50 : wide);
  AddField(DS, "date_received", ftString, 20);
  AddField(DS, "service_limit", ftString, Act == 1 ? 20 : Act == 3 ? 50 : 200);
  AddField(DS, "card_holder", ftString, wide);
  AddField(DS, "client_name", ftString, wide);
  // Text in act 1 but a date in the others, which is why their RowValues replace this value with
  // the unconverted one.
  AddField(DS, "CURRENT_DATE", Act == 1 ? ftString : ftDate, Act == 1 ? 100 : 0);
  AddField(DS, "NAME_STATE", ftString, Act == 5 ? 200 : Act == 1 ? 100 : 50);
  AddField(DS, "TYPE_LIMIT", ftString, Act == 1 ? 100 : Act == 3 ? 50 : 200);
  AddField(DS, "DOGOVOR_CLIENT", ftString, Act == 1 ? 50 : Act == 4 ? 250 : 200);
  // The extra fields of each act, in the order in which its RowValues pushes them. For act 3 that
  // is the price and then the PIN; swapping them here alone would put each value into the wrong
  // field.
  if (Act == 3) {
    AddField(DS, "Card_price", ftFloat);
    AddField(DS, "PIN_COD", ftString, 10);
  } else if (Act == 4) {
    AddField(DS, "PIN_COD", ftString, 250);
    AddField(DS, "limit_kind", ftString, 20);
    AddField(DS, "pin_cod_online", ftString, 20);
    AddField(DS, "cardCount", ftString, 200);
  } else if (Act == 5) {
    AddField(DS, "pin_cod", ftString, 200);
    AddField(DS, "client_id", ftFloat);
  }
  // Stays last: CountItem adds the key after everything RowValues returned.
  AddField(DS, "client_key", ftString, 40);

  // Only the component's name depends on the act; the database procedure is the same for all four.
  stprocAcceptanceReport = NewCardProc(Act == 1 ? "stprocAcceptanceReport" : Act == 3 ? "stprocAcceptanceReport3"
                                       : Act == 4                   ? "stprocAcceptanceReport4"
                                                                    : "stprocAcceptanceReport5",
                                       "CARDS_PACK.ACCEPTANCE_REPORT");
  stprocEmitentInfo = NewCardProc("stprocEmitentInfo", "PARAM_PACK.INF_EMITENT");

  const TActLayout& layout = LayoutOf(Act);
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  TEXLReportBand& client = exlrptMain->Bands().Add(xlrbtGroupHeader, layout.Header, 1);
  // Grouping on the key and not on the name gives two clients with the same name an act each.
  client.KeyField = "client_key";
  client.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, layout.ClientFooter, 1));
  TEXLReportBand& second = exlrptMain->Bands().Add(xlrbtGroupHeader, layout.Second, 2);
  second.KeyField = layout.SecondKey;
  if (*layout.CardFooter) second.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, layout.CardFooter, 2));
  exlrptMain->Bands().Add(xlrbtMasterData, layout.Detail);
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    // Column 1 is tested so that a footer is recorded once and not once per cell. The rows kept
    // are output rows, known only while the sheet is being built.
    if (c == 1 && t == ClientFooterLastRow && b->BandType() == xlrbtGroupFooter) Rules.PageBreakRows.push_back(r);
    FormatCell(b, v, s, c, r, t);
  };
}

void TdmAcceptanceReport::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet(LayoutOf(FAct).Sheet);
  // Gives the template's names a value from the start. Some acts never fill all of them: "unit" is
  // set by act 3 alone, and act 4 leaves "Limit" blank.
  for (const char* name : {"sysdate", "firm_of_emitent", "Limit", "unit"}) SetDictField(name, "");
}

void TdmAcceptanceReport::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + (FAct == 4 ? TCaptionGroups{3, 12, 20} : TCaptionGroups{3, 12}));
}

void TdmAcceptanceReport::Prepare() {
  Rules.PinView = IsPinView();  // once per run: every row of the act follows it
  // Groups are formed from neighbouring records, so the index has to follow the band keys. The
  // name sorts the acts, the key after it keeps clients of the same name from mixing, and in act 4
  // limit_kind comes before the card because it is the second group's key.
  DS->SetIndexFieldNames(FAct == 4 ? "client_name;client_key;limit_kind;GRAFNUM;service_id"
                                   : "client_name;client_key;GRAFNUM;service_id");
  TEXLBaseCardReportDM::Prepare();
  SetDictField("EmitentSignPerson", GetEmitentSignPerson());
  SetDictField("EmitentSignPosition", GetEmitentSignPosition());
  SetDictField("ClientSignPerson", GetClientSignPerson());
  SetDictField("ClientSignPosition", GetClientSignPosition());
}

Variant TdmAcceptanceReport::LimitText(TDataSet* Row, bool ByScheme) {
  // With ByScheme, a purse of scheme type 1 and amount 250 prints "250", while type 2 prints its
  // service limit with the unit. Both ways give text, as the service_limit field is a string.
  if (ByScheme && Row->FieldByName("SCHEME_TYPE")->AsInteger() != 2)
    return Variant(Row->FieldByName("AMOUNT_PURSE")->AsString());
  return Variant(FormatDigitsValueUnit(this, Row->FieldByName("SERVICE_ID")->AsInteger(),
                                       Row->FieldByName("TYPE_LIMIT")->AsString(),
                                       Row->FieldByName("SERVICE_LIMIT")->AsFloat()));
}

// Ten values, matching the fields from service_id to DOGOVOR_CLIENT. The subclasses overwrite them
// by index, 3 being the limit and 6 the current date, so a value inserted in the middle would
// shift those replacements.
std::vector<Variant> TdmAcceptanceReport::RowValues(TDataSet* Row) {
  auto value = [Row](const char* name) { return Row->FieldByName(name)->Value(); };
  return {value("SERVICE_ID"),   value("SERVICE_NAME"),
          Variant(DateToStr(Row->FieldByName("DATE_RECEIVED")->AsDateTime())),
          LimitText(Row, false), value("CARD_HOLDER"), value("CLIENT_NAME"),
          Variant(Row->FieldByName("CURRENT_DATE")->AsString()), value("NAME_STATE"), value("TYPE_LIMIT"),
          value("DOGOVOR_CLIENT")};
}

void TdmAcceptanceReport::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAF_NUMBER");
  // Act 4 passes 0 here whatever ShowLimitKind says; it takes the kind of limit from the
  // LIMIT_KIND column instead.
  p->ParamByName("P_SHOW_LIMIT_KIND")->SetAsFloat(FAct != 4 && ShowLimitKind ? 1 : 0);
  p->ParamByName("P_PRINT_CONTRACT_TYPE")->SetAsFloat(GetPrintContractType() ? 1 : 0);
  p->ParamByName("P_PURSE_DETAILS")->SetAsFloat(1);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    // A record is the base's two fields, the act's values and the client key. Act 1 thus has 2 +
    // 10 + 1 = 13 values, and act 4, with four extra ones, 17.
    std::vector<Variant> row{GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1]};
    for (Variant& v : RowValues(p)) row.push_back(std::move(v));
    row.push_back(Variant(TCardActRules::ClientKey(p)));
    DS->AppendRecord(row);
  }
  p->Close();
}

void TdmAcceptanceReport::exlrptMainBeforeBuild() {
  SetDictField("sysdate", DateTimeToStr(Now()));
  // The heading names the limit and, in brackets, its type, followed by a slash and the limit kind
  // when ShowLimitKind is set.
  if (FAct != 4)
    SetDictField("Limit", TranslateAplText(rrstrTypeLimit) + " (" + TranslateAplText(rrstrType) +
                              (ShowLimitKind ? "/" + TranslateAplText(rrstrLimitKind) : std::string()) + ")");
  stprocEmitentInfo->Close();
  stprocEmitentInfo->Open();
  SetDictField("firm_of_emitent",
               stprocEmitentInfo->IsEmpty() ? std::string() : stprocEmitentInfo->FieldByName("FIRM_NAME")->AsString());
  // Starts each build with an empty list, so rows left from a build that did not reach
  // DoAfterBuild cannot add breaks to this one.
  Rules.PageBreakRows.clear();
  BeforeBuild();
}

void TdmAcceptanceReport::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The breaks use the rows collected during the build and come before the act's hook changes
  // columns.
  Rules.AddPageBreaks(Sheet);
  AfterBuild(Sheet);
}

// --- Act 3 -------------------------------------------------------------------------------------------

TdmAcceptanceReport3::TdmAcceptanceReport3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TdmAcceptanceReport(3, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}

std::vector<Variant> TdmAcceptanceReport3::RowValues(TDataSet* Row) {
  std::vector<Variant> values = TdmAcceptanceReport::RowValues(Row);
  // Replaces the base's limit text with the variant that depends on the purse's scheme.
  values[3] = LimitText(Row, true);
  values[6] = Row->FieldByName("CURRENT_DATE")->Value();
  values.push_back(Variant(CardPrice));
  values.push_back(Rules.Pin(Row, "PIN_COD"));
  return values;
}

void TdmAcceptanceReport3::BeforeBuild() {
  SetDictField("unit", "(" + PARAM_PACK->ExecProc("GET_MAIN_MES", {}).AsString() + ")");
}

void TdmAcceptanceReport3::AfterBuild(TWorksheet& Sheet) {
  // The values in E are already empty by now, since Rules.Pin blanked them while the rows were
  // read; this removes the blank column from view.
  if (!Rules.PinView) TCardActRules::CollapseColumns(Sheet, {"E"});
}

// --- Act 4 -------------------------------------------------------------------------------------------

TdmAcceptanceReport4::TdmAcceptanceReport4(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TdmAcceptanceReport(4, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}

std::vector<Variant> TdmAcceptanceReport4::RowValues(TDataSet* Row) {
  std::vector<Variant> values = TdmAcceptanceReport::RowValues(Row);
  values[6] = Row->FieldByName("CURRENT_DATE")->Value();
  values.push_back(Rules.Pin(Row, "PIN_COD"));
  // Kind 0 is the public limit and any other number the individual one. The translated text is
  // what gets stored, so the sorting and grouping on limit_kind follow the wording of the current
  // language.
  values.push_back(Variant(TranslateAplText(Row->FieldByName("LIMIT_KIND")->AsInteger() == 0 ? rstr_PD_PublicLimit
                                                                                              : rstr_PD_IndividualLimit)));
  values.push_back(Rules.Pin(Row, "PIN_COD_ONLINE"));
  values.push_back(Variant(std::string()));  // cardCount, filled per client in Prepare
  return values;
}

// Every record of a client carries the client's count of distinct cards.
void TdmAcceptanceReport4::Prepare() {
  // The base call comes first because the count needs the finished records.
  TdmAcceptanceReport::Prepare();
  if (ShowCardsCount != 1) return;
  // A set per client, since a card has one record per purse: card 7 with three purses and card 9
  // with one make four records but a count of 2.
  std::map<std::string, std::set<std::string>> cards;
  for (DS->First(); !DS->Eof(); DS->Next())
    cards[DS->FieldByName("client_key")->AsString()].insert(DS->FieldByName("GRAFNUM")->AsString());
  // A second pass, as a client's count is known only after its last record. cardCount is not part
  // of the index, so posting it does not move the record under the loop.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    DS->Edit();
    DS->FieldByName("cardCount")->SetAsString(TranslateAplText(rstr_PD_TotalProduce) + ": " +
                                              IntToStr(static_cast<int>(cards[DS->FieldByName("client_key")->AsString()].size())));
    DS->Post();
  }
  DS->First();
}

void TdmAcceptanceReport4::AfterBuild(TWorksheet& Sheet) {
  // G and H hold the two PIN codes. Both go when PINs are hidden; otherwise H alone goes unless
  // IsOnline is set.
  if (!Rules.PinView) TCardActRules::CollapseColumns(Sheet, {"G", "H"});
  else if (!IsOnline) TCardActRules::CollapseColumns(Sheet, {"H"});
}

// --- Act 5 -------------------------------------------------------------------------------------------

TdmAcceptanceReport5::TdmAcceptanceReport5(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TdmAcceptanceReport(5, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}

std::vector<Variant> TdmAcceptanceReport5::RowValues(TDataSet* Row) {
  std::vector<Variant> values = TdmAcceptanceReport::RowValues(Row);
  values[3] = LimitText(Row, true);
  values[6] = Row->FieldByName("CURRENT_DATE")->Value();
  values.push_back(Rules.Pin(Row, "PIN_COD"));
  values.push_back(Row->FieldByName("CLIENT_ID")->Value());
  return values;
}

void TdmAcceptanceReport5::BeforeBuild() {
  // Row 5 lies in the client header band A1:I6, so emptying C5 to I5 before the build leaves them
  // blank in the header of each act.
  if (!ClientNameInHeader)
    for (char column = 'C'; column <= 'I'; ++column) SetRangeValues(std::string(1, column) + "5", Variant::Null());
}

void TdmAcceptanceReport5::FormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                      int TemplateRow) {
  // Row 9 is the detail line of the template. The value in its first column decides the digits of
  // column 7 in the same output row.
  if (TemplateRow == 9 && Col == 1) FormatCostOrAmount(Sheet, Row, 7, Value);
}

void TdmAcceptanceReport5::AfterBuild(TWorksheet& Sheet) {
  if (!Rules.PinView) {
    TCardActRules::CollapseColumns(Sheet, {"H"});
    Sheet.Range("G1").EntireColumn().SetColumnWidth(34);
  }
  // Column A has done its work for FormatCell and is emptied once the build is complete.
  Sheet.Range("A:A").ClearContents();
}
