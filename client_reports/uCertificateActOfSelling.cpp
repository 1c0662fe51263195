/*
 * Builds the "certificate act of selling" Excel report in three layouts, picked once at
 * construction by FLayout and tested wherever columns, bands, template rows or sheets differ. For
 * each counted client, CountItem loads parameters, client details and balances, then copies the
 * client's sale lines from one shared cursor into DS while adding them up per service in
 * cldsService. The report engine then groups DS into bands, and its events fill the dictionary,
 * format cells, write the service totals and set page breaks. Prepare has to run before counting,
 * since it empties the totals and resets the shared cursors. Template row numbers recur in the
 * bands, number formats and event handlers and have to agree.
 */
#include "uCertificateActOfSelling.h"

#include "EXLBaseReport.h"
#include "Excel.h"
#include "LangPack.h"
#include "QLXSources.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uComFunctions.h"
#include "uServerDate.h"

using namespace AmountCardReport;

namespace {

constexpr int LanguageEnglish = 9;

// The procedure belongs to Owner, which frees it. "PARAM_PACK.INF_EMITENT" becomes
// "OWNER.PARAM_PACK.INF_EMITENT".
TOraStoredProc* NewProc(TComponent* Owner, const std::string& Name, const std::string& Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName("OWNER." + Routine);
  return proc;
}

// The text of a date-time as the locale's format shows it, read back: what
// the format does not show is gone.
Variant LocaleDateTime(TField* Source) {
  if (Source->IsNull()) return Variant::Null();
  const std::string text = FormatDateTime(GetLocaleDateTimeFormat(), Source->AsDateTime());
  TDateTime value;
  // Text that does not parse back leaves the source value whole, so a line keeps its date even
  // under an unusual locale format.
  if (!TryStrToDateTime(text, value)) return Variant(Source->AsDateTime());
  return Variant(value);
}

}  // namespace

