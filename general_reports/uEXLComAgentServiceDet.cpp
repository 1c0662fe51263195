/*
 * Builds the agent report with service detail: it collects each client's turnover from one stored
 * procedure call and prints it through a banded Excel template. SetByPrice picks the sheet, the
 * work query and the cell ranges, and Prepare then loads the outlet groups and registers the total
 * blocks for those ranges. For each client CountItem lists the wanted groups, SetItemParams fills
 * the query and ProcessItemData appends the rows to DS and, when asked, sums services in DS_2.
 * During the build OutTotal fills the group and client blocks, the group blocks coming first
 * because they feed the client's block. DoAfterBuild writes DS_2 into the summary row once the
 * output rows are known.
 */
#include "uEXLComAgentServiceDet.h"

#include <map>

#include "EXLComPosGrpReport.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uOraFunctions.h"

namespace {

const char* const TotalFields[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"};
constexpr int SummaryTotalsRow = 42;  // the template row of the report's totals by service
const char* const MarkerCol = "N";
const char* const LastCol = "L";

// The rows of a band range less Count rows at its end ("A19:N25" less 4 is "A19:N21").
std::string Shortened(const std::string& Range, int Count) {
  // Only the last row moves; the columns and the first row stay, so Count has to be smaller than
  // the number of rows or the range turns upside down.
  const TXLArea area = ParseArea(Range);
  return TEXLBaseReportDM::GetCellAddress(area.Row1, area.Col1) + ":" +
         TEXLBaseReportDM::GetCellAddress(area.Row2 - Count, area.Col2);
}

// Both end rows count: "A22:A25" gives 25 - 22 + 1 = 4. The callers use only this number, not the
// position of the rows.
int RowCount(const std::string& Range) {
  const TXLArea area = ParseArea(Range);
  return area.Row2 - area.Row1 + 1;
}

}  // namespace

TEXLComAgentServiceDet::TEXLComAgentServiceDet(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The procedures are owned by this module through the constructor argument, so nothing deletes
  // them by hand.
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER." + routine);
    return p;
  };
  // A client's turnover in every outlet group at once, by service or by price.
  ospGetClientGrpPosBalance = proc("ospGetClientGrpPosBalance", "BALANCEPACK.GET_CLIENT_ALL_GRPOS_BALANSE");
  ospGetGrPosPriceBalance = proc("ospGetGrPosPriceBalance", "BALANCEPACK.GET_CLIENT_ALL_GRPOS_PRICE_BALANSE");
  ospGetGrPosSrvBlns = proc("ospGetGrPosSrvBlns", "balancepack.GET_CLIENT_ALL_GRPOS_SRV_BLNS");
  ospInfOfClient = proc("ospInfOfClient", "param_pack.inf_of_client");

