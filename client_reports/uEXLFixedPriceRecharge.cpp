/*
 * Lists what each client bought at fixed prices, one detail row per cursor row, grouped by client
 * and then by service. SetItemParams tells the procedure whether all services are wanted,
 * ProcessItemData copies the named rows into DS, and the build handlers format the sheet. Column J
 * is a helper: it is filled during the build, read to choose number formats, and emptied at the
 * end.
 */
#include "uEXLFixedPriceRecharge.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLFixedPriceRecharge::TEXLFixedPriceRecharge(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetFpRecharge = new TOraStoredProc(this);
  ospGetFpRecharge->SetName("ospGetFpRecharge");
  ospGetFpRecharge->SetStoredProcName("OWNER.CLIENTS_PACK.GET_FP_RECHARGE");
  AddField(this, DS, "CLIENT_ID", ftFloat);
  AddField(this, DS, "CLIENT_NAME", ftString, 200);
  AddField(this, DS, "ID_SERVICE", ftFloat);
  AddField(this, DS, "PRICE", ftFloat);
  AddField(this, DS, "SERVICE_NAME", ftString, 40)->Required = true;
  AddField(this, DS, "SERVICE_MEASUREMENT", ftString, 10)->Required = true;
  for (const char* name : {"AMOUNT_ACC", "AMOUNT_CARD", "TOTAL_ACC", "TOTAL_CARD"}) AddField(this, DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I7");
  AddGroup(exlrptMain, 1, "A9:I10", "CLIENT_ID", "A15:I17");
  AddGroup(exlrptMain, 2, "A11:I11", "SERVICE_NAME", "A13:J13");
  // The detail band and the service footer reach to J, one column further than the title and the
  // summary, to carry the helper value.
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:J12");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:I29");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("C12:D12", "", 2);
    SetNumberFormat("G12:H13;E15:H15", "", 3);
  };
  // The row's service decides the format of its quantities.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 10 is J. Its value picks the format of E and F in the same row, and only detail rows
    // and service footers have it.
    if (c != 10 || !b) return;
    if (b->BandType() == xlrbtMasterData || b->DisplayName() == GetGroupFooterName(2))
      FormatByCurrency(*this, s, r, "E", "F", v);
  };
  // J may be emptied only now, since the format handler needs its values while rows are being
  // written.
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "J"); };
}

void TEXLFixedPriceRecharge::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("FixedPriceRecharge");
}

void TEXLFixedPriceRecharge::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Adds to the groups set by the base, which is why the base runs first.
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 10, 11, 12});
}

void TEXLFixedPriceRecharge::Prepare() {
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
}

void TEXLFixedPriceRecharge::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetFpRecharge->ParamByName("PALLSRV")->SetAsInteger(AllServices ? 1 : 0);
}

// The rows without a service name are left out.
void TEXLFixedPriceRecharge::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetFpRecharge;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    if (Text(cursor, "SERVICE_NAME").empty()) continue;
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsFloat(Item->GetID());
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    // The values are copied as they come, without conversion to number or text. The names must
    // match in the cursor and in DS.
    for (const char* name : {"ID_SERVICE", "PRICE", "SERVICE_NAME", "SERVICE_MEASUREMENT", "AMOUNT_ACC", "AMOUNT_CARD",
                             "TOTAL_ACC", "TOTAL_CARD"})
      DS->FieldByName(name)->SetValue(cursor->FieldByName(name)->Value());
    DS->Post();
  }
}
