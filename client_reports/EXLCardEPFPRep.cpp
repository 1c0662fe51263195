/*
 * Lists card transactions by client, card and purse service, with balances in the purse and client
 * footers. CountItem loads one client at a time: its transactions into DS, one balance per purse
 * into DS_OneCardItog, and totals per service into DS_AllCardItog. During the build the cell
 * handlers look these totals up for the footers, leave a service id in column O for choosing
 * number formats, and mark unused footer rows to be hidden. The sort order of the data sets
 * changes between loading and building, so Prepare has to reset it for each run.
 */
#include "EXLCardEPFPRep.h"

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Compared with the DisplayName of the bands. The digits match group levels 3 and 1 in the
// constructor, so a change of levels has to be made here too.
const char* const PurseFooterName = "GroupFooter3 - GH3";
const char* const ClientFooterName = "GroupFooter1 - GH1";
constexpr int ColA = 1, ColF = 6, ColG = 7, ColI = 9, ColK = 11, ColL = 12, ColM = 13, ColO = 15;
constexpr int PurseValuesRow = 18;                             // P1, P2, P3 in G, I, K
// Each slot takes three rows: slot 0 has its name in row 22 and its figures in row 23, slot 2 in
// rows 28 and 29.
constexpr int FirstSlotRow = 22, SlotRows = 3;                 // slot j: its name in F of 22 + 3j
constexpr int LastFooterRow = 69;                              // unused slots are emptied and hidden up to here
// Entry n belongs to field P(n + 1), so the order matters.
constexpr int SlotColumns[] = {ColG, ColI, ColK, ColL, ColM};  // P1 to P5 in the row after the name
}  // namespace

TEXLCardEPFP::TEXLCardEPFP(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* Name, const char* Routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(Name);
    p->SetStoredProcName(Routine);
    return p;
  };
  ospGET_CARD_TRN_EPFP = proc("ospGET_CARD_TRN_EPFP", "OWNER.CARD_BALANCE_PACK.GET_CARD_TRN_EPFP");
  ospGET_CARDBALANCE_EPFP = proc("ospGET_CARDBALANCE_EPFP", "OWNER.CARD_BALANCE_PACK.GET_CARDBALANCE_EPFP");
  ospGET_CLIENTBALANCE_FULL = proc("ospGET_CLIENTBALANCE_FULL", "OWNER.BALANCEPACK.GET_CLIENTBALANCE_FULL");

  AddField(this, DS, "OrdClient", ftInteger);
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "ID_CARD", ftInteger);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "ID_SCHEME", ftInteger);
  AddField(this, DS, "DATEOF", ftDateTime);
  // The card's number: the centre's numbers have sixteen digits.
  AddField(this, DS, "GRAF_NUM", ftString, 20);
  AddField(this, DS, "OWNER", ftString, 255);
  AddField(this, DS, "POS_FULL_NAME", ftString, 120);
  AddField(this, DS, "ID_OPERATION", ftInteger);
  AddField(this, DS, "OPERATION", ftString, 40);
  AddField(this, DS, "SCHEME", ftString, 10);
  AddField(this, DS, "CURRENCY", ftString, 40);
  AddField(this, DS, "ID_SERVICE", ftInteger);
  AddField(this, DS, "SERVICE", ftString, 40);
  for (const char* name : {"AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"})
    AddField(this, DS, name, ftFloat);
  AddField(this, DS, "GroupOperation", ftInteger);

  // One record per purse, that is per card, service and scheme: P1 incoming, P2 outgoing and P3
  // the balance.
  DS_OneCardItog = new TClientDataSet(this);
  DS_OneCardItog->SetName("DS_OneCardItog");
  AddField(this, DS_OneCardItog, "ID_CLIENT", ftInteger);
  AddField(this, DS_OneCardItog, "Graf_Num", ftString, 20);
  AddField(this, DS_OneCardItog, "ID_Currency", ftInteger);
  AddField(this, DS_OneCardItog, "Currency", ftString, 40);
  AddField(this, DS_OneCardItog, "Scheme", ftString, 10);
  AddField(this, DS_OneCardItog, "ID_Scheme", ftInteger);
  for (const char* name : {"P1", "P2", "P3"}) AddField(this, DS_OneCardItog, name, ftFloat);
  // One record per client and service: P1 to P3 summed over the purses, P4 the account balance, P5
  // the sum of P3 and P4.
  DS_AllCardItog = new TClientDataSet(this);
  DS_AllCardItog->SetName("DS_AllCardItog");
  AddField(this, DS_AllCardItog, "ID_CLIENT", ftInteger);
  AddField(this, DS_AllCardItog, "ID_Currency", ftInteger);
  AddField(this, DS_AllCardItog, "Currency", ftString, 40);
  for (const char* name : {"P1", "P2", "P3", "P4", "P5"}) AddField(this, DS_AllCardItog, name, ftFloat);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:N7");
  AddGroup(ExlRep, 1, "A8:N9", "ID_CLIENT", "A20:O68");
  AddGroup(ExlRep, 2, "A11:N11", "ID_CARD");
  // Purse groups have a footer of their own, while the card groups of level 2 have none.
  AddGroup(ExlRep, 3, "A13:N13", "ID_CURRENCY", "A17:O19");
  ExlRep->Bands().Add(xlrbtMasterData, "A15:O15");
  ExlRep->Bands().Add(xlrbtSummary, "A69:N80");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
  ExlRep->OnSetCellValue = [this](TEXLReportBand* b, int t, int r, int c, Variant& v) {
    ExlRepSetCellValue(b, t, r, c, v);
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
  // Column O carries service ids only to choose number formats, so it is emptied once the sheet is
  // built.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "O"); };
  AutoFitColumn = "H";
  DoAutoFitColumn = true;
  FRowMarks.assign(MarkedRows, false);
}

