/*
 * Defines six issuer reports on the common base: turnover by price, two reports by outlet group,
 * sales at outlets, allowed outlets and turnover by outlet. Each constructor sets up the stored
 * procedures, the fields of DS and the template bands, and AfterCreate picks the template sheet.
 * During a run the rows go into DS, and BeforeBuild adjusts the template before it is filled, so
 * the options must be set before the run. The outlet group reports share a base class that repeats
 * the count for each group of a list. The sales report also gathers service totals in a second
 * dataset, which it writes out after the build.
 */
#include "EXLEmitentFamily.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// Creates a procedure component belonging to Owner, which frees it, so the reports keep plain
// pointers. The package prefix is added here and callers pass the bare routine: "GET_EMITENT_SALE"
// becomes "OWNER.EMITENT_BALANCE_PACK.GET_EMITENT_SALE".
TOraStoredProc* Proc(TComponent* Owner, const char* Name, const std::string& Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName("OWNER.EMITENT_BALANCE_PACK." + Routine);
  return proc;
}

}  // namespace

// --- report 1 ------------------------------------------------------------------------------------

TEXLEmitentPriceReportDM::TEXLEmitentPriceReportDM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // Both procedures are created up front because DetailByCards is not known yet; GetReportProc
  // chooses between them when it is called.
  ospCardPrice = Proc(this, "ospCardPrice", "GET_EMITENT_CARD_PRICE_BALANCE");
  ospPrice = Proc(this, "ospPrice", "GET_EMITENT_PRICE_BALANCE");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"POS_EMITENT", ftString, 160},
                 {"SERVICE", ftString, 52},
                 {"AMOUNT", ftFloat},
                 {"PRICE", ftFloat},
                 {"SUMPRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"GRAF_NUM", ftString, 40},
                 {"SERVICE_ID", ftInteger},
                 {"POS_SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  // The groups nest in the order of their numbers: issuer, outlet, card, service. The rows must
  // arrive with equal keys together, since a group closes as soon as its field changes.
  AddGroup(1, "A9:L9", "ID", "A26:L26");
  AddGroup(2, "A11:L11", "POS_EMITENT", "A23:L23");
  AddGroup(3, "A13:L13", "GRAF_NUM", "A21:L21");
  AddGroup(4, "A15:L15", "SERVICE_ID", "A19:L19");  // by key: names may repeat
  exlrptMain->Bands().Add(xlrbtMasterData, "A17:L17");
  exlrptMain->Bands().Add(xlrbtSummary, "A28:L41");
  SetFlagColumn("L", "F", {"MasterData"});
}

void TEXLEmitentPriceReportDM::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitentPrice");
}

void TEXLEmitentPriceReportDM::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  // Adds to the caption groups already in ResGroups, so the inherited AddResFields has to run
  // first. The other reports here follow the same order.
  SetResGroups(ResGroups + TCaptionGroups{1, 5, 9, 11});
}

void TEXLEmitentPriceReportDM::BeforeBuild() {
  // The two options act independently. With both off, the rows stand directly under the outlet;
  // with only AveragePrice on, the service level follows the outlet level without a card level
  // between them.
  if (!DetailByCards) DeleteGroup("GroupHeader3");
  if (!AveragePrice) DeleteGroup("GroupHeader4");
  SetNumberFormat("H17;H19", "", 2);
  // These are template addresses: row 17 is the data row, rows 19, 21, 23 and 26 are the group
  // footers and row 28 belongs to the summary. They must be changed together with the bands in the
  // constructor.
  SetNumberFormat("G17;J17;I17;G19;J19;I19;G21;J21;I21;G23;J23;I23;G26;J26;I26;G28;J28;I28", "", 3);
  SetNumberFormat("F19;F27;F28", "", 1);
}

// --- reports 3 and 4 ------------------------------------------------------------------------------

