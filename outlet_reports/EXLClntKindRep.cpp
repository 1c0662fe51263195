/*
 * Builds a turnover sheet grouped by outlet and client kind, with as many service columns as there
 * are active services. BeforeFillFields gives DS a pair of fields per service, CountItem runs the
 * balance procedure once per outlet and service and merges the results into one row per client and
 * kind, and AddToSums keeps the kind totals alongside. EXLRptMainBeforeBuild then widens the
 * one-service template, writes its tags and hands the totals to the dictionary. The number of a
 * service is its place in oqActiveServices, and fields, totals, tags and columns all rely on that
 * same number.
 */
#include "EXLClntKindRep.h"

#include "SysUtils.h"

namespace {

// The sums a row of a client kind enters (1-based), none for other kinds.
std::vector<int> SumsOfKind(int Kind) {
  // Sum 3 joins the two group kinds 25 and 35, and sum 7 joins kinds 20, 30 and 99. The group
  // kinds stay out of sum 7, so a row of kind 25 raises sums 1 and 3 only.
  switch (Kind) {
    case 25: return {1, 3};
    case 35: return {2, 3};
    case 20: return {4, 7};
    case 30: return {5, 7};
    case 99: return {6, 7};
    default: return {};
  }
}

// The template rows of one service column, by sheet: (row, tag prefix, tag suffix).
struct TTagRow {
  int Row;
  // The service number goes between prefix and suffix: "#SUM(DS.AMOUNT_" and ")" give
  // "#SUM(DS.AMOUNT_2)" for the second service.
  const char* Prefix;
  const char* Suffix;
  int Condition;  // 0 always, 1 with the firm group, 2 with the person group, 3 with both, 4 kind totals
};

// Rows of the sheet CLNTKINDPRE, quantities only. A row moved in the template has to be moved
// here, in the band ranges and in RemoveUnusedGroupRows.
const TTagRow PlainTags[] = {
    {8, "#NAME_SERVICE_", "", 0},       {14, "#DS.AMOUNT_", "", 0},     {19, "#SUM(DS.AMOUNT_", ")", 0},
    {21, "#SUM(DS.AMOUNT_", ")", 0},    {26, "#Amount_1_", "", 1},      {27, "#Amount_2_", "", 2},
    {28, "#Amount_3_", "", 3},          {30, "#Amount_4_", "", 4},      {31, "#Amount_5_", "", 4},
    {32, "#Amount_6_", "", 4},          {33, "#Amount_7_", "", 4},      {34, "#SUM(DS.AMOUNT_", ")", 0}};

// Rows of the sheet CLNTKIND, where a cost row follows each quantity row. The number formats in
// EXLRptMainBeforeBuild list the same rows.
const TTagRow CostTags[] = {
    {8, "#NAME_SERVICE_", "", 0},       {14, "#DS.AMOUNT_", "", 0},     {15, "#DS.SUMPRICE_", "", 0},
    {18, "#SUM(DS.AMOUNT_", ")", 0},    {19, "#SUM(DS.SUMPRICE_", ")", 0},
    {21, "#SUM(DS.AMOUNT_", ")", 0},    {22, "#SUM(DS.SUMPRICE_", ")", 0},
    {26, "#Amount_1_", "", 1},          {27, "#SUMPRICE_1_", "", 1},    {28, "#Amount_2_", "", 2},
    {29, "#SUMPRICE_2_", "", 2},        {30, "#Amount_3_", "", 3},      {31, "#SUMPRICE_3_", "", 3},
    {33, "#Amount_4_", "", 4},          {34, "#SUMPRICE_4_", "", 4},    {35, "#Amount_5_", "", 4},
    {36, "#SUMPRICE_5_", "", 4},        {37, "#Amount_6_", "", 4},      {38, "#SUMPRICE_6_", "", 4},
    {39, "#Amount_7_", "", 4},          {40, "#SUMPRICE_7_", "", 4},    {41, "#SUM(DS.AMOUNT_", ")", 0},
    {42, "#SUM(DS.SUMPRICE_", ")", 0}};

}  // namespace

