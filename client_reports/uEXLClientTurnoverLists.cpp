/*
 * Holds four client reports that share one course: the constructor declares a stored procedure,
 * the fields of DS and the bands of an Excel template, AfterCreate connects them, and
 * ProcessItemData copies the cursor of one client into DS. They differ in grouping, in summary
 * texts and in what their build handlers do to the sheet. The flags of reports 18 and 25 go to the
 * procedure, to the finished sheet or to both. ProcessItemData expects a procedure that has
 * already been opened for the item it is given.
 */
#include "uEXLClientTurnoverLists.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// The routine is passed as package and procedure, and the schema is put in front:
// "BALANCEPACK.GET_CLIENT_TRNCOUNT" becomes "OWNER.BALANCEPACK.GET_CLIENT_TRNCOUNT". Owner is the
// report object that the new component belongs to.
TOraStoredProc* NewProc(TComponent* Owner, const char* Name, const char* Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName(std::string("OWNER.") + Routine);
  return proc;
}

TEXLReport* NewReport(TComponent* Owner, const char* Name) {
  auto* report = new TEXLReport(Owner);
  report->SetName(Name);
  return report;
}

}  // namespace

std::string ClientNameOfCaption(const std::string& Caption) {
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // caption begins with a bracket. A caption that does not is returned unchanged, even if it has
  // "] " further on.
  if (Caption.rfind("[", 0) != 0) return Caption;
  const size_t close = Caption.find("] ");
  // In "[15] Alfa [old] Trade" the first "] " is at index 3, so the name starts at index 5 and
  // keeps its own brackets: "Alfa [old] Trade".
  return close == std::string::npos ? Caption : Caption.substr(close + 2);
}

// --- report 18 ----------------------------------------------------------------------------------------------

TEXLClientEmitentPosBalanceDM::TEXLClientEmitentPosBalanceDM(TComponent* AOwner, TOraSession* ASession,
                                                             const std::string& ASchema, TDataSet* ADataSet, int X,
                                                             int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetCientEmitentPosBalance =
      NewProc(this, "ospGetCientEmitentPosBalance", "BALANCEPACK.GET_CLIENT_EMITENT_POS_BALANCE");
  AddField(this, DS, "CLIENT_ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 200);
  AddField(this, DS, "EMITENT_ID", ftInteger);
  AddField(this, DS, "EMITENT_NAME", ftString, 200);
  AddField(this, DS, "POS_NAME", ftString, 200);
  AddField(this, DS, "DATE_OF", ftDateTime);
  AddField(this, DS, "SERVICE_NAME", ftString, 200);
  AddField(this, DS, "OPERATION_NAME", ftString, 200);
  AddField(this, DS, "QUANTITY", ftFloat);
  AddField(this, DS, "PRICE", ftFloat);
  AddField(this, DS, "AMOUNT", ftFloat);

  ExlRep = NewReport(this, "ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:L7");
  // The footers close the groups inside out: 1 the outlet's, 3 the client's.
  auto group = [this](int Number, const char* Header, const char* Key, int FooterNumber, const char* Footer) {
    // The key decides when the group breaks. The footer is tied to its header through the pointer,
    // so their numbers need not be equal.
    TEXLReportBand& h = ExlRep->Bands().Add(xlrbtGroupHeader, Header, Number);
    h.KeyField = Key;
    h.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, Footer, FooterNumber));
  };
  // Headers are numbered from the outside in and footers from the inside out, so each pair adds up
  // to 4: client 1 and 3, issuer 2 and 2, outlet 3 and 1. The template rows follow the same
  // nesting, from header row 9 to footer row 19.
  group(1, "A9:L9", "CLIENT_ID", 3, "A19:L19");
  group(2, "A11:L11", "EMITENT_ID", 2, "A17:L17");
  group(3, "A12:L12", "POS_NAME", 1, "A15:L15");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:L13");
  ExlRep->Bands().Add(xlrbtSummary, "A21:L35");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("I13;I15;I17;I19;I21", "", 1);
    SetNumberFormat("J13", "", 2);
    SetNumberFormat("K13;K15;K17;K19;K21", "", 3);
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& Sheet, int, int) {
    if (!TotalsOnly) return;
    for (const char* column : {"F", "G", "H"}) Sheet.Range(std::string(column) + ":" + column).EntireColumn().Delete(xlShiftToLeft);
  };
  DoAutoFitColumn = true;
  AutoFitColumn = "H";
}

