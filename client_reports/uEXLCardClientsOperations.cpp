/*
 * Reports the card operations of the checked clients and, on request, a block of totals per
 * service and price. One cursor serves all clients: SetItemParams opens it at the first client,
 * and ProcessItemData takes each client's rows from it into DS while summing them in DS_2. Before
 * the build the template is cut to the chosen options and BuildServicesSummary adds headers and
 * totals to DS_2, using DS_SRV_BANDS as a buffer. After the build DS_2 is written into the summary
 * at TotalRange, so the collecting, the shaping and the writing must keep this order.
 */
#include "uEXLCardClientsOperations.h"

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// The TotalRange addresses set in ShapeServicesBlock name the same row 28; a template change must
// touch both.
constexpr int BlockLineRow = 28;         // the line of the services block
// Equals the size of the SERVICE field in DS_SRV_BANDS, so a cut caption fits it.
constexpr int ServiceCaptionWidth = 20;  // characters of a service in the block's headers and totals

// A number field from a text: empty leaves it empty.
void SetNumberText(TField* Field, const std::string& Text) {
  // Keeps "no value" apart from zero: the header lines of the services block pass empty texts and
  // so show blank cells, not 0.
  if (Text.empty())
    Field->Clear();
  else
    Field->SetAsFloat(StrToFloat(Text));
}

// The cursor's value as text; empty for a null one.
std::string ValueText(TDataSet* Cursor, const char* Field) { return Text(Cursor, Field); }

// A sum as the text the services block carries it in.
std::string SumText(double Value) { return FloatToStr(Value); }

// The six running sums of the services block.
struct TBlockSums {
  // Vat holds the VAT part of a line, not the gross sum it is taken from.
  double Amount = 0, Sum3 = 0, Sum4 = 0, Vat = 0, Discount = 0, CostOnPos = 0;
  void Add(const TBlockSums& Other) {
    Amount += Other.Amount;
    Sum3 += Other.Sum3;
    Sum4 += Other.Sum4;
    Vat += Other.Vat;
    Discount += Other.Discount;
    CostOnPos += Other.CostOnPos;
  }
};
}  // namespace

