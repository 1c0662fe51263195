/*
 * Compares client balances per service over two periods. For each client ProcessItemData goes
 * through the active services, executes the same balance routine once per period and appends the
 * rows that hold a figure to DS or DSPlusSelect. The constructor builds four report components,
 * and its two flags fix through Chosen which one is used. PlusSelectRemainder, set separately,
 * picks the data set and the procedures, so it has to agree with the constructor's flag. Options
 * are to be set after AfterCreate, which resets several of them, and before the run.
 */
#include "EXLTotalBalanceForPeriod.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// A field of the item data set, Null when the window's data set lacks it.
Variant ItemField(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FindField(Name);
  return field ? field->Value() : Variant::Null();
}

// The integer of a report parameter; a missing key fails an assertion.
int ReportParam(const TStringList& Params, const std::string& Title, const std::string& Key) {
  // IndexOfName gives a negative index for an unknown key, so the check has to precede the access
  // to the line.
  const int index = Params.IndexOfName(Key);
  Assert(index >= 0, Title + ": parameter \"" + Key + "\" not found");
  const std::string& line = Params[index];
  // Takes what follows the first equals sign: "Incomes= 1" yields " 1", trimmed to "1", then the
  // number 1.
  return StrToInt(Trim(line.substr(line.find('=') + 1)));
}

// The figures each "_2" field of a period-1 row repeats.
const std::vector<std::pair<std::string, std::string>> CalcOfDS = {
    {"saldo1_2", "Saldo1"}, {"saldo2_2", "Saldo2"}, {"Incom_2", "Incom"}, {"obsl_2", "Obsl"},
    {"comp_2", "COMP"},     {"spis_2", "Spis"},     {"op_2", "OP"},       {"OS_2", "OS"}};
// Also supplies the names of the calculated fields of DSPlusSelect: AfterCreate creates one for
// each pair, so a new pair needs no second entry there.
const std::vector<std::pair<std::string, std::string>> CalcOfPlusSelect = {
    {"saldo1_2", "Saldo1"},
    {"saldo2_2", "Saldo2"},
    {"Incom_2", "Incom"},
    {"obsl_2", "Obsl"},
    {"comp_2", "COMP"},
    {"spis_2", "Spis"},
    {"op_2", "OP"},
    {"saldo12_2", "Saldo12"},
    {"saldo22_2", "Saldo22"},
    {"AddOnCard_2", "AddOnCard"},
    {"DelFromCard_2", "DelFromCard"},
    {"crd_amount_posponed_2", "crd_amount_posponed"},
    {"acc_amount_selling_2", "acc_amount_selling"},
    {"crd_amount_os_2", "crd_amount_os"},
    {"acc_amount_os_2", "acc_amount_os"}};

// Lets a sum over both periods still show period 1 by itself. With Saldo1 at 500 in period 1 and
// 700 in period 2, Saldo1 adds up to 1200 while saldo1_2 adds up to 500 + 0.
void CalcSecondFields(TDataSet* Data, const std::vector<std::pair<std::string, std::string>>& Fields) {
  const bool first = Data->FieldByName("period")->AsInteger() == 1;
  for (const auto& [calc, base] : Fields)
    Data->FieldByName(calc)->SetAsFloat(first ? Data->FieldByName(base)->AsFloat() : 0.0);
}

}  // namespace

