/*
 * Fetches cards and their purse balances from a stored procedure and lays them out as a sheet
 * grouped by activity, kind of owner and client. Prepare copies each row into DS, which feeds the
 * bands, and adds it through AddTo to three totals sets kept per service. During the build the
 * format handler notes in FEntries where the group totals landed, and DoAfterBuild writes the
 * service breakdowns beneath them.
 */
#include "uEXLCardWithoutTrn.h"

#include "LangPack.h"
#include "SysUtils.h"

TEXLCardWithoutTrn::TEXLCardWithoutTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseStatInfoReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetCardWhitoutTrn = new TOraStoredProc(this);
  ospGetCardWhitoutTrn->SetName("ospGetCardWhitoutTrn");
  ospGetCardWhitoutTrn->SetStoredProcName("OWNER.STAT_PACK.GET_CARD_WITHOUT_TRN_2");
  // Prepare appends to DS by position, so these fields and the values of its AppendRecord call
  // have to stay in the same order.
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"NAME_TYPE", ftString, 200}, {"TYPE_CARD", ftFloat, 0}, {"NAME_WHO", ftString, 100}, {"WHO", ftFloat, 0},
           {"ID_CLIENT", ftFloat, 0}, {"CLIENT_NAME", ftString, 255}, {"GRAFNUM", ftString, 40},
           {"STATE", ftString, 4000}, {"SERVICE", ftString, 4000}, {"BALANCE", ftFloat, 0}, {"PRICE", ftFloat, 0},
           {"AFTER_SUMPRICE", ftFloat, 0}, {"BALANCE_SUM", ftFloat, 0}, {"DATE_OF", ftDateTime, 0}})
    AddField(DS, name, type, size);
  // Texts come before numbers in each totals set, and the two balances are the last numbers. AddTo
  // relies on this: it appends the caller's key values and then the balance and the sum.
  auto data = [this](const char* Name, std::initializer_list<const char*> Texts, std::initializer_list<const char*> Numbers) {
    auto* d = new TClientDataSet(this);
    d->SetName(Name);
    for (const char* t : Texts) AddField(d, t, ftString, 200);
    for (const char* n : Numbers) AddField(d, n, ftFloat);
    return d;
  };
  DS_2 = data("DS_2", {"NAME_TYPE", "NAME_WHO", "SERVICE"}, {"TYPE_CARD", "WHO", "BALANCE", "BALANCE_SUM"});
  DS_3 = data("DS_3", {"NAME_TYPE", "SERVICE"}, {"TYPE_CARD", "BALANCE", "BALANCE_SUM"});
  DS_Total = data("DS_Total", {"SERVICE"}, {"BALANCE", "BALANCE_SUM"});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  TEXLReportBand& activity = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:L9", 1);
  activity.KeyField = "TYPE_CARD";
  activity.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A20:L22", 1));
  TEXLReportBand& who = exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:L11", 2);
  who.KeyField = "WHO";
  who.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:L19", 2));
  TEXLReportBand& client = exlrptMain->Bands().Add(xlrbtGroupHeader, "A13:L13", 3);
  client.KeyField = "ID_CLIENT";
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:L15");
  exlrptMain->Bands().Add(xlrbtSummary, "A23:L34");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    FEntries.clear();
    SetNumberFormat("H15:H24", "", 1);
    SetNumberFormat("I15", "", 2);
    SetNumberFormat("J15;I17:I24", "", 3);
  };
  // The breakdown rows keep their references to the totals' data sets; they
  // are filled after the build.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
    if ((TemplateRow == 18 || TemplateRow == 21 || TemplateRow == 24) && Col >= 7 && Col <= 9)
      Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
  };
  // A group total is recognised by its band and by the translated rrstrTotalBy text in the value,
  // compared without case. Column A of that row supplies the filter text, and the row below is the
  // place of the breakdown: a total on row 40 gives "G41:I41".
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int, int Row, int) {
    if (!Band) return;
    const std::string name = Band->DisplayName();
    if (name != "GroupFooter2 - GH2" && name != "GroupFooter1 - GH1") return;
    if (AnsiUpperCase(VarToStr(Value)).find(AnsiUpperCase(TranslateAplText(rrstrTotalBy))) == std::string::npos) return;
    FEntries.push_back({name, Sheet.Cells(Row, 1).Text(), "G" + IntToStr(Row + 1) + ":I" + IntToStr(Row + 1)});
  };
}

void TEXLCardWithoutTrn::AfterCreate() {
  TEXLBaseStatInfoReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardWithoutTrn");
  exlrptMain->SetDataSet(DS);
  // AddTo locates and appends in these sets, so they have to be open before Prepare runs.
  for (TClientDataSet* d : {DS_2, DS_3, DS_Total}) {
    d->Close();
    d->CreateDataSet();
  }
  FEntries.clear();
  SetDictField("prDate", "");
}

void TEXLCardWithoutTrn::AddResFields() {
  TEXLBaseStatInfoReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11, 12});
}