  // "num" first, then the base's ID and Name.
  TField* id = DS->FieldByName("ID");
  TField* name = DS->FieldByName("Name");
  // ProcessItemData appends whole records by position, so the order of the fields is a contract
  // with it. The two base fields are taken out and put back behind "num" to get that order; a
  // field added here needs its value at the same place in the record.
  DS->Fields().Remove(id);
  DS->Fields().Remove(name);
  AddField(DS, "num", ftInteger);
  id->SetDataSet(DS);
  name->SetDataSet(DS);
  name->SetSize(120);
  for (const char* field : {"inn", "kpp", "address"}) AddField(DS, field, ftString, 100);
  AddField(DS, "ID_GROUP", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 120);
  AddField(DS, "FIRM_NAME", ftString, 120);
  AddField(DS, "FIRM_INN", ftString, 20);
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "POS_FULL_NAME", ftString, 100);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 200);
  for (const char* field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE", "BEFORE_PRICE", "PRICE"})
    AddField(DS, field, ftFloat);
  AddField(DS, "ConsigneeID", ftFloat);
  AddField(DS, "ConsigneeName", ftString, 120);
  for (const char* field : {"ConsigneeInn", "ConsigneeKpp", "ConsigneeAddress"}) AddField(DS, field, ftString, 100);
  // Stays the last field, because ProcessItemData pushes the outlet's key after the five consignee
  // values.
  AddField(DS, "ID_POS", ftFloat);  // the outlet's key: its block, not its name

  // Both total sets get the same six fields in the same order, since OutTotal and AddClientTotal
  // append to them by position: service key, service name, then the four figures in the order of
  // TotalFields.
  auto totals = [this](const char* name) {
    auto* d = new TClientDataSet(this);
    d->SetName(name);
    AddField(d, "ID_SERVICE", ftFloat);
    AddField(d, "SERVICE", ftString, 200);
    for (const char* field : TotalFields) AddField(d, field, ftFloat);
    return d;
  };
  GroupSrvTotal = totals("GroupSrvTotal");
  DS_SrvTotalOfClnt = totals("DS_SrvTotalOfClnt");
  // Holds one row per service for the whole report. Its last figure is named SUMPRICE and takes
  // the AFTER_SUMPRICE of the lines.
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftFloat);
  AddField(DS_2, "SERVICE", ftString, 200);
  for (const char* field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS_2, field, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N7");
  // The groups nest from client to card, outlet group and outlet, so their footers lie in the
  // reverse order: rows 17-18 close an outlet, 19-25 an outlet group, 26-27 a card and 28-34 a
  // client. The group numbers matter later, as exlrptMainBeforeBuild finds the bands by names
  // built from them.
  AddGroup(1, "A9:N10", "ID", "A28:N34");
  AddGroup(2, "A11:N11", "GRAF_NUM", "A26:N27");
  AddGroup(3, "A13:N13", "ID_GROUP", "A19:N25");
  AddGroup(4, "A15:N15", "ID_POS", "A17:N18");
  exlrptMain->Bands().Add(xlrbtMasterData, "A16:N16");
  exlrptMain->Bands().Add(xlrbtSummary, "A35:N51");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  // Column N of a detail row carries a marker that picks the format of the quantity in the same
  // row: "1" passes 3 to FormatOutputCell, any other value passes 1. AmountCol is read at the time
  // of the call, so the handler follows the layout chosen by SetByPrice.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    if (Band->BandType() != xlrbtMasterData || Col != GetColumnNumber(MarkerCol)) return;
    FormatOutputCell(Sheet, Row, GetColumnNumber(AmountCol), VarToStr(Value) == "1" ? 3 : 1);
  };
}

TEXLComAgentServiceDet::~TEXLComAgentServiceDet() = default;

void TEXLComAgentServiceDet::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  // Gives the ranges and the sheet their first values. A layout by price has to be chosen after
  // this call, which would otherwise switch it back.
  SetByPrice(false);
  POSGroupList.clear();
  Groups.Clear();
  ClientNo = 0;
  LastClientID = 0;
  // The set has to be open before the first client, as ProcessItemData searches and appends in it.
  // The index prints the services by name, while the search goes by ID_SERVICE.
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("SERVICE");
  // The report's totals by service are written into this row after the build.
  const std::string row = IntToStr(SummaryTotalsRow);
  KeepTemplateText(std::string("A") + row + ":" + LastCol + row);
}

// The quantity column takes the marker's digits (the template's formats
// name it: G by price, H otherwise).
void TEXLComAgentServiceDet::SetByPrice(bool Value) {
  // Everything that depends on the layout changes together here. Call it before Prepare:
  // SetupTotals registers the two total ranges, and OutTotal later tells the blocks apart by
  // comparing with the same strings, so a change in between would leave a block unrecognised.
  ByPrice = Value;
  exlrptMain->SetTemplSheet(Value ? "ComAgentUslPricePOS" : "ComAgentUslPOS");
  GroupTotalRange = Value ? "F25:L25" : "G25:K25";
  ClientTotalRange = Value ? "F33:L33" : "G33:K33";
  GroupDropRows = "A22:A25";
  ClientDropRows = Value ? "A30:A33" : "A31:A34";
  AmountCol = Value ? "G" : "H";
}

void TEXLComAgentServiceDet::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 7, 9, 10, 11, 12, 13});
}