TEXLClntKind::TEXLClntKind(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z),
      FOwnFirmGroups(std::make_unique<TDBItemList>()),
      FOwnPersonGroups(std::make_unique<TDBItemList>()) {
  // The pointers start at empty lists the module owns, so a count of 0 means that no group is
  // chosen and the code below needs no null check.
  FirmGroups = FOwnFirmGroups.get();
  PersonGroups = FOwnPersonGroups.get();
  spBalance3 = new TOraStoredProc(this);
  spBalance3->SetName("spBalance3");
  spBalance3->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE_3");
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  // The order by ID fixes the service numbers. The query is run again for each item, and its n-th
  // row must be the service that got the fields AMOUNT_n and SUMPRICE_n.
  oqActiveServices->SetSQLText("SELECT ID, NAME, MEASUREMENT FROM &shema.V_SERVICE WHERE RACTIVE = 1 ORDER BY ID");

  EXLRptMain = new TEXLReport(this);
  EXLRptMain->SetName("EXLRptMain");
  EXLReport = EXLRptMain;
  // The bands are drawn for a single service, columns A to G; EXLRptMainBeforeBuild resets their
  // ranges once the service columns are in place.
  EXLRptMain->Bands().Add(xlrbtTitle, "A1:G8");
  AddGroup(1, "A10:G11", "ID", "A21:G21");
  AddGroup(2, "A13:G13", "KIND", "A19:G19");
  EXLRptMain->Bands().Add(xlrbtMasterData, "A14:G14");
  EXLRptMain->Bands().Add(xlrbtSummary, "A34:G48");
  EXLRptMain->OnBeforeBuild = [this](TEXLReport* s) { EXLRptMainBeforeBuild(s); };
  EXLRptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    EXLRptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLClntKind::AfterCreate() {
  EXLReport = EXLRptMain;
  // The constructor adds no fields to DS, so the inherited call gives it the common seven;
  // BeforeFillFields replaces them later.
  TEXLBasePOSZKRepDM::AfterCreate();
  EXLRptMain->SetTemplSheet("CLNTKINDPRE");
  SetDictField("GroupFirm", "");
  SetDictField("GroupPRV", "");
  SetDictField("CaptionItog", "");
}

void TEXLClntKind::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11});
}

void TEXLClntKind::BeforeFillFields() {
  TEXLBasePOSZKRepDM::BeforeFillFields();
  oqActiveServices->Close();
  oqActiveServices->Open();
  DS->Close();
  // The fields made earlier are dropped so that the definitions below alone decide the layout. DS
  // is closed first because the layout of an open set cannot be changed, and the new one takes
  // effect when the set is next created.
  DS->Fields().Clear();
  TFieldDefs& defs = DS->FieldDefs();
  defs.Clear();
  defs.Add("ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) defs.Add(name, ftFloat);
  defs.Add("POS_NAME", ftString, 200);
  defs.Add("CLIENT_ID", ftInteger);
  defs.Add("CLIENT_FULL_NAME", ftString, 200);
  defs.Add("NAME_KIND", ftString, 200);
  defs.Add("KIND", ftInteger);
  defs.Add("SERVICE_NAME", ftString, 200);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) defs.Add(name, ftFloat);
  defs.Add("EMITENT_NAME", ftString, 200);
  ServiceCount = 0;
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next()) {
    // The sums hold 99 services; more cannot be laid out side by side.
    if (ServiceCount == MaxServices)
      throw Exception("Оборот по клиентам-3: активных услуг больше " + IntToStr(MaxServices));
    // The limit is tested before this increment, so the 99th service still passes and the 100th
    // raises the exception.
    const std::string i = IntToStr(++ServiceCount);
    defs.Add("AMOUNT_" + i, ftFloat);
    defs.Add("SUMPRICE_" + i, ftFloat);
    SetDictField("NAME_SERVICE_" + i, oqActiveServices->FieldByName("NAME")->AsString());
  }
  oqActiveServices->Close();
  // ShowSumprice has to be set before this point, since the tags and band ranges written later
  // assume the sheet chosen here.
  EXLRptMain->SetTemplSheet(ShowSumprice ? "CLNTKIND" : "CLNTKINDPRE");
}

// Quantities take the first SumCount rows of Totals and costs the next SumCount, while the second
// index is the service number counted from 1. Kind 35 in service 2 adds its quantity to
// Totals[1][2] and Totals[2][2], and its cost to the same two rows moved down by SumCount.
void TEXLClntKind::AddToSums(int Kind, int Service, double Quantity, double Cost) {
  for (int n : SumsOfKind(Kind)) {
    Totals[size_t(n - 1)][size_t(Service)] += Quantity;
    Totals[size_t(n - 1 + SumCount)][size_t(Service)] += Cost;
  }
}

