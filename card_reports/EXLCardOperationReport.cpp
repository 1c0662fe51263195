/*
 * Fills two card operation reports from stored procedures and lays them out on Excel templates. In
 * both, Prepare sets its SummarySet flags ahead of the base class's work, CountItem copies the
 * procedure's rows for one card into DS, and the build turns DS into nested groups through the
 * bands made in the constructor. A value in a helper column near the right edge chooses a number
 * format in its row, and DoAfterBuild clears that column once formatting is over. The second
 * report can also drop its card group level and its quantity totals just before the build.
 */
#include "EXLCardOperationReport.h"

#include "LangPack.h"

// --- Operations ------------------------------------------------------------------------------------

TEXLCardOperationReportDM::TEXLCardOperationReportDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The order of these fields matters, because CountItem appends its values by position and not by
  // name.
  AddField(DS, "CURRENCY", ftString, 53);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "POS_FULL_NAME", ftString, 139);
  AddField(DS, "OPERATION", ftString, 40);
  AddField(DS, "SCHEME", ftString, 10);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 40);
  for (const char* name : {"AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "sel", ftInteger);
  ospGetCardOperation = NewCardProc("ospGetCardOperation", "CARDS_PACK.GET_CARD_OPERATION");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N7");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:N9", 1).KeyField = "GrafNum";
  // Currency is level 2, nested inside the card's level 1. The footer at row 15 is tied to this
  // header, so each currency of a card closes with its own totals row.
  TEXLReportBand& currency = exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:N11", 2);
  currency.KeyField = "Currency";
  currency.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:N15", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:N13");
  exlrptMain->Bands().Add(xlrbtSummary, "A17:N29");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    const std::string row = IntToStr(r);
    // Acts once per data row, when column 14 (N) is reached. The value of N tells
    // FormatCostOrAmount how to show column 8 of the same row.
    if (b->BandType() == xlrbtMasterData && c == 14) {
      FormatCostOrAmount(s, r, 8, v);
      FormatOutputCell(s, r, 9, 2);
      s.Range("J" + row + ":L" + row).SetNumberFormat(GetCostFormat());
    } else if ((b->BandType() == xlrbtGroupFooter || (b->BandType() == xlrbtSummary && t == 17)) && c == 12) {
      // Totals rows get just the cost format, once per row at column 12 (L). In the summary band
      // this applies to its first row, template row 17, and the other summary rows keep the
      // template's formats.
      s.Range("J" + row + ":L" + row).SetNumberFormat(GetCostFormat());
    }
  };
}

void TEXLCardOperationReportDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardOperation");
  // Set after the base call, so that nothing the base class does there can replace these values.
  AutoFitColumn = "E";
  DoAutoFitColumn = true;
}

void TEXLCardOperationReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 4, 8, 9, 10, 11, 12});
}

void TEXLCardOperationReportDM::Prepare() {
  // The flags are set before the base Prepare so that they are in place when it runs. Flag 18 is
  // added for OnlineTrnType 0, while the default of -1 leaves it out.
  SummarySet.set(0).set(1).set(11);
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseCardReportDM::Prepare();
}

void TEXLCardOperationReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  // A nonzero MARK keeps the figures as they come, zero turns them round: with MARK 0 an AMOUNT of
  // 20 is stored as -20 and one of -5 as 5.
  const double sign = PARAM_PACK->VariableByName("MARK").AsInteger() != 0 ? 1 : -1;
  TOraStoredProc* p = OpenCardProc(Item);
  p->ParamByName("P_ONLY_REALIZED_OP")->SetAsFloat(OnlyRealizedOp ? 1 : 0);
  p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsFloat(OnlineTrnType);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // A Null stays Null instead of becoming 0, so an absent figure can still be told from a real
    // zero.
    auto signedValue = [p, sign](const char* name) {
      const Variant v = p->FieldByName(name)->Value();
      return v.IsNull() ? v : Variant(v.AsDouble() * sign);
    };
    // PRICE is the one money value taken without the sign: it is a rate per unit, while the
    // quantity, the sums and the discount follow MARK.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("CURRENCY"),
                      value("DATEOF"), value("POS_FULL_NAME"), value("OPERATION"), value("SCHEME"),
                      value("ID_SERVICE"), value("SERVICE"), signedValue("AMOUNT"), value("PRICE"),
                      signedValue("BEFORE_SUMPRICE"), signedValue("DISCONT"), signedValue("AFTER_SUMPRICE"),
                      value("SEL")});
  }
}

void TEXLCardOperationReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column N has served its purpose in OnFormatCell by now. Clearing it any earlier would take
  // away the value that picks the format.
  Sheet.Range("N:N").Clear();
}

// --- Operations-2 ----------------------------------------------------------------------------------

