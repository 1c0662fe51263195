/*
 * Loads servicing transactions into DS and lays them out on a worksheet through a banded template,
 * with optional totals by service. ProcessItemData copies a procedure's cursor into DS and
 * collects service ids; before the build, exlrptMainBeforeBuild adjusts bands and formats and has
 * CalcServiceTotals sum DS into DS_1 and DS_2. While cells are written, exlrptMainFormatCell notes
 * the output rows where client footers land, and DoAfterBuild uses them for page breaks and for
 * filling in the totals. Column A carries group keys through the build and is emptied last. Band
 * ranges and cell addresses are fixed here and must match the template sheets.
 */
#include "EXLComTrnReport.h"

#include <iterator>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Sort prefix for card detail. It follows the nesting of the groups (client, card, service), so
// that equal keys lie together and a group does not start twice.
const char* const CardGroupFields = "ID;CARDGRAFNUM;SERVICE_NAME;ID_SERVICE";
// Key of the record that collects the joined services in DS_1 and DS_2.
const char* const OthersServiceID = "-1";
// Row numbers of the template, not of the output. They are compared with TemplateRow or translated
// by GetRowInReport, so a row moved in the template has to be changed here too.
constexpr int ClientTotalsRow = 23, ClientEndRow = 24, TotalsRow = 26;
constexpr int ColA = 1;

// Takes the service id, not its name; a null id becomes an empty string and gives false.
bool IsServiceCountedInMoney(const Variant& ServiceID) { return VarToStr(ServiceID) == "1"; }

// Left-pads with zeros to 20 characters so that string order equals numeric order: unpadded "10"
// sorts before "2", padded it comes after. Longer ids are returned unchanged.
std::string PaddedID(const std::string& ID) { return std::string(ID.size() < 20 ? 20 - ID.size() : 0, '0') + ID; }

}  // namespace

void TEXLComTrnReportDM::TSums::Add(const TSums& Other) {
  Amount += Other.Amount;
  BeforeSum += Other.BeforeSum;
  Discount += Other.Discount;
  Sum += Other.Sum;
}

TEXLComTrnReportDM::TEXLComTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The module owns each procedure it creates here, so none is deleted by hand.
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER.COMMON_REPORTS_PACK." + routine);
    p->SetUnidirectional(true);
    return p;
  };
  ospGetClientCardTrn = proc("ospGetClientCardTrn", "GET_CLIENT_CARD_TRN");
  ospGetClientTrn = proc("ospGetClientTrn", "GET_CLIENT_TRN");
  ospGetClientsTrn = proc("ospGetClientsTrn", "GET_CLIENTS_TRN");
  ospGetClientsTrn->SetUnidirectional(false);

  DS->FieldByName("Name")->SetSize(120);
  struct TDecl {
    const char* Name;
    TFieldType Type;
    int Size;
  };
  // The order of this list matters: ProcessItemData appends values by position, the two client
  // keys first and then these fields. A field added or moved here needs the same change there.
  for (const TDecl& f : std::initializer_list<TDecl>{
           {"DATEOF", ftDateTime, 0},        {"CARDGRAFNUM", ftString, 40},   {"POS_FULL_NAME", ftString, 120},
           {"TERMINAL", ftString, 20},       {"POS_ADDRESS", ftString, 100},  {"SERVICE_NAME", ftString, 255},
           {"OPERATION", ftString, 40},      {"AMOUNT", ftFloat, 0},          {"BEFORE_PRICE", ftFloat, 0},
           {"BEFORE_SUMPRICE", ftFloat, 0},  {"AFTER_PRICE", ftFloat, 0},     {"AFTER_DISCOUNT", ftFloat, 0},
           {"AFTER_SUMPRICE", ftFloat, 0},   {"CURRENCY_NAME", ftString, 100}, {"CARD_OWNER", ftString, 100},
           {"ID_SERVICE", ftString, 50},     {"EMP_OWNER", ftString, 20},     {"SEL", ftInteger, 0},
           {"POS_PRICE_IN_CURRENCY", ftFloat, 0}, {"POS_SUM_IN_CURRENCY", ftFloat, 0},
           {"POS_CURRENCY", ftString, 60},   {"VC_NUMBER", ftString, 20}})
    AddField(DS, f.Name, f.Type, f.Size);
  // Both totals sets share the same service and sum fields, which lets AddTotal serve either one;
  // the per-client set only has ID_CLIENT in front.
  auto totals = [this](const char* name, bool byClient) {
    auto* d = new TClientDataSet(this);
    d->SetName(name);
    if (byClient) AddField(d, "ID_CLIENT", ftInteger);
    AddField(d, "ID_SERVICE", ftString, 40);
    AddField(d, "SERVICE", ftString, 255);
    for (const char* f : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(d, f, ftFloat);
    return d;
  };
  DS_2 = totals("DS_2", false);
  DS_1 = totals("DS_1", true);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:V7");
  AddGroup(1, "A9:V9", "ID", "A20:V21");
  AddGroup(2, "A11:V11", "CardGrafNum", "A19:V19");
  AddGroup(3, "A13:V13", "ID_SERVICE", "A17:V17");  // the service's key, its name shown
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:V15");
  exlrptMain->Bands().Add(xlrbtSummary, "A25:V38");
  // The footers are looked up by name, so this must follow the AddGroup calls. The pointers are
  // kept to recognise the bands while cells are formatted.
  FClientFooter = exlrptMain->Bands().Find("GroupFooter1 - GH1");
  FServiceFooter = exlrptMain->Bands().Find("GroupFooter3 - GH3");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLComTrnReportDM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  DoAutoFitColumn = true;
  CardHolderInHeader = true;
}