void TEXLCardEPFP::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
}

void TEXLCardEPFP::FreeData() {
  // The marks are indexed by sheet row; Prepare sizes them again for the next run.
  FRowMarks.clear();
  TEXLBaseAmountRep::FreeData();
}

void TEXLCardEPFP::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 10, 11, 12, 13});
}

void TEXLCardEPFP::Prepare() {
  SummarySet.set(0);
  ExlRep->SetTemplSheet("EPFP");
  for (TClientDataSet* set : {DS_OneCardItog, DS_AllCardItog}) {
    set->Close();
    // A finished build leaves its own sort orders behind, so they are dropped before the sets are
    // recreated empty.
    set->SetIndexFieldNames("");
    set->CreateDataSet();
  }
  // CountItem adds up runs of neighbouring records, which needs each client's purses sorted by
  // service.
  DS_OneCardItog->SetIndexFieldNames("ID_CLIENT;ID_Currency");
  FRowMarks.assign(MarkedRows, false);
  ClientOrdinal = 0;
  // Without an index DS keeps the order of appending, and CountItem finds a client's first record
  // by its position.
  DS->SetIndexFieldNames("");
  TEXLBaseAmountRep::Prepare();
}

// Runs its own queries and does not call the base method. Loads lines, then purse balances, then
// client totals, each step reading what the one before it stored.
void TEXLCardEPFP::CountItem(TDBItem* Item) {
  ++ClientOrdinal;
  // With MARK at 0 the outgoing amount changes its sign.
  const bool reverseOut = PARAM_PACK->VariableByName("MARK").AsInteger() == 0;
  const int client = static_cast<int>(Item->GetID());

  // The transactions, in the cursor's order.
  TOraStoredProc* trn = ospGET_CARD_TRN_EPFP;
  trn->Close();
  trn->ParamByName("PID_CLIENT")->SetAsFloat(client);
  trn->ParamByName("PWHO")->SetAsFloat(Who);
  trn->ParamByName("PDATESTART")->SetAsDateTime(BeginDate);
  trn->ParamByName("PDATEEND")->SetAsDateTime(EndDate);
  trn->Open();
  // The SCHEME column may be missing from the cursor; the field then stays empty.
  const bool hasScheme = trn->FindField("SCHEME") != nullptr;
  // Position of this client's first line, counted from 1. With 40 records present it is 41, and
  // MoveBy(40) below lands there, or at the end if the client has no lines.
  const int firstRecord = DS->RecordCount() + 1;
  for (trn->First(); !trn->Eof(); trn->Next()) {
    DS->Append();
    DS->FieldByName("OrdClient")->SetAsInteger(ClientOrdinal);
    DS->FieldByName("ID_CLIENT")->SetAsInteger(client);
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    for (const char* name : {"ID_CARD", "ID_CURRENCY", "ID_SCHEME", "ID_OPERATION", "ID_SERVICE"})
      DS->FieldByName(name)->SetAsInteger(static_cast<int>(Num(trn, name)));
    DS->FieldByName("DATEOF")->SetValue(trn->FieldByName("DATEOF")->Value());
    for (const char* name : {"GRAF_NUM", "OWNER", "POS_FULL_NAME", "OPERATION", "CURRENCY", "SERVICE"})
      DS->FieldByName(name)->SetAsString(Text(trn, name));
    DS->FieldByName("SCHEME")->SetAsString(hasScheme ? Text(trn, "SCHEME") : std::string());
    for (const char* name : {"AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"})
      DS->FieldByName(name)->SetAsFloat(Num(trn, name));
    DS->FieldByName("GroupOperation")->SetAsInteger(GroupOperation(static_cast<int>(Num(trn, "ID_OPERATION"))));
    DS->Post();
  }
  trn->Close();

  // One balance per purse (card, purse service, scheme) met, in the order appended.
  std::string previousCard, previousCurrency;
  int previousScheme = -1;
  DS->SetIndexFieldNames("");
  DS->First();
  if (firstRecord > 1) DS->MoveBy(firstRecord - 1);
  for (; !DS->Eof() && DS->FieldByName("ID_CLIENT")->AsInteger() == client; DS->Next()) {
    const std::string card = DS->FieldByName("GRAF_NUM")->AsString(),
                      currency = DS->FieldByName("CURRENCY")->AsString();
    const int scheme = DS->FieldByName("ID_SCHEME")->AsInteger();
    // Only the previous line is compared, so the cursor must deliver the lines of a purse
    // together: purses A, A, B lead to two calls.
    if (card == previousCard && currency == previousCurrency && scheme == previousScheme) continue;
    TOraStoredProc* p = ospGET_CARDBALANCE_EPFP;
    p->ParamByName("PSERVICE")->SetAsFloat(DS->FieldByName("ID_CURRENCY")->AsInteger());
    p->ParamByName("PID_CARD")->SetAsFloat(DS->FieldByName("ID_CARD")->AsInteger());
    p->ParamByName("PID_CLIENT")->SetAsFloat(client);
    p->ParamByName("PWHO")->SetAsFloat(Who);
    p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    p->ParamByName("PSCHEME")->SetAsFloat(4);
    p->ExecProc();
    const double out = p->ParamByName("P_OUT")->AsFloat();
    // The values follow the field order of DS_OneCardItog. Subtracting from 0.0 keeps a zero
    // amount at 0, where a plain minus would give negative zero.
    DS_OneCardItog->AppendRecord({Variant(client), Variant(card), Variant(DS->FieldByName("ID_CURRENCY")->AsInteger()),
                                  Variant(currency), Variant(DS->FieldByName("SCHEME")->AsString()), Variant(scheme),
                                  Variant(p->ParamByName("P_IN")->AsFloat()), Variant(reverseOut ? 0.0 - out : out),
                                  Variant(p->ParamByName("P_SALDO")->AsFloat())});
    previousCard = card;
    previousCurrency = currency;
    previousScheme = scheme;
  }

  // The client's totals per purse service, with its account balance in it.
  if (!DS_OneCardItog->Locate("ID_CLIENT", Variant(client))) return;
  while (!DS_OneCardItog->Eof() && DS_OneCardItog->FieldByName("ID_CLIENT")->AsInteger() == client) {
    const int currency = DS_OneCardItog->FieldByName("ID_Currency")->AsInteger();
    // Taken before the inner loop, which moves on to the next service.
    const std::string name = DS_OneCardItog->FieldByName("Currency")->AsString();
    double sums[3] = {0, 0, 0};
    // Consumes all purses of one service, so the outer loop needs no Next of its own.
    while (!DS_OneCardItog->Eof() && DS_OneCardItog->FieldByName("ID_CLIENT")->AsInteger() == client &&
           DS_OneCardItog->FieldByName("ID_Currency")->AsInteger() == currency) {
      for (int i = 0; i < 3; ++i) sums[i] += DS_OneCardItog->FieldByName("P" + IntToStr(i + 1))->AsFloat();
      DS_OneCardItog->Next();
    }
    TOraStoredProc* b = ospGET_CLIENTBALANCE_FULL;
    b->ParamByName("PID_CLIENT")->SetAsFloat(client);
    b->ParamByName("PWHO")->SetAsFloat(Who);
    b->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    b->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    b->ParamByName("PSERVICE")->SetAsFloat(currency);
    b->ParamByName("PONLYACCOUNT")->SetAsFloat(1);
    b->ExecProc();
    const double account = b->ParamByName("P6")->AsFloat();
    // Two purses with balances 100 and 50 and an account balance of 30 give P3 = 150, P4 = 30 and
    // P5 = 180.
    DS_AllCardItog->AppendRecord({Variant(client), Variant(currency), Variant(name), Variant(sums[0]), Variant(sums[1]),
                                  Variant(sums[2]), Variant(account), Variant(sums[2] + account)});
  }
}

