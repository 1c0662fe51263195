/*
 * Builds a workbook of what each client's cards were served by outlet and service, and on request
 * a second workbook of totals by outlet and service. For a client, ProcessItemData loads its
 * services into 15 slots, turns each cursor row into a DS record with the figures in its service's
 * slot, and adds the row to the requested totals. During the build the cell handler sets formats
 * but only collects the rows to hide; DoAfterBuild hides them, writes the service totals and then
 * makes the second workbook. Both reports share the pointer EXLReport, which the second one's
 * handlers borrow and give back.
 */
#include "EXLComPosReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"

namespace {

// Slot 14 stands for every service of no other slot.
const char* const OthersSlotID = "-999999999";
// Put into every slot before a client's services are loaded, so the slots past its last service
// keep this id and an empty name.
const char* const FreeSlotID = "-1";

// The row figures summed in the footers, totals and the extra workbook.
const char* const Figures[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"};
// Their column groups of DS, one per slot.
const char* const SlotFigures[] = {"AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"};

// Rows of the template sheet, not of the output: the cell handler compares them with TemplateRow,
// while what it collects for hiding are output rows.
constexpr int FirstSlotRow = 23, LastSlotRow = 38, TotalServicesRow = 42;
constexpr int ColA = 1, ColI = 9, ColK = 11;

// The module's format helpers work on another report component while it lives.
class TCurrentReport {
 public:
  // Current is a reference to the module's own pointer, so the swap is seen by the inherited
  // helpers at once.
  TCurrentReport(TEXLReport*& Current, TEXLReport* Report) : FCurrent(Current), FFormer(Current) { Current = Report; }
  // Runs on every way out of the scope, an exception included, so the main report is the current
  // one again afterwards.
  ~TCurrentReport() { FCurrent = FFormer; }
  TCurrentReport(const TCurrentReport&) = delete;
  TCurrentReport& operator=(const TCurrentReport&) = delete;

 private:
  TEXLReport*& FCurrent;
  TEXLReport* FFormer;
};

// The quantity of service 1 takes format 3, that of other services format 1. The client footer has
// no use for this test, as it compares service names.
bool IsServiceCountedInMoney(const Variant& ServiceID) { return VarToStr(ServiceID) == "1"; }

// Adds the cursor's figures to the data set's current record.
void AddFigures(TDataSet* Data, TCustomOraQuery* Cursor, const char* const (&Targets)[4]) {
  // Targets must run parallel to Figures, since the two are matched by index. The caller has to
  // Locate the record first, because the current one is changed: with 10 stored and 5 read, 15 is
  // posted.
  Data->Edit();
  for (size_t i = 0; i < 4; ++i) {
    TField* field = Data->FieldByName(Targets[i]);
    field->SetAsFloat(field->AsFloat() + Cursor->FieldByName(Figures[i])->AsFloat());
  }
  Data->Post();
}

}  // namespace

TEXLComPosReportDM::TEXLComPosReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The procedures differ only in name, routine and direction. The two that return every listed
  // client at once are not one-way, as their rows are shown client by client.
  auto proc = [this](const char* name, const std::string& routine, bool oneWay) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER.BALANCEPACK." + routine);
    p->SetUnidirectional(oneWay);
    return p;
  };
  ospGetClientPosBalance = proc("ospGetClientPosBalance", "GET_CLIENT_POS_BALANSE", true);
  ospGetClientCardPosBalance = proc("ospGetClientCardPosBalance", "GET_CLIENT_CARD_POS_BALANSE", true);
  ospGetClientPosPriceBalance = proc("ospGetClientPosPriceBalance", "GET_CLIENT_POS_PRICE_BALANCE", true);
  ospGetClientCardPosPriceBalance = proc("ospGetClientCardPosPriceBalance", "GET_CLIENT_CARD_POS_PRICE_BLC", true);
  ospGET_CLIENT_SERVICE = proc("ospGET_CLIENT_SERVICE", "GET_CLIENT_SERVICE", true);
  ospGetClientsPosBalance = proc("ospGetClientsPosBalance", "GET_CLIENTS_POS_BALANSE", false);
  ospGET_CLIENTS_SERVICE = proc("ospGET_CLIENTS_SERVICE", "GET_CLIENTS_SERVICE", false);

  // The field order from here on is a contract with ProcessItemData, which appends its values by
  // position: 14 plain fields, 15 captions, then four groups of 15 figures.
  DS->FieldByName("Name")->SetSize(120);
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "POS_NAME", ftString, 140);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "ID_SERVICE", ftString, 40);
  AddField(DS, "SERVICE", ftString, 53);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "PRICE", "DISCONT", "AFTER_SUMPRICE", "BEFORE_PRICE"})
    AddField(DS, name, ftFloat);
  for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, "SERVICE_" + IntToStr(n), ftString, 40);
  // The group is the outer loop, giving AMOUNT_1 to AMOUNT_15 before BEFORE_SUMPRICE_1; the record
  // is filled in the same order.
  for (const char* group : SlotFigures)
    for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, group + IntToStr(n), ftFloat);

  DS_TotalSRV = new TClientDataSet(this);
  DS_TotalSRV->SetName("DS_TotalSRV");
  AddField(DS_TotalSRV, "id_service", ftString, 40);
  AddField(DS_TotalSRV, "service", ftString, 60);
  for (const char* name : {"amount", "before_sumprice", "DISCONT", "sumprice"}) AddField(DS_TotalSRV, name, ftFloat);
  DSExtra = new TClientDataSet(this);
  DSExtra->SetName("DSExtra");
  AddField(DSExtra, "ID_POS", ftFloat);
  AddField(DSExtra, "ID_SERVICE", ftString, 40);
  AddField(DSExtra, "POS_NAME", ftString, 136);
  AddField(DSExtra, "SERVICE", ftString, 53);
  for (const char* name : Figures) AddField(DSExtra, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  // The groups nest as client, card, outlet, so their footers lie in the reverse order on the
  // sheet: outlet in row 17, card in row 19, client from row 22.
  AddGroup(1, "A9:J9", "ID", "A22:K39");
  AddGroup(2, "A11:J11", "GRAF_NUM", "A19:K19");
  AddGroup(3, "A13:J13", "ID_POS", "A17:K17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:K15");
  exlrptMain->Bands().Add(xlrbtSummary, "A40:K56");
  // The footers are found by the names the groups gave them, so this has to follow AddGroup. The
  // cell handler later tells the bands apart by these pointers.
  FClientFooter = exlrptMain->Bands().Find("GroupFooter1 - GH1");
  FCardFooter = exlrptMain->Bands().Find("GroupFooter2 - GH2");
  FPOSFooter = exlrptMain->Bands().Find("GroupFooter3 - GH3");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };

  EXLRptExtra = new TEXLReport(this);
  EXLRptExtra->SetName("EXLRptExtra");
  EXLRptExtra->SetDataSet(DSExtra);
  EXLRptExtra->Bands().Add(xlrbtTitle, "A1:I7");
  TEXLReportBand& outlet = EXLRptExtra->Bands().Add(xlrbtGroupHeader, "A8:I8", 1);
  outlet.KeyField = "ID_POS";
  outlet.SetFooter(&EXLRptExtra->Bands().Add(xlrbtGroupFooter, "A10:H11", 1));
  EXLRptExtra->Bands().Add(xlrbtMasterData, "A9:I9");
  EXLRptExtra->Bands().Add(xlrbtSummary, "A11:I26");
  // MakeExtraReport fills these 13 entries by index, so a name added or moved here needs the same
  // change in its list of values.
  for (const char* name : {"Title", "DateCaption", "Emitent", "UserName", "DTReport", "resService", "resCount",
                           "resPOSCost", "resDiscount", "resCostAtDiscount", "resExecutor", "resDate", "resTime"})
    EXLRptExtra->Dictionary().Add(name);
  EXLRptExtra->OnBeforeBuild = [this](TEXLReport* s) { EXLRptExtraBeforeBuild(s); };
  EXLRptExtra->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    EXLRptExtraFormatCell(b, v, s, c, r, t);
  };
  EXLRptExtra->OnAfterBuild = [this](TEXLReport*, TWorksheet& sheet, int, int) { sheet.Range("I:I").ClearContents(); };
}

void TEXLComPosReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  DS_TotalSRV->CreateDataSet();
  // The id is a string field, so the totals come in text order: 10 stands before 2.
  DS_TotalSRV->SetIndexFieldNames("id_service");
  DSExtra->CreateDataSet();
  // The outlet leads the index because the rows are collected client by client; the group band on
  // ID_POS needs the rows of one outlet together.
  DSExtra->SetIndexFieldNames("ID_POS;ID_SERVICE");
  for (int n = 1; n <= ServiceSlots; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
  SetDictField("CaptionItog", "");
  SetDictField("CAPTION_CLIENT", "");
  // Applies the present flag even if nobody called the setter, so the template sheet and the two
  // column letters are set in any case.
  SetPriceDetail(FPriceDetail);
  // The grand totals by service are written after the build.
  KeepTemplateText("A42:K42");
}

void TEXLComPosReportDM::SetCardDetail(bool Value) {
  FCardDetail = Value;
  // Works one way only: once the band is deleted, a later call with true stores the flag but does
  // not bring the header back. FindBand lets the call be repeated with false.
  if (!Value && FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
}

void TEXLComPosReportDM::SetPriceDetail(bool Value) {
  FPriceDetail = Value;
  exlrptMain->SetTemplSheet(Value ? "ComPosPrice" : "ComPos");
  // The price sheet has its name and quantity columns one place further left, D and E instead of E
  // and F. Code that touches them must go through these two members.
  FAmountCol = Value ? "E" : "F";
  FNameCol = Value ? "D" : "E";
}

void TEXLComPosReportDM::SetReportParams(const TStringList& Params) {
  TEXLBaseComReportDM::SetReportParams(Params);
  Assert(Params.IndexOfName("CardDetail") >= 0, Title + ": parameter \"CardDetail\" not found");
  // The value has to be a whole number; 0 switches the cards off and any other number switches
  // them on.
  SetCardDetail(StrToInt(Params.Values("CardDetail")) != 0);
}

TCustomOraQuery* TEXLComPosReportDM::GetWorkQuery() {
  // Once the joint read of all clients is open its query serves every caller; otherwise the two
  // flags pick one of four procedures that read a single client.
  if (Clients.Opened()) return Clients.Query();
  if (FPriceDetail) return FCardDetail ? ospGetClientCardPosPriceBalance : ospGetClientPosPriceBalance;
  return FCardDetail ? ospGetClientCardPosBalance : ospGetClientPosBalance;
}

TOraStoredProc* TEXLComPosReportDM::GetClientsQuery() {
  // Only the plain variant has a joint read; with cards or prices the null result leaves
  // GetWorkQuery to its single-client procedures.
  return FPriceDetail || FCardDetail ? nullptr : ospGetClientsPosBalance;
}

void TEXLComPosReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 7, 8, 9, 10, 11, 12});
}

void TEXLComPosReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(6).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComPosReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // LoadServices passes the same flag, so the services in the slots are split the same way as the
  // rows sorted into them.
  GetWorkQuery()->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
}

// --- collecting -------------------------------------------------------------------------------------

void TEXLComPosReportDM::LoadServices(const Variant& ClientID, const Variant& ClientKind, const Variant& Begin,
                                      const Variant& End) {
  // Wipes the former client's slots; with fewer services now, its leftovers would otherwise still
  // match in SlotOf.
  Services.fill({FreeSlotID, ""});
  TOraStoredProc* proc = ospGET_CLIENT_SERVICE;
  proc->Close();
  proc->ParamByName("PID_CLIENT")->SetValue(ClientID);
  proc->ParamByName("PWHO")->SetValue(ClientKind);
  proc->ParamByName("PDATEOFSTART")->SetValue(Begin);
  proc->ParamByName("PDATEOFEND")->SetValue(End);
  proc->ParamByName("P_CURRENT_CL_CARD")->SetAsInteger(0);
  proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
  TOraStoredProc* services = proc;
  // The parameters are set above in both cases, because the joint read is opened with this
  // procedure as an argument. It is opened for the first client only and then just moved from
  // client to client.
  if (Clients.Opened()) {
    // Read with the turnovers: the services of every listed client at once.
    if (!FClientServices.Opened()) FClientServices.Open(ospGET_CLIENTS_SERVICE, proc, GetItemList());
    FClientServices.Show(ClientID.AsInteger());
    services = FClientServices.Query();
  } else {
    proc->Open();
  }
  int slot = 0;
  for (services->First(); !services->Eof(); services->Next(), ++slot) {
    // A 15th service turns the last slot into the collecting one and ends the loop. With 14
    // services or fewer the slot stays free here.
    if (slot == ServiceSlots - 1) {
      Services[size_t(slot)] = {OthersSlotID, TranslateAplText(rrstrOthers)};
      break;
    }
    Services[size_t(slot)] = {services->FieldByName("ID_SERVICE")->AsString(),
                              services->FieldByName("NAME_SERVICE")->AsString()};
  }
  proc->Close();
}

