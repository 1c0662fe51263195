/*
 * Builds an Excel sheet of a client's servicings by card, outlet, service and price, with optional
 * totals by service. ProcessItemData assigns the client's services to slots and appends each
 * cursor row to DS with its figures repeated in the columns of its slot, so that summing a column
 * gives one service's total. Grand totals gather separately in DS_TotalSRV and are written only
 * after the build. Meanwhile exlrptMainFormatCell formats quantities and notes rows for
 * DoAfterBuild to hide. SetCardDetail has to be called before SetTotalPrice, which acts on its
 * flag.
 */
#include "EXLComTotalPrice.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Slot 14 stands for every service of no other slot.
const char* const OthersSlotID = "-999999999";
// Marks an unused slot. SlotOf compares it like a real key, so no service may carry it.
const char* const FreeSlotID = "-1";

// Three lists run in parallel: these cursor fields, the slot columns in SlotFigures and the fields
// named in AddServiceTotal. A change of order in one has to be made in all of them.
const char* const Figures[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"};
const char* const SlotFigures[] = {"AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"};

// These are rows of the template, not of the output, and have to follow any change to the layout
// of the client footer and the summary.
constexpr int FirstSlotRow = 30, LastSlotRow = 46, TotalServicesRow = 49;
constexpr int ColA = 1, ColD = 4, ColE = 5, ColL = 12;

bool IsServiceCountedInMoney(const Variant& ServiceID) { return VarToStr(ServiceID) == "1"; }

}  // namespace

TEXLComTotalPriceDM::TEXLComTotalPriceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER.BALANCEPACK." + routine);
    // The cursor runs forwards only, which is why ProcessItemData makes a single pass and does not
    // call First.
    p->SetUnidirectional(true);
    return p;
  };
  ospGetClientPosPriceBalance = proc("ospGetClientPosPriceBalance", "GET_CLIENT_POS_PRICE_BALANCE");
  ospGetClientCardPosPriceBalance = proc("ospGetClientCardPosPriceBalance", "GET_CLIENT_CARD_POS_PRICE_BLC");
  ospGET_CLIENT_SERVICE = proc("ospGET_CLIENT_SERVICE", "GET_CLIENT_SERVICE");

  DS->FieldByName("Name")->SetSize(120);
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "POS_NAME", ftString, 136);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "ID_SERVICE", ftString, 40);
  AddField(DS, "SERVICE", ftString, 200);
  // ProcessItemData fills its record by position, so the fields have to be added in exactly that
  // order: the row's own figures, then the slot captions, then one run of slots for each figure.
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "PRICE", "DISCONT", "AFTER_SUMPRICE", "BEFORE_PRICE"})
    AddField(DS, name, ftFloat);
  for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, "SERVICE_" + IntToStr(n), ftString, 200);
  for (const char* group : SlotFigures)
    for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, group + IntToStr(n), ftFloat);

  DS_TotalSRV = new TClientDataSet(this);
  DS_TotalSRV->SetName("DS_TotalSRV");
  AddField(DS_TotalSRV, "id_service", ftString, 40);
  AddField(DS_TotalSRV, "service", ftString, 60);
  for (const char* name : {"amount", "before_sumprice", "DISCONT", "sumprice"}) AddField(DS_TotalSRV, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  AddGroup(1, "A9:K9", "ID", "A29:K46");
  AddGroup(2, "A11:K11", "GRAF_NUM", "A26:K26");
  AddGroup(3, "A13:K13", "ID_POS", "A23:K23");
  AddGroup(4, "A14", "ID_SERVICE", "A20:L20");  // the service's key, its name shown
  AddGroup(5, "A15", "PRICE", "A18:L18");
  exlrptMain->Bands().Add(xlrbtMasterData, "A16:L16");
  exlrptMain->Bands().Add(xlrbtSummary, "A47:K63");
  FClientFooter = exlrptMain->Bands().Find("GroupFooter1 - GH1");
  FServiceFooter = exlrptMain->Bands().Find("GroupFooter4 - GH4");
  FPriceFooter = exlrptMain->Bands().Find("GroupFooter5 - GH5");
  for (int n = 1; n <= 10; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      exlrptMain->Dictionary().Add(name + IntToStr(n));
  exlrptMain->Dictionary().Add("CaptionItog");
  exlrptMain->Dictionary().Add("CAPTION_CLIENT");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLComTotalPriceDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  DS_TotalSRV->CreateDataSet();
  DS_TotalSRV->SetIndexFieldNames("id_service");
  for (int n = 1; n <= ServiceSlots; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_", "SERVICE_ID_"})
      SetDictField(name + IntToStr(n), "");
  exlrptMain->SetTemplSheet("ComCardTotalPrice");
  // The grand totals by service are written after the build.
  KeepTemplateText("A49:K49");
}

void TEXLComTotalPriceDM::SetCardDetail(bool Value) { FCardDetail = Value; }

void TEXLComTotalPriceDM::SetTotalPrice(bool Value) {
  FTotalPrice = Value;
  exlrptMain->SetTemplSheet("ComCardTotalPrice");
  // The card group is removed according to the flag already stored by SetCardDetail; setting that
  // flag afterwards changes the procedure but not the template.
  if (!FCardDetail && FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
}

TCustomOraQuery* TEXLComTotalPriceDM::GetWorkQuery() {
  return FCardDetail ? ospGetClientCardPosPriceBalance : ospGetClientPosPriceBalance;
}

void TEXLComTotalPriceDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 7, 8, 9, 10, 11, 12});
}

