/*
 * Collects the service balances of each client and fills an Excel template with them.
 * SetItemParams binds one client and the period to the stored procedure; ProcessItemData then
 * reads that procedure's rows and copies those that pass its filter into DS. AfterCreate attaches
 * DS and the template sheet to the report, whose bands the constructor lays out.
 */
#include "udmEXNoRealizeAccountRest.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TdmEXNoRealizeAccountRest::TdmEXNoRealizeAccountRest(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetNoRealizeAccountRest = new TOraStoredProc(this);
  ospGetNoRealizeAccountRest->SetName("ospGetNoRealizeAccountRest");
  ospGetNoRealizeAccountRest->SetStoredProcName("OWNER.BALANCEPACK.GET_NO_REALIZE_ACCOUNT_REST");
  AddField(this, DS, "client_id", ftFloat);
  AddField(this, DS, "client_name", ftString, 255);
  AddField(this, DS, "service_id", ftFloat);
  AddField(this, DS, "service_unit", ftString, 10);
  AddField(this, DS, "service_name", ftString, 40);
  for (const char* name : {"amount_on_begin", "amount_written_on", "amount_selling"}) AddField(this, DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H5");
  AddGroup(exlrptMain, 1, "A6:H6", "client_id", "A8:H8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:I7");
  exlrptMain->Bands().Add(xlrbtSummary, "A9:H17");
  // The row's service decides the format of its amounts.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 9 is I, and its value v selects the format for columns D to G of the same row.
    if (c == 9 && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "D", "G", v);
  };
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "I"); };
}

void TdmEXNoRealizeAccountRest::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("NoRealizeAccountRest");
}

void TdmEXNoRealizeAccountRest::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // The base fills ResGroups first; the two groups are added to its choice instead of replacing
  // it.
  SetResGroups(ResGroups + TCaptionGroups{2, 12});
}

void TdmEXNoRealizeAccountRest::Prepare() {
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
}

void TdmEXNoRealizeAccountRest::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetNoRealizeAccountRest->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
  ospGetNoRealizeAccountRest->ParamByName("P_WHO")->SetAsFloat(Who);
  ospGetNoRealizeAccountRest->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  ospGetNoRealizeAccountRest->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
}

// Only the services whose sales stayed below the balance at the start.
void TdmEXNoRealizeAccountRest::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetNoRealizeAccountRest;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // Equality is dropped too: 100 at the start with 40 sold is kept, 100 with 100 sold is
    // skipped, and so is 0 with 0. The amount written on plays no part in the test.
    if (Num(cursor, "amount_selling") >= Num(cursor, "amount_on_begin")) continue;
    DS->Append();
    DS->FieldByName("client_id")->SetAsFloat(Item->GetID());
    DS->FieldByName("client_name")->SetAsString(Item->GetCaption());
    DS->FieldByName("service_id")->SetAsFloat(Num(cursor, "service_id"));
    DS->FieldByName("service_unit")->SetAsString(Text(cursor, "service_unit"));
    DS->FieldByName("service_name")->SetAsString(Text(cursor, "service_name"));
    for (const char* name : {"amount_on_begin", "amount_written_on", "amount_selling"})
      DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->Post();
  }
}
