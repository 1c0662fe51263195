/*
 * Holds two reports that share one pattern: CountItem passes an item's keys to a server routine
 * and appends the returned rows to DS, and the template's bands then lay DS out. The tariff report
 * asks for prices on TariffDate and can drop a column once the sheet is built. The discount report
 * can do without the split by service, in which case its template rows and bands are rearranged
 * just before the build. Options must be set before the items are counted, because the routines'
 * parameters are taken from them.
 */
#include "uEXLTariffOfTerminal.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The owner component frees the procedure, so callers keep a plain pointer. Routine is the bare
// name; the schema and package are put in front here.
TOraStoredProc* NewProc(TComponent* Owner, const char* Name, const char* Routine) {
  auto* p = new TOraStoredProc(Owner);
  p->SetName(Name);
  p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + Routine);
  return p;
}

}  // namespace

// --- Report 11 ---------------------------------------------------------------------------------------

TEXLTariffOfTerminal::TEXLTariffOfTerminal(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocTariffOfTerminal = NewProc(this, "stprocTariffOfTerminal", "GET_TARIFF_OF_TERMINAL");
  // CountItem fills the first six fields by position, POS to Date_Begin_Price, so their order must
  // match its value list. The fields from SERVICE_NAME on get no value there.
  AddField(DS, "POS", ftString, 255);
  AddField(DS, "TERMINAL", ftString, 255);
  AddField(DS, "SERVICE", ftString, 255)->Required = true;
  AddField(DS, "PRICE", ftFloat)->Required = true;
  AddField(DS, "ADDRESS", ftString, 250);
  AddField(DS, "Date_Begin_Price", ftDateTime);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 120);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  AddGroup(1, "A9:H10", "POS", "A14:H14");
  // The terminal level has a header and no footer, so it is added as a plain band with its key
  // field and not through AddGroup.
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:H11", 2).KeyField = "TERMINAL";
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:H12");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:H26");
  // The date is put into the title just before the build, when TariffDate has its final value.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("F12", "", 2);
    SetDictField("DateOfReport", DateTimeToStr(TariffDate));
  };
}

void TEXLTariffOfTerminal::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("TariffOfTerminal");
  // The entry starts empty and is overwritten with the date by the OnBeforeBuild handler.
  SetDictField("DateOfReport", "");
}

void TEXLTariffOfTerminal::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TEXLTariffOfTerminal::PrepareData() {
  // The flags are cleared before the base's step, so that it already runs with them off. Flag 5
  // stays as it was when the report goes by groups.
  SummarySet.reset(0);
  if (!ByGroup) SummarySet.reset(5);
  TEXLBasePOSZKRepDM::PrepareData();
}

void TEXLTariffOfTerminal::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = stprocTariffOfTerminal;
  proc->Close();
  // The keys are read by position: 0 issuer, 1 branch, 2 outlet. Key 4 goes into ADDRESS below.
  proc->ParamByName("P_EMITENT_ID")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("P_FILIAL_ID")->SetAsFloat(Item->Keys[1].AsInteger());
  proc->ParamByName("P_POS_ID")->SetAsFloat(Item->Keys[2].AsInteger());
  proc->ParamByName("P_DATE")->SetAsDateTime(TariffDate);
  proc->Open();
  for (proc->First(); !proc->Eof(); proc->Next())
    DS->AppendRecord({Item->Name, proc->FieldByName("terminal")->AsString(), proc->FieldByName("service")->Value(),
                      proc->FieldByName("price")->Value(), Item->Keys[4], proc->FieldByName("Date_Begin_Price")->Value()});
}

void TEXLTariffOfTerminal::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The column is removed from the finished sheet and not from the template, so the bands can keep
  // their A to H ranges during the build. Column H then moves into G.
  if (!ShowPriceBeginDate) Sheet.Range("G:G").EntireColumn().Delete(xlShiftToLeft);
}

// --- Report 35 ---------------------------------------------------------------------------------------

TEXLPOSDicsountRep::TEXLPOSDicsountRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetDiscountBalance = NewProc(this, "ospGetDiscountBalance", "GET_DISCOUNT_BALANCE");
  // The value list in CountItem follows this order for the first nine fields, ID_TO to SUMPRICE;
  // EMITENT_NAME is left without a value there.
  AddField(DS, "ID_TO", ftInteger);
  AddField(DS, "POS_NAME", ftString, 400);
  AddField(DS, "SRV_ID", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "DISCONT_PERCENT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  AddGroup(1, "A8:L8", "POS_NAME", "A14:L15");
  AddGroup(2, "A9:L10", "SRV_ID", "A12:L13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:L11");
  exlrptMain->Bands().Add(xlrbtSummary, "A16:L29");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLPOSDicsountRep::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("PosDiscountRep");
}

void TEXLPOSDicsountRep::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11, 13});
}

void TEXLPOSDicsountRep::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = ospGetDiscountBalance;
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetAsInteger(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_FILIAL")->SetAsInteger(Item->Keys[1].AsInteger());
  proc->ParamByName("PID_POS")->SetAsInteger(Item->Keys[2].AsInteger());
  // The same option decides the rows the routine returns and the bands exlrptMainBeforeBuild
  // keeps, so it must not change between the two.
  proc->ParamByName("PSERVICEDETAIL")->SetAsInteger(ServiceDetail ? 1 : 0);
  proc->Open();
  for (proc->First(); !proc->Eof(); proc->Next())
    DS->AppendRecord({proc->FieldByName("ID_TO")->Value(), proc->FieldByName("POS_NAME")->Value(),
                      proc->FieldByName("SRV_ID")->Value(), proc->FieldByName("SRV_NAME")->Value(),
                      proc->FieldByName("AMOUNT")->AsFloat(), proc->FieldByName("DISCONT_PERCENT")->AsFloat(),
                      proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(), proc->FieldByName("DISCONT")->AsFloat(),
                      proc->FieldByName("SUMPRICE")->AsFloat()});
}

// The template is laid out for the split by service; without it the
// service header and footer go.
void TEXLPOSDicsountRep::exlrptMainBeforeBuild(TEXLReport*) {
  // With the split by service the template is used as it stands.
  if (ServiceDetail) return;
  DeleteGroup("GroupHeader2");
  TWorksheet& templ = exlrptMain->TemplateSheet();
  // Rows are deleted from the bottom up, so that the number 9 still means the same row after 12
  // and 13 are gone. Three rows less in all: the data row moves from 11 to 10, being below row 9
  // only, and the outer footer from 14-15 to 11-12. The bands are then given these new ranges.
  templ.DeleteRows(12, 2);
  templ.DeleteRows(9, 1);
  if (TEXLReportBand* data = exlrptMain->Bands().Find("MasterData")) data->SetRange("A10:L10");
  if (TEXLReportBand* footer = exlrptMain->Bands().Find("GroupFooter1 - GH1")) footer->SetRange("A11:L12");
  GetBandByType(xlrbtSummary, 1)->SetRange("A13:L25");
}
