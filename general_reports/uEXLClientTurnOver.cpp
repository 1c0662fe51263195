/*
 * Fills and lays out a client turnover sheet from two stored procedures, one for purse operations
 * and one for accounts. For each client ProcessItemData copies the purse rows to DS, adds
 * servicings to DSSrvTotal and leaves the accounts cursor open. The purse section is then built
 * from DS, and the cell handlers note unwanted output rows in DeletedRows. DoAfterBuild finishes
 * the sheet: it fills the service totals, deletes the noted rows and only then inserts the account
 * blocks above. That order matters, since row numbers noted during the build no longer hold once
 * rows above them come or go.
 */
#include "uEXLClientTurnOver.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Operations of the money purse whose services the totals block sums.
bool IsServiceOperation(int Operation) { return Operation == 11 || Operation == 24 || Operation == 25; }

}  // namespace

// The fields created here are filled by AppendRecord, which takes values by position, so their
// order has to match the value lists in ProcessItemData and WriteAccounts. A field added, moved or
// dropped here needs the same change there.
TfrmEXLClientTurnOver::TfrmEXLClientTurnOver(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospTurnOverClient = new TOraStoredProc(this);
  ospTurnOverClient->SetName("ospTurnOverClient");
  ospTurnOverClient->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_PURSE_TRN");
  ospTurnOverClientAcc = new TOraStoredProc(this);
  ospTurnOverClientAcc->SetName("ospTurnOverClientAcc");
  ospTurnOverClientAcc->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_ACCOUNTS");

  struct TFieldDef {
    const char* Name;
    TFieldType Type;
    int Size;
  };
  // These 22 fields follow the ID and Name that the base class has already put into DS, so a DS
  // record takes 24 values, the client's two keys first.
  for (const TFieldDef& f : {TFieldDef{"id_service", ftInteger, 0}, {"service", ftString, 40},
                             {"id_purse", ftInteger, 0}, {"purse_name", ftString, 50}, {"id_scheme", ftInteger, 0},
                             {"card_num", ftString, 20}, {"dateof", ftDateTime, 0}, {"operation", ftString, 50},
                             {"price", ftFloat, 0}, {"sumprice", ftFloat, 0}, {"before_sumprice", ftFloat, 0},
                             {"amount", ftFloat, 0}, {"pos_name", ftString, 200}, {"state", ftString, 20},
                             {"holder", ftString, 40}, {"balance_on_begin", ftFloat, 0},
                             {"balance_on_end", ftFloat, 0}, {"balance_update", ftFloat, 0},
                             {"balance_serve", ftFloat, 0}, {"id_operation", ftFloat, 0}, {"sel", ftInteger, 0},
                             {"balance_write_off", ftFloat, 0}})
    AddField(DS, f.Name, f.Type, f.Size);

  // One record per id_service, summed over all clients while their operations are read.
  DSSrvTotal = new TClientDataSet(this);
  DSSrvTotal->SetName("DSSrvTotal");
  AddField(DSSrvTotal, "id_service", ftInteger);
  AddField(DSSrvTotal, "service", ftString, 60);
  for (const char* name : {"amount", "sumprice", "before_sumprice"}) AddField(DSSrvTotal, name, ftFloat);
  // Account movements, one record per cursor row. The block writer reads the balances from an
  // account's first record, so they are taken to be the same on all its rows.
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "id_account", ftInteger);
  AddField(DS_2, "account_name", ftString, 50);
  AddField(DS_2, "card_num", ftString, 15);
  AddField(DS_2, "dateof", ftDateTime)->DisplayFormat = "dd.mm.yyyy HH:NN:SS";
  AddField(DS_2, "operation", ftString, 40);
  AddField(DS_2, "sumprice", ftFloat);
  AddField(DS_2, "Realized", ftString, 5);
  for (const char* name : {"balance_on_begin", "balance_on_end", "balance_compensation", "balance_written",
                           "balance_selling"})
    AddField(DS_2, name, ftFloat);
  AddField(DS_2, "sel", ftInteger);
  AddField(DS_2, "balance_write_off", ftFloat);
  // The distinct account ids in the order they first turn up; WriteAccounts prints one block for
  // each.
  DSAccount = new TClientDataSet(this);
  DSAccount->SetName("DSAccount");
  AddField(DSAccount, "id_account", ftInteger);

  EXLRep = new TEXLReport(this);
  EXLRep->SetName("EXLRep");
  EXLReport = EXLRep;
  // The ranges are template rows: 13 heads a card, 14 and 15 a purse, 16 is an operation, 17 to 20
  // close the purse. EXLRepSetCellValue compares TemplateRow with these numbers, so moving a band
  // means changing them there too.
  EXLRep->Bands().Add(xlrbtTitle, "A1:N11");
  // A group starts when its key changes, and this class does not sort DS, so the procedure has to
  // return the rows together by card and, within a card, by purse.
  EXLRep->Bands().Add(xlrbtGroupHeader, "A13:N13", 1).KeyField = "card_num";
  TEXLReportBand& purse = EXLRep->Bands().Add(xlrbtGroupHeader, "A14:N15", 2);
  purse.KeyField = "id_purse";  // the purse's key, not its name
  EXLRep->Bands().Add(xlrbtMasterData, "A16:M16");
  purse.SetFooter(&EXLRep->Bands().Add(xlrbtGroupFooter, "A17:N20", 1));
  EXLRep->Bands().Add(xlrbtSummary, "A21:L27");
  EXLRep->OnBeforeBuild = [this](TEXLReport* s) { EXLRepBeforeBuild(s); };
  EXLRep->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    EXLRepSetCellValue(b, t, o, c, v);
  };
  EXLRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    EXLRepFormatCell(b, v, s, c, r);
  };
}