void TEXLComTotalPriceDM::PrepareData() {
  SummarySet.set(0).set(1).set(6).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComTotalPriceDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  GetWorkQuery()->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
}

// --- collecting -------------------------------------------------------------------------------------

void TEXLComTotalPriceDM::LoadServices(const Variant& ClientID, const Variant& ClientKind, const Variant& Begin,
                                       const Variant& End) {
  // Every slot is freed first, otherwise a client with fewer services would keep the keys of the
  // previous one.
  Services.fill({FreeSlotID, ""});
  TOraStoredProc* proc = ospGET_CLIENT_SERVICE;
  proc->Close();
  proc->ParamByName("PID_CLIENT")->SetValue(ClientID);
  proc->ParamByName("PWHO")->SetValue(ClientKind);
  proc->ParamByName("PDATEOFSTART")->SetValue(Begin);
  proc->ParamByName("PDATEOFEND")->SetValue(End);
  proc->ParamByName("P_CURRENT_CL_CARD")->SetAsInteger(0);
  proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
  proc->Open();
  int slot = 0;
  for (proc->First(); !proc->Eof(); proc->Next(), ++slot) {
    // With slots 0 to 14, the first fourteen services get their own slot, and from the fifteenth
    // on they share slot 14. The rest of the cursor does not matter, because SlotOf sends unknown
    // keys there anyway.
    if (slot == ServiceSlots - 1) {
      Services[size_t(slot)] = {OthersSlotID, TranslateAplText(rrstrOthers)};
      break;
    }
    Services[size_t(slot)] = {proc->FieldByName("ID_SERVICE")->AsString(), proc->FieldByName("NAME_SERVICE")->AsString()};
  }
  proc->Close();
}

// The last slot is not compared: a key found in no earlier slot falls into it, even if
// LoadServices left it free.
int TEXLComTotalPriceDM::SlotOf(const std::string& ServiceID) const {
  for (int n = 0; n < ServiceSlots - 1; ++n)
    if (Services[size_t(n)].ID == ServiceID) return n;
  return ServiceSlots - 1;
}

void TEXLComTotalPriceDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  auto param = [cursor](const char* name) { return cursor->ParamByName(name)->Value(); };
  // The services are requested with the work cursor's own parameters, so the slots cover the same
  // client and period as the rows that follow.
  LoadServices(param("PID_CLIENT"), param("PWHO"), param("PDATEOFSTART"), param("PDATEOFEND"));
  // Either field may be absent from the chosen procedure's cursor. The card then stays empty and
  // both prices become 0; BEFORE_PRICE is read only where PRICE exists.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  TField* price = cursor->FindField("PRICE");
  std::string card;
  std::array<std::string, ServiceSlots> captions;
  for (; !cursor->Eof(); cursor->Next()) {
    if (grafNum) card = grafNum->AsString();
    const std::string serviceID = cursor->FieldByName("ID_SERVICE")->AsString();
    const int slot = SlotOf(serviceID);
    // Captions accumulate over the client's rows: its footer shows them all.
    captions[size_t(slot)] =
        slot == ServiceSlots - 1 ? TranslateAplText(rrstrOthers) : cursor->FieldByName("SERVICE")->AsString();
    std::vector<Variant> record{Item->Keys[0],
                                Item->Keys[1],
                                cursor->FieldByName("ID_POS")->Value(),
                                cursor->FieldByName("POS_NAME")->Value(),
                                cursor->FieldByName("POS_ADDRESS")->Value(),
                                card,
                                serviceID,
                                cursor->FieldByName("SERVICE")->Value(),
                                cursor->FieldByName("AMOUNT")->AsFloat(),
                                cursor->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                                price ? price->AsFloat() : 0.0,
                                cursor->FieldByName("DISCONT")->AsFloat(),
                                cursor->FieldByName("AFTER_SUMPRICE")->AsFloat(),
                                price ? cursor->FieldByName("BEFORE_PRICE")->AsFloat() : 0.0};
    for (const std::string& caption : captions) record.emplace_back(caption);
    // A row's figures go into its own slot and 0 into the others. With slot 2 and a quantity of
    // 40, AMOUNT_3 is 40 and the other AMOUNT_ columns are 0, so the client's sum of AMOUNT_3
    // counts that service alone.
    for (const char* figure : Figures)
      for (int n = 0; n < ServiceSlots; ++n)
        record.emplace_back(n == slot ? cursor->FieldByName(figure)->AsFloat() : 0.0);
    DS->AppendRecord(record);
    if (FTotalServices) AddServiceTotal(cursor);
  }
}