void TEXLComPosReportDM::BeforeCountData() {
  TEXLBaseComReportDM::BeforeCountData();
  // LoadServices opens the joint read only when it is not open yet, so without this reset a new
  // count would go on with the services of the former one.
  FClientServices.Reset();
}

int TEXLComPosReportDM::SlotOf(const std::string& ServiceID) const {
  // Slot 14 is left out of the search and is the answer when nothing matches. With 20 services,
  // the 3rd gives 2, and the 15th to the 20th all give 14.
  for (int n = 0; n < ServiceSlots - 1; ++n)
    if (Services[size_t(n)].ID == ServiceID) return n;
  return ServiceSlots - 1;
}

void TEXLComPosReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  auto param = [cursor](const char* name) { return cursor->ParamByName(name)->Value(); };
  // Must come before the loop, as SlotOf searches the slots filled here. In a joint read the
  // client id is taken from the item, since the cursor's parameters do not stand for one client.
  LoadServices(Clients.Opened() ? Variant(Item->GetID()) : param("PID_CLIENT"), param("PWHO"), param("PDATEOFSTART"),
               param("PDATEOFEND"));
  // GRAF_NUM and PRICE are looked up with FindField because not every procedure needs to return
  // them; a null pointer then gives an empty text or 0.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  TField* price = cursor->FindField("PRICE");
  // Declared per call, so each client starts with empty captions.
  std::array<std::string, ServiceSlots> captions;
  for (; !cursor->Eof(); cursor->Next()) {
    const std::string serviceID = cursor->FieldByName("ID_SERVICE")->AsString();
    const int slot = SlotOf(serviceID);
    // Captions accumulate over the client's rows: its footer shows them all.
    captions[size_t(slot)] =
        slot == ServiceSlots - 1 ? TranslateAplText(rrstrOthers) : cursor->FieldByName("SERVICE")->AsString();
    // The values stand in the order in which the constructor added the fields. PRICE also decides
    // for BEFORE_PRICE, which is read only when PRICE exists.
    std::vector<Variant> record{Item->Keys[0],
                                Item->Keys[1],
                                cursor->FieldByName("ID_POS")->Value(),
                                cursor->FieldByName("POS_NAME")->Value(),
                                cursor->FieldByName("POS_ADDRESS")->Value(),
                                grafNum ? grafNum->AsString() : "",
                                serviceID,
                                cursor->FieldByName("SERVICE")->Value(),
                                cursor->FieldByName("AMOUNT")->AsFloat(),
                                cursor->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                                price ? price->AsFloat() : 0.0,
                                cursor->FieldByName("DISCONT")->AsFloat(),
                                cursor->FieldByName("AFTER_SUMPRICE")->AsFloat(),
                                price ? cursor->FieldByName("BEFORE_PRICE")->AsFloat() : 0.0};
    for (const std::string& caption : captions) record.emplace_back(caption);
    // Each figure becomes 15 values, of which only the service's own slot is filled: an AMOUNT of
    // 40 in slot 2 gives AMOUNT_3 = 40 and 0 in the others. Summing a column over the client
    // therefore gives the total of one service.
    for (const char* figure : Figures)
      for (int n = 0; n < ServiceSlots; ++n)
        record.emplace_back(n == slot ? cursor->FieldByName(figure)->AsFloat() : 0.0);
    DS->AppendRecord(record);
    if (FTotalByPOS) AddExtraTotal(cursor);
    if (FTotalServices) AddServiceTotal(cursor);
  }
}

