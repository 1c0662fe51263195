/*
 * Gives card reports their common frame: an output data set, one work item per card, the reporting
 * period and the signers. A derived constructor adds its own fields after the two made here and
 * sets EXLReport, which AfterCreate then ties to the output set. Prepare empties that set,
 * refreshes the signers, hands the period to the card procedure and starts the count. For each
 * item the derived class calls OpenCardProc, opens the cursor and appends rows, whose values must
 * follow the order in which the fields were added.
 */
#include "EXLBaseCardReport.h"

#include "LangPack.h"
#include "uPlasticDesk.h"

TEXLBaseCardReportDM::TEXLBaseCardReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
  // The card's number as text: its 16 digits are more than a spreadsheet keeps of a number.
  AddField(DS, "GRAFNUM", ftString, 20);
  AddField(DS, "OWNER", ftString, 100)->DisplayWidth = 30;
  PARAM_PACK = new TOraPackage(this);
  PARAM_PACK->SetName("PARAM_PACK_CARD");
  PARAM_PACK->SetPackageName("OWNER.PARAM_PACK");
}

// The module owns the field, and the name is set before the field joins its data set.
TField* TEXLBaseCardReportDM::AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(this, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

// Routine includes the package: "CARDS_PACK.X" becomes "OWNER.CARDS_PACK.X".
TOraStoredProc* TEXLBaseCardReportDM::NewCardProc(const char* Name, const std::string& Routine) {
  auto* p = new TOraStoredProc(this);
  p->SetName(Name);
  p->SetStoredProcName("OWNER." + Routine);
  return p;
}

// The owner must be a TCards or a descendant; the test for null comes first because InheritsFrom
// is called through the pointer.
void TEXLBaseCardReportDM::DataModuleCreate() {
  TEXLBaseMGComReport_ZKDM::DataModuleCreate();
  Assert(Owner() && Owner()->InheritsFrom(TCards::StaticClass()), "TEXLBaseCardReportDM Owner <> TCards");
}

void TEXLBaseCardReportDM::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  HolderPrefix = true;
  EXLReport->SetDataSet(DS);
  SetTemplateFile("CardReport.xlsx");
  OpenModes = {};
  // Prepare fills the same four names, so the two lists must stay in step.
  for (const char* name : {"EmitentSignPerson", "EmitentSignPosition", "ClientSignPerson", "ClientSignPosition"})
    SetDictField(name, "");
}

// The positions of the keys are a contract: OpenCardProc reads the card number from Keys[0], and
// derived reports copy the owner from Keys[1]. The source data set must also have ID_GROUP and
// GROUP_NAME.
std::unique_ptr<TDBItem> TEXLBaseCardReportDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  const std::string card = ADataSet->FieldByName("GRAFNUM")->AsString();
  std::string owner = ADataSet->FieldByName("OWNER")->AsString();
  if (HolderPrefix && !Trim(owner).empty()) owner = TranslateAplText(rrstrHolder) + ":  " + owner;
  const Variant keys = VarArrayOf({Variant(card), Variant(owner), Variant(ADataSet->FieldByName("ID_GROUP")->AsFloat()),
                                   Variant(ADataSet->FieldByName("GROUP_NAME")->AsString())});
  return TDBItem::CreateWithName(keys, TranslateAplText(rrstrCard) + ": " + card);
}

void TEXLBaseCardReportDM::SetTitle(const std::string& Value) {
  // IsAct is read at the moment of the call, so it has to be set before the title.
  TEXLBaseMGComReport_ZKDM::SetTitle(IsAct ? Value : Value + " (" + TranslateAplText(rrstrCards) + ")");
}

bool TEXLBaseCardReportDM::IsPinView() { return PARAM_PACK->VariableByName("PIN_VIEW").AsInteger() != 0; }

void TEXLBaseCardReportDM::Prepare() {
  TEXLBaseMGComReport_ZKDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  SetDictField("EmitentSignPerson", GetEmitentSignPerson());
  SetDictField("EmitentSignPosition", GetEmitentSignPosition());
  SetDictField("ClientSignPerson", GetClientSignPerson());
  SetDictField("ClientSignPosition", GetClientSignPosition());
  // A report may return null here and is then prepared without a period.
  if (TOraStoredProc* p = GetCardProc()) {
    if (!p->Prepared()) p->PrepareSQL();
    // Procedures name their period parameters in either of two ways, so both spellings are tried
    // and those not found are skipped. The flag picks BeginDate or EndDate.
    for (auto [name, begin] : {std::pair{"PDATEOFSTART", true}, std::pair{"PDATEOFEND", false},
                               std::pair{"P_DATE_OF_START", true}, std::pair{"P_DATE_OF_END", false}})
      if (TOraParam* param = p->FindParam(name)) param->SetAsDateTime(begin ? BeginDate : EndDate);
  }
  // Counting comes last because OpenCardProc changes only the card parameter and relies on the
  // period set above.
  DoCountData();
  Screen->Cursor = crDefault;
}

// The cursor is left closed, so the caller must open it itself and can set further parameters
// before that.
TOraStoredProc* TEXLBaseCardReportDM::OpenCardProc(TDBItem* Item, const char* CardParam) {
  TOraStoredProc* p = GetCardProc();
  p->Close();
  p->ParamByName(CardParam)->SetAsFloat(GraphicNumberValue(Item->Keys[0].AsString()));
  return p;
}

// Kind 1 is amount, 2 currency and anything else cost. This differs from FormatDigitsValue, where
// Kind 1 means cost.
void TEXLBaseCardReportDM::FormatOutputCell(TWorksheet& Sheet, int Row, int Col, int Kind) {
  Sheet.Cells(Row, Col).SetNumberFormat(Kind == 1 ? GetAmountFormat() : Kind == 2 ? GetCurrencyFormat() : GetCostFormat());
}

void TEXLBaseCardReportDM::FormatCostOrAmount(TWorksheet& Sheet, int Row, int Col, const Variant& Marker) {
  FormatOutputCell(Sheet, Row, Col, VarToStr(Marker) == "1" ? 3 : 1);
}

std::string TEXLBaseCardReportDM::FormatDigitsValue(TEXLBaseCardReportDM* Module, int Kind, double Value) {
  if (Value == 0) return {};
  const int digits = Kind == 1 ? Module->CostDigits : Module->AmountDigits;
  // With two digits the format is "%8.2f", so 3.5 becomes "3.50" padded on the left to eight
  // characters. Only an exact zero gives an empty text; 0.001 still prints as 0.00.
  return Format("%8." + IntToStr(digits) + "f", {Value});
}

std::string TEXLBaseCardReportDM::FormatDigitsValueUnit(TEXLBaseCardReportDM* Module, int Kind, const std::string& Unit,
                                                        double Value) {
  if (Value == 0) return "0" + Unit;
  return FormatDigitsValue(Module, Kind, Value) + " " + Unit;
}
