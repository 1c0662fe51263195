/*
 * Reports card fillings with a block of statistics under each card. ProcessItemData copies the
 * fillings into DS and, at each change of card, asks ospDetail for the statistics, stores them in
 * ds_2 and keeps a bookmark under the card number in FCardStats. During the build the handlers
 * note in StatBlocks where each card's block lands. exlRepAfterBuild then joins the two by card
 * number and fills the blocks, so all data must be collected before the build and ds_2 must stay
 * open until its end.
 */
#include "uEXLOdometrControl2.h"

#include <cmath>

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uEXLOdometrControl.h"

using namespace AmountCardReport;

namespace {

constexpr int LightYellow = 10223615, LightRed = 7961087;
// The names are at once the fields of ds_2 and the columns read from ospDetail, so both sides must
// keep them alike.
const char* const Statistics[] = {"MONTH_AMOUNT", "MONTH_AMOUNT_1", "MONTH_AVG", "MONTH_AVG_1",
                                  "AVG_AMOUNT",   "AVG_AVG",        "VARIANCE_AFC"};

// A card number as text: a number written by the sheet becomes its digits.
std::string KeyText(const Variant& Value) {
  // The result has to equal the card text under which ProcessItemData stored the statistics. A
  // whole number such as 12345.0 becomes "12345", without a decimal part or exponent; 12.5, a
  // negative number or other text is only trimmed, and an empty value gives an empty key.
  if (Value.IsNull() || Value.IsEmpty()) return {};
  try {
    const double number = Value.AsDouble();
    if (number >= 0 && number == std::floor(number) && number < 1e17) return Format("%.0f", {number});
  } catch (const Exception&) {
  }
  return Trim(VarToStr(Value));
}

}  // namespace

TEXLOdometrControl2::TEXLOdometrControl2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetOdometrControl = new TOraStoredProc(this);
  ospGetOdometrControl->SetName("ospGetOdometrControl");
  ospGetOdometrControl->SetStoredProcName("OWNER.BALANCEPACK.GET_ODOMETR_CONTROL_2");
  ospDetail = new TOraStoredProc(this);
  ospDetail->SetName("ospDetail");
  ospDetail->SetStoredProcName("OWNER.BALANCEPACK.GET_ODOMETR_CONTROL_2_DET");
  TEXLOdometrControl::AddFillingFields(this, DS);
  AddField(this, DS, "price_per_litre", ftFloat);

  ds_2 = new TClientDataSet(this);
  ds_2->SetName("ds_2");
  AddField(this, ds_2, "SERVICE", ftString, 20);
  for (const char* name : Statistics) AddField(this, ds_2, name, ftFloat);
  AddField(this, ds_2, "ANOMALIES_CODE", ftFixedChar, 2);

  exlRep = new TEXLReport(this);
  exlRep->SetName("exlRep");
  exlRep->Bands().Add(xlrbtTitle, "A1:O7");
  AddGroup(exlRep, 1, "A9:O9", "CLIENT_ID", "A27:O27");
  AddGroup(exlRep, 2, "A10:O10", "GR_NOMER", "A20:O26");
  AddGroup(exlRep, 3, "A11:O11", "SERVICE_ID", "A13:O19");
  exlRep->Bands().Add(xlrbtMasterData, "A12:O12");
  exlRep->Bands().Add(xlrbtSummary, "A28:O38");
  exlRep->OnBeforeBuild = [this](TEXLReport* Sender) {
    SetNumberFormat("I12:I27", "", 1);
    SetNumberFormat("M12:M27", "", 3);
    SetNumberFormat("J12:J27", "", 3);
    // The service grouping goes, and its footer with it.
    if (TEXLReportBand* header = Sender->Bands().Find("GroupHeader3")) Sender->Bands().DeleteGroup(header);
  };
  // Column 1 of a card footer holds the card number, which is taken here because column A is
  // emptied after the build. Template row 22 opens the block: when it lands on output row 40, the
  // recorded range is F40:I43, four rows.
  exlRep->OnSetCellValue = [this](TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value) {
    if (!Band || Band->BandType() != xlrbtGroupFooter || Col != 1) return;
    const std::string last = IntToStr(OutputRow + 3), first = IntToStr(OutputRow);
    if (TemplateRow == 15) StatBlocks.push_back({KeyText(Value), "F" + first + ":J" + last});
    if (TemplateRow == 22) StatBlocks.push_back({KeyText(Value), "F" + first + ":I" + last});
  };
  exlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    if (!b) return;
    const bool data = b->BandType() == xlrbtMasterData;
    if (data && c == 9) TEXLOdometrControl::MarkExcess(s, r, v, "D", "I", LightYellow, true);
    if (data && c == 12) TEXLOdometrControl::MarkExcess(s, r, v, "C", "L", LightRed, false);
    if (b->BandType() == xlrbtGroupFooter && c == 1) {
      // The number format is set for the first row of a block only, where the quantities go.
      if (t == 15) s.Range("F" + IntToStr(r) + ":J" + IntToStr(r)).SetNumberFormat(GetAmountFormat());
      if (t == 22) s.Range("F" + IntToStr(r) + ":I" + IntToStr(r)).SetNumberFormat(GetAmountFormat());
    }
    if (c == 1 && (data || b->DisplayName() == "GroupFooter3 - GH3") && !Trim(VarToStr(v)).empty())
      FormatByCurrency(*this, s, r, "I", "I", v);
  };
  exlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { exlRepAfterBuild(s); };
}

