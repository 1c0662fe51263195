/*
 * Lists limit changes under two nested headers, the client and then the card number. The
 * constructor lays out DS and the bands, AfterCreate ties them to the template sheet,
 * SetItemParams passes the chosen states and deadline class to the stored procedure, and
 * ProcessItemData turns its rows into records of DS. The cursor must already be open for the
 * client when ProcessItemData runs. The last column of the detail row holds the value that picks
 * the number format of both limit columns.
 */
#include "EXLOILRep.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLOIL::TEXLOIL(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X,
                 int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENT_OIL = new TOraStoredProc(this);
  ospGET_CLIENT_OIL->SetName("ospGET_CLIENT_OIL");
  ospGET_CLIENT_OIL->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CLIENT_OIL");
  AddField(this, DS, "ID_CLIENT", ftFloat);
  AddField(this, DS, "NAME_CLIENT", ftString, 100);
  AddField(this, DS, "GR_NOMER", ftString, 20);  // the card number, as text
  AddField(this, DS, "OWNER", ftString, 100);
  AddField(this, DS, "ID_SERVICE", ftFloat);
  AddField(this, DS, "NAME_SERVICE", ftString, 40);
  AddField(this, DS, "DAY_LIMIT", ftFloat);
  AddField(this, DS, "TYPE_LIMIT", ftString, 20);
  AddField(this, DS, "DATE_OIL", ftString, 20);
  AddField(this, DS, "LIMIT_OIL", ftFloat);
  AddField(this, DS, "state_name", ftString, 255);
  AddField(this, DS, "begin_period", ftString, 255);
  AddField(this, DS, "end_period", ftString, 255);
  // Filled from the cursor's operation_date, not from a column of the same name.
  AddField(this, DS, "date_exec", ftString, 255);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:N7");
  // Neither group passes a footer range, so AddGroup creates header bands alone and nothing is
  // printed below a client or a card.
  AddGroup(ExlRep, 1, "A9:N9", "ID_CLIENT");
  AddGroup(ExlRep, 2, "A11:N11", "GR_NOMER");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:O13");
  ExlRep->Bands().Add(xlrbtSummary, "A16:N26");
  // The service column O keeps its values: the report has no after-build step.
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 15 is O, present in the detail band alone. Its value formats two separate cells of
    // the same row: 1 in O20 gives G20 and J20 the cost format, another value the amount format.
    if (c != 15 || !b || b->BandType() != xlrbtMasterData) return;
    FormatByCurrency(*this, s, r, "G", "G", v);
    FormatByCurrency(*this, s, r, "J", "J", v);
  };
}

void TEXLOIL::AfterCreate() {
  EXLReport = ExlRep;
  // The data set is bound before the base call, so the base step finds the report with its data
  // attached.
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("OIL");
}

void TEXLOIL::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 12});
}

void TEXLOIL::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The four states are independent switches sent as 1 or 0. They start as false, so a caller that
  // sets none sends four zeros.
  ospGET_CLIENT_OIL->ParamByName("P_GENERATED")->SetAsInteger(ShowGenerated ? 1 : 0);
  ospGET_CLIENT_OIL->ParamByName("P_SEND")->SetAsInteger(ShowSent ? 1 : 0);
  ospGET_CLIENT_OIL->ParamByName("P_REALIZED")->SetAsInteger(ShowRealized ? 1 : 0);
  ospGET_CLIENT_OIL->ParamByName("P_RETURNED")->SetAsInteger(ShowReturned ? 1 : 0);
  // Passed on unchanged, without a range check; the caller keeps it within 0 to 2.
  ospGET_CLIENT_OIL->ParamByName("P_END_DEADLINE")->SetAsInteger(Deadline);
}

void TEXLOIL::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CLIENT_OIL;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // One record per cursor row. LIMIT_OIL is missing from the name lists below because it is
    // parsed from text: a null, empty or non-numeric text becomes 0.
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsFloat(Item->GetID());
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    for (const char* name : {"ID_SERVICE", "DAY_LIMIT"}) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    for (const char* name : {"GR_NOMER", "OWNER", "NAME_SERVICE", "TYPE_LIMIT", "DATE_OIL", "state_name", "begin_period",
                             "end_period"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    // The new limit comes as its text.
    DS->FieldByName("LIMIT_OIL")->SetAsFloat(StrToFloatDef(Text(cursor, "LIMIT_OIL"), 0));
    // Tested before the conversion, because a null date read as a date would print as a real one.
    // A change without an operation date gets an empty text.
    const bool executed = !cursor->FieldByName("operation_date")->IsNull();
    DS->FieldByName("date_exec")
        ->SetAsString(executed ? DateTimeToStr(cursor->FieldByName("operation_date")->AsDateTime()) : "");
    DS->Post();
  }
}
