/*
 * Builds a turnover sheet whose width depends on the data: each service found gets its own block
 * of four columns. Prepare reads the procedure's result twice, first to collect the services and
 * add their fields to DS, then to merge the rows into one line per outlet and category.
 * BeforeBuild later clones the template's single block once per service and widens the bands.
 * FServices links the two steps, so Prepare has to run before the build.
 */
#include "uEXLTurnoverByCategory.h"

#include <algorithm>
#include <cmath>

#include "Decimal.h"
#include "SysUtils.h"

TEXLTurnoverByCategory::TEXLTurnoverByCategory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseStatInfoReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospTurnOverByCategory = new TOraStoredProc(this);
  ospTurnOverByCategory->SetName("ospTurnOverByCategory");
  ospTurnOverByCategory->SetStoredProcName("OWNER.STAT_PACK.GET_TURNOVER_BY_CATEGORY");
  AddField(DS, "POS_ID", ftInteger);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "CTG_ID", ftString, 100);
  AddField(DS, "CTG_NAME", ftString, 100);
  AddField(DS, "SUMCOST", ftFloat);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I7");
  TEXLReportBand& outlet = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:I10", 1);
  outlet.KeyField = "POS_NAME";
  outlet.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:I17", 1));
  TEXLReportBand& category = exlrptMain->Bands().Add(xlrbtGroupHeader, "A12:I12", 2);
  category.KeyField = "CTG_NAME";
  category.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:I15", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:I13");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:I30");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
}

void TEXLTurnoverByCategory::AfterCreate() {
  TEXLBaseStatInfoReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("TurnoverByCategory");
  SetDictField("dt1", "");
  SetDictField("dt2", "");
}

void TEXLTurnoverByCategory::AddResFields() {
  TEXLBaseStatInfoReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 13});
}

std::string TEXLTurnoverByCategory::LastColumn(int Services) { return GetColumnName(4 * Services + 5); }

namespace {
TDateTime DayStart(TDateTime Value) { return std::floor(Value.Value); }
// The last second of the day, 23:59:59, as a fraction of a day. With DayStart it makes the period
// cover whole days whatever time the two dates carry.
TDateTime DayEnd(TDateTime Value) { return std::floor(Value.Value) + 86399.0 / 86400.0; }
}  // namespace

void TEXLTurnoverByCategory::Prepare() {
  SummarySet.set(0).set(6);
  TEXLBaseStatInfoReportDM::Prepare();
  TOraStoredProc* proc = ospTurnOverByCategory;
  proc->Close();
  proc->PrepareSQL();
  proc->ParamByName("P_DATE_OF_START")->SetAsDateTime(DayStart(BeginDate));
  proc->ParamByName("P_DATE_OF_END")->SetAsDateTime(DayEnd(EndDate));
  proc->Open();
  DS->Close();
  FServices.clear();
  // The first pass only looks for distinct services, because every field has to be defined before
  // CreateDataSet below. The fields carry the service number as a suffix, such as AMOUNT7 for
  // service 7.
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const int service = proc->FieldByName("SRV_ID")->AsInteger();
    if (std::find(FServices.begin(), FServices.end(), service) != FServices.end()) continue;
    FServices.push_back(service);
    const std::string id = IntToStr(service);
    // FServices starts empty on each run, but DS may still have the fields of an earlier one;
    // adding them again would duplicate the names.
    if (DS->FindField("SRV_NAME" + id)) continue;
    AddField(DS, "SRV_NAME" + id, ftString, 100);
    for (const char* name : {"PRICEWDISC", "MASS", "AMOUNT", "SUMWDISC"}) AddField(DS, name + id, ftFloat);
  }
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const std::string id = proc->FieldByName("SRV_ID")->AsString();
    const std::string name = proc->FieldByName("SRV_NAME")->AsString();
    const double price = proc->FieldByName("PRICEWDISC")->AsFloat(), mass = proc->FieldByName("MASS")->AsFloat(),
                 amount = proc->FieldByName("AMOUNT")->AsFloat(), sum = proc->FieldByName("SUMWDISC")->AsFloat();
    SetDictField("SRV_NAME" + id, name);
    const Variant line = VarArrayOf({proc->FieldByName("POS_ID")->Value(), proc->FieldByName("CTG_ID")->AsString()});
    auto field = [&](const char* Name) { return DS->FieldByName(Name + id); };
    // A line is one outlet and category. Its service fields are either filled already, still empty
    // because only other services have been met so far, or the line does not exist yet; the
    // branches below follow these three cases.
    if (DS->Locate("POS_ID;CTG_ID", line)) {
      DS->Edit();
      if (field("SRV_NAME")->AsString() == name) {
        // The service is on the line already (at this or another price): its figures add up.
        const double totalAmount = DecimalValue(field("AMOUNT")->AsFloat() + amount);
        const double totalSum = DecimalValue(field("SUMWDISC")->AsFloat() + sum);
        // A differing price is replaced by the average over all units: 10 units for 500 and then 5
        // units for 280 make 780 / 15 = 52.00. The comparison is with the price now on the line,
        // which may be an average itself. With a total quantity of 0 the stored price stays, as
        // there is nothing to divide by.
        if (field("PRICEWDISC")->AsFloat() != price && totalAmount != 0)
          field("PRICEWDISC")->SetAsFloat(RoundQuotient(totalSum, 1, totalAmount, 2, TRoundRule::HalfAwayFromZero));
        field("MASS")->SetAsFloat(field("MASS")->AsFloat() + mass);
        field("AMOUNT")->SetAsFloat(totalAmount);
        field("SUMWDISC")->SetAsFloat(totalSum);
      } else {
        field("SRV_NAME")->SetAsString(name);
        field("PRICEWDISC")->SetAsFloat(price);
        field("MASS")->SetAsFloat(mass);
        field("AMOUNT")->SetAsFloat(amount);
        field("SUMWDISC")->SetAsFloat(sum);
      }
      // The line's cost grows by each row's sum whichever service it belongs to.
      DS->FieldByName("SUMCOST")->SetAsFloat(DS->FieldByName("SUMCOST")->AsFloat() + sum);
    } else {
      DS->Append();
      for (const char* name2 : {"POS_ID", "POS_NAME", "CTG_ID", "CTG_NAME"})
        DS->FieldByName(name2)->SetValue(proc->FieldByName(name2)->Value());
      field("SRV_NAME")->SetAsString(name);
      field("PRICEWDISC")->SetAsFloat(price);
      field("MASS")->SetAsFloat(mass);
      field("AMOUNT")->SetAsFloat(amount);
      field("SUMWDISC")->SetAsFloat(sum);
      DS->FieldByName("SUMCOST")->SetAsFloat(sum);
    }
    DS->Post();
    if (id == "1" && MainServiceName.empty()) MainServiceName = name;
  }
}

