/*
 * Turns each client's turnover cursors into report rows, one pass per outlet group, and adds
 * totals by service while the sheet is built. Prepare reads the group list and sets up the total
 * blocks before the inherited run. CountItem repeats the inherited step for each served group,
 * sharing FGroupIndex with SetItemParams, and ProcessItemData copies the cursor into DS and, if
 * wanted, into the grand totals DS_2. During the build OutTotal fills the group and client blocks;
 * DoAfterBuild writes DS_2 at the end. The detail flags choose routine, sheet and bands, so set
 * them before Prepare.
 */
#include "EXLComPosGrpUslReport.h"

#include "EXLComPosGrpReport.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uOraFunctions.h"

namespace {

// The order matters: AddClientTotal pairs these names with its values by position, and the
// appended records follow the same order.
const char* const TotalFields[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"};
// Compared as text, so a null id becomes an empty string and counts as not in money instead of
// failing a numeric conversion.
bool IsServiceCountedInMoney(const Variant& ServiceID) { return VarToStr(ServiceID) == "1"; }

}  // namespace

// Supplies this report's own bands to the protected constructor. Groups nest around the detail
// row: headers run down from row 9 to 15, footers run outwards from row 17 to 34.
TEXLComPosGrpUslReportDM::TEXLComPosGrpUslReportDM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLComPosGrpUslReportDM(AOwner, ASession, ASchema, ADataSet,
                               {{{1, "A9:N9", "ID", "A28:N34"},
                                 {2, "A11:N11", "Graf_Num", "A26:N27"},
                                 {3, "A13:N13", "ID_Group", "A19:N25"},
                                 {4, "A15:N15", "POS_FULL_NAME", "A17:N18"}},
                                "A16:O16",
                                "A35:N51"},
                               X, Y, Z) {}

// Takes the bands as an argument so that a derived report can keep the queries and data sets but
// use another sheet layout.
TEXLComPosGrpUslReportDM::TEXLComPosGrpUslReportDM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet,
                                                   const TBandLayout& Layout, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER.BALANCEPACK." + routine);
    return p;
  };
  ospGetClientGrpPosBalance = proc("ospGetClientGrpPosBalance", "GET_CLIENT_GRPOS_BALANSE");
  ospGetClientGrpPosCardBalance = proc("ospGetClientGrpPosCardBalance", "GET_CLIENT_GRPOS_CARD_BALANCE");
  ospGetGrpPosPriceBalance = proc("ospGetGrpPosPriceBalance", "GET_GRPOS_PRICE_BALANSE");
  ocpGetGrpPosCardPriceBalance = proc("ocpGetGrpPosCardPriceBalance", "GET_GRPOS_CARD_PRICE_BALANCE");
  DS_SrvTotalGrPos = proc("DS_SrvTotalGrPos", "GET_GRPOS_SRV_BLNS");
  DS_SrvTotalCrdGrPos = proc("DS_SrvTotalCrdGrPos", "GET_CRD_GRPOS_SRV_BLNS");
  oqServedGroups = NewServedGroupsQuery(this);

  DS->FieldByName("Name")->SetSize(120);
  // ProcessItemData fills DS by position, so fields added here must stay in the order of its
  // AppendRecord list, after the key and the name.
  AddField(DS, "ID_GROUP", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 120);
  AddField(DS, "FIRM_NAME", ftString, 120);
  AddField(DS, "FIRM_INN", ftString, 20);
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "POS_FULL_NAME", ftString, 100);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 200);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE", "BEFORE_PRICE", "PRICE"})
    AddField(DS, name, ftFloat);

  // Both block data sets get one structure, because OutTotal writes the same six values to each:
  // service id, service name and the four sums.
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
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 200);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N7");
  for (const TGroupBand& g : Layout.Groups) AddGroup(g.Level, g.Header, g.Field, g.Footer);
  exlrptMain->Bands().Add(xlrbtMasterData, Layout.MasterData);
  exlrptMain->Bands().Add(xlrbtSummary, Layout.Summary);
  // The handlers are virtual and are called through lambdas, so an override in a derived report is
  // reached when the build runs.
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

// Defined here because the header only forward-declares TEXLTotalOrderList, and unique_ptr needs
// the complete type to delete it.
TEXLComPosGrpUslReportDM::~TEXLComPosGrpUslReportDM() = default;

void TEXLComPosGrpUslReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  // Rows of one client must lie together: the client total in OutTotal walks DS from the located
  // row until the ID changes.
  DS->SetIndexFieldNames("ID;Graf_Num;ID_Group");
  FPosGroupList.clear();
  FGroupIds.Clear();
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("SERVICE");
  // Called here and not in the constructor, where a derived SetLayout would not be reached yet. It
  // also has to come before the next step, as an override may change the grand totals row or last
  // column.
  SetLayout();
  // The grand totals by service are written after the build.
  const std::string row = IntToStr(FGrandTotalsRow);
  KeepTemplateText("A" + row + ":" + FLastCol + row);
}

void TEXLComPosGrpUslReportDM::SetCardDetail(bool Value) {
  FCardDetail = Value;
  // Without cards the card level has no header. The FindBand check lets the setter be called with
  // false repeatedly; a later true does not bring the band back.
  if (!Value && FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
}

// Sheet, total ranges and amount column change together. SetupTotals registers the blocks under
// these range texts and OutTotal compares against them, so a switch after Prepare would leave the
// blocks unrecognised.
void TEXLComPosGrpUslReportDM::SetPriceDetail(bool Value) {
  FPriceDetail = Value;
  exlrptMain->SetTemplSheet(Value ? "ComPosGrpUslPricePOS" : "ComPosGrpUslPOS");
  FGroupTotalRange = Value ? "E25:K25" : "F25:J25";
  FClientTotalRange = Value ? "E34:K34" : "F34:J34";
  FAmountCol = Value ? "F" : "G";
}

void TEXLComPosGrpUslReportDM::SetReportParams(const TStringList& Params) {
  TEXLBaseComReportDM::SetReportParams(Params);
  // Both names are checked before either value is applied, so a missing one does not leave the
  // report half configured.
  for (const char* name : {"CardDetail", "PosGrpList"})
    Assert(Params.IndexOfName(name) >= 0, Title + ": parameter \"" + name + "\" not found");
  SetCardDetail(StrToInt(Params.Values("CardDetail")) != 0);
  SetPosGroupList(Params.Values("PosGrpList"));
}

TCustomOraQuery* TEXLComPosGrpUslReportDM::GetWorkQuery() {
  // Two flags select one of four routines. The choice is made anew on each call, so the flags must
  // not change between setting the parameters and reading the rows.
  if (FPriceDetail) return FCardDetail ? ocpGetGrpPosCardPriceBalance : ospGetGrpPosPriceBalance;
  return FCardDetail ? ospGetClientGrpPosCardBalance : ospGetClientGrpPosBalance;
}

void TEXLComPosGrpUslReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 7, 9, 10, 11, 12});
}

void TEXLComPosGrpUslReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(5).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComPosGrpUslReportDM::Prepare() {
  // Comes first, so an empty list stops the report before any total block is set up.
  LoadPosGroups(FPosGroupList, FGroupIds);
  SetupTotals();
  TEXLBaseComReportDM::Prepare();
}

// A group where the client was not served gives no rows: its routine is
// not called.
void TEXLComPosGrpUslReportDM::CountItem(TDBItem* Item) {
  const std::set<int> served = ServedGroups(oqServedGroups, Item->GetID(), ClientKind, BeginDate, EndDate);
  // The loop counter is the member that SetItemParams reads. With the list "5,8,12" and served
  // groups 5 and 12, the inherited step runs with index 0 and then 2. After the loop the index
  // equals the count, so it names no group outside this method.
  for (FGroupIndex = 0; FGroupIndex < FGroupIds.Count(); ++FGroupIndex)
    if (served.count(StrToInt(Trim(FGroupIds[FGroupIndex])))) TEXLBaseComReportDM::CountItem(Item);
}

void TEXLComPosGrpUslReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
  query->ParamByName("PID_GROUP")->SetAsInteger(StrToInt(Trim(FGroupIds[FGroupIndex])));
  // The service breakdown is requested just from the routines without prices, and the parameter's
  // name depends on the card detail.
  if (!FPriceDetail) query->ParamByName(FCardDetail ? "P_GRPCARDSERV" : "P_GRPSERV")->SetAsInteger(1);
  if (FPosDetail) query->ParamByName("P_POSDETAIL")->SetAsInteger(1);
}

void TEXLComPosGrpUslReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // FindField gives null for an absent column, where FieldByName would raise an error. The card
  // and price columns are optional in this way; PRICE also decides whether BEFORE_PRICE is read.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  TField* price = cursor->FindField("PRICE");
  // The group is read back from the parameter set in SetItemParams, so the row carries the id the
  // cursor was opened for. Group 5 named North is shown as "[5] North".
  const Variant group = cursor->ParamByName("PID_GROUP")->Value();
  const std::string groupName =
      Format("[%s] %s", {VarToStr(group), cursor->ParamByName("PGROUPNAME")->Value().AsString()});
  for (; !cursor->Eof(); cursor->Next()) {
    auto value = [cursor](const char* name) { return cursor->FieldByName(name)->AsFloat(); };
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], group, groupName, cursor->ParamByName("PFIRM_NAME")->Value(),
                      cursor->ParamByName("PFIRM_INN")->Value(), grafNum ? grafNum->AsString() : "",
                      FPosDetail ? cursor->FieldByName("POS_FULL_NAME")->Value() : Null,
                      FPosDetail ? cursor->FieldByName("POS_ADDRESS")->Value() : Null,
                      cursor->FieldByName("ID_SERVICE")->Value(), cursor->FieldByName("SERVICE")->Value(),
                      value("AMOUNT"), value("BEFORE_SUMPRICE"), value("DISCONT"), value("AFTER_SUMPRICE"),
                      price ? value("BEFORE_PRICE") : 0.0, price ? price->AsFloat() : 0.0});
    if (!FTotalServices) continue;
    const Variant service = cursor->FieldByName("SERVICE")->Value();
    // One row per service across all clients and groups: amounts 10 and 5 of the same service end
    // as a single row with 15. The index by SERVICE only orders the output; names do not merge
    // rows.
    if (DS_2->Locate("ID_SERVICE", cursor->FieldByName("ID_SERVICE")->AsInteger())) {  // by the service's key
      DS_2->Edit();
      // The pairs map target to source because DS_2 calls the sum after discount SUMPRICE while
      // the cursor calls it AFTER_SUMPRICE.
      for (auto [target, source] : {std::pair{"AMOUNT", "AMOUNT"}, std::pair{"BEFORE_SUMPRICE", "BEFORE_SUMPRICE"},
                                    std::pair{"DISCONT", "DISCONT"}, std::pair{"SUMPRICE", "AFTER_SUMPRICE"}})
        DS_2->FieldByName(target)->SetAsFloat(DS_2->FieldByName(target)->AsFloat() + value(source));
      DS_2->Post();
    } else {
      DS_2->AppendRecord({cursor->FieldByName("ID_SERVICE")->AsInteger(), service, value("AMOUNT"),
                          value("BEFORE_SUMPRICE"), value("DISCONT"), value("AFTER_SUMPRICE")});
    }
  }
}

// --- total blocks --------------------------------------------------------------------------------------------

void TEXLComPosGrpUslReportDM::SetupTotals() {
  FTotalList.reset();  // gives the component's events back
  // Built after the reset, not by assigning over the old list: otherwise the old list would be
  // destroyed last and its restored events would replace the new list's.
  FTotalList = std::make_unique<TEXLTotalOrderList>(this);
  FTotalList->OutTotalEvent = [this](TEXLTotalOrderList* s, const std::string& t, const std::string& r, int& c) {
    OutTotal(s, t, r, c);
  };
  if (FPosDetail) {
    // Created once and reused by later calls of Prepare; the report owns it.
    if (!FGroupTotalsProc) {
      FGroupTotalsProc = new TOraStoredProc(this);
      FGroupTotalsProc->SetName("OutSrvTotalGrPos");
    }
    // A copy of the name, so adapting it to the schema leaves the source procedure untouched. That
    // procedure serves here just to give the name.
    std::string name = (FCardDetail ? DS_SrvTotalCrdGrPos : DS_SrvTotalGrPos)->StoredProcName();
    fSetShemaName(name, Schema);
    FGroupTotalsProc->SetSession(Session);
    FGroupTotalsProc->SetStoredProcName(name);
    FTotalList->AddTotal(FGroupTotalRange, GroupSrvTotal);
  }
  if (FClientTotal) FTotalList->AddTotal(FClientTotalRange, DS_SrvTotalOfClnt);
  if (FClientTotal || FPosDetail) FTotalList->SetActive(true);
  // The client block has one source. With outlet detail the group blocks already pass their sums
  // on; adding the rows too would turn a turnover of 100 into 200.
  FClientTotalFromRows = FTotalList->Active() && !FPosDetail;
}

