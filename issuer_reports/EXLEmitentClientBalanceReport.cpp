/*
 * Lays out a client turnover report with issuer, client and service levels on top of the base
 * issuer report. The constructor defines the procedure, the fields of DS and the bands;
 * SetReportParams hands the options to the procedure, and AppendRow turns a result row into a row
 * of DS. BeforeBuild then cuts the template down to one of two forms, detail or totals only, so
 * TotalsOnly has to be set before the build.
 */
#include "EXLEmitentClientBalanceReport.h"

#include "SysUtils.h"

TEXLEmitentClientBalanceReport::TEXLEmitentClientBalanceReport(TComponent* AOwner, TOraSession* ASession,
                                                               const std::string& ASchema, TDataSet* ADataSet, int X,
                                                               int Y, int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientBalance = new TOraStoredProc(this);
  ospClientBalance->SetName("ospClientBalance");
  ospClientBalance->SetStoredProcName("OWNER.EMITENT_BALANCE_PACK.GET_EMITENT_CLIENT_BALANCE");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"ID_CLIENT", ftInteger},
                 {"DATEOF", ftDateTime},
                 {"ID_SERVICE", ftInteger},
                 {"SERVICE_NAME", ftString, 60},
                 {"POS_NAME", ftString, 120},
                 {"OPERATION", ftString, 25},
                 {"AMOUNT", ftFloat},
                 {"PRICE", ftFloat},
                 {"SUMPRICE", ftFloat}});
  DS->IndexDefs().Add("DSIndex1", "ID;FIRM_NAME;ID_SERVICE");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  AddGroup(1, "A9:L9", "ID", "A21:L21");
  AddGroup(2, "A10:L10", "FIRM_NAME", "A18:L18");
  AddGroup(3, "A12:L12", "SERVICE_NAME", "A16:L16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:L14");
  exlrptMain->Bands().Add(xlrbtSummary, "A23:L36");
  SetFlagColumn("L", "H", {"MasterData", "Summary", "GroupFooter1", "GroupFooter2", "GroupFooter3"});
}

void TEXLEmitentClientBalanceReport::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ClientBalance");
}

void TEXLEmitentClientBalanceReport::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 5, 9, 10, 11});
}

void TEXLEmitentClientBalanceReport::SetReportParams(TOraStoredProc* Proc, TDBItem*) {
  SummarySet.set(0).set(8).set(12);
  Proc->ParamByName("P_CALC")->SetAsInteger(CalcKind);
  Proc->ParamByName("P_ONTRMPRICE")->SetAsInteger(OnTerminalPrice);
}

// FIRM_NAME carries the client: "[ID] name".
void TEXLEmitentClientBalanceReport::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  DS->Append();
  CopyRow(Item, Proc);
  // Set after CopyRow so that this text has the last word. Group 2 breaks on FIRM_NAME, and the ID
  // keeps clients of the same name apart: 17 and 42, both "North", become "[17] North" and "[42]
  // North".
  DS->FieldByName("FIRM_NAME")->SetAsString(Format(
      "[%d] %s", {Proc->FieldByName("ID_CLIENT")->AsInteger(), Proc->FieldByName("FIRM_NAME")->AsString()}));
  DS->Post();
}

void TEXLEmitentClientBalanceReport::BeforeBuild() {
  SetNumberFormat("J14;J16;J18;J21;J23", "", 3);
  SetNumberFormat("I14", "", 2);
  if (!TotalsOnly) {
    // The detail form drops the service level, so the single rows stand directly under the client.
    DeleteGroup("GroupHeader3");
    return;
  }
  for (const char* column : {"D", "F", "G", "I"}) exlrptMain->Sheet().Range(std::string(column) + ":" + column).SetColumnWidth(0);
  DeleteBand("MasterData");
  // Group 3 breaks on SERVICE_NAME, so the rows of one service must stand together within a
  // client, or its total would be split over several lines. Sorting by ID_SERVICE inside issuer
  // and client ensures that.
  DS->SetIndexName("DSIndex1");
}
