/*
 * Lists chosen facts about a client as label and value lines, grouped under the client's name.
 * SetItemParams passes the client and print options to the stored procedure, and ProcessItemData
 * filters its records into DS, which exlrptMain lays out. FShowLine and FNotEmpty are read while
 * records are copied, so they must be set before the clients are processed.
 */
#include "uEXLDataOnClients.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uINIConfig.h"

using namespace AmountCardReport;

TEXLDataOnClients::TEXLDataOnClients(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocGetDataOnClients = new TOraStoredProc(this);
  stprocGetDataOnClients->SetName("stprocGetDataOnClients");
  stprocGetDataOnClients->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_DATA_ON_CLIENTS2");
  AddField(this, DS, "client", ftString, 120);
  AddField(this, DS, "name_info", ftString, 255);
  AddField(this, DS, "info", ftString, 255);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H4");
  AddGroup(exlrptMain, 1, "A5:E5", "client", "A7:E8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A6:E6");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:H36");
}

void TEXLDataOnClients::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  SetTemplateFile("AmountReport_ZK.xls");
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("DataOnClients");
}

void TEXLDataOnClients::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 11, 14});
}

void TEXLDataOnClients::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  stprocGetDataOnClients->ParamByName("P_CLIENTID")->SetAsInteger(static_cast<int>(Item->GetID()));
  stprocGetDataOnClients->ParamByName("P_WHO")->SetAsInteger(Who);
  stprocGetDataOnClients->ParamByName("P_PRINT_CONTRACT_TYPE")->SetAsString(GetPrintContractType() ? "1" : "0");
}

// The chosen lines; of the card lines only the first shown keeps its label.
void TEXLDataOnClients::ProcessItemData(TDBItem* Item) {
  int cardLines = 0;
  TDataSet* cursor = stprocGetDataOnClients;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const int k = static_cast<int>(Num(cursor, "ID"));
    // The range test comes before the lookup, so an ID outside 1 to 14 is skipped without indexing
    // past the array.
    if (k < 1 || k >= static_cast<int>(FShowLine.size()) || !FShowLine[static_cast<size_t>(k)]) continue;
    const std::string info = Text(cursor, "info");
    if (FNotEmpty && Trim(info).empty()) continue;
    std::string label = Text(cursor, "name_info") + " :";
    // The count rises only for card lines that passed both filters. If the first card is blank and
    // FNotEmpty is set, the second card still gets the label.
    if (k == 14 && cardLines++ > 0) label.clear();
    DS->Append();
    // This text is also the group key of the report; the ID in front keeps two clients of the same
    // name apart.
    DS->FieldByName("client")->SetAsString("[" + IntToStr(static_cast<int>(Item->GetID())) + "] " +
                                           VarToStr(Item->Keys[1]));
    DS->FieldByName("name_info")->SetAsString(label);
    DS->FieldByName("info")->SetAsString(info);
    DS->Post();
  }
}