void TEXLClntKind::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  // ItemNo is 0 only for the first item of a run. The report breaks its groups on ID and then
  // KIND, so the rows must come in that order although they are appended service by service.
  if (ItemNo == 0) DS->SetIndexFieldNames("ID;KIND");
  oqActiveServices->Close();
  oqActiveServices->Open();
  // The number is taken before the rows are read, so an outlet without turnover leaves a gap in
  // ID.
  ++ItemNo;
  const Variant emitent = Item->Keys[0].AsInteger(), filial = Item->Keys[1].AsInteger(),
                pos = Item->Keys[2].AsInteger();
  try {
    int service = 0;
    for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next()) {
      const std::string u = IntToStr(++service);
      spBalance3->Close();
      const int serviceId = oqActiveServices->FieldByName("ID")->AsInteger();
      // The name of service 1 is kept for EXLRptMainFormatCell; if that service is not active,
      // MainItemName stays empty and no cell is reformatted.
      if (serviceId == 1 && MainItemName.empty()) MainItemName = oqActiveServices->FieldByName("NAME")->AsString();
      spBalance3->ParamByName("PID_EMITENT")->SetAsFloat(emitent.AsInteger());
      spBalance3->ParamByName("PID_FILIAL")->SetAsFloat(filial.AsInteger());
      spBalance3->ParamByName("PID_POS")->SetAsFloat(pos.AsInteger());
      spBalance3->ParamByName("PID_SERVICE")->SetAsFloat(serviceId);
      // Only the first group of each list is used, and without a group the parameter is left as it
      // stands.
      if (FirmGroups->GetCount() > 0) spBalance3->ParamByName("PID_UCLIENT")->SetAsFloat(FirmGroups->GetItem(0)->GetID());
      if (PersonGroups->GetCount() > 0)
        spBalance3->ParamByName("PID_FCLIENT")->SetAsFloat(PersonGroups->GetItem(0)->GetID());
      spBalance3->Open();
      for (spBalance3->First(); !spBalance3->Eof(); spBalance3->Next()) {
        const int kind = spBalance3->FieldByName("KIND")->AsInteger();
        const int client = spBalance3->FieldByName("CLIENT_ID")->AsInteger();
        const double quantity = spBalance3->FieldByName("AMOUNT")->AsFloat();
        const double cost = spBalance3->FieldByName("SUMPRICE")->AsFloat();
        std::string kindText = spBalance3->FieldByName("NAME_KIND")->AsString();
        if (kind == 25 || kind == 35) {
          const std::string group = (kind == 25 ? FirmGroups : PersonGroups)->GetCount() > 0
                                        ? (kind == 25 ? FirmGroups : PersonGroups)->GetItem(0)->Name
                                        : std::string();
          kindText += " " + group;
          std::string& shown = kind == 25 ? GroupFirm : GroupPRV;
          // The first row of kind 25 or 35 stores the group's name. A name that is not empty
          // therefore also tells RemoveUnusedGroupRows that the chosen group had turnover.
          if (shown.empty()) {
            shown = group;
            SetDictField(kind == 25 ? "GroupFirm" : "GroupPRV", group);
          }
        }
        // A client met in an earlier service gets the new sums in the same row, so turnover in
        // services 1 and 3 gives one row with both pairs filled. KIND is part of the key: the same
        // client under kinds 20 and 25 has two rows.
        if (DS->Locate("ID;ID_EMITENT;ID_FILIAL;ID_POS;KIND;CLIENT_ID",
                       VarArrayOf({ItemNo, emitent, filial, pos, kind, client}))) {
          DS->Edit();
          // Added rather than assigned, because the procedure may return the client more than once
          // for a service; a field still null reads as 0.
          DS->FieldByName("AMOUNT_" + u)->SetAsFloat(DS->FieldByName("AMOUNT_" + u)->AsFloat() + quantity);
          DS->FieldByName("SUMPRICE_" + u)->SetAsFloat(DS->FieldByName("SUMPRICE_" + u)->AsFloat() + cost);
          DS->Post();
        } else {
          DS->Append();
          DS->FieldByName("ID")->SetAsInteger(ItemNo);
          DS->FieldByName("ID_EMITENT")->SetAsFloat(emitent.AsInteger());
          DS->FieldByName("ID_FILIAL")->SetAsFloat(filial.AsInteger());
          DS->FieldByName("ID_POS")->SetAsFloat(pos.AsInteger());
          DS->FieldByName("POS_NAME")->SetAsString(Item->Name);
          DS->FieldByName("CLIENT_ID")->SetAsInteger(client);
          DS->FieldByName("CLIENT_FULL_NAME")->SetAsString(spBalance3->FieldByName("CLIENT_FULL_NAME")->AsString());
          DS->FieldByName("NAME_KIND")->SetAsString(kindText);
          DS->FieldByName("KIND")->SetAsInteger(kind);
          DS->FieldByName("SERVICE_NAME")->SetAsString("");
          for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) DS->FieldByName(name)->SetAsFloat(0);
          DS->FieldByName("EMITENT_NAME")->SetAsString("");
          // The zeros for service 1 go in before the real values, which overwrite them when u is
          // 1. Other services stay null until EXLRptMainBeforeBuild fills them.
          DS->FieldByName("AMOUNT_1")->SetAsFloat(0);
          DS->FieldByName("SUMPRICE_1")->SetAsFloat(0);
          DS->FieldByName("AMOUNT_" + u)->SetAsFloat(quantity);
          DS->FieldByName("SUMPRICE_" + u)->SetAsFloat(cost);
          DS->Post();
        }
        AddToSums(kind, service, quantity, cost);
      }
    }
    spBalance3->Close();
    oqActiveServices->Close();
  } catch (...) {
    // Both queries are closed on failure too, so the next run does not start with open cursors,
    // and the exception goes on to the caller.
    spBalance3->Close();
    oqActiveServices->Close();
    throw;
  }
}