// Without a layout argument the report is act 1.
TdmCertificateActOfSelling::TdmCertificateActOfSelling(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TdmCertificateActOfSelling(alAct1, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}

// FLayout has to be set before BuildComponents runs, because nearly every step there depends on
// it.
TdmCertificateActOfSelling::TdmCertificateActOfSelling(TActLayout Layout, TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z), FLayout(Layout) {
  BuildComponents();
}

TdmCertificateActOfSelling::~TdmCertificateActOfSelling() = default;

// Creates by code the procedures, dataset fields, bands, dictionary names and event handlers.
// Sessions and schema are not known to the packages yet; AfterCreate supplies them.
void TdmCertificateActOfSelling::BuildComponents() {
  const bool act3 = FLayout == alAct3;
  const std::string prefix = act3 ? "osp" : "stproc";
  stprocCertificateActOfSelling =
      NewProc(this, prefix + "CertificateActOfSelling", "BALANCEPACK.CERTIFICATE_ACT_OF_SELLING");
  stprocActsOfSelling = NewProc(this, prefix + "ActsOfSelling", "BALANCEPACK.CERTIFICATE_ACTS_OF_SELLING");
  stprocInfOfClient = NewProc(this, prefix + "InfOfClient", "PARAM_PACK.INF_OF_CLIENT");
  stprocGetConfig = NewProc(this, prefix + "GetConfig", "PARAM_PACK.INF_EMITENT");
  stprocBalanceOfClient = NewProc(this, prefix + "BalanceOfClient", "BALANCEPACK.BALANCE_OF_CLIENT");
  stprocBalancesOfClients = NewProc(this, prefix + "BalancesOfClients", "BALANCEPACK.BALANCES_OF_CLIENTS");
  stprocMainService = NewProc(this, prefix + "MainService", "PARAM_PACK.MAIN_SERVICE");
  // Created for act 1 alone. AfterCreate and exlrptMainBeforeBuild test the pointer for null, so
  // the other layouts skip the language query.
  if (FLayout == alAct1) {
    pckLANG_PACK = new TOraPackage(this);
    pckLANG_PACK->SetName("pckLANG_PACK");
  }
  opParamPack = new TOraPackage(this);
  opParamPack->SetName("opParamPack");

  // The lines of the acts; act 2 leaves out the outlet's details and keeps
  // the outlet number as a number twice (the second for its group).
  const bool act2 = FLayout == alAct2;
  AddField(this, DS, "client_id", ftFloat);
  AddField(this, DS, "client_name", ftString, 255);
  AddField(this, DS, "client_inn", ftString, 255);
  AddField(this, DS, "client_address", ftString, 255);
  AddField(this, DS, "client_phone", ftString, 255);
  AddField(this, DS, "client_desc_bank", ftString, 255);
  if (!act2) AddField(this, DS, "client_primechanie", ftString, 255);
  AddField(this, DS, "pos_emitent", ftString, 255);
  // The integer type is why AppendLine converts the outlet number for act 2, while the other
  // layouts store it as text.
  if (act2) {
    AddField(this, DS, "pos_id", ftInteger);
    AddField(this, DS, "pos", ftInteger);
  } else {
    AddField(this, DS, "pos_id", ftString, 255);
  }
  AddField(this, DS, "date_of", ftDateTime);
  AddField(this, DS, "card", ftString, 20);
  AddField(this, DS, "service_id", ftFloat);
  AddField(this, DS, "service_name", ftString, 255);
  for (const char* name : {"amount", "after_price", "after_sumprice", "vat", "vat_amount", "amount_on_begin",
                           "amount_on_end", "account_turnover", "discount", "after_sumprice_without_vat",
                           "amount_vat_without_vat"})
    AddField(this, DS, name, ftFloat);
  // Holds the translated caption of the tax number, not the number itself; that one is in
  // client_inn.
  AddField(this, DS, "INN", ftString, 10);
  AddField(this, DS, "CARD_HOLDER", ftString, 40);
  AddField(this, DS, "DISCOUNT_VAT", ftFloat);
  if (!act2) {
    AddField(this, DS, "pos_full_name", ftString, 255);
    AddField(this, DS, "odometr", ftFloat);
    AddField(this, DS, "pos_price", ftFloat);
    AddField(this, DS, "client_country", ftString, 100);
    AddField(this, DS, "client_city", ftString, 100);
  }
  if (FLayout == alAct1) AddField(this, DS, "add_discount", ftFloat);
  // The sort has to keep the rows of each group together, since a group breaks when its field
  // changes. Prepare replaces this order when act 2 is not grouped by outlet.
  if (act2) DS->SetIndexFieldNames("client_id;pos_id;pos_emitent;card;service_id;date_of");

  // The service totals of all clients.
  cldsService = new TClientDataSet(this);
  // One row per pair of client and service, kept up by AddServiceTotal and read back one client at
  // a time by OutServiceTotals.
  cldsService->SetName(act3 ? "cdsService" : "cldsService");
  AddField(this, cldsService, "client_id", ftFloat);
  AddField(this, cldsService, "service_id", ftFloat);
  AddField(this, cldsService, "service_name", ftString, 255);
  for (const char* name : {"amount", "vat_sumprice", "after_sumprice", "discount"})
    AddField(this, cldsService, name, ftFloat);
  AddField(this, cldsService, "service_unit", ftString, 255);
  if (act3) AddField(this, cldsService, "discount_vat", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  TEXLReportBands& bands = exlrptMain->Bands();
  // Each group gives its header rows, its key field and, where it has one, its footer rows.
  // Headers stand above the detail row and footers below it from the inner group outwards: in act
  // 1 the headers end at row 22, the detail is row 24, the service footer 25-26, the card footer
  // 27-28 and the client footer 29-51. Moving a template row also means changing SetNumberFormat,
  // ServiceTotalsRange and the row numbers tested in the cell events.
  switch (FLayout) {
    case alAct1:
      bands.Add(xlrbtTitle, "A1:O6");
      AddGroup(exlrptMain, 1, "A7:O20", "client_id", "A29:O51");
      AddGroup(exlrptMain, 2, "A21:O21", "card", "A27:O28");
      AddGroup(exlrptMain, 3, "A21:O21", "service_id", "A25:O26");
      AddGroup(exlrptMain, 4, "A22:O22", "pos_full_name");
      bands.Add(xlrbtMasterData, "A24:O24");
      break;
    case alAct2:
      bands.Add(xlrbtTitle, "A1:M6");
      AddGroup(exlrptMain, 1, "A7:M18", "client_id", "A29:M51");
      AddGroup(exlrptMain, 2, "A19:M19", "pos_emitent", "A29:M29");
      AddGroup(exlrptMain, 3, "A19:M19", "pos", "A27:M28");
      AddGroup(exlrptMain, 4, "A20:M20", "card", "A25:M26");
      AddGroup(exlrptMain, 5, "A21:M21", "service_id", "A23:M24");
      bands.Add(xlrbtMasterData, "A22:M22");
      bands.Add(xlrbtSummary, "A52:M54");
      break;
    case alAct3:
      bands.Add(xlrbtTitle, "A1:N1");
      AddGroup(exlrptMain, 1, "A1:N13", "client_id", "A22:N44");
      AddGroup(exlrptMain, 2, "A14:N14", "card", "A20:N21");
      AddGroup(exlrptMain, 3, "A14:N14", "service_id", "A18:N19");
      AddGroup(exlrptMain, 4, "A15:N15", "pos_full_name");
      bands.Add(xlrbtMasterData, "A17:N17");
      bands.Add(xlrbtSummary, "A46:N46");
      break;
  }
  // Every name added here gets its value in exlrptMainBeforeBuild, and the two names left out for
  // act 2 are skipped there by the same test.
  for (const char* name : {"currency_name", "report_date", "emitent_city", "accountant_general", "emitent_address",
                           "emitent_bank", "emitent_inn", "emitent_sett_acc", "month", "year"})
    exlrptMain->Dictionary().Add(name);
  if (!act2) {
    exlrptMain->Dictionary().Add("inn");
    exlrptMain->Dictionary().Add("AddedInformation");
  }
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
  // Only act 1 can replace column titles, as it alone has the package that tells the reader's
  // language.
  if (FLayout == alAct1)
    exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
      exlrptMainSetCellValue(TemplateRow, Col, Value);
    };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

// The packages get their session and name first, because ShowVat at the end already calls
// opParamPack.
void TdmCertificateActOfSelling::AfterCreate() {
  // The packages on the module's session and schema.
  opParamPack->SetSession(Session);
  opParamPack->SetPackageName(Schema + ".PARAM_PACK");
  if (pckLANG_PACK) {
    pckLANG_PACK->SetSession(Session);
    pckLANG_PACK->SetPackageName(Schema + ".LANG_PACK");
  }
  EXLReport = exlrptMain;
  cldsService->CreateDataSet();
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  // Act 3's sheet depends on the VAT setting alone and is chosen here; the sheets of the other
  // layouts are chosen in Prepare, where act 1 also needs IsRound.
  if (FLayout == alAct3) exlrptMain->SetTemplSheet(SheetName(ShowVat()));
}

void TdmCertificateActOfSelling::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Adds to the caption groups already in ResGroups, so the base's own groups stay.
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 7, 9, 10, 11, 12, 13, 14});
}

