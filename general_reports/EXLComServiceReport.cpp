/*
 * Builds an Excel sheet of turnover by service for the checked clients. ProcessItemData filters
 * each client's cursor rows into cdsTempData and, along the way, feeds the totals by service in
 * DS_2 and the balance rows in cldsBalanceOfClient. exlrptMainBeforeBuild then copies the
 * collected rows into DS in grid order and reshapes the template. During the build the field and
 * cell handlers share FBlockCounter and FRowsToDelete to fill the balance blocks and note the
 * spare ones, which DoAfterBuild removes. The options have to be set before collecting starts,
 * because they choose the procedure, the filters and the columns.
 */
#include "EXLComServiceReport.h"

#include <algorithm>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Size stays 0 for types without a length, so only the string entries give it.
struct TFieldDecl {
  const char* Name;
  TFieldType Type;
  int Size = 0;
};

// The rows of cdsTempData and DS, after ID and Name.
const TFieldDecl RowFields[] = {
    {"OKPO", ftString, 20},      {"GRAF_NUM", ftString, 40},      {"ID_SERVICE", ftFloat},
    {"SERVICE", ftString, 200},  {"AMOUNT", ftFloat},             {"AFTER_PRICE", ftString, 50},
    {"BEFORE_SUMPRICE_CL", ftFloat}, {"BEFORE_SUMPRICE_TO", ftFloat}, {"DISCONT", ftFloat},
    {"AFTER_SUMPRICE_CL", ftFloat},  {"ID_PAY", ftFloat},         {"NAME_PAY", ftString, 20},
    {"OWNER", ftString, 200},    {"AFTER_SUMPRICE_TO", ftFloat},
};

// The six sums after the key and the name stand in the order of CursorSums, because
// AddServiceTotal and FoldServiceTotals address them by position. A field moved here has to move
// there too.
const TFieldDecl TotalFields[] = {
    {"ID_SERVICE", ftInteger}, {"SERVICE", ftString, 200}, {"AMOUNT", ftFloat}, {"BEFORE_SUMPRICE_CL", ftFloat},
    {"BEFORE_SUMPRICE_TO", ftFloat}, {"DISCONT", ftFloat}, {"SUMPRICE_CL", ftFloat}, {"SUMPRICE_TO", ftFloat},
};
// The summed fields of the totals by service (from AMOUNT on).
constexpr int TotalValueFirst = 2, TotalValueCount = 6;

// LoadClientBalance appends its records by position, so its value list must keep this order.
// service_id and service_name receive the currency's key and name.
const TFieldDecl BalanceFields[] = {
    {"client_no", ftInteger},        {"client_id", ftFloat},        {"client_status", ftInteger},
    {"service_id", ftInteger},       {"service_name", ftString, 50}, {"amount_on_begin", ftFloat},
    {"amount_on_end", ftFloat},      {"amount_on_now", ftFloat},    {"amount_written_on", ftFloat},
    {"amount_written_off", ftFloat}, {"amount_selling", ftFloat},   {"terminal_credit", ftFloat},
    {"amount_posponed", ftFloat},    {"amount_os", ftFloat},
};

// The cursor's values that make a row's sums, in the order of TotalFields.
const char* const CursorSums[] = {"AMOUNT", "BEFORE_SUMPRICE_CL", "BEFORE_SUMPRICE_TO", "DISCONT",
                                  "AFTER_SUMPRICE_CL", "AFTER_SUMPRICE_TO"};

// The caption and the value cell of each line of a balance block.
struct TBalanceLine {
  std::string Caption, Value;
};

// The index of a line decides its place, as InsertBalanceBlocks takes them by number: 0 is the
// heading row, 1 to 4 fill the left half and 5 to 8 the right half of the same four rows. The
// dates enter the captions as the tags #Dt1 and #Dt2, not as values.
std::vector<TBalanceLine> BalanceLines() {
  auto text = [](const TResString& s) { return TranslateAplText(s); };
  return {{text(rrstr_Currency), "#service_name"},
          {Format(text(rrstr_fmt_IncBlncOnDate), {"#Dt1"}), "#amount_on_begin"},
          {text(rrstr_stt_Replenished), "#amount_written_on"},
          {text(rrstr_stt_ChargedOff), "#amount_written_off"},
          {text(rrstrServed), "#amount_selling"},
          {text(rrstrCreditOnTerminal), "#terminal_credit"},
          {text(rrstr_DRRealized), "#amount_os"},
          {text(rrstrDRRealizedOS), "#amount_posponed"},
          {Format(text(rrstr_fmt_OutBlncOnDate), {"#Dt2"}), "#amount_on_end"}};
}

