/*
 * Lists the sales of each outlet or outlet group, split by emitent or emitent group and then by
 * service. CountItem copies the procedure's rows into DS as they come, and the sheet's two nested
 * groups follow the outlet name and the emitent. Before the build, columns the options do not call
 * for are removed from the template. That shifts the service name, so its current position is kept
 * in ServiceNameCol for the cell handler, which must be told before any cell is formatted.
 */
#include "uEXLPOSEmtBalanceRep.h"

#include "LangPack.h"
#include "SysUtils.h"

TEXLPOSEmtBalance::TEXLPOSEmtBalance(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_POS_EMT_BALANCE = new TOraStoredProc(this);
  ospGET_POS_EMT_BALANCE->SetName("ospGET_POS_EMT_BALANCE");
  ospGET_POS_EMT_BALANCE->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_EMT_BALANCE");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "NamePOS", ftString, 255);
  AddField(DS, "ID_EMT", ftInteger);
  AddField(DS, "EmtName", ftString, 255);
  AddField(DS, "adress", ftString, 200);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"PRICE", "AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  EXLReport = ExlRep;
  ExlRep->Bands().Add(xlrbtTitle, "A1:L7");
  // The outlet group encloses the emitent group. Rows have to arrive in that order, or a group
  // would be broken into pieces.
  AddGroup(1, "A9:L9", "NamePOS", "A18:L18");
  AddGroup(2, "A11:L11", "ID_EMT", "A15:L15");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:L13");
  ExlRep->Bands().Add(xlrbtSummary, "A19:L32");
  for (const char* name : {"POS", "Emit"}) ExlRep->Dictionary().Add(name);
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
}

void TEXLPOSEmtBalance::AfterCreate() {
  EXLReport = ExlRep;
  TEXLBasePOSZKRepDM::AfterCreate();
  ExlRep->SetTemplSheet("PosEmtBalance");
  SetDictField("POS", "");
  SetDictField("Emit", "");
  ServiceNameCol = 5;
}

void TEXLPOSEmtBalance::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 7, 8, 9, 10, 11, 12});
}

TOraStoredProc* TEXLPOSEmtBalance::GetspProc() { return ospGET_POS_EMT_BALANCE; }

void TEXLPOSEmtBalance::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = ospGET_POS_EMT_BALANCE;
  proc->Close();
  try {
    proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    proc->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    proc->ParamByName("P_IS_GR_EMT")->SetAsFloat(IsGrEmt);
    proc->ParamByName("P_PRICE_BREAK")->SetAsFloat(PriceBreakdown ? 1 : 0);
    proc->ParamByName("P_PRICE_TERM")->SetAsFloat(PriceTerminal ? 1 : 0);
    proc->Open();
    auto f = [proc](const char* name) { return proc->FieldByName(name); };
    for (proc->First(); !proc->Eof(); proc->Next()) {
      const int service = f("ID_SERVICE")->AsInteger();
      const std::string name = f("SERVICE")->AsString();
      // Positional, in the order of the constructor's fields. The outlet's id, name and address
      // come from the item, the rest from the procedure's row.
      DS->AppendRecord({Item->Keys[2].AsInteger(), Item->Name, f("ID_EMT")->AsInteger(), f("EMT_NAME")->AsString(),
                        VarToStr(Item->Keys[4]), service, name, f("TRUE_PRICE")->AsFloat(), f("AMOUNT")->AsFloat(),
                        f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(), f("AFTER_SUMPRICE")->AsFloat(), " "});
      if (service == 1 && MainItemName.empty()) MainItemName = name;
    }
    proc->Close();
  } catch (...) {
    // The procedure is closed on this path as well before the error is passed on.
    proc->Close();
    throw;
  }
}

void TEXLPOSEmtBalance::ExlRepBeforeBuild(TEXLReport*) {
  // The formats name columns by their letters in the untouched template, so they are set before
  // any column is removed.
  SetNumberFormat("G13", "", 1);
  SetNumberFormat("I13", "K20", 3);
  SetNumberFormat("H13", "", 2);
  SetDictField("Emit", TranslateAplText(IsGrEmt != 0 ? rstrEmitentGroups : rstrEmitents));
  SetDictField("POS", TranslateAplText(ByGroup ? rstrPOSGroups : rstr_abr_POS));
  // H goes before C. Removing C first would move the price to G, and deleting H would then hit the
  // wrong column.
  if (!PriceBreakdown) DeleteColumn("H");
  if (ByGroup || !ShowPOSAddress) {
    // Without the address the service name moves from column 5 to 4 and the quantity from 7 to 6.
    DeleteColumn("C");
    ServiceNameCol = 4;
  } else {
    // Set again here, so the column does not depend on an earlier build that dropped the address.
    ServiceNameCol = 5;
  }
}

// The main service's quantity is money.
void TEXLPOSEmtBalance::ExlRepFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                         int TemplateRow) {
  if (TemplateRow != 13 || Col != ServiceNameCol || MainItemName.empty() || VarToStr(Value) != MainItemName) return;
  // The quantity stands two columns right of the name. Removing the price column leaves this
  // distance alone, as H lies further right.
  Sheet.Cells(Row, ServiceNameCol == 4 ? 6 : 7).SetNumberFormat(GetCostFormat());
}