void TfrmEXLClientTurnOver::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  EXLRep->SetDataSet(DS);
  EXLRep->SetTemplSheet("ClientTurnOver");
  EXLRep->Dictionary().Add("ClientName");
  // These flags and the row list build up over the whole report, not per client, so they are reset
  // only here.
  HasDiscount = false;
  for (TClientDataSet* data : {DS_2, DSAccount, DSSrvTotal}) data->CreateDataSet();
  DSSrvTotal->IndexDefs().Add("ServiceIndex", "id_service");
  DSSrvTotal->SetIndexName("ServiceIndex");
  FirstAccount = true;
  DeletedRows.clear();
  // One procedure object serves both lookups: operation 11 names the servicing line of an account
  // block, 13 its write-off line. If no object is created, both names stay as they were.
  if (TOraStoredProc* name = CreateStoredProc("OWNER.PARAM_PACK.GET_NAME_OPERATION")) {
    name->ParamByName("P_ID_OPERATION")->SetAsInteger(11);
    name->ExecProc();
    SellingOperationName = name->ParamByName("RESULT")->AsString();
    name->ParamByName("P_ID_OPERATION")->SetAsInteger(13);
    name->ExecProc();
    WriteOffOperationName = name->ParamByName("RESULT")->AsString();
    delete name;
  }
}

void TfrmEXLClientTurnOver::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 7, 9, 10, 11, 12});
}

// ClientName is overwritten for each client, so after several it holds the last one. The accounts
// procedure gets its own online type in ProcessItemData.
void TfrmEXLClientTurnOver::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  EXLRep->Dictionary().FieldByName("ClientName").Value = Item->Keys[1].AsString();
  ospTurnOverClient->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
}