void TEXLCardEPFP::ExlRepBeforeBuild() {
  SetNumberFormat("K15;G18;I18;K18", "", 1);
  for (int j = 0; j < Slots; ++j) {
    // The figures stand one row below the slot's name: rows 23, 26, 29 and so on.
    const std::string r = IntToStr(FirstSlotRow + 1 + SlotRows * j);
    SetNumberFormat("G" + r + ";I" + r + ";K" + r + ":M" + r, "", 1);
  }
  // Replaces the order of appending, which is no longer needed, by one that keeps the lines of
  // each client, card and service together for the group bands.
  DS->SetIndexFieldNames("ID_CLIENT;GRAF_NUM;ID_CURRENCY;ID_SCHEME");
  DS->First();
  // The client footer reads the client's purse services: they follow one
  // another by client, each client's in the order they were added.
  DS_AllCardItog->SetIndexFieldNames("ID_CLIENT");
}

// The current record of DS tells which purse the footer is for. When no record with scheme 1 is
// found, the cell keeps the value it came with.
void TEXLCardEPFP::PurseFooterValue(int TemplateRow, int Col, Variant& Value) {
  if (TemplateRow != PurseValuesRow || (Col != ColG && Col != ColI && Col != ColK)) return;
  // Takes the place of the order CountItem relies on; Prepare puts that one back.
  DS_OneCardItog->SetIndexFieldNames("ID_CLIENT;Graf_Num;ID_Scheme;ID_Currency");
  const bool found = DS_OneCardItog->Locate("Graf_Num;ID_Scheme;ID_Currency",
                                            VarArrayOf({Variant(DS->FieldByName("GRAF_NUM")->AsString()), Variant(1),
                                                        Variant(DS->FieldByName("ID_CURRENCY")->AsInteger())}));
  if (found) Value = Variant(DS_OneCardItog->FieldByName(Col == ColG ? "P1" : Col == ColI ? "P2" : "P3")->AsFloat());
}