TEXLTotalBalanceForPeriodDM::TEXLTotalBalanceForPeriodDM(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X,
                                                         int Y, int Z, bool ATotalOnly, bool APlusSelectRemainder)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z),
      FCreatedTotalOnly(ATotalOnly),
      FCreatedPlusSelect(APlusSelectRemainder) {
  auto proc = [this](const char* Name, const char* Routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(Name);
    p->SetStoredProcName(std::string("OWNER.BALANCEPACK.") + Routine);
    return p;
  };
  ospGetActSrvList = proc("ospGetActSrvList", "GET_ACT_SRV_LIST");
  ospGetClientBalanceFull = proc("ospGetClientBalanceFull", "GET_CLIENTBALANCE_FULL");
  ospGetClientBalanceFull_SeccondPeriod = proc("ospGetClientBalanceFull_SeccondPeriod", "GET_CLIENTBALANCE_FULL");
  ospGetClientBalanceFull2 = proc("ospGetClientBalanceFull2", "GET_CLIENTBALANCE_FULL_2");
  ospGetClientBalanceFull2_SeccondPeriod = proc("ospGetClientBalanceFull2_SeccondPeriod", "GET_CLIENTBALANCE_FULL_2");

  // ID and Name are taken out and added again below, so that the service fields come first. The
  // rows appended in ProcessItemData start with the service and depend on that order.
  for (const char* name : {"ID", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  AddField(DS, "ID_Usl", ftFloat);
  AddField(DS, "Usl_Name", ftString, 50);
  AddField(DS, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(DS, "Name", ftString, 100);
  AddField(DS, "ID_GROUP", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 100);
  for (const char* name : {"Saldo1", "Saldo2", "Incom", "Obsl", "Spis", "OP", "COMP", "OS"}) AddField(DS, name, ftFloat);
  AddField(DS, "DOGOVOR", ftString, 40);
  AddField(DS, "period", ftInteger);
  // Calculated fields stand last and get no value in the appended row; the OnCalcFields handler
  // fills them.
  AddCalcFields(DS, {"saldo1_2", "saldo2_2", "Incom_2", "obsl_2", "comp_2", "spis_2", "op_2", "OS_2"});
  DS->OnCalcFields = [](TDataSet* d) { CalcSecondFields(d, CalcOfDS); };
  auto* total = new TAggregateField(this);
  total->SetFieldName("agrSaldo1");
  total->SetExpression("SUM(Saldo1)");
  // Both the field and the data set's aggregates have to be active for the sum to be kept up.
  total->SetActive(true);
  total->SetDataSet(DS);
  DS->SetAggregatesActive(true);

  // The four components: the bands as the sheets lay them out.
  auto report = [this](const char* Name) {
    auto* r = new TEXLReport(this);
    r->SetName(Name);
    // The AddGroup calls name no report, so EXLReport has to point at the new component before its
    // groups are added. After the fourth call it is left on the last one, and AfterCreate sets it
    // right.
    EXLReport = r;
    r->Dictionary().Add("DateCaptionFirstPeriod");
    r->Dictionary().Add("DateCaptionSecondPeriod");
    r->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
    r->OnFormatCell = [this](TEXLReportBand*, const Variant& v, TWorksheet& s, int c, int row, int) {
      FormatCell(v, s, c, row);
    };
    return r;
  };
  exlrptMain = report("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:R7");
  AddGroup(1, "A9:Q9", "ID_Usl", "A15:R17");
  AddGroup(2, "A10:R10", "ID_GROUP", "A14:R14");
  AddGroup(3, "A11:R11", "ID", "A13:R13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:R12");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:R27");
  // The template cell reading exactly "Period1" is a placeholder for the sum; other values pass
  // unchanged. Without rows the sum is null and the cell gets 0.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int, int, int, Variant& Value) {
    if (VarToStr(Value) != "Period1") return;
    // The sum as a number, so that the sheet can count with it.
    const Variant sum = DS->FieldByName("agrSaldo1")->Value();
    Value = sum.IsNull() ? Variant(0.0) : Variant(sum.AsDouble());
  };

  exlrptTotalOnly = report("exlrptTotalOnly");
  exlrptTotalOnly->Bands().Add(xlrbtTitle, "A1:R7");
  // The totals layouts put the period outermost, which moves each other level down by one: the
  // client group is level 2 in the main layout but level 3 here. Prepare and SetTotalOnly depend
  // on these numbers.
  AddGroup(1, "A8:R8", "period", "A16:R16");
  AddGroup(2, "A9:R9", "ID_Usl", "A15:R15");
  AddGroup(3, "A10:R10", "ID_GROUP", "A14:R14");
  AddGroup(4, "A11:R11", "ID", "A13:R13");
  exlrptTotalOnly->Bands().Add(xlrbtMasterData, "A12:R12");
  exlrptTotalOnly->Bands().Add(xlrbtSummary, "A17:R27");

  exlrptPlusSelect = report("exlrptPlusSelect");
  exlrptPlusSelect->Bands().Add(xlrbtTitle, "A1:U7");
  AddGroup(1, "A9:U9", "ID_Usl", "A15:U16");
  AddGroup(2, "A10:U10", "ID_GROUP", "A14:U14");
  AddGroup(3, "A11:U11", "ID", "A13:U13");
  exlrptPlusSelect->Bands().Add(xlrbtMasterData, "A12:U12");
  exlrptPlusSelect->Bands().Add(xlrbtSummary, "A17:U27");

  exlrptPlusSelect_TotalOnly = report("exlrptPlusSelect_TotalOnly");
  exlrptPlusSelect_TotalOnly->Bands().Add(xlrbtTitle, "A1:U7");
  AddGroup(1, "A8:U8", "period", "A16:U16");
  AddGroup(2, "A9:U9", "ID_Usl", "A15:U15");
  AddGroup(3, "A10:U10", "ID_GROUP", "A14:U14");
  AddGroup(4, "A11:U11", "ID", "A13:U13");
  exlrptPlusSelect_TotalOnly->Bands().Add(xlrbtMasterData, "A12:U12");
  exlrptPlusSelect_TotalOnly->Bands().Add(xlrbtSummary, "A16:U27");

  // The order is fixed by the index computed in Chosen. Each entry gives the component, its
  // template sheet, the marker column and the inclusive column ranges that the marker formats.
  FLayouts = {{exlrptMain, "TotalBalanceForPeriod", "M", {{5, 7}, {9, 12}}},
              {exlrptTotalOnly, "TotalBalanceForPeriod_TotalOnly", "M", {{5, 12}}},
              {exlrptPlusSelect, "TotalBalanceForPeriodPlusSelect", "S", {{5, 18}}},
              {exlrptPlusSelect_TotalOnly, "TBForPeriodPS_TO", "T", {{5, 10}, {12, 19}}}};
}

void TEXLTotalBalanceForPeriodDM::AddCalcFields(TClientDataSet* Data, const std::vector<std::string>& Names) {
  for (const std::string& name : Names) AddField(Data, name, ftFloat)->SetFieldKind(fkCalculated);
}

// Card balances count 2 and totals count 1, which gives indexes 0 to 3. With card balances but no
// totals the index is 2, the layout with marker column S.
const TEXLTotalBalanceForPeriodDM::TLayout& TEXLTotalBalanceForPeriodDM::Chosen() const {
  return FLayouts[(FCreatedPlusSelect ? 2 : 0) + (FCreatedTotalOnly ? 1 : 0)];
}

void TEXLTotalBalanceForPeriodDM::AfterCreate() {
  DSPlusSelect = new TClientDataSet(this);
  DSPlusSelect->SetName("DSPlusSelect");
  // The order is that of the row built in ProcessItemData: seven figures, the contract field
  // DOGOVOR, four figures, the period, then the last four figures.
  AddField(DSPlusSelect, "ID_Usl", ftFloat);
  AddField(DSPlusSelect, "Usl_Name", ftString, 50);
  AddField(DSPlusSelect, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(DSPlusSelect, "Name", ftString, 100);
  AddField(DSPlusSelect, "ID_GROUP", ftFloat);
  AddField(DSPlusSelect, "GROUP_NAME", ftString, 100);
  for (const char* name : {"Saldo1", "Saldo2", "Incom", "Obsl", "Spis", "OP", "COMP"})
    AddField(DSPlusSelect, name, ftFloat);
  AddField(DSPlusSelect, "DOGOVOR", ftString, 40);
  for (const char* name : {"Saldo12", "AddOnCard", "DelFromCard", "Saldo22"}) AddField(DSPlusSelect, name, ftFloat);
  AddField(DSPlusSelect, "period", ftInteger);
  for (const char* name : {"crd_amount_posponed", "acc_amount_selling", "crd_amount_os", "acc_amount_os"})
    AddField(DSPlusSelect, name, ftFloat);
  std::vector<std::string> calc;
  for (const auto& pair : CalcOfPlusSelect) calc.push_back(pair.first);
  AddCalcFields(DSPlusSelect, calc);
  DSPlusSelect->OnCalcFields = [](TDataSet* d) { CalcSecondFields(d, CalcOfPlusSelect); };

  // Selected before the base's AfterCreate runs, so that the base meets the component that will be
  // built.
  EXLReport = Chosen().Report;
  ServiceNames = CreateComponent<TClientItogDM>(this, Schema, Session);
  TEXLBaseComReportDM::AfterCreate();
  EXLReport->SetTemplSheet(Chosen().Sheet);
  AddFieldToDict("ClientTitle");
  // Values given to these options before this point are lost. WithGroups and PlusSelectRemainder
  // are not touched here.
  TotalOnly = UseIncomes = UseRealization = UseInRemainder = false;
}

void TEXLTotalBalanceForPeriodDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 8, 9, 10, 11, 12});
}

