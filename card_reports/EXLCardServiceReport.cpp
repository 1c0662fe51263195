/*
 * Builds a sheet of service lines per card from a template. MakeItem extends each card's keys with
 * two looked-up values, and CountItem appends the card's service lines to DS. Just before the
 * build, exlrptMainBeforeBuild adds DS up into DS_2 for the report and DS_CardGroup for the
 * groups, then stretches the group footer to fit the group with the most services. The cell
 * handlers step through DS_CardGroup as that footer is written, and DoAfterBuild puts DS_2 into
 * the finished sheet.
 */
#include "EXLCardServiceReport.h"

#include "EXLCardTrnReport.h"
#include "LangPack.h"

namespace {

constexpr int ColD = 4, ColE = 5, ColG = 7, ColJ = 10, ColL = 12;
// Footer lines are copied over A to K. Column L lies outside them: it serves the format handler
// and is cleared after the build.
constexpr int LastCol = 11;  // K

}  // namespace

TEXLCardServiceReportDM::TEXLCardServiceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // CountItem appends its values by position, so the order of these fields must match its list. A
  // field put in the middle here needs its value at the same place there.
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE", ftString, 53);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "GROUP_ID", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 500);
  AddField(DS, "HOLDER_ID_IMP", ftFloat);
  AddField(DS, "HOLDER", ftString, 100);
  ospGetCardServiceBalance = NewCardProc("ospGetCardServiceBalance", "CARDS_PACK.GET_CARD_SERVICE_BALANCE");
  spGET_CARD_WHO = NewCardProc("spGET_CARD_WHO", "CARDS_PACK.GET_CARD_WHO");
  // Both totals tables share this layout, and only the group table starts with GROUP_ID. AddTotals
  // tells them apart by that field.
  auto totals = [this](const char* Name, bool ByGroup) {
    auto* d = new TClientDataSet(this);
    d->SetName(Name);
    if (ByGroup) AddField(d, "GROUP_ID", ftFloat);
    AddField(d, "ID_SERVICE", ftInteger);
    AddField(d, "SERVICE", ftString, 53);
    for (const char* f : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(d, f, ftFloat);
    return d;
  };
  DS_2 = totals("DS_2", false);
  DS_CardGroup = totals("DS_CardGroup", true);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // The handlers and exlrptMainBeforeBuild address template rows by number, such as 9, 15, 18 and
  // 24, so a band moved here has to be moved there too.
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  TEXLReportBand& group = exlrptMain->Bands().Add(xlrbtGroupHeader, "A8:K8", 1);
  group.KeyField = "GROUP_ID";
  group.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:K19", 1));
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:K9", 2);
  card.KeyField = "GrafNum";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A13:K13", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:L11");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:L35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    exlrptMainSetCellValue(b, t, o, c, v);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCardServiceReportDM::AfterCreate() {
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  DS_CardGroup->CreateDataSet();
  // The index keeps a group's records together, which LongestRun depends on, and puts its services
  // in id order for the footer.
  DS_CardGroup->SetIndexFieldNames("GROUP_ID;ID_SERVICE");
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardService");
}

void TEXLCardServiceReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  // Extends the set that the base call has just filled, hence the order of the two calls.
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 7, 8, 9, 10, 11});
}

void TEXLCardServiceReportDM::Prepare() {
  // Set ahead of the base's Prepare, so that the flags are in place when it runs.
  SummarySet.set(0).set(1);
  TEXLBaseCardReportDM::Prepare();
}

std::unique_ptr<TDBItem> TEXLCardServiceReportDM::MakeItem(TDataSet* AMaster, TDataSet* ADataSet) {
  std::unique_ptr<TDBItem> item = TEXLBaseCardReportDM::MakeItem(AMaster, ADataSet);
  spGET_CARD_WHO->ParamByName("PGRAF_NUM")->SetAsFloat(GraphicNumberValue(ADataSet->FieldByName("GRAFNUM")->AsString()));
  spGET_CARD_WHO->ExecProc();
  // The base's four keys keep their places; the two new ones land at 4 and 5, where CountItem
  // reads them for HOLDER_ID_IMP and HOLDER.
  item->Keys = VarArrayOf({item->Keys[0], item->Keys[1], item->Keys[2], item->Keys[3],
                           spGET_CARD_WHO->ParamByName("P_OWNER_ID_IMP")->Value(),
                           spGET_CARD_WHO->ParamByName("P_CARD_CLIENT")->Value()});
  return item;
}

void TEXLCardServiceReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  // A card for which the procedure returns no rows adds nothing to DS and so has no part in the
  // totals either.
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("ID_SERVICE"),
                      value("SERVICE"), value("AMOUNT"), value("BEFORE_SUMPRICE"), value("DISCONT"),
                      value("AFTER_SUMPRICE"), Item->Keys[2], Item->Keys[3], Item->Keys[4], Item->Keys[5]});
  }
}

