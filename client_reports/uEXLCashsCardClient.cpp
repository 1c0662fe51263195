/*
 * Copies each client's rows from GET_CARD_INFO into DS, adding the contract text and, on request,
 * a state looked up per row. Prepare drops the client footer before the inherited Prepare when
 * totals are not wanted. During the build the client header comes from one of two template ranges,
 * and the value in column L steers the number formats of its own row. After the build L is emptied
 * and the limit columns may be removed, so L must keep its values until the last cell is
 * formatted.
 */
#include "uEXLCashsCardClient.h"

#include "Excel.h"
#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
constexpr int ColL = 12;  // the currency column
}

TEXLCashsCardClient::TEXLCashsCardClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_LAST_STATE = new TOraStoredProc(this);
  ospGET_CARD_LAST_STATE->SetName("ospGET_CARD_LAST_STATE");
  ospGET_CARD_LAST_STATE->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARD_LAST_STATE");
  SPClient_Cards_Info = new TOraStoredProc(this);
  SPClient_Cards_Info->SetName("SPClient_Cards_Info");
  SPClient_Cards_Info->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARD_INFO");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "Client_Name", ftString, 120);
  AddField(this, DS, "CLIENT_CONTRACT", ftString, 255);
  AddField(this, DS, "Graf_num", ftString, 20);
  AddField(this, DS, "Owner", ftString, 120);
  AddField(this, DS, "STATE", ftString, 50);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "CURRENCY", ftString, 40);
  AddField(this, DS, "SCHEME", ftString, 20);
  AddField(this, DS, "BALANCE", ftFloat);
  AddField(this, DS, "DAY_LIMIT", ftString, 20);
  AddField(this, DS, "TYPE_LIMIT", ftString, 20);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:K7");
  // The footer range runs to L while the header stops at K, because the totals line needs the
  // currency value for its format too.
  AddGroup(ExlRep, 1, "A10:K11", "ID_CLIENT", "A17:L17");
  AddGroup(ExlRep, 2, "A13:K13", "Graf_num");
  ExlRep->Bands().Add(xlrbtMasterData, "A15:L15");
  ExlRep->Bands().Add(xlrbtSummary, "A18:K28");
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    ExlRepFormatCell(b, v, s, c, r);
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
}

void TEXLCashsCardClient::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountCashsCardClient");
}

void TEXLCashsCardClient::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 10, 12});
}

void TEXLCashsCardClient::Prepare() {
  if (!ShowClientTotals) DeleteBand("GroupFooter1 - GH1");
  TEXLBaseAmountRep::Prepare();
}

void TEXLCashsCardClient::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = SPClient_Cards_Info;
  // Read once before the loop, since the same contract text goes into all rows of the client.
  const std::string contract = ContractText(VarToStr(Item->Keys.GetElement(5)));
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    std::string state;
    // One extra call per cursor row: a card with three purses is asked about three times by its
    // GRAF_NUM. With the option off nothing is called and STATE is empty.
    if (ShowCardState) {
      ospGET_CARD_LAST_STATE->PrepareSQL();
      ospGET_CARD_LAST_STATE->ParamByName("P_GRAF_NUM")->SetAsString(Text(cursor, "GRAF_NUM"));
      ospGET_CARD_LAST_STATE->ExecProc();
      state = ospGET_CARD_LAST_STATE->ParamByName("RESULT")->AsString();
    }
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("Client_Name")->SetAsString(Item->GetCaption());
    DS->FieldByName("CLIENT_CONTRACT")->SetAsString(contract);
    DS->FieldByName("Graf_num")->SetAsString(Text(cursor, "GRAF_NUM"));
    DS->FieldByName("Owner")->SetAsString(Text(cursor, "OWNER"));
    DS->FieldByName("STATE")->SetAsString(state);
    DS->FieldByName("ID_CURRENCY")->SetAsInteger(static_cast<int>(Num(cursor, "ID_CURRENCY")));
    DS->FieldByName("CURRENCY")->SetAsString(Text(cursor, "CURRENCY"));
    DS->FieldByName("SCHEME")->SetAsString(Text(cursor, "SCHEME"));
    DS->FieldByName("BALANCE")->SetAsFloat(Num(cursor, "BALANCE"));
    DS->FieldByName("DAY_LIMIT")->SetAsString(DayLimitText(cursor));
    DS->FieldByName("TYPE_LIMIT")->SetAsString(Text(cursor, "TYPE_LIMIT"));
    DS->Post();
  }
}

void TEXLCashsCardClient::ExlRepBeforeBuild(TEXLReport*) {
  // The template holds two versions of the client header, each two lines high, and the range set
  // here decides which one is built. If the band is not found, nothing changes.
  if (TEXLReportBand* header = ExlRep->Bands().Find("GroupHeader1")) header->SetRange(ShowContract ? "A10:K11" : "A8:K9");
}

void TEXLCashsCardClient::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                           int Row) {
  if (Col != ColL || !Band) return;
  if (Band->BandType() == xlrbtMasterData) FormatByCurrency(*this, Sheet, Row, "H", "I", Value);
  else if (Band->BandType() == xlrbtGroupFooter) FormatByCurrency(*this, Sheet, Row, "H", "H", Value);
}

void TEXLCashsCardClient::ExlRepAfterBuild(TWorksheet& Sheet) {
  ClearColumn(Sheet, "L");
  if (!ShowLimit) Sheet.Range("I:J").Delete(xlShiftToLeft);
}
