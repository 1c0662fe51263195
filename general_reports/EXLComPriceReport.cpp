/*
 * Builds a turnover report by price and, on request, readies a second report of totals over the
 * clients. ProcessItemData copies each client's cursor rows into DS and, with FTotalByPrice on,
 * adds them into DSExtra through AddPriceTotal. The main build formats column F by the code in
 * column M, and DoAfterBuild then clears that column and sets page breaks. The format helpers act
 * on the report EXLReport points to, so the second report swaps itself in where it uses them.
 * Options must be settled before the data is prepared, as they choose the procedure and its
 * parameters.
 */
#include "EXLComPriceReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColA = 1, ColF = 6, ColL = 12, ColM = 13;
// Template row of the client group's footer; it must follow the footer range given to AddGroup(1)
// in the constructor.
constexpr int ClientFooterRow = 20;

// The module's format helpers work on another report component while it lives.
class TCurrentReport {
 public:
  // FFormer takes the old pointer in the initialiser list, before the body overwrites it through
  // the same reference. The destructor puts it back even when a helper throws.
  TCurrentReport(TEXLReport*& Current, TEXLReport* Report) : FCurrent(Current), FFormer(Current) { Current = Report; }
  ~TCurrentReport() { FCurrent = FFormer; }
  TCurrentReport(const TCurrentReport&) = delete;
  TCurrentReport& operator=(const TCurrentReport&) = delete;

 private:
  TEXLReport*& FCurrent;
  TEXLReport* FFormer;
};

bool IsServiceCountedInMoney(const Variant& ServiceID) { return VarToStr(ServiceID) == "1"; }

std::string Lower(const TResString& Text) { return AnsiLowerCase(TranslateAplText(Text)); }

}  // namespace

TEXLComPriceReportDM::TEXLComPriceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER.BALANCEPACK." + routine);
    p->SetUnidirectional(true);
    return p;
  };
  ospGetClientPriceBalance = proc("ospGetClientPriceBalance", "GET_CLIENT_PRICE_BALANCE");
  ospGetClientCardPriceBalance = proc("ospGetClientCardPriceBalance", "GET_CLIENT_CARD_PRICE_BALANCE");

  // The order from here on is the order in which ProcessItemData lists its values, after the two
  // client keys.
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 200);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "PRICE", "DISCONT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "card_holder", ftString, 255);
  AddField(DS, "ZK_CONTRACT", ftString, 4000);
  AddField(DS, "ZK_CONTRACT_FOOTER", ftString, 255);

  DSExtra = new TClientDataSet(this);
  DSExtra->SetName("DSExtra");
  AddField(DSExtra, "ID_SERVICE", ftFloat);
  AddField(DSExtra, "PRICE", ftFloat);
  AddField(DSExtra, "SERVICE", ftString, 200);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DSExtra, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  // Headers run down rows 9 to 13 and footers run on from row 15 to row 20 in reverse, so the
  // innermost group, 5, closes right under data row 14 and the client's, 1, closes last. The
  // setters below take groups out again by these numbers, as in GroupHeader5.
  AddGroup(1, "A9:L9", "ID", "A20:M20");
  AddGroup(2, "A10:L10", "ZK_CONTRACT", "A18:M19");
  AddGroup(3, "A11:L11", "GRAF_NUM", "A17:M17");
  AddGroup(4, "A12:L12", "card_holder", "A16:M16");
  AddGroup(5, "A13:L13", "ID_SERVICE", "A15:M15");  // the service's key, its name shown
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:M14");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:M33");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };

  EXLRptExtra = new TEXLReport(this);
  EXLRptExtra->SetName("EXLRptExtra");
  EXLRptExtra->SetDataSet(DSExtra);
  EXLRptExtra->Bands().Add(xlrbtTitle, "A1:K6");
  TEXLReportBand& service = EXLRptExtra->Bands().Add(xlrbtGroupHeader, "A8:K8", 1);
  service.KeyField = "ID_SERVICE";
  FExtraFooter = &EXLRptExtra->Bands().Add(xlrbtGroupFooter, "A10:L10", 1);
  service.SetFooter(FExtraFooter);
  EXLRptExtra->Bands().Add(xlrbtMasterData, "A9:L9");
  EXLRptExtra->Bands().Add(xlrbtSummary, "A11:K16");
  // PrepareExtraReport fills these entries by index, so their order must stay that of its list of
  // values.
  for (const char* name : {"Title1", "DateCaption", "Emitent1", "UserName1", "DTReport1", "resService", "resCount",
                           "resPrice", "resPOSCost", "resDiscount", "resCostAtDiscount", "resTotal", "resTotalReport",
                           "resExecutor", "resDate", "resTime"})
    EXLRptExtra->Dictionary().Add(name);
  EXLRptExtra->OnBeforeBuild = [this](TEXLReport* s) { EXLRptExtraBeforeBuild(s); };
  EXLRptExtra->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    EXLRptExtraFormatCell(b, v, s, c, r, t);
  };
  EXLRptExtra->OnAfterBuild = [this](TEXLReport*, TWorksheet& sheet, int, int) { sheet.Range("L:L").ClearContents(); };
}

void TEXLComPriceReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComPrice");
  DS->FieldByName("Name")->SetSize(100);
  DSExtra->CreateDataSet();
  // A group needs its rows side by side. ID_SERVICE stands before PRICE so that two services of
  // one name do not mix: with keys 1 and 7 at prices 40 and 50 the order is 1/40, 1/50, 7/40,
  // 7/50.
  DSExtra->SetIndexFieldNames("SERVICE;ID_SERVICE;PRICE");
}

// --- options ---------------------------------------------------------------------------------------

void TEXLComPriceReportDM::SetAvgServicePrice(bool Value) {
  FAvgServicePrice = Value;
  // The check lets the setter be called with false again once the band is gone. True only stores
  // the flag and brings no removed group back.
  if (!Value && FindBand("GroupHeader5")) DeleteGroup("GroupHeader5");
}

void TEXLComPriceReportDM::SetCardHolders(bool Value) {
  FCardHolders = Value;
  if (!Value && FindBand("GroupHeader4")) DeleteGroup("GroupHeader4");
}

void TEXLComPriceReportDM::SetCardDetail(bool Value) {
  FCardDetail = Value;
  if (!Value && FindBand("GroupHeader3")) DeleteGroup("GroupHeader3");
}

void TEXLComPriceReportDM::SetGroupByContract(bool Value) {
  FGroupByContract = Value;
  if (!Value && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
}

void TEXLComPriceReportDM::SetReportParams(const TStringList& Params) {
  TEXLBaseComReportDM::SetReportParams(Params);
  // Both names are checked before either option is changed. The values must be whole numbers: 0 is
  // off, another number on.
  for (const char* name : {"CardDetail", "ExpReport"})
    Assert(Params.IndexOfName(name) >= 0, Title + ": parameter \"" + name + "\" not found");
  SetCardDetail(StrToInt(Params.Values("CardDetail")) != 0);
  FPOSPrice = StrToInt(Params.Values("ExpReport")) != 0;
}

TCustomOraQuery* TEXLComPriceReportDM::GetWorkQuery() {
  // FCardDetail must hold still from SetItemParams to ProcessItemData: both ask here for the
  // procedure, and a change between them would read a cursor whose parameters were not set.
  return FCardDetail ? ospGetClientCardPriceBalance : ospGetClientPriceBalance;
}

void TEXLComPriceReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TEXLComPriceReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComPriceReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(FSeparateFixPrice ? 1 : 0);
  // Looked up with FindParam because the chosen procedure may lack this parameter, while the other
  // three must exist.
  if (TOraParam* holders = query->FindParam("P_IS_CARD_HOLDER")) holders->SetAsInteger(FCardHolders ? 1 : 0);
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
  query->ParamByName("P_GROUP_BY_CONTRACT")->SetAsInteger(FGroupByContract ? 1 : 0);
}

// --- collecting -------------------------------------------------------------------------------------

void TEXLComPriceReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  if (cursor->Eof()) return;
  // GRAF_NUM and CARD_HOLDER may be absent from the cursor; FindField then gives null and the row
  // gets an empty text instead.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  TField* holder = cursor->FindField("CARD_HOLDER");
  const std::string noContract = TranslateAplText(rrstrNoContract);
  const std::string total = TranslateAplText(rrstrTotal);
  for (; !cursor->Eof(); cursor->Next()) {
    const std::string contract = cursor->FieldByName("ZK_CONTRACT")->AsString();
    std::string caption, footer;
    // The test works on the translated text, so the procedure has to return exactly that wording
    // for rows without a contract. For contract "15" the caption is the contract word and "15"; in
    // the footer only the resource text is lowered, not the contract itself.
    if (contract != noContract) {
      caption = TranslateAplText(rrstrContract) + " " + contract;
      footer = total + " " + Lower(rrstrToContract) + " " + contract;
    } else {
      caption = noContract;
      footer = total + " " + Lower(rrstrNoContract);
    }
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], grafNum ? grafNum->AsString() : "",
                      cursor->FieldByName("ID_SERVICE")->Value(), cursor->FieldByName("SERVICE")->Value(),
                      cursor->FieldByName("AMOUNT")->AsFloat(), cursor->FieldByName("BEFORE_PRICE")->AsFloat(),
                      cursor->FieldByName("BEFORE_SUMPRICE")->AsFloat(), cursor->FieldByName("PRICE")->AsFloat(),
                      cursor->FieldByName("DISCONT")->AsFloat(), cursor->FieldByName("AFTER_SUMPRICE")->AsFloat(),
                      holder ? holder->AsString() : "", caption, footer});
    if (FTotalByPrice) AddPriceTotal(cursor);
  }
}

void TEXLComPriceReportDM::AddPriceTotal(TCustomOraQuery* Cursor) {
  const Variant service = Cursor->FieldByName("SERVICE")->Value(), price = Cursor->FieldByName("PRICE")->Value();
  auto value = [Cursor](const char* name) { return Cursor->FieldByName(name)->AsFloat(); };
  // By the service's key and the price: two services of one name stay apart.
  if (DSExtra->Locate("ID_SERVICE;PRICE", VarArrayOf({Cursor->FieldByName("ID_SERVICE")->Value(), price}))) {
    DSExtra->Edit();
    for (auto [target, source] : {std::pair{"AMOUNT", "AMOUNT"}, std::pair{"BEFORE_SUMPRICE", "BEFORE_SUMPRICE"},
                                  std::pair{"DISCONT", "DISCONT"}, std::pair{"SUMPRICE", "AFTER_SUMPRICE"}}) {
      TField* field = DSExtra->FieldByName(target);
      field->SetAsFloat(field->AsFloat() + value(source));
    }
    DSExtra->Post();
    return;
  }
  DSExtra->AppendRecord({Cursor->FieldByName("ID_SERVICE")->Value(), price, service, value("AMOUNT"),
                         value("BEFORE_SUMPRICE"), value("DISCONT"), value("AFTER_SUMPRICE")});
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComPriceReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Rows kept from an earlier build would put page breaks in the wrong places.
  FClientFooterRows.clear();
  SetNumberFormat("F14:F20", "", 1);
  SetNumberFormat("F22", "", 1);
  SetNumberFormat("G14:K20", "", 3);
  SetNumberFormat("H22:K22", "", 3);
  // Comes after the wide G14:K20 call, so that these four cells end with 2 instead of 3.
  SetNumberFormat("G14;I14;G15;I15", "", 2);
  // Rows 16, 17 and 20 are the footers of card holder, card and client, and row 22 lies in the
  // summary. The service footer in row 15 is left alone, as it covers one service only.
  if (!FTotalAmount)
    for (const char* cell : {"F16:F16", "F17:F17", "F20:F20", "F22:F22"}) SetRangeValues(cell, Null);
}

void TEXLComPriceReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                                int Row, int TemplateRow) {
  // Noted while column A of the footer is written, since only the build knows which output row
  // template row 20 lands on.
  if (FClientNewPage && Col == ColA && TemplateRow == ClientFooterRow) FClientFooterRows.push_back(Row);
  if (Col != ColM) return;
  const std::string name = Band->DisplayName();
  const bool formatted = Band->BandType() == xlrbtMasterData || Band->BandType() == xlrbtSummary ||
                         name.rfind("GroupFooter", 0) == 0;
  if (formatted) FormatOutputCell(Sheet, Row, ColF, IsServiceCountedInMoney(Value) ? 3 : 1);
}

void TEXLComPriceReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("M:M").ClearContents();
  if (FClientNewPage && !FClientFooterRows.empty()) {
    THPageBreaks breaks = Sheet.HPageBreaks();
    // A break goes above the row after each footer but the last: footers at rows 25, 60 and 90
    // give breaks above 26 and 61, and the summary stays with the last client. A single client
    // gives none.
    for (size_t i = 0; i + 1 < FClientFooterRows.size(); ++i)
      breaks.Add(Sheet.Range("A" + IntToStr(FClientFooterRows[i] + 1)));
  }
  // Width 0 hides the outlet's price but keeps the column in place, so the column letters used
  // elsewhere stay valid.
  if (!FPOSPrice) Sheet.Range("G:G").SetColumnWidth(0);
  if (FTotalByPrice) PrepareExtraReport();
}

// --- the totals by service and price ------------------------------------------------------------------

// Made ready for the window, which builds and delivers it after the report.
void TEXLComPriceReportDM::PrepareExtraReport() {
  EXLRptExtra->SetTemplate(exlrptMain->Template());
  EXLRptExtra->SetTemplSheet("ComPosExtra");
  EXLRptExtra->Options.Exclude(xroConfirmReplace);
  if (Quiet) EXLRptExtra->Options.Exclude(xroShowErrors);
  TEXLReportDictionary& main = exlrptMain->Dictionary();
  auto text = [](const TResString& s) { return TranslateAplText(s); };
  const std::vector<std::string> values{
      text(rrstrRepTotalPricesTurnoverPrice), GetDateCaption(), main.FieldByName("Emitent").Value,
      main.FieldByName("UserName").Value, main.FieldByName("DTReport").Value, text(rrstrService), text(rrstrCount),
      text(rrstrPrice), text(rrstrPOSCost), text(rrstrDscnt), text(rrstrCostAtDscnt), text(rrstrTotal),
      text(rrstrTotalReport), text(rrstrExecutor), text(rrstrDate), text(rrstrTime)};
  for (size_t i = 0; i < values.size(); ++i) EXLRptExtra->Dictionary().Fields(int(i))->Value = values[i];
  EXLRptExtra->Title = values[0];
  EXLRptExtra->AutoPrint = AutoPrint;
  EXLRptExtra->Copies = Copies;
  // An index below 0 or past the list of system printers gives an empty name, not a read out of
  // range.
  EXLRptExtra->PrinterName =
      PrinterIndex >= 0 && PrinterIndex < SystemPrinters().Count() ? SystemPrinters()[PrinterIndex] : "";
}

void TEXLComPriceReportDM::EXLRptExtraBeforeBuild(TEXLReport*) {
  // Without the swap the calls below would format the main report's cells, as they take no report
  // of their own.
  TCurrentReport current(EXLReport, EXLRptExtra);
  SetNumberFormat("F12", "", 1);
  SetNumberFormat("G9", "", 2);
  SetNumberFormat("H9:J10", "", 3);
  SetNumberFormat("H12:J12", "", 3);
  if (!FTotalAmount)
    for (const char* cell : {"F10:F10", "F12:F12"}) SetRangeValues(cell, Null);
}

void TEXLComPriceReportDM::EXLRptExtraFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                                 int Row, int) {
  // The code sits in column L here, not in M as in the main report; the group header and the
  // summary are passed over.
  if (Col != ColL || (Band->BandType() != xlrbtMasterData && Band != FExtraFooter)) return;
  TCurrentReport current(EXLReport, EXLRptExtra);
  FormatOutputCell(Sheet, Row, ColF, IsServiceCountedInMoney(Value) ? 3 : 1);
}