void TfrmEXLClientTurnOver::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = ospTurnOverClient;
  bool rows = false;
  for (; !cursor->Eof(); cursor->Next()) {
    rows = true;
    auto f = [&](const char* Name) { return cursor->FieldByName(Name)->Value(); };
    const double amount = cursor->FieldByName("amount")->AsFloat(), sum = cursor->FieldByName("sumprice")->AsFloat(),
                 before = cursor->FieldByName("before_sumprice")->AsFloat();
    // Only operations 11, 24 and 25 of purse 1 enter the service totals; the other rows still go
    // to DS below.
    if (cursor->FieldByName("id_purse")->AsInteger() == 1 &&
        IsServiceOperation(cursor->FieldByName("id_operation")->AsInteger())) {
      // A service met before is added to in place: two rows of one service with amounts 2 and 3
      // leave a single record with 5.
      if (DSSrvTotal->Locate("id_service", f("id_service"), TLocateOptions{})) {
        DSSrvTotal->Edit();
        for (auto [name, value] : {std::pair{"amount", amount}, {"sumprice", sum}, {"before_sumprice", before}})
          DSSrvTotal->FieldByName(name)->SetAsFloat(DSSrvTotal->FieldByName(name)->AsFloat() + value);
        DSSrvTotal->Post();
      } else {
        DSSrvTotal->AppendRecord({f("id_service"), f("service_name"), amount, sum, before});
      }
    }
    // One such row keeps column J for the whole report: sumprice -90 against before_sumprice -100
    // gives 10 and sets the flag, while equal sums give 0 and do not.
    if (sum - before > 0) HasDiscount = true;
    // The values go in by position, and some names differ: amount_top_up lands in balance_update
    // and amount_selling in balance_serve.
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], f("id_service"), f("service_name"), f("id_purse"), f("purse_name"),
                      f("id_scheme"), f("card_num"), f("date_of"), f("operation"), f("price"), f("sumprice"),
                      f("before_sumprice"), f("amount"), f("pos_full_name"), f("state"), f("holder"),
                      f("amount_on_begin"), f("amount_on_end"), f("amount_top_up"), f("amount_selling"),
                      f("id_operation"), f("sel"), f("amount_write_off")});
  }
  // The cursor may still be open from the previous client. Reopening it drops that client's rows,
  // and it then stays open for WriteAccounts.
  ospTurnOverClientAcc->Close();
  ospTurnOverClientAcc->ParamByName("PID_CLIENT")->SetValue(Item->Keys[0]);
  ospTurnOverClientAcc->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  ospTurnOverClientAcc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  ospTurnOverClientAcc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  ospTurnOverClientAcc->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
  ospTurnOverClientAcc->Open();
  // The loop has run the purse cursor to its end, so its own flag has to remember whether there
  // were rows. Account rows alone are enough, and testing Eof does not consume them.
  NotEmpty = rows || !ospTurnOverClientAcc->Eof();
}

// --- the purse section -----------------------------------------------------------------------------

void TfrmEXLClientTurnOver::EXLRepBeforeBuild(TEXLReport*) {
  SetNumberFormat("G15", "G16", 1);
  SetNumberFormat("I16", "J16", 3);
  SetNumberFormat("H16", "", 2);
  SetNumberFormat("G17", "G20", 1);
  SetNumberFormat("H23", "", 1);
  SetNumberFormat("I23", "J23", 3);
  // Without servicings template rows 21 to 23 go: each deletion moves the next row up to 21, so
  // the same number is deleted three times. Otherwise the texts of G23:J23 are kept, because
  // DoAfterBuild fills the totals there.
  if (DSSrvTotal->IsEmpty())
    for (int i = 0; i < 3; ++i) DeleteRow(21);
  else
    KeepTemplateText("G23:J23");
}

// Serves only to learn where template rows land in the output; the value is left alone. Rows are
// noted and not deleted at once, as a deletion would shift the rows still being built.
void TfrmEXLClientTurnOver::EXLRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                               Variant&) {
  // Looking at a single column notes a row once. A second entry would make DoAfterBuild delete a
  // neighbouring row as well.
  if (Col != 2) return;
  const std::string band = Band->DisplayName();
  const bool goods = DS->FieldByName("id_scheme")->AsInteger() == 2;
  if (band == "GroupHeader2" && TemplateRow == 14 && goods) {
    // For id_scheme 2 the second heading row, template row 15, is dropped: if row 14 lands in
    // output row 30, row 31 is noted.
    DeletedRows.push_back(OutputRow + 1);
  } else if (band == "MasterData" && TemplateRow == 16 &&
             FormatDateTime("dd.mm.yyyy", DS->FieldByName("dateof")->AsDateTime()) == "30.12.1899") {
    // 30.12.1899 is day zero of TDateTime, so the record has no real date. It still opens its card
    // and purse groups; only its operation row goes.
    DeletedRows.push_back(OutputRow);
  } else if (band == "GroupFooter1 - GH2" && TemplateRow == 17 && goods) {
    // Footer row 17 stays and rows 18 to 20 go: if 17 lands in output row 40, then 41, 42 and 43
    // are noted.
    for (int below = 1; below <= 3; ++below) DeletedRows.push_back(OutputRow + below);
  }
}

