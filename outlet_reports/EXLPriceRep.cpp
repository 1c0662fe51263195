/*
 * Builds the price turnover by running one of two stored procedures for each checked item and
 * copying its rows into DS, which the report then prints in four nested groups: item, issuer,
 * service and price. The options steer two separate stages: CountItem passes most of them to the
 * procedure as parameters, while exlrptMainBeforeBuild uses others to reshape the template bands.
 * EmitentDetails acts in both, so it has to keep one value from the first CountItem to the build.
 */
#include "EXLPriceRep.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

TEXLPrice::TEXLPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X,
                     int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const char* routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + routine);
    return p;
  };
  SPPrice = proc("SPPrice", "GET_POS_PRICE_BALANCE");
  ospPriceEmtDet = proc("ospPriceEmtDet", "GET_POS_PRICE_BALANCE_EMT_DET");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE", "PRICE", "BEFORE_PRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "address", ftString, 200);
  AddField(DS, "emitent", ftString, 200);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  // Nesting follows the group number, not the template rows: the issuer header sits on row 12,
  // below row 11, which the service and price groups share as their header. The footers run from
  // the inside out, price on 14, service on 15, issuer on 16 and item on 17.
  AddGroup(1, "A8:L9", "POS_NAME", "A17:L17");
  AddGroup(2, "A12:L12", "emitent", "A16:L16");
  AddGroup(3, "A11:L11", "ID_SERVICE", "A15:L15");
  AddGroup(4, "A11:L11", "PRICE", "A14:L14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:L13");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:L31");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLPrice::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("PriceGroup");
}

void TEXLPrice::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

// Works one way: false deletes the band, and a later true only sets the flag without bringing the
// band back.
void TEXLPrice::SetPriceTotal(bool Value) {
  PriceTotal = Value;
  if (!Value) {
    if (TEXLReportBand* band = FindBand("GroupHeader3")) exlrptMain->Bands().Delete(band);
  }
}

// CountItem picks its procedure here too, so both routines have to accept the same nine parameters
// set there.
TOraStoredProc* TEXLPrice::GetspProc() { return EmitentDetails ? ospPriceEmtDet : SPPrice; }

void TEXLPrice::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = GetspProc();
  proc->Close();
  auto set = [proc](const char* name, double value) { proc->ParamByName(name)->SetAsFloat(value); };
  set("PID_EMITENT", Item->Keys[0].AsInteger());
  set("PID_FILIAL", Item->Keys[1].AsInteger());
  set("PID_POS", Item->Keys[2].AsInteger());
  set("P_PRICE_TERM", PriceTerm ? 1 : 0);
  set("P_SEPARATE_FIX_PRICE", SeparateFixPrice ? 1 : 0);
  set("P_DISCONT", DiscontFP ? 1 : 0);
  set("P_EMITENT_GROUP_ID", EmitentGroupID);
  set("P_INT_EMITENTS", IntEmitents ? 1 : 0);
  set("P_EXT_EMITENTS", ExtEmitents ? 1 : 0);
  proc->Open();
  // The procedure stays open on this path and after the loop; the Close at the start of the next
  // call ends it before new parameters are set.
  if (proc->IsEmpty()) return;
  ++ItemNo;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const int service = proc->FieldByName("ID_SERVICE")->AsInteger();
    const std::string name = proc->FieldByName("SERVICE")->AsString();
    // The 16 values follow the AddField order. EMITENT_NAME is left null, Keys[4] goes to
    // "address", and the EMITENT column is read only with EmitentDetails, when ospPriceEmtDet is
    // the source.
    DS->AppendRecord({ItemNo, Item->Keys[0], Item->Keys[1], Item->Keys[2], Item->Name, service, name,
                      proc->FieldByName("AMOUNT")->AsFloat(), proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                      proc->FieldByName("DISCONT")->AsFloat(), proc->FieldByName("AFTER_SUMPRICE")->AsFloat(),
                      proc->FieldByName("PRICE")->AsFloat(), proc->FieldByName("BEFORE_PRICE")->AsFloat(),
                      Variant::Null(), Item->Keys[4],
                      EmitentDetails ? proc->FieldByName("EMITENT")->AsString() : std::string()});
    if (service == 1 && MainItemName.empty()) MainItemName = name;
  }
}

void TEXLPrice::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("F13", "F21", 1);
  SetNumberFormat("G13", "G15", 2);
  SetNumberFormat("H13", "K33", 3);
  // I13 lies inside the H13 to K33 block of the call above, so this one has to come second to give
  // the price column its own format.
  SetNumberFormat("I13", "", 2);
  if (PriceTerm) SetDictField("SummaryDataInfo6", TranslateAplText(rrstrPriceFromTO));
  if (!ShowPOSAddress) SetRangeValues("K9", Null);
  // The template holds two summary blocks. With AmountSummary the item footer moves from row 17 to
  // row 19 and the summary takes rows 21 to 31; otherwise the footer stays and the summary comes
  // from rows 33 to 45.
  if (AmountSummary) {
    if (TEXLReportBand* footer = exlrptMain->Bands().Find("GroupFooter1 - GH1")) footer->SetRange("A19:K19");
    GetBandByType(xlrbtSummary, 1)->SetRange("A21:L31");
  } else {
    GetBandByType(xlrbtSummary, 1)->SetRange("A33:L45");
  }
  if (!EmitentDetails) DeleteGroup("GroupHeader2");
}

// Column A carries the service number: the main service's quantity is money.
void TEXLPrice::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                     int TemplateRow) {
  // Rows 13 to 15 are the detail, price footer and service footer, each within a single service. A
  // "1" from template row 15 printed on sheet row 42 reformats F42; rows 16 and 17 total over
  // services and are left alone.
  if (Col != 1 || TemplateRow < 13 || TemplateRow > 15 || VarToStr(Value) != "1") return;
  Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
}

void TEXLPrice::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("A:A").ClearContents();
}