// Reads the package variable on each call, and only the value 1 turns VAT on. Code that runs for
// every cell uses FVatOfBuild instead.
bool TdmCertificateActOfSelling::ShowVat() { return opParamPack->VariableByName("SHOW_NDS").Value().AsInteger() == 1; }

// Act 1 chooses among four sheets by VAT and rounding, act 3 between two by VAT, and act 2 has a
// single sheet. The names have to match the sheets of the template workbook.
std::string TdmCertificateActOfSelling::SheetName(bool Vat) const {
  switch (FLayout) {
    case alAct2: return "CertificateActOfSelling2";
    case alAct3: return Vat ? "CertificateActOfSelling3" : "CertificateActOfSelling3_no_nds";
    default: break;
  }
  if (Vat) return IsRound == 1 ? "CertificateActOfSelling" : "CertificateActOfSellingFloat";
  // The second name is shortened to "Cert": with the full word it would have 35 characters, and
  // Excel allows 31 in a sheet name.
  return IsRound == 1 ? "CertificateActOfSelling_no_nds" : "CertActOfSellingFloat_no_nds";
}

// The template cells that OutServiceTotals repeats for each service. For act 3 the last column has
// to agree with the column shift in exlrptMainBeforeBuild: with VAT but no discount VAT, H has
// moved into G, so the range ends at G.
std::string TdmCertificateActOfSelling::ServiceTotalsRange(bool Vat) const {
  switch (FLayout) {
    case alAct2: return "B33:G33";
    case alAct3: return !Vat ? "B26:F26" : ShowDiscountVat ? "B26:H26" : "B26:G26";
    default: return Vat ? "B33:G33" : "B33:F33";
  }
}

// Rounds only when IsRound is exactly 1; any other value passes the figure through unchanged.
double TdmCertificateActOfSelling::RoundValue(double Value) const {
  return IsRound == 1 ? RoundAwayFromZero(Value) : Value;
}

// Sets up one run: bands, service totals, template sheet and empty working data. The base's
// Prepare comes last, when all of this is in place.
void TdmCertificateActOfSelling::Prepare() {
  const bool vat = ShowVat();
  // Without grouping by outlet, act 2 sorts a client's lines by card straight away, so the outlet
  // fields leave the index and the outlet bands go with them. Keeping the old index would split
  // one card's lines among outlets.
  if (FLayout == alAct2 && !GroupByPOSOption()) {
    DS->SetIndexFieldNames("client_id;card;service_id;date_of");
    DeleteBand(GetGroupFooterName(3));
    DeleteBand("GroupHeader2");
    DeleteBand("GroupHeader3");
  } else {
    // Groups 2 and 3 head with one and the same template row: the inner
    // group's header alone writes it (a change of the outer group breaks
    // the inner one too), so that the line stands once.
    DeleteBand("GroupHeader2");
  }
  FTotals.reset();  // gives the component's events back
  // The old list has to be gone before this line: a plain assignment would construct the new list
  // while the old one still held the component's events, and destroy the old one afterwards.
  FTotals = std::make_unique<TEXLTotalOrderList>(this);
  FTotals->OutTotalEvent = [this](TEXLTotalOrderList* s, const std::string& t, const std::string& r, int& c) {
    OutServiceTotals(s, t, r, c);
  };
  FTotals->AddTotal(ServiceTotalsRange(vat), cldsService);
  FTotals->SetActive(true);
  if (FLayout != alAct3) exlrptMain->SetTemplSheet(SheetName(vat));
  // Recreating the dataset drops the totals of an earlier run, which AddServiceTotal would
  // otherwise go on adding to.
  cldsService->Close();
  cldsService->CreateDataSet();
  // After the reset, the first client of the run opens the shared cursors again with the current
  // dates and options.
  FLines.Reset();
  FBalances.Reset();
  TEXLBaseAmountRep::Prepare();
}

