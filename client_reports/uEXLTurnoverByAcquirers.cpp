/*
 * Sums turnover per acquirer and service over all checked clients and, if ServiceTotals is set,
 * adds a block of totals per service. ProcessItemData merges each client's rows into DS, the
 * before-build handler derives the service totals and the two grand sums from DS, and the
 * after-build handler writes the service block into the finished sheet. The block's cell templates
 * must survive the build for that last step.
 */
#include "uEXLTurnoverByAcquirers.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
constexpr int TotalsLine = 15;  // the template row of the line per service
}

TEXLTurnoverByAcquirers::TEXLTurnoverByAcquirers(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospTurnoverByAcquirer = new TOraStoredProc(this);
  ospTurnoverByAcquirer->SetName("ospTurnoverByAcquirer");
  ospTurnoverByAcquirer->SetStoredProcName("OWNER.BALANCEPACK.GET_TURNOVER_BY_ACQUIRER");
  AddField(this, DS, "ID_EMITENT", ftInteger);
  AddField(this, DS, "ID_FILIALA", ftInteger);
  AddField(this, DS, "EMITENT", ftString, 84);
  AddField(this, DS, "EMITENT_NAME", ftString, 40);
  AddField(this, DS, "SERVICE_ID", ftInteger);
  AddField(this, DS, "SERVICE_NAME", ftString, 40);
  AddField(this, DS, "AMOUNT", ftFloat);
  AddField(this, DS, "SUMPRICE_BEFORE", ftFloat);
  AddField(this, DS, "SUMPRICE", ftFloat);
  // The group header breaks on EMITENT, so rows of one acquirer must stand together. The index
  // keeps them so even when a later client adds a new service to an acquirer already listed.
  DS->IndexDefs().Add("DSIndex1", "EMITENT;SERVICE_ID");
  DS->SetIndexName("DSIndex1");

  cdsServiceTotal = new TClientDataSet(this);
  cdsServiceTotal->SetName("cdsServiceTotal");
  AddField(this, cdsServiceTotal, "SERVICE_ID", ftFloat);
  AddField(this, cdsServiceTotal, "SERVICE_NAME", ftString, 40);
  AddField(this, cdsServiceTotal, "AMOUNT", ftFloat);
  AddField(this, cdsServiceTotal, "SUMPRICE_BEFORE", ftFloat);
  AddField(this, cdsServiceTotal, "SUMPRICE", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  AddGroup(exlrptMain, 1, "A8:G9", "EMITENT", "A11:G11");
  // The data band is one column wider than the others: H carries the value that FormatByCurrency
  // uses for column D and is cleared after the build.
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:H10");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:G21");
  exlrptMain->Dictionary().Add("SumPrice");
  exlrptMain->Dictionary().Add("SumPriceBefore");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  // The line per service keeps its cell templates for the block written
  // after the build.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int TemplateRow, int, int Col, Variant& Value) {
    // Puts the template text of C15 to F15 back in place of the computed value, so OutTotalDataSet
    // later still finds the field references. Without ServiceTotals the row is filled in the
    // normal way.
    if (ServiceTotals && b && b->BandType() == xlrbtSummary && TemplateRow == TotalsLine && Col >= 3 && Col <= 6)
      Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (c == 8 && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "D", "D", v);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlrptMainAfterBuild(s); };
}

void TEXLTurnoverByAcquirers::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("TurnoverByAcquirer");
  // The index puts the total lines in order of service number, whatever order the acquirers bring
  // them in.
  cdsServiceTotal->SetIndexFieldNames("SERVICE_ID");
  cdsServiceTotal->CreateDataSet();
}

void TEXLTurnoverByAcquirers::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11});
}