void TEXLComAgentServiceDet::PrepareData() {
  SummarySet.set(0).set(1).set(5).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComAgentServiceDet::Prepare() {
  // The groups and the totals list must be ready before the base's preparation. The cached group
  // totals are dropped as well: they are keyed by client only, so a second run for another period
  // would otherwise print the figures of the first.
  LoadPosGroups(POSGroupList, Groups);
  HasCardNumbers = false;
  FGroupTotalsRead = false;
  FGroupTotals.clear();
  SetupTotals();
  TEXLBaseComReportDM::Prepare();
}

// One query per client gives its turnover in every outlet group; the
// groups of the page are then taken from it in the page's order.
void TEXLComAgentServiceDet::CountItem(TDBItem* Item) {
  GroupIDs.clear();
  // The order of the list is kept. With groups "12" and "5" the rows of 12 are appended first,
  // although the map in ProcessItemData sorts 5 before 12.
  for (GroupIndex = 0; GroupIndex < Groups.Count(); ++GroupIndex)
    GroupIDs.push_back(StrToInt(Trim(Groups[GroupIndex])));
  TEXLBaseComReportDM::CountItem(Item);
}

void TEXLComAgentServiceDet::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(0);
  // P_GRPSERV is set only on the query by service; the query by price is used without it.
  if (!ByPrice) query->ParamByName("P_GRPSERV")->SetAsInteger(1);
  query->ParamByName("P_POSDETAIL")->SetAsInteger(POSDetail ? 1 : 0);
}

// Returns five values at fixed places: name 0, inn 1, kpp 2, address 3 and the consignee's id 4. A
// client that is not found gives five Nulls, so the callers may index the result without checking
// its size.
std::vector<Variant> TEXLComAgentServiceDet::ClientDetails(const Variant& ClientID) {
  ospInfOfClient->Close();
  ospInfOfClient->ParamByName("P_CLIENT_ID")->SetValue(ClientID);
  ospInfOfClient->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  ospInfOfClient->Open();
  std::vector<Variant> details;
  if (!ospInfOfClient->Eof())
    for (const char* field : {"client_name", "inn", "kpp", "address", "another_client_id"})
      details.push_back(ospInfOfClient->FieldByName(field)->Value());
  else
    details.assign(5, Null);
  ospInfOfClient->Close();
  return details;
}

// Reads the whole cursor into memory first, because the routine's order of groups need not be that
// of the page. Only then are the rows appended, group by group as GroupIDs lists them; lines of
// groups outside that list are dropped.
void TEXLComAgentServiceDet::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // FindField gives null for a column the cursor lacks, where FieldByName would raise an error.
  // The card number, the price and the outlet key are therefore optional, and each is tested
  // before use.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  TField* price = cursor->FindField("PRICE");
  TField* outlet = cursor->FindField("ID_POS");
  // The client's lines by group, each group's in the routine's order.
  struct TLine {
    Variant GroupName, FirmName, FirmInn, ServiceID, Service, Outlet;
    std::string GrafNum, POSName, POSAddress;
    double Figures[4], BeforePrice, Price;
  };
  // Keyed by ID_GROUP; within a group the vector keeps the order in which the cursor gave the
  // lines.
  std::map<int, std::vector<TLine>> lines;
  for (; !cursor->Eof(); cursor->Next()) {
    auto value = [cursor](const char* name) { return cursor->FieldByName(name)->AsFloat(); };
    lines[cursor->FieldByName("ID_GROUP")->AsInteger()].push_back(
        {cursor->FieldByName("GROUP_NAME")->Value(), cursor->FieldByName("FIRM_NAME")->Value(),
         cursor->FieldByName("FIRM_INN")->Value(), cursor->FieldByName("ID_SERVICE")->Value(),
         cursor->FieldByName("SERVICE")->Value(), POSDetail && outlet ? outlet->Value() : Variant(),
         grafNum ? grafNum->AsString() : "", POSDetail ? cursor->FieldByName("POS_FULL_NAME")->AsString() : "",
         POSDetail ? cursor->FieldByName("POS_ADDRESS")->AsString() : "",
         {value("AMOUNT"), value("BEFORE_SUMPRICE"), value("DISCONT"), value("AFTER_SUMPRICE")},
         price ? value("BEFORE_PRICE") : 0.0, price ? price->AsFloat() : 0.0});
  }
  // A client without turnover leaves here before its details are queried or a number is used up,
  // so the numbering has no gaps.
  if (lines.empty()) return;
  bool detailsRead = false;
  std::vector<Variant> client, consignee;
  for (const int id : GroupIDs) {
    const auto found = lines.find(id);
    if (found == lines.end()) continue;
    // The details are read at the first group that has lines and kept for the others: a client
    // with turnover in three groups costs one reading, and one with none of the listed groups
    // costs nothing.
    if (!detailsRead) {
      detailsRead = true;
      client = ClientDetails(Item->Keys[0]);
      // The client is its own consignee unless another id of at least 1 is given; Null or 0 keeps
      // its own details. The five values follow the order of the Consignee fields in DS.
      consignee = {Item->Keys[0], Item->Keys[1], client[1], client[2], client[3]};
      if (!client[4].IsNull() && client[4].AsDouble() >= 1) {
        const std::vector<Variant> other = ClientDetails(client[4]);
        consignee = {client[4], other[0], other[1], other[2], other[3]};
      }
    }
    // A client counted for several groups keeps one number.
    if (Item->GetID() != LastClientID || LastClientID == 0) {
      // LastClientID remembers who was numbered last. For client 501 with lines in two groups the
      // first group raises ClientNo from 0 to 1, and the second finds 501 again and keeps 1.
      ++ClientNo;
      LastClientID = Item->GetID();
    }
    // Turns true as soon as a printed group comes from a cursor with a GRAF_NUM column, whatever
    // the values in it, and stays true for the run. exlrptMainBeforeBuild keeps or deletes the
    // card group by it.
    HasCardNumbers = HasCardNumbers || grafNum;
    const Variant group(id);
    for (const TLine& line : found->second) {
      // Group 12 named "North" gives "[12] North".
      const std::string groupName = Format("[%s] %s", {VarToStr(group), line.GroupName.AsString()});
      // The values stand in the order of the DS fields set up in the constructor: 21 here, then
      // five for the consignee and one for the outlet, 27 in all.
      std::vector<Variant> record{ClientNo, Item->Keys[0], Item->Keys[1], client[1], client[2], client[3], group,
                                  groupName, line.FirmName, line.FirmInn, line.GrafNum, line.POSName,
                                  line.POSAddress, line.ServiceID, line.Service, line.Figures[0], line.Figures[1],
                                  line.Figures[2], line.Figures[3], line.BeforePrice, line.Price};
      record.insert(record.end(), consignee.begin(), consignee.end());
      record.push_back(line.Outlet);
      DS->AppendRecord(record);
      if (!ServiceSummary) continue;
      // The sums run over all clients and groups. By price a service may come in several lines,
      // and they meet in one row here: 10 and 15 units of the same service at two prices give
      // AMOUNT 25.
      if (DS_2->Locate("ID_SERVICE", line.ServiceID)) {
        DS_2->Edit();
        const char* const targets[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"};
        for (int i = 0; i < 4; ++i)
          DS_2->FieldByName(targets[i])->SetAsFloat(DS_2->FieldByName(targets[i])->AsFloat() + line.Figures[i]);
        DS_2->Post();
      } else {
        DS_2->AppendRecord({line.ServiceID, line.Service, line.Figures[0], line.Figures[1], line.Figures[2],
                            line.Figures[3]});
      }
    }
  }
}

