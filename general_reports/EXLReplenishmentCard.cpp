/*
 * Lists the top-ups and write-offs of card purses, client by client, and lays them out on an Excel
 * sheet. The constructor builds the data set fields and the bands, SetItemParams binds client and
 * period to the operations procedure, and ProcessItemData walks its rows. When the card or purse
 * changes, it calls ReadPurse, whose four figures stay in member fields and are copied into each
 * row of that purse. During the build column L carries a marker that decides how cells E and G are
 * formatted, and DoAfterBuild empties it.
 */
#include "EXLReplenishmentCard.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColE = 5, ColG = 7, ColL = 12;

}  // namespace

TEXLReplenishmentCardDM::TEXLReplenishmentCardDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetReplenishmentCard = new TOraStoredProc(this);
  ospGetReplenishmentCard->SetName("ospGetReplenishmentCard");
  ospGetReplenishmentCard->SetStoredProcName("OWNER.BALANCEPACK.GET_REPLENISHMENT_CARD");
  ospGetPurseActivities = new TOraStoredProc(this);
  ospGetPurseActivities->SetName("ospGetPurseActivities");
  ospGetPurseActivities->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARDBALANCE");

  // Records are appended by position, after two leading fields for the item keys, so these
  // eighteen fields must keep the order in which ProcessItemData lists its values.
  AddField(DS, "CARD_GRAPH_NUM", ftString, 20)->Required = true;  // text: 16 digits
  AddField(DS, "CARD_HOLDER", ftString, 255);
  AddField(DS, "PURSE_ID", ftFloat)->Required = true;
  AddField(DS, "SERVICE_NAME", ftString, 40)->Required = true;
  AddField(DS, "SERVICE_UNIT", ftString, 10)->Required = true;
  AddField(DS, "SCHEMA_NAME", ftString, 4000);
  AddField(DS, "MARK", ftFloat);
  AddField(DS, "OPERATION_NAME", ftString, 4000);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "AMOUNT", ftFloat)->Required = true;
  for (const char* name : {"PRICE", "SUMPRICE", "Additional", "Discarding", "In_rest", "Out_rest", "AmountAdditional",
                           "AmountDiscarding"})
    AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  // One footer, numbered 1, closes the purse group (header 3).
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:K9", 1).KeyField = "ID";
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:K10", 2).KeyField = "CARD_GRAPH_NUM";
  TEXLReportBand& purse = exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:K11", 3);
  purse.KeyField = "PURSE_ID";  // the purse's key, not its service's name
  purse.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:L17", 1));
  // The band runs to L, one column past the title's K, to take in the marker that the format hook
  // reads.
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:L13");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:K30");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    // These are template addresses: row 13 is the detail line, rows 15 to 17 the purse footer.
    SetNumberFormat("H13", "", 2);
    SetNumberFormat("I13;I15", "", 3);
    SetNumberFormat("I16", "I17", 3);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // The marker cell triggers the formatting of other cells in its row, so all other columns are
    // passed over. A "1" gives kind 3; anything else, empty text included, gives kind 1.
    if (Col != ColL) return;
    const int kind = VarToStr(Value) == "1" ? 3 : 1;
    if (Band->BandType() == xlrbtMasterData) FormatOutputCell(Sheet, Row, ColG, kind);
    // The name is built from footer number 1 and header number 3 as given to the bands above;
    // renumbering either one breaks the match.
    if (Band->DisplayName() == GetGroupFooterNameEx(1, 3)) {
      FormatOutputCell(Sheet, Row, ColE, kind);
      FormatOutputCell(Sheet, Row, ColG, kind);
    }
  };
}

void TEXLReplenishmentCardDM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  // Set after the base call, so that these values stand whatever the base puts there.
  DoAutoFitColumn = true;
  AutoFitColumn = "F";
}

void TEXLReplenishmentCardDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ReplenishmentCard");
}

void TEXLReplenishmentCardDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 9, 10, 11, 12});
}