// --- options ----------------------------------------------------------------------------------------

void TEXLTotalBalanceForPeriodDM::SetTotalOnly(bool Value) {
  // Turning the option on removes bands, and turning it off does not bring them back. WithGroups
  // has to be set beforehand, because it decides whether the client-group level goes as well.
  TotalOnly = Value;
  if (!Value) return;
  if (FindBand("MasterData")) DeleteBand("MasterData");
  // The client level stays: the engine writes a footer only through its
  // header, and the client's footer row is the client's line. The
  // template's header row of that level is hidden.
  if (!WithGroups && FindBand("GroupHeader3") && FindBand("GroupHeader4")) DeleteGroup("GroupHeader3");
}

void TEXLTotalBalanceForPeriodDM::SetReportParams(const TStringList& Params) {
  const std::string title = GetTitle();
  // The parameter works in reverse: 0 ^ 1 is 1 and switches totals on, 1 ^ 1 is 0 and leaves them
  // off.
  SetTotalOnly((ReportParam(Params, title, "OnlyTotal") ^ 1) != 0);
  SetUseIncomes(ReportParam(Params, title, "Incomes") != 0);
  SetUseRealization(ReportParam(Params, title, "Realization") != 0);
  SetUseInRemainder(ReportParam(Params, title, "InRemainder") != 0);
}

