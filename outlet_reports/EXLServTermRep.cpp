/*
 * Prints turnover by outlet, terminal and work line in two layouts: TEXLServTerm by service, and
 * TEXLPriceTerm with the price of each service added. In both, CountItem runs a stored procedure
 * for one checked item, appends its rows to DS and remembers the name of service 1 in
 * MainItemName. The build comes later and compares column E with that name to choose the quantity
 * format, so the items must be counted first. The two derived classes keep all of this and only
 * point the procedure object at another routine, one of them also moving a header band.
 */
#include "EXLServTermRep.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Has to match the master data band "A15:J15" set in the TEXLServTerm constructor; if the band
// moves and this does not, the main service's quantities lose their cost format.
constexpr int DataRow = 15;

}  // namespace

TEXLServTerm::TEXLServTerm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SP_Service_WorkLine = new TOraStoredProc(this);
  SP_Service_WorkLine->SetName("SP_Service_WorkLine");
  SP_Service_WorkLine->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_BALANCE_WRL");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  // TERMINAL is listed last because CountItem appends by position, with the terminal right after
  // the four amounts.
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE", "TERMINAL"}) AddField(DS, name, ftFloat);
  AddField(DS, "WORKLINE_NAME", ftString, 100);
  AddField(DS, "ID_WORKLINE", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 120);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  AddGroup(1, "A9:J9", "POS_NAME", "A17:J18");
  // The terminal level is added directly rather than through AddGroup because it has a header and
  // no footer; totals are printed for the work line (row 16) and the item (rows 17 and 18).
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:J10", 2).KeyField = "TERMINAL";
  AddGroup(3, "A12:J13", "WORKLINE_NAME", "A16:J16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:J15");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:J31");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("F15", "", 1);
    SetNumberFormat("G15", "I19", 3);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

TEXLServTermPrice::TEXLServTermPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLServTerm(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The base constructor has already created this object, so it is redirected, not replaced.
  // CountItem is inherited, so the routine named here must take the same three parameters and
  // return the same columns.
  SP_Service_WorkLine->SetName("SP_Service_WorkLine_PriceTerminal");
  SP_Service_WorkLine->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_TPOS_BALANCE_WRL");
}

void TEXLServTerm::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("SERVTERM");
  // Sets 50 dictionary entries, ten numbers for each of five names, from SERVICE_1 to SUMPRICE_10.
  for (int n = 1; n <= 10; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
  SetDictField("CaptionItog", "");
}

void TEXLServTerm::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11, 13});
}

void TEXLServTerm::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = SP_Service_WorkLine;
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  proc->ParamByName("PSELECT_TYPE")->SetAsFloat(SelectType);
  proc->Open();
  // Leaving before ItemNo is raised keeps the item numbers consecutive when an item has no rows.
  if (proc->IsEmpty()) return;
  ++ItemNo;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const std::string service = proc->FieldByName("SERVICE")->AsString();
    // The 13 values follow the AddField order and stop before EMITENT_NAME. ID_FILIAL is null, as
    // the query is made by issuer and outlet only. The source columns DISCOUNT and AFTER_SUMPRICE
    // land in DISCONT and SUMPRICE, and TERMINAL arrives as text that StrToFloat must be able to
    // read as a number.
    DS->AppendRecord({ItemNo, Item->Keys[0], Variant::Null(), Item->Keys[2], Item->Name, service,
                      proc->FieldByName("AMOUNT")->AsFloat(), proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                      proc->FieldByName("DISCOUNT")->AsFloat(), proc->FieldByName("AFTER_SUMPRICE")->AsFloat(),
                      StrToFloat(proc->FieldByName("TERMINAL")->AsString()),
                      proc->FieldByName("WORKLINE_NAME")->AsString(), proc->FieldByName("ID_WORKLINE")->AsFloat()});
    // The first name met for service 1 is kept for the whole report; later items do not replace
    // it.
    if (proc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty()) MainItemName = service;
  }
}

