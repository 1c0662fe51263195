/*
 * Turns the purses of the chosen cards into two Excel reports, a wide table and a compact block
 * per card. Each constructor declares the data set's fields, the stored procedures and the
 * template bands. CountItem then runs the card procedure for one card and appends a record per
 * purse that passes the filter. While the sheet is built, the format handlers read a helper column
 * with the purse's currency id, and DoAfterBuild wipes that column once it has served. Field
 * order, record order and band columns therefore have to be changed together.
 */
#include "EXLCardWalletReport.h"

#include "LangPack.h"

namespace {

// Row 6 is a row of the template, inside the card header band A2:E8, not a row of the finished
// sheet. Testing for column 1 as well makes the handler act once per output row.
constexpr int ColA = 1, PinTemplateRow = 6;

}  // namespace

// --- Full size ------------------------------------------------------------------------------------------

TEXLCardWalletReportDM::TEXLCardWalletReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // These fields follow the two the base class declares. AppendRecord in CountItem fills them by
  // position, so a field added here needs its value at the same place there.
  AddField(DS, "CURRENCY", ftString, 53);
  AddField(DS, "BALANCE", ftFloat);
  AddField(DS, "SCHEME", ftString, 16);
  AddField(DS, "DAY_LIMIT", ftFloat);
  AddField(DS, "Type_Limit", ftString, 3);
  AddField(DS, "ID_CURRENCY", ftInteger);
  ospGetCardInfo = NewCardProc("ospGetCardInfo", "CARDS_PACK.GET_CARD_INFO");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:H9", 1).KeyField = "GrafNum";
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:I11");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:H15");
  // Column I carries the purse's currency: "1" (the main service) gives
  // the balance and limit the cost digits.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (b->BandType() == xlrbtMasterData && c == 9) {
      FormatCostOrAmount(s, r, 6, v);
      FormatCostOrAmount(s, r, 7, v);
    }
  };
}

void TEXLCardWalletReportDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardWallet");
}

void TEXLCardWalletReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{12});
}

// The day limit is tested first, so a purse with limit 0 is dropped even when ShowBonusPurse is
// set. A purse with limit 50 and currency id 0 is listed only with ShowBonusPurse.
bool TEXLCardWalletReportDM::Listed(TCustomOraQuery* Cursor) const {
  if (Cursor->FieldByName("DAY_LIMIT")->AsFloat() <= 0) return false;
  return Cursor->FieldByName("ID_CURRENCY")->AsInteger() > 0 || ShowBonusPurse;
}

// One record per listed purse; a card whose purses are all filtered out adds no record here.
void TEXLCardWalletReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    if (!Listed(p)) continue;
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("CURRENCY"),
                      value("BALANCE"), value("SCHEME"), value("DAY_LIMIT"), value("TYPE_LIMIT"),
                      value("ID_CURRENCY")});
  }
}

void TEXLCardWalletReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Must wait until the build is over, because the format handler takes the currency id from this
  // column. Clearing contents leaves the digits already set in columns 6 and 7.
  Sheet.Range("I:I").ClearContents();
}

// --- Small size ------------------------------------------------------------------------------------------

TEXLCardRollAroundReportDM::TEXLCardRollAroundReportDM(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The same positional rule holds here: CountItem appends its values in this order after the
  // base's two.
  AddField(DS, "HOLDER", ftString, 255);
  AddField(DS, "CURRENCY", ftString, 53);
  AddField(DS, "BALANCE", ftFloat);
  AddField(DS, "SCHEME", ftString, 16);
  AddField(DS, "DAY_LIMIT", ftFloat);
  AddField(DS, "Type_Limit", ftString, 3);
  AddField(DS, "PIN_COD", ftString, 20);
  AddField(DS, "ID_CURRENCY", ftInteger);
  ospGetCardRollInfo = NewCardProc("ospGetCardRollInfo", "CARDS_PACK.GET_CARD_ROLLINFO");
  stprocEmitentInfo = NewCardProc("stprocEmitentInfo", "PARAM_PACK.INF_EMITENT");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E1");
  TEXLReportBand& header = exlrptMain->Bands().Add(xlrbtGroupHeader, "A2:E8", 1);
  header.KeyField = "GrafNum";
  header.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A10:E10", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:F9");
  // The issuer's name is read again for each build; an empty result prints as blank text.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    stprocEmitentInfo->Close();
    stprocEmitentInfo->Open();
    SetDictField("EmitentName", stprocEmitentInfo->IsEmpty() ? std::string()
                                                             : stprocEmitentInfo->FieldByName("FIRM_NAME")->AsString());
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    if (b->BandType() == xlrbtMasterData && c == 6) {
      FormatCostOrAmount(s, r, 3, v);
      FormatCostOrAmount(s, r, 4, v);
    }
    // The card block's PIN line goes when PIN codes are not shown.
    if (!FPinView && b->BandType() == xlrbtGroupHeader && t == PinTemplateRow && c == ColA) {
      s.ClearArea(TXLArea{r, 1, r, 6}, true, false);
      // Height 0 hides the line without deleting it, so the output rows below keep their numbers
      // while the build goes on.
      TXLRange(s, TXLArea{r, 1, r, 1}).EntireRow().SetRowHeight(0);
    }
  };
}

void TEXLCardRollAroundReportDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardRollAround");
  SetDictField("EmitentName", "");
  HolderPrefix = false;
}

void TEXLCardRollAroundReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 12});
}

void TEXLCardRollAroundReportDM::Prepare() {
  // Has to come before the base Prepare, which reads the cards: CountItem already depends on the
  // flag.
  FPinView = IsPinView();
  TEXLBaseCardReportDM::Prepare();
}

void TEXLCardRollAroundReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  // Without PIN view the code never reaches the report's data.
  const Variant pin = FPinView ? p->ParamByName("P_PIN_CODE")->Value() : Variant::Null();
  for (; !p->Eof(); p->Next()) {
    // The same two conditions as TEXLCardWalletReportDM::Listed, written as exclusions. A change
    // to the filter belongs in both places.
    if (p->FieldByName("DAY_LIMIT")->AsFloat() <= 0) continue;
    if (p->FieldByName("ID_CURRENCY")->AsInteger() <= 0 && !ShowBonusPurse) continue;
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // The client's name takes the base's second field here, and the card's second key moves on to
    // HOLDER. The PIN is a parameter of the procedure, not a column, so it repeats on each purse
    // of the card.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), p->ParamByName("P_CLIENT_NAME")->Value(),
                      Item->Keys[1], value("CURRENCY"), value("BALANCE"), value("SCHEME"), value("DAY_LIMIT"),
                      value("TYPE_LIMIT"), pin, value("ID_CURRENCY")});
  }
}

void TEXLCardRollAroundReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("F:F").ClearContents();
}
