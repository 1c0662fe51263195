/*
 * Builds the turnover report by service: the rows of one of four stored procedures, nested under
 * up to four groups, with a second set of sums per service written below them. The constructor
 * lays out the fields and the bands, and AfterCreate picks the template sheet and opens DS_Total.
 * While rows arrive, AppendRow stores each in DS and adds it to DS_Total. BeforeBuild then trims
 * the template to the chosen options, and DoAfterBuild writes DS_Total where its template row has
 * landed. The option flags must be set before GetReportProc and BeforeBuild read them.
 */
#include "EXLEmitentServiceReport.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

TOraStoredProc* Proc(TComponent* Owner, const char* Name, const char* Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName(std::string("OWNER.EMITENT_BALANCE_PACK.") + Routine);
  return proc;
}

// These are rows of the template, not of the finished sheet. FormatCell compares them with
// TemplateRow, and DoAfterBuild has to convert row 30 through GetRowInReport.
constexpr int TotalsCaptionRow = 29, TotalsRow = 30;

}  // namespace

TEXLEmitentServiceReportDM::TEXLEmitentServiceReportDM(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospCardSrvBalance = Proc(this, "ospCardSrvBalance", "GET_EMITENT_CARD_SRV_BALANCE");
  ospCardSrvBalance2 = Proc(this, "ospCardSrvBalance2", "GET_EMITENT_CARD_SRV_BALANCE_2");
  ospServiceBalance = Proc(this, "ospServiceBalance", "GET_EMITENT_SERVICE_BALANCE");
  ospServiceBalance2 = Proc(this, "ospServiceBalance2", "GET_EMITENT_SERVICE_BALANCE_2");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"POS_EMITENT", ftString, 160},
                 {"SERVICE", ftString, 52},
                 {"AMOUNT", ftFloat},
                 {"SUMPRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"GRAF_NUM", ftString, 40},
                 {"POS_FILIAL", ftString, 160},
                 {"SERVICE_ID", ftInteger},
                 {"PRICE_OUT_DISCONT", ftFloat},
                 {"POS_SUMPRICE", ftFloat}});
  DS_Total = new TClientDataSet(this);
  DS_Total->SetName("DS_Total");
  AddFields(DS_Total, {{"SERVICE_ID", ftInteger},
                       {"SERVICE", ftString, 52},
                       {"AMOUNT", ftFloat},
                       {"SUMPRICE", ftFloat},
                       {"DISCONT", ftFloat},
                       {"PRICE_OUT_DISCONT", ftFloat},
                       {"POS_SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  // Group footers mirror the headers around detail row 17: header rows 9, 11, 13, 15 close in rows
  // 25, 23, 21, 19, so the inner group ends first. The group numbers are the ones BeforeBuild
  // names when it deletes GroupHeader3 and GroupHeader4.
  AddGroup(1, "A9:K9", "ID", "A25:K25");
  AddGroup(2, "A11:K11", "POS_EMITENT", "A23:K23");
  AddGroup(3, "A13:K13", "POS_FILIAL", "A21:K21");
  AddGroup(4, "A15:K15", "GRAF_NUM", "A19:K19");
  exlrptMain->Bands().Add(xlrbtMasterData, "A17:K17");
  exlrptMain->Bands().Add(xlrbtSummary, "A27:K43");
  SetFlagColumn("K", "F", {"MasterData"});
  SummarySet.set(6);
}

void TEXLEmitentServiceReportDM::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitentService");
  DS_Total->CreateDataSet();
  // Sorted by name for reading; the ID behind it keeps two services of the same name in a fixed
  // order.
  DS_Total->SetIndexFieldNames("SERVICE;SERVICE_ID");
  SetDictField("CaptionItog", "");
  KeepTemplateText("A" + IntToStr(TotalsRow) + ":K" + IntToStr(TotalsRow));
}

TOraStoredProc* TEXLEmitentServiceReportDM::GetReportProc() {
  // BeforeBuild deletes groups by these same two flags, so the procedure and the layout must be
  // changed together.
  if (DetailByCards) return DistinguishFilials ? ospCardSrvBalance : ospCardSrvBalance2;
  return DistinguishFilials ? ospServiceBalance : ospServiceBalance2;
}

void TEXLEmitentServiceReportDM::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 5, 9, 10, 11});
}

void TEXLEmitentServiceReportDM::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  // The base call comes first because the sums below are read from the current row of DS, which it
  // fills.
  TEXLBaseEmitentReportDM::AppendRow(Item, Proc);
  const char* sums[] = {"AMOUNT", "DISCONT", "SUMPRICE", "PRICE_OUT_DISCONT", "POS_SUMPRICE"};
  if (DS_Total->Locate("SERVICE_ID", DS->FieldByName("SERVICE_ID")->Value())) {  // by key: names may repeat
    DS_Total->Edit();
    for (const char* name : sums)
      DS_Total->FieldByName(name)->SetAsFloat(DS_Total->FieldByName(name)->AsFloat() + DS->FieldByName(name)->AsFloat());
    DS_Total->Post();
    return;
  }
  DS_Total->Append();
  DS_Total->FieldByName("SERVICE_ID")->SetValue(DS->FieldByName("SERVICE_ID")->Value());
  DS_Total->FieldByName("SERVICE")->SetValue(DS->FieldByName("SERVICE")->Value());
  for (const char* name : sums) DS_Total->FieldByName(name)->SetAsFloat(DS->FieldByName(name)->AsFloat());
  DS_Total->Post();
}

void TEXLEmitentServiceReportDM::BeforeBuild() {
  if (!DetailByCards) DeleteGroup("GroupHeader4");
  if (!DistinguishFilials) DeleteGroup("GroupHeader3");
  SetNumberFormat("F21;F23;F25;F27;F30", "", 1);
  SetNumberFormat("G17:J17;G19:J19;G21:J21;G23:J23;G25:J25;G27:J27;G30:J30", "", 3);
  // F30 is not in this list, so the quantity per service stays even when the mixed totals are
  // blanked.
  if (!TotalsOfQuantity)
    for (const char* cell : {"F21", "F23", "F25", "F27"}) SetRangeValues(cell, Null);
  // Zero width hides the column without shifting the letters, so the range E to J in DoAfterBuild
  // still fits.
  if (!ShowCostWithoutDiscount) exlrptMain->Sheet().Range("J:J").SetColumnWidth(0);
  if (TotalByServices) SetDictField("CaptionItog", TranslateAplText(rrstrTotalOfService) + ":");
}

void TEXLEmitentServiceReportDM::FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                            int Row, int TemplateRow) {
  TEXLBaseEmitentReportDM::FormatCell(Band, Value, Sheet, Col, Row, TemplateRow);
  // Testing one column queues the sheet row once instead of once per cell.
  if (!TotalByServices && Col == 5 && (TemplateRow == TotalsCaptionRow || TemplateRow == TotalsRow))
    RowsToHide.push_back(Row);
}

void TEXLEmitentServiceReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseEmitentReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  const int row = TotalByServices ? GetRowInReport(TotalsRow, GetBandByType(xlrbtSummary, 1)) : -1;
  if (row > 0) OutTotalDataSet(DS_Total, "E" + IntToStr(row) + ":J" + IntToStr(row), false);
}