void TEXLComPosReportDM::AddExtraTotal(TCustomOraQuery* Cursor) {
  const Variant pos = Cursor->FieldByName("ID_POS")->Value(), service = Cursor->FieldByName("SERVICE")->Value();
  // The match is by service name, not id: two ids of the same name at one outlet share a row,
  // which keeps the id of the first.
  if (DSExtra->Locate("ID_POS;SERVICE", VarArrayOf({pos, service}))) {
    AddFigures(DSExtra, Cursor, Figures);
    return;
  }
  std::vector<Variant> record{pos, Cursor->FieldByName("ID_SERVICE")->AsString(), Cursor->FieldByName("POS_NAME")->Value(),
                              service};
  for (const char* figure : Figures) record.emplace_back(Cursor->FieldByName(figure)->AsFloat());
  DSExtra->AppendRecord(record);
}

void TEXLComPosReportDM::AddServiceTotal(TCustomOraQuery* Cursor) {
  static const char* const totals[] = {"amount", "before_sumprice", "DISCONT", "sumprice"};
  const std::string serviceID = Cursor->FieldByName("ID_SERVICE")->AsString();
  if (DS_TotalSRV->Locate("id_service", serviceID)) {
    AddFigures(DS_TotalSRV, Cursor, totals);
    return;
  }
  // Rows without a service id are not entered here, so they stay out of the grand totals by
  // service.
  if (serviceID.empty()) return;
  std::vector<Variant> record{serviceID, Cursor->FieldByName("SERVICE")->Value()};
  for (const char* figure : Figures) record.emplace_back(Cursor->FieldByName(figure)->AsFloat());
  DS_TotalSRV->AppendRecord(record);
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComPosReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Both results belong to one build; clearing them keeps a former build's rows and file name from
  // being taken for the new ones.
  FRowsToHide.clear();
  FExtraSavedFileName.clear();
  FMainServiceName = GetMainItemName(DS);
  // The two sheets place their columns differently, so each needs its own list of cells. Rows 24
  // to 38 are the 15 slot rows of the client footer.
  if (FPriceDetail) {
    SetNumberFormat("E15;E17;E19;E22:E38;E42;E44", "", 1);
    SetNumberFormat("G15;I15;J15;G17:J17;G19:J19;G22:J22;G24:J38;G42:J42;G44:J44", "", 3);
    SetNumberFormat("F15;H15", "", 2);
  } else {
    SetNumberFormat("F15;F17;F19;F22;F24:F38;F44", "", 1);
    SetNumberFormat("G15:I15;G17:I17;G19:I19;G22:I22;G24:I38;G44:I44", "", 3);
  }
  // Empties the quantity cells of the outlet, card and client footers and of the summary, for
  // example E17, E19, E22 and E44 on the price sheet.
  if (!FTotalAmount)
    for (const char* cell : {"17", "19", "22", "44"}) SetRangeValues(FAmountCol + cell, Null);
  if (FClientTotalServices) SetDictField("CAPTION_CLIENT", TranslateAplText(rrstrTotalIncServices) + ":");
}

void TEXLComPosReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                              int Col, int Row, int TemplateRow) {
  const int nameCol = GetColumnNumber(FNameCol);
  // Each branch tests a single column, so a row is collected once although the handler runs for
  // each of its cells.
  if (TemplateRow >= FirstSlotRow && TemplateRow <= LastSlotRow) {
    // The client's per-service rows: those of unused slots, or all of them
    // without the client's totals by service.
    if (FClientTotalServices ? Col == nameCol && VarToStr(Value).empty() : Col == ColA)
      FRowsToHide.emplace_back(Row, Row);
  }
  // Takes the whole block around the totals row: if it lands in output row 120, rows 118 to 121
  // are hidden, which are template rows 40 to 43.
  if (TemplateRow == TotalServicesRow && Col == ColA && DS_TotalSRV->IsEmpty())
    FRowsToHide.emplace_back(Row - 2, Row + 1);
  const int amountCol = GetColumnNumber(FAmountCol);
  // Column K brings the service id, which picks the format of the quantity cell in the same row.
  // The client footer is matched by service name instead.
  if ((Band->BandType() == xlrbtMasterData || Band == FCardFooter || Band == FPOSFooter) && Col == ColK)
    FormatOutputCell(Sheet, Row, amountCol, IsServiceCountedInMoney(Value) ? 3 : 1);
  else if (Band == FClientFooter && Col == nameCol)
    FormatOutputCell(Sheet, Row, amountCol, VarToStr(Value) == FMainServiceName ? 3 : 1);
}

void TEXLComPosReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The collected numbers are those of the sheet as built, so the rows are hidden before
  // OutServiceTotals writes its own.
  for (auto [first, last] : FRowsToHide) HideRows(Sheet, first, last);
  // The service ids in column K served the cell handler only and must not remain in the finished
  // sheet.
  Sheet.Range("K:K").ClearContents();
  OutServiceTotals();
  if (FTotalByPOS) MakeExtraReport();
}

// The grand totals by service, one row a service; without any, the row
// keeps no tags (its rows are hidden).
void TEXLComPosReportDM::OutServiceTotals() {
  TWorksheet& sheet = exlrptMain->Sheet();
  const int row = GetRowInReport(TotalServicesRow, GetBandByType(xlrbtSummary, 1));
  // The template row was not found in the output, so there is nothing to fill or clear.
  if (row < 1) return;
  const std::string range = "A" + IntToStr(row) + ":J" + IntToStr(row);
  if (FTotalServices && !DS_TotalSRV->IsEmpty())
    OutTotalDataSet(DS_TotalSRV, range, false);
  else
    sheet.Range(range).ClearContents();
}

// --- the extra workbook ---------------------------------------------------------------------------------

// Built beside the report's file, named after it, through a temporary
// file; shown when the report is not saved.
void TEXLComPosReportDM::MakeExtraReport() {
  // The second workbook comes from another sheet of the same template file.
  EXLRptExtra->SetTemplate(exlrptMain->Template());
  EXLRptExtra->SetTemplSheet("ComPosPriceExtraRep");
  EXLRptExtra->Options.Exclude(xroConfirmReplace);
  if (Quiet) EXLRptExtra->Options.Exclude(xroShowErrors);
  TEXLReportDictionary& main = exlrptMain->Dictionary();
  auto text = [](const TResString& s) { return TranslateAplText(s); };
  const std::vector<std::string> values{text(rrstrRepTotalServices), GetDateCaption(), main.FieldByName("Emitent").Value,
                                        main.FieldByName("UserName").Value, main.FieldByName("DTReport").Value,
                                        text(rrstrService), text(rrstrCount), text(rrstrPOSCost), text(rrstrDscnt),
                                        text(rrstrCostAtDscnt), text(rrstrExecutor), text(rrstrDate), text(rrstrTime)};
  // Goes by position, so the values must keep the order of the names added in the constructor.
  for (size_t i = 0; i < values.size(); ++i) EXLRptExtra->Dictionary().Fields(int(i))->Value = values[i];
  EXLRptExtra->Title = values[0];
  // A report that is only shown has no file to be named after; the saved name stays empty, as the
  // build cleared it.
  if (FileName.empty()) {
    EXLRptExtra->Show();
    return;
  }
  // From turnover.xls the name becomes turnover_ plus the translated word, with the extension of
  // the template rather than that of the report.
  const std::string target = FinalReportFileName(ChangeFileExt(FileName, "") + "_" + TranslateAplText(rrstrInvoice) +
                                                 ExtractFileExt(EXLRptExtra->Template()));
  // With unique names another run's extra workbook is never replaced either.
  if (UniqueFileName) {
    // The free name may differ from the target, so the returned one is kept.
    FExtraSavedFileName = BuildReportToFreeName(*EXLRptExtra, target, GetReportTempFolder());
  } else {
    BuildReportToLongPath(*EXLRptExtra, target, GetReportTempFolder());
    FExtraSavedFileName = target;
  }
}

void TEXLComPosReportDM::EXLRptExtraBeforeBuild(TEXLReport*) {
  // Without the swap the formats below would go to cells E9 and F9:H9 of the main report.
  TCurrentReport current(EXLReport, EXLRptExtra);
  SetNumberFormat("E9", "", 1);
  SetNumberFormat("F9:H9", "", 3);
}

void TEXLComPosReportDM::EXLRptExtraFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                               int Row, int) {
  // Acts once per data row, on the cell with the service id, and leaves before the pointer is
  // swapped for nothing.
  if (Band->BandType() != xlrbtMasterData || Col != ColI) return;
  TCurrentReport current(EXLReport, EXLRptExtra);
  // Column 5 is E, the quantity column that EXLRptExtraBeforeBuild formats as E9.
  FormatOutputCell(Sheet, Row, 5, IsServiceCountedInMoney(Value) ? 3 : 1);
}
