/*
 * Collects the fixed-price balances of one client after another and lays them out in an Excel
 * sheet. The constructor prepares the fields of DS and DS_2, the bands and the build handlers;
 * SetItemParams passes the options to the work procedure, and ProcessItemData copies its rows into
 * DS, asking a second procedure for the rest on cards. With ServiceTotals on, the same loop sums
 * the movements per service in DS_2, and the after-build handler writes them into the summary.
 * ServiceTotals must therefore keep one value from the collecting of data to the end of the build.
 */
#include "uEXLFixedPriceActivities.h"

#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
constexpr int TotalsLineRow = 19;  // the summary's line of the totals per service
// These names are fields of DS and DS_2 and columns of the cursor alike. A name added here is also
// read and totalled, so the procedure has to return a column of that name.
const char* const Movements[] = {"IN_REST", "ACCOUNT_IN", "ACCOUNT_OUT", "SERVICING", "OUT_REST"};
}  // namespace

TEXLFixedPriceActivities::TEXLFixedPriceActivities(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetFpActivities = new TOraStoredProc(this);
  ospGetFpActivities->SetName("ospGetFpActivities");
  ospGetFpActivities->SetStoredProcName("OWNER.BALANCEPACK.GET_FP_ACTIVITIES");
  ospGetSumRestOnCards = new TOraStoredProc(this);
  ospGetSumRestOnCards->SetName("ospGetSumRestOnCards");
  ospGetSumRestOnCards->SetStoredProcName("OWNER.balancepack.Get_SUM_REST_ON_CARDS");
  AddField(this, DS, "CLIENT_ID", ftFloat);
  AddField(this, DS, "CLIENT_NAME", ftString, 200);
  AddField(this, DS, "ID_SERVICE", ftFloat);
  AddField(this, DS, "SERVICE_NAME", ftString, 40)->Required = true;
  AddField(this, DS, "SERVICE_MEASUREMENT", ftString, 10);
  for (const char* name : {"PRICE", "AMOUNT"}) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "DATEOF", ftDateTime);
  AddField(this, DS, "CURRENT_BALANCE", ftFloat);
  AddField(this, DS, "REST_STATE", ftString, 100);
  AddField(this, DS, "CREDITING_ON_POS", ftString, 100);
  for (const char* name : {"CURRENT_REST", "SUM_REST_ON_CARD"}) AddField(this, DS, name, ftFloat);
  for (const char* name : Movements) AddField(this, DS, name, ftFloat);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(this, DS_2, "ID_SERVICE", ftFloat);
  AddField(this, DS_2, "SERVICE_NAME", ftString, 40)->Required = true;
  for (const char* name : Movements) AddField(this, DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:P7");
  AddGroup(exlrptMain, 1, "A9:P9", "CLIENT_ID");
  AddGroup(exlrptMain, 2, "A11:P11", "SERVICE_NAME", "A13:P14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:P12");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:P32");
  exlrptMain->Dictionary().Add("CAPTIONITOG");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("C12:D12", "", 2);
    SetNumberFormat("F12:H13;K12:O13;H14", "", 1);
    SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
    // Without totals the summary starts at template row 21 instead of 15. Rows 15 to 20 drop out,
    // the totals line at 19 among them.
    if (!ServiceTotals) SetBandRange("Summary", "A21:P32");
  };
  // The totals line keeps its cell templates for the block written after the build.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int TemplateRow, int, int Col, Variant& Value) {
    // Columns 1 to 16 are A to P, the same span that is handed to OutTotalDataSet after the build.
    if (ServiceTotals && b && b->BandType() == xlrbtSummary && TemplateRow == TotalsLineRow && Col <= 16)
      Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet&, int, int) {
    if (!ServiceTotals) return;
    // The data rows above push the summary down, so the place of template row 19 is looked up in
    // the finished sheet. A result that is not positive means there is no line to fill.
    const int row = GetRowInReport(TotalsLineRow, GetBandByType(xlrbtSummary, 1));
    if (row > 0) OutTotalDataSet(DS_2, "A" + IntToStr(row) + ":P" + IntToStr(row), false);
  };
}

void TEXLFixedPriceActivities::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  // Creates DS_2 from the fields added in the constructor. It has to be open before
  // ProcessItemData searches it or appends to it.
  DS_2->CreateDataSet();
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("FixedPriceActivities");
}

void TEXLFixedPriceActivities::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Extends the groups already set, so the base call has to come first.
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 10, 11, 12});
}

void TEXLFixedPriceActivities::Prepare() {
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_SignsOfValues2), 3);
}

