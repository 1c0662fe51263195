/*
 * Lists cards under three nested groups: NAME_GROUP, then client, then STATE. SetItemParams hands
 * the two dates to the stored procedure for each client, and ProcessItemData copies its rows into
 * DS. Rows arrive client by client although the outermost group is NAME_GROUP, so an index on DS
 * puts them into the order of the groups.
 */
#include "uEXLAmountCardService.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLAmountCardService::TEXLAmountCardService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetCardWithoutTrn = new TOraStoredProc(this);
  ospGetCardWithoutTrn->SetName("ospGetCardWithoutTrn");
  ospGetCardWithoutTrn->SetStoredProcName("OWNER.BALANCEPACK.GET_CARD_WITHOUT_TRN");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "NAME", ftString, 255);
  AddField(this, DS, "GRAFNUM", ftString, 40);
  AddField(this, DS, "STATE", ftString, 4000);
  AddField(this, DS, "NAME_GROUP", ftString, 4000);
  AddField(this, DS, "OWNER", ftString, 40);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K6");
  // The levels nest from 2 down to 4, and the footers lie in the sheet in reverse: STATE in row
  // 15, client in rows 16 and 17, NAME_GROUP in rows 18 and 19. The keys must stay in the same
  // order as the index set in ProcessItemData.
  AddGroup(exlrptMain, 2, "A7:K8", "NAME_GROUP", "A18:K19");
  AddGroup(exlrptMain, 3, "A10:K11", "ID", "A16:K17");
  AddGroup(exlrptMain, 4, "A12:K13", "STATE", "A15:K15");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:K14");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:K30");
  // ReportDate is read when the build starts, because the constructor runs before a caller can
  // assign it.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetDictField("report_date", DateTimeToStr(ReportDate)); };
}

void TEXLAmountCardService::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  for (const char* name : {"Day", "Week", "Month", "report_date"}) SetDictField(name, "");
  exlrptMain->SetTemplSheet("AmountCardService");
}

void TEXLAmountCardService::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 8, 9, 10});
}

// The client's cards come from the item's one opening of the routine.
void TEXLAmountCardService::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // Both parameters are used without a null check, so the procedure has to declare them.
  ospGetCardWithoutTrn->ParamByName("PDATEOF")->SetAsDateTime(ReportDate);
  ospGetCardWithoutTrn->ParamByName("P_DISTRIBUTE_DATE")->SetAsDateTime(DistributeDate);
}

void TEXLAmountCardService::ProcessItemData(TDBItem* Item) {
  TOraStoredProc* proc = ospGetCardWithoutTrn;
  // A client without cards adds no rows and so does not show up in any group.
  for (proc->First(); !proc->Eof(); proc->Next()) {
    DS->Append();
    // The client's id and caption are repeated on every card, since the sheet reads only DS and
    // groups by ID.
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("GRAFNUM")->SetAsString(Text(proc, "GRAFNUM"));
    DS->FieldByName("STATE")->SetAsString(Text(proc, "STATE"));
    DS->FieldByName("NAME_GROUP")->SetAsString(Text(proc, "NAME_GROUP"));
    DS->FieldByName("OWNER")->SetAsString(Text(proc, "OWNER"));
    DS->Post();
  }
  // The sheet reads the cards by card group, client, state and number.
  DS->SetIndexFieldNames("name_group;id;State;grafnum");
}