void TEXLReplenishmentCardDM::Prepare() {
  // Clearing first leaves bit 8 as the one bit set when the base preparation starts, whatever an
  // earlier run left behind.
  SummarySet.reset();
  SummarySet.set(8);
  TEXLBaseComReportDM::Prepare();
}

void TEXLReplenishmentCardDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  OpenModes = TOpenModes{omOpen, omExecute};
  ospGetReplenishmentCard->ParamByName("P_ID_CLIENT")->SetValue(Item->Keys[0]);
  ospGetReplenishmentCard->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  ospGetReplenishmentCard->ParamByName("P_DATE_OF_START")->SetAsDateTime(BeginDate);
  ospGetReplenishmentCard->ParamByName("P_DATE_OF_END")->SetAsDateTime(EndDate);
}

// Uses the same client, client kind and period as the operations query, so that balances and
// operations match. Each call overwrites the previous purse's figures, so it has to run before the
// first row of a purse is appended.
void TEXLReplenishmentCardDM::ReadPurse(TDBItem* Item, const Variant& Card, const Variant& Purse) {
  TOraStoredProc* p = ospGetPurseActivities;
  p->ParamByName("IS_PROCESSING")->SetAsInteger(0);
  p->ParamByName("PID_CARD")->SetValue(Card);
  p->ParamByName("PSERVICE")->SetValue(Purse);
  p->ParamByName("PID_CLIENT")->SetValue(Item->Keys[0]);
  p->ParamByName("PWHO")->SetAsInteger(ClientKind);
  p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  p->ParamByName("PSCHEME")->SetAsInteger(1);
  p->ExecProc();
  FP1 = p->ParamByName("P1")->AsFloat();
  FP2 = p->ParamByName("P2")->AsFloat();
  FP8 = p->ParamByName("P8")->AsFloat();
  FP9 = p->ParamByName("P9")->AsFloat();
}

// Relies on the rows of one card and purse arriving together: purses in the order A, B, A would
// read balances three times and restart the sums at the second A.
void TEXLReplenishmentCardDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = ospGetReplenishmentCard;
  // A client without operations adds no rows, and no balance is read for it.
  if (cursor->IsEmpty()) return;
  Variant card, purse;
  double topUps = 0, writeOffs = 0;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    auto value = [cursor](const char* name) { return cursor->FieldByName(name)->Value(); };
    const double sum = cursor->FieldByName("SUMPRICE")->AsFloat();
    const bool writeOff = cursor->FieldByName("MARK")->AsFloat() < 1;
    const Variant rowCard = value("CARD_ID"), rowPurse = value("PURSE_ID");
    // The card is still empty on the first row, so that row opens a group. The purse is compared
    // too, because one card can have several.
    if (card.IsEmpty() || VarToStr(rowCard) != VarToStr(card) || VarToStr(rowPurse) != VarToStr(purse)) {
      card = rowCard;
      purse = rowPurse;
      ReadPurse(Item, card, purse);
      // The opening row counts itself, and the sign of a write-off is turned. Sums of 100 (mark
      // 1), -30 and -20 (mark 0) give topUps 100, 100, 100 and writeOffs 0, 30, 50.
      topUps = writeOff ? 0 : sum;
      writeOffs = writeOff ? -sum : 0;
    } else if (writeOff) {
      writeOffs -= sum;
    } else {
      topUps += sum;
    }
    // The running sums already include this row, so the last row of a purse holds its totals.
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], value("CARD_GRAPH_NUM"), value("CARD_HOLDER"), rowPurse,
                      value("SERVICE_NAME"), value("SERVICE_UNIT"), value("SCHEMA_NAME"), value("MARK"),
                      value("OPERATION_NAME"), value("DATEOF"), value("AMOUNT"), value("PRICE"), sum, FP1, -FP2, FP8,
                      FP9, topUps, writeOffs});
  }
}

void TEXLReplenishmentCardDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Emptying the column instead of deleting it keeps every other column in place.
  Sheet.Range("L:L").ClearContents();
}
