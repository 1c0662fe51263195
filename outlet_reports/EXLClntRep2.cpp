/*
 * Builds a turnover report by outlet and client from two stored procedures whose rows are read in
 * the same way. The constructor fixes the fields of DS and the bands of the template; CountItem
 * then takes one item at a time and lets ReadItemRows append the rows of the procedures that the
 * options switch on. During the build two handlers set number formats, and DoAfterBuild may hide a
 * column. CurrentProc, ItemNo and MainItemName carry state between these steps: the query in use,
 * the number of the item and the service whose quantity gets the cost format.
 */
#include "EXLClntRep2.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

TEXLCln2Rep::TEXLCln2Rep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const char* routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + routine);
    return p;
  };
  spBalance = proc("spBalance", "GET_POS_CLIENT_BALANCE_VAT");
  spExtBalance = proc("spExtBalance", "GET_POS_EXTCLIENT_BALANCE_VAT");
  CurrentProc = spBalance;

  // ReadItemRows fills a record by position, so the order of these 15 fields must match its value
  // list; a field inserted in the middle would shift the values after it.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "CLIENT_NAME", ftString, 120);
  AddField(DS, "AFTER_SUMNDS", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "PRICE", ftFloat);
  AddField(DS, "ID_CLIENT", ftFloat);

  EXLRptMain = new TEXLReport(this);
  EXLRptMain->SetName("EXLRptMain");
  EXLReport = EXLRptMain;
  EXLRptMain->Bands().Add(xlrbtTitle, "A1:J7");
  // Blocks by the item and by the client's key: outlets and clients that
  // only share a name stay apart.
  AddGroup(1, "A9:J9", "ID", "A17:J17");
  AddGroup(2, "A11:J11", "ID_CLIENT", "A15:J15");
  EXLRptMain->Bands().Add(xlrbtMasterData, "A13:J13");
  EXLRptMain->Bands().Add(xlrbtSummary, "A19:J32");
  EXLRptMain->OnBeforeBuild = [this](TEXLReport* s) { EXLRptMainBeforeBuild(s); };
  EXLRptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    EXLRptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCln2Rep::AfterCreate() {
  EXLReport = EXLRptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  EXLRptMain->SetTemplSheet("Clnt4");
  CurrentProc = spBalance;
}

void TEXLCln2Rep::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11, 13});
}

void TEXLCln2Rep::Prepare() {
  SummarySet.set(8);
  TEXLBasePOSZKRepDM::Prepare();
}

void TEXLCln2Rep::CountItem(TDBItem* Item) {
  // One number per item with rows, whichever of its procedures delivers them.
  const int rows = DS->RecordCount();
  // The number goes up before the reading because ReadItemRows writes it into the records as ID,
  // the key of the outer group. Both procedures share it, so the own and the other clients of an
  // outlet fall into one block. If the record count has not changed, say 40 before and 40 after,
  // the number is taken back and the next item reuses it.
  ++ItemNo;
  if (OwnClients) {
    CurrentProc = spBalance;
    ReadItemRows(Item, spBalance);
  }
  if (OtherClients) {
    CurrentProc = spExtBalance;
    ReadItemRows(Item, spExtBalance);
  }
  if (DS->RecordCount() == rows) --ItemNo;
}

void TEXLCln2Rep::ReadItemRows(TDBItem* Item, TOraStoredProc* Proc) {
  Proc->Close();
  // Parameters are addressed by name below, so an empty list is filled by preparing the call
  // first.
  if (Proc->Params().Count() == 0) Proc->PrepareSQL();
  try {
    Proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    Proc->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    Proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    Proc->ParamByName("IS_GROUP")->SetAsFloat(ByGroup ? 1 : 0);
    Proc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    Proc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    // Set for spBalance alone; the other procedure is opened without this parameter.
    if (Proc == spBalance) Proc->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsFloat(SeparateFixPrice ? 1 : 0);
    Proc->Open();
    if (!Proc->IsEmpty()) {
      for (Proc->First(); !Proc->Eof(); Proc->Next()) {
        const std::string service = Proc->FieldByName("SERVICE")->AsString();
        const double price = Proc->FieldByName("AFTER_PRICE")->AsFloat();
        // The fixed Null falls on EMITENT_NAME. A price of 0 is stored as Null too, while the sums
        // keep their zeros.
        DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(),
                          Item->Name, service, Proc->FieldByName("AMOUNT")->AsFloat(),
                          Proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(), Proc->FieldByName("DISCONT")->AsFloat(),
                          Proc->FieldByName("AFTER_SUMPRICE")->AsFloat(), Proc->FieldByName("CLIENT_NAME")->AsString(),
                          Proc->FieldByName("AFTER_SUMVAT")->AsFloat(), Variant::Null(),
                          price == 0 ? Variant::Null() : Variant(price), Proc->FieldByName("ID_CLIENT")->Value()});
        if (Proc->FieldByName("SERVICE_ID")->AsInteger() == 1 && MainItemName.empty()) MainItemName = service;
      }
    }
    Proc->Close();
  } catch (...) {
    Proc->Close();
    throw;
  }
}

void TEXLCln2Rep::EXLRptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("E13:E15", "", 1);
  SetNumberFormat("F13:I20", "", 3);
  if (ByGroup) SetRangeValues("B7", TranslateAplText(rrstrPOSGroup));
}

void TEXLCln2Rep::EXLRptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                       int TemplateRow) {
  // Compares the service name in column D of the detail row and formats the quantity beside it in
  // column E, over the format set before the build. While no main service has been found nothing
  // matches.
  if (TemplateRow != 13 || Col != 4 || MainItemName.empty() || VarToStr(Value) != MainItemName) return;
  Sheet.Cells(Row, 5).SetNumberFormat(GetCostFormat());
}

void TEXLCln2Rep::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  if (!SeparateFixPrice) Sheet.Range("H:H").SetColumnWidth(0);
}
