/*
 * Holds two reports over stored procedures that are run for one outlet item at a time. In the
 * larger one CountItem copies the rows to DS and at the same time sums them by service in
 * cdsSrvTotal; DS feeds the bands of the template, while the sums wait until DoAfterBuild writes
 * them into the summary. For that the template's total row must come through the build with its
 * tags intact, which a handler installed before the first build takes care of. The smaller report
 * has one group level, no sums of its own and no step after the build.
 */
#include "EXLCreditingRep.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The crediting sheet's rows: the detail, the service footer and the
// template of one service-total record.
constexpr int DataRow = 14, ServiceFooterRow = 16, TotalBlockRow = 19;

}  // namespace

TEXLCrediting::TEXLCrediting(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                             int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spCrediting = new TOraStoredProc(this);
  spCrediting->SetName("spCrediting");
  spCrediting->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_CREDITING");

  // The record in CountItem is given by position: its 19 values run from ID to POS_ADDRESS in this
  // order. Fields added later belong at the end, or the value list has to change with them.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftInteger);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "TERMINAL", ftString, 100);
  AddField(DS, "ID_CLIENT", ftFloat);
  AddField(DS, "NAME_CLIENT", ftString, 100);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "OPERATION", ftString, 100);
  for (const char* name : {"AMOUNT", "SUMPRICE", "PRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "CARDOPERGRAFNUM", ftString, 40);
  AddField(DS, "EMISSION", ftFloat);
  AddField(DS, "POS_ADDRESS", ftString, 255);
  // These two and EMITENT_NAME lie beyond the last value that CountItem supplies.
  for (const char* name : {"BEFORE_SUMPRICE", "DISCONT"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  cdsSrvTotal = new TClientDataSet(this);
  cdsSrvTotal->SetName("cdsSrvTotal");
  AddField(cdsSrvTotal, "ID_SERVICE", ftInteger);
  AddField(cdsSrvTotal, "SERVICE", ftString, 40);
  AddField(cdsSrvTotal, "AMOUNT", ftFloat);
  AddField(cdsSrvTotal, "SUMPRICE", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O7");
  // The outlet and terminal levels have a header and no footer; the service level below them gets
  // both, with its footer in row 16.
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:O9", 1).KeyField = "POS_NAME";
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:O11", 2).KeyField = "TERMINAL";
  AddGroup(3, "A13:O13", "SERVICE_NAME", "A16:O16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:O14");
  exlrptMain->Bands().Add(xlrbtSummary, "A17:O32");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCrediting::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  cdsSrvTotal->CreateDataSet();
  // The index also sets the order in which the totals are written to the sheet: by service number,
  // not by first appearance.
  cdsSrvTotal->SetIndexFieldNames("ID_SERVICE");
  exlrptMain->SetTemplSheet("Crediting");
  // The caption and the 45 entries from SERVICE_1 to SUMPRICE_15 start out empty; the caption gets
  // its text before the build.
  SetDictField("CaptionItog", "");
  for (int n = 1; n <= 15; ++n)
    for (const char* prefix : {"SERVICE_", "AMOUNT_", "SUMPRICE_"}) SetDictField(prefix + IntToStr(n), "");
}

// Must be called after AfterCreate, which sets the sheet "Crediting" whatever GroupBy holds. The
// index does two things: it picks the sheet here, and the value 1 makes exlrptMainBeforeBuild
// remove the terminal header.
void TEXLCrediting::SetGroupBy(int Index) {
  GroupBy = Index;
  exlrptMain->SetTemplSheet(Index == 1 ? "Crediting_srv" : "Crediting");
}

std::string TEXLCrediting::OrderCode(int Index) {
  // The position in the table is the option's value, so index 2 gives "OPER_DATE_CARD". The order
  // must not change, and the bound 6 below has to follow the length of the table.
  static const char* const codes[] = {"DATE_CARD",      "CARD_DATE",      "OPER_DATE_CARD",
                                      "OPER_CARD_DATE", "CARD_OPER_DATE", "DATE_OPER_CARD"};
  return Index >= 0 && Index < 6 ? codes[Index] : "";
}

void TEXLCrediting::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11, 12});
}

void TEXLCrediting::CountItem(TDBItem* Item) {
  spCrediting->Close();
  try {
    spCrediting->ParamByName("P_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    spCrediting->ParamByName("P_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    spCrediting->ParamByName("P_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    spCrediting->ParamByName("P_TYPE_TRN")->SetAsString(TrnKinds);
    spCrediting->ParamByName("P_ORDER")->SetAsString(OrderCode(CreditOrder));
    spCrediting->ParamByName("P_EMISSION")->SetAsFloat(ShowEmission ? 1 : 0);
    spCrediting->ParamByName("P_SELF_CARD")->SetAsFloat(OwnFilialCards);
    spCrediting->Open();
    // An item without rows leaves before ItemNo is raised, so the numbers in ID run without gaps.
    if (spCrediting->IsEmpty()) {
      spCrediting->Close();
      return;
    }
    ++ItemNo;
    // Keys[4] is read only when the address is asked for; otherwise the records get an empty text.
    const std::string address = ShowPosAddress ? VarToStr(Item->Keys[4]) : std::string();
    auto f = [this](const char* name) { return spCrediting->FieldByName(name); };
    for (spCrediting->First(); !spCrediting->Eof(); spCrediting->Next()) {
      const int service = f("ID_SERVICE")->AsInteger();
      const std::string serviceName = f("SERVICE")->AsString();
      const double amount = f("AMOUNT")->AsFloat(), sum = f("SUMPRICE")->AsFloat();
      DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(),
                        Item->Name, f("TERMINAL")->AsString(), f("ID_CLIENT")->Value(), f("NAME_CLIENT")->AsString(),
                        service, serviceName, f("CARDGRAFNUM")->AsString(), f("DATEOF")->Value(),
                        f("OPERATION")->AsString(), amount, sum, f("PRICE")->Value(), f("CARDOPERGRAFNUM")->Value(),
                        f("EMISSION")->Value(), address});
      // The sums run over the items of the whole run, since nothing here clears them between
      // calls. If service 5 comes with the amounts 10 and 7, even at two outlets, one record with
      // 17 remains. The name is that of the first row met.
      if (cdsSrvTotal->Locate("ID_SERVICE", service)) {
        cdsSrvTotal->Edit();
        cdsSrvTotal->FieldByName("AMOUNT")->SetAsFloat(cdsSrvTotal->FieldByName("AMOUNT")->AsFloat() + amount);
        cdsSrvTotal->FieldByName("SUMPRICE")->SetAsFloat(cdsSrvTotal->FieldByName("SUMPRICE")->AsFloat() + sum);
      } else {
        cdsSrvTotal->Append();
        cdsSrvTotal->FieldByName("ID_SERVICE")->SetAsInteger(service);
        cdsSrvTotal->FieldByName("SERVICE")->SetAsString(serviceName);
        cdsSrvTotal->FieldByName("AMOUNT")->SetAsFloat(amount);
        cdsSrvTotal->FieldByName("SUMPRICE")->SetAsFloat(sum);
      }
      // Ends both branches: the edited as well as the appended record is stored here.
      cdsSrvTotal->Post();
      // The first name met for service 1 is kept; the format handler later recognises the service
      // in the summary by this text.
      if (service == 1 && MainItemName.empty()) MainItemName = serviceName;
    }
    spCrediting->Close();
  } catch (...) {
    // The procedure is closed on failure too, so the next item does not start with an open query;
    // the error still goes on to the caller.
    spCrediting->Close();
    throw;
  }
}

void TEXLCrediting::exlrptMainBeforeBuild(TEXLReport*) {
  // With grouping by service the terminal header is taken out of the report. The key is checked
  // because this handler may run again: once the band is gone, the same lookup could return a
  // different header, which must stay.
  if (GroupBy == 1)
    if (TEXLReportBand* terminal = GetBandByType(xlrbtGroupHeader, 2); terminal && terminal->KeyField == "TERMINAL")
      exlrptMain->Bands().Delete(terminal);
  SetNumberFormat("K14:K34", "", 3);
  SetNumberFormat("L14", "", 2);
  SetDictField("CaptionItog", TranslateAplText(rstrSumOfService) + ":");
  // The service totals keep their tags through the build: they are filled after it.
  if (!FTotalsKept) {
    // The flag makes the wrapping happen once. Without it each further build would put another
    // handler around the one before.
    FTotalsKept = true;
    const TEXLSetCellValueEvent former = exlrptMain->OnSetCellValue;
    exlrptMain->OnSetCellValue = [this, former](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      if (t == TotalBlockRow && c >= GetColumnNumber("I") && c <= GetColumnNumber("K"))
        v = XLValueToVariant(EXLReport->TemplateSheet().Value(t, c));
      else if (former)
        former(b, t, o, c, v);
    };
  }
}

void TEXLCrediting::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                         int TemplateRow) {
  // Column A of the detail and footer rows decides the format of the quantity in column J: the
  // value "1" gives the cost format, anything else the amount format.
  if (Col == 1 && (TemplateRow == DataRow || TemplateRow == ServiceFooterRow)) {
    Sheet.Cells(Row, GetColumnNumber("J")).SetNumberFormat(VarToStr(Value) == "1" ? GetCostFormat() : GetAmountFormat());
  } else if (Col == GetColumnNumber("I") && TemplateRow >= TotalBlockRow && TemplateRow <= 33) {
    // In template rows 19 to 33 the decision goes by the service name in column I. The test for an
    // empty MainItemName comes first, because an empty name would match blank cells.
    Sheet.Cells(Row, GetColumnNumber("J"))
        .SetNumberFormat(!MainItemName.empty() && VarToStr(Value) == MainItemName ? GetCostFormat() : GetAmountFormat());
  }
}

