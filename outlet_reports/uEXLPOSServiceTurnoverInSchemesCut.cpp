/*
 * Reports turnover by outlet, terminal, service, currency and servicing scheme, with a totals
 * block for the whole report below. CountItem copies each outlet's procedure rows into DS. Before
 * the build CountTotals adds these up across outlets in DS_2, collects subtotal lines in DS_3 and
 * merges them into DS_2. During the build the block's template row keeps its tags, and
 * DoAfterBuild fills it from DS_2 before deleting the columns the options exclude. SchemaDetail
 * and IsNeedCurr decide how rows are combined, so they must be set before the totals are counted.
 */
#include "uEXLPOSServiceTurnoverInSchemesCut.h"

#include <map>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The template row of the totals block and the rows whose column A flags
// the main service.
constexpr int TotalsBlockRow = 32;
// Rows 16 and 18 are the detail row without and with SchemaDetail; 20, 22 and 24 are the footers
// of the scheme type, currency and service groups.
constexpr int FlaggedRows[] = {16, 18, 20, 22, 24};

// Null reads as 0, so rows with no id and rows with id 0 fall into the same combination.
int IntOf(TDataSet* DataSet, const char* Name) {
  const Variant v = DataSet->FieldByName(Name)->Value();
  return v.IsEmptyOrNull() ? 0 : v.AsInteger();
}

}  // namespace

TdmPOSServiceTurnoverInSchemesCut::TdmPOSServiceTurnoverInSchemesCut(TComponent* AOwner, TOraSession* ASession,
                                                                     const std::string& ASchema, TDataSet* ADataSet,
                                                                     int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_SERVICE_TURN_SCHEMES_CUT = new TOraStoredProc(this);
  ospGET_SERVICE_TURN_SCHEMES_CUT->SetName("ospGET_SERVICE_TURN_SCHEMES_CUT");
  ospGET_SERVICE_TURN_SCHEMES_CUT->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_SERVICE_TURN_SCHEMES_CUT");

  // CountItem appends its values by position, so this order of fields and the order of the values
  // there must change together.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS", "TERMINAL"}) AddField(DS, name, ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  AddField(DS, "AMOUNT", ftFloat);
  AddField(DS, "SCHEME_TYPE", ftString, 20);
  AddField(DS, "SCHEME_NAME", ftString, 20);
  AddField(DS, "SERV_UNIT_DIMENSION", ftString, 5);
  AddField(DS, "SCHEME_TYPE_ID", ftInteger);
  AddField(DS, "ID_CURRENCY", ftInteger);
  AddField(DS, "CURRENCY", ftString, 100);
  for (const char* name : {"SUMPRICE", "PRICE", "BEFORE_SUMPRICE", "DISCONT"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 120);
  AddField(DS, "SCHEME_ID", ftInteger);

  // The captions of the subtotal lines ("Итого по ...") outgrow the names,
  // so the block's texts are wider than the detail's.
  auto totalsFields = [this](TClientDataSet* Set) {
    // These 13 fields come first and in the same order in DS_2 and DS_3, because CountTotals
    // copies the subtotal lines by field index 0 to 12. A new common field needs that count
    // raised; a field of one set only belongs after them.
    AddField(Set, "ID_SERVICE", ftInteger);
    AddField(Set, "SERVICE", ftString, 50);
    AddField(Set, "SERVICE_NAME", ftString, 120);
    AddField(Set, "AMOUNT", ftFloat);
    AddField(Set, "SCHEME_TYPE_ID", ftInteger);
    AddField(Set, "SCHEME_TYPE", ftString, 60);
    AddField(Set, "SCHEME_NAME", ftString, 60);
    AddField(Set, "BAND_LEVEL", ftInteger);
    AddField(Set, "ID_CURRENCY", ftInteger);
    AddField(Set, "CURRENCY", ftString, 120);
    AddField(Set, "check", ftInteger);
    AddField(Set, "SUMPRICE", ftFloat);
    AddField(Set, "BEFORE_SUMPRICE", ftFloat);
  };
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  totalsFields(DS_2);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS", "SCHEME_ID"}) AddField(DS_2, name, ftInteger);
  // BAND_LEVEL comes last in the key, so that within one service, currency and scheme type the
  // subtotals, levels 4 to 7, follow the combinations, whose levels go up to 3.
  DS_2->IndexDefs().Add("DS_2Index1", "ID_SERVICE;ID_CURRENCY;SCHEME_TYPE_ID;BAND_LEVEL");
  DS_2->IndexDefs().Add("DS_2Index2", "ID_SERVICE;SCHEME_TYPE_ID;BAND_LEVEL");
  DS_3 = new TClientDataSet(this);
  DS_3->SetName("DS_3");
  totalsFields(DS_3);
  AddField(DS_3, "SCHEME_ID", ftInteger);
  DS_3->IndexDefs().Add("DS_2Index1", "ID_SERVICE;ID_CURRENCY;SCHEME_TYPE_ID;BAND_LEVEL");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N7");
  // The groups nest from outlet through terminal, service and currency to scheme type, so the
  // header rows run down the template while the footer rows run back up from 28 to 20.
  AddGroup(1, "A8:N9", "POS_NAME", "A28:N28");
  AddGroup(2, "A11:N11", "TERMINAL", "A26:N26");
  AddGroup(3, "A13:N13", "ID_SERVICE", "A24:N24");
  AddGroup(4, "A15:N15", "ID_CURRENCY", "A22:N22");
  AddGroup(5, "A17:N17", "SCHEME_TYPE", "A20:N20");
  // Row 16 lies outside the scheme type group of rows 17 to 20. With SchemaDetail
  // exlrptMainBeforeBuild moves this band to row 18, inside that group.
  exlrptMain->Bands().Add(xlrbtMasterData, "A16:N16");
  exlrptMain->Bands().Add(xlrbtSummary, "A30:N40");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    DoSetCellValue(b, t, o, c, v);
  };
}