constexpr int BalanceBlocks = 10, BalanceBlockRows = 6;
// Has to exceed the real service keys: DS_2 is sorted by ID_SERVICE, and only then does the folded
// line come last.
constexpr int OthersServiceID = 999999999;
// Stands in for a value when a block has no balance row; exlrptMainFormatCell recognises it in
// column F and notes the row for deletion.
const char* const RecordForDeleteMark = "RecordForDeleteMark";

// The key is compared as text, so a numeric 1 and a string "1" both match, while a null key turns
// into an empty string and does not.
bool IsServiceCountedInMoney(const Variant& ServiceID) { return VarToStr(ServiceID) == "1"; }

}  // namespace

TEXLComServiceReportDM::TEXLComServiceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER." + routine);
    return p;
  };
  ospGET_CLIENT_SERVICE_BALANSE = proc("ospGET_CLIENT_SERVICE_BALANSE", "COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE");
  ospGET_CLIENTS_SERVICE_BALANSE =
      proc("ospGET_CLIENTS_SERVICE_BALANSE", "COMMON_REPORTS_PACK.GET_CLIENTS_SERVICE_BALANSE");
  ospGET_CLIENT_SERVICE_BALANSE_2 =
      proc("ospGET_CLIENT_SERVICE_BALANSE_2", "COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE_2");
  ospGET_CLIENT_CARD_SRV_BALANSE =
      proc("ospGET_CLIENT_CARD_SRV_BALANSE", "COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE");
  ospGET_CLIENT_CARD_SRV_BALANSE_2 =
      proc("ospGET_CLIENT_CARD_SRV_BALANSE_2", "COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE_2");
  stprocClientSelling = proc("stprocClientSelling", "BALANCEPACK.CLIENT_SELLING");

  oqService = new TOraQuery(this);
  oqService->SetName("oqService");
  // The join with the temporary key list leaves only the chosen services, so a failed Locate in
  // this query is what makes ProcessItemData skip a cursor row.
  oqService->SetSQLText(
      "SELECT s.id_uslugi, s.nazvanie_uslugi || ' (' || s.ed_izmereniya || ')' AS service\r\n"
      "FROM &shema.V_DRZK_ECFIL001 s JOIN X$TEMP_ID t ON t.id = s.id_uslugi AND t.type = :srv_type");
  opTemp_Tbls = new TOraPackage(this);
  opTemp_Tbls->SetName("opTemp_Tbls");
  opTemp_Tbls->SetPackageName("OWNER.TEMPORARY_TABLES_PACK");

  auto data = [this](const char* name, std::initializer_list<TFieldDecl> fields) {
    auto* d = new TClientDataSet(this);
    d->SetName(name);
    for (const TFieldDecl& f : fields) AddField(d, f.Name, f.Type, f.Size);
    return d;
  };
  auto declare = [this](TDataSet* d, const auto& fields) {
    for (const TFieldDecl& f : fields) AddField(d, f.Name, f.Type, f.Size);
  };
  cdsTempData = data("cdsTempData", {{"ID", ftFloat}, {"Name", ftString, 120}});
  declare(cdsTempData, RowFields);
  // The leading ID is what the master link in CopyRowsInGridOrder selects by. The order ID,
  // ID_PAY, GRAF_NUM follows the nesting of the report's groups and keeps equal keys together;
  // otherwise one card could open several groups.
  cdsTempData->SetIndexFieldNames("ID;ID_PAY;GRAF_NUM;SERVICE");
  // Rows are copied from cdsTempData to DS by position, so both need the same field order and the
  // same room for the name.
  DS->FieldByName("Name")->SetSize(120);
  declare(DS, RowFields);
  DS_2 = data("DS_2", {});
  declare(DS_2, TotalFields);
  DS_Group = data("DS_Group", {{"ID", ftFloat}, {"AMOUNT", ftFloat}});
  cldsBalanceOfClient = data("cldsBalanceOfClient", {});
  declare(cldsBalanceOfClient, BalanceFields);
  dsTemp = new TDataSource(this);
  dsTemp->SetName("dsTemp");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N7");
  // The groups nest from client through settlement to card: the headers go down in rows 9, 11 and
  // 13, and the footers return in reverse order in rows 17, 19 and 21, with the detail row 15
  // between them.
  AddGroup(1, "A9:N9", "ID", "A21:N22");
  AddGroup(2, "A11:N11", "ID_PAY", "A19:N19");
  AddGroup(3, "A13:N13", "GRAF_NUM", "A17:N17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:N15");
  exlrptMain->Bands().Add(xlrbtSummary, "A24:N35");
  // The footer can be found only after its group has been added. The pointer is kept because the
  // range grows later and the cell handler compares bands with it.
  FClientFooter = exlrptMain->Bands().Find("GroupFooter1 - GH1");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnGetFieldValue = [this](TEXLReport* s, const std::string& n, Variant& v) {
    return exlrptMainGetFieldValue(s, n, v);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLComServiceReportDM::AfterCreate() {
  for (TClientDataSet* data : {DS_2, cldsBalanceOfClient, DS_Group, cdsTempData}) data->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  // client_no follows client_id so that LocateBlockBalance can find a client's k-th balance row by
  // this index.
  cldsBalanceOfClient->SetIndexFieldNames("client_id;client_no");
  DS_Group->SetIndexFieldNames("ID");
  TEXLBaseComReportDM::AfterCreate();
  // Until the build the report's rows are the collected ones: the empty test looks at them.
  exlrptMain->SetDataSet(cdsTempData);
  exlrptMain->SetTemplSheet("ComService");
  SetDictField("CaptionItog", "");
  for (int i = 1; i <= 15; ++i)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_CL_", "BEFORE_SUMPRICE_TO_", "DISCONT_",
                              "SUMPRICE_CL_", "SUMPRICE_TO_"})
      SetDictField(name + IntToStr(i), "");
}

