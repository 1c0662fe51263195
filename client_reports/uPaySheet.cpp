/*
 * Lists the clients' payment rows grouped by date in an Excel sheet. ProcessItemData appends each
 * client's cursor rows to DS, and the index on date_of puts the rows of all clients into date
 * order before the template's single group level splits them.
 */
#include "uPaySheet.h"

#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TdmPaySheet::TdmPaySheet(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocPaySheet = new TOraStoredProc(this);
  stprocPaySheet->SetName("stprocPaySheet");
  stprocPaySheet->SetStoredProcName("OWNER.BALANCEPACK.PAY_SHEET");
  AddField(this, DS, "client_id", ftFloat);
  AddField(this, DS, "client_name", ftString, 255);
  AddField(this, DS, "sumprice_first", ftFloat);
  AddField(this, DS, "sumprice_second", ftFloat);
  AddField(this, DS, "pay_desc", ftString, 255);
  AddField(this, DS, "date_of", ftDateTime);
  // Rows arrive client by client. Without this order, a date shared by two clients would appear as
  // two separate groups.
  DS->SetIndexFieldNames("date_of");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G4");
  AddGroup(exlrptMain, 1, "A5:G6", "date_of", "A8:G12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:G7");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:G18");
  // Covers the detail row 7, the footer rows 9-11 and the summary rows 13-15, and must follow any
  // change to the bands above.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("D7;E7;D9:D11;D13:D15", "", 3); };
}

void TdmPaySheet::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("PaySheet");
}

void TdmPaySheet::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Extends the list the base has just set.
  SetResGroups(ResGroups + TCaptionGroups{2, 4, 13});
}

void TdmPaySheet::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = stprocPaySheet;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    // The client comes from the item, not from the cursor.
    DS->FieldByName("client_id")->SetAsFloat(Item->GetID());
    DS->FieldByName("client_name")->SetAsString(Item->GetCaption());
    DS->FieldByName("sumprice_first")->SetAsFloat(Num(cursor, "sumprice_first"));
    DS->FieldByName("sumprice_second")->SetAsFloat(Num(cursor, "sumprice_second"));
    DS->FieldByName("pay_desc")->SetAsString(Text(cursor, "pay_desc"));
    // Copied as a Variant so that a null date stays null and doesn't become a zero date.
    DS->FieldByName("date_of")->SetValue(cursor->FieldByName("date_of")->Value());
    DS->Post();
  }
}
