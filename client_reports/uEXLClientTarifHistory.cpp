/*
 * Turns the rows a stored procedure returns for one client into rows of DS, which an Excel
 * template then shows grouped by client and, within it, by service. The constructor sets up the
 * procedure, the DS fields and the bands, and AfterCreate joins the report to DS and its template
 * sheet. For an item, SetItemParams fills the procedure's parameters and ProcessItemData reads its
 * cursor, so the query has to be opened between the two.
 */
#include "uEXLClientTarifHistory.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLClientTarifHistory::TEXLClientTarifHistory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spGetHistClientTarif = new TOraStoredProc(this);
  spGetHistClientTarif->SetName("spGetHistClientTarif");
  spGetHistClientTarif->SetStoredProcName("OWNER.BALANCEPACK.GET_HIST_CLIENT_TARIF");
  AddField(this, DS, "Client", ftString, 260);
  AddField(this, DS, "service", ftString, 260);
  AddField(this, DS, "dateof", ftDateTime);
  AddField(this, DS, "price", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F7");
  // The template rows nest around row 12: client header 8-9, service header 10-11, client footer
  // 14. The service group has no footer.
  AddGroup(exlrptMain, 1, "A8:F9", "Client", "A14:F14");
  AddGroup(exlrptMain, 2, "A10:F11", "service");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:F12");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:F22");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
}

void TEXLClientTarifHistory::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("ClientTarifHistory");
}

void TEXLClientTarifHistory::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{9, 10, 11});
}

void TEXLClientTarifHistory::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  spGetHistClientTarif->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
  spGetHistClientTarif->ParamByName("P_WHO")->SetAsInteger(Who);
  spGetHistClientTarif->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  spGetHistClientTarif->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  spGetHistClientTarif->ParamByName("P_SHOWENTERTRF")->SetAsInteger(FShowEnteringTariff);
}

void TEXLClientTarifHistory::Prepare() {
  // Cleared first, so that the base Prepare starts from an empty set.
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
}

void TEXLClientTarifHistory::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = spGetHistClientTarif;
  // A client with an empty cursor adds no row to DS.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("Client")->SetAsString(Item->GetCaption());
    DS->FieldByName("service")->SetAsString(Text(cursor, "service"));
    DS->FieldByName("dateof")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("price")->SetAsFloat(Num(cursor, "PRICE"));
    DS->Post();
  }
}

// E12 lies in the master band A12:F12; if that band moves in the template, this address must move
// with it.
void TEXLClientTarifHistory::exlrptMainBeforeBuild() { SetNumberFormat("E12", "", 2); }