void TEXLClntKind::EXLRptMainBeforeBuild(TEXLReport*) {
  // The formats are set on F before any column is inserted, so that the new columns take them
  // over. The last argument is 1 on quantity rows and 3 on cost rows.
  if (ShowSumprice) {
    SetNumberFormat("F14;F18;F21;F26;F28;F30;F33;F35;F37;F39;F41", "", 1);
    SetNumberFormat("F15;F19;F22;F27;F29;F31;F34;F36;F38;F40;F42", "", 3);
  } else {
    SetNumberFormat("F14:F34", "", 1);
  }
  const std::vector<TWorksheet*> sheets = TargetSheets();
  // The service columns beyond the first: each a copy of F's layout, at G.
  for (int k = 1; k < ServiceCount; ++k)
    for (TWorksheet* sheet : sheets) sheet->Range("G1").EntireColumn().Insert();
  // Choosing a group is enough here; whether it had turnover is looked at only in
  // RemoveUnusedGroupRows.
  const bool firm = FirmGroups->GetCount() > 0, person = PersonGroups->GetCount() > 0;
  auto wanted = [&](int Condition) {
    switch (Condition) {
      case 0: return true;
      case 1: return KindTotals && firm;
      case 2: return KindTotals && person;
      case 3: return KindTotals && firm && person;
      default: return KindTotals;
    }
  };
  for (int i = 1; i <= ServiceCount; ++i) {
    const std::string column = GetServiceColumn(i - 1);
    auto write = [&](const TTagRow& tag) {
      // A tag that is not wanted is overwritten with an empty text, otherwise the template's own
      // content would stay in the cell.
      const std::string text = wanted(tag.Condition) ? tag.Prefix + IntToStr(i) + tag.Suffix : std::string();
      for (TWorksheet* sheet : sheets) sheet->Range(column + IntToStr(tag.Row)).SetFormula(text);
    };
    if (ShowSumprice)
      for (const TTagRow& tag : CostTags) write(tag);
    else
      for (const TTagRow& tag : PlainTags) write(tag);
  }
  // With three services two columns were inserted at G, so the template's former column G is now
  // I; the merged headings and the bands run up to it.
  ColumnAfterServices = GetServiceColumn(ServiceCount);
  for (TWorksheet* sheet : sheets) {
    sheet->Range("B4:" + ColumnAfterServices + "4").Merge();
    sheet->Range("B5:" + ColumnAfterServices + "5").Merge();
  }
  const std::string& last = ColumnAfterServices;
  auto range = [&last](int From, int To) { return "A" + IntToStr(From) + ":" + last + IntToStr(To); };
  GetBandByType(xlrbtTitle, 1)->SetRange(range(1, 8));
  TEXLReportBand* outlet = GetBandByType(xlrbtGroupHeader, 1);
  TEXLReportBand* kind = GetBandByType(xlrbtGroupHeader, 2);
  outlet->SetRange(range(10, 11));
  kind->SetRange(range(13, 13));
  // With costs a client takes two rows, 14 for quantities and 15 for costs.
  GetBandByType(xlrbtMasterData, 1)->SetRange(ShowSumprice ? range(14, 15) : range(14, 14));
  kind->Footer()->SetRange(ShowSumprice ? range(18, 19) : range(19, 19));
  outlet->Footer()->SetRange(ShowSumprice ? range(20, 22) : range(21, 21));
  // Without kind totals the summary starts below their block, at row 41 or 34, which is the row of
  // the grand total of quantities.
  GetBandByType(xlrbtSummary, 1)->SetRange(ShowSumprice ? (KindTotals ? range(25, 55) : range(41, 55))
                                                        : (KindTotals ? range(25, 48) : range(34, 48)));
  // Services in which a client had no turnover are still null and become 0. Only value fields
  // change, not ID or KIND, so posting does not move the row in the index during the walk.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    bool changed = false;
    for (int i = 1; i <= ServiceCount; ++i)
      for (const std::string& name : {"AMOUNT_" + IntToStr(i), "SUMPRICE_" + IntToStr(i)})
        if (DS->FieldByName(name)->IsNull()) {
          if (!changed) DS->Edit();
          changed = true;
          DS->FieldByName(name)->SetAsFloat(0);
        }
    if (changed) DS->Post();
  }
  DS->First();
  if (!KindTotals) return;
  for (int n = 1; n <= SumCount; ++n)
    for (int i = 1; i <= ServiceCount; ++i) {
      // The names match the tags written above: sum 3 of service 2 is Amount_3_2.
      SetDictField("Amount_" + IntToStr(n) + "_" + IntToStr(i), FloatToStr(Amount(n, i)));
      if (ShowSumprice) SetDictField("SUMPRICE_" + IntToStr(n) + "_" + IntToStr(i), FloatToStr(Sumprice(n, i)));
    }
  // This comes last because the code above addresses the rows by their full template numbers, and
  // deleting rows shifts them.
  RemoveUnusedGroupRows();
}

