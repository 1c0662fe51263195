/*
 * Lists each client's servicing by card, outlet, currency and service, keeping the rows of the
 * chosen currencies. The constructor lays out DS and the nested bands, ProcessItemData filters the
 * cursor and appends its rows to DS, and the build groups them. Column M carries a marker that
 * sets the format of the amount in column H and is cleared after the build. The currency list
 * belongs to the caller and must live while rows are processed.
 */
#include "EXLComPosOfCurrency.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uItemID.h"

namespace {

// These names are both the columns read from the cursor and the order of the DS fields after ID,
// WHO and Name. A field added to DS needs its entry at the same place here.
const char* const CursorFields[] = {"GRAPH_NUM",  "ID_POS",       "POS_NAME", "ID_CURRENCY",     "CURRENCY_NAME",
                                    "ID_SERVICE", "SERVICE_NAME", "AMOUNT",   "BEFORE_SUMPRICE", "DISCOUNT",
                                    "AFTER_SUMPRICE", "SUM_CURRENCY_NAME"};
constexpr int ColH = 8, ColM = 13;

}  // namespace

TEXLComPosOfCurrencyDM::TEXLComPosOfCurrencyDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spClientPosOfCurrency = new TOraStoredProc(this);
  spClientPosOfCurrency->SetName("spClientPosOfCurrency");
  spClientPosOfCurrency->SetStoredProcName("OWNER.BALANCEPACK.GET_CLNT_POS_CURNC_SRV_BLNC");
  // The cursor is read forward once, so rows need not be kept for going back; code that returns to
  // an earlier row would not work with this setting.
  spClientPosOfCurrency->SetUnidirectional(true);

  // ID, WHO, Name in this order: Name goes after WHO.
  TField* name = DS->FieldByName("Name");
  DS->Fields().Remove(name);
  AddField(DS, "WHO", ftInteger);
  name->SetDataSet(DS);
  name->SetSize(120);
  AddField(DS, "GRAPH_NUM", ftString, 20);  // a card number is text: 16 digits are more than a number keeps
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "POS_NAME", ftString, 140);
  AddField(DS, "ID_CURRENCY", ftFloat);
  AddField(DS, "CURRENCY_NAME", ftString, 100);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"}) AddField(DS, field, ftFloat);
  AddField(DS, "SUM_CURRENCY_NAME", ftString, 60);  // the currency the sums are in

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M7");
  AddGroup(1, "A9:L9", "ID", "A25:M25");
  AddGroup(2, "A11:L11", "GRAPH_NUM", "A23:M23");
  AddGroup(3, "A13:L13", "ID_POS", "A21:M21");
  AddGroup(4, "A15:L15", "ID_CURRENCY", "A19:M19");
  exlrptMain->Bands().Add(xlrbtMasterData, "A17:M17");
  exlrptMain->Bands().Add(xlrbtSummary, "A27:M37");
  // Amounts in H start with format 1; the cell handler below changes it for rows whose marker asks
  // for another.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("H17;H19;H21;H23;H25;H27", "", 1);
    SetNumberFormat("I17:K17;I19:K19;I21:K21;I23:K23;I25:K25;I27:K27", "", 3);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    if (Col != ColM) return;
    const std::string name = Band->DisplayName();
    // Detail, summary and the four group footers hold amounts. Titles and group headers do not, so
    // their cells stay as they are.
    bool formatted = Band->BandType() == xlrbtMasterData || Band->BandType() == xlrbtSummary;
    for (int n = 1; n <= 4; ++n) formatted = formatted || name == GetGroupFooterName(n);
    if (formatted) FormatOutputCell(Sheet, Row, ColH, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLComPosOfCurrencyDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComPosOfCurrency");
}

void TEXLComPosOfCurrencyDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

void TEXLComPosOfCurrencyDM::PrepareData() {
  SummarySet.set(0);
  TEXLBaseComReportDM::PrepareData();
}

// Ids are compared as doubles, which is exact for whole numbers of this kind. With 1 and 3 in the
// list, 3 passes and 2 is refused.
bool TEXLComPosOfCurrencyDM::IsCurrencyChosen(double CurrencyID) const {
  if (!FCurrencies || FCurrencies->All || FCurrencies->Items().empty()) return true;
  for (const auto& item : FCurrencies->Items())
    if (item->GetID() == CurrencyID) return true;
  return false;
}

void TEXLComPosOfCurrencyDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  for (; !cursor->Eof(); cursor->Next()) {
    // The choice is applied to fetched rows, so a row of another currency never enters DS.
    if (!IsCurrencyChosen(cursor->FieldByName("ID_CURRENCY")->AsFloat())) continue;
    // The first three values follow the field order set in the constructor, ID, WHO, Name; the
    // record is filled by position.
    std::vector<Variant> record{Item->Keys[0], ClientKind, Item->Keys[1]};
    for (const char* field : CursorFields) record.push_back(cursor->FieldByName(field)->Value());
    DS->AppendRecord(record);
  }
}

void TEXLComPosOfCurrencyDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Cleared after the inherited step, since the markers are needed while cells are being
  // formatted.
  Sheet.Range("M:M").ClearContents();
}
