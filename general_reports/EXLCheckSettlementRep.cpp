/*
 * Builds the settlement check from one cursor per client and a list of active services.
 * SetItemParams prepares the cursor for a client, and ProcessItemData copies its rows into DS,
 * which the template's group and detail bands read. BeforeFillFields counts the services and
 * stores their names, and that count must be known before exlrptMainBeforeBuild, which cuts the
 * column pairs with no service out of the template.
 */
#include "EXLCheckSettlementRep.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uEXLInt.h"

namespace {

constexpr int ServiceSlots = 10;
constexpr int FirstServiceColumn = 4;  // D: service 1's quantity
// Ten pairs from column 4 end at 4 + 2 * 10 - 1 = 23, so this must change together with
// ServiceSlots.
constexpr int LastServiceColumn = 23;  // W: service 10's sum

}  // namespace

TEXLCheckSettlement::TEXLCheckSettlement(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CHECK_SETTLEMENT = new TOraStoredProc(this);
  ospGET_CHECK_SETTLEMENT->SetName("ospGET_CHECK_SETTLEMENT");
  ospGET_CHECK_SETTLEMENT->SetStoredProcName("OWNER.BALANCEPACK.GET_CHECK_SETTLEMENT");
  ospGET_ACTIVE_SERVICES = new TOraStoredProc(this);
  ospGET_ACTIVE_SERVICES->SetName("ospGET_ACTIVE_SERVICES");
  ospGET_ACTIVE_SERVICES->SetStoredProcName("OWNER.PARAM_PACK.GET_ACTIVE_SERVICES");

  AddField(DS, "ID_TYPE", ftInteger);
  AddField(DS, "NAME_TYPE", ftString, 20);
  AddField(DS, "DATEOF", ftDateTime);
  // The ten quantities come before the ten sums; ProcessItemData fills the row by position in this
  // same order.
  for (const char* prefix : {"AMOUNT_", "SUMPRICE_"})
    for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, prefix + IntToStr(n), ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Y8");
  AddGroup(1, "A9:Y11", "ID", "A16:Y16");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A12:Y12", 2).KeyField = "ID_TYPE";
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:Y14");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:Y30");
  for (const char* prefix : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
    for (int n = 1; n <= ServiceSlots; ++n) exlrptMain->Dictionary().Add(prefix + IntToStr(n));
  exlrptMain->Dictionary().Add("CaptionItog");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
}

void TEXLCheckSettlement::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("CheckSettlement");
}

void TEXLCheckSettlement::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

void TEXLCheckSettlement::PrepareData() {
  SummarySet.set(0);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLCheckSettlement::BeforeFillFields() {
  TEXLBaseComReportDM::BeforeFillFields();
  // Counted afresh, so a second fill does not add to the first count.
  ServiceCount = 0;
  SetTitle(Format(TranslateAplText(rrstrfmtReviseCalculationWithClients), {GetParam("EMITENT_NAME")->GetAsString()}));
  ospGET_ACTIVE_SERVICES->Close();
  ospGET_ACTIVE_SERVICES->Open();
  for (ospGET_ACTIVE_SERVICES->First(); !ospGET_ACTIVE_SERVICES->Eof(); ospGET_ACTIVE_SERVICES->Next()) {
    ++ServiceCount;
    SetDictField("NAME_SERVICE_" + IntToStr(ServiceCount), ospGET_ACTIVE_SERVICES->FieldByName("NAME")->AsString());
  }
  ospGET_ACTIVE_SERVICES->Close();
}

void TEXLCheckSettlement::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  ospGET_CHECK_SETTLEMENT->ParamByName("PID_CLIENT")->SetAsFloat(Item->Keys[0].AsDouble());
  ospGET_CHECK_SETTLEMENT->ParamByName("P_WITH_ACCOUNT_CORRECT")->SetAsFloat(WithAccountCorrect ? 1 : 0);
}

void TEXLCheckSettlement::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = ospGET_CHECK_SETTLEMENT;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // AppendRecord takes values by field position: ID and Name from the base constructor, then the
    // three fields and twenty figures added by this one, 25 in all.
    std::vector<Variant> row{Item->Keys[0], Item->Keys[1], cursor->FieldByName("ID_TYPE")->Value(),
                             cursor->FieldByName("NAME_TYPE")->Value(), cursor->FieldByName("DATEOF")->Value()};
    for (const char* prefix : {"AMOUNT_", "SUMPRICE_"})
      for (int n = 1; n <= ServiceSlots; ++n) row.push_back(cursor->FieldByName(prefix + IntToStr(n))->Value());
    DS->AppendRecord(row);
  }
}

int TEXLCheckSettlement::FirstUnusedColumn() const {
  // Three services fill D to I, so the first unused column is 4 + 2 * 3 = 10, which is J. With ten
  // or more there is nothing to delete and 0 says so.
  return ServiceCount < ServiceSlots ? FirstServiceColumn + 2 * ServiceCount : 0;
}

void TEXLCheckSettlement::exlrptMainBeforeBuild() {
  SetNumberFormat("D14", "", 3);
  SetNumberFormat("D16", "", 3);
  // Column E is 1 past D, an odd offset, and gets cost digits; F is 2 past D and gets amount
  // digits. D is skipped because its format is set above.
  for (int row : {14, 16})
    for (int col = FirstServiceColumn; col <= LastServiceColumn; ++col) {
      if (col == FirstServiceColumn) continue;
      const std::string cell = GetColumnName(col) + IntToStr(row);
      // Quantities of services 2 to 10 in the amount digits, every sum in the cost digits.
      SetNumberFormat(cell, "", (col - FirstServiceColumn) % 2 == 0 ? 1 : 3);
    }
  if (const int first = FirstUnusedColumn())
    DeleteColumns(exlrptMain->TemplateSheet().Range(GetColumnName(first) + "1:" + GetColumnName(LastServiceColumn) + "1"));
}