void TEXLEmitentPosGrpBaseDM::Prepare() {
  // Emptied first, so that a repeated Prepare does not add the same groups again.
  FGroups.clear();
  // Spaces and empty parts are skipped: "3, 7,,12" gives 3, 7 and 12. A part that is not a number
  // makes StrToInt raise an exception. Duplicates are kept, so a group named twice is also counted
  // twice.
  for (const std::string& part : SplitString(POSGroupList, ","))
    if (!Trim(part).empty()) FGroups.push_back(StrToInt(Trim(part)));
  // A list of nothing but commas and spaces ends here too, because the test is on the parsed
  // groups and not on the text.
  if (FGroups.empty()) throw Exception(TranslateAplText(rstrNotSetPOSGroupList));
  TEXLBaseEmitentReportDM::Prepare();
}

// Runs the inherited count once per group. FGroup carries the current group to SetReportParams and
// AppendRow, so it must be set before the inherited call. For the list "3,7" an item is counted
// with FGroup 3 and then with FGroup 7.
void TEXLEmitentPosGrpBaseDM::CountItem(TDBItem* Item) {
  for (int group : FGroups) {
    FGroup = group;
    TEXLBaseEmitentReportDM::CountItem(Item);
  }
}

void TEXLEmitentPosGrpBaseDM::SetReportParams(TOraStoredProc* Proc, TDBItem*) {
  Proc->ParamByName("PID_GROUP")->SetAsInteger(FGroup);
}

void TEXLEmitentPosGrpBaseDM::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  DS->Append();
  CopyRow(Item, Proc);
  // The group's ID comes from FGroup, the value sent with the call, while its name and the firm's
  // details come from the output parameters. They are therefore the same on each row of one call.
  DS->FieldByName("ID_GRPOS")->SetAsInteger(FGroup);
  DS->FieldByName("GRPOSNAME")->SetValue(Proc->ParamByName("PGROUPNAME")->Value());
  DS->FieldByName("FIRM_INN")->SetValue(Proc->ParamByName("PFIRM_INN")->Value());
  // Report 3 defines these three fields and report 4 does not. FindField returns null for a
  // missing field, where FieldByName would raise an exception.
  if (TField* f = DS->FindField("GR_FIRM_NAME")) f->SetValue(Proc->ParamByName("PFIRM_NAME")->Value());
  if (TField* f = DS->FindField("FIRM_OKPO")) f->SetValue(Proc->ParamByName("PFIRM_OKPO")->Value());
  if (TField* f = DS->FindField("FIRM_ADRES")) f->SetValue(Proc->ParamByName("PFIRM_ADRES")->Value());
  DS->Post();
}

TEXLEmitentPosGrpReportDM::TEXLEmitentPosGrpReportDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLEmitentPosGrpBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospCardGrPos = Proc(this, "ospCardGrPos", "GET_EMITENT_CARD_GRPOS_BALANCE");
  ospGrPos = Proc(this, "ospGrPos", "GET_EMITENT_GRPOS_BALANCE");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"ID_GRPOS", ftInteger},
                 {"GRPOSNAME", ftString, 60},
                 {"SERVICE", ftString, 52},
                 {"AMOUNT", ftFloat},
                 {"SUMPRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"GR_FIRM_NAME", ftString, 60},
                 {"FIRM_INN", ftString, 12},
                 {"FIRM_OKPO", ftString, 12},
                 {"FIRM_ADRES", ftString, 100},
                 {"GRAF_NUM", ftString, 40},
                 {"PRICE", ftFloat},
                 {"SERVICE_ID", ftInteger},
                 {"POS_SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  AddGroup(1, "A9:L9", "ID", "A22:L22");
  // Breaks on the group's ID and not on its name, so two outlet groups with the same name keep
  // separate totals.
  AddGroup(2, "A11:L11", "ID_GRPOS", "A19:L19");
  AddGroup(3, "A13:L13", "GRAF_NUM", "A17:L17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:L15");
  exlrptMain->Bands().Add(xlrbtSummary, "A24:L37");
  SetFlagColumn("L", "F", {"MasterData"});
}

void TEXLEmitentPosGrpReportDM::AfterCreate() {
  TEXLEmitentPosGrpBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitentPosGrp");
}

void TEXLEmitentPosGrpReportDM::AddResFields() {
  TEXLEmitentPosGrpBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 9, 11});
}

