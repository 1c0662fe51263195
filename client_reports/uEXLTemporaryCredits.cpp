/*
 * Lists the temporary credits of each checked client, grouped by client name. ProcessItemData
 * copies the procedure's rows for one client into DS, and exlrptMain lays them out in the bands
 * set by the constructor. Column G serves only as a helper: its value picks the format of the
 * amount in D while rows are written, and the column is cleared after the build.
 */
#include "uEXLTemporaryCredits.h"

#include "LangPack.h"
#include "Ora.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLTemporaryCredits::TEXLTemporaryCredits(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospTempCredits = new TOraStoredProc(this);
  ospTempCredits->SetName("ospTempCredits");
  ospTempCredits->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_TEMP_CRDITS");
  AddField(this, DS, "CLIENT_ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 8000);
  AddField(this, DS, "SERVICE", ftString, 60);
  AddField(this, DS, "TEMP_CREDIT", ftFloat);
  AddField(this, DS, "DATE_BEGIN", ftDateTime);
  AddField(this, DS, "DATE_END", ftDateTime);
  AddField(this, DS, "SERVICE_ID", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  AddGroup(exlrptMain, 1, "A8:G8", "CLIENT_NAME", "A10:G10");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:G9");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:G17");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Acts once per credit row, when the cell in column 7 (G) is reached, and hands its value to
    // FormatByCurrency for column D. The headers, footers and summary are left alone.
    if (c == 7 && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "D", "D", v);
  };
  // Clearing has to wait for the end of the build, since each data row still needs its own value
  // in G for the formatting above.
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "G"); };
}

void TEXLTemporaryCredits::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("TemporaryCredits");
}

void TEXLTemporaryCredits::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 7, 12});
}

void TEXLTemporaryCredits::Prepare() {
  SetSummaryDataInfo(TranslateAplText(rrstrSymbols), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
  TEXLBaseAmountRep::Prepare();
}

// The client's ID and its name as the client record has it (not the
// bracketed caption), then the credit.
void TEXLTemporaryCredits::ProcessItemData(TDBItem* Item) {
  // The cursor is read as it stands, so the procedure must have run for this client beforehand.
  TDataSet* cursor = ospTempCredits;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetValue(Item->Keys[0]);
    DS->FieldByName("CLIENT_NAME")->SetValue(Item->Keys[1]);
    DS->FieldByName("SERVICE")->SetAsString(Text(cursor, "SERVICE"));
    DS->FieldByName("TEMP_CREDIT")->SetAsFloat(Num(cursor, "TEMP_CREDIT"));
    // The dates are passed on as variants, so a credit without a date stays empty; reading a null
    // as a date would give day zero.
    DS->FieldByName("DATE_BEGIN")->SetValue(cursor->FieldByName("DATE_BEGIN")->Value());
    DS->FieldByName("DATE_END")->SetValue(cursor->FieldByName("DATE_END")->Value());
    DS->FieldByName("SERVICE_ID")->SetAsFloat(Num(cursor, "SERVICE_ID"));
    DS->Post();
  }
}