void TEXLClientEmitentPosBalanceDM::AfterCreate() {
  // The base AfterCreate runs with the report and its dataset already assigned, and the template
  // sheet is named after it. The other three reports keep this order too.
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("ClientEmitentPosBalance");
}

void TEXLClientEmitentPosBalanceDM::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // The base class fills ResGroups first; adding to it keeps those groups, where a plain
  // assignment would lose them.
  SetResGroups(ResGroups + TCaptionGroups{1, 5, 9, 10, 11});
}

// The summary set is rebuilt from nothing on each run, before the base PrepareData, so no bit of
// an earlier run remains. Bit 6 has the same number as the text that Prepare supplies.
void TEXLClientEmitentPosBalanceDM::PrepareData() {
  SummarySet.reset();
  SummarySet.set(0).set(3).set(6);
  TEXLBaseAmountRep::PrepareData();
}

void TEXLClientEmitentPosBalanceDM::Prepare() {
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 6);
}

void TEXLClientEmitentPosBalanceDM::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The flags are sent as the integers 1 and 0. TotalsOnly is read again after the build, so it
  // must not change between the query and the finished sheet.
  ospGetCientEmitentPosBalance->ParamByName("P_NEED_EMIT")->SetAsInteger(NeedEmitents ? 1 : 0);
  ospGetCientEmitentPosBalance->ParamByName("P_TOTALS_ONLY")->SetAsInteger(TotalsOnly ? 1 : 0);
}

void TEXLClientEmitentPosBalanceDM::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetCientEmitentPosBalance;
  // Nothing here sorts the rows: within a client they keep the order of the cursor, so the
  // procedure decides whether rows of one issuer and outlet stand together.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    // The issuer's number from the cursor serves as EMITENT_ID, the key on which group 2 breaks.
    DS->FieldByName("EMITENT_ID")->SetAsInteger(static_cast<int>(Num(cursor, "EMITENT_NUM")));
    DS->FieldByName("EMITENT_NAME")->SetAsString(Text(cursor, "EMITENT_NAME"));
    DS->FieldByName("POS_NAME")->SetAsString(Text(cursor, "POS_NAME"));
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("OPERATION_NAME")->SetAsString(Text(cursor, "OPERATION_NAME"));
    // The names cross over here: the cursor's AMOUNT is the quantity, and its SUMPRICE goes into
    // the DS field AMOUNT. Copying by equal names would put the quantity into the money column.
    DS->FieldByName("QUANTITY")->SetAsFloat(Num(cursor, "AMOUNT"));
    // The price is passed on as a raw value, without the conversion to a number that the quantity
    // and the sum go through.
    DS->FieldByName("PRICE")->SetValue(cursor->FieldByName("PRICE")->Value());
    DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "SUMPRICE"));
    DS->Post();
  }
}

// --- report 26 ----------------------------------------------------------------------------------------------

TEXLAmount_TrnCount::TEXLAmount_TrnCount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SP_TrnCount = NewProc(this, "SP_TrnCount", "BALANCEPACK.GET_CLIENT_TRNCOUNT");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "WHO", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "TRN_COUNT", ftFloat);
  ExlRep = NewReport(this, "ExlRep");
  // A flat list with no groups: row 10 is the line for a DS row, between the title and the
  // summary.
  ExlRep->Bands().Add(xlrbtTitle, "A1:G7");
  ExlRep->Bands().Add(xlrbtMasterData, "A10:G10");
  ExlRep->Bands().Add(xlrbtSummary, "A12:G20");
}

void TEXLAmount_TrnCount::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountTrnCount");
}

void TEXLAmount_TrnCount::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 9});
}