void TEXLEmitentPosGrpReportDM::SetReportParams(TOraStoredProc* Proc, TDBItem* Item) {
  // The inherited call supplies PID_GROUP; without it the procedure would not be told which outlet
  // group to count.
  TEXLEmitentPosGrpBaseDM::SetReportParams(Proc, Item);
  Proc->ParamByName("PDIVIDEPRICE")->SetAsInteger(DivideByPrice ? 1 : 0);
}

void TEXLEmitentPosGrpReportDM::BeforeBuild() {
  if (!DetailByCards) DeleteGroup("GroupHeader3");
  // Zero width hides the column without removing it, so the columns to its right keep their
  // letters and the addresses below stay valid.
  if (!DivideByPrice) exlrptMain->Sheet().Range("H:H").SetColumnWidth(0);
  SetNumberFormat("G15", "", 2);
  SetNumberFormat("H15:J15;H17:J17;H19:J19;H22:J22;H24:J24", "", 3);
}

TEXLEmitGrpPOSServRep::TEXLEmitGrpPOSServRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLEmitentPosGrpBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGrPosTrn = Proc(this, "ospGrPosTrn", "GET_EMITENT_GRPOS_TRN");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"FIRM_INN", ftString, 12},
                 {"ID_GRPOS", ftInteger},
                 {"GRPOSNAME", ftString, 60},
                 {"DATEOF", ftString, 30},
                 {"GRAF_NUM", ftString, 40},
                 {"SERVICE", ftString, 52},
                 {"POS_EMITENT", ftString, 160},
                 {"TERMINAL", ftString, 10},
                 {"OPERATION", ftString, 40},
                 {"AMOUNT", ftFloat},
                 {"PRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"SUMPRICE", ftFloat},
                 {"ID_SERVICE", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O7");
  AddGroup(1, "A9:O9", "ID", "A22:O22");
  AddGroup(2, "A11:O11", "ID_GRPOS", "A20:O20");
  AddGroup(3, "A13:O13", "ID_SERVICE", "A17:O17");  // by key: names may repeat
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:O15");
  exlrptMain->Bands().Add(xlrbtSummary, "A24:O37");
  SetFlagColumn("O", "I", {"MasterData", "GroupFooter3 - GH3"});
  SummarySet.set(0);
}

void TEXLEmitGrpPOSServRep::AfterCreate() {
  TEXLEmitentPosGrpBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitGrpPOSServ");
}

void TEXLEmitGrpPOSServRep::AddResFields() {
  TEXLEmitentPosGrpBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 5, 9, 10, 11});
}

// The firm of the call in place of the issuer's name field; dates as text.
void TEXLEmitGrpPOSServRep::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  // The inherited method has already posted the row, so it is reopened to change two fields. Last
  // finds it only while DS keeps the order of appending; an active index that sorts the rows could
  // put another row at the end.
  TEXLEmitentPosGrpBaseDM::AppendRow(Item, Proc);
  DS->Last();
  DS->Edit();
  // When the call returns no firm name, the name already in the row stays.
  if (!Proc->ParamByName("PFIRM_NAME")->IsNull())
    DS->FieldByName("FIRM_NAME")->SetValue(Proc->ParamByName("PFIRM_NAME")->Value());
  // DATEOF is a string field in this report, unlike the date field in the procedure's result, so
  // the text is formed here with DateTimeFormat.
  DS->FieldByName("DATEOF")->SetAsString(FormatDateTime(DateTimeFormat, Proc->FieldByName("DATEOF")->AsDateTime()));
  DS->Post();
}

void TEXLEmitGrpPOSServRep::BeforeBuild() {
  SetNumberFormat("K15:L15;K17:L17;K20:L20;K22:L22;K24:L24", "", 3);
  SetNumberFormat("J15", "", 2);
}

// --- report 5 ------------------------------------------------------------------------------------

