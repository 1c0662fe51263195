/*
 * Builds a sheet of single card transactions from a template, nested by card group, card, holder
 * and point of sale or service. SetSortOrder picks the template, the innermost group and the
 * procedure's sort order, and CountItem then fills DS card by card. Before the build,
 * exlrptMainBeforeBuild adds DS up by service per card, per group and for the report, and
 * stretches the footers to the largest number of services found. The cell handlers feed the card
 * and group totals into those footers line by line, and DoAfterBuild writes the report's totals
 * last.
 */
#include "EXLCardTrnReport.h"

#include "LangPack.h"

namespace {

constexpr int ColA = 1, ColJ = 10, ColN = 14, ColP = 16;
constexpr int LastCol = 15;  // O: the footers' lines are copied over A to O

}  // namespace

// Returns the length of the longest stretch of neighbouring records with the same Field value, or
// 0 for an empty set. The values 5, 5, 7, 7, 7, 5 give 3. Equal values that are apart count as
// separate runs, so the set must be ordered by Field to get the largest group. The data set is
// left at its end.
int LongestRun(TDataSet* DataSet, const std::string& Field) {
  int longest = 0, run = 0;
  std::string last;
  bool first = true;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    const std::string value = DataSet->FieldByName(Field)->AsString();
    run = (!first && value == last) ? run + 1 : 1;
    longest = std::max(longest, run);
    last = value;
    first = false;
  }
  return longest;
}

TEXLCardTrnReportDM::TEXLCardTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The order must match the value list in CountItem, which appends by position.
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "POS_FULL_NAME", ftString, 130);
  AddField(DS, "SERVICE_NAME", ftString, 40)->Required = true;
  AddField(DS, "OPERATION", ftString, 40);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "GROUP_ID", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 500);
  AddField(DS, "POS_address", ftString, 100);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "sel", ftInteger);
  ospGetCardTrn = NewCardProc("ospGetCardTrn", "CARDS_PACK.GET_CARD_TRN");

  // The field order matters as well as the names: exlrptMainSetCellValue reads the card and group
  // tables by position, with the key at 0, the service id at 1, the service name at 2 and the four
  // sums at 3 to 6. DS_2 has no key field, so its positions are one lower.
  auto totals = [this](const char* Name, const char* Key, TFieldType KeyType, int KeySize, TFieldType ServiceType,
                       const char* Service, int ServiceSize, const char* Discount) {
    auto* d = new TClientDataSet(this);
    d->SetName(Name);
    if (Key) AddField(d, Key, KeyType, KeySize);
    AddField(d, "ID_SERVICE", ServiceType);
    AddField(d, Service, ftString, ServiceSize);
    for (const char* f : {"AMOUNT", "BEFORE_SUMPRICE", Discount, "AFTER_SUMPRICE"}) AddField(d, f, ftFloat);
    return d;
  };
  DS_CARD = totals("DS_CARD", "GRAFNUM", ftString, 255, ftFloat, "SERVICE_NAME", 40, "AFTER_DISCOUNT");
  DS_CardGroup = totals("DS_CardGroup", "GROUP_ID", ftFloat, 0, ftInteger, "SERVICE", 53, "DISCONT");
  DS_2 = totals("DS_2", nullptr, ftString, 0, ftInteger, "SERVICE", 53, "DISCONT");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // Ties a group's footer to its header on the same level N.
  auto group = [this](int N, const char* Header, const char* Key, const char* Footer) {
    TEXLReportBand& h = exlrptMain->Bands().Add(xlrbtGroupHeader, Header, N);
    h.KeyField = Key;
    h.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, Footer, N));
  };
  exlrptMain->Bands().Add(xlrbtTitle, "A1:P7");
  // The levels nest from the outside in, so the footers lie in reverse order in the template:
  // level 4 closes at row 15, level 1 at rows 21 to 24. The footer row numbers come back in the
  // two build handlers.
  group(1, "A8:P8", "GROUP_ID", "A21:P24");
  group(2, "A9:P9", "GRAFNUM", "A17:P20");
  group(3, "A10:P10", "OWNER", "A16:P16");
  group(4, "A11:P11", "Pos_Full_Name", "A15:P15");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:P13");
  exlrptMain->Bands().Add(xlrbtSummary, "A25:P38");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    exlrptMainSetCellValue(b, t, o, c, v);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCardTrnReportDM::DataModuleCreate() {
  TEXLBaseCardReportDM::DataModuleCreate();
  DoAutoFitColumn = true;
  AutoFitColumn = "H";
}

