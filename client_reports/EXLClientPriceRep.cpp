/*
 * Builds a price report with one line per cursor row and room for ten services side by side, three
 * columns each. BeforeFillFields reads the service names into the headings and keeps their number
 * in ServiceCount. ProcessItemData then copies each client's lines into DS and works out the line
 * totals. ExlRepBeforeBuild comes last: it sets the number formats and uses ServiceCount to blank
 * and hide the columns no service needs.
 */
#include "EXLClientPriceRep.h"

#include <utility>
#include <vector>


#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace ClientPriceReport {

int ReadServiceHeadings(TEXLBaseAmountRep& Module, TOraStoredProc* ActiveServices) {
  int count = 0;
  ActiveServices->Open();
  // The number is raised before it is used, so names start at NAME_SERVICE_1 and the result equals
  // the last number given, or 0 when the cursor has no rows.
  for (ActiveServices->First(); !ActiveServices->Eof(); ActiveServices->Next())
    Module.SetDictField("NAME_SERVICE_" + std::to_string(++count), ActiveServices->FieldByName("NAME")->AsString());
  ActiveServices->Close();
  return count;
}

}  // namespace ClientPriceReport

using namespace ClientPriceReport;

namespace {
std::string N(int n) { return std::to_string(n); }
}  // namespace

TEXLClientPrice::TEXLClientPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_ACTIVE_SERVICES = new TOraStoredProc(this);
  ospGET_ACTIVE_SERVICES->SetName("ospGET_ACTIVE_SERVICES");
  ospGET_ACTIVE_SERVICES->SetStoredProcName("OWNER.PARAM_PACK.GET_ACTIVE_SERVICES");
  ospGET_CLIENT_PRICE = new TOraStoredProc(this);
  ospGET_CLIENT_PRICE->SetName("ospGET_CLIENT_PRICE");
  ospGET_CLIENT_PRICE->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CLIENT_PRICE");
  AddField(this, DS, "ID_CLIENT", ftFloat);
  AddField(this, DS, "NAME_CLIENT", ftString, 255);
  AddField(this, DS, "DATE_OF", ftString, 20);
  AddField(this, DS, "NUM_STR", ftFloat);
  // These names must match the cursor's, since ProcessItemData copies by name. The two totals
  // below have no source there and are computed per line.
  for (const char* prefix : {"PRICE_", "AMOUNT_", "SUMPRICE_"})
    for (int n = 1; n <= Groups; ++n) AddField(this, DS, prefix + N(n), ftFloat);
  AddField(this, DS, "TOTAL_AMOUNT", ftFloat);
  AddField(this, DS, "TOTAL_SUMPRICE", ftFloat);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:AL9");
  // The group follows ID_CLIENT, so a client's lines have to stand together in DS; they do, as
  // ProcessItemData appends them in one run.
  AddGroup(ExlRep, 1, "A11:AL11", "ID_CLIENT", "A15:AL15");
  ExlRep->Bands().Add(xlrbtMasterData, "A13:AL13");
  ExlRep->Bands().Add(xlrbtSummary, "A17:AL29");
  ExlRep->Dictionary().Add("CaptionItog");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
}

void TEXLClientPrice::AfterCreate() {
  EXLReport = ExlRep;
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetDataSet(DS);
  ExlRep->SetTemplSheet("ClientPrice");
}

void TEXLClientPrice::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 9, 11});
}

void TEXLClientPrice::BeforeFillFields() {
  TEXLBaseAmountRep::BeforeFillFields();
  ServiceCount = ReadServiceHeadings(*this, ospGET_ACTIVE_SERVICES);
  SetDictField("CaptionItog", TranslateAplText(rrstrTotal));
}

void TEXLClientPrice::PrepareData() {
  // Bit 0 is forced on and bit 1 off before the base class prepares the data, whatever was chosen
  // earlier; the other bits stay as they are.
  SummarySet.set(0);
  SummarySet.reset(1);
  TEXLBaseAmountRep::PrepareData();
}

void TEXLClientPrice::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CLIENT_PRICE;
  // The group fields are looked up once per client, not once per line.
  std::vector<std::pair<TField*, TField*>> copied;  // the cursor's field, the record's
  // The cursor's fields once more, in group order for the totals: index 0 holds group 1, index 9
  // group 10.
  std::vector<TField*> amounts, sums;
  for (const char* prefix : {"PRICE_", "AMOUNT_", "SUMPRICE_"})
    for (int n = 1; n <= Groups; ++n) {
      const std::string name = prefix + N(n);
      copied.push_back({cursor->FieldByName(name), DS->FieldByName(name)});
    }
  for (int n = 1; n <= Groups; ++n) {
    amounts.push_back(cursor->FieldByName("AMOUNT_" + N(n)));
    sums.push_back(cursor->FieldByName("SUMPRICE_" + N(n)));
  }
  // A null counts as 0, both in the copied fields and in the totals: amounts of 10, null and 5 add
  // up to 15, and the empty group is stored as 0.
  auto num = [](TField* Field) { return Field->IsNull() ? 0.0 : Field->AsFloat(); };
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsFloat(Item->GetID());
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    DS->FieldByName("DATE_OF")->SetAsString(Text(cursor, "DATE_OF"));
    DS->FieldByName("NUM_STR")->SetAsFloat(Num(cursor, "NUM_STR"));
    for (auto [from, to] : copied) to->SetAsFloat(num(from));
    // The line's totals add the groups up in their order.
    double amount = 0, sum = 0;
    for (int n = 0; n < Groups; ++n) {
      amount += num(amounts[size_t(n)]);
      sum += num(sums[size_t(n)]);
    }
    DS->FieldByName("TOTAL_AMOUNT")->SetAsFloat(amount);
    DS->FieldByName("TOTAL_SUMPRICE")->SetAsFloat(sum);
    DS->Post();
  }
}

// Prices in currency digits, sums in cost digits; the first group is the
// money service. The groups past the last service are emptied and hidden.
void TEXLClientPrice::ExlRepBeforeBuild() {
  SetNumberFormat("AJ13;AJ18", "", 1);
  SetNumberFormat("AK13;AK18", "", 3);
  SetNumberFormat("G13;J13;M13;P13;S13;V13;Y13;AB13;AE13;AH13", "", 2);
  SetNumberFormat("I13;I18;L13;L18;O13;O18;R13;R18;U13;U18;X13;X18;AA13;AA18;AD13;AD18;AG13;AG18", "", 1);
  SetNumberFormat("F13;F18;H13;H18;K13;K18", "", 3);
  SetNumberFormat("N13;N18;Q13;Q18;T13;T18", "", 3);
  SetNumberFormat("W13;W18;Z13;Z18;AC13;AC18", "", 3);
  SetNumberFormat("AF13;AF18;AI13;AI18", "", 3);
  // The count may exceed ten, as ReadServiceHeadings does not stop there; the template is then
  // full and nothing is to be hidden.
  if (ServiceCount >= Groups) return;
  // Three columns per service from F on: with 4 services, column 6 + 12 = 18, so R to AI are
  // unused. With none, it is all of F to AI.
  const std::string first = GetColumnName(GetColumnNumber("F") + 3 * ServiceCount);
  // The template's cells end with the summary band: emptying its rows
  // empties the columns.
  ExlRep->TemplateSheet().Range(first + "1:AI29").SetFormula("");
  // Width 0 hides the columns without moving anything, so AJ and AK to their right keep their
  // letters.
  for (TWorksheet* sheet : TargetSheets()) sheet->Range(first + ":AI").EntireColumn().SetColumnWidth(0);
}
