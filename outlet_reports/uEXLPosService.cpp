/*
 * Lists quantity and cost by service for each checked outlet or outlet group. CountItem queries
 * the server once per item and appends a record per service to DS, from which the master data band
 * is filled. ItemNo numbers the items that returned rows, while LineNo runs on across them. Column
 * A carries the service number only for the cell formatter, so it is cleared after the build and
 * not earlier.
 */
#include "uEXLPosService.h"

#include "LangPack.h"
#include "SysUtils.h"

TEXLPosService::TEXLPosService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SPService = new TOraStoredProc(this);
  SPService->SetName("SPService");
  SPService->SetStoredProcName("OWNER.POS_BALANCE_PACK.get_pos_blnc_srv");

  // CountItem fills these fields by position, so a field added or moved here needs the same change
  // in its record.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 200);
  AddField(DS, "NUM", ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:H9");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:H23");
  for (const char* name : {"PriceTerm", "CAPTIONITOG"}) exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLPosService::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("POSLineService");
  SetDictField("PriceTerm", "");
  SetDictField("CAPTIONITOG", "");
  // The numbering starts over here and not in CountItem, which is called once per item.
  LineNo = 1;
}

void TEXLPosService::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

TOraStoredProc* TEXLPosService::GetspProc() { return SPService; }

void TEXLPosService::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  // The same procedure object serves each item, so the last result is closed before its parameters
  // change.
  SPService->Close();
  try {
    SPService->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    SPService->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    SPService->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    SPService->ParamByName("P_INT_EMITENTS")->SetAsFloat(IntEmitents ? 1 : 0);
    SPService->ParamByName("P_EXT_EMITENTS")->SetAsFloat(ExtEmitents ? 1 : 0);
    SPService->Open();
    if (!SPService->IsEmpty()) {
      ++ItemNo;
      // LineNo++ stores the current number and then moves on: an outlet with 3 services takes 1 to
      // 3, and the next one starts at 4. DISCONT and SUMPRICE are filled with 0, as only quantity
      // and cost are read from the server.
      for (SPService->First(); !SPService->Eof(); SPService->Next())
        DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(),
                          Item->Name, SPService->FieldByName("ID_SERVICE")->AsInteger(),
                          SPService->FieldByName("SERVICE")->AsString(), SPService->FieldByName("AMOUNT")->AsFloat(),
                          SPService->FieldByName("BEFORE_SUMPRICE")->AsFloat(), 0.0, 0.0, VarToStr(Item->Keys[4]),
                          LineNo++});
    }
    SPService->Close();
  } catch (...) {
    SPService->Close();
    throw;
  }
}

void TEXLPosService::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("G9", "G11", 3);
  SetNumberFormat("F9", "", 1);
  // The column heading in the title band names either the group or the outlet, following ByGroup.
  SetRangeValues("D7", Variant(TranslateAplText(ByGroup ? rstrPOSGroup : rstr_abr_POS)));
}

// Column A carries the service number: the main service's quantity is money.
void TEXLPosService::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                          int Row, int) {
  // VarToStr lets the service number be compared as text whatever type the cell value has. Other
  // bands are left out, since a 1 in their column A need not be a service.
  if (Band->BandType() != xlrbtMasterData || Col != 1 || VarToStr(Value) != "1") return;
  // Column 6 is F, so this replaces, for the main service's rows, the quantity format set on F9
  // before the build.
  Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
}

void TEXLPosService::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The formatter reads column A while cells are written, so the numbers can go only now.
  Sheet.Range("A:A").ClearContents();
}