TdmEXLCardClientsOperations::TdmEXLCardClientsOperations(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                         int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_CLIENT_OPERATIONS = new TOraStoredProc(this);
  ospGET_CARD_CLIENT_OPERATIONS->SetName("ospGET_CARD_CLIENT_OPERATIONS");
  ospGET_CARD_CLIENT_OPERATIONS->SetStoredProcName("OWNER.BALANCEPACK.GET_CARD_CLIENT_OPERATIONS");
  ospGET_CARDS_CLIENTS_OPERATIONS = new TOraStoredProc(this);
  ospGET_CARDS_CLIENTS_OPERATIONS->SetName("ospGET_CARDS_CLIENTS_OPERATIONS");
  ospGET_CARDS_CLIENTS_OPERATIONS->SetStoredProcName("OWNER.BALANCEPACK.GET_CARDS_CLIENTS_OPERATIONS");
  ospClientBalance = new TOraStoredProc(this);
  ospClientBalance->SetName("ospClientBalance");
  ospClientBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
  ospClientsBalances = new TOraStoredProc(this);
  ospClientsBalances->SetName("ospClientsBalances");
  ospClientsBalances->SetStoredProcName("OWNER.BALANCEPACK.BALANCES_OF_CLIENTS");
  ospGetMainMes = new TOraStoredProc(this);
  ospGetMainMes->SetName("ospGetMainMes");
  ospGetMainMes->SetStoredProcName("OWNER.PARAM_PACK.GET_MAIN_MES");

  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "CONTRACT", ftString, 255);
  AddField(this, DS, "REST", ftFloat);
  AddField(this, DS, "GRAFNUM", ftString, 50);
  AddField(this, DS, "CARD_HOLDER", ftString, 50);
  AddField(this, DS, "ID_OPERATION", ftInteger);
  AddField(this, DS, "OPERATION", ftString, 50);
  AddField(this, DS, "DATEOF", ftDateTime);
  AddField(this, DS, "AFTER_SUMPRICE_1", ftFloat);
  AddField(this, DS, "AFTER_SUMPRICE_2", ftFloat);
  AddField(this, DS, "ID_POS", ftString, 255);
  AddField(this, DS, "ID_SERVICE", ftInteger);
  AddField(this, DS, "SERVICE", ftString, 40);
  for (const char* name :
       {"AMOUNT", "PRICE", "AFTER_SUMPRICE_3", "AFTER_SUMPRICE_4", "DISCOUNT", "PRICE_ON_POS", "COST_ON_POS", "NDS"})
    AddField(this, DS, name, ftFloat);
  AddField(this, DS, "POS_ADDRESS", ftString, 255);
  AddField(this, DS, "sel", ftInteger);

  // Builds the two datasets of the services block with a common set of columns, so that
  // BuildServicesSummary can copy rows between them by field name. Keys adds what only the summing
  // needs: the VAT rate and the prices as text.
  auto block = [this](const char* Name, int NameSize, bool Keys) {
    auto* set = new TClientDataSet(this);
    set->SetName(Name);
    AddField(this, set, "ID_SERVICE", ftInteger);
    AddField(this, set, "SERVICE", ftString, NameSize);
    for (const char* name : {"PRICE", "PRICE_ON_POS", "AMOUNT", "AFTER_SUMPRICE_3", "AFTER_SUMPRICE_4"})
      AddField(this, set, name, ftFloat);
    AddField(this, set, "BAND_LEVEL", ftInteger);
    for (const char* name : {"DISCOUNT", "COST_ON_POS", "SUM_NDS"}) AddField(this, set, name, ftFloat);
    if (Keys) {
      AddField(this, set, "NDS", ftFloat);
      // The prices are kept as text as well because ProcessItemData finds a line by them: equal
      // texts match, without comparing floating-point values.
      AddField(this, set, "PRICE_STR", ftString, 30);
      AddField(this, set, "PRICE_ON_POS_STR", ftString, 30);
    }
    return set;
  };
  DS_2 = block("DS_2", 50, true);
  DS_SRV_BANDS = block("DS_SRV_BANDS", 20, false);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:S8");
  AddGroup(ExlRep, 1, "A10:S10", "ID", "A22:S22");
  AddGroup(ExlRep, 2, "A12:S12", "GRAFNUM", "A20:S20");
  AddGroup(ExlRep, 3, "A14:S14", "CARD_HOLDER", "A18:S18");
  ExlRep->Bands().Add(xlrbtMasterData, "A16:Z16");
  ExlRep->Bands().Add(xlrbtSummary, "A24:S39");
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  // The block's line keeps its cell templates for the block written after the build.
  ExlRep->OnSetCellValue = [this](TEXLReportBand* b, int TemplateRow, int, int Col, Variant& Value) {
    // Columns 4 to 12 are D to L, the widest form of TotalRange.
    if (IsServicesTotal && b && b->BandType() == xlrbtSummary && TemplateRow == BlockLineRow && Col >= 4 && Col <= 12)
      Value = XLValueToVariant(ExlRep->TemplateSheet().Value(TemplateRow, Col));
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
  AutoFitColumn = "D";
  DoAutoFitColumn = true;
}

void TdmEXLCardClientsOperations::AfterCreate() {
  // BAND_LEVEL puts a service's header (0) before its price lines (1) and its total (2). Rows
  // appended later therefore fall into place by themselves: service 5 with two prices reads 5/0,
  // 5/1, 5/1, 5/2.
  DS_2->SetIndexFieldNames("ID_SERVICE;BAND_LEVEL;PRICE_ON_POS;PRICE");
  DS_2->CreateDataSet();
  DS_SRV_BANDS->SetIndexFieldNames("ID_SERVICE;PRICE");
  DS_SRV_BANDS->CreateDataSet();
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
}

void TdmEXLCardClientsOperations::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 9, 10, 11, 12, 13});
}

void TdmEXLCardClientsOperations::BeforeFillFields() {
  // The two sheets differ in their columns, and the formats and column moves made before the build
  // depend on the same ShowDiscount. The option must not change between this call and the build.
  ExlRep->SetTemplSheet(ShowDiscount ? "CardClientsOperations2" : "CardClientsOperations");
  TEXLBaseAmountRep::BeforeFillFields();
}