// The rows of every client add into the line of their acquirer and service.
void TEXLTurnoverByAcquirers::ProcessItemData(TDBItem*) {
  TDataSet* cursor = ospTurnoverByAcquirer;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // If one client has 100 and the next 50 for the same acquirer and service, the second finds
    // the first's line and makes it 150. The names and ids stay those of the row that created the
    // line.
    if (DS->Locate("EMITENT;SERVICE_ID", VarArrayOf({cursor->FieldByName("EMITENT")->Value(),
                                                      Variant(static_cast<int>(Num(cursor, "SERVICE_ID")))}))) {
      DS->Edit();
      for (const char* name : {"AMOUNT", "SUMPRICE_BEFORE", "SUMPRICE"})
        DS->FieldByName(name)->SetAsFloat(DS->FieldByName(name)->AsFloat() + Num(cursor, name));
      DS->Post();
      continue;
    }
    DS->Append();
    for (const char* name : {"ID_EMITENT", "ID_FILIALA", "SERVICE_ID"})
      DS->FieldByName(name)->SetAsInteger(static_cast<int>(Num(cursor, name)));
    for (const char* name : {"EMITENT", "EMITENT_NAME", "SERVICE_NAME"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    for (const char* name : {"AMOUNT", "SUMPRICE_BEFORE", "SUMPRICE"}) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->Post();
  }
}

void TEXLTurnoverByAcquirers::exlrptMainBeforeBuild() {
  SetNumberFormat("E10;E11;F10;F11;E15;E17;F15;F17", "", 3);
  SetNumberFormat("D15", "", 1);
  // Both sums start from zero on each build, as the loop below only adds to them.
  FSumPriceBefore = FSumPrice = 0;
  if (!ServiceTotals) {
    // Deleting row 13 four times removes rows 13 to 16, because the rows below move up each time.
    // The summary's last row goes from 21 to 17, which the new band range follows.
    for (int i = 0; i < 4; ++i) DeleteRow(13);
    SetBandRange("Summary", "A12:G17");
  }
  for (DS->First(); !DS->Eof(); DS->Next()) {
    if (ServiceTotals) {
      // DS has a line per acquirer and service, so a service can occur several times here; the
      // first one opens its total and the others add to it. The Post after the branches completes
      // both the edited and the appended record.
      if (cdsServiceTotal->Locate("SERVICE_ID", DS->FieldByName("SERVICE_ID")->Value())) {
        cdsServiceTotal->Edit();
        for (const char* name : {"AMOUNT", "SUMPRICE_BEFORE", "SUMPRICE"})
          cdsServiceTotal->FieldByName(name)->SetAsFloat(cdsServiceTotal->FieldByName(name)->AsFloat() +
                                                         DS->FieldByName(name)->AsFloat());
      } else {
        cdsServiceTotal->Append();
        cdsServiceTotal->FieldByName("SERVICE_ID")->SetValue(DS->FieldByName("SERVICE_ID")->Value());
        cdsServiceTotal->FieldByName("SERVICE_NAME")->SetAsString(DS->FieldByName("SERVICE_NAME")->AsString());
        for (const char* name : {"AMOUNT", "SUMPRICE_BEFORE", "SUMPRICE"})
          cdsServiceTotal->FieldByName(name)->SetAsFloat(DS->FieldByName(name)->AsFloat());
      }
      cdsServiceTotal->Post();
    }
    // The grand sums are needed with or without the service block, so they stand outside the
    // condition.
    FSumPriceBefore += DS->FieldByName("SUMPRICE_BEFORE")->AsFloat();
    FSumPrice += DS->FieldByName("SUMPRICE")->AsFloat();
  }
  DS->First();
  // The sums go in as text under the two names that the constructor added to the dictionary, ready
  // before the cells are filled.
  SetDictField("SumPriceBefore", FloatToStr(FSumPriceBefore));
  SetDictField("SumPrice", FloatToStr(FSumPrice));
}

void TEXLTurnoverByAcquirers::exlrptMainAfterBuild(TWorksheet& Sheet) {
  ClearColumn(Sheet, "H");
  if (!ServiceTotals) return;
  // Rows written above move the totals line, so its place in the output is looked up from template
  // row 15. If no positive row comes back, the block is not written.
  const int row = GetRowInReport(TotalsLine, GetBandByType(xlrbtSummary, 1));
  if (row > 0) OutTotalDataSet(cdsServiceTotal, "C" + IntToStr(row) + ":F" + IntToStr(row), false);
}