// Switching on only sets the flag, while switching off also removes the card group from the
// template, and nothing here puts it back. The choice therefore has to be made once; repeated
// calls with false do no harm thanks to FindBand.
void TEXLComServiceReportDM::SetCardDetail(bool Value) {
  CardDetail = Value;
  if (!Value && FindBand("GroupHeader3")) DeleteBand("GroupHeader3");
}

// Works like SetCardDetail, on the settlement group. Both flags also steer GetWorkQuery, so they
// must be settled before the first client is processed.
void TEXLComServiceReportDM::SetSplitByPayment(bool Value) {
  SplitByPayment = Value;
  if (!Value && FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
}

void TEXLComServiceReportDM::SetReportParams(const TStringList& Params) {
  TEXLBaseComReportDM::SetReportParams(Params);
  Assert(Params.IndexOfName("CardDetail") >= 0, Title + ": parameter \"CardDetail\" not found");
  // Zero switches the cards off and another number switches them on; text that is not a number
  // makes StrToInt raise an error.
  SetCardDetail(StrToInt(Params.Values("CardDetail")) != 0);
}

// An opened common cursor takes precedence; otherwise the two flags pick one of four procedures.
// CardDetail on with SplitByPayment off, for example, gives ospGET_CLIENT_CARD_SRV_BALANSE. The
// answer changes once Clients is opened, so ask again instead of storing it.
TCustomOraQuery* TEXLComServiceReportDM::GetWorkQuery() {
  if (Clients.Opened()) return Clients.Query();
  if (CardDetail) return SplitByPayment ? ospGET_CLIENT_CARD_SRV_BALANSE_2 : ospGET_CLIENT_CARD_SRV_BALANSE;
  return SplitByPayment ? ospGET_CLIENT_SERVICE_BALANSE_2 : ospGET_CLIENT_SERVICE_BALANSE;
}

// The common procedure serves only the plain form of the report; with cards or settlement there is
// none, and the result is null.
TOraStoredProc* TEXLComServiceReportDM::GetClientsQuery() {
  return CardDetail || SplitByPayment ? nullptr : ospGET_CLIENTS_SERVICE_BALANSE;
}

void TEXLComServiceReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TEXLComServiceReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(8);
  TEXLBaseComReportDM::PrepareData();
  // The sign convention of the run has to be known before the first client, since
  // PassesAmountRange and LoadClientBalance both turn figures by it.
  FMark = PARAM_PACK->VariableByName("MARK").AsInteger();
  // The services the window listed, under the key it listed them with.
  oqService->Close();
  oqService->ParamByName("srv_type")->SetAsString(opTemp_Tbls->VariableByName("C$_REP_OBPOUSL_SRV_LIST").AsString());
  oqService->Open();
}