void TdmEXLCardClientsOperations::Prepare() {
  // SetItemParams opens nothing while FOperations is open, so both ranges are reset before each
  // run; otherwise a new period or option would still be answered with the rows of the previous
  // run.
  FOperations.Reset();
  FBalances.Reset();
  TEXLBaseAmountRep::Prepare();
}

// Runs no procedure for the single client: the first call opens the common cursor through
// SetItemParams, and the later ones only read on from it.
void TdmEXLCardClientsOperations::CountItem(TDBItem* Item) {
  SetItemParams(Item);
  ProcessItemData(Item);
}

void TdmEXLCardClientsOperations::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CARD_CLIENT_OPERATIONS->ParamByName("P_USE_HOLDER_HISTORY")->SetAsFloat(UseHolderHistory ? 1 : 0);
  ospGET_CARD_CLIENT_OPERATIONS->ParamByName("P_ONLINE_TRN_TYPE")->SetAsFloat(OnlineTrnType);
  // From the second client on the common cursor is already open, and its period and options hold
  // for the whole run.
  if (FOperations.Opened()) return;
  TOraStoredProc* all = ospGET_CARDS_CLIENTS_OPERATIONS;
  all->ParamByName("PWHO")->SetAsInteger(Who);
  all->ParamByName("PDATESTART")->SetAsDateTime(BeginDate);
  all->ParamByName("PDATEEND")->SetAsDateTime(EndDate);
  all->ParamByName("P_USE_HOLDER_HISTORY")->SetAsFloat(UseHolderHistory ? 1 : 0);
  all->ParamByName("P_ONLINE_TRN_TYPE")->SetAsFloat(OnlineTrnType);
  // The parameters above have to be set by now, since this call opens the cursor for the whole
  // item list.
  FOperations.Open(all, GetItemList(), Item);
}

std::string TdmEXLCardClientsOperations::GetMainMesText() {
  ospGetMainMes->ExecProc();
  return ospGetMainMes->ParamByName("RESULT")->AsString();
}

