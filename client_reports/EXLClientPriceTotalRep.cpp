/*
 * Builds the totals variant of the price report, where several cursor rows of a client can end up
 * in one line. BeforeFillFields reads the service headings and their number, and ProcessItemData
 * merges each client's rows in DS by line number, which needs the index set up in the constructor.
 * ExlRepBeforeBuild then formats the ten column groups and deletes those past the last service.
 */
#include "EXLClientPriceTotalRep.h"

#include "EXLClientPriceRep.h"
#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;
using namespace ClientPriceReport;

namespace {
std::string N(int n) { return std::to_string(n); }
const char* const GroupFields[] = {"PRICE_", "AMOUNT_", "SUMPRICE_"};
}  // namespace

TEXLClientPriceTotal::TEXLClientPriceTotal(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_ACTIVE_SERVICES = new TOraStoredProc(this);
  ospGET_ACTIVE_SERVICES->SetName("ospGET_ACTIVE_SERVICES");
  ospGET_ACTIVE_SERVICES->SetStoredProcName("OWNER.PARAM_PACK.GET_ACTIVE_SERVICES");
  ospGET_CLIENT_PRICE_TOTAL = new TOraStoredProc(this);
  ospGET_CLIENT_PRICE_TOTAL->SetName("ospGET_CLIENT_PRICE_TOTAL");
  ospGET_CLIENT_PRICE_TOTAL->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CLIENT_PRICE_TOTAL");
  AddField(this, DS, "ID_CLIENT", ftFloat);
  AddField(this, DS, "NAME_CLIENT", ftString, 255);
  AddField(this, DS, "NUM_STR", ftFloat);
  for (const char* prefix : GroupFields)
    for (int n = 1; n <= Groups; ++n) AddField(this, DS, prefix + N(n), ftFloat);
  for (int n = 1; n <= Groups; ++n) AddField(this, DS, "PERIOD_" + N(n), ftString, 50);
  // A line is found by its client and number: lines of other clients that
  // share the number stay apart.
  DS->IndexDefs().Add("IndexNumStr", "ID_CLIENT;NUM_STR");
  DS->SetIndexName("IndexNumStr");

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:AS9");
  AddGroup(ExlRep, 1, "A11:AS11", "ID_CLIENT", "A15:AS15");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:AS13");
  ExlRep->Bands().Add(xlrbtSummary, "A16:AS28");
  ExlRep->Dictionary().Add("CaptionItog");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
}

void TEXLClientPriceTotal::AfterCreate() {
  EXLReport = ExlRep;
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetDataSet(DS);
  ExlRep->SetTemplSheet("ClientPriceTotal");
}

void TEXLClientPriceTotal::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 9, 11});
}

void TEXLClientPriceTotal::BeforeFillFields() {
  TEXLBaseAmountRep::BeforeFillFields();
  ServiceCount = ReadServiceHeadings(*this, ospGET_ACTIVE_SERVICES);
  SetDictField("CaptionItog", TranslateAplText(rrstrTotal));
}

void TEXLClientPriceTotal::PrepareData() {
  // Overrides these two bits before the base class prepares the data and leaves the others alone.
  SummarySet.set(0);
  SummarySet.reset(1);
  TEXLBaseAmountRep::PrepareData();
}

// The lines of the client that share a line number merge into one record:
// a later row brings its non-empty groups and its non-empty period
// texts; a new record leaves the empty groups empty.
void TEXLClientPriceTotal::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CLIENT_PRICE_TOTAL;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // One element more than there are groups, so that the index equals the number in the field
    // names; element 0 is not used. A group is empty only if price, amount and sum are all 0.
    bool empty[Groups + 1] = {};
    for (int n = 1; n <= Groups; ++n)
      empty[n] = Num(cursor, ("PRICE_" + N(n)).c_str()) == 0 && Num(cursor, ("AMOUNT_" + N(n)).c_str()) == 0 &&
                 Num(cursor, ("SUMPRICE_" + N(n)).c_str()) == 0;
    const double line = Num(cursor, "NUM_STR");
    if (DS->FindKey({Variant(Item->GetID()), Variant(line)})) {
      DS->Edit();
      for (int n = 1; n <= Groups; ++n) {
        // Values are replaced, not added: an amount of 10 followed by 4 for the same group leaves
        // 4. A group with any non-zero value overwrites all three fields, its zeros included.
        if (!empty[n])
          for (const char* prefix : GroupFields) {
            const std::string name = prefix + N(n);
            DS->FieldByName(name)->SetAsFloat(Num(cursor, name.c_str()));
          }
        // Checked apart from the numbers, so a group whose values are all 0 can still bring its
        // period text.
        const std::string period = Text(cursor, ("PERIOD_" + N(n)).c_str());
        if (!period.empty()) DS->FieldByName("PERIOD_" + N(n))->SetAsString(period);
      }
      DS->Post();
      continue;
    }
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsFloat(Item->GetID());
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    DS->FieldByName("NUM_STR")->SetAsFloat(line);
    for (int n = 1; n <= Groups; ++n) {
      for (const char* prefix : GroupFields) {
        const std::string name = prefix + N(n);
        // Cleared to null instead of 0; a later row with the same line number may still fill the
        // group.
        if (empty[n]) DS->FieldByName(name)->Clear();
        else DS->FieldByName(name)->SetAsFloat(Num(cursor, name.c_str()));
      }
      DS->FieldByName("PERIOD_" + N(n))->SetAsString(Text(cursor, ("PERIOD_" + N(n)).c_str()));
    }
    DS->Post();
  }
}

// Prices in currency digits, quantities in amount digits, sums in cost
// digits. The groups past the last service are deleted from the template.
void TEXLClientPriceTotal::ExlRepBeforeBuild() {
  // The addresses here and below assume all ten groups in place, so the formats are set before any
  // columns are deleted.
  SetNumberFormat("G13;K13;O13;S13;W13;AA13;AE13;AI13;AM13;AQ13", "", 2);
  SetNumberFormat("F13;F15;F17;J13;J15;J17;N13;N15;N17;R13;R15;R17", "", 1);
  SetNumberFormat("V13;V15;V17;Z13;Z15;Z17;AD13;AD15;AD17", "", 1);
  SetNumberFormat("AH13;AH15;AH17;AL13;AL15;AL17;AP13;AP15;AP17", "", 1);
  SetNumberFormat("H13;H15;H17;L13;L15;L17;P13;P15;P17;T13;T15;T17", "", 3);
  SetNumberFormat("X13;X15;X17;AB13;AB15;AB17;AF13;AF15;AF17", "", 3);
  SetNumberFormat("AJ13;AJ15;AJ17;AN13;AN15;AN17;AR13;AR15;AR17", "", 3);
  // With more than ten services the start would fall past AR: 12 give column 5 + 48 = 53, which is
  // BA.
  if (ServiceCount >= Groups) return;
  // Four columns per service from E on: with 3 services, column 5 + 12 = 17, so Q to AR go, seven
  // groups of four. Column AS then moves left to Q.
  const std::string first = GetColumnName(GetColumnNumber("E") + 4 * ServiceCount);
  for (TWorksheet* sheet : TargetSheets()) sheet->Range(first + ":AR").EntireColumn().Delete(xlShiftToLeft);
}
