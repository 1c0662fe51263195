/*
 * Builds the fixed-price contract report by copying each client's cursor rows into the flat data
 * set DS, which the Excel template then groups by client group, client and contract. The
 * constructor declares the fields, bands and build handlers, and AfterCreate binds the report to
 * DS and its template sheet. For each client, MakeItem attaches the client group to the item's
 * keys, SetItemParams passes the filters to the stored procedure, and ProcessItemData writes one
 * line per contract service. The build handlers then adjust the template before the build and hide
 * unwanted columns after it.
 */
#include "uEXLTurnoverByContract.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// The contract's amounts: on its first service line only.
const char* const ContractAmounts[] = {"CONTRACT_SUM", "CONTRACT_PAYMENT", "PAYD_SUMM", "NOT_PAYMENT"};
// Serves both as the list of fields to create and as the list to copy, so a name added here must
// also exist in the procedure's cursor.
const char* const LineAmounts[] = {"OFP_PRICE",       "OFP_AMOUNT",   "OFP_SUMM",      "OFP_SUMM_SERVED",
                                   "OFP_AMOUNT_SERVED", "OFP_SUMM_REST", "OFP_AMOUNT_REST", "RLZ_AMOUNT",
                                   "RLZ_SUMM",        "ALARM_DAY",    "ALARM_WEEK",    "ALARM_MONTH"};

}  // namespace

TEXLTurnoverByContract::TEXLTurnoverByContract(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetTurnoverByContract = new TOraStoredProc(this);
  ospGetTurnoverByContract->SetName("ospGetTurnoverByContract");
  ospGetTurnoverByContract->SetStoredProcName("OWNER.BALANCEPACK.GET_TURNOVER_BY_CONTRACT");

  AddField(this, DS, "CLN_ID", ftInteger);
  AddField(this, DS, "CLN_NAME", ftString, 255);
  AddField(this, DS, "ID_GROUP", ftInteger);
  AddField(this, DS, "NAME_GROUP", ftString, 40);
  AddField(this, DS, "CONTRACT_NUM", ftString, 70);
  AddField(this, DS, "CONTRACT_GUID", ftString, 32);
  AddField(this, DS, "CONTRACT_DATE_BEGIN", ftDateTime);
  AddField(this, DS, "CONTRACT_DATE_END", ftDateTime);
  // NOT_PAYMENT, the fourth name in ContractAmounts, is added after the service amounts below.
  for (const char* name : {"CONTRACT_SUM", "CONTRACT_PAYMENT", "PAYD_SUMM"}) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "ID_SERVICE", ftFloat);
  AddField(this, DS, "SERVICE_NAME", ftString, 53);
  for (const char* name : LineAmounts) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "NOT_PAYMENT", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:W8");
  // The levels nest from client group down to contract, so the footers lie in reverse order: row
  // 14 closes a contract, rows 15-16 a client and row 17 a client group.
  AddGroup(exlrptMain, 1, "A9:W9", "ID_GROUP", "A17:W17");
  AddGroup(exlrptMain, 2, "A10:W10", "CLN_ID", "A15:W16");
  AddGroup(exlrptMain, 3, "A11:W11", "CONTRACT_GUID", "A14:W14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:W13");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:W23");
  exlrptMain->Dictionary().Add("TypeOfContracts");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

void TEXLTurnoverByContract::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("TurnoverByContract");
}

void TEXLTurnoverByContract::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // The base runs first because its groups are extended here, not replaced.
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 7, 8, 10, 11, 12});
}

// The base's item with the client group's ID and name at the end.
std::unique_ptr<TDBItem> TEXLTurnoverByContract::MakeItem(TDataSet* AMaster, TDataSet* ADataSet) {
  std::unique_ptr<TDBItem> item = TEXLBaseAmountRep::MakeItem(AMaster, ADataSet);
  std::vector<Variant> keys;
  // The first six keys keep their places. The group ID becomes key 6 and its name key 7, the
  // positions ProcessItemData reads.
  for (int i = 0; i < 6; ++i) keys.push_back(item->Keys[i]);
  const TField* group = ADataSet->FindField("id_group");
  const TField* name = ADataSet->FindField("name_group");
  // A missing or null group becomes 0, the value exlrptMainBeforeBuild takes to mean that there is
  // no client-group level.
  keys.push_back(Variant(group && !group->IsNull() ? group->AsInteger() : 0));
  keys.push_back(Variant(name ? name->AsString() : std::string()));
  item->Keys = Variant::ArrayOf(keys);
  return item;
}

