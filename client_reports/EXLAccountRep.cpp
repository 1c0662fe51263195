/*
 * Reports the account changes of each client in ten pairs of amount columns, one pair per active
 * service. BeforeFillFields picks the sheet, counts the services and puts their names into the
 * dictionary; ProcessItemData copies the client's rows into DS. EXLRptMainBeforeBuild then uses
 * that count to delete the pairs without a service, so the services must be read before the build.
 */
#include "EXLAccountRep.h"

#include "Excel.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// The pairs fill the twenty columns F to Y; the field names, formats and column arithmetic below
// all rest on this.
constexpr int Pairs = 10;  // the template's room for services
}

TEXLAccount::TEXLAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_ACTIVE_SERVICES = new TOraStoredProc(this);
  ospGET_ACTIVE_SERVICES->SetName("ospGET_ACTIVE_SERVICES");
  ospGET_ACTIVE_SERVICES->SetStoredProcName("OWNER.PARAM_PACK.GET_ACTIVE_SERVICES");
  ospGET_CLIENT_TRN_ACCOUNT = new TOraStoredProc(this);
  ospGET_CLIENT_TRN_ACCOUNT->SetName("ospGET_CLIENT_TRN_ACCOUNT");
  ospGET_CLIENT_TRN_ACCOUNT->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_TRN_ACCOUNT");
  AddField(this, DS, "ID_CLIENT", ftFloat);
  AddField(this, DS, "Name_Client", ftString, 100);
  AddField(this, DS, "DATE_OF", ftDateTime);
  for (int n = 1; n <= Pairs; ++n) AddField(this, DS, "AMOUNT_L" + std::to_string(n), ftFloat);
  for (int n = 1; n <= Pairs; ++n) AddField(this, DS, "AMOUNT_" + std::to_string(n), ftFloat);

  EXLRptMain = new TEXLReport(this);
  EXLRptMain->SetName("EXLRptMain");
  EXLRptMain->Bands().Add(xlrbtTitle, "A1:AA9");
  AddGroup(EXLRptMain, 1, "A10:AA12", "ID_CLIENT", "A14:AA15");
  EXLRptMain->Bands().Add(xlrbtMasterData, "A13:AA13");
  EXLRptMain->Bands().Add(xlrbtSummary, "A16:AA20");
  EXLRptMain->Dictionary().Add("CaptionItog");
  EXLRptMain->OnBeforeBuild = [this](TEXLReport*) { EXLRptMainBeforeBuild(); };
}

void TEXLAccount::AfterCreate() {
  EXLReport = EXLRptMain;
  TEXLBaseAmountRep::AfterCreate();
  EXLRptMain->SetDataSet(DS);
  EXLRptMain->SetTemplSheet("Account");
}

void TEXLAccount::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{9, 10, 11, 12});
}

// The sheet by the detail option, then a dictionary field per active
// service (the template has room for ten).
void TEXLAccount::BeforeFillFields() {
  ServiceCount = 0;
  if (Detail) {
    EXLRptMain->SetTemplSheet("Account");
  } else {
    EXLRptMain->SetTemplSheet("AccountShort");
    // The short form prints client totals only, so the line band goes. The test for null covers a
    // band that is no longer there.
    if (TEXLReportBand* data = GetBandByType(xlrbtMasterData, 1)) DeleteBand(data->DisplayName());
  }
  TEXLBaseAmountRep::BeforeFillFields();
  ospGET_ACTIVE_SERVICES->Open();
  for (ospGET_ACTIVE_SERVICES->First(); !ospGET_ACTIVE_SERVICES->Eof(); ospGET_ACTIVE_SERVICES->Next()) {
    // Services are numbered from 1 in the cursor's order, and the same number picks the column
    // pair.
    ++ServiceCount;
    SetDictField("NAME_SERVICE_" + std::to_string(ServiceCount),
                 ospGET_ACTIVE_SERVICES->FieldByName("NAME")->AsString());
  }
  ospGET_ACTIVE_SERVICES->Close();
}

void TEXLAccount::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CLIENT_TRN_ACCOUNT->ParamByName("P_WITH_ACCOUNT_CORRECT")->SetAsInteger(WithAccountCorrect ? 1 : 0);
}

void TEXLAccount::ProcessItemData(TDBItem* Item) {
  // This is the procedure that GetWorkQuery hands to the base class; it is only read here, not
  // opened.
  TDataSet* cursor = ospGET_CLIENT_TRN_ACCOUNT;
  if (cursor->IsEmpty()) return;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetValue(Item->Keys[0]);
    DS->FieldByName("Name_Client")->SetAsString(Item->GetCaption());
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    // All ten pairs are copied whatever ServiceCount is, so the cursor has to return all twenty
    // columns.
    for (int n = 1; n <= Pairs; ++n)
      for (const std::string& name : {"AMOUNT_L" + std::to_string(n), "AMOUNT_" + std::to_string(n)})
        DS->FieldByName(name)->SetValue(cursor->FieldByName(name)->Value());
    DS->Post();
  }
}

// The first pair is money (cost format), the others quantities; the pairs
// of services that are not there are deleted, the cells right of them move
// left.
void TEXLAccount::EXLRptMainBeforeBuild() {
  // Row 13 is the line band, which exists in the detailed form only.
  if (Detail) {
    SetNumberFormat("F13:G13", "", 3);
    SetNumberFormat("H13:Y13", "", 1);
  }
  // The formats are set before any columns are deleted, while the addresses still fit the full
  // template.
  SetNumberFormat("F15:G15", "", 3);
  SetNumberFormat("F17:G17", "", 3);
  SetNumberFormat("H15:Y15", "", 1);
  SetNumberFormat("H17:Y17", "", 1);
  if (ServiceCount < Pairs) {
    // Column 6 is F, the first of the pairs. With three services 6 + 2 * 3 = 12, so L to Y are
    // deleted; with ten nothing is.
    const std::string first = GetColumnName(6 + 2 * ServiceCount);
    for (TWorksheet* sheet : TargetSheets()) sheet->Range(first + ":Y").EntireColumn().Delete(xlShiftToLeft);
  }
}