void TEXLOdometrControl2::AfterCreate() {
  EXLReport = exlRep;
  TEXLBaseAmountRep::AfterCreate();
  exlRep->SetDataSet(DS);
  exlRep->SetTemplSheet("OdometrControl2");
  // The records of ds_2, the bookmarks into them and the noted ranges belong together, so all
  // three are emptied in one place.
  ds_2->Close();
  ds_2->CreateDataSet();
  StatBlocks.clear();
  FCardStats.clear();
}

void TEXLOdometrControl2::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 10, 12, 13, 27});
}

void TEXLOdometrControl2::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetOdometrControl->ParamByName("PSELCARDS")->SetAsInteger(SelCards);
}

void TEXLOdometrControl2::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetOdometrControl;
  // Begins empty for each client, so a client's first card is looked up even if the client before
  // ended with the same number.
  std::string lastCard;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const Variant maxConsumption = cursor->FieldByName("MAX_CONSUMPTION")->Value();
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    for (const char* name : {"GR_NOMER", "CARD_HOLDER", "POS_NAME", "OPERATION_NAME", "SERVICE_NAME", "CHECK_NUM"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    for (const char* name : {"SERVICE_ID", "AMOUNT", "ODOMETR", "DISTANCE"})
      DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    for (const char* name : {"AVG_FUEL_RATE", "PETROLTANK", "AVG_SUMPRICE"})
      DS->FieldByName(name)->SetValue(cursor->FieldByName(name)->Value());
    // Either the card's own norm with a caption or the report's single norm without one. Rows are
    // not filtered by it here; it serves as the limit for the colouring.
    if (UseCardMaxConsumption) {
      DS->FieldByName("MAX_CONSUMPTION")->SetValue(maxConsumption);
      DS->FieldByName("MAX_CONS_STR")
          ->SetAsString(TranslateAplText(rstrCD_MaxConsumtion) + ": " + VarToStr(maxConsumption));
    } else {
      DS->FieldByName("MAX_CONSUMPTION")->SetAsFloat(NormOfFuelRate);
      DS->FieldByName("MAX_CONS_STR")->SetAsString("");
    }
    DS->FieldByName("SUMPRICE")->SetAsFloat(Num(cursor, "AFTER_SUMPRICE"));
    DS->FieldByName("price_per_litre")->SetAsFloat(Num(cursor, "PRICE_PER_LITRE"));
    DS->Post();

    // The card's statistics, once per run of its rows.
    const std::string card = Text(cursor, "GR_NOMER");
    // The filling is already posted, so skipping ends only the statistics part. Cards A, A, B lead
    // to two lookups. Rows with an empty card number ahead of the first numbered card lead to
    // none.
    if (card == lastCard) continue;
    lastCard = card;
    ospDetail->Close();
    ospDetail->ParamByName("PGR_NUMBER")->SetAsString(card);
    ospDetail->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    ospDetail->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    ospDetail->Open();
    ospDetail->First();
    // A card for which the procedure returns no row still gets a record, with zeros and an empty
    // code. Its block is therefore filled, not hidden.
    const bool row = !ospDetail->Eof();
    ds_2->Append();
    ds_2->FieldByName("SERVICE")->SetAsString(card);
    for (const char* name : Statistics) ds_2->FieldByName(name)->SetAsFloat(row ? Num(ospDetail, name) : 0.0);
    ds_2->FieldByName("ANOMALIES_CODE")->SetAsString(row ? Text(ospDetail, "ANOMALIES_CODE") : "");
    ds_2->Post();
    // The key is read back from ds_2, so it is the text as the field holds it. The bookmark is
    // taken after Post, when the record is in place.
    FCardStats.emplace(ds_2->FieldByName("SERVICE")->AsString(), ds_2->GetBookmark());
  }
}