namespace {
// Template rows of the service totals, both inside the summary band A23:J39. If they move in the
// template, the addresses in row 26 that BeforeBuild formats have to move with them.
constexpr int SaleTotalsCaptionRow = 25, SaleTotalsRow = 26;
}

TEXLEmitentSale::TEXLEmitentSale(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospSale = Proc(this, "ospSale", "GET_EMITENT_SALE");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"ID_EMITENT", ftInteger},
                 {"ID_FILIAL", ftInteger},
                 {"ID_POS", ftInteger},
                 {"NAME_POS", ftString, 120},
                 {"CAPTION_POS", ftString, 100},
                 {"ID_SERVICE", ftInteger},
                 {"NAME_SERVICE", ftString, 52},
                 {"ID_EMITENT_CLIENT", ftInteger},
                 {"NAME_EMITENT_CLIENT", ftString, 120},
                 {"PRICE", ftFloat},
                 {"AMOUNT", ftFloat},
                 {"SUMPRICE", ftFloat}});
  // Gathers one row per service over the whole report, across issuers and outlets. DISCONT holds
  // the average price here, not a discount.
  DS_Total = new TClientDataSet(this);
  DS_Total->SetName("DS_Total");
  AddFields(DS_Total,
            {{"SERVICE_ID", ftInteger}, {"SERVICE", ftString, 52}, {"AMOUNT", ftFloat}, {"DISCONT", ftFloat},
             {"SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  AddGroup(1, "A9:J9", "ID", "A21:J21");
  AddGroup(2, "A11:J11", "CAPTION_POS", "A19:J19");
  AddGroup(3, "A13:J13", "ID_SERVICE", "A17:J17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:J15");
  exlrptMain->Bands().Add(xlrbtSummary, "A23:J39");
  SetFlagColumn("J", "F", {"MasterData"});
}

void TEXLEmitentSale::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitentSale");
  // The fields were added in the constructor, and the dataset has to exist before AppendRow can
  // search it or add to it. The index puts the totals in order of service ID.
  DS_Total->CreateDataSet();
  DS_Total->SetIndexFieldNames("SERVICE_ID");
  // Starts as an empty text, so the caption's place stays blank unless BeforeBuild fills it.
  SetDictField("CaptionItog", "");
  KeepTemplateText("A" + IntToStr(SaleTotalsRow) + ":J" + IntToStr(SaleTotalsRow));
}

void TEXLEmitentSale::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 5, 9, 10, 11});
}

void TEXLEmitentSale::SetReportParams(TOraStoredProc* Proc, TDBItem*) {
  Proc->ParamByName("P_SHOW_DELTA_POS")->SetAsInteger(WithoutOutletDiscount ? 1 : 0);
}