// Adds to the client's row for the service or starts one, so a service met in several groups is
// summed. The data set must be open, which OutTotal sees to.
void TEXLComPosGrpUslReportDM::AddClientTotal(const Variant& ID, const Variant& Service, double Amount, double Before,
                                              double Discount, double After) {
  if (DS_SrvTotalOfClnt->Locate("ID_SERVICE", ID)) {  // by the service's key
    DS_SrvTotalOfClnt->Edit();
    const double values[] = {Amount, Before, Discount, After};
    for (size_t i = 0; i < 4; ++i) {
      TField* field = DS_SrvTotalOfClnt->FieldByName(TotalFields[i]);
      field->SetAsFloat(field->AsFloat() + values[i]);
    }
    DS_SrvTotalOfClnt->Post();
    return;
  }
  DS_SrvTotalOfClnt->AppendRecord({ID, Service, Amount, Before, Discount, After});
}

// A group block: the group's totals by service from the procedure, also
// gathered for the client's block. A client block: the client's totals,
// gathered from its group blocks or from its own rows.
void TEXLComPosGrpUslReportDM::OutTotal(TEXLTotalOrderList* Sender, const std::string& TemplRange,
                                        const std::string& Range, int& Copies) {
  // The client block closes this data set when done, so the first block of the next client reopens
  // it empty.
  if (!DS_SrvTotalOfClnt->Active()) DS_SrvTotalOfClnt->CreateDataSet();
  if (TemplRange == FGroupTotalRange) {
    // The order of the keys fixes the places in values: the group is at index 2 with cards and at
    // index 1 without, and the card is at index 1.
    const std::string keys = FCardDetail ? "ID;GRAF_NUM;ID_GROUP" : "ID;ID_GROUP";
    Variant values;
    Sender->GetMainDSFieldsValues(keys, values);
    // Closing and recreating drops the rows of the previous group block.
    GroupSrvTotal->Close();
    GroupSrvTotal->CreateDataSet();
    // Without a usable key or a matching row the procedure is not called and the block goes out
    // empty.
    if (values.IsArray() && !values[0].IsNull() && DS->Locate(keys, values)) {
      TOraStoredProc* proc = FGroupTotalsProc;
      proc->Close();
      proc->Prepare();
      proc->ParamByName("P_DATE_OF_START")->SetAsDateTime(BeginDate);
      proc->ParamByName("P_DATE_OF_END")->SetAsDateTime(EndDate);
      proc->ParamByName("P_ID_CLIENT")->SetValue(values[0]);
      proc->ParamByName("P_WHO")->SetAsInteger(ClientKind);
      proc->ParamByName("P_ID_GROUP")->SetValue(values[FCardDetail ? 2 : 1]);
      proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
      if (FCardDetail) proc->ParamByName("P_GRAPH_NUM")->SetValue(values[1]);
      proc->Open();
      for (proc->First(); !proc->Eof(); proc->Next()) {
        // Columns are read by position: id, name, amount, sum before discount, discount, sum
        // after. Reordering the procedure's columns would silently mix up the sums.
        auto value = [proc](int i) { return proc->Fields().Fields(i)->AsFloat(); };
        const Variant id = proc->Fields().Fields(0)->Value(), service = proc->Fields().Fields(1)->Value();
        AddClientTotal(id, service, value(2), value(3), value(4), value(5));
        GroupSrvTotal->AppendRecord({id, service, value(2), value(3), value(4), value(5)});
      }
      proc->Close();
    }
    Sender->DefaultOutTotal(Sender, TemplRange, Range, Copies, false);
    return;
  }
  if (TemplRange != FClientTotalRange) return;
  if (FClientTotalFromRows) {
    Variant id;
    Sender->GetMainDSFieldsValues("ID", id);
    // Relies on the index starting with ID. A null or empty client id adds nothing.
    if (!id.IsNull() && !id.IsEmpty() && DS->Locate("ID", id))
      for (; !DS->Eof() && DS->FieldByName("ID")->Value() == id; DS->Next())
        AddClientTotal(DS->FieldByName("ID_SERVICE")->Value(), DS->FieldByName("SERVICE")->Value(),
                       DS->FieldByName("AMOUNT")->AsFloat(), DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                       DS->FieldByName("DISCONT")->AsFloat(), DS->FieldByName("AFTER_SUMPRICE")->AsFloat());
  }
  Sender->DefaultOutTotal(Sender, TemplRange, Range, Copies, false);
  // Must follow the output, which reads these rows; closing keeps one client's sums out of the
  // next client's block.
  DS_SrvTotalOfClnt->Close();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComPosGrpUslReportDM::OpenTotalBlocks() {
  for (TClientDataSet* totals : {GroupSrvTotal, DS_SrvTotalOfClnt})
    if (!totals->Active()) totals->CreateDataSet();
}

// Number formats and band cuts depend on the final flags, so they are applied just before the
// build. The amount stands in F on the sheet with prices and in G on the plain one, hence two sets
// of ranges.
void TEXLComPosGrpUslReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  OpenTotalBlocks();
  if (FPriceDetail) {
    SetNumberFormat("F16;F25;F34;F43", "", 1);
    SetNumberFormat("G16:K16;H18;J18:K18;H20;J20:K20;G25:K25;H27", "", 3);
    SetNumberFormat("J27:K27;H29;J29:K29;G34:K34;H38;J38:K38;G43:K43", "", 3);
    SetNumberFormat("G16;G25;G34;I16;I25;I34;G43", "", 2);
  } else {
    SetNumberFormat("G16;G25;G34;F16", "", 1);
    for (const char* range : {"H16:J16", "H18:J18", "H20:J20", "H25:J25", "H27:J27", "H29:J29", "H34:J34", "H38:J38",
                              "H43:J43"})
      SetNumberFormat(range, "", 3);
  }
  // With no grand totals to show, their rows are collapsed on both the working and the template
  // sheet. This also covers totals that were requested but gathered no rows.
  if (!FTotalServices || DS_2->IsEmpty())
    for (TWorksheet* sheet : {&exlrptMain->Sheet(), &exlrptMain->TemplateSheet()})
      sheet->Range("A40:L43").EntireRow().SetRowHeight(0);
  // Drops the outlet level: its header, its column and rows 22 to 25 of the group footer. Row 25
  // is the group total range, which SetupTotals registers only with outlet detail.
  if (!FPosDetail) {
    if (FindBand("GroupHeader4")) DeleteBand("GroupHeader4");
    exlrptMain->Sheet().Range(FPriceDetail ? "D:D" : "E:E").SetColumnWidth(0);
    SetBandRange("GroupFooter3 - GH3", "A19:N21");
  }
  // Shortens the client footer from rows 28-34 to 28-30, which leaves out the client total range
  // in row 34.
  if (!FClientTotal) SetBandRange("GroupFooter1 - GH1", "A28:N30");
}

void TEXLComPosGrpUslReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                    int Col, int Row, int) {
  // The service id in the marker column decides the format of another cell, the amount in the same
  // row. With id 1 the amount gets format 3, otherwise 1.
  if (Band->BandType() != xlrbtMasterData || Col != GetColumnNumber(FMarkerCol)) return;
  FormatOutputCell(Sheet, Row, GetColumnNumber(FAmountCol), IsServiceCountedInMoney(Value) ? 3 : 1);
}

void TEXLComPosGrpUslReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The ids have served their purpose once the cells are formatted, so they are wiped from the
  // finished sheet.
  Sheet.Range(FMarkerCol + ":" + FMarkerCol).ClearContents();
  // Row 43 is a template position; the built sheet has grown by its data rows, so the real row is
  // looked up in the summary band. A result below 1 means there is nothing to fill.
  const int row = GetRowInReport(FGrandTotalsRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  const std::string range = "A" + IntToStr(row) + ":" + FLastCol + IntToStr(row);
  // The template text of this row was kept for the output here, so it has to be cleared when no
  // totals replace it.
  if (FTotalServices && !DS_2->IsEmpty())
    OutTotalDataSet(DS_2, range, false);
  else
    Sheet.Range(range).ClearContents();
}
