/*
 * Copies the rows of GET_CARD_INFO_4 into DS, one for one, and binds DS to a sheet with two nested
 * groups, the client by ID_CLIENT and the card by Graf_num. The constructor sets up fields, bands
 * and build handlers; AfterCreate attaches the data set and the template sheet. SetItemParams sets
 * the history parameter of the procedure whose result ProcessItemData walks. The client's closing
 * balance takes a separate call and travels in REST of every row. Column M carries a helper value
 * through the build and is emptied at its end.
 */
#include "uEXLCardExpenseRep.h"

#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Column M lies one past the other bands, which end at L; only the detail band reaches it, so the
// format handler can read a value there.
constexpr int ColM = 13;
}

TEXLCardExpense::TEXLCardExpense(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientBalance = new TOraStoredProc(this);
  ospClientBalance->SetName("ospClientBalance");
  ospClientBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
  ospGET_CARD_INFO_4 = new TOraStoredProc(this);
  ospGET_CARD_INFO_4->SetName("ospGET_CARD_INFO_4");
  ospGET_CARD_INFO_4->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARD_INFO_4");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "Client_Name", ftString, 120);
  AddField(this, DS, "Graf_num", ftString, 20);
  AddField(this, DS, "Owner", ftString, 120);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "CURRENCY", ftString, 40);
  AddField(this, DS, "SCHEME", ftString, 20);
  AddField(this, DS, "BALANCE", ftFloat);
  AddField(this, DS, "DAY_LIMIT", ftString, 20);
  AddField(this, DS, "TYPE_LIMIT", ftString, 20);
  AddField(this, DS, "SERVED", ftFloat);
  AddField(this, DS, "REST", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  AddGroup(exlrptMain, 1, "A8:L9", "ID_CLIENT");
  AddGroup(exlrptMain, 2, "A11:L11", "Graf_num");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:M13");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:L24");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("J9", "", 2);
    // Both cells belong to the client header band, so clearing them in the template before the
    // build empties them for all clients at once.
    if (!ShowFirstServiceRest) {
      exlrptMain->TemplateSheet().Range("I9").ClearContents();
      exlrptMain->TemplateSheet().Range("J9").ClearContents();
    }
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // The test lets one cell of each detail row through, the one in M, and its value is what the
    // formatting of H and J in that row goes by.
    if (c == ColM && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "H", "J", v);
  };
  // M has to stay filled until the last cell is formatted, hence the clearing after the build.
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "M"); };
}

void TEXLCardExpense::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("CardExpense");
}

void TEXLCardExpense::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 12});
}

void TEXLCardExpense::Prepare() {
  // The set is rebuilt from nothing, so a repeated run again starts with bit 13 alone, ready
  // before the inherited Prepare.
  SummarySet.reset();
  SummarySet.set(13);
  TEXLBaseAmountRep::Prepare();
}

void TEXLCardExpense::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CARD_INFO_4->ParamByName("P_CONSIDER_HISTORY")->SetAsFloat(ConsiderHistory ? 1 : 0);
}

// The client's outgoing balance of the first service at the period's end.
double TEXLCardExpense::ClientRest(TDBItem* Item) {
  ospClientBalance->PrepareSQL();
  ospClientBalance->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
  ospClientBalance->ParamByName("P_WHO")->SetAsFloat(Who);
  ospClientBalance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  ospClientBalance->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  ospClientBalance->ParamByName("P_SERVICE_ID")->SetAsFloat(1);
  ospClientBalance->ParamByName("P_BALANCE_TYPE")->SetAsFloat(1);
  ospClientBalance->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
  ospClientBalance->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
  ospClientBalance->ExecProc();
  return ospClientBalance->ParamByName("P_AMOUNT_ON_END")->AsFloat();
}

void TEXLCardExpense::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CARD_INFO_4;
  double rest = 0;
  bool first = true;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // The balance is fetched at the first row and kept: a client with three purses costs one call
    // and gets the same REST in three rows, one without rows costs none. With the option off REST
    // stays 0.
    if (first && ShowFirstServiceRest) rest = ClientRest(Item);
    first = false;
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("Client_Name")->SetAsString(Item->GetCaption());
    DS->FieldByName("Graf_num")->SetAsString(Text(cursor, "GRAF_NUM"));
    DS->FieldByName("Owner")->SetAsString(Text(cursor, "OWNER"));
    DS->FieldByName("ID_CURRENCY")->SetAsInteger(static_cast<int>(Num(cursor, "ID_CURRENCY")));
    DS->FieldByName("CURRENCY")->SetAsString(Text(cursor, "CURRENCY"));
    DS->FieldByName("SCHEME")->SetAsString(Text(cursor, "SCHEME"));
    DS->FieldByName("BALANCE")->SetAsFloat(Num(cursor, "BALANCE"));
    DS->FieldByName("DAY_LIMIT")->SetAsString(DayLimitText(cursor));
    DS->FieldByName("TYPE_LIMIT")->SetAsString(Text(cursor, "TYPE_LIMIT"));
    DS->FieldByName("SERVED")->SetAsFloat(Num(cursor, "SERVED"));
    DS->FieldByName("REST")->SetAsFloat(rest);
    DS->Post();
  }
}
