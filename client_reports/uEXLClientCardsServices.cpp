/*
 * Lists card servicings grouped by client, card, holder and service, and adds a total line per
 * service at the footers. ProcessItemData fills the flat dataset; ExlRepBeforeBuild sums it into
 * three totals sets and numbers the clients, cards and holders as they first appear. While the
 * sheet is built, ExlRepFormatCell notes the rows where footers land, and ExlRepAfterBuild inserts
 * the totals there. The steps are tied by position alone: the nth footer of a kind must belong to
 * the group numbered n, so the dataset order must match the report's grouping.
 */
#include "uEXLClientCardsServices.h"

#include <map>
#include <tuple>

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Template rows of the footers where the service totals of a group go (column D).
constexpr int HolderTotalsRow = 22, CardTotalsRow = 26, ClientTotalsRow = 30;
constexpr int ColD = 4;
}  // namespace

TdmEXLClientCardsServices::TdmEXLClientCardsServices(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENT_CARDS_SERVICES = new TOraStoredProc(this);
  ospGET_CLIENT_CARDS_SERVICES->SetName("ospGET_CLIENT_CARDS_SERVICES");
  ospGET_CLIENT_CARDS_SERVICES->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_CARDS_SERVICES");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "WHO", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 4000);
  AddField(this, DS, "clientContract", ftString, 255);
  AddField(this, DS, "GRAFNUM", ftString, 50);
  AddField(this, DS, "DERJATEL", ftString, 50);
  AddField(this, DS, "ID_SERVICE", ftInteger);
  AddField(this, DS, "SERVICE", ftString, 40);
  AddField(this, DS, "DATEOF", ftDateTime);
  AddField(this, DS, "ID_POS", ftInteger);
  AddField(this, DS, "POS_NAME", ftString, 50);
  AddField(this, DS, "AMOUNT", ftFloat);

  // A size of 0 makes an integer field, any other size a string of that width. AMOUNT is added
  // last, and the AppendRecord calls in ExlRepBeforeBuild must list their values in exactly this
  // field order.
  auto totals = [this](const char* Name, std::initializer_list<std::pair<const char*, int>> Keys) {
    auto* set = new TClientDataSet(this);
    set->SetName(Name);
    for (auto [field, size] : Keys) AddField(this, set, field, size ? ftString : ftInteger, size);
    AddField(this, set, "AMOUNT", ftFloat);
    return set;
  };
  DS_CLIENT_TOTAL = totals("DS_CLIENT_TOTAL",
                           {{"CLIENT_ID_IN_LIST", 0}, {"CLIENT_NAME", 4000}, {"ID_USLUGI", 0}, {"SERVICE_NAME", 40}});
  DS_CARD_TOTAL = totals("DS_CARD_TOTAL", {{"CARD_ID_IN_LIST", 0},
                                           {"CLIENT_ID_IN_LIST", 0},
                                           {"ID_CLIENT", 0},
                                           {"CARD_GRAF", 50},
                                           {"ID_USLUGI", 0},
                                           {"SERVICE_NAME", 40}});
  // The holder is kept as wide as the card's holder, so that every holder
  // finds its totals row again.
  DS_HOLDERS_TOTAL = totals("DS_HOLDERS_TOTAL", {{"HOLDER_ID_IN_LIST", 0},
                                                 {"HOLDER", 50},
                                                 {"CARD_ID_IN_LIST", 0},
                                                 {"CLIENT_ID_IN_LIST", 0},
                                                 {"ID_CLIENT", 0},
                                                 {"CARD_GRAF", 50},
                                                 {"ID_USLUGI", 0},
                                                 {"SERVICE_NAME", 40}});

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:F6");
  AddGroup(ExlRep, 1, "A7:F8", "ID", "A28:F30");
  AddGroup(ExlRep, 2, "A9:F10", "GRAFNUM", "A24:F27");
  AddGroup(ExlRep, 3, "A12:F13", "DERJATEL", "A20:F23");
  AddGroup(ExlRep, 4, "A16:F16", "ID_SERVICE");
  // This band reaches one column further than the others: G carries the value by which
  // ExlRepFormatCell chooses the format of the amount in E, and it is cleared after the build.
  ExlRep->Bands().Add(xlrbtMasterData, "A18:G18");
  ExlRep->Bands().Add(xlrbtSummary, "A32:F42");
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
}

