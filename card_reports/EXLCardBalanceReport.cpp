/*
 * Builds the balance report by card and service, with two optional blocks of six columns governed
 * by ShowOP and ShowOS. CountItem reads one card's cursor and always appends rows of 19 values,
 * whichever blocks are shown. Hidden blocks are removed from the sheet just before the build,
 * which moves the marker column to the left. During the build the marker chooses each row's number
 * format, and DoAfterBuild clears it once it has served.
 */
#include "EXLCardBalanceReport.h"

TEXLCardBalanceReportDM::TEXLCardBalanceReportDM(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // With the two inherited fields these make 19, in the order in which CountItem fills its row: 7
  // leading values, 6 for the first block and 6 for the second.
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE", ftString, 52);
  for (const char* name :
       {"IN_BALANCE", "SERVED_C", "OUT_BALANCE", "FORMED_OVERDUE", "FORMED_NOT_OVERDUE", "SENT_OVERDUE",
        "SENT_NOT_OVERDUE", "SUM_OP_OVERDUE", "SUM_OP_NOT_OVERDUE", "FORMED_OVERDUE_OS", "FORMED_NOT_OVERDUE_OS",
        "SENT_OVERDUE_OS", "SENT_NOT_OVERDUE_OS", "SUM_OS_OVERDUE", "SUM_OS_NOT_OVERDUE"})
    AddField(DS, name, ftFloat);
  ospGetCardInOutBalance = NewCardProc("ospGetCardInOutBalance", "CARDS_PACK.GET_CARD_IN_OUT_BALANCE");
  ospGetCardInOutBalance2 = NewCardProc("ospGetCardInOutBalance2", "CARDS_PACK.GET_CARD_IN_OUT_BALANCE2");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:U9");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:U11", 1).KeyField = "GrafNum";
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:U13");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:U21");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    // Six columns each: N:S, then H:M (deleting a column moves the next in).
    for (int i = 0; i < 6 && !ShowOS; ++i) DeleteColumn("N");
    // This block goes second: removing H:M first would move N:S into its place, and deletions at N
    // would then hit other columns.
    for (int i = 0; i < 6 && !ShowOP; ++i) DeleteColumn("H");
  };
  // The callback gets the column before the row, while FormatOutputCell takes the row first. It
  // acts only on the marker cell of a data row and then formats that whole row.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (b->BandType() != xlrbtMasterData || c != GetColumnNumber(MarkerColumn())) return;
    const int kind = VarToStr(v) == "1" ? 3 : 1;
    // Numbers start at column E (5) and end at S (19) with both blocks, M (13) with one and G (7)
    // with none.
    const int last = ShowOP && ShowOS ? 19 : ShowOP || ShowOS ? 13 : 7;
    for (int col = 5; col <= last; ++col) FormatOutputCell(s, r, col, kind);
  };
}

std::string TEXLCardBalanceReportDM::MarkerColumn() const {
  // The marker stands in U (21) with both blocks, O (15) with one and I (9) with none.
  return GetColumnName(21 - (ShowOP ? 0 : 6) - (ShowOS ? 0 : 6));
}

void TEXLCardBalanceReportDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  // The inherited call names the template file first; this picks the sheet within it.
  exlrptMain->SetTemplSheet("CardBalance");
}

void TEXLCardBalanceReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 12});
}

void TEXLCardBalanceReportDM::Prepare() {
  // The reset must precede the inherited Prepare, because that call already runs the count.
  SummarySet.reset();
  TEXLBaseCardReportDM::Prepare();
}

void TEXLCardBalanceReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  // One visible block is enough to fill both, since hiding works on sheet columns and not on the
  // data set.
  const bool blocks = ShowOP || ShowOS;
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    auto number = [p](const char* name) { return p->FieldByName(name)->AsFloat(); };
    std::vector<Variant> row{GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("ID_SERVICE"),
                             value("SERVICE"), value("IN_BALANCE"), value("SERVED_C"), value("OUT_BALANCE")};
    if (blocks) {
      for (const char* name : {"FORMED_OVERDUE", "FORMED_NOT_OVERDUE", "SENT_OVERDUE", "SENT_NOT_OVERDUE"})
        row.push_back(value(name));
      // The totals are computed here: FORMED_OVERDUE 10 and SENT_OVERDUE 5 give SUM_OP_OVERDUE 15.
      row.push_back(Variant(number("FORMED_OVERDUE") + number("SENT_OVERDUE")));
      row.push_back(Variant(number("FORMED_NOT_OVERDUE") + number("SENT_NOT_OVERDUE")));
      for (const char* name : {"FORMED_OVERDUE_OS", "FORMED_NOT_OVERDUE_OS", "SENT_OVERDUE_OS", "SENT_NOT_OVERDUE_OS"})
        row.push_back(value(name));
      row.push_back(Variant(number("FORMED_OVERDUE_OS") + number("SENT_OVERDUE_OS")));
      row.push_back(Variant(number("FORMED_NOT_OVERDUE_OS") + number("SENT_NOT_OVERDUE_OS")));
    } else {
      // The row grows from 7 values to 19 with nulls, so it still matches the fields by position.
      row.resize(19, Variant::Null());
    }
    DS->AppendRecord(row);
  }
}

void TEXLCardBalanceReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Clearing has to wait until the build is over, because the format callback reads the marker
  // from this column.
  Sheet.Range(MarkerColumn() + ":" + MarkerColumn()).Clear();
}