void TEXLCrediting::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The values in column A have served their purpose once the cells are formatted, so they are
  // wiped from the finished sheet.
  Sheet.Range("A:A").ClearContents();
  // Width 0 hides the columns but leaves the letters of the others unchanged.
  if (!ShowEmission) Sheet.Range("M:N").SetColumnWidth(0);
  // The detail rows push the summary down, so template row 19 has to be translated to its place in
  // the finished sheet. A result below 1 means there is no such place, and the totals are left
  // out.
  const int row = GetRowInReport(TotalBlockRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  // With row 57 the range becomes "I57:K57", the same three columns whose tags were preserved.
  OutTotalDataSet(cdsSrvTotal, "I" + IntToStr(row) + ":K" + IntToStr(row), false);
}

// --- first creditings --------------------------------------------------------------------------------------

TEXLCreditPOS::TEXLCreditPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                             int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spCredit = new TOraStoredProc(this);
  spCredit->SetName("spCredit");
  spCredit->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_CREDIT");
  // CountItem supplies nine values by position, from ID to AMOUNT; the fields from SERVICE_NAME on
  // get none.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_TERMINAL", ftFloat);
  AddField(DS, "NAME_TERMINAL", ftString, 100);
  AddField(DS, "NEW_CARD", ftFloat);
  AddField(DS, "AMOUNT", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F7");
  AddGroup(1, "A9:F9", "POS_NAME", "A13:F14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:F11");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:F25");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("E11:E15", "", 1); };
}

void TEXLCreditPOS::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("CreditPOS");
}

void TEXLCreditPOS::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TEXLCreditPOS::CountItem(TDBItem* Item) {
  spCredit->Close();
  try {
    spCredit->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    spCredit->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    spCredit->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    spCredit->Open();
    if (!spCredit->IsEmpty()) {
      // The number is raised once for an item that has rows, and not for an empty one.
      ++ItemNo;
      for (spCredit->First(); !spCredit->Eof(); spCredit->Next())
        DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(),
                          Item->Name, spCredit->FieldByName("ID_TERMINAL")->AsFloat(),
                          spCredit->FieldByName("NAME_TERMINAL")->AsString(), spCredit->FieldByName("NEW_CARD")->AsFloat(),
                          spCredit->FieldByName("AMOUNT")->AsFloat()});
    }
    spCredit->Close();
  } catch (...) {
    spCredit->Close();
    throw;
  }
}