// The order matters: ProcessItemData uses the client id, details and balances that SetItemParams
// loads.
void TdmCertificateActOfSelling::CountItem(TDBItem* Item) {
  SetItemParams(Item);
  ProcessItemData(Item);
}

// Loads everything about one client except its sale lines. The lines of all listed clients are
// opened once, at the first client, and later clients just find their place in that cursor.
void TdmCertificateActOfSelling::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // Serves here as a holder of parameters: the client's id and kind are read back from it after
  // the base call, and its options are copied to the query for all clients.
  TOraStoredProc* work = stprocCertificateActOfSelling;
  work->ParamByName("P_ONLYCURRENTCLIENTCARDS")->SetAsInteger(OnlyCurrentClientCards);
  // Act 3 passes 0 whatever IsRound says, while RoundValue still follows IsRound when the line is
  // stored.
  work->ParamByName("IS_ROUND")->SetAsInteger(FLayout == alAct3 ? 0 : IsRound);
  if (FLayout != alAct2) work->ParamByName("P_CALC_DISC_DIFF_TARIF")->SetAsInteger(CalcDiscDiffTarif);
  FClientID = work->ParamByName("PID_CLIENT")->AsInteger();
  FClientKind = work->ParamByName("PWHO")->AsInteger();
  if (!FLines.Opened()) {
    TOraStoredProc* lines = stprocActsOfSelling;
    lines->ParamByName("PWHO")->SetAsInteger(FClientKind);
    lines->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    lines->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    for (const char* name : {"P_ONLYCURRENTCLIENTCARDS", "IS_ROUND", "P_CALC_DISC_DIFF_TARIF"})
      lines->ParamByName(name)->SetValue(work->ParamByName(name)->Value());
    FLines.Open(lines, GetItemList(), Item);
  }

  // Closed first so that the new client id takes effect on opening. The row stays open after
  // counting, and SetClientFields and later SellerDetails read it.
  stprocInfOfClient->Close();
  stprocInfOfClient->ParamByName("P_CLIENT_ID")->SetAsFloat(FClientID);
  stprocInfOfClient->ParamByName("P_WHO")->SetAsFloat(FClientKind);
  stprocInfOfClient->ParamByName("P_ANOTHER_IS_BUYER")->SetAsFloat(0);
  stprocInfOfClient->ParamByName("P_IS_BELAR")->SetAsFloat(FLayout == alAct3 ? 0 : ShowMFO);
  stprocInfOfClient->Open();

  stprocMainService->Close();
  stprocMainService->ExecProc();
  const int mainService = stprocMainService->ParamByName("RESULT")->AsInteger();

  TOraStoredProc* balance = stprocBalanceOfClient;
  balance->Close();
  balance->ParamByName("P_CLIENT_ID")->SetAsFloat(FClientID);
  balance->ParamByName("P_WHO")->SetAsFloat(FClientKind);
  balance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  balance->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  balance->ParamByName("P_SERVICE_ID")->SetAsFloat(mainService);
  balance->ParamByName("P_BALANCE_TYPE")->SetAsFloat(1);
  balance->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
  balance->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
  // The balances of the whole list are opened together only if Worth finds that it pays; until
  // then the question is asked again for each client. Either way Call leaves the client's figures
  // in the parameters of balance, so the code below reads them from one place. The parameters have
  // to be set before this, as balance is handed to Open.
  if (!FBalances.Opened() && TClientRangeRows::Worth(GetItemList(), balance->Session()))
    FBalances.Open(stprocBalancesOfClients, balance, GetItemList());
  FBalances.Call(balance, FClientID);
  // A null output counts as zero, so a client without a balance still gets figures.
  auto output = [balance](const char* name) {
    TOraParam* p = balance->ParamByName(name);
    return p->IsNull() ? 0.0 : p->AsFloat();
  };
  FAmountOnBegin = RoundValue(output("P_AMOUNT_ON_BEGIN"));
  FAmountOnEnd = RoundValue(output("P_AMOUNT_ON_END"));
  // The difference is rounded once, so it can differ from the difference of two separately rounded
  // amounts.
  FAccountTurnover = RoundValue(output("P_AMOUNT_WRITTEN_ON") - output("P_AMOUNT_WRITTEN_OFF"));
}