void TEXLEmitentSale::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  DS->Append();
  CopyRow(Item, Proc);
  // Group 2 breaks on this text, so the three IDs keep outlets of the same name apart: issuer 5,
  // branch 2, outlet 14 named "North" gives "[5,2,14] North".
  DS->FieldByName("CAPTION_POS")->SetAsString("[" + Proc->FieldByName("ID_EMITENT")->AsString() + "," +
                                              Proc->FieldByName("ID_FILIAL")->AsString() + "," +
                                              Proc->FieldByName("ID_POS")->AsString() + "] " +
                                              Proc->FieldByName("NAME_POS")->AsString());
  DS->FieldByName("NAME_EMITENT_CLIENT")->SetAsString("[" + Proc->FieldByName("ID_EMITENT_CLIENT")->AsString() +
                                                      "] " + Proc->FieldByName("NAME_EMITENT_CLIENT")->AsString());
  DS->Post();
  if (!TotalByServices) return;
  // Post leaves the new row current, so the values can still be read from DS.
  const double amount = DS->FieldByName("AMOUNT")->AsFloat(), sum = DS->FieldByName("SUMPRICE")->AsFloat();
  // Adds to the service's row if there is one and starts it otherwise. Both branches leave the row
  // open, so that the price can be set below before the one Post.
  if (DS_Total->Locate("SERVICE_ID", DS->FieldByName("ID_SERVICE")->Value())) {
    DS_Total->Edit();
    DS_Total->FieldByName("AMOUNT")->SetAsFloat(DS_Total->FieldByName("AMOUNT")->AsFloat() + amount);
    DS_Total->FieldByName("SUMPRICE")->SetAsFloat(DS_Total->FieldByName("SUMPRICE")->AsFloat() + sum);
  } else {
    DS_Total->Append();
    DS_Total->FieldByName("SERVICE_ID")->SetValue(DS->FieldByName("ID_SERVICE")->Value());
    DS_Total->FieldByName("SERVICE")->SetValue(DS->FieldByName("NAME_SERVICE")->Value());
    DS_Total->FieldByName("AMOUNT")->SetAsFloat(amount);
    DS_Total->FieldByName("SUMPRICE")->SetAsFloat(sum);
  }
  // The price column of the services total: the sum over the quantity, not
  // a sum of unit prices.
  const double total = DS_Total->FieldByName("AMOUNT")->AsFloat();
  // Worked out again after each row. Sales of 10 for 500 and 30 for 1380 give 40 for 1880, so the
  // price goes from 50 to 47. If the quantities cancel out to zero, the price is 0 and the
  // division is skipped.
  DS_Total->FieldByName("DISCONT")->SetAsFloat(total == 0 ? 0 : DS_Total->FieldByName("SUMPRICE")->AsFloat() / total);
  DS_Total->Post();
}

void TEXLEmitentSale::BeforeBuild() {
  SetNumberFormat("H15;H17;H19;H21;H23;H26", "", 3);
  SetNumberFormat("G15", "", 2);
  SetNumberFormat("F17;G26", "", 1);
  // Done here and not in AfterCreate, because TotalByServices is a public option that callers can
  // set after the object is created.
  if (TotalByServices) SetDictField("CaptionItog", TranslateAplText(rrstrTotalOfService) + ":");
}

void TEXLEmitentSale::FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                 int TemplateRow) {
  TEXLBaseEmitentReportDM::FormatCell(Band, Value, Sheet, Col, Row, TemplateRow);
  // Without service totals their caption and totals rows are collected for hiding. TemplateRow
  // identifies the line, while Row is where it landed in the report. Testing a single column keeps
  // a row from being added once for each of its cells.
  if (!TotalByServices && Col == 5 && (TemplateRow == SaleTotalsCaptionRow || TemplateRow == SaleTotalsRow))
    RowsToHide.push_back(Row);
}

void TEXLEmitentSale::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseEmitentReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The summary moves down with the number of rows above it, so template row 26 has to be
  // translated into its row in the report. If it landed in row 140, the totals go to E140:H140.
  // The value -1 skips the output when the totals are switched off.
  const int row = TotalByServices ? GetRowInReport(SaleTotalsRow, GetBandByType(xlrbtSummary, 1)) : -1;
  if (row > 0) OutTotalDataSet(DS_Total, "E" + IntToStr(row) + ":H" + IntToStr(row), false);
}

// --- report 8 ------------------------------------------------------------------------------------

TdmEXLEmitAllowedPosRep::TdmEXLEmitAllowedPosRep(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospAllowPos = Proc(this, "ospAllowPos", "GET_ALLOW_POS");
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  AddFields(DS, {{"POS_NAME", ftString, 100}, {"DATE_OF", ftDateTime}, {"ADRESS", ftString, 255}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E7");
  // The empty last argument means no footer: this report lists outlets and has no quantities or
  // sums to total.
  AddGroup(1, "A9:E9", "ID", "");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:E11");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:E24");
}

void TdmEXLEmitAllowedPosRep::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitAllowPos");
}

void TdmEXLEmitAllowedPosRep::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 5, 9, 10, 11});
}