void TEXLAmount_TrnCount::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = SP_TrnCount;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    // WHO comes from the third of the item's keys and not from the cursor, so the items given to
    // this report must carry at least three.
    DS->FieldByName("WHO")->SetValue(Item->Keys[2]);
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("TRN_COUNT")->SetAsFloat(Num(cursor, "TRN_COUNT"));
    DS->Post();
  }
}

// --- report 60 ----------------------------------------------------------------------------------------------

TdmEXLClientServicesTrn::TdmEXLClientServicesTrn(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // This routine lives in CLIENTS_PACK, while the other three reports call BALANCEPACK.
  ospGET_CLIENT_SERVICES = NewProc(this, "ospGET_CLIENT_SERVICES", "CLIENTS_PACK.GET_CLIENT_SERVICES");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "ID_SERVICE", ftInteger);
  AddField(this, DS, "SERVICE", ftString, 30);
  AddField(this, DS, "AMOUNT", ftFloat);
  AddField(this, DS, "SUMPRICE", ftFloat);
  ExlRep = NewReport(this, "ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:G7");
  // The detail band reaches column H, one further than the title and summary, to carry the value
  // used for currency formatting.
  ExlRep->Bands().Add(xlrbtMasterData, "A9:H9");
  ExlRep->Bands().Add(xlrbtSummary, "A11:G21");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("F9", "", 3); };
  // A cell can arrive without a band, so b is tested before its type is read. In a detail row the
  // value in column 8, H, sets the format of column E alone, which is why E is given as both first
  // and last column.
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (c == 8 && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "E", "E", v);
  };
  // The helper column has done its work once the rows are built, and is emptied so that it does
  // not show in the report.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "H"); };
}

void TdmEXLClientServicesTrn::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("ClientServicesTrn");
}

void TdmEXLClientServicesTrn::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TdmEXLClientServicesTrn::Prepare() {
  // Bit 0 is added to whatever the set already holds, and the text for position 3 is given before
  // the base Prepare. Reports 18 and 25 set their texts after it.
  SummarySet.set(0);
  SetSummaryDataInfo(TranslateAplText(rrstr_cd_smb_FieldNumberOfClients), 3);
  TEXLBaseAmountRep::Prepare();
}

void TdmEXLClientServicesTrn::ProcessItemData(TDBItem* Item) {
  // The ID has its own field in DS, so the name is stored without the bracketed part. It is the
  // same for all rows of the client and is worked out once.
  const std::string name = ClientNameOfCaption(Item->GetCaption());
  TDataSet* cursor = ospGET_CLIENT_SERVICES;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(name);
    // The service ID has a different name in the cursor, ID_USLUGI.
    DS->FieldByName("ID_SERVICE")->SetAsInteger(static_cast<int>(Num(cursor, "ID_USLUGI")));
    DS->FieldByName("SERVICE")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
    DS->FieldByName("SUMPRICE")->SetAsFloat(Num(cursor, "SUMPRICE"));
    DS->Post();
  }
}

// --- report 25 ----------------------------------------------------------------------------------------------