// Moves the rows of one client from the common cursor to DS and adds each to its line in DS_2.
// Seek finds the client's first row and the loop ends as soon as On reports that the cursor has
// left the client. A client without operations adds no rows and causes no balance call.
void TdmEXLCardClientsOperations::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CARDS_CLIENTS_OPERATIONS;
  const int client = static_cast<int>(Item->GetID());
  double balance = 0;
  bool first = !DS->Locate("ID", Variant(client));  // a client's rows come in one call
  // A number moved from the cursor: null stays null.
  auto setNumber = [cursor](TField* Field, const char* Name) {
    TField* from = cursor->FieldByName(Name);
    if (from->IsNull())
      Field->Clear();
    else if (Field->DataType() == ftInteger)
      Field->SetAsInteger(static_cast<int>(from->AsFloat()));
    else
      Field->SetAsFloat(from->AsFloat());
  };
  for (bool any = FOperations.Seek(client); any && FOperations.On(client); cursor->Next()) {
    // The opening balance is asked for once, at the client's first row, and then repeated in REST
    // of each row.
    if (first) {
      first = false;
      ospClientBalance->ParamByName("P_CLIENT_ID")->SetAsFloat(client);
      ospClientBalance->ParamByName("P_WHO")->SetAsFloat(Who);
      ospClientBalance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
      ospClientBalance->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
      ospClientBalance->ParamByName("P_SERVICE_ID")->SetAsFloat(1);
      ospClientBalance->ParamByName("P_BALANCE_TYPE")->SetAsFloat(1);
      ospClientBalance->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
      ospClientBalance->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
      // The balances of all clients are fetched together if Worth finds that it pays for this
      // list. Open also receives the single-client procedure, so its parameters are filled first.
      // Either way the result is read from ospClientBalance after Call.
      if (!FBalances.Opened() && TClientRangeRows::Worth(GetItemList(), ospClientBalance->Session()))
        FBalances.Open(ospClientsBalances, ospClientBalance, GetItemList());
      FBalances.Call(ospClientBalance, client);
      balance = ospClientBalance->ParamByName("P_AMOUNT_ON_BEGIN")->AsFloat();
    }
    // A row with neither sum shows no outlet and no address.
    const bool noSums =
        cursor->FieldByName("AFTER_SUMPRICE_3")->IsNull() && cursor->FieldByName("AFTER_SUMPRICE_4")->IsNull();
    const std::string outlet = noSums ? std::string() : ValueText(cursor, ShowAddress ? "POS_NAME" : "ID_POS");
    const std::string address = noSums ? std::string() : ValueText(cursor, "POS_ADDRESS");
    // With discounts both sums share one column, the third taking precedence, and the fourth
    // column shows RETURNED_TO_POS instead. With the third sum null and the fourth 250, the third
    // column shows 250; without discounts it stays empty and 250 stands in the fourth.
    const char* sum3 =
        ShowDiscount && cursor->FieldByName("AFTER_SUMPRICE_3")->IsNull() ? "AFTER_SUMPRICE_4" : "AFTER_SUMPRICE_3";
    const char* sum4 = ShowDiscount ? "RETURNED_TO_POS" : "AFTER_SUMPRICE_4";

    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(client);
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("CONTRACT")
        ->SetAsString(ShowContract ? TranslateAplText(rrstrContract) + ": " + VarToStr(Item->Keys[5]) : std::string());
    DS->FieldByName("REST")->SetAsFloat(balance);
    DS->FieldByName("GRAFNUM")->SetAsString(ValueText(cursor, "GRAF_NUM"));
    DS->FieldByName("CARD_HOLDER")->SetAsString(ValueText(cursor, "CARD_HOLDER"));
    setNumber(DS->FieldByName("ID_OPERATION"), "ID_OPERATION");
    DS->FieldByName("OPERATION")->SetAsString(ValueText(cursor, "OPERATION"));
    DS->FieldByName("DATEOF")->SetValue(cursor->FieldByName("DATEOF")->Value());
    for (const char* name : {"AFTER_SUMPRICE_1", "AFTER_SUMPRICE_2"}) setNumber(DS->FieldByName(name), name);
    DS->FieldByName("ID_POS")->SetAsString(outlet);
    setNumber(DS->FieldByName("ID_SERVICE"), "ID_SERVICE");
    DS->FieldByName("SERVICE")->SetAsString(ValueText(cursor, "SERVICE"));
    setNumber(DS->FieldByName("AMOUNT"), "AMOUNT");
    setNumber(DS->FieldByName("PRICE"), "PRICE");
    setNumber(DS->FieldByName("AFTER_SUMPRICE_3"), sum3);
    setNumber(DS->FieldByName("AFTER_SUMPRICE_4"), sum4);
    for (const char* name : {"DISCOUNT", "PRICE_ON_POS", "COST_ON_POS", "NDS"}) setNumber(DS->FieldByName(name), name);
    DS->FieldByName("POS_ADDRESS")->SetAsString(address);
    setNumber(DS->FieldByName("sel"), "SEL");
    DS->Post();

    // The line of the services block: service, price and (with discounts) the outlet's price.
    const double price = Num(cursor, "PRICE");
    // Without discounts the outlet's price is replaced by the price itself, so it cannot split a
    // line. Two fillings at price 50 with outlet prices 52 and 53 make one line then, and two
    // lines with discounts.
    const double priceOnPos = ShowDiscount ? Num(cursor, "PRICE_ON_POS") : price;
    // Unlike the DS column, which takes one of the two sums, the block adds both when discounts
    // are shown.
    const double addSum3 = Num(cursor, "AFTER_SUMPRICE_3") + (ShowDiscount ? Num(cursor, "AFTER_SUMPRICE_4") : 0);
    // Read back from the DS row just posted, so it follows the choice of sum4 above; DS must still
    // stand on that row.
    const double addSum4 = DS->FieldByName("AFTER_SUMPRICE_4")->AsFloat();
    // The gross sum from which BuildServicesSummary later takes the VAT: the third sum, or the
    // fourth where the third is null.
    const double addNds = cursor->FieldByName("AFTER_SUMPRICE_3")->IsNull() ? Num(cursor, "AFTER_SUMPRICE_4")
                                                                            : Num(cursor, "AFTER_SUMPRICE_3");
    // FloatToStr must be used here exactly as when PRICE_STR and PRICE_ON_POS_STR are stored, or
    // the lookup would miss existing lines and open duplicates.
    const Variant key = VarArrayOf({Variant(static_cast<int>(Num(cursor, "ID_SERVICE"))), Variant(FloatToStr(price)),
                                    Variant(FloatToStr(priceOnPos))});
    if (DS_2->Locate("ID_SERVICE;PRICE_STR;PRICE_ON_POS_STR", key)) {
      DS_2->Edit();
      // Only the sums grow; the service name, the prices and the VAT rate stay those of the row
      // that opened the line.
      auto add = [this](const char* Name, double Value) {
        DS_2->FieldByName(Name)->SetAsFloat(DS_2->FieldByName(Name)->AsFloat() + Value);
      };
      add("AMOUNT", Num(cursor, "AMOUNT"));
      add("DISCOUNT", Num(cursor, "DISCOUNT"));
      add("COST_ON_POS", Num(cursor, "COST_ON_POS"));
      add("AFTER_SUMPRICE_3", addSum3);
      add("AFTER_SUMPRICE_4", addSum4);
      add("SUM_NDS", addNds);
      DS_2->Post();
    } else if (!cursor->FieldByName("SERVICE")->IsNull()) {
      // Only a row that names a service opens a line; without this condition, operations that have
      // no service would get a nameless line in the block.
      DS_2->Append();
      DS_2->FieldByName("ID_SERVICE")->SetAsInteger(static_cast<int>(Num(cursor, "ID_SERVICE")));
      DS_2->FieldByName("SERVICE")->SetAsString(ValueText(cursor, "SERVICE"));
      DS_2->FieldByName("PRICE")->SetAsFloat(price);
      DS_2->FieldByName("PRICE_STR")->SetAsString(FloatToStr(price));
      DS_2->FieldByName("PRICE_ON_POS")->SetAsFloat(priceOnPos);
      DS_2->FieldByName("PRICE_ON_POS_STR")->SetAsString(FloatToStr(priceOnPos));
      DS_2->FieldByName("COST_ON_POS")->SetAsFloat(Num(cursor, "COST_ON_POS"));
      DS_2->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
      DS_2->FieldByName("NDS")->SetAsFloat(Num(cursor, "NDS"));
      DS_2->FieldByName("DISCOUNT")->SetAsFloat(Num(cursor, "DISCOUNT"));
      DS_2->FieldByName("BAND_LEVEL")->SetAsInteger(1);
      DS_2->FieldByName("AFTER_SUMPRICE_3")->SetAsFloat(addSum3);
      DS_2->FieldByName("AFTER_SUMPRICE_4")->SetAsFloat(addSum4);
      DS_2->FieldByName("SUM_NDS")->SetAsFloat(addNds);
      DS_2->Post();
    }
  }
}

