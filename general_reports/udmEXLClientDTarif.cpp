/*
 * Lists tariffs grouped by client in a spreadsheet. The constructor lays out the bands, and
 * AfterCreate binds the template and the open modes. For each client SetItemParams hands the
 * client ID and the activity filter to the function, and ProcessItemData copies the opened cursor
 * into DS if the client has enough rows.
 */
#include "udmEXLClientDTarif.h"

#include "Ora.h"

TdmEXLClientDTarif::TdmEXLClientDTarif(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientDTarif = new TOraStoredProc(this);
  ospClientDTarif->SetName("ospClientDTarif");
  ospClientDTarif->SetStoredProcName("OWNER.REBATEDESK_PACK.GET_CLIENT_DTARIF");
  DS->FieldByName("Name")->SetSize(100);
  AddField(DS, "ID_DTARIF", ftFloat)->Required = true;
  AddField(DS, "DTARIF_NAME", ftString, 60);
  AddField(DS, "DTARIF_ACTIVE", ftString, 1);
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E4");
  AddGroup(1, "A6:E6", "ID", "A8:E8");  // the client's key: clients of one name stay apart
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:E7");
  exlrptMain->Bands().Add(xlrbtSummary, "A9:E12");
}

// The function's cursor is its result: executed, the cursor opens.
void TdmEXLClientDTarif::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  SetTemplateFile("ComReport.xlsx");
  exlrptMain->SetTemplSheet("ClientDTarif");
  OpenModes = TOpenModes{omOpen, omExecute};
}

void TdmEXLClientDTarif::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

void TdmEXLClientDTarif::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  ospClientDTarif->ParamByName("P_CLIENTID")->SetAsFloat(Item->GetID());
  ospClientDTarif->ParamByName("P_ACTIVE")->SetAsInteger(ActiveFilter);
}

// A client with no more tariffs than the limit is left out.
void TdmEXLClientDTarif::ProcessItemData(TDBItem* Item) {
  TCustomOraQuery* cursor = ospClientDTarif;
  // No open cursor means no records for this client.
  if (!cursor->Active()) return;
  int count = 0;
  // The count must be known before the first record is added, so the cursor is walked once to
  // count and again to copy.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) ++count;
  // With limit 2 a client with 2 tariffs is skipped and one with 3 is listed; limit 0 drops only
  // clients without tariffs.
  if (TariffCountLimit >= count) return;
  for (cursor->First(); !cursor->Eof(); cursor->Next())
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], cursor->FieldByName("ID_DTARIF")->AsInteger(),
                      cursor->FieldByName("NAME")->Value(),
                      cursor->FieldByName("ACTIVE")->AsInteger() != 0 ? "+" : "-"});
}
