/*
 * Builds a sheet in three levels: client, servicing (grouped by TRN_GUID) and the single change.
 * The constructor defines the fields of DS, the bands over the template's cells and the event
 * handlers, and AfterCreate joins the report to DS and its template sheet. For a client,
 * SetItemParams puts the three user flags into the stored procedure and ProcessItemData copies the
 * resulting rows into DS. ProcessItemData does not open the cursor itself, so the procedure must
 * have been run for that client before.
 */
#include "EXLCorrTrnRep.h"

#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Copied from the cursor to DS under the same name, so a name listed here must exist in both. A
// null arrives as an empty string.
const char* const TextFields[] = {"TRN_GUID", "NAME_SERVICE", "OPERATION", "NAME_CURRENCY", "DATE_OF",
                                  "DATE_D",   "TYPE_D",       "CARD",      "NAME_POS"};
// Copied through Num, which turns null into 0. VALUE_D is left out because its null has to
// survive; ProcessItemData handles it separately.
const char* const NumberFields[] = {"ID_SERVICE", "PRICE",     "AMOUNT",    "ID_CURRENCY", "SUMPRICE",
                                    "TYPE_CORR",  "DAMOUNT",   "DPRICETRM", "DPRICECLN",   "DSUMPRICE"};
}  // namespace

TEXLCorrTrn::TEXLCorrTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CORR_AND_DISC = new TOraStoredProc(this);
  ospGET_CORR_AND_DISC->SetName("ospGET_CORR_AND_DISC");
  ospGET_CORR_AND_DISC->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CORR_AND_DISC");
  AddField(this, DS, "ID_CLIENT", ftFloat);
  AddField(this, DS, "NAME_CLIENT", ftString, 255);
  AddField(this, DS, "TRN_GUID", ftString, 100);
  AddField(this, DS, "ID_SERVICE", ftFloat);
  AddField(this, DS, "NAME_SERVICE", ftString, 20);
  AddField(this, DS, "OPERATION", ftString, 4000);
  for (const char* name : {"PRICE", "AMOUNT", "ID_CURRENCY"}) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "NAME_CURRENCY", ftString, 100);
  AddField(this, DS, "SUMPRICE", ftFloat);
  AddField(this, DS, "DATE_OF", ftString, 20);
  for (const char* name : {"TYPE_CORR", "DAMOUNT", "DPRICETRM", "DPRICECLN", "DSUMPRICE"}) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "DATE_D", ftString, 20);
  AddField(this, DS, "TYPE_D", ftString, 100);
  AddField(this, DS, "VALUE_D", ftFloat);
  AddField(this, DS, "CARD", ftString, 20);
  AddField(this, DS, "NAME_POS", ftString, 100);
  // Calculated, so it is filled by the handler below and not by ProcessItemData, and stands in
  // neither name list.
  AddField(this, DS, "NAME_TYPE_CORR", ftString, 100)->SetFieldKind(fkCalculated);
  // The kind of the change in words, whenever a record is read.
  DS->OnCalcFields = [this](TDataSet* Data) {
    // Rounded before the comparison because the field is a float. Values other than 1 and 2 give
    // an empty name, including the 0 that Num makes of a null.
    const long kind = std::lround(Data->FieldByName("TYPE_CORR")->AsFloat());
    Data->FieldByName("NAME_TYPE_CORR")
        ->SetAsString(kind == 1   ? TranslateAplText(rrstrCompensation)
                      : kind == 2 ? TranslateAplText(rrstrCorrections)
                                  : std::string());
  };

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:V8");
  // The ranges nest by row: client header 10, servicing header 12, change 14, servicing footer 16,
  // client footer 18. The servicing header and the change row reach one column further, to W,
  // which carries the currency for the format handler.
  AddGroup(ExlRep, 1, "A10:V10", "ID_CLIENT", "A18:V18");
  AddGroup(ExlRep, 2, "A12:W12", "TRN_GUID", "A16:V16");
  ExlRep->Bands().Add(xlrbtMasterData, "A14:W14");
  ExlRep->Bands().Add(xlrbtSummary, "A19:V32");
  ExlRep->Dictionary().Add("CaptionItog");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("J12", "", 2);
    SetNumberFormat("K12", "", 1);
    SetNumberFormat("P14", "", 1);
    SetNumberFormat("Q14:R14", "", 2);
    SetNumberFormat("S14;S16;S18;S20;U14", "", 3);
    SetDictField("CaptionItog", TranslateAplText(rrstrTotal));
  };
  // The row's currency decides the format of its quantity.
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 23 is W. The currency found there formats M in a servicing header and P in a change
    // row: with currency 1 in W20 of a change row, P20 gets the cost format, with another currency
    // the amount format.
    if (c != 23 || !b) return;
    if (b->DisplayName() == "GroupHeader2") FormatByCurrency(*this, s, r, "M", "M", v);
    else if (b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "P", "P", v);
  };
  // W can be emptied only after the build, since the format handler reads the currency from its
  // cells while the rows are written.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "W"); };
}

void TEXLCorrTrn::DataModuleCreate() {
  TEXLBaseAmountRep::DataModuleCreate();
  // Set after the base call, so these values stand whatever the base assigns.
  AutoFitColumn = "I";
  DoAutoFitColumn = true;
}

void TEXLCorrTrn::AfterCreate() {
  // Assigned before the base call, so that the base step already finds this report.
  EXLReport = ExlRep;
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetDataSet(DS);
  ExlRep->SetTemplSheet("CORR_AND_DISC");
}

void TEXLCorrTrn::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Adds to the groups the base has put into ResGroups, so the base call must come first.
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11});
}

void TEXLCorrTrn::PrepareData() {
  // The summary items are switched before the base call, which then works with the changed set: 6
  // on, 0 and 1 off.
  SummarySet.set(6);
  SummarySet.reset(0);
  SummarySet.reset(1);
  TEXLBaseAmountRep::PrepareData();
}

void TEXLCorrTrn::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The flags travel as 1 or 0. They default to true, so the procedure gets 1 for all three unless
  // the caller changes them.
  ospGET_CORR_AND_DISC->ParamByName("P_CORR")->SetAsFloat(UseCorrections ? 1 : 0);
  ospGET_CORR_AND_DISC->ParamByName("P_DISC")->SetAsFloat(UseCompensations ? 1 : 0);
  ospGET_CORR_AND_DISC->ParamByName("IS_PROCESSING")->SetAsFloat(ByProcessingDate ? 1 : 0);
}

void TEXLCorrTrn::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CORR_AND_DISC;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    // The client comes from the item and not from the cursor, so the rows of one call share the
    // ID_CLIENT that group 1 is keyed on.
    DS->FieldByName("ID_CLIENT")->SetAsFloat(Item->GetID());
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    for (const char* name : TextFields) DS->FieldByName(name)->SetAsString(Text(cursor, name));
    for (const char* name : NumberFields) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    // Left unset on null, so that a missing value stays distinct from a real 0.
    if (!cursor->FieldByName("VALUE_D")->IsNull()) DS->FieldByName("VALUE_D")->SetAsFloat(Num(cursor, "VALUE_D"));
    DS->Post();
  }
}