void TdmEXLClientCardsServices::AfterCreate() {
  // Each index ends in ID_USLUGI and the sets are later read in index order, so the lines at one
  // footer go by ascending service number. The holders' index can do without the holder, because
  // ExlRepAfterBuild separates holders by its map key and keeps the service order within each.
  DS_CLIENT_TOTAL->SetIndexFieldNames("CLIENT_ID_IN_LIST;ID_USLUGI");
  DS_CARD_TOTAL->SetIndexFieldNames("CARD_ID_IN_LIST;ID_USLUGI");
  DS_HOLDERS_TOTAL->SetIndexFieldNames("CARD_ID_IN_LIST;ID_USLUGI");
  for (TClientDataSet* set : {DS_CLIENT_TOTAL, DS_CARD_TOTAL, DS_HOLDERS_TOTAL}) set->CreateDataSet();
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("ClientCardsServices");
  // ExlRepFormatCell tells the footers apart by these pointers. The levels are those given to
  // AddGroup in the constructor: 1 client, 2 card, 3 holder.
  HolderFooterBand = FindBand(GetGroupFooterName(3));
  CardFooterBand = FindBand(GetGroupFooterName(2));
  ClientFooterBand = FindBand(GetGroupFooterName(1));
  // The build only adds to these lists and counters, so they must be empty when it starts;
  // otherwise the nth footer row would no longer belong to the group numbered n.
  HolderFooterRows.clear();
  CardFooterRows.clear();
  ClientFooterRows.clear();
  ClientCount = CardCount = HolderCount = 0;
}

void TdmEXLClientCardsServices::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 10, 11});
}

void TdmEXLClientCardsServices::Prepare() {
  SummarySet.set(0);
  SummarySet.set(6);
  SummarySet.set(8);
  TEXLBaseAmountRep::Prepare();
  // Without contracts the client header shrinks from rows 7 and 8 to row 7 alone; ProcessItemData
  // then leaves clientContract empty as well.
  if (!ShowContract)
    if (TEXLReportBand* header = ExlRep->Bands().Find("GroupHeader1")) header->SetRange("A7:F7");
}

void TdmEXLClientCardsServices::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The same flag decides in ExlRepBeforeBuild whether the holder group stays in the report, so it
  // must not change between the query and the build.
  ospGET_CLIENT_CARDS_SERVICES->ParamByName("P_USE_HOLDER_HISTORY")->SetAsFloat(UseHolderHistory ? 1 : 0);
}

void TdmEXLClientCardsServices::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CLIENT_CARDS_SERVICES;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("WHO")->SetAsInteger(Item->Keys[2].AsInteger());
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("clientContract")->SetAsString(ShowContract ? VarToStr(Item->Keys[5]) : std::string());
    DS->FieldByName("GRAFNUM")->SetAsString(Text(cursor, "GRAFNUM"));
    // A holder made of blanks only is stored as empty, so such records share one holder group
    // whatever the number of blanks.
    DS->FieldByName("DERJATEL")
        ->SetAsString(Trim(Text(cursor, "DERJATEL")).empty() ? std::string() : Text(cursor, "DERJATEL"));
    DS->FieldByName("ID_SERVICE")->SetAsInteger(static_cast<int>(Num(cursor, "ID_USLUGI")));
    DS->FieldByName("SERVICE")->SetAsString(Text(cursor, "SERVICE_NAME"));
    // The moment as the report shows it.
    if (!cursor->FieldByName("DATEOF")->IsNull()) {
      // The moment goes through its text and back, which drops what DateTimeFormat does not show:
      // under a format without seconds 10:15:42 becomes 10:15:00. If the text cannot be read back,
      // the full moment is kept; a null date leaves the field unset.
      TDateTime moment = cursor->FieldByName("DATEOF")->AsDateTime();
      TDateTime shown;
      if (TryStrToDateTime(FormatDateTime(DateTimeFormat, moment), shown)) moment = shown;
      DS->FieldByName("DATEOF")->SetAsDateTime(moment);
    }
    DS->FieldByName("ID_POS")->SetAsInteger(static_cast<int>(Num(cursor, "ID_TO")));
    DS->FieldByName("POS_NAME")->SetAsString(Text(cursor, "POS_NAME"));
    DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
    DS->Post();
  }
}

