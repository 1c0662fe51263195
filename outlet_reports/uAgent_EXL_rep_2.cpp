/*
 * Lists an outlet group's services row by row and works out the agent's fee for each section of
 * group and currency. OpenGroupData primes the section state from the group's first row,
 * ProcessRow appends a record per balance row while adding up costs and fees, and CountItem closes
 * the last section. Prepare wraps the run with the title and the service summary. FSales holds the
 * current outlet's cost and FFees the fees of the outlets finished before it, so rows have to come
 * grouped by currency, then outlet.
 */
#include "uAgent_EXL_rep_2.h"

#include "LangPack.h"
#include "SysUtils.h"

TAgentEXL_Rep_2::TAgentEXL_Rep_2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spServiceBalance = AddStoredProc("spServiceBalance", "OWNER.ZK_AGENT_PACK.GET_GRPOS_SERVICE_BALANCE");
  AddField(DS, "KPP", ftString, 60);
  AddField(DS, "NDSPercent", ftFloat);
  AddField(DS, "AgentSum", ftFloat);
  AddField(DS, "AgentSumNDS", ftFloat);
  AddField(DS, "JOB_PRINCIPAL", ftString, 255);
  AddField(DS, "PRINCIPALNAME", ftString, 255);
  AddField(DS, "SUMNDS", ftFloat)->SetFieldKind(fkCalculated);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // The ranges nest around the data row A13:H13 and cover template rows 1 to 49 without a gap. A
  // row added to the sheet shifts the ranges after it, so they have to change together.
  AddGroup(1, "A1:H11", "ID_CURRENCY_CODE", "A20:H47");
  AddGroup(2, "A12:H12", "POS_NAME", "A14:H19");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:H13");
  exlrptMain->Bands().Add(xlrbtSummary, "A48:H49");
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int, int OutputRow, int Col, Variant& Value) {
    SetMarkedCellValue(OutputRow, Col, Value);
  };
}

void TAgentEXL_Rep_2::AfterCreate() {
  EXLReport = exlrptMain;
  TBaseAgent_EXL_Rep::AfterCreate();
  exlrptMain->SetTemplSheet("Form2");
  DS->SetIndexFieldNames("ID;CURRENCY_CODE");
}

void TAgentEXL_Rep_2::Prepare() {
  // The title follows the agent's date, not the period.
  SetTitle(Format(TranslateAplText(OD20_rstr_AgentReport) + " №__ " +
                      AnsiLowerCase(TranslateAplText(OD20_rrstr_fmt_DateFrom)),
                  {FormatDateTime("dd mmmm yyyy", AgentDate)}));
  // The order matters: the old summary goes before the base run starts, and the new one is built
  // once that run is over.
  ClearServiceSummary();
  TBaseAgent_EXL_Rep::Prepare();
  BuildServiceSummary();
}

void TAgentEXL_Rep_2::DSCalcFields(TDataSet* DataSet) {
  TBaseAgent_EXL_Rep::DSCalcFields(DataSet);
  const double rate = DataSet->FieldByName("NDSPercent")->AsFloat();
  // This is the VAT contained in the cost, not added to it: 1200 at 20 percent gives 1200 / 120 *
  // 20 = 200. It is not rounded here.
  DataSet->FieldByName("SUMNDS")->SetAsFloat(DataSet->FieldByName("SUMPRICE")->AsFloat() / (rate + 100) * rate);
}

void TAgentEXL_Rep_2::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  // Outlet and currency come from the first row so that ProcessRow sees no change of section on
  // it. Otherwise it would post fees before this group has a record of its own.
  FOutlet = Query->IsEmpty() ? std::string() : OutletKeyOf(Query);
  FGroup = Item->Keys[0].AsInteger();
  FCurrency = Query->IsEmpty() ? 0 : Query->FieldByName("CURRENCY_CODE")->AsFloat();
  FFees = FFeesVat = FSales = 0;
  FPercent = Item->Keys[3].AsDouble();
  FGroupRows = 0;
}

