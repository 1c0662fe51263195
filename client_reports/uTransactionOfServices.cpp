/*
 * Lists clients' money operations by currency and service, with account balances in the currency
 * footers and an optional table of totals per service. CountItem takes a client's lines either
 * through the base class or from one cursor opened for the whole range of listed clients; both
 * ways ProcessItemData writes them to DS and, on request, sums them in DS_2. Balances are not in
 * DS: the cell handler fetches them while the sheet is being written and keeps them in FBalance
 * for the rest of that footer. Prepare has to drop the range rows and cached balances before a
 * run, as they depend on its period and clients.
 */
#include "uTransactionOfServices.h"

#include <algorithm>
#include <cstdio>

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
constexpr int ServiceLineRow = 23;  // the summary row of the totals per service
constexpr int FirstFigureRow = 16;  // the currency footer's rows of balance figures: 16 to 18

// The value, or Null for 0: the sheet leaves such cells empty.
Variant NonZero(double Value) { return Value == 0 ? Variant(Null) : Variant(Value); }
}  // namespace

TEXLTransactionOfServices::TEXLTransactionOfServices(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocTransactionOfServices = new TOraStoredProc(this);
  stprocTransactionOfServices->SetName("stprocTransactionOfServices");
  stprocTransactionOfServices->SetStoredProcName("OWNER.CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE");
  stprocClientsTransactionOfServices = new TOraStoredProc(this);
  stprocClientsTransactionOfServices->SetName("stprocClientsTransactionOfServices");
  stprocClientsTransactionOfServices->SetStoredProcName("OWNER.CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE");
  stprocBalance = new TOraStoredProc(this);
  stprocBalance->SetName("stprocBalance");
  stprocBalance->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENTBALANCE_FULL");
  stprocClientsBalance = new TOraStoredProc(this);
  stprocClientsBalance->SetName("stprocClientsBalance");
  stprocClientsBalance->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENTS_BALANCE_FULL");
  qryService = new TOraQuery(this);
  qryService->SetName("qryService");
  qryService->SetSQLText("select id, name from &shema.V_SERVICE");

  AddField(this, DS, "client_id", ftFloat);
  AddField(this, DS, "client_name", ftString, 255);
  AddField(this, DS, "currency_id", ftFloat);
  AddField(this, DS, "dateof", ftDateTime);
  AddField(this, DS, "amount", ftFloat);
  AddField(this, DS, "service_id", ftFloat);
  AddField(this, DS, "service_name", ftString, 255);
  for (const char* name : {"price", "currency_size", "discount", "sumprice"}) AddField(this, DS, name, ftFloat);
  for (const char* name : {"operation", "card_gr_number", "scheme", "currency_name"})
    AddField(this, DS, name, ftString, 255);
  AddField(this, DS, "mark", ftInteger);
  AddField(this, DS, "sel", ftInteger);
  AddField(this, DS, "where_from", ftFloat);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(this, DS_2, "ID_SERVICE", ftInteger);
  AddField(this, DS_2, "SERVICE", ftString, 50);
  for (const char* name : {"AMOUNT", "DISCOUNT", "SUMPRICE"}) AddField(this, DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O6");
  // The groups nest as client, currency, service. The data band and the two inner footers reach to
  // column P, one beyond the visible table, because exlrptMainFormatCell reads its format flag
  // there.
  AddGroup(exlrptMain, 1, "A7:O8", "client_id", "A20:O20");
  AddGroup(exlrptMain, 2, "A9:O10", "currency_id", "A14:P18");
  AddGroup(exlrptMain, 3, "A11:O11", "service_id", "A13:P13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:P12");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:O35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int TemplateRow, int, int Col, Variant& Value) {
    exlrptMainSetCellValue(b, TemplateRow, Col, Value);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

void TEXLTransactionOfServices::DataModuleCreate() {
  TEXLBaseAmountRep::DataModuleCreate();
  AutoFitColumn = "K";
  DoAutoFitColumn = true;
}

void TEXLTransactionOfServices::AfterCreate() {
  // DS_2 has to exist before ProcessItemData looks up services in it. The index keeps its rows in
  // order of service ID, whatever order the operations come in.
  DS_2->SetIndexFieldNames("ID_SERVICE");
  DS_2->CreateDataSet();
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("TransactionOfServices");
}

void TEXLTransactionOfServices::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 4, 9, 10, 11, 12, 13});
}