// Buffers one header (level 0) or total (level 2) of the services block. The numbers come as text
// so that an empty one can stand for a null field.
void TdmEXLCardClientsOperations::AppendServiceBand(int Service, int Level, const std::string& Caption,
                                                    const std::string& Amount, const std::string& Price,
                                                    const std::string& PriceOnPos, const std::string& Sum3,
                                                    const std::string& Sum4, const std::string& SumNds,
                                                    const std::string& Discount, const std::string& CostOnPos) {
  DS_SRV_BANDS->Append();
  DS_SRV_BANDS->FieldByName("ID_SERVICE")->SetAsInteger(Service);
  DS_SRV_BANDS->FieldByName("BAND_LEVEL")->SetAsInteger(Level);
  DS_SRV_BANDS->FieldByName("SERVICE")->SetAsString(Utf8Copy(Caption, 0, ServiceCaptionWidth));
  for (auto [name, text] : {std::pair{"AMOUNT", &Amount},
                            {"PRICE", &Price},
                            {"PRICE_ON_POS", &PriceOnPos},
                            {"AFTER_SUMPRICE_3", &Sum3},
                            {"AFTER_SUMPRICE_4", &Sum4},
                            {"SUM_NDS", &SumNds},
                            {"DISCOUNT", &Discount},
                            {"COST_ON_POS", &CostOnPos}})
    SetNumberText(DS_SRV_BANDS->FieldByName(name), *text);
  DS_SRV_BANDS->Post();
}