// --- total blocks --------------------------------------------------------------------------------------------

void TEXLComAgentServiceDet::SetupTotals() {
  // The new list is built before the assignment would free the old one. Without the reset the old
  // list would hand the events back after the new one had taken them over.
  FTotalList.reset();  // gives the component's events back
  FTotalList = std::make_unique<TEXLTotalOrderList>(this);
  FTotalList->OutTotalEvent = [this](TEXLTotalOrderList* s, const std::string& t, const std::string& r, int& c) {
    OutTotal(s, t, r, c);
  };
  // The group blocks exist only with outlet detail. Their procedure is made once and reused by
  // later runs, but session and name are set each time, as both may have changed.
  if (POSDetail) {
    if (!OutSrvTotalGrPos) {
      OutSrvTotalGrPos = new TOraStoredProc(this);
      OutSrvTotalGrPos->SetName("OutSrvTotalGrPos");
    }
    // Works on a copy of the name, so ospGetGrPosSrvBlns keeps its own and the schema can be put
    // in afresh on every run.
    std::string name = ospGetGrPosSrvBlns->StoredProcName();
    fSetShemaName(name, Schema);
    OutSrvTotalGrPos->SetSession(Session);
    OutSrvTotalGrPos->SetStoredProcName(name);
    FTotalList->AddTotal(GroupTotalRange, GroupSrvTotal);
  }
  if (ClientTotals) FTotalList->AddTotal(ClientTotalRange, DS_SrvTotalOfClnt);
  if (ClientTotals || POSDetail) FTotalList->SetActive(true);
  // The client's totals have one source: the group blocks when there are any, otherwise the
  // client's rows in DS. Using both would count each figure twice.
  FClientTotalFromRows = FTotalList->Active() && !POSDetail;
}