void TEXLComTotalPriceDM::AddServiceTotal(TCustomOraQuery* Cursor) {
  static const char* const totals[] = {"amount", "before_sumprice", "DISCONT", "sumprice"};
  const std::string serviceID = Cursor->FieldByName("ID_SERVICE")->AsString();
  if (DS_TotalSRV->Locate("id_service", serviceID)) {
    DS_TotalSRV->Edit();
    // Figures and totals are matched by index, so AFTER_SUMPRICE of the cursor is added to
    // sumprice of the line.
    for (size_t i = 0; i < 4; ++i) {
      TField* field = DS_TotalSRV->FieldByName(totals[i]);
      field->SetAsFloat(field->AsFloat() + Cursor->FieldByName(Figures[i])->AsFloat());
    }
    DS_TotalSRV->Post();
    return;
  }
  // A row without a service key opens no line, and as an empty key is never stored, the Locate
  // above cannot find one either.
  if (serviceID.empty()) return;
  std::vector<Variant> record{serviceID, Cursor->FieldByName("SERVICE")->Value()};
  for (const char* figure : Figures) record.emplace_back(Cursor->FieldByName(figure)->AsFloat());
  DS_TotalSRV->AppendRecord(record);
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComTotalPriceDM::exlrptMainBeforeBuild(TEXLReport*) {
  FRowsToHide.clear();
  // The client's footer shows service names without keys, so the cell handler needs the main
  // service's name to choose a format.
  FMainServiceName = GetMainItemName(DS);
  // E16 and the quantities of rows 31 to 45 are left out: exlrptMainFormatCell formats them for
  // each output row by its service.
  SetNumberFormat("E18;E20;E23;E26;E29;E51", "", 1);
  SetNumberFormat("G16;I16;J16;G18;I18;J18;G20:J20;G23:J23;G26:J26;G29:J29;G31:J45;G51:J51", "", 3);
  SetNumberFormat("F16;F18;H16;H18", "", 2);
  // Blanking the template cells before the build keeps the quantity totals of outlet, card, client
  // and summary out of the output.
  if (!FTotalAmount)
    for (const char* cell : {"E23:E23", "E26:E26", "E29:E29", "E51:E51"}) SetRangeValues(cell, Null);
  if (FClientTotalServices) SetDictField("CAPTION_CLIENT", TranslateAplText(rrstrTotalIncServices) + ":");
}

void TEXLComTotalPriceDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                               int Row, int TemplateRow) {
  if (TemplateRow >= FirstSlotRow && TemplateRow <= LastSlotRow) {
    // With the client's totals on, a row goes when its caption in column D came out empty, as it
    // does for a slot without servicings. With them off the whole block of rows 30 to 46 goes, and
    // testing a single column notes a row once instead of once per cell.
    if (FClientTotalServices ? Col == ColD && VarToStr(Value).empty() : Col == ColA)
      FRowsToHide.emplace_back(Row, Row);
  }
  // With no grand totals collected, the lines around the tag row go as well: if template row 49
  // lands in output row 120, rows 118 to 121 are hidden, which stand for 47 to 50.
  if (TemplateRow == TotalServicesRow && Col == ColA && DS_TotalSRV->IsEmpty())
    FRowsToHide.emplace_back(Row - 2, Row + 1);
  // Column L brings the service's key to this handler, and the format goes to the quantity in
  // column E of the same row. The client's footer has no key there and is matched by the name in
  // column D.
  if ((Band->BandType() == xlrbtMasterData || Band == FServiceFooter || Band == FPriceFooter) && Col == ColL)
    FormatOutputCell(Sheet, Row, ColE, IsServiceCountedInMoney(Value) ? 3 : 1);
  else if (Band == FClientFooter && Col == ColD)
    FormatOutputCell(Sheet, Row, ColE, VarToStr(Value) == FMainServiceName ? 3 : 1);
}

void TEXLComTotalPriceDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The noted numbers are output rows of the build just finished, so they are used before the
  // grand totals are written into the sheet.
  for (auto [first, last] : FRowsToHide) HideRows(Sheet, first, last);
  Sheet.Range("L:L").ClearContents();
  OutServiceTotals();
}

// The grand totals by service, one row a service; without any, the row
// keeps no tags (its rows are hidden).
void TEXLComTotalPriceDM::OutServiceTotals() {
  TWorksheet& sheet = exlrptMain->Sheet();
  // The template row has to be translated into its place in the output, which depends on how many
  // rows the clients took. A result below 1 means there is no such row to fill.
  const int row = GetRowInReport(TotalServicesRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  const std::string range = "A" + IntToStr(row) + ":J" + IntToStr(row);
  if (FTotalServices && !DS_TotalSRV->IsEmpty())
    OutTotalDataSet(DS_TotalSRV, range, false);
  else
    sheet.Range(range).ClearContents();
}