TdmEXLCardOperation2Report::TdmEXLCardOperation2Report(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // Several names here differ from the procedure's columns, such as SHEMA for scheme and POS_NAME
  // for pos_full_name. CountItem matches them by position alone.
  AddField(DS, "DATE_OF", ftDateTime);
  AddField(DS, "POS_NAME", ftString, 150);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "OPERATION", ftString, 20);
  AddField(DS, "SHEMA", ftString, 20);
  AddField(DS, "SERVICE_ID", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 20);
  AddField(DS, "GROUP_CARD", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "CURRENCY", ftString, 20);
  AddField(DS, "sel", ftInteger);
  ospGetCardOperation2 = NewCardProc("ospGetCardOperation2", "CARD_BALANCE_PACK.GET_CARD_OPERATION_2");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Q7");
  // Three levels nest here: card group, card, service. Their footers stand in the reverse order on
  // the template, with service at row 16, card at 17 to 18 and group at 19 to 20.
  TEXLReportBand& group = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:Q9", 1);
  group.KeyField = "GROUP_CARD";
  group.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A19:Q20", 1));
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:Q10", 2);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:Q18", 2));
  TEXLReportBand& service = exlrptMain->Bands().Add(xlrbtGroupHeader, "A12:Q12", 3);
  service.KeyField = "SERVICE_ID";
  TEXLReportBand& serviceFooter = exlrptMain->Bands().Add(xlrbtGroupFooter, "A16:Q16", 1);
  service.SetFooter(&serviceFooter);
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:Q14");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:P32");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 16 (P) is the trigger for the whole row, and its value picks the format of column 11.
    if (c != 16) return;
    if (b->BandType() == xlrbtMasterData) {
      FormatCostOrAmount(s, r, 11, v);
      FormatOutputCell(s, r, 12, 2);
      FormatOutputCell(s, r, 13, 3);
      FormatOutputCell(s, r, 14, 2);
      FormatOutputCell(s, r, 15, 3);
    } else if (b->DisplayName() == "GroupFooter1 - GH3") {
      // The footer is told from the other group footers by its display name, so renaming or
      // renumbering the bands would silently stop this formatting.
      FormatCostOrAmount(s, r, 11, v);
      FormatOutputCell(s, r, 13, 3);
      FormatOutputCell(s, r, 15, 3);
    }
  };
}

void TdmEXLCardOperation2Report::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardOperation2");
  HolderPrefix = false;
  AutoFitColumn = "H";
  DoAutoFitColumn = true;
}

void TdmEXLCardOperation2Report::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 4, 8, 9, 10, 11, 12});
}

void TdmEXLCardOperation2Report::Prepare() {
  SummarySet.set(0).set(1).set(11);
  TEXLBaseCardReportDM::Prepare();
}

// Keys[2] holds the group's id and Keys[3] its name: 12 and "Fleet" give "[12] Fleet". With id 0
// the card number is returned, so a card without a group forms a group of its own.
std::string TdmEXLCardOperation2Report::GroupCardText(TDBItem* Item) {
  const double group = Item->Keys[2].AsDouble();
  if (group == 0) return Item->Keys[0].AsString();
  return "[" + FloatToStr(group) + "] " + Item->Keys[3].AsString();
}

void TdmEXLCardOperation2Report::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUM");
  p->ParamByName("P_ONLY_REALIZED_OP")->SetAsFloat(OnlyRealizedOp ? 1 : 0);
  p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsFloat(OnlineTrnType);
  p->Open();
  // The text depends on the card alone, so it is made once and repeated in each of the card's
  // records. The GroupHeader1 band groups by it.
  const Variant group(GroupCardText(Item));
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // The figures go in as the procedure gives them, without the MARK sign that the first report
    // applies.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("date_of"),
                      value("pos_full_name"), value("address"), value("operation"), value("scheme"),
                      value("id_service"), value("SERVICE"), group, value("AMOUNT"), value("before_price"),
                      value("before_sumprice"), value("after_price"), value("after_sumprice"), value("currency"),
                      Variant(p->FieldByName("sel")->AsString())});
  }
}

void TdmEXLCardOperation2Report::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("K18:K22", "", 1);
  SetNumberFormat("M18:M22;O18:O22", "", 3);
  if (ByCardGroups) {
    SetDictField("SummaryDataInfo6", TranslateAplText(rrstr_smb_CardGroup));
  } else {
    // Without card groups the outer level goes, header and footer together, and the card becomes
    // the outermost group.
    DeleteGroup("GroupHeader1");
    SetDictField("SummaryDataInfo6", "");
  }
  if (!TotalByCount)
    for (const char* cell : {"K18", "K20", "K22"}) SetRangeValues(cell, Variant::Null());
}

void TdmEXLCardOperation2Report::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("Q:Q").Clear();
  if (!ByCardGroups) {
    // Width 0 hides column B, on the template as well as on the finished sheet. It is done when
    // the card group level has been removed.
    exlrptMain->TemplateSheet().Range("B1").EntireColumn().SetColumnWidth(0);
    Sheet.Range("B1").EntireColumn().SetColumnWidth(0);
  }
  Sheet.Range("P:P").Clear();
}
