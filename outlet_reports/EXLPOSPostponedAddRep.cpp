/*
 * Collects the postponed top-ups of the checked items into DS and prints them through an Excel
 * template, nested by item, terminal and service. The constructor lays out the fields and the
 * template bands, and AfterCreate ties them to the sheet "POSPostponedAdd". CountItem fills DS for
 * one item at a time through spPostponed; the report's events then set number formats as the sheet
 * is built. Field order, band rows and the row numbers tested in exlrptMainFormatCell depend on
 * one another and have to change together.
 */
#include "EXLPOSPostponedAddRep.h"

#include "Ora.h"
#include "SysUtils.h"

TEXLPOSPostponedAdd::TEXLPOSPostponedAdd(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spPostponed = new TOraStoredProc(this);
  spPostponed->SetName("spPostponed");
  spPostponed->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_POSTPONED_ADD");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_CLIENT", ftFloat);
  AddField(DS, "WHO", ftFloat);
  AddField(DS, "NAME_CLIENT", ftString, 120);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "TERMINAL", ftFloat)->Required = true;
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "PRICE", "SUMPRICE", "BEFORE_SUMPRICE", "DISCONT"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  // The outer group keys on ID, which CountItem fills from ItemNo, so two items with the same name
  // still print as separate groups.
  AddGroup(1, "A9:L10", "ID", "A20:L21");
  AddGroup(2, "A11:L11", "TERMINAL", "A18:L18");
  AddGroup(3, "A13:L13", "ID_SERVICE", "A16:L16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:L14");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:L32");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLPOSPostponedAdd::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("POSPostponedAdd");
  SetDictField("CaptionItog", "");
}

void TEXLPOSPostponedAdd::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 9, 10, 11});
}

void TEXLPOSPostponedAdd::CountItem(TDBItem* Item) {
  spPostponed->Close();
  spPostponed->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  spPostponed->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
  spPostponed->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  spPostponed->Open();
  // An item without rows leaves before ItemNo is raised, so the numbering has no gaps: with ItemNo
  // at 4, an empty item keeps it at 4 and the next item with rows gets 5.
  if (spPostponed->IsEmpty()) {
    spPostponed->Close();
    return;
  }
  ++ItemNo;
  auto f = [this](const char* name) { return spPostponed->FieldByName(name); };
  // Values are matched to DS fields by position, in the AddField order. The 16 given here end at
  // SUMPRICE; BEFORE_SUMPRICE, DISCONT and EMITENT_NAME get none. A field inserted before those
  // needs its value at the same place here.
  for (spPostponed->First(); !spPostponed->Eof(); spPostponed->Next())
    DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(),
                      Item->Name, f("ID_CLIENT")->AsFloat(), f("WHO")->AsFloat(), f("NAME_CLIENT")->AsString(),
                      f("DATEOF")->Value(), f("TERMINAL")->AsFloat(), f("CARDGRAFNUM")->AsString(),
                      f("ID_SERVICE")->AsInteger(), f("SERVICE")->AsString(), f("AMOUNT")->AsFloat(),
                      f("PRICE")->AsFloat(), f("SUMPRICE")->AsFloat()});
  spPostponed->Close();
}

void TEXLPOSPostponedAdd::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("I14:I22", "", 1);
  SetNumberFormat("J14", "", 2);
}

// Column A flags the main service: its quantities take the cost digits.
void TEXLPOSPostponedAdd::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col,
                                               int Row, int TemplateRow) {
  // Template row 14 is the detail band and 16 the service footer. A "1" in column A printed on
  // sheet row 40 from either of them reformats I40; the terminal and item footers can mix services
  // and keep the general format.
  if (Col != 1 || (TemplateRow != 14 && TemplateRow != 16) || VarToStr(Value) != "1") return;
  Sheet.Cells(Row, 9).SetNumberFormat(GetCostFormat());
}

void TEXLPOSPostponedAdd::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Must come after the build, since exlrptMainFormatCell takes the service mark from column A
  // while rows are being written.
  Sheet.Range("A:A").ClearContents();
}