void TEXLCardTrnReportDM::AfterCreate() {
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  DS_CardGroup->CreateDataSet();
  // The key comes first in this index and the next one, because LongestRun needs equal keys side
  // by side and SetRange restricts on the leading index field.
  DS_CardGroup->SetIndexFieldNames("GROUP_ID;ID_SERVICE");
  DS_CARD->CreateDataSet();
  DS_CARD->SetIndexFieldNames("GRAFNUM;ID_SERVICE");
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardTrn_Pos");
}

void TEXLCardTrnReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  // Added to the groups from the base call, which therefore comes first.
  SetResGroups(ResGroups + TCaptionGroups{3, 4, 8, 9, 10, 11});
}

// Has to be called before the data is read and the sheet built: SortField goes to the procedure in
// CountItem and also tells exlrptMainBeforeBuild which columns the chosen template uses. An order
// other than 0, 1 or 2 throws, with SortField already emptied.
void TEXLCardTrnReportDM::SetSortOrder(int Order) {
  SortOrder = Order;
  SortField.clear();
  TEXLReportBand* band = FindBand("GroupHeader4");
  switch (Order) {
    case 0:
      // The band can be absent, as order 2 deletes this group.
      if (band) band->KeyField = "Pos_Full_Name";
      SortField = "POS";
      exlrptMain->SetTemplSheet("CardTrn_Pos");
      break;
    case 1:
      if (band) band->KeyField = "Service_Name";
      SortField = "SERVICE";
      exlrptMain->SetTemplSheet("CardTrn_Service");
      break;
    case 2:
      // By date there is no innermost group, so its header and footer go.
      DeleteGroup("GroupHeader4");
      SortField = "DATE";
      exlrptMain->SetTemplSheet("CardTrn_DT");
      break;
    default:
      throw Exception(Format(ClassName() + ".SetSortOrder:\r" + TranslateAplText(rstr_err_of_sorting) + "= %d", {Order}));
  }
}

void TEXLCardTrnReportDM::Prepare() {
  SummarySet.set(0).set(1).set(11);
  // Flag 18 is set only for transaction type 0. Like the others it has to be in place before the
  // base prepares.
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseCardReportDM::Prepare();
}

void TEXLCardTrnReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  // These parameters go in between OpenCardProc and Open, so that the query runs with them.
  p->ParamByName("PSORT")->SetAsString(SortField);
  p->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
  p->ParamByName("P_IS_HOLDER_HISTORY")->SetAsInteger(HolderHistory ? 1 : 0);
  p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // With HolderHistory the holder comes from the transaction and can change within one card;
    // otherwise the card's own holder is repeated on each line. An unwanted address is replaced by
    // an empty string, since leaving the value out would shift the ones after it.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()),
                      HolderHistory ? value("CARD_HOLDER") : Item->Keys[1], value("DATEOF"), value("POS_FULL_NAME"),
                      value("SERVICE_NAME"), value("OPERATION"), value("AMOUNT"), value("BEFORE_PRICE"),
                      value("BEFORE_SUMPRICE"), value("AFTER_PRICE"), value("AFTER_DISCOUNT"),
                      value("AFTER_SUMPRICE"), Item->Keys[2], Item->Keys[3],
                      ShowPOSAddress ? value("POS_ADDRESS") : Variant(""), value("ID_SERVICE"), value("SEL")});
  }
}