// Column M is a helper that picks the number format of column G in the same row: "1" gives format
// 3, other values and null give format 1. DoAfterBuild clears it.
void TfrmEXLClientTurnOver::EXLRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                             int Row) {
  if (Band->BandType() == xlrbtMasterData && Col == GetColumnNumber("M"))
    FormatOutputCell(Sheet, Row, GetColumnNumber("G"), !Value.IsEmptyOrNull() && Value.AsString() == "1" ? 3 : 1);
}

void TfrmEXLClientTurnOver::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("M:M").Clear();
  // This cannot disturb the totals below: a row counted in DSSrvTotal is also appended to DS, so
  // with DS empty there are no totals.
  if (DS->IsEmpty()) DeleteRow(11);
  if (!DSSrvTotal->IsEmpty()) {
    // The totals are filled before the noted rows are deleted, while the row numbers of the build
    // still hold.
    const int r = GetRowInReport(23, GetBandByType(xlrbtSummary, 1));
    if (r > 0) OutTotalDataSet(DSSrvTotal, "G" + IntToStr(r) + ":J" + IntToStr(r), false);
  }
  // Goes from the bottom up, so that a deletion does not shift rows still on the list: with 31 and
  // 43 noted, 43 goes first and 31 is still in place.
  for (auto row = DeletedRows.rbegin(); row != DeletedRows.rend(); ++row) DeleteRow(*row);
  // Inserts rows near the top of the sheet, so it has to follow the deletions.
  WriteAccounts(Sheet);
  Sheet.Range("E:E").EntireColumn().AutoFit();
  if (!HasDiscount) DeleteColumn("J");
}

// --- the accounts section --------------------------------------------------------------------------

void TfrmEXLClientTurnOver::WriteAccounts(TWorksheet& Sheet) {
  // The headings go into row 9: the loop steps back to 8 and the block steps forward again before
  // it writes.
  int row = 9;
  TCustomOraQuery* cursor = ospTurnOverClientAcc;
  // The cursor has not been opened if no client was processed.
  if (!cursor->Active()) return;
  for (; !cursor->Eof(); cursor->Next()) {
    auto f = [&](const char* Name) { return cursor->FieldByName(Name)->Value(); };
    DS_2->AppendRecord({f("id_account"), f("account_name"), f("card_num"), f("date_of"), f("Operation"),
                        f("sumprice"), f("realized"), f("amount_on_begin"), f("amount_on_end"),
                        f("amount_compensation"), f("amount_written"), f("amount_selling"), f("sel"),
                        f("amount_write_off")});
    if (!DSAccount->Locate("id_account", f("id_account"), TLocateOptions{})) DSAccount->AppendRecord({f("id_account")});
  }
  for (DSAccount->First(); !DSAccount->Eof(); DSAccount->Next()) {
    // With the filter on, the current record and RecordCount stand for one account, which is what
    // WriteAccountBlock relies on.
    DS_2->SetFiltered(false);
    DS_2->SetFilter("id_account=" + DSAccount->FieldByName("id_account")->AsString());
    DS_2->SetFiltered(true);
    DS_2->First();
    const bool main = DS_2->FieldByName("id_account")->AsInteger() == 1;
    --row;
    WriteAccountBlock(Sheet, row, main);
    // The block counted its operations as one row. Adding the record count, less the one taken off
    // by the next pass, covers the rest: 4 records move on by 3, a single record by none.
    row += DS_2->RecordCount();
  }
  DS_2->SetFiltered(false);
}

// Takes the last line used and returns the new one. Inserting pushes the purse section down
// instead of overwriting it; E and F are merged to give the operation name both columns.
void TfrmEXLClientTurnOver::NewAccountLine(TWorksheet& Sheet, int& Row) {
  ++Row;
  Sheet.Range(IntToStr(Row) + ":" + IntToStr(Row)).EntireRow().Insert();
  Sheet.Range("E" + IntToStr(Row) + ":F" + IntToStr(Row)).Merge();
}