// Turns the summed price lines in DS_2 into the finished block. The walk goes in index order and
// closes a service whenever the ID changes: IDs 3, 3, 7 give header 3, total 3, header 7, total 7
// and the period total. Headers and totals are buffered in DS_SRV_BANDS, since appending to DS_2
// would move the record the walk stands on. With no lines there is no block.
void TdmEXLCardClientsOperations::BuildServicesSummary() {
  if (DS_2->IsEmpty()) return;
  auto lineSums = [this] {
    TBlockSums s;
    s.Amount = DS_2->FieldByName("AMOUNT")->AsFloat();
    s.Sum3 = DS_2->FieldByName("AFTER_SUMPRICE_3")->AsFloat();
    s.Sum4 = DS_2->FieldByName("AFTER_SUMPRICE_4")->AsFloat();
    s.Vat = GetVatPart(DS_2->FieldByName("SUM_NDS")->AsFloat(), DS_2->FieldByName("NDS")->AsFloat());
    s.Discount = DS_2->FieldByName("DISCOUNT")->AsFloat();
    s.CostOnPos = DS_2->FieldByName("COST_ON_POS")->AsFloat();
    return s;
  };
  // The line keeps its VAT part in place of the gross sum; its service shows in the header.
  auto editLine = [this](double Vat) {
    // Overwrites the gross sum and the service name, so lineSums and the header must have read the
    // line before. A second pass would take VAT out of a VAT amount.
    DS_2->Edit();
    DS_2->FieldByName("SERVICE")->SetAsString("");
    DS_2->FieldByName("SUM_NDS")->SetAsFloat(Vat);
    DS_2->Post();
  };
  auto header = [this](int Service, const std::string& Name) {
    AppendServiceBand(Service, 0, Name, "", "", "", "", "", "", "", "");
  };
  auto total = [this](int Service, const std::string& Caption, const TBlockSums& s) {
    AppendServiceBand(Service, 2, Caption, SumText(s.Amount), "", "", SumText(s.Sum3), SumText(s.Sum4), SumText(s.Vat),
                      SumText(s.Discount), SumText(s.CostOnPos));
  };

  DS_2->First();
  int current = DS_2->FieldByName("ID_SERVICE")->AsInteger();
  header(current, DS_2->FieldByName("SERVICE")->AsString());
  // The loop starts at the second line, so the first one opens both the service's and the period's
  // sums here.
  TBlockSums service = lineSums(), period = service;
  editLine(service.Vat);
  // The edits keep the index order: the walk goes on from the edited line.
  for (DS_2->Next(); !DS_2->Eof(); DS_2->Next()) {
    const int id = DS_2->FieldByName("ID_SERVICE")->AsInteger();
    // The finished service is totalled under its old ID before current changes and its sums are
    // reset; period runs on.
    if (id != current) {
      total(current, TranslateAplText(rrstrTotal) + ":", service);
      current = id;
      header(current, DS_2->FieldByName("SERVICE")->AsString());
      service = TBlockSums();
    }
    const TBlockSums line = lineSums();
    service.Add(line);
    period.Add(line);
    editLine(line.Vat);
  }
  // The last service has no following ID to close it, so its total is written after the loop.
  total(current, TranslateAplText(rrstrTotal) + ":", service);
  // Carries the last service's ID and level 2, which sorts it to the end of the block.
  total(current, TranslateAplText(rrstrTotalForPeriod) + ":", period);

  // The walk is over, so DS_2 may now grow; its index sorts each buffered row to its service and
  // level.
  for (DS_SRV_BANDS->First(); !DS_SRV_BANDS->Eof(); DS_SRV_BANDS->Next()) {
    DS_2->Append();
    for (const char* name : {"ID_SERVICE", "SERVICE", "PRICE", "PRICE_ON_POS", "AMOUNT", "AFTER_SUMPRICE_3",
                             "AFTER_SUMPRICE_4", "BAND_LEVEL", "DISCOUNT", "COST_ON_POS", "SUM_NDS"})
      DS_2->FieldByName(name)->SetValue(DS_SRV_BANDS->FieldByName(name)->Value());
    DS_2->Post();
  }
}