// The conditions are joined with AND, each adding the word only when some text precedes it.
// Incomes and opening remainder together give "INCOM <> 0 AND Saldo1<>0"; with no flag set the
// result is empty and PrepareData sets no filter.
std::string TEXLTotalBalanceForPeriodDM::GetFilterText() const {
  std::string text;
  if (UseIncomes) text = "INCOM <> 0";
  if (UseRealization) text = text.empty() ? "OBSL<>0" : text + " AND Obsl<>0";
  if (UseInRemainder) text = text.empty() ? "Saldo1<>0" : text + " AND Saldo1<>0";
  return text;
}

std::string TEXLTotalBalanceForPeriodDM::GetServiceCaption(int ServiceID) {
  std::string name, unit;
  // The call fills name and unit through its arguments.
  ServiceNames->GetServiceInfo(ServiceID, name, unit);
  return Format("%s (%s)", {name, unit});
}

// --- the run ----------------------------------------------------------------------------------------

TCustomOraQuery* TEXLTotalBalanceForPeriodDM::GetWorkQuery() {
  // Besides choosing the procedure, each call sets the open mode and the template sheet again.
  // Execute alone is asked for because the figures come back as output parameters, not as rows.
  OpenModes = TOpenModes{omExecute};
  EXLReport->SetTemplSheet(Chosen().Sheet);
  return PlusSelectRemainder ? ospGetClientBalanceFull2 : ospGetClientBalanceFull;
}

std::unique_ptr<TDBItem> TEXLTotalBalanceForPeriodDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // ProcessItemData reads these keys by index: 0 client, 1 name, 2 group, 3 group name, 4 DOGOVOR.
  // The last three go through ItemField, since the window's data set may lack them.
  const Variant keys =
      VarArrayOf({ADataSet->FieldByName("ID")->AsFloat(), ADataSet->FieldByName(NameField)->AsString(),
                  ItemField(ADataSet, "ID_GROUP"), VarToStr(ItemField(ADataSet, "GROUP_NAME")),
                  VarToStr(ItemField(ADataSet, "DOGOVOR"))});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("Caption")->AsString());
}

