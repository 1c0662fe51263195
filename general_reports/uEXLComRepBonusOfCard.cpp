/*
 * Lists each client's services with quantity and bonus, grouped by client and, if wanted, by
 * outlet. The constructor sets up fields, nested groups and cell formatting; ProcessItemData
 * copies the cursor rows into DS. Column H carries a value that steers the number format of each
 * row and is emptied once the sheet is built. SetGroupByPOS acts on both the query parameter and
 * the bands.
 */
#include "uEXLComRepBonusOfCard.h"

#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColE = 5, ColF = 6, ColH = 8;

}  // namespace

TdmEXLComRepBonusOfCard::TdmEXLComRepBonusOfCard(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_BONUS_OF_CLIENT_ON_POS = new TOraStoredProc(this);
  ospGET_BONUS_OF_CLIENT_ON_POS->SetName("ospGET_BONUS_OF_CLIENT_ON_POS");
  ospGET_BONUS_OF_CLIENT_ON_POS->SetStoredProcName("OWNER.BALANCEPACK.GET_BONUS_OF_CLIENT_ON_POS");

  // The base's name field is renamed and resized because ProcessItemData stores the id in it too,
  // as in "[12] Name". AppendRecord there fills by position, so the fields added below must keep
  // their order.
  TField* name = DS->FieldByName("Name");
  name->SetFieldName("NAME");
  name->SetSize(120);
  AddField(DS, "POS_ID", ftFloat);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "SERVICE_ID", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "QUANTITY_SERVICE", ftFloat);
  AddField(DS, "QUANTITY_BONUS", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G5");
  // The groups are nested: the outlet's header and footer, rows 7 and 9, lie inside the client's,
  // rows 6 and 10, around the detail row 8.
  AddGroup(1, "A6:G6", "ID", "A10:H10");
  AddGroup(2, "A7:G7", "POS_ID", "A9:H9");
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:H8");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:H21");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("E8", "F11", 3); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    const std::string name = Band->DisplayName();
    const bool counted = Band->BandType() == xlrbtMasterData || Band->BandType() == xlrbtSummary ||
                         name == GetGroupFooterName(1) || name == GetGroupFooterName(2);
    // Column H triggers the work for its whole row: its value is at hand here, and E and F of that
    // row are formatted by it. Text "1" selects kind 3, anything else kind 1. Other bands and
    // columns are left alone.
    if (!counted || Col != ColH) return;
    const int kind = VarToStr(Value) == "1" ? 3 : 1;
    for (int c = ColE; c <= ColF; ++c) FormatOutputCell(Sheet, Row, c, kind);
  };
}

void TdmEXLComRepBonusOfCard::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("BonusOfClientOnPOS");
}

void TdmEXLComRepBonusOfCard::SetGroupByPOS(bool Value) {
  GroupByPOS = Value;
  // The change goes one way: a later call with true sets the flag but does not bring the group
  // back. Looking for the band first lets false be passed twice.
  if (!Value && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
}

void TdmEXLComRepBonusOfCard::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 12});
}

void TdmEXLComRepBonusOfCard::PrepareData() {
  SummarySet.set(12);
  TEXLBaseComReportDM::PrepareData();
}

void TdmEXLComRepBonusOfCard::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // The query is told the level of detail, so that its rows match the groups left in the report.
  ospGET_BONUS_OF_CLIENT_ON_POS->ParamByName("P_POSDETAIL")->SetAsInteger(GroupByPOS ? 1 : 0);
}

void TdmEXLComRepBonusOfCard::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = ospGET_BONUS_OF_CLIENT_ON_POS;
  for (cursor->First(); !cursor->Eof(); cursor->Next())
    DS->AppendRecord({Item->Keys[0], "[" + VarToStr(Item->Keys[0]) + "] " + VarToStr(Item->Keys[1]),
                      cursor->FieldByName("POS_ID")->Value(), cursor->FieldByName("POS_NAME")->Value(),
                      cursor->FieldByName("SERVICE_ID")->Value(), cursor->FieldByName("SERVICE_NAME")->Value(),
                      cursor->FieldByName("QUANTITY_SERVICE")->Value(), cursor->FieldByName("QUANTITY_BONUS")->Value()});
}

void TdmEXLComRepBonusOfCard::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // H can be emptied only now, since the formatting during the build reads it.
  Sheet.Range("H:H").ClearContents();
}