// Fills the client's part of the DS record being added, so it has to be called between Append and
// Post. The same details and balances are repeated in each of the client's lines, where the
// client's header and footer can pick them up.
void TdmCertificateActOfSelling::SetClientFields(TDBItem* Item) {
  TDataSet* inf = stprocInfOfClient;
  const bool found = inf->Active() && !inf->IsEmpty();
  // If the details query is closed or returned no row, each of these texts is empty, and the act
  // still prints.
  auto info = [inf, found](const char* name) { return found ? Text(inf, name) : std::string(); };
  DS->FieldByName("client_id")->SetAsFloat(Item->GetID());
  DS->FieldByName("client_name")->SetAsString(Item->GetCaption());
  DS->FieldByName("client_inn")->SetAsString(VarToStr(Item->Keys[3]));
  DS->FieldByName("client_address")->SetAsString(VarToStr(Item->Keys[4]));
  DS->FieldByName("client_phone")->SetAsString(info("client_phone"));
  DS->FieldByName("client_desc_bank")->SetAsString(info("client_desc_bank"));
  if (FLayout != alAct2) {
    DS->FieldByName("client_primechanie")->SetAsString(info("client_primechanie"));
    DS->FieldByName("client_country")->SetAsString(info("country"));
    DS->FieldByName("client_city")->SetAsString(info("city"));
  }
  DS->FieldByName("amount_on_begin")->SetAsFloat(FAmountOnBegin);
  DS->FieldByName("amount_on_end")->SetAsFloat(FAmountOnEnd);
  DS->FieldByName("account_turnover")->SetAsFloat(FAccountTurnover);
}

// Adds a single row so that a client without sales still gets an act with its balances.
// AddServiceTotal is not called and service_id stays unset, so OutServiceTotals finds nothing for
// the client and hides the totals row.
void TdmCertificateActOfSelling::AppendClientWithoutLines(TDBItem* Item) {
  DS->Append();
  SetClientFields(Item);
  DS->FieldByName("pos_emitent")->SetAsString("");
  // In act 2 this field is an integer and is left null, since an empty text is no number.
  if (FLayout != alAct2) DS->FieldByName("pos_id")->SetAsString("");
  DS->FieldByName("card")->SetAsString("");
  DS->FieldByName("service_name")->SetAsString("");
  if (FLayout != alAct2)
    DS->FieldByName("INN")->SetAsString(TranslateAplText(FLayout == alAct3 || UnnAsInn == 1 ? rrstrVATNumber
                                                                                           : rrstrUVATNumber));
  if (FLayout == alAct1) DS->FieldByName("add_discount")->SetAsFloat(0);
  DS->Post();
}

// Copies the cursor's current row into DS and adds it to the service totals. The cursor is not
// moved here; the loop in ProcessItemData does that.
void TdmCertificateActOfSelling::AppendLine(TDBItem* Item, TDataSet* Cursor) {
  const double cost = Num(Cursor, "after_sumprice"), discount = Num(Cursor, "discount");
  double vatAmount, vatWithoutDiscount, discountVat;
  if (FLayout == alAct2) {
    // The VAT contained in the cost at the line's rate.
    const double rate = Num(Cursor, "vat");
    // For a cost of 118 with a rate of 18 this gives 118 * 18 / 118 = 18. With a discount of 11.8
    // the VAT before discount is 129.8 * 18 / 118 = 19.8, and the discount's own share is 1.8. A
    // rate of -100 would divide by zero and gives 0 instead.
    auto contained = [rate](double Value) { return 100 + rate == 0 ? 0.0 : Value * rate / (100 + rate); };
    vatAmount = contained(cost);
    vatWithoutDiscount = contained(cost + discount);
    discountVat = ShowDiscountVat ? contained(discount) : 0.0;
  } else {
    // The other layouts take the VAT amounts ready from the query rather than deriving them from
    // the rate.
    vatAmount = Num(Cursor, "amount_valt_saved");
    vatWithoutDiscount = Num(Cursor, "amount_vat_without_vat");
    discountVat = ShowDiscountVat ? Num(Cursor, "discount_vat") : 0.0;
  }
  const std::string serviceName = Text(Cursor, UseBuxServiceName == 1 ? "sname" : "service_name");

  DS->Append();
  SetClientFields(Item);
  DS->FieldByName("pos_emitent")->SetAsString(Text(Cursor, "pos_emitent"));
  if (FLayout == alAct2) {
    const Variant pos = Cursor->FieldByName("pos_id")->Value();
    // A null outlet stays null, "7" becomes 7, and text that is not a number becomes 0, so all
    // such outlets share the number 0.
    DS->FieldByName("pos_id")->SetValue(pos.IsNull() ? pos : Variant(StrToIntDef(VarToStr(pos), 0)));
    DS->FieldByName("pos")->SetValue(DS->FieldByName("pos_id")->Value());
  } else {
    DS->FieldByName("pos_id")->SetAsString(Text(Cursor, "pos_id"));
  }
  // Goes through the locale's format, so two times that look alike on the sheet are equal in DS as
  // well.
  DS->FieldByName("date_of")->SetValue(LocaleDateTime(Cursor->FieldByName("date_of")));
  DS->FieldByName("card")->SetAsString(Text(Cursor, "card_gr_number"));
  DS->FieldByName("service_id")->SetValue(Cursor->FieldByName("service_id")->Value());
  DS->FieldByName("service_name")->SetAsString(serviceName);
  DS->FieldByName("amount")->SetValue(Cursor->FieldByName("amount")->Value());
  DS->FieldByName("after_price")->SetValue(Cursor->FieldByName("after_price")->Value());
  DS->FieldByName("after_sumprice")->SetAsFloat(RoundValue(cost));
  DS->FieldByName("vat")->SetValue(Cursor->FieldByName("vat")->Value());
  DS->FieldByName("vat_amount")->SetAsFloat(RoundValue(vatAmount));
  DS->FieldByName("discount")->SetAsFloat(RoundValue(discount));
  // Rounded from the exact difference, so with rounding on it need not equal the rounded cost
  // minus the rounded VAT.
  DS->FieldByName("after_sumprice_without_vat")->SetAsFloat(RoundValue(cost - vatAmount));
  DS->FieldByName("amount_vat_without_vat")->SetAsFloat(RoundValue(vatWithoutDiscount));
  if (FLayout == alAct2) {
    DS->FieldByName("DISCOUNT_VAT")->SetAsFloat(RoundValue(discountVat));
  } else {
    DS->FieldByName("INN")->SetAsString(TranslateAplText(FLayout == alAct3 || UnnAsInn == 1 ? rrstrVATNumber
                                                                                           : rrstrUVATNumber));
    DS->FieldByName("DISCOUNT_VAT")->SetAsFloat(RoundValue(discountVat));
    DS->FieldByName("pos_full_name")->SetAsString(Text(Cursor, "pos_full_name"));
    DS->FieldByName("odometr")->SetValue(Cursor->FieldByName("odometr")->Value());
    DS->FieldByName("pos_price")->SetValue(Cursor->FieldByName("pos_price")->Value());
  }
  if (FLayout == alAct2) {
    DS->FieldByName("INN")->SetAsString(TranslateAplText(UnnAsInn == 1 ? rrstrVATNumber : rrstrUVATNumber));
  }
  // When holders are shown, the label is written even if the line names no holder; an empty text
  // comes only from switching the option off.
  DS->FieldByName("CARD_HOLDER")->SetAsString(
      ShowCardHolder ? ", " + AnsiLowerCase(TranslateAplText(rrstrHolder)) + ": " + Text(Cursor, "CARD_HOLDER") : "");
  if (FLayout == alAct1) DS->FieldByName("add_discount")->SetAsFloat(Num(Cursor, "add_dsum"));
  DS->Post();
  // Called after Post with DS still on the new row, because AddServiceTotal reads the stored,
  // rounded amounts from it.
  AddServiceTotal(Cursor);
}