// Sections by currency, outlets by name, as the rows come: the last record
// of a section holds its fee and fee VAT, earlier ones those of the outlets
// finished before them.
void TAgentEXL_Rep_2::ProcessRow(TDataSet* Output, TDBItem* Item) {
  TOraStoredProc* q = spServiceBalance;
  const double currency = q->FieldByName("CURRENCY_CODE")->AsFloat();
  const std::string outlet = OutletKeyOf(q);
  const double sales = q->FieldByName("SUMPRICE")->AsFloat();
  if (currency != FCurrency || Item->Keys[0].AsInteger() != FGroup) {
    // The cursor is still on the old section's last record, so its totals must be posted before
    // Append. The fee on FSales is added because the outlet just ended is not in FFees yet.
    PostSectionFees(Output, "AgentSum", DecimalValue(Fee(FSales) + FFees), DecimalValue(FeeVat(FSales) + FFeesVat));
    FFees = FFeesVat = 0;
    FOutlet = outlet;
    FSales = sales;
    FCurrency = currency;
    FGroup = Item->Keys[0].AsInteger();
  } else if (outlet != FOutlet) {
    // The fee is taken once on the finished outlet's whole cost, not row by row. With a fee of 10
    // percent, rows A 100, A 200, B 50 store 0, 0 and 30, and CountItem raises the last to 35.
    FFees = DecimalValue(FFees + Fee(FSales));
    FFeesVat = DecimalValue(FFeesVat + FeeVat(FSales));
    FOutlet = outlet;
    FSales = sales;
  } else {
    FSales = DecimalValue(FSales + sales);
  }
  Output->Append();
  auto set = [Output](const char* Field, const Variant& Value) { Output->FieldByName(Field)->SetValue(Value); };
  set("ID", Item->Keys[0].AsInteger());
  set("NAME", Item->Name);
  set("FIRM_NAME", Item->Keys[1]);
  set("Dogovor", Item->Keys[2]);
  set("AgentPers", Item->Keys[3]);
  set("ID_USLUGI", q->FieldByName("ID_USLUGI")->AsString());
  set("USLNAME", q->FieldByName("USLNAME")->AsString());
  set("AMOUNT", q->FieldByName("AMOUNT")->AsFloat());
  set("BEFORE_PRICE", 0.0);
  set("Price", 0.0);
  set("BEFORE_SUMPRICE", q->FieldByName("BEFORE_SUMPRICE")->AsFloat());
  set("SUMPRICE", sales);
  set("POS_NAME", q->FieldByName("POS_NAME")->AsString());
  set("FIRM_INN", Item->Keys[4]);
  set("FIRM_ADDR", Item->Keys[5]);
  set("CURRENCY_CODE", currency);
  set("CURRENCY_NAME", q->FieldByName("CURRENCY_NAME")->AsString());
  set("KPP", GetFirmKPP(Item->Keys[6].AsInteger()));
  set("NDSPercent", q->FieldByName("NDS")->AsFloat());
  set("AgentSum", FFees);
  set("AgentSumNDS", FFeesVat);
  set("JOB_PRINCIPAL", PosGroupText("HEAD_MANAGER_POSITION"));
  set("PRINCIPALNAME", PosGroupText("HEAD_MANAGER_FIO"));
  set("DISCONT", q->FieldByName("DISCONT")->AsFloat());
  set("SERVICE_NAME", "");
  set("EMITENT_NAME", "");
  Output->Post();
  ++FGroupRows;
}

// The section's totals go into its last record; a group without rows
// leaves the records of the others as they are.
void TAgentEXL_Rep_2::CountItem(TDBItem* Item) {
  TBaseAgent_EXL_Rep::CountItem(Item);
  // No further row comes to close the last outlet, so its fee is added here. DS must still stand
  // on the record ProcessRow posted last.
  if (FGroupRows > 0) PostSectionFees(DS, "AgentSum", DecimalValue(Fee(FSales) + FFees), DecimalValue(FeeVat(FSales) + FFeesVat));
  FFees = FFeesVat = FSales = FCurrency = 0;
  FOutlet.clear();
}

void TAgentEXL_Rep_2::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TBaseAgent_EXL_Rep::DoAfterBuild(Sender, Sheet, Row, Col);
  // Has to wait for the finished sheet; during the build, SetMarkedCellValue handles the cell
  // values.
  WriteMarkedCells(Sheet);
}