// The source is the current record of DS: the caller moves DS and passes the key of that same
// record. Two records of one service with amounts 10 and 5 end up as one record with 15.
void TEXLCardServiceReportDM::AddTotals(TClientDataSet* Totals, const std::string& KeyFields, const Variant& Key) {
  const char* sums[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"};
  if (Totals->Locate(KeyFields, Key)) {
    Totals->Edit();
    for (const char* f : sums)
      Totals->FieldByName(f)->SetAsFloat(Totals->FieldByName(f)->AsFloat() + DS->FieldByName(f)->AsFloat());
    Totals->Post();
    return;
  }
  Totals->Append();
  if (Totals->FindField("GROUP_ID")) Totals->FieldByName("GROUP_ID")->SetValue(DS->FieldByName("GROUP_ID")->Value());
  Totals->FieldByName("ID_SERVICE")->SetValue(DS->FieldByName("ID_SERVICE")->Value());
  Totals->FieldByName("SERVICE")->SetValue(DS->FieldByName("SERVICE")->Value());
  for (const char* f : sums) Totals->FieldByName(f)->SetAsFloat(DS->FieldByName(f)->AsFloat());
  Totals->Post();
}

void TEXLCardServiceReportDM::ExpandFooterRows(int N, int Row, TEXLReportBand* Band) {
  if (N <= 0 || !Band) return;
  TWorksheet& sheet = exlrptMain->TemplateSheet();
  for (int i = 0; i < N; ++i) {
    // The insert pushes the model line down to Row + 1, from where it is copied back up into the
    // blank line. Row can stay the same for every pass, as the line below it is again a copy of
    // the model.
    TXLRange(sheet, TXLArea{Row, 1, Row, 1}).EntireRow().Insert();
    TXLRange(sheet, TXLArea{Row + 1, 1, Row + 1, LastCol}).Copy(TXLRange(sheet, TXLArea{Row, 1, Row, LastCol}));
  }
  // Taken before the loop, which changes Band's own range: the bands to shift are those below its
  // old last row. With N = 2 the group footer grows from rows 15-19 to 15-21 and the summary moves
  // from 20-35 to 22-37, keeping its column L.
  const TXLArea area = Band->Area();
  for (const auto& b : exlrptMain->Bands()) {
    const TXLArea a = b->Area();
    if (b.get() == Band)
      b->SetRange(AreaAddress({a.Row1, 1, a.Row2 + N, LastCol}));
    else if (a.Row1 > area.Row2)
      b->SetRange(AreaAddress({a.Row1 + N, 1, a.Row2 + N, std::max(a.Col2, LastCol)}));
  }
  // The report's line of totals is row 24 in the unstretched template, so N = 2 gives E26:J26.
  // When nothing is inserted, the early return leaves the range set by exlrptMainBeforeBuild.
  SummaryTotalRange = "E" + IntToStr(N + 24) + ":J" + IntToStr(N + 24);
}

void TEXLCardServiceReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Uses the template's original row numbers, so it has to come before ExpandFooterRows moves the
  // summary down.
  SetNumberFormat("H18:J18;H24:J24", "", 3);
  if (!ShowImportID) {
    SetRangeValues("F9", Variant::Null());
    exlrptMain->Sheet().Range("F:F").SetColumnWidth(0);
  }
  if (!ShowCardClient) {
    SetRangeValues("D9", Variant::Null());
    exlrptMain->Sheet().Range("D:D").SetColumnWidth(0);
  }
  if (!DivideByCardGroups) DeleteGroup("GroupHeader1");
  // Layout state of an earlier build is dropped here; its hidden output rows mean nothing in a new
  // sheet.
  MaxGroupServices = 0;
  SummaryTotalRange = "E24:J24";
  HiddenRows.clear();
  if (TotalsByServices) {
    // The totals must be complete before LongestRun measures them. The loop leaves DS at its end,
    // so DS is put back on its first record afterwards.
    for (DS->First(); !DS->Eof(); DS->Next()) {
      AddTotals(DS_2, "ID_SERVICE", DS->FieldByName("ID_SERVICE")->Value());
      if (DivideByCardGroups)
        AddTotals(DS_CardGroup, "GROUP_ID;ID_SERVICE",
                  VarArrayOf({DS->FieldByName("GROUP_ID")->Value(), DS->FieldByName("ID_SERVICE")->Value()}));
    }
    DS->First();
    DS_2->First();
    if (DivideByCardGroups) {
      // The template already holds one service line, three rows below the footer's first. If the
      // largest group has 4 services, 3 more lines are inserted at row 18.
      MaxGroupServices = LongestRun(DS_CardGroup, "GROUP_ID");
      TEXLReportBand* footer = FindBand("GroupFooter1 - GH1");
      ExpandFooterRows(MaxGroupServices - 1, footer->Area().Row1 + 3, footer);
    }
  } else {
    if (DivideByCardGroups) FindBand("GroupFooter1 - GH1")->SetRange("A15:J16");
    DeleteRow(22);
    DeleteRow(22);
    DeleteRow(22);
  }
}