// Without servicing lines there is no data band; without the order by
// service there is no service header.
void TEXLTransactionOfServices::Prepare() {
  qryService->Close();  // a run reads the services as they are when it starts
  FClients.Reset();
  // The cache is keyed by online type, client and currency but not by period, so figures left from
  // an earlier run would pass for current ones.
  FBalances.clear();
  if (NoService)
    if (TEXLReportBand* data = GetBandByType(xlrbtMasterData, 1)) DeleteBand(data->DisplayName());
  if (SortField == "DATEOF" || NoService)
    if (TEXLReportBand* header = GetBandByType(xlrbtGroupHeader, 3)) DeleteBand(header->DisplayName());
  SummarySet.set(0);
  SummarySet.set(ShowImportID ? 17 : 8);
  TEXLBaseAmountRep::Prepare();
}

// The sort order and online type go to the per-client procedure here; CountItem relies on this
// too, since the range procedure is opened with that procedure as the source of its inputs.
void TEXLTransactionOfServices::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  stprocTransactionOfServices->ParamByName("P_SORT")->SetAsString(SortField);
  stprocTransactionOfServices->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
}

void TEXLTransactionOfServices::CountItem(TDBItem* Item) {
  // The range is opened at the first client for which it is judged worthwhile and then stays open,
  // so later clients skip this block. While it is not open, the question is put again for each
  // client.
  if (!FClients.Opened() && TClientRangeRows::Worth(GetItemList(), stprocTransactionOfServices->Session())) {
    SetItemParams(Item);  // the inputs the range routine takes as well
    FClients.Open(stprocClientsTransactionOfServices, stprocTransactionOfServices, GetItemList());
  }
  // Without the range, the client goes the ordinary way through the base class.
  if (!FClients.Opened()) return TEXLBaseAmountRep::CountItem(Item);
  // Show must come first: ProcessItemData reads whatever rows the shared range query presents, and
  // these have to be the rows of this client.
  FClients.Show(static_cast<int>(Item->GetID()));
  ProcessItemData(Item);
}

// Copies the current client's lines to DS. MARK multiplies the amount, discount and sum, so a mark
// of -1 turns 20 into -20 and a mark of 0 leaves the cells empty. The price and the currency size
// are taken without it.
void TEXLTransactionOfServices::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = FClients.Opened() ? static_cast<TDataSet*>(FClients.Query()) : stprocTransactionOfServices;
  if (!qryService->Active()) qryService->Open();  // the centre's services, read once per report
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const double mark = Num(cursor, "MARK");
    const double amount = Num(cursor, "AMOUNT"), discount = Num(cursor, "DISCONT"), sum = Num(cursor, "SUMPRICE");
    DS->Append();
    DS->FieldByName("client_id")->SetAsFloat(Item->GetID());
    if (ShowImportID) {
      char id[32];
      // The ID is a floating-point number; this format prints it without decimals or exponent.
      // Import ID 77 and client 1205 give a caption starting with "[77,1205] ", followed by the
      // item's second key instead of its usual caption.
      std::snprintf(id, sizeof id, "%.0f", Item->GetID());
      DS->FieldByName("client_name")
          ->SetAsString("[" + Text(cursor, "ID_IMPORTA") + "," + id + "] " + Item->Keys[1].AsString());
    } else {
      DS->FieldByName("client_name")->SetAsString(Item->GetCaption());
    }
    DS->FieldByName("currency_id")->SetAsFloat(Num(cursor, "ID_CURRENCY"));
    DS->FieldByName("dateof")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("amount")->SetValue(NonZero(mark * amount));
    DS->FieldByName("service_id")->SetAsFloat(Num(cursor, "ID_SERVICE"));
    DS->FieldByName("service_name")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("price")->SetValue(NonZero(Num(cursor, "PRICE")));
    DS->FieldByName("currency_size")->SetValue(NonZero(Num(cursor, "SIZE_CURRENCY")));
    DS->FieldByName("discount")->SetValue(NonZero(mark * discount));
    DS->FieldByName("sumprice")->SetValue(NonZero(mark * sum));
    DS->FieldByName("operation")->SetAsString(Text(cursor, "OPERATION"));
    DS->FieldByName("card_gr_number")->SetAsString(Text(cursor, "GRAF_NUM"));
    DS->FieldByName("scheme")->SetAsString(Text(cursor, "SCHEME"));
    // Currency IDs are looked up in the list of services, so both share one numbering here. An ID
    // that is not in the list gives an empty name.
    DS->FieldByName("currency_name")
        ->SetAsString(qryService->Locate("id", Variant(Num(cursor, "ID_CURRENCY")))
                          ? qryService->FieldByName("name")->AsString()
                          : std::string());
    DS->FieldByName("mark")->SetAsInteger(static_cast<int>(mark));
    DS->FieldByName("sel")->SetAsInteger(static_cast<int>(Num(cursor, "SEL")));
    DS->FieldByName("where_from")->SetAsFloat(Num(cursor, "where_from"));
    DS->Post();
    if (!ServiceSummary) continue;
    const int service = static_cast<int>(Num(cursor, "ID_SERVICE"));
    // One row per service across all clients: an existing row is edited, a new one starts with
    // zeros so that the additions below have a number to start from.
    if (DS_2->Locate("ID_SERVICE", Variant(service))) {
      DS_2->Edit();
    } else {
      DS_2->Append();
      DS_2->FieldByName("ID_SERVICE")->SetAsInteger(service);
      DS_2->FieldByName("SERVICE")->SetAsString(Text(cursor, "SERVICE_NAME"));
      for (const char* name : {"AMOUNT", "DISCOUNT", "SUMPRICE"}) DS_2->FieldByName(name)->SetAsFloat(0);
    }
    // Adds the raw figures times the mark rather than the DS fields, which hold Null for zero.
    // Lines of 100 with mark 1 and 30 with mark -1 leave 70.
    DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + mark * amount);
    DS_2->FieldByName("DISCOUNT")->SetAsFloat(DS_2->FieldByName("DISCOUNT")->AsFloat() + mark * discount);
    DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() + mark * sum);
    DS_2->Post();
  }
}