std::unique_ptr<TDBItem> TEXLComServiceReportDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  const Variant keys = VarArrayOf({ADataSet->FieldByName("ID")->AsFloat(), ADataSet->FieldByName(NameField)->AsString(),
                                   ADataSet->FieldByName("OKPO")->AsString()});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("Caption")->AsString());
}

void TEXLComServiceReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // The parameters go to whichever cursor is current, so each work procedure, the common one
  // included, has to declare all five.
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(UseIBSTrn);
  query->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice);
  query->ParamByName("P_DISCONT")->SetAsInteger(DiscountByFixPrice);
  query->ParamByName("P_ALL_SERVICE")->SetAsInteger(AllServices);
  query->ParamByName("P_TYPE")->SetAsInteger(ServicingMode);
}

// --- collecting -------------------------------------------------------------------------------------

// With MARK 1 servicings are negative: the range holds their absolute value.
bool TEXLComServiceReportDM::PassesAmountRange(double Total) const {
  // With MARK 1 a total of -150 becomes 150 and passes a range of 100 to 200, both bounds
  // included. A zero total fails even when the range starts at 0.
  const double value = FMark == 1 ? -Total : Total;
  return value > 0 && value >= AmountRangeFrom && value <= AmountRangeTo;
}

void TEXLComServiceReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Not every procedure returns these fields. FindField gives null for an absent one, where
  // FieldByName would raise an error, and the row then gets an empty card or settlement 0.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  TField* idPay = cursor->FindField("ID_PAY");
  TField* owner = CardDetail ? cursor->FindField("OWNER") : nullptr;
  if (cursor->IsEmpty()) return;
  const double client = Item->Keys[0].AsDouble();
  if (UseAmountRange) {
    // The range applies to the whole total of the cursor, taken before the service check, so the
    // rows are read once for the sum and again for the output. Only a client that passes enters
    // DS_Group, and the Locate below drops the rows of the others.
    double total = 0;
    for (cursor->First(); !cursor->Eof(); cursor->Next()) total += cursor->FieldByName("AMOUNT")->AsFloat();
    if (PassesAmountRange(total)) DS_Group->AppendRecord({client, total});
  }
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const Variant serviceID = cursor->FieldByName("id_service")->Value();
    if (!oqService->Locate("ID_USLUGI", serviceID)) continue;  // not a chosen service
    if (UseAmountRange && !DS_Group->Locate("ID", client)) continue;
    // oqService still stands on the record found by the Locate above, which ties its display name
    // to this row. Nothing may move that query in between.
    const std::string service =
        UseIBSTrn ? cursor->FieldByName("SERVICE")->AsString() : oqService->FieldByName("SERVICE")->AsString();
    std::vector<double> sums;
    for (const char* name : CursorSums) sums.push_back(cursor->FieldByName(name)->AsFloat());
    const double price = cursor->FieldByName("AFTER_PRICE")->AsFloat();
    // The price is stored as text so that a zero price leaves the cell empty. The values follow
    // the field order of cdsTempData, which puts AFTER_SUMPRICE_TO last, apart from the other
    // sums.
    cdsTempData->AppendRecord({client, Item->Keys[1], Item->Keys[2], grafNum ? grafNum->AsString() : "", serviceID,
                               service, sums[0], price == 0 ? std::string() : FloatToStr(price), sums[1], sums[2],
                               sums[3], sums[4], idPay ? idPay->AsInteger() : 0,
                               idPay ? cursor->FieldByName("NAME_PAY")->AsString() : "",
                               owner ? owner->AsString() : "", sums[5]});
    AddServiceTotal(serviceID.AsInteger(), service, sums);
    // The balance is fetched at the client's first accepted row, so a client whose rows are all
    // dropped costs no call. Once its records are there, later rows skip the call.
    if (ClientIndicators && !cldsBalanceOfClient->Locate("client_id;client_status", VarArrayOf({client, ClientKind})))
      LoadClientBalance(client);
  }
}