void TEXLTurnoverByCategory::BeforeBuild() {
  SetNumberFormat("F13;F15;F17;F19", "", 1);
  SetNumberFormat("G13:H13;G15:H15;G17:H17;G19:H19", "", 3);
  SetNumberFormat("D13", "", 2);
  SetDictField("dt1", FormatDateTime(DateTimeFormat, DayStart(BeginDate)));
  SetDictField("dt2", FormatDateTime(DateTimeFormat, DayEnd(EndDate)));
  TWorksheet& templ = exlrptMain->TemplateSheet();
  const int n = static_cast<int>(FServices.size());
  // The services are placed from last to first, as each finished block is pushed right by the next
  // insertion. With services 1 and 7, block D:G is first filled for 7 and moved to H:K, then D:G
  // is filled for 1, so the sheet keeps the order of FServices. Without services the template
  // block stays as it is.
  for (int k = n - 1; k >= 0; --k) {
    const std::string id = IntToStr(FServices[size_t(k)]);
    templ.Range("G13").SetFormula("#DS.SUMWDISC" + id);
    for (const char* cell : {"G15", "G17", "G19"}) templ.Range(cell).SetFormula("#Sum(DS.SUMWDISC" + id + ")");
    // Set for both outcomes, so that a block copied from service 1 does not hand its quantity
    // format to another service.
    SetNumberFormat("F13:F19", "", id == "1" ? 3 : 1);
    templ.Range("F13").SetFormula("#DS.AMOUNT" + id);
    for (const char* cell : {"F15", "F17", "F19"}) templ.Range(cell).SetFormula("#Sum(DS.AMOUNT" + id + ")");
    templ.Range("E13").SetFormula("#DS.MASS" + id);
    for (const char* cell : {"E15", "E17", "E19"}) templ.Range(cell).SetFormula("#Sum(DS.MASS" + id + ")");
    templ.Range("D13").SetFormula("#DS.PRICEWDISC" + id);
    templ.Range("D6").SetFormula("#SRV_NAME" + id);
    if (k == 0) break;
    // The filled block moves right; a copy of it in D:G takes the next service.
    templ.Range("D:G").Insert();
    // The inserted columns D to G take the widths of H to K, where the filled block now stands.
    for (int c = 0; c < 4; ++c)
      templ.Range(GetColumnName(4 + c) + "1").EntireColumn().SetColumnWidth(
          templ.Range(GetColumnName(8 + c) + "1").EntireColumn().ColumnWidth());
    templ.Range("H6:K19").Copy(templ.Range("D6:G19"));
  }
  // At least one block is counted, since the template's own block is there even without data. With
  // two services a band A13:I13 becomes A13:M13.
  const std::string last = LastColumn(std::max(n, 1));
  // Every band keeps its rows and reaches the last column.
  for (const auto& band : exlrptMain->Bands())
    band->SetRange("A" + IntToStr(band->Area().Row1) + ":" + last + IntToStr(band->Area().Row2));
}