void TdmPOSServiceTurnoverInSchemesCut::AfterCreate() {
  // Both sets live in memory and must be created before CountTotals can empty, search or fill
  // them.
  DS_2->CreateDataSet();
  DS_2->SetIndexName("DS_2Index1");
  DS_3->CreateDataSet();
  DS_3->SetIndexName("DS_2Index1");
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("ServTurnSchemesCut");
}

void TdmPOSServiceTurnoverInSchemesCut::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TdmPOSServiceTurnoverInSchemesCut::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospGET_SERVICE_TURN_SCHEMES_CUT;
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
  proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  if (!ByGroup) proc->ParamByName("P_POS_NAME")->SetAsString(VarToStr(Item->Keys[3]));
  proc->ParamByName("P_SCHEMA_DETAIL")->SetAsFloat(SchemaDetail ? 1 : 0);
  proc->ParamByName("P_ISNEED_CURR")->SetAsFloat(IsNeedCurr ? 1 : 0);
  proc->ParamByName("P_PRICE_SEPARATE")->SetAsFloat(PriceSeparate ? 1 : 0);
  proc->ParamByName("P_TERM_PRICE")->SetAsFloat(TermPrice ? 1 : 0);
  proc->Open();
  // An outlet without turnover leaves before ItemNo is raised, so it adds no rows and uses up no
  // number.
  if (proc->IsEmpty()) {
    proc->Close();
    return;
  }
  ++ItemNo;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    auto text = [proc](const char* name) { return proc->FieldByName(name)->AsString(); };
    auto number = [proc](const char* name) { return proc->FieldByName(name)->Value(); };
    // POS_NAME is the key of the outer group. The ids in front keep outlets of the same name
    // apart, as in "[5,0,12] name".
    const std::string outlet = "[" + text("ID_EMITENT") + "," + text("ID_FILIAL") + "," + text("ID_POS") + "] " +
                               text("POS_NAME");
    // Checked for emptiness below, so that a row without a currency gets an empty text instead of
    // a bare pair of brackets.
    const std::string currency = text("CURRENCY");
    DS->AppendRecord({ItemNo, number("ID_EMITENT"), number("ID_FILIAL"), number("ID_POS"), number("TERMINAL"), outlet,
                      number("ID_SERVICE"), text("SERVICE") + " (" + text("SERV_UNIT_DIMENSION") + ")",
                      proc->FieldByName("AMOUNT")->AsFloat(), text("SCHEME_TYPE"), text("SCHEME_NAME"),
                      text("SERV_UNIT_DIMENSION"), number("SCHEME_TYPE_ID"), number("ID_CURRENCY"),
                      currency.empty() ? std::string() : currency + " (" + text("CUR_UNIT_DIMENSION") + ")",
                      proc->FieldByName("SUMPRICE")->AsFloat(), proc->FieldByName("PRICE")->AsFloat(),
                      proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(), 0.0, std::string(), number("SCHEME_ID")});
    // Taken from the first row of service 1 that is met; later rows and outlets leave it as it is.
    if (proc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty()) MainItemName = text("SERVICE");
  }
  proc->Close();
}

