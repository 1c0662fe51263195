/*
 * Reports card fillings against odometer readings and marks values above their limits.
 * ProcessItemData passes each cursor row through Keep and stores the survivors in DS; the sheet
 * groups them by client, card and, if asked, service. Limits travel to the sheet in the helper
 * columns C and D, and column A carries the value that decides the quantity format. MarkExcess
 * uses up the limits row by row while the sheet is built, and column A is emptied after the build.
 * AddFillingFields and MarkExcess are static because the second odometer report uses them too.
 */
#include "uEXLOdometrControl.h"

#include <cmath>

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// Excel colours keep red in the lowest byte, then green, then blue.
constexpr int LightYellow = 10223615, LightRed = 7961087;

// The value as a number; 0 when it is none or no number.
double NumberOf(const Variant& Value) {
  // The result 0 also stands for text that is no number, so a caller that must tell a missing
  // value from a zero has to test for it first, as MarkExcess does.
  if (Value.IsNull() || Value.IsEmpty()) return 0;
  try {
    return Value.AsDouble();
  } catch (const Exception&) {
    return 0;
  }
}

}  // namespace

// Changes here reach both odometer reports, as each builds its DS with this method and then adds
// one field of its own.
void TEXLOdometrControl::AddFillingFields(TComponent* Owner, TDataSet* DataSet) {
  AddField(Owner, DataSet, "CLIENT_ID", ftInteger);
  AddField(Owner, DataSet, "CLIENT_NAME", ftString, 255);
  AddField(Owner, DataSet, "GR_NOMER", ftString, 20);  // the card number, as text
  AddField(Owner, DataSet, "CARD_HOLDER", ftString, 100);
  AddField(Owner, DataSet, "DATE_OF", ftDateTime);
  AddField(Owner, DataSet, "POS_NAME", ftString, 165);
  AddField(Owner, DataSet, "OPERATION_NAME", ftString, 100);
  AddField(Owner, DataSet, "SERVICE_NAME", ftString, 40);
  for (const char* name : {"SERVICE_ID", "AMOUNT", "ODOMETR", "DISTANCE", "AVG_FUEL_RATE", "MAX_CONSUMPTION"})
    AddField(Owner, DataSet, name, ftFloat);
  AddField(Owner, DataSet, "MAX_CONS_STR", ftString, 100);
  for (const char* name : {"PETROLTANK", "AVG_SUMPRICE", "SUMPRICE"}) AddField(Owner, DataSet, name, ftFloat);
  AddField(Owner, DataSet, "CHECK_NUM", ftString, 20);
}

TEXLOdometrControl::TEXLOdometrControl(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetOdometrControl = new TOraStoredProc(this);
  ospGetOdometrControl->SetName("ospGetOdometrControl");
  ospGetOdometrControl->SetStoredProcName("OWNER.BALANCEPACK.GET_ODOMETR_CONTROL");
  AddFillingFields(this, DS);
  AddField(this, DS, "prev_odometr", ftLargeint);

  exlRep = new TEXLReport(this);
  exlRep->SetName("exlRep");
  exlRep->Bands().Add(xlrbtTitle, "A1:Q7");
  AddGroup(exlRep, 1, "A9:Q9", "CLIENT_ID", "A15:Q15");
  AddGroup(exlRep, 2, "A10:Q10", "GR_NOMER", "A14:Q14");
  AddGroup(exlRep, 3, "A11:Q11", "SERVICE_ID", "A13:Q13");
  exlRep->Bands().Add(xlrbtMasterData, "A12:Q12");
  exlRep->Bands().Add(xlrbtSummary, "A16:Q19");
  exlRep->OnBeforeBuild = [this](TEXLReport* Sender) {
    SetNumberFormat("L12:L15", "", 1);
    SetNumberFormat("O12:O15", "", 3);
    SetNumberFormat("M12:M15", "", 3);
    TEXLReportBands& bands = Sender->Bands();
    // Deletes a band only if it is there, so a name that is not found does no harm.
    auto drop = [&bands](const char* Name) {
      if (TEXLReportBand* band = bands.Find(Name)) bands.Delete(band);
    };
    // With only the excess fillings listed, the remaining footer of the lowest grouping goes as
    // well: the service footer when grouped by service, otherwise the card footer.
    const bool onlyExcess = ShowOnlyOverFuelRate || ShowOnlyOverTank;
    if (GroupBySrv) {
      drop("GroupFooter2 - GH2");
      Sender->Sheet().Range("H1").EntireColumn().SetColumnWidth(0);
      if (onlyExcess) drop("GroupFooter3 - GH3");
    } else {
      // Without the service grouping its header goes, and its footer with it.
      if (TEXLReportBand* header = bands.Find("GroupHeader3")) bands.DeleteGroup(header);
      if (onlyExcess) drop("GroupFooter2 - GH2");
    }
  };
  // MarkExcess reads D and C of the same output row when L and N are handled, so those two limits
  // must already be on the sheet. The value in column 1 picks the number format of L in detail
  // rows and service footers.
  exlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (!b) return;
    const bool data = b->BandType() == xlrbtMasterData;
    if (data && c == 12) MarkExcess(s, r, v, "D", "L", LightYellow, true);
    if (data && c == 14) MarkExcess(s, r, v, "C", "N", LightRed, false);
    if (c == 1 && (data || b->DisplayName() == "GroupFooter3 - GH3") && !Trim(VarToStr(v)).empty())
      FormatByCurrency(*this, s, r, "L", "L", v);
  };
  exlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) {
    // Column A is needed by the format handler during the build and can be emptied only
    // afterwards. Unwanted columns get width 0 instead of being deleted, so the letters of the
    // others do not shift.
    s.Range("A:A").SetFormula("");
    if (!ShowOperation) s.Range("G:G").SetColumnWidth(0);
    if (!ShowCostPerKm) s.Range("O:O").SetColumnWidth(0);
    if (!ShowCurrentKm) s.Range("J:J").SetColumnWidth(0);
  };
}

