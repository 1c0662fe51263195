/*
 * Builds an Excel act for each client from stored procedures, with one record per delivered line.
 * SetItemParams prepares the work procedure, and ProcessItemData adds the client's balances,
 * payments and write-offs and appends the records to DS. The build then groups the records by
 * client_id, while the cell callbacks fill the preamble and note the output rows that need later
 * work. DoAfterBuild uses those row lists to fit, hide and break rows. OpenMainService has to run
 * before the clients are processed, because its results go into the balance call and the sheet.
 */
#include "uAcceptanceReviseCertificate.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uEXLOperation.h"

namespace {

// These positions belong to the template sheet and must agree with the bands set in the
// constructor: row 23 opens the client footer and row 32 closes it.
constexpr int ColA = 1, ColB = 2, ColG = 7, ColL = 12;
constexpr int PreambleRow1 = 10, PreambleRow2 = 11, TotalRow = 23, LastFooterRow = 32;
constexpr size_t PreamblePartLength = 911;

TOraStoredProc* NewProc(TComponent* Owner, const std::string& Name, const std::string& Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName("OWNER." + Routine);
  return proc;
}

// The byte offset of character N (from 0) of a UTF-8 text; its size when shorter.
size_t CharOffset(const std::string& Text, size_t N) {
  // Each round steps over one lead byte and then its continuation bytes (10xxxxxx), so no
  // character is cut in half. For "Акт" and N = 2 the result is 4, as each Cyrillic letter takes
  // two bytes.
  size_t i = 0;
  for (size_t chars = 0; i < Text.size() && chars < N; ++chars) {
    ++i;
    while (i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

TdmAcceptanceReviseCertificate::TdmAcceptanceReviseCertificate(TComponent* AOwner, TOraSession* ASession,
                                                               const std::string& ASchema, TDataSet* ADataSet, int X,
                                                               int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocAcceptanceReviseCertificate =
      NewProc(this, "stprocAcceptanceReviseCertificate", "BALANCEPACK.GET_CLIENT_ACCEPT_BALANCE");
  stprocBalanceOfClient = NewProc(this, "stprocBalanceOfClient", "BALANCEPACK.BALANCE_OF_CLIENT");
  stprocDirectWrittenOn = NewProc(this, "stprocDirectWrittenOn", "BALANCEPACK.DIRECT_WRITTEN_ON");
  stprocCardWriteOff = NewProc(this, "stprocCardWriteOff", "BALANCEPACK.CARD_WRITE_OFF");
  stprocInfOfClient = NewProc(this, "stprocInfOfClient", "PARAM_PACK.INF_OF_CLIENT_ACT");
  stprocInfEmitent = NewProc(this, "stprocInfEmitent", "PARAM_PACK.INF_EMITENT_FOR_ACT");
  stprocMainService = NewProc(this, "stprocMainService", "PARAM_PACK.MAIN_SERVICE");
  stprocMainUnit = NewProc(this, "stprocMainUnit", "PARAM_PACK.GET_MAIN_MES");

  // The module's fields come first; the inherited ID and Name stay empty.
  for (const char* name : {"ID", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  // The order of the fields from here to emitent_debt_out is the order of the values in
  // ProcessItemData's AppendRecord; a field added or moved here must be matched there.
  AddField(DS, "client_id", ftInteger);
  AddField(DS, "client_name", ftString, 255);
  AddField(DS, "client_contract", ftString, 255);
  AddField(DS, "client_director", ftString, 255);
  AddField(DS, "payment_amount", ftFloat);
  AddField(DS, "write_off_amount", ftFloat);
  AddField(DS, "row_num", ftInteger);
  AddField(DS, "service_id", ftInteger);
  AddField(DS, "service_name", ftString, 255);
  AddField(DS, "service_unit", ftString, 255);
  for (const char* name : {"service_vat", "price", "quantity", "amount", "client_debt_in", "emitent_debt_in",
                           "client_debt_out", "emitent_debt_out"})
    AddField(DS, name, ftFloat);
  AddField(DS, "clc_vat_amount", ftFloat)->SetFieldKind(fkCalculated);
  AddField(DS, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(DS, "Name", ftString, 100);
  DS->OnCalcFields = [](TDataSet* d) {
    // The amount includes the VAT, so the tax is a share of the total: a rate of 20 and an amount
    // of 120 give 20 * 120 / 120 = 20. A rate of -100 would divide by zero and yields 0 instead.
    const double vat = d->FieldByName("service_vat")->AsFloat(), amount = d->FieldByName("amount")->AsFloat();
    d->FieldByName("clc_vat_amount")->SetAsFloat(vat + 100 == 0 ? 0 : vat * amount / (vat + 100));
  };

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K1");
  // Grouping by client_id puts a header (rows 2 to 21) and a footer (rows 23 to 32) around each
  // client's detail lines. It relies on a client's records standing together, as ProcessItemData
  // appends them.
  AddGroup(1, "A2:K21", "client_id", "A23:K32");
  exlrptMain->Bands().Add(xlrbtMasterData, "A22:L22");
  exlrptMain->Bands().Add(xlrbtSummary, "A33:K33");
  for (const char* name : {"emitent_city", "emitent_company", "emitent_company_director", "currency", "contract_clause",
                           "CompanyContract", "dt1", "dt2"})
    exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  // The preamble names both sides and the period; a cell takes a limited
  // text, so it spreads over two rows.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
    // Both rows format the same full text, and PreamblePart picks the piece for each. The issuer's
    // name and manager come from exlrptMainBeforeBuild.
    if (Col != ColB || (TemplateRow != PreambleRow1 && TemplateRow != PreambleRow2)) return;
    const std::string text = Format(TranslateAplText(rrstrCompanyContract),
                                    {IssuerFirmName, IssuerManager, DS->FieldByName("client_name")->AsString(),
                                     DS->FieldByName("client_director")->AsString(),
                                     FormatDateTime(DateTimeFormat, BeginDate), FormatDateTime(DateTimeFormat, EndDate)});
    Value = Variant(PreamblePart(text, TemplateRow));
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // Testing a single column notes each output row once and not once per cell. The rows are only
    // collected here; DoAfterBuild acts on them.
    if (Col == ColA && Band->DisplayName() == GetGroupFooterName(1) && TemplateRow == LastFooterRow)
      PageBreakRows.push_back(Row);
    else if (Col == ColB && (TemplateRow == PreambleRow1 || TemplateRow == PreambleRow2))
      FPreambleRows.push_back(Row);  // fitted once the merges of the row are in place
    if (Col == ColA && TemplateRow == TotalRow && !ShowTotal) FTotalRows.push_back(Row);
    // Column L carries a flag for the detail line: a 1 gives column G format 3, anything else
    // format 1.
    if (Band->BandType() == xlrbtMasterData && Col == ColL)
      FormatOutputCell(Sheet, Row, ColG, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TdmAcceptanceReviseCertificate::AfterCreate() { TEXLBaseComReportDM::AfterCreate(); }

void TdmAcceptanceReviseCertificate::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12, 13});
}

// Also selects the template sheet, so a caller that only wants the query sets the sheet as well.
TCustomOraQuery* TdmAcceptanceReviseCertificate::GetWorkQuery() {
  exlrptMain->SetTemplSheet("AcceptanceReviseCertificate");
  return stprocAcceptanceReviseCertificate;
}

// The service ID goes into each client's balance call, and the unit is printed as the currency.
// Without this call the ID stays 1 and the unit empty.
void TdmAcceptanceReviseCertificate::OpenMainService() {
  stprocMainService->ExecProc();
  FMainService = stprocMainService->ParamByName("RESULT")->AsInteger();
  stprocMainUnit->ExecProc();
  FMainUnit = stprocMainUnit->ParamByName("RESULT")->AsString();
}

void TdmAcceptanceReviseCertificate::DataModuleDestroy() { TEXLBaseComReportDM::DataModuleDestroy(); }

std::string TdmAcceptanceReviseCertificate::PreamblePart(const std::string& Text, int TemplateRow) {
  // A text of 1000 characters puts 911 into row 10 and the other 89 into row 11. CharOffset stops
  // at the end of the text, so a text of 911 characters or fewer leaves row 11 empty and substr
  // never starts out of range.
  const size_t from = TemplateRow == PreambleRow1 ? 0 : PreamblePartLength;
  const size_t begin = CharOffset(Text, from), end = CharOffset(Text, from + PreamblePartLength);
  return Text.substr(begin, end - begin);
}

void TdmAcceptanceReviseCertificate::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // The procedure's rows are the lines of the act, which ProcessItemData walks as a cursor.
  OpenModes = TOpenModes{omOpen, omExecute};
  stprocAcceptanceReviseCertificate->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
  stprocAcceptanceReviseCertificate->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(UseGoodsTrn ? 1 : 0);
}

// Collects the client's totals first, then appends the lines. The totals and the director repeat
// on each of the client's records, so header and footer can take them from the group; a client
// without lines adds no record.
void TdmAcceptanceReviseCertificate::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  const Variant client(Item->Keys[0].AsInteger());
  TOraStoredProc* balance = stprocBalanceOfClient;
  balance->Close();
  balance->ParamByName("P_CLIENT_ID")->SetValue(client);
  balance->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  balance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  balance->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  balance->ParamByName("P_SERVICE_ID")->SetAsInteger(FMainService);
  balance->ParamByName("P_BALANCE_TYPE")->SetAsInteger(1);
  balance->ParamByName("P_ONLY_ACCOUNT")->SetAsInteger(0);
  balance->ParamByName("P_IS_PROCESSING")->SetAsInteger(0);
  balance->ExecProc();
  // One call returns both balances. The sign tells whose debt it is: -500 becomes a client debt of
  // 500 and an issuer debt of 0 when the record is appended.
  const double begin = balance->ParamByName("P_AMOUNT_ON_BEGIN")->AsFloat();
  const double end = balance->ParamByName("P_AMOUNT_ON_END")->AsFloat();

  TOraStoredProc* paid = stprocDirectWrittenOn;
  paid->ParamByName("P_CLIENT_ID")->SetValue(client);
  paid->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  paid->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  paid->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  paid->ParamByName("P_USE_ACC_CORRECT")->SetAsInteger(UseAccCorrect ? 1 : 0);
  paid->ExecProc();
  const double payment = paid->ParamByName("RESULT")->AsFloat();

  // Card write-offs move the balances as the goods do: the act shows them
  // on a line of their own, so that opening + paid - goods - written off =
  // closing.
  TOraStoredProc* writtenOff = stprocCardWriteOff;
  // For example, an opening balance of 100, 500 paid, goods for 400 and 50 written off close at
  // 150.
  writtenOff->ParamByName("P_CLIENT_ID")->SetValue(client);
  writtenOff->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  writtenOff->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  writtenOff->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  writtenOff->ExecProc();
  const double writeOff = writtenOff->ParamByName("RESULT")->AsFloat();

  stprocInfOfClient->Close();
  stprocInfOfClient->ParamByName("P_CLIENT_ID")->SetValue(client);
  stprocInfOfClient->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  stprocInfOfClient->Open();
  const std::string director = stprocInfOfClient->FieldByName("client_contface")->AsString();

  TCustomOraQuery* cursor = stprocAcceptanceReviseCertificate;
  // The line number restarts at 1 for each client.
  for (int row = 1; !cursor->Eof(); cursor->Next(), ++row) {
    auto value = [cursor](const char* name) { return cursor->FieldByName(name)->Value(); };
    // Values go in by position: the cursor's amount lands in quantity, and its after_sumprice in
    // amount, from which the VAT is calculated.
    DS->AppendRecord({client, Item->Keys[1], Item->Keys[2], director, payment, writeOff, row, value("id_service"),
                      value("service_name"), value("service_unit"), value("service_vat"), value("price"),
                      value("amount"), value("after_sumprice"), ClientDebt(begin), IssuerDebt(begin), ClientDebt(end),
                      IssuerDebt(end)});
  }
  stprocInfOfClient->Close();
}

void TdmAcceptanceReviseCertificate::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("G14:G15;G17:G18;H22;J22;G25:G26", "", 3);
  SetNumberFormat("F22", "", 2);
  SetNumberFormat("G22", "", 1);
  stprocInfEmitent->Open();
  IssuerFirmName = stprocInfEmitent->FieldByName("firm_name")->AsString();
  IssuerManager = stprocInfEmitent->FieldByName("manager")->AsString();
  SetDictField("emitent_city", stprocInfEmitent->FieldByName("city")->AsString());
  stprocInfEmitent->Close();
  SetDictField("currency", FMainUnit);
  SetDictField("contract_clause", Format(TranslateAplText(rrstrCompanyTookClientAccept), {ContractClause}));
  // The lists hold rows of one build only; rows left from an earlier build would make DoAfterBuild
  // hide or break the wrong lines.
  PageBreakRows.clear();
  FPreambleRows.clear();
  FTotalRows.clear();
}

void TdmAcceptanceReviseCertificate::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column L can be emptied only now, because OnFormatCell needs its flags during the build.
  Sheet.Range("L:L").ClearContents();
  // Fitting and hiding change heights but not row numbers, so the collected rows stay valid
  // through all three loops.
  for (int row : FPreambleRows) AutoFitMergedCell(Sheet, "B", IntToStr(row));
  // Without the total its row is hidden in every client's act.
  for (int row : FTotalRows) HideRows(Sheet, row, row);
  // The break goes above the row after the footer: a footer ending in row 60 breaks at row 61,
  // where the next act starts.
  for (int row : PageBreakRows) Sheet.HPageBreaks().Add(Sheet.Range("A" + IntToStr(row + 1)));
}