void TEXLFixedPriceActivities::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetFpActivities->ParamByName("P_NEED_SRV_LIST")->SetAsInteger(NeedServiceList ? 1 : 0);
  ospGetFpActivities->ParamByName("P_REMAINDER")->SetAsString(RestKinds);
  // Three flags travel in one string in the order top-ups, write-offs, uses. The defaults true,
  // true, false give "110".
  ospGetFpActivities->ParamByName("P_ACTIVITIES_SHOW")
      ->SetAsString(std::string(HideWithoutTopUps ? "1" : "0") + (HideWithoutWriteOffs ? "1" : "0") +
                    (HideWithoutUses ? "1" : "0"));
}

// Asked once per client and service while the rows of a service follow each other.
double TEXLFixedPriceActivities::GetSumRestOnCards(int ClientKind, int ServiceID, int ClientID) {
  // Only the last service is remembered: services 5, 5, 7 cost two calls, but 5, 7, 5 cost three.
  // The client is not compared, so the cached value is right only because ProcessItemData resets
  // the cache for each client.
  if (ServiceID == FCachedService) return FCachedRest;
  ospGetSumRestOnCards->Close();
  ospGetSumRestOnCards->ParamByName("P_CLIENT_ID")->SetAsInteger(ClientID);
  ospGetSumRestOnCards->ParamByName("P_WHO")->SetAsInteger(ClientKind == 1 ? 2 : 3);
  ospGetSumRestOnCards->ParamByName("P_SRV_ID")->SetAsInteger(ServiceID);
  ospGetSumRestOnCards->ParamByName("P_SCHEMA")->SetAsInteger(7);
  ospGetSumRestOnCards->ExecProc();
  ++RestOnCardsCalls;
  FCachedService = ServiceID;
  FCachedRest = ospGetSumRestOnCards->ParamByName("RESULT")->AsFloat();
  return FCachedRest;
}

void TEXLFixedPriceActivities::ProcessItemData(TDBItem* Item) {
  // Empties the cache. Without this, a client whose first service equals the last one of the
  // client before would be given that client's rest.
  FCachedService = -1;
  FCachedRest = 0;
  TDataSet* cursor = ospGetFpActivities;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // The name is required in both datasets and is the key of the totals, so a row without one is
    // skipped before anything is appended.
    if (Text(cursor, "SERVICE_NAME").empty()) continue;
    const double out = std::fabs(Num(cursor, "ACCOUNT_OUT"));
    // Unless ChangeBeginRest is set, both write-offs are added back by size, whatever their sign.
    // AMOUNT 100 with ACCOUNT_OUT -30 and ACCOUNT_OUT_SYSDATE -20 gives 150; with ChangeBeginRest
    // it stays 100.
    const double amount =
        ChangeBeginRest ? Num(cursor, "AMOUNT")
                        : Num(cursor, "AMOUNT") + out + std::fabs(Num(cursor, "ACCOUNT_OUT_SYSDATE"));
    const int service = static_cast<int>(Num(cursor, "ID_SERVICE"));
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsFloat(Item->GetID());
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("ID_SERVICE")->SetAsFloat(service);
    for (const char* name : {"SERVICE_NAME", "SERVICE_MEASUREMENT", "REST_STATE", "CREDITING_ON_POS"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    DS->FieldByName("PRICE")->SetAsFloat(Num(cursor, "PRICE"));
    DS->FieldByName("AMOUNT")->SetAsFloat(amount);
    DS->FieldByName("DATEOF")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("CURRENT_BALANCE")->SetAsFloat(Num(cursor, "CURRENT_BALANCE"));
    DS->FieldByName("CURRENT_REST")->SetAsFloat(Num(cursor, "CURRENT_REST"));
    DS->FieldByName("SUM_REST_ON_CARD")->SetAsFloat(GetSumRestOnCards(Who, service, static_cast<int>(Item->GetID())));
    for (const char* name : Movements) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    // Replaces the signed value that the loop above has just copied, so it must stay after that
    // loop. A cursor value of -30 is stored, and later totalled, as 30.
    DS->FieldByName("ACCOUNT_OUT")->SetAsFloat(out);
    DS->Post();
    if (!ServiceTotals) continue;
    // Totals go by service name, not by ID, and run on over all clients. The sums are read from
    // DS, whose current record is still the one just posted, so nothing may move DS in between.
    if (DS_2->Locate("SERVICE_NAME", Variant(Text(cursor, "SERVICE_NAME")))) {
      DS_2->Edit();
      for (const char* name : Movements)
        DS_2->FieldByName(name)->SetAsFloat(DS_2->FieldByName(name)->AsFloat() + DS->FieldByName(name)->AsFloat());
    } else {
      DS_2->Append();
      DS_2->FieldByName("ID_SERVICE")->SetAsFloat(service);
      DS_2->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
      for (const char* name : Movements) DS_2->FieldByName(name)->SetAsFloat(DS->FieldByName(name)->AsFloat());
    }
    // Completes whichever branch ran, the edit or the append.
    DS_2->Post();
  }
}