// --- the totals block ----------------------------------------------------------------------------------

void TdmPOSServiceTurnoverInSchemesCut::CountTotals() {
  // Emptying both sets first keeps a repeated call from adding to the earlier totals.
  DS_2->EmptyDataSet();
  DS_3->EmptyDataSet();
  DS_2->SetIndexName("DS_2Index1");
  for (DS->First(); !DS->Eof(); DS->Next()) AddCombination();
  // Needs all combinations in place, since it closes a group when the key changes. Its lines go to
  // DS_3 because appending to DS_2 would move the cursor of the set being walked.
  CountSubtotals();
  for (DS_3->First(); !DS_3->Eof(); DS_3->Next()) {
    std::vector<Variant> values;
    for (int i = 0; i < 13; ++i) values.push_back(DS_3->Fields().Fields(i)->Value());
    DS_2->AppendRecord(values);
  }
  // Without the currency split every record has currency 0, and the index without that column
  // serves for the output.
  DS_2->SetIndexName(IsNeedCurr ? "DS_2Index1" : "DS_2Index2");
  DS_2->First();
}

// The record of the DS row's combination takes its numbers; a new one is
// marked by what makes it new and carries only the texts of its level.
void TdmPOSServiceTurnoverInSchemesCut::AddCombination() {
  const int service = IntOf(DS, "ID_SERVICE"), type = IntOf(DS, "SCHEME_TYPE_ID");
  const int currency = IsNeedCurr ? IntOf(DS, "ID_CURRENCY") : 0;
  const std::string scheme = SchemaDetail ? DS->FieldByName("SCHEME_NAME")->AsString() : std::string();
  const double amount = DS->FieldByName("AMOUNT")->AsFloat(), sum = DS->FieldByName("SUMPRICE")->AsFloat(),
               before = DS->FieldByName("BEFORE_SUMPRICE")->AsFloat();
  // The value 0 in check limits the search to combinations. The scheme name is part of the key
  // only with SchemaDetail; otherwise all schemes of a type are summed in one record.
  const bool found = SchemaDetail ? DS_2->Locate("ID_SERVICE;SCHEME_TYPE_ID;ID_CURRENCY;SCHEME_NAME;check",
                                                 VarArrayOf({service, type, currency, scheme, 0}))
                                  : DS_2->Locate("ID_SERVICE;SCHEME_TYPE_ID;ID_CURRENCY;check",
                                                 VarArrayOf({service, type, currency, 0}));
  if (found) {
    DS_2->Edit();
    DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + amount);
    DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() + sum);
    DS_2->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(DS_2->FieldByName("BEFORE_SUMPRICE")->AsFloat() + before);
    DS_2->Post();
    return;
  }
  // Each test includes the one before it. With both options on, (service 1, currency 1, type 2,
  // scheme A) opens the service at level 1, then (1, 1, 2, B) is a further scheme at level 3
  // without the type text, (1, 1, 3, A) a new type at level 3 with it, and (1, 2, 2, A) a new
  // currency at level 2.
  const bool knownService = DS_2->Locate("ID_SERVICE", service);
  const bool knownCurrency = knownService && DS_2->Locate("ID_SERVICE;ID_CURRENCY", VarArrayOf({service, currency}));
  const bool knownType =
      knownCurrency && DS_2->Locate("ID_SERVICE;ID_CURRENCY;SCHEME_TYPE_ID", VarArrayOf({service, currency, type}));

  const std::string serviceName = DS->FieldByName("SERVICE_NAME")->AsString();
  const std::string typeName = DS->FieldByName("SCHEME_TYPE")->AsString();
  const std::string currencyName = IsNeedCurr ? DS->FieldByName("CURRENCY")->AsString() : std::string();
  const int schemeId = SchemaDetail ? IntOf(DS, "SCHEME_ID") : 0;
  const std::string detailScheme = SchemaDetail ? scheme : std::string();

  // Null remains when neither option is on and the row only brings another scheme type of a known
  // service.
  Variant level = Variant::Null();
  std::string service1, service2, typeText = typeName, currencyText, schemeText = detailScheme;
  bool outlet = false;
  if (!knownService) {
    level = 1;
    service1 = service2 = serviceName;
    currencyText = currencyName;
    outlet = true;
  } else if (IsNeedCurr && !knownCurrency) {
    level = 2;
    service1 = serviceName;
    currencyText = currencyName;
  } else if (!IsNeedCurr && SchemaDetail && !knownType) {
    level = 2;
    service1 = serviceName;
  } else if (IsNeedCurr && !knownType) {
    level = 3;
  } else if (SchemaDetail) {
    level = 3;  // a further scheme within its (currency and) scheme type
    typeText.clear();
  } else {
    service1 = serviceName;  // neither option: a further scheme type of the service
    schemeText = DS->FieldByName("SCHEME_NAME")->AsString();
  }
  // Only the record that opens a service carries outlet ids, those of the DS row that created it;
  // the others get 0. The amounts are sums over all outlets in either case.
  DS_2->AppendRecord({service, service1, service2, amount, type, typeText, schemeText, level, currency, currencyText, 0,
                      sum, before, outlet ? DS->FieldByName("ID_EMITENT")->Value() : Variant(0),
                      outlet ? DS->FieldByName("ID_FILIAL")->Value() : Variant(0),
                      outlet ? DS->FieldByName("ID_POS")->Value() : Variant(0), schemeId});
}