// The group block keeps the rows of the groups chosen; without a group
// that has turnover it goes altogether.
void TEXLClntKind::RemoveUnusedGroupRows() {
  // Without costs, row 26 is the firm group, 27 the person group and 28 both together; with costs
  // each takes two rows, from 26 to 31.
  const bool firm = FirmGroups->GetCount() > 0, person = PersonGroups->GetCount() > 0;
  if (!firm && person && !GroupPRV.empty()) {
    // Each deletion moves the rows below up by one. Without costs, deleting 26 brings the person
    // row to 26 and the joint row to 27, which goes next. With costs, 26 twice removes the firm
    // pair and 28 twice the joint pair.
    for (int row : ShowSumprice ? std::vector<int>{26, 26, 28, 28} : std::vector<int>{26, 27}) DeleteRow(row);
  } else if (firm && !person && !GroupFirm.empty()) {
    // The firm rows stand first and stay; the person and joint rows move up into the same position
    // one after another.
    for (int k = 0; k < (ShowSumprice ? 4 : 2); ++k) DeleteRow(ShowSumprice ? 28 : 27);
  }
  if ((firm || person) && (!GroupFirm.empty() || !GroupPRV.empty())) return;
  // Reached when no group is chosen or none chosen had turnover. Row 26 is deleted 7 or 4 times,
  // which takes the group rows and the one row below them.
  for (int k = 0; k < (ShowSumprice ? 7 : 4); ++k) DeleteRow(26);
}

// The main service's quantities take the cost digits.
void TEXLClntKind::EXLRptMainFormatCell(TEXLReportBand*, const Variant&, TWorksheet& Sheet, int Col, int Row,
                                        int TemplateRow) {
  // Column 6 is F, the first service column, and the rows run from the first data row to the last
  // tag row of the sheet.
  if (Col != 6 || TemplateRow < 14 || TemplateRow > (ShowSumprice ? 42 : 34)) return;
  TEXLReportField* field = EXLRptMain->Dictionary().FindField("NAME_SERVICE_1");
  // The first column belongs to service 1 only if the heading carries its name, so the two names
  // are compared before the format is changed.
  if (!field || MainItemName.empty() || field->Value != MainItemName) return;
  Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
}