void TEXLComTrnReportDM::AfterCreate() {
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  DS_1->CreateDataSet();
  DS_1->SetIndexFieldNames("ID_CLIENT;ID_SERVICE");
  TEXLBaseComReportDM::AfterCreate();
  SetDictField("CaptionItog", "");
  // Stays blank unless ClientTotalByServices is on, when exlrptMainBeforeBuild puts the caption
  // in.
  SetDictField("CAPTION_CLIENT", "");
  exlrptMain->SetTemplSheet("ComTrn");
  AutoFitColumn = "O";
  // The totals by service are written after the build.
  KeepTemplateText("M" + IntToStr(ClientTotalsRow) + ":U" + IntToStr(ClientTotalsRow));
  KeepTemplateText("M" + IntToStr(TotalsRow) + ":U" + IntToStr(TotalsRow));
}

void TEXLComTrnReportDM::SetCardDetail(bool Value) {
  CardDetail = Value;
  if (Value) {
    exlrptMain->SetTemplSheet("ComTrnCardDetail");
    AutoFitColumn = "N";
  } else {
    // Without card detail only the client group remains. The FindBand test allows a repeated call
    // once the bands are gone.
    for (const char* band : {"GroupHeader2", "GroupHeader3"})
      if (FindBand(band)) DeleteBand(band);
    exlrptMain->SetTemplSheet("ComTrn");
    AutoFitColumn = "O";
  }
  // The index depends on CardDetail, so it is worked out again from the current text.
  SetOrder(FIndexText);
}

void TEXLComTrnReportDM::SetOrder(const std::string& Order) {
  const std::string current = FIndexText;
  // With no index so far, "POS_FULL_NAME" becomes "ID;POS_FULL_NAME" without card detail, and
  // "ID;CARDGRAFNUM;SERVICE_NAME;ID_SERVICE;POS_FULL_NAME" with it. The leading ID keeps a
  // client's rows together for the group bands.
  if (Order.empty() || SameText(Order, "DATEOF") || (CardDetail && StartsText(CardGroupFields, current)))
    FIndexText.clear();  // the procedure's order
  else if (CardDetail)
    FIndexText = std::string(CardGroupFields) + ";" + Order;
  else if (!StartsText("ID;", current))
    FIndexText = "ID;" + Order;
  else
    FIndexText = Order;
  DS->SetIndexFieldNames(FIndexText);
}

void TEXLComTrnReportDM::SetReportParams(const TStringList& Params) {
  TEXLBaseComReportDM::SetReportParams(Params);
  Assert(Params.IndexOfName("CardDetail") >= 0, Title + ": parameter \"CardDetail\" not found");
  // "0" turns the detail off and any other integer turns it on; text that is not a number makes
  // StrToInt throw.
  SetCardDetail(StrToInt(Params.Values("CardDetail")) != 0);
}

TCustomOraQuery* TEXLComTrnReportDM::GetWorkQuery() {
  // An opened query over the listed clients takes precedence. Otherwise the procedure for a single
  // client is chosen, and SetItemParams and ProcessItemData both go through this choice, so
  // parameters and rows belong to the same query.
  if (Clients.Opened()) return Clients.Query();
  return CardDetail ? ospGetClientCardTrn : ospGetClientTrn;
}

void TEXLComTrnReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 9, 10, 11, 12, 13});
}

void TEXLComTrnReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(12);
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComTrnReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  // Each procedure GetWorkQuery can return must declare all of these parameters. The bool options
  // are passed as 0 or 1.
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(UseIBSTrn);
  query->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice);
  query->ParamByName("P_CURRENT_CL_CARD")->SetAsInteger(CurrentCardsOnly);
  query->ParamByName("P_PRICE_TERM")->SetAsInteger(PriceTerm);
  query->ParamByName("P_CREATE_BY_GENERATOR")->SetAsInteger(CreatedByGenerator);
  query->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
}

void TEXLComTrnReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // FindField is used because the cursor may lack this column; the card text then stays empty.
  TField* grafNum = cursor->FindField("CARDGRAFNUM");
  auto value = [cursor](const char* name) { return cursor->FieldByName(name)->Value(); };
  for (; !cursor->Eof(); cursor->Next()) {
    const std::string holder = Trim(cursor->FieldByName("CARD_OWNER")->AsString()).empty() ? "" : "Держатель: ";
    // The coupon number replaces the card number only when both ShowVirtCoupons and
    // ShowCardGraphNum are on and it is not empty. It is stored in VC_NUMBER in either case.
    const std::string coupon = cursor->FieldByName("VC_NUMBER_VIEW")->AsString();
    std::string card;
    if (grafNum)
      card = ShowVirtCoupons && ShowCardGraphNum && !coupon.empty() ? coupon : grafNum->AsString();
    const std::string serviceID = cursor->FieldByName("ID_SERVICE")->AsString();
    // Ids are gathered only when services may be joined; IsOtherService later ranks them, so all
    // rows must be loaded before the totals are calculated.
    if (UseIBSTrn) FServices.insert(PaddedID(serviceID));
    // Positional: the values must follow the field order of DS. The holder caption goes into
    // EMP_OWNER, and is empty when the card has no owner.
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], value("DATEOF"), card, value("POS_FULL_NAME"), value("TERMINAL"),
                      value("POS_ADDRESS"), value("SERVICE_NAME"), value("OPERATION"), value("AMOUNT"),
                      value("BEFORE_PRICE"), value("BEFORE_SUMPRICE"), value("AFTER_PRICE"), value("AFTER_DISCOUNT"),
                      value("AFTER_SUMPRICE"), value("CURRENCY_NAME"), value("CARD_OWNER"), serviceID, holder,
                      value("SEL"), value("POS_PRICE_IN_CURRENCY"), value("POS_SUM_IN_CURRENCY"),
                      value("POS_CURRENCY"), coupon});
  }
}

// --- the build ------------------------------------------------------------------------------------------

void TEXLComTrnReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Rows noted during an earlier build would point into another sheet.
  FClientBlocks.clear();
  FClientEnds.clear();
  FMainServiceName = GetMainItemName(DS);
  if (CardDetail) {
    // The card detail sheet has one column fewer before the amount, so its addresses lie one
    // letter to the left: amount in O instead of P. The amount cells get a default here, and
    // exlrptMainFormatCell changes single output cells afterwards.
    SetNumberFormat("O15;O17;O23;O26", "", 1);
    SetNumberFormat("Q15;S15:T15;Q17;Q19;Q21;Q23;Q26;S17:T17;S19:T19;S21:T21;S23:T23;S26:T26;Q27;S27:T27", "", 3);
    SetNumberFormat("K15;P15;R15", "", 2);
  } else {
    SetNumberFormat("P15;P23;P26", "", 1);
    SetNumberFormat("R15;T15:U15;R23;T23:U23;R26;T26:U26;R27;T27:U27", "", 3);
    SetNumberFormat("L15;Q15;S15", "", 2);
  }
  if (!CardHolderInHeader && exlrptMain->TemplSheet() == "ComTrnCardDetail") SetRangeValues("F11", "");
  // Starting the summary at row 27 instead of 25 leaves the grand totals by service, template row
  // 26, out of the output.
  if (!TotalByServices) GetBandByType(xlrbtSummary, 1)->SetRange("A27:V38");
  if (ClientTotalByServices) {
    SetDictField("CAPTION_CLIENT", TranslateAplText(rrstrTotalIncServices) + ":");
    // Extends the footer from rows 20-21 to 20-24, which brings in the totals row 23 and the end
    // row 24 that exlrptMainFormatCell looks for.
    FClientFooter->SetRange("A20:V24");
  }
  SetDictField("SummaryDataInfo5", TranslateAplText(rrstr_smb_POS));
  SetDictField("CAPTIONITOG", TranslateAplText(rrstrTotalOfService) + ":");
  if (ShowVirtCoupons && !CardDetail) SetRangeValues("E7", "#resCardVCGNum");
  // Must run before the build, while DS can still be re-sorted and walked freely; DoAfterBuild
  // only copies the results.
  if (DS->Active() && !DS->IsEmpty() && (ClientTotalByServices || TotalByServices)) CalcServiceTotals();
}