void TEXLServTerm::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                        int TemplateRow) {
  // The match is on the printed service name, so it works only once CountItem has found service 1;
  // until then MainItemName is empty and no cell is touched. When E27, printed from template row
  // 15, equals that name, F27 takes the cost format. Footer rows never pass the first test.
  if (TemplateRow != DataRow || Col != 5 || MainItemName.empty() || VarToStr(Value) != MainItemName) return;
  Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
}

// --- Report 4 ---------------------------------------------------------------------------------------

TEXLPriceTerm::TEXLPriceTerm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                             int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SP_Price_WorkLine = new TOraStoredProc(this);
  SP_Price_WorkLine->SetName("SP_Price_WorkLine");
  SP_Price_WorkLine->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_PRICE_BALANCE_WRL");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE", "TERMINAL"}) AddField(DS, name, ftFloat);
  AddField(DS, "WORKLINE_NAME", ftString, 100);
  AddField(DS, "ID_WORKLINE", ftFloat);
  // PRICE stands after the work line fields, so CountItem appends it as the last of its 14 values;
  // EMITENT_NAME behind it gets none.
  AddField(DS, "PRICE", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 200);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  AddGroup(1, "A9:K9", "POS_NAME", "A18:K19");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:K10", 2).KeyField = "TERMINAL";
  AddGroup(3, "A11:K12", "WORKLINE_NAME", "A17:K17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A16:K16");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:K32");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("F16", "", 1);
    SetNumberFormat("G16", "J20", 3);
    // H16 falls inside the G16 to J20 block formatted just before, so this call must stay after it
    // for the price column to keep its own format.
    SetNumberFormat("H16", "", 2);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // Row 16 is the master data band "A16:K16" of this layout, one lower than in TEXLServTerm; the
    // two numbers have to be changed together.
    if (TemplateRow == 16 && Col == 5 && !MainItemName.empty() && VarToStr(Value) == MainItemName)
      Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
  };
}

TEXLPriceTermPrice::TEXLPriceTermPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLPriceTerm(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SP_Price_WorkLine->SetName("SP_Price_WorkLine_PriceTerminal");
  SP_Price_WorkLine->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_TPOS_PRICE_BALANCE_WRL");
  // Moves the work line header one row down, from rows 11 and 12 to rows 12 and 13 of the same
  // template sheet. The other bands keep the ranges given by the base constructor.
  if (TEXLReportBand* shift = exlrptMain->Bands().Find("GroupHeader3")) shift->SetRange("A12:K13");
}

void TEXLPriceTerm::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("PriceTerm");
  SetDictField("CaptionItog", "");
}

void TEXLPriceTerm::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11});
}

void TEXLPriceTerm::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = SP_Price_WorkLine;
  // Closes a result left open by an earlier run before the parameters change, for example when an
  // exception skipped the Close at the end.
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  proc->ParamByName("PSELECT_TYPE")->SetAsFloat(SelectType);
  proc->Open();
  if (!proc->IsEmpty()) {
    ++ItemNo;
    for (proc->First(); !proc->Eof(); proc->Next()) {
      const std::string service = proc->FieldByName("SERVICE")->AsString();
      // Same positions as in TEXLServTerm::CountItem, with PRICE added at the end. Each returned
      // row becomes one record, so a service sold at two prices on one work line gives two records
      // if the procedure returns two rows.
      DS->AppendRecord({ItemNo, Item->Keys[0], Variant::Null(), Item->Keys[2], Item->Name, service,
                        proc->FieldByName("AMOUNT")->AsFloat(), proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                        proc->FieldByName("DISCOUNT")->AsFloat(), proc->FieldByName("AFTER_SUMPRICE")->AsFloat(),
                        StrToFloat(proc->FieldByName("TERMINAL")->AsString()),
                        proc->FieldByName("WORKLINE_NAME")->AsString(), proc->FieldByName("ID_WORKLINE")->AsFloat(),
                        proc->FieldByName("PRICE")->AsFloat()});
      if (proc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty()) MainItemName = service;
    }
  }
  proc->Close();
}
