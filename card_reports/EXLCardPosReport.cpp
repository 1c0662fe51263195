/*
 * Builds two turnover reports for the checked cards, one by outlet and service and one with a line
 * per service. CountItem copies a card's rows from the stored procedure into DS, and the bands
 * group and total them on the Excel template. The first report can also sum DS per service into
 * DS_2 just before the build; DoAfterBuild then writes those sums into the summary, whose place on
 * the sheet is known only once the data rows are out. The last column of a data row holds a value
 * that picks a number format, and it is cleared at the end.
 */
#include "EXLCardPosReport.h"

#include "LangPack.h"

namespace {

constexpr int ColE = 5, ColG = 7, ColH = 8, ColI = 9;

}  // namespace

// --- Turnover by outlet ----------------------------------------------------------------------------

TEXLCardPosReportDM::TEXLCardPosReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 53);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);
  // DS_2 holds one line per service for the whole report. Its discount field is spelled DISCOUNT,
  // while DS has DISCONT, so copying by name needs a mapping.
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftFloat);
  AddField(DS_2, "SERVICE", ftString, 53);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"}) AddField(DS_2, name, ftFloat);
  ospGetCardPosBalance = NewCardProc("ospGetCardPosBalance", "CARDS_PACK.GET_CARD_POS_BALANCE");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I7");
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:I9", 1);
  card.KeyField = "GrafNum";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:I17", 1));
  // The second level starts out grouped by outlet. SetSortOrder changes its key, finding the band
  // by the name GroupHeader2.
  TEXLReportBand& sort = exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:I11", 2);
  sort.KeyField = "Pos_Name";
  sort.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:I15", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:I13");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:I35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCardPosReportDM::AfterCreate() {
  // DS_2 is opened here once and only emptied later, so AfterCreate has to run before a build with
  // service totals. The index makes the totals come out in order of service id.
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardPos_Pos");
}

// The group key, the procedure's sort and the template sheet have to agree, so they are switched
// together. Call this after AfterCreate, which selects the CardPos_Pos sheet again and would undo
// the sheet chosen for order 1.
void TEXLCardPosReportDM::SetSortOrder(int Order) {
  SortOrder = Order;
  SortField.clear();
  TEXLReportBand* band = FindBand("GroupHeader2");
  if (Order == 0) {
    band->KeyField = "Pos_Name";
    SortField = "POS";
    exlrptMain->SetTemplSheet("CardPos_Pos");
  } else if (Order == 1) {
    band->KeyField = "Service";
    SortField = "SERVICE";
    exlrptMain->SetTemplSheet("CardPos_Service");
  } else {
    throw Exception(Format("TEXLCardPosReportDM.SetSortOrder:\r" + TranslateAplText(rstr_err_of_sorting) + "= %d",
                           {Order}));
  }
}

void TEXLCardPosReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  TCaptionGroups groups{9, 10, 11};
  // Caption group 7 is needed just for the service totals, so TotalsByServices has to be set
  // before the captions are loaded.
  if (TotalsByServices) groups = groups + TCaptionGroups{7};
  SetResGroups(ResGroups + groups);
}

void TEXLCardPosReportDM::Prepare() {
  SummarySet.set(0).set(1).set(12);
  TEXLBaseCardReportDM::Prepare();
}

void TEXLCardPosReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  // PSORT asks the procedure for rows in the order of the second group level, either POS or
  // SERVICE.
  p->ParamByName("PSORT")->SetAsString(SortField);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("POS_NAME"),
                      value("ID_SERVICE"), value("SERVICE"), value("AMOUNT"), value("BEFORE_SUMPRICE"),
                      value("DISCONT"), value("AFTER_SUMPRICE")});
  }
}

void TEXLCardPosReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  if (!TotalsByServices) {
    // Each deletion moves the rows below up by one, so deleting row 22 four times removes the
    // template's rows 22 to 25, the service totals block.
    for (int i = 0; i < 4; ++i) DeleteRow(22);
    return;
  }
  // Emptied first, so that a second build does not add to the sums of the one before.
  DS_2->EmptyDataSet();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const Variant key = DS->FieldByName("ID_SERVICE")->Value();
    // The service is looked up by id, so its records need not be adjacent in DS. Two records of
    // service 5 with AMOUNT 10 and 15 end as one line with 25.
    if (DS_2->Locate("ID_SERVICE", key)) {
      DS_2->Edit();
      for (auto [from, to] : {std::pair{"AMOUNT", "AMOUNT"}, std::pair{"BEFORE_SUMPRICE", "BEFORE_SUMPRICE"},
                              std::pair{"DISCONT", "DISCOUNT"}, std::pair{"AFTER_SUMPRICE", "AFTER_SUMPRICE"}})
        DS_2->FieldByName(to)->SetAsFloat(DS_2->FieldByName(to)->AsFloat() + DS->FieldByName(from)->AsFloat());
      DS_2->Post();
    } else {
      DS_2->AppendRecord({DS->FieldByName("ID_SERVICE")->Value(), DS->FieldByName("SERVICE")->Value(),
                          DS->FieldByName("AMOUNT")->Value(), DS->FieldByName("BEFORE_SUMPRICE")->Value(),
                          DS->FieldByName("DISCONT")->Value(), DS->FieldByName("AFTER_SUMPRICE")->Value()});
    }
  }
  // The loop left DS at its end; both datasets go back to the first record for the output that
  // follows.
  DS->First();
  DS_2->First();
}

void TEXLCardPosReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                               int Col, int Row, int TemplateRow) {
  const std::string r = IntToStr(Row);
  if (Band->BandType() == xlrbtMasterData && Col == ColI) {
    FormatCostOrAmount(Sheet, Row, ColE, Value);
    Sheet.Range("F" + r + ":H" + r).SetNumberFormat(GetCostFormat());
  } else if (Band->BandType() == xlrbtGroupFooter && Col == ColH) {
    Sheet.Range("F" + r + ":H" + r).SetNumberFormat(GetCostFormat());
  } else if (Band->BandType() == xlrbtSummary && Col == ColH && (TemplateRow == 20 || (TotalsByServices && TemplateRow == 24))) {
    // Row 24 is the service totals line only while TotalsByServices is on. Without it four rows
    // are gone, and the former row 28 has moved up to 24, hence the flag in the condition.
    if (TemplateRow == 24) FormatOutputCell(Sheet, Row, ColE, 1);
    Sheet.Range("F" + r + ":H" + r).SetNumberFormat(GetCostFormat());
  }
}

void TEXLCardPosReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  if (TotalsByServices) {
    // Template row 24 is turned into its actual row on the sheet, which depends on how many data
    // rows were written above it.
    const int r = GetRowInReport(24, GetBandByType(xlrbtSummary, 1));
    OutTotalDataSet(DS_2, "D" + IntToStr(r) + ":H" + IntToStr(r), false);
  }
  Sheet.Range("I:I").Clear();
}

// --- Short turnover by service ---------------------------------------------------------------------

TEXLCardServiceReport2DM::TEXLCardServiceReport2DM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "SERVICE_NAME", ftString, 53);
  AddField(DS, "SRV_AMOUNT", ftInteger);
  AddField(DS, "AMOUNT", ftFloat);
  AddField(DS, "AFTER_SUMPRICE", ftFloat);
  AddField(DS, "ID_SERVICE", ftInteger);
  ospGetCardServiceBalance2 = NewCardProc("ospGetCardServiceBalance2", "CARDS_PACK.GET_CARD_SERVICE_BALANCE_2");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  // There are no group bands here: each record of DS is a line of its own, with the summary right
  // after.
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:G10");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:G23");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // The value in column G picks the format of column D, and E takes its own fixed format. G is
    // cleared in DoAfterBuild.
    if (b->BandType() == xlrbtMasterData && c == ColG) {
      FormatCostOrAmount(s, r, 4, v);
      FormatOutputCell(s, r, ColE, 3);
    } else if (b->BandType() == xlrbtSummary && c == ColE) {
      FormatOutputCell(s, r, ColE, 3);
    }
  };
}

void TEXLCardServiceReport2DM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardService2");
}

void TEXLCardServiceReport2DM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{9, 11, 12});
}

void TEXLCardServiceReport2DM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // The values follow the AddField order of the constructor, with ID_SERVICE last.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("SERVICE_NAME"),
                      value("SRV_AMOUNT"), value("AMOUNT"), value("AFTER_SUMPRICE"), value("ID_SERVICE")});
  }
}

void TEXLCardServiceReport2DM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("G:G").Clear();
}