void TEXLTransactionOfServices::exlrptMainBeforeBuild() {
  SetNumberFormat("G12", "", 2);
  SetNumberFormat("I12:J12;I13:J13;H17", "", 3);
  SetNumberFormat("I23", "", 1);
  SetNumberFormat("J23:K23", "", 3);
  // Without the table, its rows 22 and 23 get height 0 and the summary band starts at row 24
  // instead of 21, so the cells of the table are not part of the band.
  if (!ServiceSummary) {
    for (TWorksheet* sheet : TargetSheets()) sheet->Range("H22:K23").EntireRow().SetRowHeight(0);
    if (TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1)) SetBandRange(summary->DisplayName(), "A24:O35");
  }
}

// Looks up a client's balance in figures loaded for all listed clients at once. P is written only
// when the result is true.
bool TEXLTransactionOfServices::RangeBalance(int Client, int Currency, int OnlineType, double* P) {
  if (!FClients.Opened()) return false;
  // The entry is made before the query runs, so an online type that returns no rows is remembered
  // as well and is not asked for again at each footer.
  auto [balances, added] = FBalances.try_emplace(OnlineType);
  if (added) {
    TOraStoredProc* p = stprocClientsBalance;
    p->Close();
    BindClientRange(p, GetItemList(), nullptr);
    p->ParamByName("PWHO")->SetAsInteger(Who);
    p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    p->ParamByName("PONLYACCOUNT")->SetAsInteger(0);
    p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineType);
    p->Open();
    for (p->First(); !p->Eof(); p->Next()) {
      // P1 to P8 land at indexes 0 to 7. The service ID serves as the currency half of the key,
      // matching the currency_id that FetchBalance passes in.
      std::array<double, 8>& row = balances->second[{int(Num(p, "CLIENT_ID")), int(Num(p, "ID_SERVICE"))}];
      for (int i = 0; i < 8; ++i) row[size_t(i)] = Num(p, ("P" + std::to_string(i + 1)).c_str());
    }
    p->Close();
  }
  const auto found = balances->second.find({Client, Currency});
  // A missing row does not count as a zero balance: the caller then asks for this client alone.
  if (found == balances->second.end()) return false;
  std::copy(found->second.begin(), found->second.end(), P);
  return true;
}

// The account's figures of the client and currency of the footer: from the
// clients' range where it has them, else asked for the client alone.
void TEXLTransactionOfServices::FetchBalance() {
  const int client = int(DS->FieldByName("client_id")->AsFloat()),
            currency = int(DS->FieldByName("currency_id")->AsFloat());
  double online[8];
  // Both online types must be found. If only the first is, the eight figures already copied are
  // overwritten by the single queries below.
  if (RangeBalance(client, currency, 0, FBalance) && RangeBalance(client, currency, 2, online)) {
    // Index 2 is P3, the one figure taken from online type 2.
    FBalance[8] = online[2];
    return;
  }
  auto run = [this](int OnlineType) {
    stprocBalance->Close();
    stprocBalance->ParamByName("PID_CLIENT")->SetAsFloat(DS->FieldByName("client_id")->AsFloat());
    stprocBalance->ParamByName("PWHO")->SetAsInteger(Who);
    stprocBalance->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    stprocBalance->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    stprocBalance->ParamByName("PSERVICE")->SetAsFloat(DS->FieldByName("currency_id")->AsFloat());
    stprocBalance->ParamByName("PONLYACCOUNT")->SetAsInteger(0);
    stprocBalance->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineType);
    stprocBalance->ExecProc();
  };
  // Both runs share one procedure object and its output parameters, so the eight figures have to
  // be copied before the second run replaces them.
  run(0);
  for (int i = 0; i < 8; ++i) FBalance[i] = stprocBalance->ParamByName("P" + std::to_string(i + 1))->AsFloat();
  run(2);
  FBalance[8] = stprocBalance->ParamByName("P3")->AsFloat();
}