// Totals by service are kept by the service's key: two services of one
// display name stay two lines.
void TEXLComServiceReportDM::AddServiceTotal(int ServiceID, const std::string& Service,
                                             const std::vector<double>& Values) {
  if (DS_2->Locate("ID_SERVICE", ServiceID)) {
    DS_2->Edit();
    // A repeated service adds its sums to the line it already has: quantities 5 and 7 under one
    // key give 12. The name from the first row stays.
    for (int i = 0; i < TotalValueCount; ++i) {
      TField* field = DS_2->Fields()[TotalValueFirst + i];
      field->SetAsFloat(field->AsFloat() + Values[size_t(i)]);
    }
    DS_2->Post();
    return;
  }
  std::vector<Variant> record{ServiceID, Service};
  for (double v : Values) record.emplace_back(v);
  DS_2->AppendRecord(record);
}

void TEXLComServiceReportDM::LoadClientBalance(double ClientID) {
  TOraStoredProc* proc = stprocClientSelling;
  proc->Close();
  proc->ParamByName("P_CLIENT_ID")->SetAsFloat(ClientID);
  proc->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  proc->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  proc->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  proc->Open();
  // With MARK 0 the sold amount is stored with its sign turned, otherwise as it comes: 200 becomes
  // -200 or stays 200.
  const int sign = FMark != 0 ? 1 : -1;
  auto value = [proc](const char* name) { return proc->FieldByName(name)->Value(); };
  // The number restarts at 1 for each client and later ties a balance row to its block in the
  // footer.
  int number = 0;
  for (proc->First(); !proc->Eof(); proc->Next())
    cldsBalanceOfClient->AppendRecord({++number, ClientID, ClientKind, value("currency_id"), value("currency_name"),
                                       value("amount_on_begin"), value("amount_on_end"), value("amount_on_now"),
                                       value("amount_written_on"), value("amount_written_off"),
                                       proc->FieldByName("amount_selling")->AsFloat() * sign,
                                       value("amount_terminal_credit"), value("amount_posponed"), value("amount_os")});
  proc->Close();
}

// --- before the build -------------------------------------------------------------------------------

void TEXLComServiceReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Row numbers and the block position of an earlier build would be applied to the new sheet if
  // they were not reset.
  FRowsToDelete.clear();
  FBlockCounter = 0;
  // The addresses are those of the template before any insertion, so the formats have to be set
  // first. F15 is absent because exlrptMainFormatCell sets that format for each output row by its
  // service.
  SetNumberFormat("F17;F19;F21;F24", "", 1);
  SetNumberFormat("G15:J15;G17:J17;G19:J19;G21:J21;G24:J24;H15:J15;H17:J17;H19:J19;H21:J21;H24:J24", "", 3);
  // I15 lies inside the range G15:J15 of the previous call and has to come after it to keep its
  // own format.
  SetNumberFormat("I15", "", 2);
  CopyRowsInGridOrder();
  TWorksheet& sheet = exlrptMain->Sheet();
  if (!SeparateFixPrice) sheet.Range("I:I").SetColumnWidth(0);
  if (!FirmsOnly) sheet.Range("E:E").SetColumnWidth(0);
  // Read before any row is inserted. InsertServiceTotals must use it ahead of InsertBalanceBlocks,
  // which pushes the summary down and would leave this number stale.
  const int summaryRow = GetBandByType(xlrbtSummary, 1)->Area().Row1;
  if (CommonServiceTotal || ClientIndicators) FoldServiceTotals();
  if (CommonServiceTotal) InsertServiceTotals(summaryRow);
  FMainCurrency.clear();
  // The first row of currency 1 serves, whichever client it belongs to, because cells are later
  // compared by the currency's name. Without such a row the name stays empty.
  if (cldsBalanceOfClient->Locate("service_id", 1))
    FMainCurrency = cldsBalanceOfClient->FieldByName("service_name")->AsString();
  FBalanceValueRow.clear();
  if (ClientIndicators) InsertBalanceBlocks();
}

// The report's rows follow the order of the window's grid.
void TEXLComServiceReportDM::CopyRowsInGridOrder() {
  exlrptMain->SetDataSet(DS);
  // Emptied first so that a second build does not double the rows.
  DS->EmptyDataSet();
  dsTemp->SetDataSet(DataSet);
  // Linked by ID, cdsTempData shows only the rows of the grid's current client. If the grid lists
  // clients 7 and 3, DS gets the rows of 7 and then those of 3; a client without collected rows
  // adds nothing.
  cdsTempData->SetMasterSource(dsTemp);
  cdsTempData->SetMasterFields("ID");
  // The detail follows the grid: its controls stay enabled.
  const TBookmark position = DataSet->GetBookmark();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
    for (cdsTempData->First(); !cdsTempData->Eof(); cdsTempData->Next()) {
      std::vector<Variant> record;
      for (TField* field : cdsTempData->Fields()) record.push_back(field->Value());
      DS->AppendRecord(record);
    }
  // The link is cut before the grid returns to its old position, so the collected rows are no
  // longer filtered by the grid's current client.
  cdsTempData->SetMasterSource(nullptr);
  dsTemp->SetDataSet(nullptr);
  if (DataSet->BookmarkValid(position)) DataSet->GotoBookmark(position);
  DS->First();
}