TEXLAmountFixedPrice::TEXLAmountFixedPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientCardSummary = NewProc(this, "ospClientCardSummary", "BALANCEPACK.GET_TRANSACTION_FIX_PRICE");
  AddField(this, DS, "CLIENT_ID", ftFloat);
  AddField(this, DS, "CLIENT_NAME", ftString, 200);
  // The fields marked as required must have a value when the row is posted. ProcessItemData takes
  // them all straight from the cursor, so the procedure has to return them filled.
  AddField(this, DS, "SERVICE_ID", ftFloat)->Required = true;
  AddField(this, DS, "SERVICE_NAME", ftString, 40)->Required = true;
  AddField(this, DS, "SERVICE_MEASUREMENT", ftString, 10)->Required = true;
  // The key of group 3 is a string, unlike the numeric client and service keys.
  AddField(this, DS, "TRN_PRICE_ID", ftString, 100);
  AddField(this, DS, "TRN_PRICE", ftFloat)->Required = true;
  AddField(this, DS, "FP_CREATE_DATE", ftDateTime);
  AddField(this, DS, "TRN_DATE", ftDateTime)->Required = true;
  AddField(this, DS, "OPERATION_NUN", ftFloat)->Required = true;
  AddField(this, DS, "OPERATION_NAME", ftString, 4000);
  AddField(this, DS, "TRN_AMOUNT", ftFloat);
  AddField(this, DS, "TRN_SUMM", ftFloat);
  AddField(this, DS, "TERMINAL_PRICE", ftFloat);
  AddField(this, DS, "TERMINAL_SUMPRICE", ftFloat);
  exlrptMain = NewReport(this, "exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M8");
  auto group = [this](int Number, const char* Header, const char* Key, int FooterNumber, const char* Footer) {
    TEXLReportBand& h = exlrptMain->Bands().Add(xlrbtGroupHeader, Header, Number);
    h.KeyField = Key;
    h.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, Footer, FooterNumber));
  };
  // Numbered as in report 18: headers inwards, footers outwards. Here the three footers stand
  // directly below the detail row, in rows 14 to 16.
  group(1, "A9:M10", "CLIENT_ID", 3, "A16:M16");
  group(2, "A11:M11", "SERVICE_ID", 2, "A15:M15");
  group(3, "A12:M12", "TRN_PRICE_ID", 1, "A14:M14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:M13");
  exlrptMain->Bands().Add(xlrbtSummary, "A17:M28");
  // The ranges from row 13 to row 16 take in the detail row and the three footers at once. D12:E12
  // belongs to the header of the price group.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("D12:E12;I13", "", 2);
    SetNumberFormat("J13:J16", "", 1);
    SetNumberFormat("K13:L16", "", 3);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& Sheet, int, int) {
    if (ShowTerminalPrice) return;
    for (const char* column : {"I", "J"}) Sheet.Range(std::string(column) + ":" + column).EntireColumn().Delete(xlShiftToLeft);
  };
  DoAutoFitColumn = true;
  AutoFitColumn = "H";
}

void TEXLAmountFixedPrice::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("AmountFixedPrice");
}

void TEXLAmountFixedPrice::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 10, 11});
}

void TEXLAmountFixedPrice::Prepare() {
  // The set is emptied before the base Prepare, and the four summary texts are supplied after it.
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo("", 1);
  SetSummaryDataInfo(TranslateAplText(rrstrSymbols), 2);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 3);
  SetSummaryDataInfo(TranslateAplText(rrstr_cd_fmtStartPeriod), 4);
}

void TEXLAmountFixedPrice::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // Only the service list flag goes to the procedure. ShowTerminalPrice does not, so the terminal
  // prices are fetched and stored in DS whatever its value; it affects the sheet alone.
  ospClientCardSummary->ParamByName("P_NEED_SRV_LIST")->SetAsInteger(NeedServiceList ? 1 : 0);
}

void TEXLAmountFixedPrice::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospClientCardSummary;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    // The client ID stays a floating-point number here, matching its ftFloat field, where report
    // 18 cuts it to an integer.
    DS->FieldByName("CLIENT_ID")->SetAsFloat(Item->GetID());
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    // These twelve columns have the same name in the cursor and in DS and are copied as raw
    // values. A further column of that kind needs a field in the constructor and its name in this
    // list.
    for (const char* name : {"SERVICE_ID", "SERVICE_NAME", "SERVICE_MEASUREMENT", "TRN_PRICE_ID", "TRN_PRICE",
                             "FP_CREATE_DATE", "TRN_DATE", "OPERATION_NAME", "TRN_AMOUNT", "TRN_SUMM",
                             "TERMINAL_PRICE", "TERMINAL_SUMPRICE"})
      DS->FieldByName(name)->SetValue(cursor->FieldByName(name)->Value());
    // Copied apart from the list because the names differ by one letter: OPERATION_NUN in DS,
    // OPERATION_NUM in the cursor.
    DS->FieldByName("OPERATION_NUN")->SetValue(cursor->FieldByName("OPERATION_NUM")->Value());
    DS->Post();
  }
}