void TEXLOdometrControl::AfterCreate() {
  EXLReport = exlRep;
  TEXLBaseAmountRep::AfterCreate();
  exlRep->SetDataSet(DS);
  exlRep->SetTemplSheet("OdometrControl");
}

void TEXLOdometrControl::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 10, 12, 27});
}

void TEXLOdometrControl::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetOdometrControl->ParamByName("PGROUPBYSRV")->SetAsInteger(GroupBySrv);
  ospGetOdometrControl->ParamByName("PSELCARDS")->SetAsInteger(SelCards);
}

void TEXLOdometrControl::MarkExcess(TWorksheet& Sheet, int Row, const Variant& Value, const std::string& LimitColumn,
                                    const std::string& TargetColumn, int Color, bool Absolute) {
  const TXLRange limitCell = Sheet.Range(LimitColumn + IntToStr(Row));
  const Variant limit = XLValueToVariant(limitCell.Value());
  // An empty value or an empty limit means no test and no colour. Otherwise only a value strictly
  // above the limit is marked: with Absolute set, -60 against a limit of 50 counts as 60 and is
  // coloured, while 50 is not.
  if (!Value.IsNull() && !Value.IsEmpty() && !VarToStr(limit).empty()) {
    double x = NumberOf(Value);
    if (Absolute) x = std::fabs(x);
    if (x > NumberOf(limit)) Sheet.Range(TargetColumn + IntToStr(Row)).Interior().SetColor(Color);
  }
  // The limit is emptied whether or not the cell was marked, and only after it has been read. A
  // failure to empty it is swallowed so that the build goes on.
  try {
    limitCell.SetFormula("");
  } catch (const Exception&) {
  }
}

// The two tests are joined by "or": with both switched on, passing one is enough. A null rate
// cannot pass the consumption test but may still pass by the tank. With a norm of 12, a rate of
// 12.5 is kept and a rate of exactly 12 is not.
bool TEXLOdometrControl::Keep(const Variant& AvgFuelRate, const Variant& MaxConsumption, double Amount,
                              const Variant& PetrolTank) const {
  if (!ShowOnlyOverFuelRate && !ShowOnlyOverTank) return true;
  if (ShowOnlyOverFuelRate && !AvgFuelRate.IsNull()) {
    const double rate = AvgFuelRate.AsDouble();
    // A card without a maximum consumption never exceeds its own norm.
    const double norm = !UseCardMaxConsumption ? NormOfFuelRate
                        : MaxConsumption.IsNull() ? rate
                                                  : MaxConsumption.AsDouble();
    if (rate > norm) return true;
  }
  if (ShowOnlyOverTank) {
    // A missing tank size is replaced by the filling's own quantity, which can never be above
    // itself. The quantity is compared by size: -60 against a tank of 50 passes.
    const double tank = PetrolTank.IsNull() ? std::fabs(Amount) : PetrolTank.AsDouble();
    if (std::fabs(Amount) > tank) return true;
  }
  return false;
}

void TEXLOdometrControl::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetOdometrControl;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // These three stay Variants so that Keep can tell a null from a number, and so that the rate
    // and the tank reach DS unchanged.
    const Variant rate = cursor->FieldByName("AVG_FUEL_RATE")->Value();
    const Variant maxConsumption = cursor->FieldByName("MAX_CONSUMPTION")->Value();
    const Variant tank = cursor->FieldByName("PETROLTANK")->Value();
    if (!Keep(rate, maxConsumption, Num(cursor, "AMOUNT"), tank)) continue;
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    for (const char* name : {"GR_NOMER", "CARD_HOLDER", "POS_NAME", "OPERATION_NAME", "SERVICE_NAME", "CHECK_NUM"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    for (const char* name : {"SERVICE_ID", "AMOUNT", "ODOMETR", "DISTANCE"})
      DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->FieldByName("AVG_FUEL_RATE")->SetValue(rate);
    DS->FieldByName("PETROLTANK")->SetValue(tank);
    DS->FieldByName("AVG_SUMPRICE")->SetValue(cursor->FieldByName("AVG_SUMPRICE")->Value());
    // MAX_CONSUMPTION gets the same norm that Keep compares with: the card's own, with a caption,
    // or the one norm of the report, without a caption.
    if (UseCardMaxConsumption) {
      DS->FieldByName("MAX_CONSUMPTION")->SetValue(maxConsumption);
      DS->FieldByName("MAX_CONS_STR")
          ->SetAsString(TranslateAplText(rstrCD_MaxConsumtion) + ": " + VarToStr(maxConsumption));
    } else {
      DS->FieldByName("MAX_CONSUMPTION")->SetAsFloat(NormOfFuelRate);
      DS->FieldByName("MAX_CONS_STR")->SetAsString("");
    }
    // The source column has another name here, so this field cannot join the loops above.
    DS->FieldByName("SUMPRICE")->SetAsFloat(Num(cursor, "AFTER_SUMPRICE"));
    const Variant prev = cursor->FieldByName("PREV_ODOMETR")->Value();
    DS->FieldByName("prev_odometr")->SetValue(prev);
    DS->Post();
  }
}
