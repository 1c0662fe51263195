/*
 * Lists the operations made with operator cards at each checked outlet. CountItem appends the
 * stored procedure's rows to DS, and the bands group them by item, operator card and service.
 * Column A serves the cell formatting during the build and is emptied in DoAfterBuild. Records are
 * filled by position, so the first twelve fields of DS must keep the order of the AppendRecord
 * list; the later ones get no value.
 */
#include "uEXLOperCardReport.h"

#include "SysUtils.h"

namespace {

// These repeat the rows of the master data band and the level 3 footer set in the constructor, and
// must change with them.
constexpr int DataRow = 15, ServiceFooterRow = 17;

}  // namespace

TEXLOperCardReport::TEXLOperCardReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spOperCard = new TOraStoredProc(this);
  spOperCard->SetName("spOperCard");
  spOperCard->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_OPERATOR_CARD");
  PARAM_PACK = new TOraPackage(this);
  PARAM_PACK->SetName("PARAM_PACK_OPER");
  PARAM_PACK->SetPackageName("OWNER.PARAM_PACK");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "POS_NAME", ftString, 100);
  // The operator card's graphic number: kept as text, its digits are more
  // than a float holds exactly.
  AddField(DS, "GRAF_NUM_OPER", ftString, 40);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE", ftString, 100);
  AddField(DS, "CLIENT_NAME", ftString, 255);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "Graf_Num", ftString, 40);
  AddField(DS, "OPERATION", ftString, 50);
  AddField(DS, "CREDIT", ftFloat);
  AddField(DS, "DEBET", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  EXLRptMain = new TEXLReport(this);
  EXLRptMain->SetName("EXLRptMain");
  EXLReport = EXLRptMain;
  EXLRptMain->Bands().Add(xlrbtTitle, "A1:K7");
  // One block per outlet item: outlets of two issuers share a number.
  EXLRptMain->Bands().Add(xlrbtGroupHeader, "A9:K9", 1).KeyField = "ID";
  EXLRptMain->Bands().Add(xlrbtGroupHeader, "A11:K11", 2).KeyField = "GRAF_NUM_OPER";
  AddGroup(3, "A13:K13", "SERVICE", "A17:K17");
  EXLRptMain->Bands().Add(xlrbtMasterData, "A15:K15");
  EXLRptMain->Bands().Add(xlrbtSummary, "A18:K29");
  // One format covers the detail row and the service footer; OnFormatCell replaces it in single
  // rows.
  EXLRptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("G15:H17", "", 1); };
  EXLRptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // A 1 in column A marks the rows whose two amounts, in G and H, take the cost format.
    if (Col == 1 && (TemplateRow == DataRow || TemplateRow == ServiceFooterRow) && VarToStr(Value) == "1")
      Sheet.Range("G" + IntToStr(Row) + ":H" + IntToStr(Row)).SetNumberFormat(GetCostFormat());
  };
}

void TEXLOperCardReport::AfterCreate() {
  EXLReport = EXLRptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  EXLRptMain->SetTemplSheet("EXLOperCardReport");
}

void TEXLOperCardReport::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11, 12});
}

void TEXLOperCardReport::CountItem(TDBItem* Item) {
  // MARK sets the sign of both amounts for the whole item: with 0 a CREDIT of 20 is stored as -20,
  // with another value as 20.
  const double sign = PARAM_PACK->VariableByName("MARK").AsInteger() != 0 ? 1 : -1;
  spOperCard->Close();
  try {
    spOperCard->ParamByName("P_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    spOperCard->ParamByName("P_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    spOperCard->ParamByName("P_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    // An OperCardOrder other than 1 means order by date.
    spOperCard->ParamByName("P_ORDER")->SetAsString(OperCardOrder == 1 ? "CARD" : "DATE");
    spOperCard->Open();
    if (!spOperCard->IsEmpty()) {
      // ItemNo becomes ID, the key of the level 1 band. Items without rows use up no number and
      // add nothing to DS.
      ++ItemNo;
      auto f = [this](const char* name) { return spOperCard->FieldByName(name); };
      for (spOperCard->First(); !spOperCard->Eof(); spOperCard->Next())
        DS->AppendRecord({ItemNo, Item->Keys[2].AsInteger(), Item->Name, f("GRAF_NUM_OPER")->AsString(),
                          f("ID_SERVICE")->AsInteger(), f("SERVICE")->AsString(), f("CLIENT_NAME")->AsString(),
                          f("DATEOF")->Value(), f("GRAF_NUM")->AsString(), f("OPERATION")->AsString(),
                          f("CREDIT")->AsFloat() * sign, f("DEBET")->AsFloat() * sign});
    }
    spOperCard->Close();
  } catch (...) {
    // The cursor is closed on failure too, then the caller gets the exception.
    spOperCard->Close();
    throw;
  }
}

void TEXLOperCardReport::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Cleared only now, because OnFormatCell reads this column while the rows are written.
  Sheet.Range("A:A").ClearContents();
}