// Adds the current DS record's four sums to the totals' record of Key, or
// appends one.
void TEXLCardTrnReportDM::AddTotals(TClientDataSet* Totals, const std::string& KeyFields, const Variant& Key,
                                    bool CardTotals) {
  // The discount is always read from AFTER_DISCOUNT of DS, but the group and report tables store
  // it as DISCONT.
  const char* discount = CardTotals ? "AFTER_DISCOUNT" : "DISCONT";
  const double amount = DS->FieldByName("AMOUNT")->AsFloat(), before = DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
               off = DS->FieldByName("AFTER_DISCOUNT")->AsFloat(), after = DS->FieldByName("AFTER_SUMPRICE")->AsFloat();
  if (Totals->Locate(KeyFields, Key)) {
    Totals->Edit();
    Totals->FieldByName("AMOUNT")->SetAsFloat(Totals->FieldByName("AMOUNT")->AsFloat() + amount);
    Totals->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(Totals->FieldByName("BEFORE_SUMPRICE")->AsFloat() + before);
    Totals->FieldByName(discount)->SetAsFloat(Totals->FieldByName(discount)->AsFloat() + off);
    Totals->FieldByName("AFTER_SUMPRICE")->SetAsFloat(Totals->FieldByName("AFTER_SUMPRICE")->AsFloat() + after);
    Totals->Post();
    return;
  }
  Totals->Append();
  // A compound key means that the table starts with its card or group field, which takes the key's
  // first part. DS_2 is called with a plain service id, and its field 0 is the service id itself.
  if (Key.IsArray()) Totals->Fields().Fields(0)->SetValue(Key[0]);
  Totals->FieldByName("ID_SERVICE")->SetValue(DS->FieldByName("ID_SERVICE")->Value());
  Totals->FieldByName(CardTotals ? "SERVICE_NAME" : "SERVICE")->SetValue(DS->FieldByName("SERVICE_NAME")->Value());
  Totals->FieldByName("AMOUNT")->SetAsFloat(amount);
  Totals->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(before);
  Totals->FieldByName(discount)->SetAsFloat(off);
  Totals->FieldByName("AFTER_SUMPRICE")->SetAsFloat(after);
  Totals->Post();
}

// N copies of the template line at Row, the band and the bands below it
// moved down by N.
void TEXLCardTrnReportDM::ExpandFooterRows(int N, int Row, TEXLReportBand* Band) {
  if (N <= 0 || !Band) return;
  TWorksheet& sheet = exlrptMain->TemplateSheet();
  for (int i = 0; i < N; ++i) {
    // The model line moves down to Row + 1 and is copied up into the new blank line, so each pass
    // can work at the same Row.
    TXLRange(sheet, TXLArea{Row, 1, Row, 1}).EntireRow().Insert();
    TXLRange(sheet, TXLArea{Row + 1, 1, Row + 1, LastCol}).Copy(TXLRange(sheet, TXLArea{Row, 1, Row, LastCol}));
  }
  // The old last row decides which bands lie below, so it is read before the loop changes Band's
  // range. With N = 2 the card footer goes from rows 17-20 to 17-22, the group footer from 21-24
  // to 23-26 and the summary from 25-38 to 27-40.
  const TXLArea area = Band->Area();
  for (const auto& b : exlrptMain->Bands()) {
    const TXLArea a = b->Area();
    if (b.get() == Band)
      b->SetRange(AreaAddress({a.Row1, 1, a.Row2 + N, LastCol}));
    else if (a.Row1 > area.Row2)
      b->SetRange(AreaAddress({a.Row1 + N, 1, a.Row2 + N, LastCol}));
  }
  // Taken from the summary's present place, so it holds after one or two expansions. The
  // unstretched summary starts at row 25, which gives row 27; moved down by 2 it gives 29.
  const int r = GetBandByType(xlrbtSummary, 1)->Area().Row1 + 2;
  SummaryTotalRange = "J" + IntToStr(r) + ":N" + IntToStr(r);
}

void TEXLCardTrnReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // These are the template's original rows, so the formats are set before any line is inserted.
  SetNumberFormat("K13;M13;N13;K15:K17;M15:N17;L18:N18;L23:N23;L27:N27", "", 3);
  SetNumberFormat("J13;L13", "", 2);
  if (!DivideByCardGroups) DeleteGroup("GroupHeader1");
  // The template sorted by date has these columns one place further left: F instead of G here, E
  // instead of F for the address. With the holders listed per transaction, the card header's
  // holder cell is emptied; without them, the holder group is dropped.
  if (HolderHistory)
    SetRangeValues(SortField == "DATE" ? "F9:F9" : "G9:G9", Variant::Null());
  else
    DeleteGroup("GroupHeader3");
  if (!ShowPOSAddress) exlrptMain->Sheet().Range(SortField == "DATE" ? "E:E" : "F:F").SetColumnWidth(0);
  MaxGroupServices = 0;
  MaxCardServices = 0;
  SummaryTotalRange = "J27:N27";
  HiddenRows.clear();
  if (TotalsByServices) {
    for (DS->First(); !DS->Eof(); DS->Next()) {
      // The card number is turned into text the same way as in exlrptMainSetCellValue, or the
      // footer's range would not find the records stored here.
      AddTotals(DS_CARD, "GRAFNUM;ID_SERVICE",
                VarArrayOf({Variant(GraphicNumberText(DS->FieldByName("GRAFNUM")->Value())),
                            DS->FieldByName("ID_SERVICE")->Value()}),
                true);
      AddTotals(DS_2, "ID_SERVICE", DS->FieldByName("ID_SERVICE")->Value(), false);
      if (DivideByCardGroups)
        AddTotals(DS_CardGroup, "GROUP_ID;ID_SERVICE",
                  VarArrayOf({DS->FieldByName("GROUP_ID")->Value(), DS->FieldByName("ID_SERVICE")->Value()}), false);
    }
    DS->First();
    // The template has one service line per card, two rows below the footer's first. If the
    // busiest card has 3 services, 2 lines are inserted at row 19, and service lines then take
    // rows 19 to 21.
    MaxCardServices = LongestRun(DS_CARD, "GRAFNUM");
    TEXLReportBand* cardFooter = FindBand("GroupFooter2 - GH2");
    ExpandFooterRows(MaxCardServices - 1, cardFooter->Area().Row1 + 2, cardFooter);
    DS_2->First();
    if (DivideByCardGroups) {
      MaxGroupServices = LongestRun(DS_CardGroup, "GROUP_ID");
      // The card expansion has already moved this footer, so its row is read from the band and not
      // assumed.
      TEXLReportBand* groupFooter = FindBand("GroupFooter1 - GH1");
      ExpandFooterRows(MaxGroupServices - 1, groupFooter->Area().Row1 + 2, groupFooter);
    }
  } else {
    // The footers' service lines are flattened instead of deleted, which leaves the row numbers of
    // the bands as they are. The second deletion of row 26 takes what was row 27.
    if (DivideByCardGroups) exlrptMain->TemplateSheet().Range("A22:A23").EntireRow().SetRowHeight(0);
    exlrptMain->TemplateSheet().Range("A18:A19").EntireRow().SetRowHeight(0);
    DeleteRow(26);
    DeleteRow(26);
  }
}

// Hides an unused footer line at once and remembers it, so that exlrptMainFormatCell can repeat
// the zero height.
void TEXLCardTrnReportDM::Hide(int OutputRow) {
  HiddenRows.insert(OutputRow);
  exlrptMain->Sheet().Range("A" + IntToStr(OutputRow)).EntireRow().SetRowHeight(0);
}