// Called for each cell, and each time walks through all services of the client to find the one
// whose slot covers the cell. The walk also yields the count that tells where the unused rows
// begin.
void TEXLCardEPFP::ClientFooterValue(int TemplateRow, int Row, int Col, Variant& Value) {
  const int client = DS->FieldByName("ID_CLIENT")->AsInteger();
  int count = 0;
  for (bool found = DS_AllCardItog->Locate("ID_CLIENT", Variant(client)); found && !DS_AllCardItog->Eof();
       DS_AllCardItog->Next()) {
    if (DS_AllCardItog->FieldByName("ID_CLIENT")->AsInteger() != client) break;
    const int i = count++;
    // Services beyond the last slot share it, so none is lost when there are more services than
    // slots.
    const int k = i < Slots ? i : Slots - 1;
    const int nameRow = FirstSlotRow + SlotRows * k;
    if (TemplateRow == nameRow && Col == ColF) {
      const std::string currency = DS_AllCardItog->FieldByName("Currency")->AsString();
      // The last slot collects names, each followed by a bar: services X and Y there read "X | Y |
      // " after whatever text the cell had.
      Value = i < Slots - 1 ? Variant(currency) : Variant(VarToStr(Value) + currency + " | ");
    }
    if (TemplateRow == nameRow + 1) {
      for (int n = 0; n < 5; ++n) {
        if (Col != SlotColumns[n]) continue;
        const double v = DS_AllCardItog->FieldByName("P" + IntToStr(n + 1))->AsFloat();
        // In the last slot the figures are added up, an empty cell counting as zero.
        Value = i < Slots - 1 ? Variant(v) : Variant((Value.IsEmptyOrNull() ? 0.0 : Value.AsDouble()) + v);
      }
      // The slot's own service chooses the number format of its figures.
      if (Col == ColO) Value = Variant(DS_AllCardItog->FieldByName("ID_Currency")->AsInteger());
    }
  }
  // With two services used, rows 28 to 69 are emptied. A row is marked once, at column A, for
  // ExlRepFormatCell to hide; rows outside the mark array are left unmarked.
  if (TemplateRow >= FirstSlotRow + SlotRows * count && TemplateRow <= LastFooterRow) {
    Value = Variant();
    if (Col == ColA && Row >= 0 && Row < MarkedRows) FRowMarks[static_cast<size_t>(Row)] = true;
  }
}