// Reads the amounts from the procedure's current row, so it may only be called inside Prepare's
// loop. A row with equal keys is added to, otherwise one is appended: balances of 10 and then 5
// for one service end as a single row of 15.
void TEXLCardWithoutTrn::AddTo(TClientDataSet* Data, const std::string& Keys, const Variant& Values,
                               std::vector<Variant> Row) {
  const double balance = ospGetCardWhitoutTrn->FieldByName("BALANCE")->AsFloat();
  const double sum = ospGetCardWhitoutTrn->FieldByName("BALANCE_SUM")->AsFloat();
  if (Data->Locate(Keys, Values)) {
    Data->Edit();
    Data->FieldByName("BALANCE")->SetAsFloat(Data->FieldByName("BALANCE")->AsFloat() + balance);
    Data->FieldByName("BALANCE_SUM")->SetAsFloat(Data->FieldByName("BALANCE_SUM")->AsFloat() + sum);
    Data->Post();
    return;
  }
  Row.push_back(Variant(balance));
  Row.push_back(Variant(sum));
  Data->AppendRecord(Row);
}

void TEXLCardWithoutTrn::Prepare() {
  TEXLBaseStatInfoReportDM::Prepare();
  SetDictField("prDate", FormatDateTime("dd.mm.yyyy", DateOf));
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  TOraStoredProc* proc = ospGetCardWhitoutTrn;
  proc->Close();
  proc->PrepareSQL();
  proc->ParamByName("P_DATE_OF")->SetAsDateTime(DateOf);
  proc->ParamByName("P_PERIOD_LENGTH")->SetAsFloat(PeriodLength);
  proc->ParamByName("P_PERIOD_MEASUREMENT")->SetAsString(PeriodUnit);
  proc->ParamByName("P_DATE_BEGIN")->SetAsDateTime(LastServiceFrom);
  proc->ParamByName("P_USE_DATE_BEGIN")->SetAsFloat(UseDateBegin);
  proc->Open();
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const int type = proc->FieldByName("TYPE_CARD")->AsInteger(), who = proc->FieldByName("WHO")->AsInteger();
    // Type 1 selects the inactive caption and any other value the active one; likewise only 2
    // means firms.
    const std::string nameType = TranslateAplText(type == 1 ? rrstrNotActiveCards : rrstrActiveCards);
    const std::string nameWho = TranslateAplText(who == 2 ? rrstrFirms : rrstrPrivatePersons);
    const std::string service = proc->FieldByName("SERVICE")->AsString();
    DS->AppendRecord({Variant(nameType), Variant(type), Variant(nameWho), Variant(who),
                      proc->FieldByName("ID_CLIENT")->Value(), proc->FieldByName("CLIENT_NAME")->Value(),
                      proc->FieldByName("GRAFNUM")->Value(), proc->FieldByName("STATE")->Value(), Variant(service),
                      proc->FieldByName("BALANCE")->Value(), proc->FieldByName("PRICE")->Value(), Variant(0),
                      proc->FieldByName("BALANCE_SUM")->Value(), proc->FieldByName("DATE_OF")->Value()});
    // DS_2: NAME_TYPE, NAME_WHO, SERVICE, TYPE_CARD, WHO; DS_3: NAME_TYPE, SERVICE, TYPE_CARD; DS_Total: SERVICE.
    AddTo(DS_2, "TYPE_CARD;WHO;SERVICE", VarArrayOf({type, who, service}),
          {Variant(nameType), Variant(nameWho), Variant(service), Variant(type), Variant(who)});
    // One service held by both firms and private persons within the same activity makes two rows
    // in DS_2 but a single row here; DS_Total merges the activities as well.
    AddTo(DS_3, "TYPE_CARD;SERVICE", VarArrayOf({type, service}),
          {Variant(nameType), Variant(service), Variant(type)});
    AddTo(DS_Total, "SERVICE", Variant(service), {Variant(service)});
  }
}

void TEXLCardWithoutTrn::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseStatInfoReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The summary lies below all groups, so it is filled first and rows added here cannot shift the
  // recorded group ranges. A row number of 0 or less skips the fill.
  const int total = GetRowInReport(24, exlrptMain->Bands().ByType(xlrbtSummary));
  if (total > 0) FillRangeFromDataSet(DS_Total, "G" + IntToStr(total) + ":I" + IntToStr(total), false);
  // Going from the last note to the first keeps the addresses valid: a breakdown that pushes rows
  // down moves only what lies below it, and that part is already done.
  for (auto entry = FEntries.rbegin(); entry != FEntries.rend(); ++entry) {
    TClientDataSet* data = entry->Band == "GroupFooter2 - GH2" ? DS_2 : DS_3;
    // The filter narrows the shared set to one group and is switched off afterwards, so the set is
    // whole again for its next use.
    data->SetFilter(entry->Filter);
    data->SetFiltered(true);
    FillRangeFromDataSet(data, entry->Range, false);
    data->SetFiltered(false);
  }
  FEntries.clear();
}