// Fits the report to the options just before it is built. Formats come first, then the columns and
// groups, and the services block last, because each step addresses cells by their place at that
// moment.
void TdmEXLCardClientsOperations::ExlRepBeforeBuild(TEXLReport* Sender) {
  SummarySet.reset();
  // Number formats: 1 amount, 2 currency, 3 cost.
  SetNumberFormat("F16;F18;F20;F22;F24;G16;G18;G20;G22;G24", "", 3);
  // These addresses belong to the full block, D to L; ShapeServicesBlock moves its columns only
  // afterwards.
  SetNumberFormat("E28:F28", "", 2);
  SetNumberFormat("G28:I28", "", 1);
  SetNumberFormat("J28:L28", "", 3);
  // Addresses of the layout that still has the address column, so they must be used before
  // RemoveAddressColumn moves J and what follows one column to the left.
  if (ShowDiscount) {
    SetNumberFormat("K16:L16", "", 2);
    SetNumberFormat("M18;M20;M22;M24", "", 1);
    SetNumberFormat("N16;N18;N20;N22;N24;O16;O18;O20;O22;O24;P16;P18;P20;P22;P24;Q16;Q18;Q20;Q22;Q24", "", 3);
  } else {
    SetNumberFormat("L18;L20;L22;L24", "", 1);
    SetNumberFormat("M16;M18;M20;M22;M24;N16;N18;N20;N22;N24", "", 3);
    SetNumberFormat("K16", "", 2);
  }
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
  SetSummaryDataInfo(TranslateAplText(rrstr_cd16_smb_SignsOfValues4) + " " + GetMainMesText(), 3);

  // The caption follows the same option as ProcessItemData, which writes POS_NAME with addresses
  // and ID_POS without.
  if (ShowAddress) {
    SetDictField("POS", TranslateAplText(rrstr_cd16_POSName));
  } else {
    Sender->Sheet().Range("H1").EntireColumn().SetColumnWidth(13.57);
    SetDictField("POS", TranslateAplText(rrstrPOSNum));
    RemoveAddressColumn(Sender);
  }

  // With the holder history the third group, by CARD_HOLDER, stays and E12 in the card's header is
  // emptied. Without it the group is taken out, if its header band is found.
  if (UseHolderHistory) {
    ExlRep->TemplateSheet().Range("E12").SetFormulaR1C1("");
    Sender->Sheet().Range("E12").SetFormulaR1C1("");
  } else if (TEXLReportBand* header = Sender->Bands().Find("GroupHeader3")) {
    Sender->Bands().DeleteGroup(header);
  }

  if (!IsServicesTotal) {
    // Each deletion moves the rows below up by one, so deleting row 26 three times removes rows 26
    // to 28, the whole services block.
    for (int i = 0; i < 3; ++i) DeleteRow(26);
    return;
  }
  // DS_2 is completed here because ExlRepAfterBuild writes it out as it stands.
  BuildServicesSummary();
  ShapeServicesBlock(Sender);
}

void TdmEXLCardClientsOperations::RemoveAddressColumn(TEXLReport* Sender) {
  TWorksheet& templ = ExlRep->TemplateSheet();
  TWorksheet& sheet = Sender->Sheet();
  // The copy overwrites I10 with J10, so its content is saved first and put back afterwards.
  const std::string client = templ.Range("I10").FormulaR1C1();
  const char* source = ShowDiscount ? "J7:R24" : "J7:O24";
  const char* target = ShowDiscount ? "I7:Q24" : "I7:N24";
  const std::string last = ShowDiscount ? "Q" : "N";
  templ.Range(source).Copy(templ.Range(target));
  templ.Range("I10").SetFormulaR1C1(client);
  DeleteColumn(last);
  for (TWorksheet* s : {&templ, &sheet})
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideHorizontal})
      s->Range(last + "7:" + last + "24").Borders(edge).SetLineStyle(xlLineStyleNone);
  // The left edge of the spare column is the right edge of the table, which was erased together
  // with the other borders.
  templ.Range(last + "7:" + last + "22").Borders(xlEdgeLeft).SetLineStyle(xlContinuous);
  const std::vector<const char*> merges = ShowDiscount ? std::vector<const char*>{"I7:M7", "N7:N8", "O7:O8", "P7:P8"}
                                                       : std::vector<const char*>{"I7:L7", "M7:M8"};
  // The heading cells are joined at their new places; false merges each area into one cell, not
  // row by row.
  for (const char* area : merges) templ.Range(area).Merge(false);
}

