/*
 * Builds a flat Excel report of servicing transactions from an Oracle cursor. For each client,
 * SetItemParams fills the stored procedure's parameters and ProcessItemData then copies the cursor
 * rows into DS, from which the template's bands are built. The constructor fixes the DS columns,
 * the band ranges and the formatting handlers, all tied to fixed cells of the "ComTrn2" sheet.
 * Column S carries a per-row flag that steers formatting during the build and is wiped afterwards.
 */
#include "EXLComTrnReport2.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// AppendRecord fills DS by position, so this order must match the AddField calls in the
// constructor, after the two leading values taken from the item's keys. A name moved here alone
// would put values under the wrong columns.
const char* const CursorFields[] = {"DATEOF",      "CARDGRAFNUM",  "CARD_OWNER",   "POS_FULL_NAME",   "TERMINAL",
                                    "POS_ADDRESS", "ID_SERVICE",   "SERVICE_NAME", "OPERATION",       "AMOUNT",
                                    "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE",
                                    "SEL"};
constexpr int ColL = 12, ColS = 19;

}  // namespace

TEXLComTrnReportDM2::TEXLComTrnReportDM2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientTrn2 = new TOraStoredProc(this);
  ospGetClientTrn2->SetName("ospGetClientTrn2");
  ospGetClientTrn2->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_TRN");
  ospGetClientTrn2->SetUnidirectional(true);

  // Widened because ProcessItemData stores the client's key and name together in this field.
  DS->FieldByName("Name")->SetSize(120);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "CARD_OWNER", ftString, 100);
  AddField(DS, "POS_FULL_NAME", ftString, 120);
  AddField(DS, "TERMINAL", ftString, 20);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "ID_SERVICE", ftString, 40);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "OPERATION", ftString, 40);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "SEL", ftInteger);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:R7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:S9");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:S21");
  for (int n = 1; n <= 10; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      exlrptMain->Dictionary().Add(name + IntToStr(n));
  exlrptMain->Dictionary().Add("CaptionItog");
  exlrptMain->Dictionary().Add("CAPTION_CLIENT");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("L9;L11", "", 1);
    SetNumberFormat("M9:Q9;N11;P11:Q11", "", 3);
    // M9 and O9 also lie inside M9:Q9 of the call above, so this narrower format has to be set
    // after it.
    SetNumberFormat("M9;O9", "", 2);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // The flag is read from S but the format goes to L of the same row: "1" selects format 3, and
    // other values, including an empty one, select 1.
    if (Col == ColS && (Band->BandType() == xlrbtMasterData || Band->BandType() == xlrbtSummary))
      FormatOutputCell(Sheet, Row, ColL, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLComTrnReportDM2::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  DoAutoFitColumn = true;
  AutoFitColumn = "J";
}

void TEXLComTrnReportDM2::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComTrn2");
}

void TEXLComTrnReportDM2::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 9, 10, 11, 12});
}

void TEXLComTrnReportDM2::PrepareData() {
  SummarySet.set(0).set(6).set(8);
  // The default OnlineTrnType of -1 leaves this entry out; only 0 adds it.
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComTrnReportDM2::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(-1);
  query->ParamByName("P_CURRENT_CL_CARD")->SetAsInteger(CurrentCardsOnly ? 1 : 0);
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(0);
  query->ParamByName("P_PRICE_TERM")->SetAsInteger(0);
  query->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
}

void TEXLComTrnReportDM2::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Keys 17 and "North" give "[17] North", so clients sharing a name can still be told apart.
  const std::string name = Format("[%s] %s", {VarToStr(Item->Keys[0]), VarToStr(Item->Keys[1])});
  // The query is unidirectional, so the loop reads on from the current row and does not call
  // First.
  for (; !cursor->Eof(); cursor->Next()) {
    std::vector<Variant> record{Item->Keys[0], name};
    for (const char* field : CursorFields) record.push_back(cursor->FieldByName(field)->Value());
    DS->AppendRecord(record);
  }
}

void TEXLComTrnReportDM2::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The flags can go only now, because OnFormatCell needs them while the cells are written.
  Sheet.Range("S:S").ClearContents();
}