// The line as DS keeps it, added to its client's and service's total.
void TdmCertificateActOfSelling::AddServiceTotal(TDataSet* Cursor) {
  // Money comes from DS, already rounded, so the totals are sums of the figures shown in the
  // lines; the quantity comes unrounded from the cursor.
  const Variant client = DS->FieldByName("client_id")->Value(), service = DS->FieldByName("service_id")->Value();
  const double amount = Num(Cursor, "amount"), vat = DS->FieldByName("vat_amount")->AsFloat(),
               cost = DS->FieldByName("after_sumprice")->AsFloat(), discount = DS->FieldByName("discount")->AsFloat(),
               discountVat = DS->FieldByName("DISCOUNT_VAT")->AsFloat();
  // The key is client plus service, so the same service bought by two clients gives two rows. A
  // found row only grows: its service name and unit remain those of the first line.
  if (cldsService->Locate("client_id;service_id", VarArrayOf({client, service}))) {
    cldsService->Edit();
    auto grow = [this](const char* name, double by) {
      TField* field = cldsService->FieldByName(name);
      field->SetAsFloat(field->AsFloat() + by);
    };
    grow("amount", amount);
    grow("vat_sumprice", vat);
    grow("after_sumprice", cost);
    grow("discount", discount);
    // The discount_vat field exists in act 3's dataset alone, so the same test has to guard each
    // use of it.
    if (FLayout == alAct3) grow("discount_vat", discountVat);
    cldsService->Post();
    return;
  }
  cldsService->Append();
  cldsService->FieldByName("client_id")->SetValue(client);
  cldsService->FieldByName("service_id")->SetValue(service);
  cldsService->FieldByName("service_name")->SetAsString(DS->FieldByName("service_name")->AsString());
  cldsService->FieldByName("amount")->SetAsFloat(amount);
  cldsService->FieldByName("vat_sumprice")->SetAsFloat(vat);
  cldsService->FieldByName("after_sumprice")->SetAsFloat(cost);
  cldsService->FieldByName("discount")->SetAsFloat(discount);
  cldsService->FieldByName("service_unit")->SetAsString(Text(Cursor, "service_unit"));
  if (FLayout == alAct3) cldsService->FieldByName("discount_vat")->SetAsFloat(discountVat);
  cldsService->Post();
}

// Seek places the shared cursor at the client's first line, and the loop runs until the cursor
// leaves that client. A client without lines is left out unless ShowClientsWithoutTrn is set.
void TdmCertificateActOfSelling::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = stprocActsOfSelling;
  if (!FLines.Seek(FClientID)) {
    if (ShowClientsWithoutTrn) AppendClientWithoutLines(Item);
    return;
  }
  for (; FLines.On(FClientID); cursor->Next()) AppendLine(Item, cursor);
}