void TdmEXLCardClientsOperations::ShapeServicesBlock(TEXLReport* Sender) {
  TWorksheet& templ = ExlRep->TemplateSheet();
  TWorksheet& sheet = Sender->Sheet();
  auto clear = [&](const std::string& Area) {
    for (TWorksheet* s : {&templ, &sheet}) {
      s->Range(Area).SetFormulaR1C1("");
      for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideHorizontal, xlInsideVertical})
        s->Range(Area).Borders(edge).SetLineStyle(xlLineStyleNone);
    }
  };
  if (ShowNDS && ShowDiscount) {
    TotalRange = "D28:L28";
  } else if (ShowNDS) {
    TotalRange = "D28:I28";
    // The title is merged across the full width, so it is split before the cells move and merged
    // again over the narrower block.
    templ.Range("D26:L26").UnMerge();
    templ.Range("D26:I26").Merge(false);
    templ.Range("F27:I28").Copy(templ.Range("E27:H28"));
    // L is brought next to the remaining columns before the clearing below would erase it.
    templ.Range("L27:L28").Copy(templ.Range("I27:I28"));
    clear("J26:L28");
    // Redraws the right edge of the narrowed block, which the clearing has just removed.
    templ.Range("J26:J28").Borders(xlEdgeLeft).SetLineStyle(xlContinuous);
  } else if (ShowDiscount) {
    TotalRange = "D28:K28";
    templ.Range("D26:L26").UnMerge();
    templ.Range("D26:K26").Merge(false);
    // Without VAT only the last column, L, falls away, so nothing has to move.
    clear("L26:L28");
    templ.Range("L26:L28").Borders(xlEdgeLeft).SetLineStyle(xlContinuous);
  } else {
    TotalRange = "D28:H28";
    templ.Range("D26:L26").UnMerge();
    templ.Range("F27:I28").Copy(templ.Range("E27:H28"));
    templ.Range("D26:H26").Merge(false);
    // Here L is cleared without being copied, as neither VAT nor discounts are wanted.
    clear("I26:L28");
    templ.Range("I26:I28").Borders(xlEdgeLeft).SetLineStyle(xlContinuous);
  }
}

void TdmEXLCardClientsOperations::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                   int Col, int Row, int) {
  // Acts once per data row, at the marker column, whose value decides the number format of the
  // quantity cell in the same row.
  if (Band && Band->BandType() == xlrbtMasterData && Col == GetColumnNumber(MarkerColumn())) {
    const std::string column = QuantityColumn();
    FormatByCurrency(*this, Sheet, Row, column, column, Value);
  }
}

void TdmEXLCardClientsOperations::ExlRepAfterBuild(TWorksheet& Sheet) {
  // The marker has done its work during the build and must not remain visible, whether or not the
  // services block follows.
  ClearColumn(Sheet, MarkerColumn());
  if (!IsServicesTotal) return;
  const TXLArea area = ParseArea(TotalRange);
  TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1);
  // TotalRange counts rows of the template; the summary lands lower once the data rows are in. If
  // template row 28 ends up in row 140, "D28:H28" becomes "D140:H140".
  const int first = GetRowInReport(area.Row1, summary), last = GetRowInReport(area.Row2, summary);
  // Without a valid row in the report there is no place to write the block.
  if (first <= 0) return;
  // Writes the headers, lines and totals of DS_2 from the block's line on, using the cell
  // templates that OnSetCellValue has kept there.
  OutTotalDataSet(DS_2, ColumnLetters(area.Col1) + IntToStr(first) + ":" + ColumnLetters(area.Col2) + IntToStr(last),
                  false);
}