// Subtotal lines in the order of service, currency, scheme type and level:
// a line closes each scheme type (with the scheme detail), each currency
// (with the currency split) and each service, with the fixed-price schemes'
// line before the service's when asked.
void TdmPOSServiceTurnoverInSchemesCut::CountSubtotals() {
  // Groups are closed when a key changes, so the walk needs this sort order whatever index was
  // active before.
  DS_2->SetIndexName("DS_2Index1");
  if (DS_2->IsEmpty()) return;
  // The names of the closed groups, from the detail rows: a group's first
  // record in this order need not be the one that carries its text.
  std::map<int, std::string> services, currencies, types;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    // emplace keeps the first text found for an id and ignores later ones.
    services.emplace(IntOf(DS, "ID_SERVICE"), DS->FieldByName("SERVICE_NAME")->AsString());
    currencies.emplace(IsNeedCurr ? IntOf(DS, "ID_CURRENCY") : 0,
                       IsNeedCurr ? DS->FieldByName("CURRENCY")->AsString() : std::string());
    types.emplace(IntOf(DS, "SCHEME_TYPE_ID"), DS->FieldByName("SCHEME_TYPE")->AsString());
  }
  const std::string totalBy = TranslateAplText(rrstrTotalBy) + " ";
  const std::string fp = TranslateAplText(rrstrOD19_FP);
  TSums serviceSums, currencySums, typeSums, fpSums;
  int service = 0, currency = 0, type = 0;

  // The closers read service, currency and type by reference. They must run before these variables
  // move on to the new row, or the line would carry the next group's ids and names.
  auto closeType = [&] {
    if (SchemaDetail)
      AppendTotalRow(service, currency, type, services[service], totalBy + types[type], typeSums, 4);
  };
  auto closeCurrency = [&] {
    if (IsNeedCurr)
      AppendTotalRow(service, currency, type, services[service], totalBy + currencies[currency], currencySums, 5);
  };
  // Written only with both options on and a quantity other than 0. Without SchemaDetail
  // AddCombination stores scheme id 0, which is no fixed-price scheme.
  auto closeFixedPrice = [&] {
    if (FPTotals && SchemaDetail && fpSums.Amount != 0)
      AppendTotalRow(service, currency, type, services[service], totalBy + fp, fpSums, 6);
  };
  auto closeService = [&] {
    AppendTotalRow(service, currency, type, services[service], totalBy + services[service], serviceSums, 7);
  };

  DS_2->First();
  // Starting from the first record's own keys keeps it from looking like a change of group, so it
  // is simply added to the zero sums.
  service = IntOf(DS_2, "ID_SERVICE");
  currency = IntOf(DS_2, "ID_CURRENCY");
  type = IntOf(DS_2, "SCHEME_TYPE_ID");
  for (; !DS_2->Eof(); DS_2->Next()) {
    if (IntOf(DS_2, "check") == 1) continue;
    const TSums row{DS_2->FieldByName("AMOUNT")->AsFloat(), DS_2->FieldByName("SUMPRICE")->AsFloat(),
                    DS_2->FieldByName("BEFORE_SUMPRICE")->AsFloat()};
    const bool fixedPrice = IsFixedPriceScheme(IntOf(DS_2, "SCHEME_ID"));
    const int rowService = IntOf(DS_2, "ID_SERVICE"), rowCurrency = IntOf(DS_2, "ID_CURRENCY"),
              rowType = IntOf(DS_2, "SCHEME_TYPE_ID");
    // A new service ends all inner groups too, so the lines are written from the innermost
    // outwards.
    if (rowService != service) {
      closeType();
      closeCurrency();
      closeFixedPrice();
      closeService();
      service = rowService;
      currency = rowCurrency;
      type = rowType;
      // The sums restart from this row, not from 0, because it already belongs to the new group.
      // Quantities 10 and 5 of type 2 followed by 7 of type 3 give type lines of 15 and 7.
      serviceSums = currencySums = typeSums = row;
      fpSums = fixedPrice ? row : TSums{};
      continue;
    }
    // Added before the currency and type checks, since both of those branches leave through
    // continue and would otherwise lose the row for the service.
    serviceSums.Add(row);
    if (fixedPrice) fpSums.Add(row);
    // The same scheme type may go on under the next currency, so its line is closed here as well.
    // The fixed-price sums run on, as they are kept per service.
    if (rowCurrency != currency) {
      closeType();
      closeCurrency();
      currency = rowCurrency;
      type = rowType;
      currencySums = typeSums = row;
      continue;
    }
    currencySums.Add(row);
    if (rowType != type) {
      closeType();
      type = rowType;
      typeSums = row;
      continue;
    }
    typeSums.Add(row);
  }
  // The last group's lines, each only when its quantity is not 0.
  if (typeSums.Amount != 0) closeType();
  if (currencySums.Amount != 0) closeCurrency();
  // This closer tests its own quantity, so it needs no condition here.
  closeFixedPrice();
  if (serviceSums.Amount != 0) closeService();
}