std::string TdmCertificateActOfSelling::ReportDateText(const std::string& Suffix) const {
  return DocumentDateText(EndDate) + Suffix;
}

// Runs after counting and before the first cell is written: settles the build's settings, number
// formats and dictionary values, then adapts the template to the discount VAT option.
void TdmCertificateActOfSelling::exlrptMainBeforeBuild() {
  const bool vat = ShowVat();
  // The reader's language and the VAT setting hold for the whole build:
  // asked once, not for every cell.
  FVatOfBuild = vat;
  FEnglishTitles = pckLANG_PACK && pckLANG_PACK->ExecProc("get_user_rep_lang_id").AsInteger() == LanguageEnglish;
  switch (FLayout) {
    case alAct1:
      // These are template addresses, grouped by kind of figure. Act 1's detail row 24 corresponds
      // to row 22 in act 2 and row 17 in act 3, which is why the lists differ.
      SetNumberFormat("G24;G26;G28;G30;E33;E35", "", 1);
      SetNumberFormat("H24;I24", "", 2);
      SetNumberFormat("K24;K24:M24;K26:M26;K28:M28;K30:M30;C33;F33:G33;E37:E45", "", 3);
      break;
    case alAct2:
      SetNumberFormat("G24;G26;G28;G30;E33;E35;E37", "", 1);
      SetNumberFormat("H22", "", 2);
      SetNumberFormat("K22:L22;J24:L30;C33;F33:G33;F35:G35;E38:E45", "", 3);
      break;
    case alAct3:
      SetNumberFormat("G17;G19;G21;G23;E26;E28", "", 1);
      SetNumberFormat("H17", "", 2);
      SetNumberFormat("K17;K17:M17;K19:M19;K21:M21;K23:M23;C26;F26:H26", "", 3);
      break;
  }

  // Act 1 gets its dates and years without the translated year suffix.
  const std::string yearSuffix = FLayout == alAct1 ? "" : TranslateAplText(rstr_cd17a_ShortYear);
  if (FLayout != alAct2) SetDictField("AddedInformation", FLayout == alAct3 ? ReportFooterText() : "");
  stprocMainService->Close();
  stprocMainService->ExecProc();
  // The main service's short name: its unit, the main currency.
  FMainServiceName = VarToStr(opParamPack->ExecProc("GET_MAIN_MES"));
  SetDictField("currency_name", FMainServiceName);
  SetDictField("report_date", ReportDateText(yearSuffix));

  TOraStoredProc* config = stprocGetConfig;
  config->Close();
  config->Open();
  const bool haveConfig = !config->IsEmpty();
  auto configText = [config, haveConfig](const char* name) { return haveConfig ? Text(config, name) : std::string(); };
  SetDictField("accountant_general", configText("mainbuh"));
  std::string city = configText("city");
  // A city stored as a single space counts as missing; otherwise the line would begin with a blank
  // and a comma.
  if (city == " ") city.clear();
  int serverYear, serverMonth, serverDay;
  DecodeDate(GetServerDate(Session), serverYear, serverMonth, serverDay);
  const std::string year = IntToStr(serverYear) + yearSuffix;
  // The year beside the city is the server's current one, while "year" and "month" come from the
  // end of the period. A report up to 31 December 2023 made in January 2024 shows 2024 beside the
  // city, but 2023 and "12" in the other two.
  SetDictField("emitent_city", city.empty() ? year : city + ", " + year);
  int endYear, endMonth, endDay;
  DecodeDate(EndDate, endYear, endMonth, endDay);
  SetDictField("year", IntToStr(endYear));
  SetDictField("month", Format("%.2d", {endMonth}));

  // The seller: the centre's firm, or the issuer itself when it names none.
  const TSellerDetails seller =
      SellerDetails(config, stprocInfOfClient, FLayout == alAct1 && UnnAsInn != 1);
  SetDictField("emitent_sett_acc", seller.SettAcc);
  SetDictField("emitent_bank", seller.Bank);
  SetDictField("emitent_inn", seller.Inn);
  SetDictField("emitent_address", seller.Address);
  if (FLayout != alAct2)
    SetDictField("inn", TranslateAplText(FLayout == alAct3 || UnnAsInn == 1 ? rrstrVATNumber : rrstrUVATNumber));

  TWorksheet& templ = exlrptMain->TemplateSheet();
  if (FLayout == alAct3) {
    SetResField("Card", AnsiUpperCase(CaptionText("{rrstrCard}")));
    // Needed only with VAT, because the sheet without VAT has its totals end at column F.
    if (!ShowDiscountVat && vat) {
      // The discount VAT column is taken out: the columns right of it move left.
      for (int row = 25; row <= 28; ++row) {
        // G is copied to F before H overwrites G; in the other order both columns would end up
        // with H's content.
        templ.Range("F" + IntToStr(row)).SetValue(templ.Range("G" + IntToStr(row)).Value());
        templ.Range("G" + IntToStr(row)).SetValue(templ.Range("H" + IntToStr(row)).Value());
      }
      const TXLRange last = templ.Range("H25:H26");
      last.Borders().SetLineStyle(xlLineStyleNone);
      // The left edge of H is also the right edge of G, now the last column, so it is drawn again
      // after the borders are cleared.
      last.Borders(xlEdgeLeft).SetLineStyle(xlContinuous);
      last.ClearContents();
      templ.Range("H28").Borders().SetLineStyle(xlLineStyleNone);
      templ.Range("H28").ClearContents();
    }
    // The rows treated below belong to the footer of acts 1 and 2; act 3's client footer already
    // ends at row 44.
    return;
  }
  // The discount VAT line of the footer: hidden, or shown with the
  // discount line worded for it.
  if (!ShowDiscountVat) {
    // A row height of 0 hides the row and keeps the numbering of the rows below it, on which the
    // other addresses rely.
    for (TWorksheet* sheet : TargetSheets()) sheet->Range("B43:E43").EntireRow().SetRowHeight(0);
  } else {
    // Row 44 only supplies the wording: its columns B to E replace those of row 40, and the row
    // itself is then hidden.
    for (int col = 2; col <= 5; ++col) templ.Cells(40, col).SetValue(templ.Cells(44, col).Value());
    for (TWorksheet* sheet : TargetSheets()) sheet->Range("B44:E44").EntireRow().SetRowHeight(0);
  }
}