void TEXLTurnoverByContract::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetTurnoverByContract->ParamByName("PPREPAYMENT")->SetAsInteger(PrepaymentType);
  ospGetTurnoverByContract->ParamByName("PWITHOUT_TRN")->SetAsInteger(WithoutTrn ? 1 : 0);
}

void TEXLTurnoverByContract::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetTurnoverByContract;
  std::string previous;
  const Variant& k = Item->Keys;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string guid = Text(cursor, "CONTRACT_GUID");
    // Relies on the cursor returning a contract's rows together. A contract of 1000 with three
    // services gives 1000, 0 and 0, so the footers total 1000 and not 3000.
    const bool first = guid != previous;
    DS->Append();
    DS->FieldByName("CLN_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLN_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("ID_GROUP")->SetAsInteger(k[6].AsInteger());
    DS->FieldByName("NAME_GROUP")->SetAsString(VarToStr(k[7]));
    DS->FieldByName("CONTRACT_NUM")->SetAsString(Text(cursor, "CONTRACT_NUM"));
    DS->FieldByName("CONTRACT_GUID")->SetAsString(guid);
    for (const char* name : {"CONTRACT_DATE_BEGIN", "CONTRACT_DATE_END"}) {
      // An empty date leaves the field null, so no zero date gets into the report.
      const Variant day = cursor->FieldByName(name)->Value();
      if (!day.IsEmptyOrNull()) DS->FieldByName(name)->SetAsDateTime(cursor->FieldByName(name)->AsDateTime());
    }
    for (const char* name : ContractAmounts) DS->FieldByName(name)->SetAsFloat(first ? Num(cursor, name) : 0.0);
    DS->FieldByName("ID_SERVICE")->SetAsFloat(Num(cursor, "ID_SERVICE"));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
    for (const char* name : LineAmounts) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->Post();
    previous = guid;
  }
}

std::string TEXLTurnoverByContract::TypeOfContracts(int PrepaymentType) {
  const TResString* kinds[] = {&rrstrCD17B_ContractTypeAll, &rrstrCD17B_ContractTypeNoPrp, &rrstrCD17B_ContractTypePrp,
                               &rrstrCD17B_ContractTypeFullPrp};
  std::string text = TranslateAplText(rrstrCD17B_TypeOfContract) + ": ";
  // A value outside 0 to 3 has no entry in kinds, so the text then ends after the colon.
  if (PrepaymentType >= 0 && PrepaymentType <= 3) text += TranslateAplText(*kinds[PrepaymentType]);
  return text;
}

void TEXLTurnoverByContract::exlrptMainBeforeBuild() {
  SetNumberFormat("G11:I11;G15:I15;G17:I17", "", 3);
  SetNumberFormat("K13", "", 2);
  SetNumberFormat("L13;L15;L17;N13;N15;N17;P13;P15;P17;R13;R15;R17;T13;U13;V13", "", 1);
  SetNumberFormat("M13;M15;M17;O13;O15;O17;Q13;Q15;Q17;S13;S15;S17", "", 3);
  // Rows 15 and 17 are the client and client-group footers. Only their quantity totals are
  // blanked; the contract footer in row 14 is left alone.
  if (!ShowAmountTotal) {
    TWorksheet& sheet = exlrptMain->TemplateSheet();
    for (const char* cell : {"L15", "N15", "P15", "R15", "L17", "N17", "P17", "R17"}) sheet.Range(cell).SetFormula("");
  }
  // Clients checked one by one: no client-group level.
  DS->First();
  // The first line decides for the whole report, and an empty data set keeps the level.
  if (!DS->Eof() && DS->FieldByName("ID_GROUP")->AsInteger() == 0 && FindBand("GroupHeader1"))
    DeleteGroup("GroupHeader1");
  SetDictField("TypeOfContracts", TypeOfContracts(PrepaymentType));
}

void TEXLTurnoverByContract::exlrptMainAfterBuild(TWorksheet& Sheet) {
  // Zero width hides the columns without removing them, so the letters used for the next range
  // still hold.
  if (!ShowContractPay) Sheet.Range("G:I").EntireColumn().SetColumnWidth(0);
  if (!ShowContractTotal) Sheet.Range("P:Q").EntireColumn().SetColumnWidth(0);
}