void TEXLComAgentServiceDet::AddClientTotal(const Variant& ID, const Variant& Service, const double (&Values)[4]) {
  // Adds to the service's row or starts one. A service with amount 10 in one outlet group and 5 in
  // the next ends as one row of 15.
  if (DS_SrvTotalOfClnt->Locate("ID_SERVICE", ID)) {
    DS_SrvTotalOfClnt->Edit();
    for (size_t i = 0; i < 4; ++i) {
      TField* field = DS_SrvTotalOfClnt->FieldByName(TotalFields[i]);
      field->SetAsFloat(field->AsFloat() + Values[i]);
    }
    DS_SrvTotalOfClnt->Post();
    return;
  }
  DS_SrvTotalOfClnt->AppendRecord({ID, Service, Values[0], Values[1], Values[2], Values[3]});
}

// A group block: the group's totals by service from the routine, gathered
// for the client's block too. A client block: the client's totals, from its
// group blocks or from its own rows; emptied for the next client.
void TEXLComAgentServiceDet::OutTotal(TEXLTotalOrderList* Sender, const std::string& TemplRange,
                                      const std::string& Range, int& Copies) {
  // The client block closes this set at its end, so the first block of the next client opens it
  // again, empty.
  if (!DS_SrvTotalOfClnt->Active()) DS_SrvTotalOfClnt->CreateDataSet();
  if (TemplRange == GroupTotalRange) {
    Variant values;
    Sender->GetMainDSFieldsValues("ID;ID_GROUP", values);
    // Made anew for every group block, so that no services of the group before are left in it.
    GroupSrvTotal->Close();
    GroupSrvTotal->CreateDataSet();
    if (values.IsArray() && !values[0].IsNull() && DS->Locate("ID;ID_GROUP", values)) {
      // The client's totals of every group are read at its first group block.
      const double client = values[0].AsDouble();
      // The cache holds one client. Its first group block runs the routine and the following ones
      // take their part from the map. The separate flag is needed because FGroupTotalsClient
      // starts at 0 and could not tell "nothing read yet" from a client 0.
      if (!FGroupTotalsRead || client != FGroupTotalsClient) {
        FGroupTotals.clear();
        FGroupTotalsRead = true;
        FGroupTotalsClient = client;
        TOraStoredProc* proc = OutSrvTotalGrPos;
        proc->Close();
        proc->Prepare();
        proc->ParamByName("P_DATE_OF_START")->SetAsDateTime(BeginDate);
        proc->ParamByName("P_DATE_OF_END")->SetAsDateTime(EndDate);
        proc->ParamByName("P_ID_CLIENT")->SetValue(values[0]);
        proc->ParamByName("P_WHO")->SetAsInteger(ClientKind);
        proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(0);
        proc->Open();
        for (proc->First(); !proc->Eof(); proc->Next())
          FGroupTotals[proc->FieldByName("ID_GROUP")->AsInteger()].push_back(
              {proc->FieldByName("ID_SERVICE")->Value(), proc->FieldByName("SERVICE")->Value(),
               {proc->FieldByName("AMOUNT")->AsFloat(), proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                proc->FieldByName("DISCOUNT")->AsFloat(), proc->FieldByName("AFTER_SUMPRICE")->AsFloat()}});
        proc->Close();
      }
      // A group the routine gave nothing for leaves GroupSrvTotal empty and adds nothing to the
      // client's totals.
      const auto found = FGroupTotals.find(values[1].AsInteger());
      if (found != FGroupTotals.end())
        for (const TGroupTotal& total : found->second) {
          AddClientTotal(total.ID, total.Service, total.Figures);
          GroupSrvTotal->AppendRecord({total.ID, total.Service, total.Figures[0], total.Figures[1],
                                       total.Figures[2], total.Figures[3]});
        }
    }
    // Has to come after the filling, as it puts out the block from the data set registered for
    // this range. The client's set stays open and goes on collecting until the client block.
    Sender->DefaultOutTotal(Sender, TemplRange, Range, Copies, false);
    return;
  }
  if (TemplRange != ClientTotalRange) return;
  if (FClientTotalFromRows) {
    Variant id;
    Sender->GetMainDSFieldsValues("ID", id);
    // Locate finds the client's first row and the loop stops at the first row of another client.
    // This relies on the rows of a client standing together in DS.
    if (!id.IsNull() && !id.IsEmpty() && DS->Locate("ID", id))
      for (; !DS->Eof() && DS->FieldByName("ID")->Value() == id; DS->Next()) {
        const double figures[4] = {DS->FieldByName("AMOUNT")->AsFloat(), DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                                   DS->FieldByName("DISCONT")->AsFloat(), DS->FieldByName("AFTER_SUMPRICE")->AsFloat()};
        AddClientTotal(DS->FieldByName("ID_SERVICE")->Value(), DS->FieldByName("SERVICE")->Value(), figures);
      }
  }
  Sender->DefaultOutTotal(Sender, TemplRange, Range, Copies, false);
  DS_SrvTotalOfClnt->Close();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComAgentServiceDet::exlrptMainBeforeBuild() {
  // OutTotal opens these sets only when a block is printed, but the build needs them open from the
  // start.
  for (TClientDataSet* totals : {GroupSrvTotal, DS_SrvTotalOfClnt})
    if (!totals->Active()) totals->CreateDataSet();
  // The two sheets have different columns, so each layout lists its own cells. The formats go into
  // the template rows before the rows are copied to the output.
  if (ByPrice) {
    SetNumberFormat("G16;G25;G33;G42", "", 1);
    SetNumberFormat("L16;K16;I16;I18;I20;K18;K20;L18;L20;L25;K25;K28;L28;I28;I25;I33;K33;L33;L42;K42;I42", "", 3);
    SetNumberFormat("J16;H16;H25;J25;J33;H33;H42;J42", "", 2);
  } else {
    SetNumberFormat("H16;H25;H33;H42", "", 1);
    SetNumberFormat("I16:K20;I25:K25;I33:K33;I42:K42;I37:K37;I28:K28", "", 3);
  }
  // Rows 39-42 hold the report's totals by service. They are hidden by zero height and not
  // deleted, which keeps the row numbers that the summary band and SummaryTotalsRow rely on.
  if (!ServiceSummary || DS_2->IsEmpty())
    for (TWorksheet* sheet : {&exlrptMain->Sheet(), &exlrptMain->TemplateSheet()})
      sheet->Range("A39:L42").EntireRow().SetRowHeight(0);
  // The routine gives no card numbers: the card group would only print
  // empty card headings and totals.
  if (!HasCardNumbers && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
  // Without outlet detail the outlet heading goes, the outlet column gets width 0 and the group
  // footer shrinks by four rows, from A19:N25 to A19:N21. Row 25 with the group's service totals
  // is among those dropped, in step with SetupTotals, which registers no group block then.
  if (!POSDetail) {
    if (FindBand("GroupHeader4")) DeleteBand("GroupHeader4");
    exlrptMain->Sheet().Range(ByPrice ? "E:E" : "F:F").SetColumnWidth(0);
    SetBandRange(GetGroupFooterName(3), Shortened(FindBand(GetGroupFooterName(3))->Range(), RowCount(GroupDropRows)));
  }
  // The client footer loses four rows in the same way, A28:N34 becoming A28:N30, so row 33 with
  // the client's service totals is not printed.
  if (!ClientTotals)
    SetBandRange(GetGroupFooterName(1), Shortened(FindBand(GetGroupFooterName(1))->Range(), RowCount(ClientDropRows)));
  // Stays empty when there is no procedure or it returns no row; the title is then set without a
  // name.
  std::string issuer;
  if (TOraStoredProc* proc = GetInfEmitentProc()) {
    proc->Close();
    proc->Open();
    if (!proc->Eof()) issuer = proc->FieldByName("firm_name")->AsString();
    proc->Close();
  }
  SetDictField("Title", Format(TranslateAplText(rstrRepAgentTitle), {issuer}));
}

void TEXLComAgentServiceDet::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The markers have done their work in OnFormatCell by now and must not show in the finished
  // sheet.
  Sheet.Range(std::string(MarkerCol) + ":" + MarkerCol).ClearContents();
  // Row 42 is a template row; the number of printed clients decides where it lands in the output.
  // A result below 1 means it has no place there, and nothing is written.
  const int row = GetRowInReport(SummaryTotalsRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  const std::string range = "A" + IntToStr(row) + ":" + LastCol + IntToStr(row);
  // AfterCreate kept the texts of this row through the build, so without totals they have to be
  // cleared here.
  if (ServiceSummary && !DS_2->IsEmpty())
    OutTotalDataSet(DS_2, range, false);
  else
    Sheet.Range(range).ClearContents();
}