// Runs for each cell, so the test on column 1 makes the work happen once per row.
void TdmCertificateActOfSelling::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                      int Col, int Row, int TemplateRow) {
  // The last row of the client footer band, 51 in act 1 and 44 in act 3. The sheet row written
  // from it ends the client's act and is remembered for exlrptMainAfterBuild.
  const int lastFooterRow = FLayout == alAct3 ? 44 : 51;
  if (FLayout != alAct2 && Col == 1 && TemplateRow == lastFooterRow) PageBreakRows.push_back(Row);
  if (Col != 1) return;
  if (Band->BandType() != xlrbtMasterData && Band->DisplayName() != GetGroupFooterName(3)) return;
  const std::string cell = FLayout == alAct3 ? "H" : "G";
  // Column A's value is passed on to format the cell in G or H. That column is therefore still
  // needed during the build and is emptied only afterwards.
  FormatByCurrency(*this, Sheet, Row, cell, cell, Value);
}

// Template row 20 is the last row of act 1's client header and holds the column titles. The amount
// stands in column 13 with VAT and in column 11 without it, as the two kinds of sheet have
// different columns.
void TdmCertificateActOfSelling::exlrptMainSetCellValue(int TemplateRow, int Col, Variant& Value) {
  if (!FEnglishTitles || TemplateRow != 20) return;
  const bool vat = FVatOfBuild;
  if (Col == 5) Value = Variant("Product");
  else if (Col == 7) Value = Variant("Quantity");
  else if ((Col == 13 && vat) || (Col == 11 && !vat)) Value = Variant("Amount");
}

void TdmCertificateActOfSelling::exlrptMainAfterBuild(TWorksheet& Sheet) {
  // Column A holds working values for the build and is emptied once no cell event needs it.
  Sheet.Range("A:A").SetFormula("");
  if (FLayout == alAct2 || !ClientNewPage) return;
  const THPageBreaks breaks(Sheet);
  // Excel puts a horizontal break above the given cell, hence the next row: a footer ending at row
  // 51 gives a break at A52, where the next client begins.
  for (int row : PageBreakRows) breaks.Add(Sheet.Range(GetCellAddress(row + 1, 1)));
}

// Called for the totals range of each client's footer. It narrows cldsService to the client of the
// current group, and the default output then writes just the rows in that range.
void TdmCertificateActOfSelling::OutServiceTotals(TEXLTotalOrderList* Sender, const std::string& TemplRange,
                                                  const std::string& Range, int& Copies) {
  Variant client;
  Sender->GetMainDSFieldsValues("client_id", client);
  // The client's totals by a range of the index on the client, in the order they were added.
  if (cldsService->IndexFieldNames() != "client_id") cldsService->SetIndexFieldNames("client_id");
  // A missing client id becomes -1, so that the range has a definite key instead of a null.
  const Variant key(client.IsNull() || client.IsEmpty() ? -1.0 : client.AsDouble());
  cldsService->SetRange({key}, {key});
  if (!cldsService->IsEmpty()) {
    Sender->DefaultOutTotal(Sender, TemplRange, Range, Copies, false);
    return;
  }
  // A client shown without lines: no service totals.
  EXLReport->Sheet().Range(Range).EntireRow().SetRowHeight(0);
}

void TdmCertificateActOfSelling::DataModuleDestroy() {
  // An error on closing, for instance after a lost connection, is swallowed so that the rest of
  // the cleanup and the base's part still run.
  try {
    stprocMainService->Close();
  } catch (const Exception&) {
  }
  PageBreakRows.clear();
  TEXLBaseAmountRep::DataModuleDestroy();
}