// Appends one subtotal line: level 4 for a scheme type, 5 for a currency, 6 for the fixed-price
// schemes, 7 for a service. The line carries the keys of the last row of its group, which puts it
// in place once sorted. For a service with types 2 and 5 in one currency, the type lines sort as
// (2, 4) and (5, 4), then the currency line as (5, 5) and the service line as (5, 7).
void TdmPOSServiceTurnoverInSchemesCut::AppendTotalRow(int Service, int Currency, int SchemeType,
                                                       const std::string& ServiceText, const std::string& CaptionText,
                                                       const TSums& Sums, int Level) {
  DS_3->Append();
  DS_3->FieldByName("ID_SERVICE")->SetAsInteger(Service);
  DS_3->FieldByName("ID_CURRENCY")->SetAsInteger(Currency);
  DS_3->FieldByName("SCHEME_TYPE_ID")->SetAsInteger(SchemeType);
  DS_3->FieldByName("SERVICE")->SetAsString(ServiceText);
  for (const char* name : {"CURRENCY", "SERVICE_NAME", "SCHEME_TYPE", "SCHEME_NAME"})
    DS_3->FieldByName(name)->SetAsString("");
  DS_3->FieldByName("AMOUNT")->SetAsFloat(Sums.Amount);
  DS_3->FieldByName("SUMPRICE")->SetAsFloat(Sums.SumPrice);
  DS_3->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(Sums.BeforeSumPrice);
  DS_3->FieldByName("check")->SetAsInteger(1);
  DS_3->FieldByName("BAND_LEVEL")->SetAsInteger(Level);
  // The caption goes into the column of the thing being totalled; levels 4 and 6 share the scheme
  // type column. The other text columns were blanked above.
  const char* captionField = Level == 5 ? "CURRENCY" : Level == 7 ? "SERVICE_NAME" : "SCHEME_TYPE";
  DS_3->FieldByName(captionField)->SetAsString(CaptionText);
  DS_3->FieldByName("SCHEME_ID")->SetAsInteger(0);
  DS_3->Post();
}