// Only the two footers get computed values; other bands keep theirs.
void TEXLCardEPFP::ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int Row, int Col, Variant& Value) {
  if (!Band) return;
  const std::string name = Band->DisplayName();
  if (name == PurseFooterName) PurseFooterValue(TemplateRow, Col, Value);
  if (name == ClientFooterName) ClientFooterValue(TemplateRow, Row, Col, Value);
}

void TEXLCardEPFP::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
  if (!Band) return;
  const std::string name = Band->DisplayName();
  if (Col == ColO) {
    if (Band->BandType() == xlrbtMasterData) FormatByCurrency(*this, Sheet, Row, "K", "K", Value);
    if (name == PurseFooterName || name == ClientFooterName) {
      FormatByCurrency(*this, Sheet, Row, "G", "G", Value);
      FormatByCurrency(*this, Sheet, Row, "I", "I", Value);
      FormatByCurrency(*this, Sheet, Row, "K", "M", Value);
    }
  }
  // Relies on ExlRepSetCellValue having marked the row first. A height of zero hides the row
  // without shifting those below, so the row numbers in the marks stay valid.
  if ((name == PurseFooterName || name == ClientFooterName) && Col == ColA && Row >= 0 && Row < MarkedRows &&
      FRowMarks[static_cast<size_t>(Row)])
    Sheet.Range("A" + IntToStr(Row)).EntireRow().SetRowHeight(0);
}