void TdmEXLClientCardsServices::ExlRepBeforeBuild(TEXLReport* Sender) {
  // Works on the current record, so it may be called only right after a Locate that found the line
  // to be increased.
  auto addTo = [](TClientDataSet* Set, double Amount) {
    Set->Edit();
    Set->FieldByName("AMOUNT")->SetAsFloat(Set->FieldByName("AMOUNT")->AsFloat() + Amount);
    Set->Post();
  };
  for (DS->First(); !DS->Eof(); DS->Next()) {
    // This joined key, such as "17,2", is what the CLIENT_NAME field of DS_CLIENT_TOTAL holds
    // instead of a name. It serves the lookups below and is not shown.
    const std::string key = DS->FieldByName("ID")->AsString() + "," + DS->FieldByName("WHO")->AsString();
    const Variant client(DS->FieldByName("ID")->AsInteger()), service(DS->FieldByName("ID_SERVICE")->AsInteger());
    const Variant card(DS->FieldByName("GRAFNUM")->AsString()), holder(DS->FieldByName("DERJATEL")->AsString());
    const std::string serviceName = DS->FieldByName("SERVICE")->AsString();
    const double amount = DS->FieldByName("AMOUNT")->AsFloat();

    // Say client "17,2" comes first with service 1 and 100: no line is found, ClientCount becomes
    // 1 and a line of 100 is added. Service 2 with 50 then finds the client but not the pair, so
    // the count stays 1 and a second line appears. Another 30 for service 1 raises the first line
    // to 130.
    if (DS_CLIENT_TOTAL->Locate("CLIENT_NAME;ID_USLUGI", VarArrayOf({Variant(key), service}))) {
      addTo(DS_CLIENT_TOTAL, amount);
    } else {
      if (!DS_CLIENT_TOTAL->Locate("CLIENT_NAME", Variant(key))) ++ClientCount;
      DS_CLIENT_TOTAL->AppendRecord(
          {Variant(ClientCount), Variant(key), service, Variant(serviceName), Variant(amount)});
    }
    if (DS_CARD_TOTAL->Locate("CARD_GRAF;ID_CLIENT;ID_USLUGI", VarArrayOf({card, client, service}))) {
      addTo(DS_CARD_TOTAL, amount);
    } else {
      // A new line takes the current counter, not the number of the record found, so the records
      // of one client, card and holder must follow each other in DS.
      if (!DS_CARD_TOTAL->Locate("CARD_GRAF;ID_CLIENT", VarArrayOf({card, client}))) ++CardCount;
      DS_CARD_TOTAL->AppendRecord(
          {Variant(CardCount), Variant(ClientCount), client, card, service, Variant(serviceName), Variant(amount)});
    }
    // The holder is looked up within its card and client: one holder with two cards gets two
    // numbers, just as it gets two footers.
    if (DS_HOLDERS_TOTAL->Locate("HOLDER;CARD_GRAF;ID_CLIENT;ID_USLUGI", VarArrayOf({holder, card, client, service}))) {
      addTo(DS_HOLDERS_TOTAL, amount);
    } else {
      if (!DS_HOLDERS_TOTAL->Locate("HOLDER;CARD_GRAF;ID_CLIENT", VarArrayOf({holder, card, client}))) ++HolderCount;
      DS_HOLDERS_TOTAL->AppendRecord({Variant(HolderCount), holder, Variant(CardCount), Variant(ClientCount), client,
                                      card, service, Variant(serviceName), Variant(amount)});
    }
  }
  // The pass above leaves DS at its end, so it is put back on the first record for the build.
  DS->First();

  if (UseHolderHistory) {
    // The holder has its own group: the card header does not repeat it.
    ExlRep->TemplateSheet().Range("E9").SetFormulaR1C1("");
    Sender->Sheet().Range("E9").SetFormulaR1C1("");
  } else if (TEXLReportBand* header = Sender->Bands().Find("GroupHeader3")) {
    // Without the holder group no holder footers are built, HolderFooterRows stays empty and the
    // holder loop of ExlRepAfterBuild does nothing, although DS_HOLDERS_TOTAL has been filled.
    Sender->Bands().DeleteGroup(header);
  }
}

void TdmEXLClientCardsServices::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                                 int Row, int TemplateRow) {
  if (!Band) return;
  // The handler gets single cells, so testing one column notes each footer once, and the template
  // row picks one row of a footer several rows high, such as row 22 of A20:F23. The rows are kept
  // in the order of formatting, which makes index plus one the group's number.
  if (Col == ColD) {
    if (Band == HolderFooterBand && TemplateRow == HolderTotalsRow) HolderFooterRows.push_back(Row);
    if (Band == CardFooterBand && TemplateRow == CardTotalsRow) CardFooterRows.push_back(Row);
    if (Band == ClientFooterBand && TemplateRow == ClientTotalsRow) ClientFooterRows.push_back(Row);
  }
  if (Band->BandType() == xlrbtMasterData && Col == GetColumnNumber("G"))
    FormatByCurrency(*this, Sheet, Row, "E", "E", Value);
}