// --- the build -----------------------------------------------------------------------------------------

void TdmPOSServiceTurnoverInSchemesCut::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("I16:I18", "", 2);
  SetNumberFormat("K16:L28;K32:L32", "", 3);
  // DS is filled by now. The flag keeps a second build of the same object from counting again.
  if (!FTotalsCounted) {
    FTotalsCounted = true;
    CountTotals();
  }
  // With scheme detail the detail row moves into the scheme type group; without it that group goes
  // and row 16 stays. FindBand is asked first because an earlier build may already have removed a
  // group.
  if (SchemaDetail)
    SetBandRange("MasterData", "A18:M18");
  else if (FindBand("GroupHeader5"))
    DeleteGroup("GroupHeader5");
  if (!IsNeedCurr && FindBand("GroupHeader4")) DeleteGroup("GroupHeader4");
  SetRangeValues("B7", TranslateAplText(ByGroup ? rrstrPOSGroup : rstr_abr_POS));
}

// The totals block keeps its tags through the build: it is filled after it.
void TdmPOSServiceTurnoverInSchemesCut::DoSetCellValue(TEXLReportBand*, int TemplateRow, int, int Col,
                                                       Variant& Value) {
  // Puts the template's own text back in place of the computed value. E to M is the same range
  // that DoAfterBuild hands to OutTotalDataSet, so the two must be changed together.
  if (TemplateRow == TotalsBlockRow && Col >= GetColumnNumber("E") && Col <= GetColumnNumber("M"))
    Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
}

// The main service's quantities have the cost digits.
void TdmPOSServiceTurnoverInSchemesCut::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet,
                                                             int Col, int Row, int TemplateRow) {
  // Column A holds the flag, so its cell triggers the formatting of the quantity in column J of
  // the same output row.
  if (Col != 1) return;
  bool flagged = false;
  for (int row : FlaggedRows) flagged = flagged || row == TemplateRow;
  if (!flagged) return;
  Sheet.Cells(Row, GetColumnNumber("J")).SetNumberFormat(VarToStr(Value) == "1" ? GetCostFormat() : GetAmountFormat());
}

void TdmPOSServiceTurnoverInSchemesCut::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The flags in A have done their work in exlrptMainFormatCell. Only the contents go, so the
  // column letters below still hold.
  Sheet.Range("A:A").ClearContents();
  // Turns template row 32 into its row in the finished sheet; a result below 1 means there is no
  // row to fill.
  const int row = GetRowInReport(TotalsBlockRow, GetBandByType(xlrbtSummary, 1));
  if (row >= 1) OutTotalDataSet(DS_2, "E" + IntToStr(row) + ":M" + IntToStr(row), false);
  // Columns are deleted from right to left, after the block is written, so every letter still
  // means its template column. Deleting F first would turn H into G.
  DeleteColumn("M");
  if (OnlyAmount) {
    DeleteColumn("L");
    DeleteColumn("K");
  }
  // The price column survives only when prices are split and sums are shown.
  if (!PriceSeparate || OnlyAmount) DeleteColumn("I");
  if (!SchemaDetail) DeleteColumn("H");
  if (!IsNeedCurr) DeleteColumn("F");
}