bool TEXLComTrnReportDM::IsOtherService(const std::string& ServiceID) const {
  if (!UseIBSTrn) return false;
  const auto found = FServices.find(PaddedID(ServiceID));
  // The set is ordered by padded id, so the distance from its start is the rank counted from 0.
  // Ranks 0 to 14 keep their own line, and the 16th id, rank 15, is the first one joined.
  return found != FServices.end() && std::distance(FServices.begin(), found) >= 15;
}

// Adds the sums to the (client's) record of the service, or appends one.
void TEXLComTrnReportDM::AddTotal(TClientDataSet* Data, const Variant& Client, const std::string& ServiceID,
                                  const std::string& Service, const TSums& Sums) {
  const bool byClient = Data == DS_1;
  // Finding an existing record is what merges the joined services: each arrives with the id "-1",
  // and its sums are added to the same record.
  const bool found = byClient ? Data->Locate("ID_CLIENT;ID_SERVICE", VarArrayOf({Client, ServiceID}))
                              : Data->Locate("ID_SERVICE", ServiceID);
  if (!found) {
    Data->Append();
    if (byClient) Data->FieldByName("ID_CLIENT")->SetValue(Client);
    Data->FieldByName("ID_SERVICE")->SetAsString(ServiceID);
    Data->FieldByName("SERVICE")->SetAsString(Service);
  } else {
    Data->Edit();
  }
  auto add = [Data](const char* name, double value) {
    TField* field = Data->FieldByName(name);
    field->SetAsFloat(field->AsFloat() + value);
  };
  add("AMOUNT", Sums.Amount);
  add("BEFORE_SUMPRICE", Sums.BeforeSum);
  add("DISCONT", Sums.Discount);
  add("SUMPRICE", Sums.Sum);
  Data->Post();
}

// Totals by client and service into DS_1, by service into DS_2, walking
// DS by service and client.
void TEXLComTrnReportDM::CalcServiceTotals() {
  const std::string others = TranslateAplText(rrstrOthers);
  const std::string index = DS->IndexFieldNames();
  // The walk detects a change of service or client by comparing neighbouring rows, so equal pairs
  // must be adjacent. The former index is put back at the end because the build depends on it.
  DS->SetIndexFieldNames("ID_SERVICE;ID");
  std::string serviceID, serviceName;
  bool haveService = false;
  double client = -1;
  TSums clientSums, serviceSums;
  // Closes the current client within the current service: writes its sums to DS_1 and carries them
  // into the service sums. The starting value -1 marks that there is no client yet, so nothing is
  // written.
  auto flushClient = [&](double next) {
    if (client > 0) {
      const bool other = IsOtherService(serviceID);
      AddTotal(DS_1, int(client), other ? OthersServiceID : serviceID, other ? others : serviceName, clientSums);
      serviceSums.Add(clientSums);
    }
    client = next;
    clientSums = TSums();
  };
  auto flushService = [&](double nextClient, const std::string& nextID, const std::string& nextName) {
    // The client goes first: its sums are posted under the old serviceID and must be in
    // serviceSums before those are written.
    flushClient(nextClient);
    if (haveService) {
      const bool other = IsOtherService(serviceID);
      AddTotal(DS_2, Null, other ? OthersServiceID : serviceID, other ? others : serviceName, serviceSums);
    }
    haveService = true;
    serviceID = nextID;
    serviceName = nextName;
    serviceSums = TSums();
  };
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::string rowService = DS->FieldByName("ID_SERVICE")->AsString();
    const double rowClient = DS->FieldByName("ID")->AsFloat();
    if (!haveService || rowService != serviceID)
      flushService(rowClient, rowService, DS->FieldByName("SERVICE_NAME")->AsString());
    else if (rowClient != client)
      flushClient(rowClient);
    // Example: service 5 has rows of client 7 with amounts 10 and 5 and of client 9 with 20. DS_1
    // receives 15 and 20 for the two clients, DS_2 receives 35 for the service.
    clientSums.Add({DS->FieldByName("AMOUNT")->AsFloat(), DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                    DS->FieldByName("AFTER_DISCOUNT")->AsFloat(), DS->FieldByName("AFTER_SUMPRICE")->AsFloat()});
  }
  // No later row triggers the flush of the last client and service, so it is done here.
  flushService(-1, "", "");
  DS->SetIndexFieldNames(index);
  DS->First();
}

void TEXLComTrnReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                              int Row, int TemplateRow) {
  const int amountCol = CardDetail ? 15 : 16;  // O or P
  const int nameCol = CardDetail ? 13 : 14;    // M or N
  // In these bands column A holds the service id, which decides the format of the amount cell in
  // the same row.
  if ((Band->BandType() == xlrbtMasterData || Band == FServiceFooter) && Col == ColA) {
    FormatOutputCell(Sheet, Row, amountCol, IsServiceCountedInMoney(Value) ? 3 : 1);
    return;
  }
  // Column A of this row holds the client id; it is saved with the output range so that
  // DoAfterBuild can filter DS_1 by it.
  if (Col == ColA && TemplateRow == ClientTotalsRow && ClientTotalByServices && !VarToStr(Value).empty()) {
    const std::string r = IntToStr(Row);
    FClientBlocks.push_back({CardDetail ? "M" + r + ":T" + r : "N" + r + ":U" + r, VarToStr(Value)});
  }
  if (Col == ColA && TemplateRow == ClientEndRow && ClientNewPage) FClientEnds.push_back(Row);
  // These rows are recognised by the service name in the name column, so the comparison is with
  // the main service's name instead of an id.
  if ((Band == FClientFooter || Band->BandType() == xlrbtSummary) && Col == nameCol)
    FormatOutputCell(Sheet, Row, amountCol, VarToStr(Value) == FMainServiceName ? 3 : 1);
}

void TEXLComTrnReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Zero width hides a column without shifting the others, so the fixed column letters below stay
  // valid.
  auto hide = [&Sheet](const char* columns) { Sheet.Range(columns).SetColumnWidth(0); };
  if (!ShowPOSAddress) hide(CardDetail ? "H:H" : "I:I");
  if (!ShowCardHolder && !CardDetail) hide("F:F");
  if (!ShowCurrency) hide(CardDetail ? "I:I" : "J:J");
  if (!ShowCurrencyData) hide(CardDetail ? "J:L" : "K:M");
  if (!CardDetail && !ShowCardGraphNum) hide("E:E");
  if (CardDetail && !ShowVirtCoupons) hide("U:U");
  // The last client gets no break after it: ends at rows 30, 52 and 75 give breaks at 31 and 53.
  // The noted rows are used before the totals are filled in, as filling could move them.
  if (ClientNewPage && FClientEnds.size() >= 2)
    for (size_t i = 0; i + 1 < FClientEnds.size(); ++i) Sheet.AddRowBreak(FClientEnds[i] + 1);
  const std::string columns = CardDetail ? "M%d:T%d" : "N%d:U%d";
  if (TotalByServices) {
    // The grand totals lie below all client blocks, so they are filled first and the rows noted
    // for the clients still hold.
    const int row = GetRowInReport(TotalsRow, GetBandByType(xlrbtSummary, 1));
    if (row > 0) FillRangeFromDataSet(DS_2, Format(columns, {row, row}), false);
  }
  if (ClientTotalByServices) {
    // From the bottom up, so that rows added by one block cannot displace the blocks still waiting
    // above it.
    for (auto block = FClientBlocks.rbegin(); block != FClientBlocks.rend(); ++block) {
      DS_1->SetFilter("ID_CLIENT = " + block->ClientID);
      DS_1->SetFiltered(true);
      FillRangeFromDataSet(DS_1, block->Range, false);
    }
    DS_1->SetFiltered(false);
  }
  // The keys in column A served only the build and are removed from the finished sheet.
  Sheet.Range("A:A").ClearContents();
}