void TEXLTransactionOfServices::exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int Col,
                                                       Variant& Value) {
  if (!Band) return;
  // The line of the totals per service keeps its cell templates for the
  // block written after the build.
  if (ServiceSummary && Band->BandType() == xlrbtSummary && TemplateRow == ServiceLineRow && Col >= 8 && Col <= 11) {
    Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
    return;
  }
  // From here on only the currency footer matters; cells of other bands keep the value they came
  // with.
  if (Band->DisplayName() != GetGroupFooterName(2)) return;
  if (TemplateRow < FirstFigureRow || TemplateRow > FirstFigureRow + 2) return;
  if (Col != 5 && Col != 8 && Col != 11) return;
  // E16 is the first of the nine figure cells, so the balance is fetched once per footer and the
  // other eight reuse it. This depends on the cells being asked for row by row, from left to
  // right.
  if (TemplateRow == FirstFigureRow && Col == 5) FetchBalance();
  // Rows 16..18 by columns E, H, K: (P2, P3, P1), (P4, P7, P6), (P5, P8, online P3).
  static const int Figure[3][3] = {{1, 2, 0}, {3, 6, 5}, {4, 7, 8}};
  // For H17 the row index is 1 and the column index 1, which gives 6, that is P7.
  Value = Variant(FBalance[Figure[TemplateRow - FirstFigureRow][Col == 5 ? 0 : Col == 8 ? 1 : 2]]);
}

void TEXLTransactionOfServices::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                     int Col, int Row, int TemplateRow) {
  // Rows are hidden by their place in the template, so this applies to each written copy of
  // template rows 10 to 14.
  if (NoService && TemplateRow >= 10 && TemplateRow <= 14) Sheet.Range("A" + IntToStr(Row) + ":N" + IntToStr(Row)).EntireRow().SetRowHeight(0);
  if (SortField == "SERVICE" || NoService) Sheet.Range("F:F").SetColumnWidth(0);
  if (NoService) Sheet.Range("A6:N6").EntireRow().SetRowHeight(0);
  // The rest runs once per row, at column P, whose value selects the number format for the row's
  // quantities.
  if (Col != 16 || !Band) return;
  const std::string flag = VarToStr(Value);
  // Anything but "1" gets format 1, an empty flag included; only the currency footer skips empty
  // flags.
  const int kind = flag == "1" ? 3 : 1;
  const std::string r = IntToStr(Row);
  if (Band->BandType() == xlrbtMasterData) {
    SetNumberFormat("E" + r + ";H" + r, "", kind);
  } else if (Band->DisplayName() == GetGroupFooterName(2)) {
    if (flag.empty()) return;
    // The flag stands on the last of the three balance rows, so the format goes back over two
    // more: a flag on row 40 formats rows 38 to 40. The earlier footer rows have no flag and
    // return above.
    for (int row = Row - 2; row <= Row; ++row) {
      const std::string rr = IntToStr(row);
      SetNumberFormat("E" + rr + ";H" + rr + ";K" + rr, "", kind);
    }
  } else if (Band->DisplayName() == "Summary") {
    SetNumberFormat("H" + r, "", kind);
  } else if (Band->DisplayName() == GetGroupFooterName(3)) {
    SetNumberFormat("E" + r, "", kind);
  }
}

void TEXLTransactionOfServices::exlrptMainAfterBuild(TWorksheet& Sheet) {
  // The flags are of use only while cells are being formatted, so the column is cleared once that
  // is over.
  ClearColumn(Sheet, "P");
  if (!ServiceSummary) return;
  // Template row 23 has moved down by the length of the report, so its actual row is looked up
  // first. Without a positive result the table is not written.
  const int row = GetRowInReport(ServiceLineRow, GetBandByType(xlrbtSummary, 1));
  if (row > 0) OutTotalDataSet(DS_2, "H" + IntToStr(row) + ":K" + IntToStr(row), false);
}
