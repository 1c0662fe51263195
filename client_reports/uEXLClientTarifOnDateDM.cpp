/*
 * Fills DS with the tariffs a stored procedure returns for a client at the moment FTariffDate, and
 * shows them in an Excel template grouped by client. SetItemParams sends that moment to the
 * procedure and Prepare writes it to the report's dictionary, so FTariffDate must be set before
 * either runs and stay the same between them. ProcessItemData then copies the opened cursor row by
 * row.
 */
#include "uEXLClientTarifOnDateDM.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLClientTarifOnDateDM::TEXLClientTarifOnDateDM(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spGetTariffOfClient = new TOraStoredProc(this);
  spGetTariffOfClient->SetName("spGetTariffOfClient");
  spGetTariffOfClient->SetStoredProcName("OWNER.BALANCEPACK.GET_TARIFF_OF_CLIENT");
  AddField(this, DS, "Client", ftString, 200);
  AddField(this, DS, "srv", ftString, 400);
  AddField(this, DS, "price", ftFloat);
  AddField(this, DS, "SERVICE_ID", ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  // The group breaks on the caption text, as DS has no client ID field. It has no footer.
  AddGroup(exlrptMain, 1, "A8:G9", "Client");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:G11");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:G23");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
}

void TEXLClientTarifOnDateDM::AfterCreate() {
  // The report and its dataset are in place before the base AfterCreate runs; the template sheet
  // is named after it.
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("ClientsTarifOnDate");
}

void TEXLClientTarifOnDateDM::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{9, 10, 11});
}

void TEXLClientTarifOnDateDM::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  spGetTariffOfClient->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
  spGetTariffOfClient->ParamByName("P_WHO")->SetAsInteger(Who);
  spGetTariffOfClient->ParamByName("P_DATE")->SetAsDateTime(FTariffDate);
}

void TEXLClientTarifOnDateDM::Prepare() {
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
  // In this format nn means minutes, since mm is the month: seven minutes past two in the
  // afternoon gives 14:07:00.
  SetDictField("DateOfReport", FormatDateTime("dd.mm.yyyy hh:nn:ss", FTariffDate));
}

void TEXLClientTarifOnDateDM::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = spGetTariffOfClient;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("Client")->SetAsString(Item->GetCaption());
    DS->FieldByName("srv")->SetAsString(Text(cursor, "SERVICE"));
    DS->FieldByName("price")->SetAsFloat(Num(cursor, "PRICE"));
    // Num yields a number that the cast cuts to a whole ID.
    DS->FieldByName("SERVICE_ID")->SetAsInteger(static_cast<int>(Num(cursor, "SERVICE_ID")));
    DS->Post();
  }
}

// F11 is in the master band, row 11 of the template.
void TEXLClientTarifOnDateDM::exlrptMainBeforeBuild() { SetNumberFormat("F11", "", 2); }