void TEXLCardTrnReportDM::exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                                 Variant& Value) {
  if (!TotalsByServices) return;
  // The report's line of totals keeps its cell templates for OutTotalDataSet.
  if (Band->BandType() == xlrbtSummary && TemplateRow == ParseArea(SummaryTotalRange).Row1 && Col >= ColJ &&
      Col <= ColN) {
    Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
    return;
  }
  // One footer's service lines from its total table, restricted on its index
  // to the card or group; the lines beyond its services are hidden.
  auto lines = [&](TClientDataSet* Totals, int Open, int First, int Max, const Variant& Key) {
    // Column J of the footer's first line opens the range for the card or group of DS's current
    // record; the service lines below count on it.
    if (Col == ColJ && TemplateRow == Open) {
      Totals->SetRange({Key}, {Key});
      Totals->First();
      return;
    }
    // A Max of 0 makes the last row smaller than First, so no line is treated as a service line.
    if (TemplateRow < First || TemplateRow > First + Max - 1) return;
    // Counts the records inside the range. With Max = 3 and a card of 2 services, rows 19 and 20
    // are filled and row 21 is hidden.
    const int count = Totals->RecordCount();
    if (TemplateRow - First + 1 <= count) {
      if (Col >= ColJ && Col <= ColN && !Totals->Eof()) {
        // Columns J to N map to fields 2 to 6: J (10) gives the service name, K (11) the amount
        // and N (14) the sum after discount.
        Value = Totals->Fields().Fields(Col - 8)->Value();
        if (Col == 11) FLineFormat = VarToStr(Totals->FieldByName("ID_SERVICE")->Value()) == "1" ? 3 : 1;
        // The record is used up only after column N; moving on earlier would spread two services
        // over one line.
        if (Col == ColN) Totals->Next();
      }
    } else if (Col == ColJ) {
      Hide(OutputRow);
    }
  };
  lines(DS_CARD, 17, 19, MaxCardServices, Variant(GraphicNumberText(DS->FieldByName("GRAFNUM")->Value())));
  // The group footer's rows depend on how far the card footer was stretched. With MaxCardServices
  // = 3 it opens at row 23 and its service lines start at row 25; with 1 they are the template's
  // own rows 21 and 23.
  if (DivideByCardGroups)
    lines(DS_CardGroup, MaxCardServices + 20, MaxCardServices + 22, MaxGroupServices,
          DS->FieldByName("GROUP_ID")->Value());
}

void TEXLCardTrnReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                               int Row, int) {
  if (Col == ColA && HiddenRows.count(Row)) Sheet.Range("A" + IntToStr(Row)).EntireRow().SetRowHeight(0);
  // The quantity of a footer's service line: cost digits for the main service.
  if (Col == 11 && FLineFormat) {
    // The pending format is cleared once used, so that the next line's column K does not inherit
    // it.
    FormatOutputCell(Sheet, Row, 11, FLineFormat);
    FLineFormat = 0;
  }
  const bool marked = Band->BandType() == xlrbtMasterData || Band->DisplayName() == "GroupFooter1 - GH1" ||
                      Band->DisplayName() == "GroupFooter2 - GH2";
  // Column P comes last and its value decides the format of column I (9) in the same row.
  if (marked && Col == ColP) FormatCostOrAmount(Sheet, Row, 9, Value);
}

void TEXLCardTrnReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column P only steered the formatting, so it is emptied once all lines are written.
  Sheet.Range("P:P").ClearContents();
  // The footers' totals show every card and group again.
  DS_CARD->CancelRange();
  DS_CardGroup->CancelRange();
  if (TotalsByServices) {
    const TXLArea area = ParseArea(SummaryTotalRange);
    // Converts the template row of the totals line into its row in the finished sheet, which
    // depends on the number of lines above it.
    const int r = GetRowInReport(area.Row1, GetBandByType(xlrbtSummary, 1));
    OutTotalDataSet(DS_2, "J" + IntToStr(r) + ":N" + IntToStr(r), false);
  }
}
