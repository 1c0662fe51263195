/*
 * Lists servicing transactions with their invoices, one sheet row each, grouped by client.
 * SetItemParams hands the client, the period and the invoice mode to a stored procedure, and
 * ProcessItemData copies its rows in a single forward pass. While cells are written, the format
 * hook reads a marker in column Q and, in mode 2, notes the output rows that have text in column
 * O. DoAfterBuild colours the noted rows once the sheet is complete, then removes what the reader
 * should not see.
 */
#include "EXLServicingInvoiceTrn.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// InvoiceRow is the template row of the detail band, A12:Q12 below; if the band moves, both have
// to change.
constexpr int ColH = 8, ColO = 15, ColQ = 17, InvoiceRow = 12;
constexpr int InvoiceColour = 55555555;

}  // namespace

TEXLServicingInvoiceTrnDM::TEXLServicingInvoiceTrnDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetInvoiceTrn = new TOraStoredProc(this);
  ospGetInvoiceTrn->SetName("ospGetInvoiceTrn");
  ospGetInvoiceTrn->SetStoredProcName("OWNER.BALANCEPACK.GET_INVOICE_TRN");
  // A forward-only cursor cannot go back, which is why ProcessItemData starts reading without a
  // call to First.
  ospGetInvoiceTrn->SetUnidirectional(true);

  // These fields follow the two for the item keys. ProcessItemData fills all seventeen by
  // position, so a field added here needs its value at the same place there.
  AddField(DS, "INVOICE_NUM", ftString, 255);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "CARD_GRAPH_NUM", ftString, 20);  // text: 16 digits
  AddField(DS, "POS_FULL_NAME", ftString, 140);
  AddField(DS, "ID_CURRENCY", ftFloat);
  AddField(DS, "CURRENCY_NAME", ftString, 40);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "OPERATION_NAME", ftString, 4000);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:P7");
  AddGroup(1, "A9:P9", "ID", "A14:P14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:Q12");
  exlrptMain->Bands().Add(xlrbtSummary, "A16:P28");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    // Row numbers belong to one build; without this a second build would also colour the rows
    // noted by the first.
    FInvoiceRows.clear();
    SetNumberFormat("I12:N12;J14;M14:N14;J16;M16", "", 3);
    // Must follow the line above: I12 and L12 also lie in its range I12:N12, and the later call
    // gives them their own format.
    SetNumberFormat("I12;L12", "", 2);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // The marker in Q sets the format of column H in the same detail row: "1" gives kind 3, other
    // values kind 1.
    if (Band->BandType() == xlrbtMasterData && Col == ColQ)
      FormatOutputCell(Sheet, Row, ColH, VarToStr(Value) == "1" ? 3 : 1);
    // TemplateRow tells which template line a cell came from, while Row is where it landed. The
    // first picks out detail lines, the second is what the colouring needs.
    if (InvoiceTrnMode == 2 && Col == ColO && TemplateRow == InvoiceRow && !VarToStr(Value).empty())
      FInvoiceRows.push_back(Row);
  };
}

void TEXLServicingInvoiceTrnDM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  DoAutoFitColumn = true;
  AutoFitColumn = "G";
}

void TEXLServicingInvoiceTrnDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ServicingInvoiceTrn");
}

void TEXLServicingInvoiceTrnDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 9, 10, 11, 12, 13});
}

void TEXLServicingInvoiceTrnDM::Prepare() {
  SummarySet.reset();
  // Set before the base preparation and after a reset, so exactly these four bits are on when it
  // starts.
  SummarySet.set(0).set(1).set(6).set(8);
  TEXLBaseComReportDM::Prepare();
}

void TEXLServicingInvoiceTrnDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_ID_CLIENT")->SetAsFloat(Item->GetID());
  query->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  query->ParamByName("P_DATE_OF_START")->SetAsDateTime(BeginDate);
  query->ParamByName("P_DATE_OF_END")->SetAsDateTime(EndDate);
  // The mode goes to the procedure unchanged; on this side it affects just the colouring and
  // column O.
  query->ParamByName("P_INVOICE_TRN")->SetAsInteger(InvoiceTrnMode);
  query->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
}

void TEXLServicingInvoiceTrnDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  for (; !cursor->Eof(); cursor->Next()) {
    std::string invoice;
    // A transaction without an invoice number keeps an empty text. Otherwise the translated number
    // text is followed by a space and the date, such as 05.03.2024 for 5 March 2024.
    if (!cursor->FieldByName("invoice_num")->IsNull())
      invoice = Format(TranslateAplText(rstrNumberFrom), {cursor->FieldByName("invoice_num")->AsString()}) + " " +
                FormatDateTime("dd.mm.yyyy", cursor->FieldByName("invoice_date")->AsDateTime());
    std::vector<Variant> record{Item->Keys[0], Item->Keys[1], invoice, cursor->FieldByName("dateof")->Value(),
                                cursor->FieldByName("CARD_GRAPH_NUM")->Value(),
                                cursor->FieldByName("POS_FULL_NAME")->Value(),
                                cursor->FieldByName("ID_CURRENCY")->AsInteger(),
                                cursor->FieldByName("CURRENCY_NAME")->Value(),
                                cursor->FieldByName("ID_SERVICE")->AsInteger(),
                                cursor->FieldByName("SERVICE_NAME")->Value(),
                                cursor->FieldByName("OPERATION_NAME")->Value()};
    // The names must keep the order in which the constructor added these six amounts, since the
    // values are pushed without their names.
    for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT",
                             "AFTER_SUMPRICE"})
      record.push_back(cursor->FieldByName(name)->AsFloat());
    DS->AppendRecord(record);
  }
}

void TEXLServicingInvoiceTrnDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  for (int row : FInvoiceRows)
    Sheet.Range("B" + IntToStr(row) + ":O" + IntToStr(row)).Interior().SetColor(InvoiceColour & 0xFFFFFF);
  // Has to come before column O is deleted: that shifts Q to P, and the marker would then escape
  // the clearing.
  Sheet.Range("Q:Q").ClearContents();
  // Mode 1 lists transactions without an invoice, so the invoice column would be blank.
  if (InvoiceTrnMode == 1) Sheet.Range("O:O").EntireColumn().Delete(xlShiftToLeft);
}