void TdmEXLEmitAllowedPosRep::PrepareData() {
  TEXLBaseEmitentReportDM::PrepareData();
  SetDictField("SummaryDataInfo1", TranslateAplText(rrstrSymbols));
  SetDictField("SummaryDataInfo2", TranslateAplText(rrstr_smb_POS));
  // The third line of the legend explains the symbol for a group or for an issuer, depending on
  // what the run is listed by; the heading in B7 follows the same choice.
  SetDictField("SummaryDataInfo3", TranslateAplText(ByGroup() ? rrstr_smb_EmitentGroup : rrstr_smb_Emitent));
}

void TdmEXLEmitAllowedPosRep::BeforeBuild() {
  SetDictField("DateCaption", "");  // the report has no period
  SetRangeValues("B7", TranslateAplText(ByGroup() ? rrstrEmitentGroup : rrstrEmitent));
}

// --- report 10 -----------------------------------------------------------------------------------

TEXLEmitentPosReportDM::TEXLEmitentPosReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospPosTrn = Proc(this, "ospPosTrn", "GET_EMITENT_POS_TRN");
  AddFields(DS, {{"POS_EMITENT", ftString, 60},
                 {"POS_ID", ftInteger},
                 {"POS_FULL_NAME", ftString, 255},
                 {"GRAF_NUM", ftString, 40},
                 {"SERVICE", ftString, 52},
                 {"AMOUNT", ftFloat},
                 {"SUMPRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"SERVICE_ID", ftInteger},
                 {"POS_SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  AddGroup(1, "A9:L9", "ID", "A23:L23");
  AddGroup(2, "A11:L11", "POS_FULL_NAME", "A20:L20");
  AddGroup(3, "A13:L13", "GRAF_NUM", "A17:L17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:L15");
  exlrptMain->Bands().Add(xlrbtSummary, "A25:L38");
  SetFlagColumn("L", "G", {"MasterData"});
}

void TEXLEmitentPosReportDM::AfterCreate() {
  TEXLBaseEmitentReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitentPos");
}

void TEXLEmitentPosReportDM::AddResFields() {
  TEXLBaseEmitentReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 9, 10, 11});
}

void TEXLEmitentPosReportDM::PrepareData() {
  TEXLBaseEmitentReportDM::PrepareData();
  SetDictField("SummaryDataInfo1", TranslateAplText(rrstrSymbols));
  SetDictField("SummaryDataInfo2", TranslateAplText(rrstr_smb_POS));
  SetDictField("SummaryDataInfo3", TranslateAplText(ByGroup() ? rrstr_smb_EmitentGroup : rrstr_smb_Emitent));
}

void TEXLEmitentPosReportDM::SetReportParams(TOraStoredProc* Proc, TDBItem*) {
  // One procedure serves both forms here, whereas reports 1 and 3 switch between two. The same
  // option removes the card group in BeforeBuild, so it must not change between the call and the
  // build.
  Proc->ParamByName("P_DETAIL_CARD")->SetAsInteger(DetailByCards ? 1 : 0);
}

void TEXLEmitentPosReportDM::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  DS->Append();
  CopyRow(Item, Proc);
  // The procedure names these two columns differently from DS, so they are copied by hand:
  // POS_EMT_ID to POS_EMITENT and CARD_NUM to GRAF_NUM, the field that group 3 breaks on.
  DS->FieldByName("POS_EMITENT")->SetValue(Proc->FieldByName("POS_EMT_ID")->Value());
  DS->FieldByName("GRAF_NUM")->SetValue(Proc->FieldByName("CARD_NUM")->Value());
  DS->Post();
}

void TEXLEmitentPosReportDM::BeforeBuild() {
  if (!DetailByCards) DeleteGroup("GroupHeader3");
  SetNumberFormat("H15:J15;H17:J17;H20:J20;H23:J23;H25:J25", "", 3);
}

void TEXLEmitentPosReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseEmitentReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Hides column E in the finished sheet when there is no card detail; the other columns keep
  // their places.
  if (!DetailByCards) Sheet.Range("E:E").SetColumnWidth(0);
  // Cells takes the row first, so this is C7, in the last row of the title band.
  Sheet.Cells(7, 3).SetValue(TranslateAplText(ByGroup() ? rrstrEmitentGroup : rrstrEmitent));
}