void TEXLCardServiceReportDM::exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                                     Variant& Value) {
  if (!TotalsByServices) return;
  // The report's line of totals keeps its cell templates for OutTotalDataSet.
  if (Band->BandType() == xlrbtSummary && TemplateRow == ParseArea(SummaryTotalRange).Row1) {
    Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
    return;
  }
  if (!DivideByCardGroups) return;
  // Column D of the footer's first line opens the group: the table is filtered to the group of
  // DS's current record and rewound. This has to happen before the service lines from row 18 on
  // are reached.
  if (Col == ColD && TemplateRow == 15) {
    DS_CardGroup->SetFiltered(false);
    DS_CardGroup->SetFilter("GROUP_ID = " + GraphicNumberText(DS->FieldByName("GROUP_ID")->Value()));
    DS_CardGroup->SetFiltered(true);
    DS_CardGroup->First();
    return;
  }
  // Service lines take template rows 18 to 17 + MaxGroupServices. With a maximum of 0 that range
  // is empty and every row leaves here.
  if (TemplateRow < 18 || TemplateRow > MaxGroupServices + 17) return;
  // Counts the filtered records, that is, this group's services. With a maximum of 4 and a group
  // of 2, rows 18 and 19 are filled and rows 20 and 21 are hidden.
  const int count = DS_CardGroup->RecordCount();
  if (TemplateRow - 17 <= count) {
    if ((Col == ColE || (Col >= ColG && Col <= ColJ)) && !DS_CardGroup->Eof()) {
      Value = DS_CardGroup->FieldByName(Col == ColE ? "SERVICE" : Col == ColG ? "AMOUNT" : Col == 8 ? "BEFORE_SUMPRICE"
                                                                              : Col == 9 ? "DISCONT" : "AFTER_SUMPRICE")
                  ->Value();
      // Handed over to exlrptMainFormatCell, which applies it to column G: format 3 for service id
      // 1, format 1 for the others.
      if (Col == ColG) FLineFormat = VarToStr(DS_CardGroup->FieldByName("ID_SERVICE")->Value()) == "1" ? 3 : 1;
      // J is the last column read from the record, so the table moves on only here. An earlier
      // Next would mix two services in one line.
      if (Col == ColJ) {
        DS_CardGroup->Next();
        const TXLRange line = exlrptMain->Sheet().Range("E" + IntToStr(OutputRow) + ":J" + IntToStr(OutputRow));
        line.Borders(xlEdgeTop).SetLineStyle(xlContinuous);
        line.Borders(xlEdgeBottom).SetLineStyle(xlContinuous);
      }
    }
  } else if (Col == ColD) {
    // Remembered as well as hidden, so that exlrptMainFormatCell can set the height to zero again.
    HiddenRows.insert(OutputRow);
    exlrptMain->Sheet().Range("A" + IntToStr(OutputRow)).EntireRow().SetRowHeight(0);
  }
}

void TEXLCardServiceReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                   int Col, int Row, int TemplateRow) {
  const std::string r = IntToStr(Row);
  if (Col == 1 && HiddenRows.count(Row)) Sheet.Range("A" + r).EntireRow().SetRowHeight(0);
  if (TemplateRow == 9 && Col == 1) AutoFitRow(Row);
  // Zero means that no format is pending. It is reset after use, or the next line's G cell would
  // take over this one's format.
  if (Col == ColG && FLineFormat) {
    FormatOutputCell(Sheet, Row, ColG, FLineFormat);
    FLineFormat = 0;
  }
  // The rest waits for column L, the last one. On a card's service line its value decides how
  // column G is formatted.
  if (Col != ColL) return;
  if (Band->BandType() == xlrbtMasterData) {
    FormatCostOrAmount(Sheet, Row, ColG, Value);
    Sheet.Range("H" + r + ":J" + r).SetNumberFormat(GetCostFormat());
  } else if (Band->BandType() == xlrbtGroupFooter) {
    Sheet.Range("H" + r + ":J" + r).SetNumberFormat(GetCostFormat());
  } else if (TotalsByServices && Band->BandType() == xlrbtSummary && TemplateRow == 20) {
    FormatOutputCell(Sheet, Row, ColG, 1);
    Sheet.Range("H" + r + ":J" + r).SetNumberFormat(GetCostFormat());
  }
}

void TEXLCardServiceReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column L has done its work for the format handler and must not show in the result.
  Sheet.Range("L:L").ClearContents();
  if (TotalsByServices) {
    // SummaryTotalRange is in template rows; the output row depends on how many lines were built
    // above the summary.
    const int r = GetRowInReport(ParseArea(SummaryTotalRange).Row1, GetBandByType(xlrbtSummary, 1));
    OutTotalDataSet(DS_2, "E" + IntToStr(r) + ":J" + IntToStr(r), false);
  }
  Sheet.Range("F1:H1").EntireColumn().AutoFit();
  // The AutoFit above covers column F and would bring a hidden import id back into view.
  if (!ShowImportID) Sheet.Range("F:F").SetColumnWidth(0);
}