void TEXLTotalBalanceForPeriodDM::PrepareData() {
  // The report must read the same data set that ProcessItemData fills, so both choose it by
  // PlusSelectRemainder.
  EXLReport->SetDataSet(PlusSelectRemainder ? DSPlusSelect : DS);
  SummarySet.set(0);
  TEXLBaseComReportDM::PrepareData();
  if (ClientKind == 0) SetDictField("ClientTitle", TranslateAplText(rrstrClient));
  if (ClientKind == 1) SetDictField("ClientTitle", TranslateAplText(rrstrFirm));
  const std::string filter = GetFilterText();
  if (!filter.empty()) {
    TClientDataSet* data = PlusSelectRemainder ? DSPlusSelect : DS;
    // The filter tests each row by itself, so a client's service can keep its period 2 row while
    // its period 1 row is hidden.
    data->SetFilter(filter);
    data->SetFiltered(true);
  }
}

void TEXLTotalBalanceForPeriodDM::Prepare() {
  // Closing and creating the data set again drops the rows of an earlier run; it happens even when
  // the run will use DS.
  DSPlusSelect->Close();
  DSPlusSelect->CreateDataSet();
  TEXLBaseComReportDM::Prepare();
  if (!WithGroups) {
    // The client-group level: its header and its footer.
    const char* header = FCreatedTotalOnly ? "GroupHeader3" : "GroupHeader2";
    // SetTotalOnly or an earlier Prepare may already have removed the level, hence the test before
    // deleting.
    if (FindBand(header)) DeleteGroup(header);
  }
}

void TEXLTotalBalanceForPeriodDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("PSERVICE")->SetAsFloat(0);
  // PONLYACCOUNT is set for the plain balance procedure alone; the card-balance variant is left
  // without it.
  if (query == ospGetClientBalanceFull) query->ParamByName("PONLYACCOUNT")->SetAsFloat(0);
}

void TEXLTotalBalanceForPeriodDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  // Closing before opening makes the service list be read afresh for each client.
  ospGetActSrvList->Close();
  ospGetActSrvList->Open();
  const Variant& k = Item->Keys;
  TCustomOraQuery* first = PlusSelectRemainder ? ospGetClientBalanceFull2 : ospGetClientBalanceFull;
  TCustomOraQuery* second =
      PlusSelectRemainder ? ospGetClientBalanceFull2_SeccondPeriod : ospGetClientBalanceFull_SeccondPeriod;
  if (!PlusSelectRemainder)
    for (TCustomOraQuery* q : {first, second}) q->ParamByName("PONLYACCOUNT")->SetAsFloat(0);
  // The client and its kind are copied from the first query, which must have them by now. The two
  // executions thus differ in their dates alone.
  second->ParamByName("PID_CLIENT")->SetAsFloat(first->ParamByName("PID_CLIENT")->AsFloat());
  second->ParamByName("PWHO")->SetAsFloat(first->ParamByName("PWHO")->AsFloat());
  second->ParamByName("PDATEOFSTART")->SetAsDateTime(SecondPeriodBegin);
  second->ParamByName("PDATEOFEND")->SetAsDateTime(SecondPeriodEnd);

  // The order of the names decides which field a figure lands in: in the plain list P1 goes to
  // Saldo1, P6 to Saldo2 and P2 to Incom. A name moved here would silently fill another column.
  const std::vector<const char*> outputs =
      PlusSelectRemainder
          ? std::vector<const char*>{"P11", "P61", "P2", "P3", "P4", "P5", "P7", "P12", "P22", "P42", "P62",
                                     "P_CRD_AMOUNT_POSPONED", "P_ACC_AMOUNT_SELLING", "P_CRD_AMOUNT_OS",
                                     "P_ACC_AMOUNT_OS"}
          : std::vector<const char*>{"P1", "P6", "P2", "P3", "P4", "P5", "P7", "P8"};
  TClientDataSet* data = PlusSelectRemainder ? DSPlusSelect : DS;
  for (ospGetActSrvList->First(); !ospGetActSrvList->Eof(); ospGetActSrvList->Next()) {
    const int service = ospGetActSrvList->FieldByName("SERVICE_ID")->AsInteger();
    std::vector<double> figures[2];
    int period = 0;
    // Two executions per service: a client with 10 active services costs 20 calls.
    for (TCustomOraQuery* q : {first, second}) {
      q->ParamByName("PSERVICE")->SetAsFloat(service);
      q->Execute();
      for (const char* name : outputs) figures[period].push_back(q->ParamByName(name)->AsFloat());
      ++period;
    }
    for (int p = 0; p < 2; ++p) {
      const std::vector<double>& v = figures[p];
      bool any = false;
      // A period whose figures are all exactly zero gets no row. If the first period is all zero
      // and the second has an income of 250, one row is added, with period 2.
      for (double value : v) any = any || value != 0;
      if (!any) continue;
      std::vector<Variant> row{service, GetServiceCaption(service), k[0], k[1], k[2], k[3]};
      if (PlusSelectRemainder) {
        // The fifteen figures are split 7, 4 and 4, because DOGOVOR and the period stand between
        // them in DSPlusSelect.
        for (int i = 0; i < 7; ++i) row.emplace_back(v[size_t(i)]);
        row.push_back(k[4]);
        for (int i = 7; i < 11; ++i) row.emplace_back(v[size_t(i)]);
        row.emplace_back(p + 1);
        for (int i = 11; i < 15; ++i) row.emplace_back(v[size_t(i)]);
      } else {
        for (double value : v) row.emplace_back(value);
        row.push_back(k[4]);
        // The loop counts periods from 0 but the field holds 1 or 2, and CalcSecondFields tests
        // for 1.
        row.emplace_back(p + 1);
      }
      data->AppendRecord(row);
    }
  }
  // Group bands need the rows sorted by their outer key. The totals layouts group by period first
  // and the others by service, so TotalOnly should match the layout chosen at construction.
  data->SetIndexFieldNames(TotalOnly ? "period;ID_Usl" : "ID_Usl");
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLTotalBalanceForPeriodDM::BeforeBuild() {
  // The branches mirror the four layouts, and in each the formatted range of row 12 ends one
  // column before the marker: L before M, R before S, S before T.
  if (FCreatedPlusSelect && FCreatedTotalOnly) {
    SetNumberFormat("E12", "S12", 3);
    SetNumberFormat("E15", "S15", 3);
    SetNumberFormat("N16", "", 3);
  } else if (FCreatedTotalOnly) {
    SetNumberFormat("E12", "L12", 3);
    SetNumberFormat("E14", "L15", 3);
  } else if (FCreatedPlusSelect) {
    SetNumberFormat("E12", "R12", 3);
    SetNumberFormat("E14", "R16", 3);
  } else {
    SetNumberFormat("E12", "L12", 3);
    SetNumberFormat("E14", "L16", 3);
  }
  // Both periods in the form of every period line: date and time of each end.
  auto text = [this](TDateTime Moment) { return FormatDateTime(DateTimeFormat, Moment); };
  // Filled at build time, since the dates of both periods can be set long after the constructor
  // made the dictionary entries.
  SetDictField("DateCaptionFirstPeriod",
               Format(TranslateAplText(rrstrfmtFirstDatePeriod), {text(BeginDate), text(EndDate)}));
  SetDictField("DateCaptionSecondPeriod", Format(TranslateAplText(rrstrfmtSecondDatePeriod),
                                                 {text(SecondPeriodBegin), text(SecondPeriodEnd)}));
}

// The marker cell formats its whole row, in whichever band it occurs.
void TEXLTotalBalanceForPeriodDM::FormatCell(const Variant& Value, TWorksheet& Sheet, int Col, int Row) {
  const TLayout& layout = Chosen();
  if (Col != GetColumnNumber(layout.Marker)) return;
  const int kind = VarToStr(Value) == "1" ? 3 : 1;
  for (auto [c1, c2] : layout.AmountColumns)
    for (int c = c1; c <= c2; ++c) FormatOutputCell(Sheet, Row, c, kind);
}

void TEXLTotalBalanceForPeriodDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The marker has served its purpose once the cells are formatted. Deleting the whole column
  // closes the gap, so whatever stands to its right moves one column left.
  const std::string marker = Chosen().Marker;
  Sheet.Range(marker + ":" + marker).EntireColumn().Delete(xlShiftToLeft);
}