void TEXLComServiceReportDM::FoldServiceTotals() {
  std::vector<double> others(TotalValueCount, 0.0);
  DS_2->First();
  for (int n = 0; n < 14 && !DS_2->Eof(); ++n) DS_2->Next();
  while (!DS_2->Eof()) {
    for (int i = 0; i < TotalValueCount; ++i) others[size_t(i)] += DS_2->Fields()[TotalValueFirst + i]->AsFloat();
    DS_2->Delete();
  }
  // Kept whenever something was folded into it, not only a quantity.
  if (std::any_of(others.begin(), others.end(), [](double v) { return v != 0; }))
    AddServiceTotal(OthersServiceID, TranslateAplText(rrstrOthers), others);
}

// The totals by service above the summary: a caption row, then one row a service.
void TEXLComServiceReportDM::InsertServiceTotals(int SummaryRow) {
  SetDictField("CAPTIONITOG", TranslateAplText(rrstrTotalOfService) + ":");
  if (DS_2->IsEmpty()) return;
  const int services = DS_2->RecordCount();
  // One row more than there are services, for the caption. Three services at summary row 24 take
  // rows 24 to 27: the caption in 24, the services in 25 to 27.
  for (TWorksheet* sheet : TargetSheets()) sheet->InsertRows(SummaryRow, services + 1);
  SetRangeValues("D" + IntToStr(SummaryRow), "#CaptionItog");
  int row = SummaryRow;
  for (DS_2->First(); !DS_2->Eof(); DS_2->Next()) {
    const std::string r = IntToStr(++row);
    auto put = [&](const char* col, const char* field) { SetRangeValues(col + r, DS_2->FieldByName(field)->Value()); };
    put("D", "SERVICE");
    put("F", "AMOUNT");
    put("G", "BEFORE_SUMPRICE_CL");
    put("H", "BEFORE_SUMPRICE_TO");
    put("J", "DISCONT");
    put("K", "SUMPRICE_CL");
    put("L", "SUMPRICE_TO");
    SetNumberFormat("F" + r, "", IsServiceCountedInMoney(DS_2->FieldByName("ID_SERVICE")->Value()) ? 3 : 1);
    SetNumberFormat("G" + r + ";H" + r + ";J" + r + ";K" + r + ";L" + r, "", 3);
  }
  TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1);
  const TXLArea area = summary->Area();
  // The new rows belong to the summary, so its start stays and only its end moves: with three
  // services A24:N35 becomes A24:N39.
  summary->SetRange(AreaAddress({area.Row1, area.Col1, area.Row2 + services + 1, area.Col2}));
}

// Ten blocks of six rows below the client's total, one a balance row.
void TEXLComServiceReportDM::InsertBalanceBlocks() {
  const std::vector<TBalanceLine> lines = BalanceLines();
  const TXLArea footer = FClientFooter->Area();
  // With the footer in rows 21 to 22, first is 23 and the 60 new rows are 23 to 82. Block 0 then
  // takes 23 to 28, and its value rows 24 to 27 are flagged in FBalanceValueRow, which is indexed
  // by template row.
  const int first = footer.Row2 + 1, added = BalanceBlocks * BalanceBlockRows;
  for (TWorksheet* sheet : TargetSheets()) sheet->InsertRows(first, added);
  FBalanceValueRow.assign(size_t(first + added), false);
  for (int block = 0; block < BalanceBlocks; ++block) {
    const int r1 = first + block * BalanceBlockRows;
    for (int i = 0; i <= 4; ++i) {
      const std::string r = IntToStr(r1 + i);
      SetRangeValues("B" + r, lines[size_t(i)].Caption);
      SetRangeValues("F" + r, lines[size_t(i)].Value);
      if (i == 0) continue;
      SetRangeValues("G" + r, lines[size_t(i + 4)].Caption);
      SetRangeValues("J" + r, lines[size_t(i + 4)].Value);
      FBalanceValueRow[size_t(r1 + i)] = true;
    }
    // This tag moves the block counter on, so it has to stay in the last row of its block. It sits
    // in column F so that the row can be marked for deletion like the five above it.
    SetRangeValues("F" + IntToStr(r1 + 5), "#NextRecordMark");
  }
  FClientFooter->SetRange(AreaAddress({footer.Row1, footer.Col1, footer.Row2 + added, footer.Col2}));
  TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1);
  const TXLArea area = summary->Area();
  summary->SetRange(AreaAddress({area.Row1 + added, area.Col1, area.Row2 + added, area.Col2}));
}

