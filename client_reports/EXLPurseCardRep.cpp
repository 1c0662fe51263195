/*
 * Prints one detail row per cursor row, grouped by client and then by card number. The constructor
 * defines DS and the bands, AfterCreate connects them to the template sheet, and ProcessItemData
 * fills DS from the already opened cursor of one client. Values that would only clutter the sheet,
 * such as a zero limit or an empty currency, are blanked while copying. A service column at the
 * right end of the detail row steers the number format and is cleared once the sheet is built.
 */
#include "EXLPurseCardRep.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Number of column L, the service column. It must agree with the right end of the detail band and
// with the column cleared after the build.
constexpr int ColL = 12;
}

TEXLPurseCard::TEXLPurseCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                             int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_INFO_2 = new TOraStoredProc(this);
  ospGET_CARD_INFO_2->SetName("ospGET_CARD_INFO_2");
  ospGET_CARD_INFO_2->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CARD_INFO_2");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "Client_Name", ftString, 120);
  AddField(this, DS, "Graf_num", ftString, 20);
  AddField(this, DS, "Owner", ftString, 120);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "CURRENCY", ftString, 40);
  AddField(this, DS, "SCHEME", ftString, 20);
  AddField(this, DS, "BALANCE", ftFloat);
  // Text and not a number, so that a zero or missing limit can be shown as an empty cell.
  AddField(this, DS, "DAY_LIMIT", ftString, 20);
  AddField(this, DS, "TYPE_LIMIT", ftString, 20);
  AddField(this, DS, "DATEOF", ftDateTime);
  AddField(this, DS, "OPERATION", ftString, 50);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  AddGroup(exlrptMain, 1, "A8:K9", "ID_CLIENT");
  AddGroup(exlrptMain, 2, "A11:K11", "Graf_num");
  // One column wider than the other bands: L brings the value that OnFormatCell tests.
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:L13");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:K24");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (c == ColL && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "H", "I", v);
  };
  // Runs after the build because the formatting needs L while the rows are written.
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "L"); };
}

void TEXLPurseCard::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("PurseCard");
}

void TEXLPurseCard::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 11, 12});
}

void TEXLPurseCard::Prepare() {
  // Set before the base call, so that the base prepares with item 13 already on.
  SummarySet.set(13);
  TEXLBaseAmountRep::Prepare();
}

void TEXLPurseCard::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CARD_INFO_2;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string currency = Text(cursor, "CURRENCY");
    // Empty for a null or zero limit. Taken once because it also decides whether the limit type is
    // shown.
    const std::string limit = DayLimitText(cursor);
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("Client_Name")->SetAsString(Item->GetCaption());
    DS->FieldByName("Graf_num")->SetAsString(Text(cursor, "GRAF_NUM"));
    DS->FieldByName("Owner")->SetAsString(Text(cursor, "OWNER"));
    DS->FieldByName("ID_CURRENCY")->SetAsInteger(static_cast<int>(Num(cursor, "ID_CURRENCY")));
    // A text that is nothing but "()" after trimming has no currency in it and becomes empty.
    // Other texts are stored as they came, untrimmed.
    DS->FieldByName("CURRENCY")->SetAsString(Trim(currency) == "()" ? std::string() : currency);
    DS->FieldByName("SCHEME")->SetAsString(Text(cursor, "SCHEME"));
    DS->FieldByName("BALANCE")->SetAsFloat(Num(cursor, "BALANCE"));
    DS->FieldByName("DAY_LIMIT")->SetAsString(limit);
    // Without a limit its type would stand alone in the row, so both are blanked together.
    DS->FieldByName("TYPE_LIMIT")->SetAsString(limit.empty() ? std::string() : Text(cursor, "TYPE_LIMIT"));
    // Copied as a Variant rather than through AsDateTime, so a null date stays null instead of
    // becoming the zero date.
    DS->FieldByName("DATEOF")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("OPERATION")->SetAsString(Text(cursor, "OPERATION"));
    DS->Post();
  }
}