// Sets italics, size and weight outright, because Excel gives an inserted row the format of the
// row above, such as the bold of a balance line.
void TfrmEXLClientTurnOver::FormatAccountCell(TWorksheet& Sheet, const std::string& Col, int Row, int Alignment,
                                              bool Bold) {
  const TXLRange cell = Sheet.Range(Col + IntToStr(Row));
  cell.Font().SetItalic(false);
  cell.Font().SetSize(8);
  cell.SetHorizontalAlignment(Alignment);
  cell.SetVerticalAlignment(xlBottom);
  cell.SetIndentLevel(Alignment == xlCenter ? 0 : 1);
  cell.Font().SetBold(Bold);
}

// Reads the current DS_2 record, so the filter must already be on the account being written.
void TfrmEXLClientTurnOver::SetAccountNumberFormat(TWorksheet& Sheet, const std::string& Cell) {
  Sheet.Range(Cell).SetNumberFormat(DS_2->FieldByName("id_account")->AsInteger() == 1 ? GetCostFormat()
                                                                                     : GetAmountFormat());
}

// Row comes in as the line before the block and goes out as the blank line that ends it.
void TfrmEXLClientTurnOver::WriteAccountBlock(TWorksheet& Sheet, int& Row, bool MainAccount) {
  // The helpers capture Row by reference, so their addresses move along with each added line.
  auto at = [&](const char* Col) { return std::string(Col) + IntToStr(Row); };
  auto put = [&](const char* Col, const std::string& Text) { Sheet.Range(at(Col)).SetFormulaR1C1(Text); };
  auto number = [&](const char* Col, double Value) { Sheet.Range(at(Col)).SetValue(TXLValue(Value)); };

  if (FirstAccount) {
    FirstAccount = false;
    ++Row;
    Sheet.Range(IntToStr(Row) + ":" + IntToStr(Row)).EntireRow().Insert();
    put("C", rrstrAccount);
    put("D", rrstrDate);
    put("E", rrstrOperation);
    put("G", rrstrCount);
    put("H", rrstrCard);
    put("I", rrstr_abrDepReplRealized);
    for (const char* c : {"C", "D", "G", "H", "I", "E"}) {
      for (int edge : {xlEdgeBottom, xlEdgeLeft, xlEdgeTop}) DrawEdge(Sheet.Range(at(c)), edge, xlThin);
      FormatAccountCell(Sheet, c, Row, xlCenter, false);
    }
    for (int edge : {xlEdgeBottom, xlEdgeTop}) DrawEdge(Sheet.Range(at("F")), edge, 0);
    DrawEdge(Sheet.Range(at("F")), xlEdgeRight, xlThin);
    // Steps onto the row already below the headings; unlike the other lines of the block, it is
    // not inserted.
    ++Row;
    for (const char* c : {"E", "F"}) Sheet.Range(at(c)).Borders(xlEdgeBottom).SetLineStyle(xlLineStyleNone);
  }

  NewAccountLine(Sheet, Row);
  put("C", DS_2->FieldByName("account_name")->AsString());
  FormatAccountCell(Sheet, "C", Row, xlLeft, true);
  for (const char* c : {"C", "D", "G", "H", "I", "E", "F"}) DrawEdge(Sheet.Range(at(c)), xlEdgeBottom, xlMedium);

  NewAccountLine(Sheet, Row);
  put("D", rrstrIncBlnc + ": ");
  FormatAccountCell(Sheet, "D", Row, xlLeft, true);
  number("G", DS_2->FieldByName("balance_on_begin")->AsFloat());
  FormatAccountCell(Sheet, "G", Row, xlRight, true);
  SetAccountNumberFormat(Sheet, at("G"));

  // Stays 0 when there is no operations row. A lone record with an empty operation has balances to
  // print but no movement.
  int operationsRow = 0;
  if (DS_2->RecordCount() > 1 || !DS_2->FieldByName("operation")->AsString().empty()) {
    NewAccountLine(Sheet, Row);
    operationsRow = Row;
    // The # texts name DS_2 fields. This one formatted row stands for all operations until
    // OutTotalDataSet fills it at the end.
    put("D", "#ds_2.dateof");
    FormatAccountCell(Sheet, "D", Row, xlLeft, false);
    put("E", "#ds_2.operation");
    FormatAccountCell(Sheet, "E", Row, xlLeft, false);
    put("G", "#ds_2.sumprice");
    FormatAccountCell(Sheet, "G", Row, xlRight, false);
    SetAccountNumberFormat(Sheet, at("G"));
    put("H", "#ds_2.card_num");
    Sheet.Range(at("H")).SetNumberFormat("@");  // a card number stays text
    FormatAccountCell(Sheet, "H", Row, xlLeft, false);
    put("I", "#ds_2.realized");
    FormatAccountCell(Sheet, "I", Row, xlCenter, false);
  }

  NewAccountLine(Sheet, Row);
  put("D", TranslateAplText(rstr_Summary));
  FormatAccountCell(Sheet, "D", Row, xlLeft, false);
  put("E", SellingOperationName);
  FormatAccountCell(Sheet, "E", Row, xlLeft, false);
  // What servicings took; the write-offs are a line of their own.
  const double writeOff = DS_2->FieldByName("balance_write_off")->AsFloat();
  // The selling balance includes the write-off, so that is taken out here and printed below: 500
  // with a write-off of 120 gives -380 and then -120.
  number("G", -(DS_2->FieldByName("balance_selling")->AsFloat() - writeOff));
  FormatAccountCell(Sheet, "G", Row, xlRight, false);
  SetAccountNumberFormat(Sheet, at("G"));

  if (writeOff != 0) {
    NewAccountLine(Sheet, Row);
    put("D", TranslateAplText(rstr_Summary));
    FormatAccountCell(Sheet, "D", Row, xlLeft, false);
    put("E", WriteOffOperationName);
    FormatAccountCell(Sheet, "E", Row, xlLeft, false);
    number("G", -writeOff);
    FormatAccountCell(Sheet, "G", Row, xlRight, false);
    SetAccountNumberFormat(Sheet, at("G"));
  }

  if (MainAccount && DS_2->FieldByName("balance_compensation")->AsFloat() > 0) {
    NewAccountLine(Sheet, Row);
    put("D", TranslateAplText(rstr_Summary));
    FormatAccountCell(Sheet, "D", Row, xlLeft, false);
    put("E", TranslateAplText(rrstrCompensation));
    FormatAccountCell(Sheet, "E", Row, xlLeft, false);
    number("G", DS_2->FieldByName("balance_compensation")->AsFloat());
    FormatAccountCell(Sheet, "G", Row, xlRight, false);
    SetAccountNumberFormat(Sheet, at("G"));
  }

  NewAccountLine(Sheet, Row);
  put("D", TranslateAplText(rstr_ItogoReplenish) + ":");
  FormatAccountCell(Sheet, "D", Row, xlLeft, true);
  // Printed as the procedure returns it, not summed from the lines above.
  number("G", DS_2->FieldByName("balance_written")->AsFloat());
  FormatAccountCell(Sheet, "G", Row, xlRight, true);
  SetAccountNumberFormat(Sheet, at("G"));
  for (const char* c : {"D", "G", "H", "I", "E", "F"}) DrawEdge(Sheet.Range(at(c)), xlEdgeTop, xlMedium);

  NewAccountLine(Sheet, Row);
  put("D", rrstrOutBlnc + ":");
  FormatAccountCell(Sheet, "D", Row, xlLeft, true);
  number("G", DS_2->FieldByName("balance_on_end")->AsFloat());
  FormatAccountCell(Sheet, "G", Row, xlRight, true);
  SetAccountNumberFormat(Sheet, at("G"));

  NewAccountLine(Sheet, Row);
  // Comes last because the row numbers above count the operations as a single row, and the
  // balances are read from the account's first DS_2 record.
  if (operationsRow)
    OutTotalDataSet(DS_2, "D" + IntToStr(operationsRow) + ":I" + IntToStr(operationsRow), false);
}