void TdmEXLClientCardsServices::InsertTotals(TXLRowInserts& Inserts, const std::vector<TTotalLine>& Lines,
                                             int FooterRow) {
  // Each line makes one insert request and one entry in FTotalLines, so request i and entry i
  // belong together; ExlRepAfterBuild relies on that when it writes the values. Three services at
  // footer 40 ask for row 40 three times.
  for (const TTotalLine& line : Lines) {
    Inserts.Add(FooterRow);
    FTotalLines.push_back(line);
  }
}

void TdmEXLClientCardsServices::ExlRepAfterBuild(TWorksheet& Sheet) {
  ClearColumn(Sheet, "G");
  // The totals of each client, card and holder, gathered by one pass over
  // every totals set in its index order (the order the lines are shown in).
  using TKey = std::tuple<int, int, int>;
  // Levels a set does not have are 0 in the key, which cannot clash with a real number because the
  // counters start at 1. Client 2 is {2,0,0}, its card 5 is {2,5,0} and holder 9 of that card is
  // {2,5,9}.
  auto gather = [](TClientDataSet* Totals, const char* Card, const char* Holder) {
    std::map<TKey, std::vector<TTotalLine>> lines;
    TField* client = Totals->FieldByName("CLIENT_ID_IN_LIST");
    TField* card = Card ? Totals->FieldByName(Card) : nullptr;
    TField* holder = Holder ? Totals->FieldByName(Holder) : nullptr;
    for (Totals->First(); !Totals->Eof(); Totals->Next())
      lines[{client->AsInteger(), card ? card->AsInteger() : 0, holder ? holder->AsInteger() : 0}].push_back(
          {Totals->FieldByName("SERVICE_NAME")->AsString(), Totals->FieldByName("AMOUNT")->AsFloat(),
           Totals->FieldByName("ID_USLUGI")->AsInteger() == 1});
    return lines;
  };
  const auto clientLines = gather(DS_CLIENT_TOTAL, nullptr, nullptr);
  const auto cardLines = gather(DS_CARD_TOTAL, "CARD_ID_IN_LIST", nullptr);
  const auto holderLines = gather(DS_HOLDERS_TOTAL, "CARD_ID_IN_LIST", "HOLDER_ID_IN_LIST");

  // The totals lines of every footer are gathered first and inserted by one
  // edit of the sheet: a long report is not moved once per line.
  TXLRowInserts inserts;
  FTotalLines.clear();
  // Cards and holders are numbered through the whole report, so the search goes on where the
  // previous group stopped. If client 1 has cards 1 and 2 and client 2 has card 3, the first round
  // finds {1,1,0} and {1,2,0}, misses {1,3,0} and leaves cardCursor at 2; the second round starts
  // there and finds {2,3,0}.
  size_t cardCursor = 0, holderCursor = 0;
  for (size_t c = 1; c <= ClientFooterRows.size(); ++c) {
    const int client = static_cast<int>(c);
    for (size_t j = cardCursor; j < CardFooterRows.size(); ++j) {
      const int card = static_cast<int>(j + 1);
      const auto cardTotals = cardLines.find({client, card, 0});
      if (cardTotals == cardLines.end()) {
        cardCursor = j;
        break;
      }
      cardCursor = j + 1;
      for (size_t k = holderCursor; k < HolderFooterRows.size(); ++k) {
        const auto holderTotals = holderLines.find({client, card, static_cast<int>(k + 1)});
        // A miss means that this footer belongs to a later card, so the index is kept for it and
        // the current card is finished.
        if (holderTotals == holderLines.end()) {
          holderCursor = k;
          break;
        }
        holderCursor = k + 1;
        InsertTotals(inserts, holderTotals->second, HolderFooterRows[k]);
      }
      // A card's lines are requested after those of its holders and before those of its client,
      // the order in which the footers stand on the sheet.
      InsertTotals(inserts, cardTotals->second, CardFooterRows[j]);
    }
    if (const auto clientTotals = clientLines.find({client, 0, 0}); clientTotals != clientLines.end())
      InsertTotals(inserts, clientTotals->second, ClientFooterRows[c - 1]);
  }
  inserts.Apply(Sheet);
  // The footer rows were noted before anything was inserted, so the final places are asked for
  // only after Apply: two lines inserted at row 10 push a footer from row 20 to row 22.
  for (int i = 0; i < inserts.Lines(); ++i) {
    const TTotalLine& line = FTotalLines[size_t(i)];
    const std::string r = IntToStr(inserts.Row(i));
    Sheet.Range("D" + r).SetValue(TXLValue(line.Service));
    Sheet.Range("E" + r).SetValue(TXLValue(line.Amount));
    SetNumberFormat("D" + r + ":E" + r, "", line.Main ? 3 : 1);
  }
  FTotalLines.clear();
}