// --- the build ------------------------------------------------------------------------------------------

// Block k of a client's footer shows the client's k-th balance row.
bool TEXLComServiceReportDM::LocateBlockBalance() {
  // The counter starts at 0 and client_no at 1, hence the added one.
  return cldsBalanceOfClient->Locate("client_id;client_no",
                                     VarArrayOf({DS->FieldByName("ID")->AsFloat(), FBlockCounter + 1}));
}

bool TEXLComServiceReportDM::exlrptMainGetFieldValue(TEXLReport*, const std::string& FieldName, Variant& Value) {
  if (!ClientIndicators) return false;
  if (TField* field = cldsBalanceOfClient->FindField(FieldName)) {
    Value = LocateBlockBalance() ? field->Value() : Variant(RecordForDeleteMark);
    return true;
  }
  if (!SameText(FieldName, "NextRecordMark")) return false;
  // The sixth row of a block stays with the block's balance row.
  const bool shown = LocateBlockBalance();
  Value = shown ? Variant(std::string()) : Variant(RecordForDeleteMark);
  // Advanced only after the lookup, since this row still belongs to the current block. After the
  // tenth block it returns to 0, ready for the next client's footer.
  if (++FBlockCounter == BalanceBlocks) FBlockCounter = 0;
  return true;
}

void TEXLComServiceReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                  int Col, int Row, int TemplateRow) {
  constexpr int ColF = 6, ColJ = 10, ColM = 13;
  // Column M carries the service's key only to bring it to this handler; the format goes to the
  // quantity in column F of the same row.
  if (Band->BandType() == xlrbtMasterData && Col == ColM) {
    FormatOutputCell(Sheet, Row, ColF, IsServiceCountedInMoney(Value) ? 3 : 1);
    return;
  }
  if (Band != FClientFooter) return;
  if (Col == ColF && VarToStr(Value) == RecordForDeleteMark) {
    FRowsToDelete.push_back(Row);
    return;
  }
  // The figures of a block are in its currency: the main one is counted as a cost.
  if ((Col == ColF || Col == ColJ) && size_t(TemplateRow) < FBalanceValueRow.size() &&
      FBalanceValueRow[size_t(TemplateRow)] && LocateBlockBalance())
    FormatOutputCell(Sheet, Row, Col,
                     cldsBalanceOfClient->FieldByName("service_name")->AsString() == FMainCurrency ? 3 : 1);
}

void TEXLComServiceReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The keys in column M have served their purpose once the cells are formatted, so they do not
  // stay in the finished sheet.
  Sheet.Range("M:M").ClearContents();
  if (!ShowTerminalPrice) {
    Sheet.Range("H:H").SetColumnWidth(0);
    Sheet.Range("L:L").SetColumnWidth(0);
  }
  if (ClientIndicators) DeleteMarkedRows(Sheet);
}

// From the last run of rows to the first, each run at once.
void TEXLComServiceReportDM::DeleteMarkedRows(TWorksheet& Sheet) {
  // Deleting rows shifts everything below, so working upwards keeps the remaining numbers valid.
  // Rows 23 to 28 and 40 to 45 go in two calls, first 40 with a count of 6, then 23 with 6. Runs
  // can be recognised only in a sorted list without repeats.
  std::sort(FRowsToDelete.begin(), FRowsToDelete.end());
  FRowsToDelete.erase(std::unique(FRowsToDelete.begin(), FRowsToDelete.end()), FRowsToDelete.end());
  for (size_t end = FRowsToDelete.size(); end > 0;) {
    size_t begin = end - 1;
    while (begin > 0 && FRowsToDelete[begin - 1] == FRowsToDelete[begin] - 1) --begin;
    Sheet.DeleteRows(FRowsToDelete[begin], int(end - begin));
    end = begin;
  }
  FRowsToDelete.clear();
}