// The statistics blocks from ds_2; no rows are inserted, so the recorded
// ranges hold in any order.
void TEXLOdometrControl2::exlRepAfterBuild(TWorksheet& Sheet) {
  // Safe for the blocks below, as their card numbers were copied into StatBlocks during the build.
  Sheet.Range("A:A").SetFormula("");
  for (const TMyParam& entry : StatBlocks) {
    const auto stats = FCardStats.find(entry.Key);
    // The bookmark is tested before use, and a card that is unknown or has no valid bookmark takes
    // the branch for missing statistics.
    const bool found = stats != FCardStats.end() && ds_2->BookmarkValid(stats->second);
    if (found) ds_2->GotoBookmark(stats->second);
    const TXLRange range = Sheet.Range(entry.Range);
    // The block's top left cell is the origin of all positions below. For F40:I43 that is column 6
    // and row 40.
    const int c = range.Area().Col1, r = range.Area().Row1;
    if (!found) {
      // Without statistics the heading cells in the row above lose their text and their top,
      // bottom and right borders. For a block at F40 these are G39 to J39.
      for (int col = c + 1; col <= c + 4; ++col) {
        const TXLRange cell = Sheet.Cells(r - 1, col);
        cell.SetFormula("");
        for (int edge : {xlEdgeTop, xlEdgeBottom, xlEdgeRight}) cell.Borders(edge).SetLineStyle(xlLineStyleNone);
      }
      // Hides whole rows, the first three of the block. The fourth stays visible and gets the code
      // written next.
      Sheet.Range(IntToStr(r) + ":" + IntToStr(r + 2)).SetHidden(true);
      Sheet.Cells(r + 3, c).SetValue(TXLValue(std::string("01")));
      continue;
    }
    auto put = [&](int Row, int Col, double Value) { Sheet.Cells(Row, Col).SetValue(TXLValue(Value)); };
    // The first row takes quantities and the second averages, each in three neighbouring columns;
    // the third and fourth rows use only the first column.
    put(r, c, Num(ds_2, "MONTH_AMOUNT"));
    put(r, c + 1, Num(ds_2, "MONTH_AMOUNT_1"));
    put(r, c + 2, Num(ds_2, "AVG_AMOUNT"));
    put(r + 1, c, Num(ds_2, "MONTH_AVG"));
    put(r + 1, c + 1, Num(ds_2, "MONTH_AVG_1"));
    put(r + 1, c + 2, Num(ds_2, "AVG_AVG"));
    // Turns a percentage into a fraction: 15 is written as 0.15.
    put(r + 2, c, Num(ds_2, "VARIANCE_AFC") / 100);
    Sheet.Cells(r + 3, c).SetValue(TXLValue(Text(ds_2, "ANOMALIES_CODE")));
  }
}
