/*
 * Spreads the servicings of an outlet over a fixed number of service columns, the last of which
 * gathers the services that do not fit. For each item CountItem gets its rows either from a query
 * of its own or from one range query opened for the run, assigns the columns anew and appends wide
 * records to DS. Totals per service name collect in DS_2 and reach the summary through dictionary
 * entries set before the build. While cells are formatted, rows of unused service lines are noted,
 * and DoAfterBuild hides them at the end.
 */
#include "EXLPOSEmitServiceRep.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Decimal.h"
#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The sheet's rows: the detail, the service footer, the service lines of
// the outlet footer and of the summary.
constexpr int DataRow = 15, ServiceFooterRow = 17;
constexpr int ItemLinesFirst = 22, ItemLinesLast = 38, SummaryLinesFirst = 40, SummaryLinesLast = 54;
constexpr int ColA = 1, ColF = 6, ColG = 7;

// The amounts array in CountItem, the sums in FoldOtherServices and the numbered fields of DS use
// this same order, so an index 0 to 3 means the same total in each of them.
constexpr const char* TotalFields[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"};

// A total as the summary shows it: "+" before a positive value.
std::string SignedText(double Value, int Digits) {
  // The sign is chosen after rounding: 0.001 with two digits gives "0", not "+0", and 7 gives
  // "+7". A small negative value can round to a negative zero, which compares equal to 0 and is
  // replaced by a plain one.
  const double rounded = RoundHalfAway(Value, Digits);
  return (rounded > 0 ? "+" : "") + FloatToStr(rounded == 0 ? 0.0 : rounded);
}

bool IsServiceLine(int TemplateRow) {
  // Both ranges include their ends; row 39 between them opens the summary and is not a service
  // line.
  return (TemplateRow >= ItemLinesFirst && TemplateRow <= ItemLinesLast) ||
         (TemplateRow >= SummaryLinesFirst && TemplateRow <= SummaryLinesLast);
}

}  // namespace

TEXLPOSEmitService::TEXLPOSEmitService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_POS_TRN_3 = new TOraStoredProc(this);
  ospGET_POS_TRN_3->SetName("ospGET_POS_TRN_3");
  ospGET_POS_TRN_3->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_TRN_3");
  ospGET_POS_SERVICE = new TOraStoredProc(this);
  ospGET_POS_SERVICE->SetName("ospGET_POS_SERVICE");
  ospGET_POS_SERVICE->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_SERVICE");
  ospGET_POS_TRN_3_RANGE = new TOraStoredProc(this);
  ospGET_POS_TRN_3_RANGE->SetName("ospGET_POS_TRN_3_RANGE");
  ospGET_POS_TRN_3_RANGE->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_TRN_3_RANGE");

  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftFloat);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "ID_EMITENT_CLIENT", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "ID_SERVICE", ftString, 255);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "CARDGRAFNUM", ftString, 20);
  AddField(DS, "OPERATION", ftString, 20);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "PRICE", "DISCONT", "SUMPRICE"})
    AddField(DS, name, ftFloat);
  // The numbered fields come in blocks: first the names SERVICE_1 and on, then one complete block
  // for each total. CountItem appends its values in exactly this order after the 18 fixed ones.
  for (int n = 1; n <= ColumnCount; ++n) AddField(DS, "SERVICE_" + IntToStr(n), ftString, 255);
  for (const char* name : TotalFields)
    for (int n = 1; n <= ColumnCount; ++n) AddField(DS, std::string(name) + "_" + IntToStr(n), ftFloat);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftString, 255);
  AddField(DS_2, "SERVICE", ftString, 255);
  for (const char* name : TotalFields) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M7");
  // The outlet footer holds the item's service lines 22 to 36, the summary
  // the report's lines 40 to 54.
  AddGroup(1, "A9:M9", "POS_NAME", "A21:M38");
  AddGroup(2, "A11:M11", "ID_EMITENT_CLIENT", "A19:M20");
  AddGroup(3, "A13:M13", "SERVICE_NAME", "A17:M18");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:M15");
  exlrptMain->Bands().Add(xlrbtSummary, "A39:M68");
  for (const char* name : {"CaptionItog", "CaptionPOS"}) exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
  // Until an item is counted the columns are free and carry no name.
  ServiceColumns.fill({FreeColumnID, ""});
}

void TEXLPOSEmitService::AfterCreate() {
  DS_2->CreateDataSet();
  // ID_SERVICE is a text field here, so the index sorts as text, "10" ahead of "2". This order
  // decides which records FoldOtherServices leaves single and how the summary lines follow each
  // other.
  DS_2->SetIndexFieldNames("ID_SERVICE");
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("POSEmitService");
  SetDictField("CaptionItog", "");
  SetDictField("CaptionPOS", "");
  for (int n = 1; n <= ColumnCount; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
}

void TEXLPOSEmitService::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11});
}

TOraStoredProc* TEXLPOSEmitService::GetspProc() { return ospGET_POS_TRN_3; }

void TEXLPOSEmitService::PrepareData() {
  // Drops the range query of an earlier run before the base class starts. If the flag stayed set,
  // CountItem would go on taking rows that were fetched with the earlier parameters.
  ospGET_POS_TRN_3_RANGE->Close();
  FRangeOpened = false;
  TEXLBasePOSZKRepDM::PrepareData();
}

void TEXLPOSEmitService::LoadServiceColumns(const Variant& Emitent, const Variant& Filial, const Variant& Pos,
                                            const Variant& Begin, const Variant& End) {
  TOraStoredProc* proc = ospGET_POS_SERVICE;
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetValue(Emitent);
  proc->ParamByName("PID_FILIAL")->SetValue(Filial);
  proc->ParamByName("PID_POS")->SetValue(Pos);
  proc->ParamByName("IS_GROUP")->SetAsFloat(ByGroup ? 1 : 0);
  proc->ParamByName("PDATEOFSTART")->SetValue(Begin);
  proc->ParamByName("PDATEOFEND")->SetValue(End);
  proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsFloat(UseIBSTrn ? 1 : 0);
  proc->Open();
  std::vector<TService> services;
  // Reading stops at ColumnCount services. More are not needed: a service in the last place merely
  // shows that a column for the others is required.
  for (proc->First(); !proc->Eof() && services.size() < size_t(ColumnCount); proc->Next())
    services.push_back({proc->FieldByName("ID_SERVICE")->AsString(), proc->FieldByName("NAME_SERVICE")->AsString()});
  proc->Close();
  SetServiceColumns(services);
}

void TEXLPOSEmitService::SetServiceColumns(const std::vector<TService>& Services) {
  ServiceColumns.fill({FreeColumnID, ""});
  for (size_t column = 0; column < Services.size() && column < size_t(ColumnCount); ++column) {
    // The last column never names a single service. With 15 columns, 14 services get one each;
    // with 15 or more, the first 14 do and the last column stands for the rest.
    if (column == ColumnCount - 1) {
      ServiceColumns[column] = {OthersColumnID, TranslateAplText(rrstrOthers)};
      break;
    }
    ServiceColumns[column] = Services[column];
  }
}

void TEXLPOSEmitService::OpenRange(TOraStoredProc* PerOutlet) {
  OpenOutletRange(ospGET_POS_TRN_3_RANGE, PerOutlet);
  // Set after the query has opened, so an error in opening leaves the flag false.
  FRangeOpened = true;
}

bool TEXLPOSEmitService::IsOtherService(const std::string& ServiceID) const {
  // The last column is left out of the comparison, because it holds the collective entry and not
  // the ID of a service.
  for (int n = 0; n < ColumnCount - 1; ++n)
    if (ServiceColumns[size_t(n)].ID == ServiceID) return false;
  return true;
}

void TEXLPOSEmitService::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = ospGET_POS_TRN_3;
  const int k0 = Item->Keys[0].AsInteger(), k1 = Item->Keys[1].AsInteger(), k2 = Item->Keys[2].AsInteger();
  // The item's rows: those of the range query shown for the outlet, or the
  // per-outlet query's, closed when the item is counted.
  TDataSet* rows = proc;
  proc->Close();
  try {
    proc->ParamByName("PID_EMITENT")->SetAsFloat(k0);
    proc->ParamByName("PID_FILIAL")->SetAsFloat(k1);
    proc->ParamByName("PID_POS")->SetAsFloat(k2);
    proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsFloat(UseIBSTrn ? 1 : 0);
    // Asked again for each item until the range query is opened; from then on the remaining items
    // of the run are served from it.
    if (!FRangeOpened && OutletRangeWorth(proc->Session())) OpenRange(proc);
    if (FRangeOpened) {
      rows = ospGET_POS_TRN_3_RANGE;
      // Narrows the rows already fetched to those with the item's first and third key, so no
      // further query is run for this outlet.
      ospGET_POS_TRN_3_RANGE->SetRange({k0, k2}, {k0, k2});
      // The services of the outlet's rows by their numbers, as the server
      // lists them for the outlet.
      std::vector<std::pair<double, TService>> served;
      for (rows->First(); !rows->Eof(); rows->Next()) {
        TField* id = rows->FieldByName("ID_SERVICE");
        // Keeps the first row met for each service number, so a service takes one column however
        // many rows it has.
        if (std::none_of(served.begin(), served.end(), [&](const auto& s) { return s.first == id->AsFloat(); }))
          served.push_back({id->AsFloat(), {id->AsString(), rows->FieldByName("NAME_SERVICE")->AsString()}});
      }
      // Sorted as numbers, 2 ahead of 10, which makes the column order independent of the order of
      // the rows.
      std::stable_sort(served.begin(), served.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<TService> services;
      for (const auto& [number, service] : served) services.push_back(service);
      SetServiceColumns(services);
    } else {
      proc->Open();
      // The dates come from the parameters of the per-outlet query, which must therefore be set
      // before an item is counted; this method does not set them.
      LoadServiceColumns(k0, k1, k2, proc->ParamByName("PDATEOFSTART")->Value(),
                         proc->ParamByName("PDATEOFEND")->Value());
    }
    if (rows->IsEmpty()) {
      proc->Close();
      return;
    }
    // Reached only with rows present, so outlets without servicings use up no number.
    ++ItemNo;
    auto f = [rows](const char* name) { return rows->FieldByName(name); };
    // A column's text, once set, names the column for the item's later rows.
    std::array<std::string, ColumnCount> texts;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      const std::string service = f("ID_SERVICE")->AsString();
      const std::string name = f("NAME_SERVICE")->AsString();
      // The -1 does not survive the next steps: a service is either found in one of the columns
      // before the last or is sent to the last one by IsOtherService.
      int column = -1;
      for (int n = 0; n < ColumnCount - 1; ++n)
        if (ServiceColumns[size_t(n)].ID == service) {
          texts[size_t(n)] = name;
          column = n;
        }
      if (IsOtherService(service)) {
        texts[ColumnCount - 1] = TranslateAplText(rrstrOthers);
        column = ColumnCount - 1;
      }
      const double amounts[] = {f("AMOUNT")->AsFloat(), f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(),
                                f("SUMPRICE")->AsFloat()};
      std::vector<Variant> record{ItemNo,
                                  k0,
                                  k1,
                                  k2,
                                  Item->Name,
                                  f("ID_EMITENT_CLIENT")->Value(),
                                  f("NAME_EMITENT_CLIENT")->AsString(),
                                  service,
                                  name,
                                  f("DATEOF")->Value(),
                                  f("CARDGRAFNUM")->AsString(),
                                  f("OPERATION")->AsString(),
                                  amounts[0],
                                  f("BEFORE_PRICE")->AsFloat(),
                                  amounts[1],
                                  f("PRICE")->AsFloat(),
                                  amounts[2],
                                  amounts[3]};
      // The texts grow from row to row. If the first row has service A and the second B, the first
      // record names A alone and the second both, so the item's last record carries the names of
      // all columns it used.
      for (const std::string& text : texts) record.emplace_back(text);
      // Within each block the value stands in the row's own column and the others get 0. A
      // quantity of 30 in the third column gives AMOUNT_3 = 30 and zeros elsewhere in that block,
      // so adding up a column gives the total of its service.
      for (double value : amounts)
        for (int n = 0; n < ColumnCount; ++n) record.emplace_back(n == column ? value : 0.0);
      DS->AppendRecord(record);

      // The totals by service are kept by the service's name.
      if (DS_2->Locate("SERVICE", Variant(name))) {
        // Services with the same name share one record, which keeps the ID it was created with.
        DS_2->Edit();
        for (size_t i = 0; i < 4; ++i) {
          TField* field = DS_2->FieldByName(TotalFields[i]);
          field->SetAsFloat(field->AsFloat() + amounts[i]);
        }
        DS_2->Post();
      } else {
        DS_2->AppendRecord({service, name, amounts[0], amounts[1], amounts[2], amounts[3]});
      }
      // The ID is text here; one that is not a number turns into 0 and cannot be taken for service
      // 1.
      if (MainItemName.empty() && StrToIntDef(service, 0) == 1) MainItemName = name;
    }
    // Closes the per-outlet query alone. The range query stays open for the items that follow.
    proc->Close();
  } catch (...) {
    proc->Close();
    throw;
  }
}

// Records after the 14th are summed into one record of the others, kept
// when their quantity is not 0.
void TEXLPOSEmitService::FoldOtherServices() {
  double others[4] = {0, 0, 0, 0};
  DS_2->First();
  // Steps over the records that stay single; with fewer than that the end is reached and nothing
  // is folded.
  for (int n = 0; n < ColumnCount - 1 && !DS_2->Eof(); ++n) DS_2->Next();
  while (!DS_2->Eof()) {
    for (size_t i = 0; i < 4; ++i) others[i] += DS_2->FieldByName(TotalFields[i])->AsFloat();
    // Deleting moves the set on to the following record, so the loop needs no Next; an added one
    // would skip records. With 17 records, those from the 15th to the 17th with quantities 2, 3
    // and 4 become one of 9.
    DS_2->Delete();
  }
  if (others[0] != 0)
    DS_2->AppendRecord({"99", TranslateAplText(rrstrOthers), others[0], others[1], others[2], others[3]});
}

void TEXLPOSEmitService::exlrptMainBeforeBuild(TEXLReport*) {
  // The row numbers belong to one finished sheet, so those of an earlier build must not carry
  // over.
  FRowsToHide.clear();
  SetNumberFormat("G15", "G54", 1);
  SetNumberFormat("H15", "", 2);
  SetNumberFormat("I15", "L56", 3);
  // Stands after the format for I15 to L56 because J15 lies in that area and needs a different
  // one.
  SetNumberFormat("J15", "", 2);
  // Must precede the filling of the dictionary: afterwards there is at most one record for each
  // numbered entry.
  FoldOtherServices();
  SetDictField("CaptionItog", TranslateAplText(rstrSumOfService) + ":");
  SetDictField("CaptionPOS", TranslateAplText(rrstrTotalIncServices) + ":");
  int n = 1;
  for (DS_2->First(); !DS_2->Eof() && n <= ColumnCount; DS_2->Next(), ++n) {
    SetDictField("SERVICE_" + IntToStr(n), DS_2->FieldByName("SERVICE")->AsString());
    // Quantities are rounded to three digits, the money totals to two.
    for (const char* name : TotalFields)
      SetDictField(std::string(name) + "_" + IntToStr(n),
                   SignedText(DS_2->FieldByName(name)->AsFloat(), std::string(name) == "AMOUNT" ? 3 : 2));
  }
}

void TEXLPOSEmitService::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col,
                                              int Row, int TemplateRow) {
  const std::string text = VarToStr(Value);
  if (Col == ColA && (TemplateRow == DataRow || TemplateRow == ServiceFooterRow) && text == "1") {
    Sheet.Cells(Row, ColG).SetNumberFormat(GetCostFormat());
  } else if (Col == ColF && IsServiceLine(TemplateRow)) {
    // The main service's quantity is money; a line without a service is hidden.
    if (!MainItemName.empty() && text == MainItemName) Sheet.Cells(Row, ColG).SetNumberFormat(GetCostFormat());
    // Row is the place in the finished sheet, not in the template. It is noted here and the row is
    // hidden after the build.
    if (text.empty()) FRowsToHide.push_back(Row);
  }
}

void TEXLPOSEmitService::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column A is needed for the comparison with "1" while cells are formatted and is emptied when
  // that is done.
  Sheet.Range("A:A").ClearContents();
  // Height 0 hides a row without moving the ones below, so the remaining numbers in the list still
  // point to the right rows; deleting rows would shift them.
  for (int row : FRowsToHide) Sheet.Range("A" + IntToStr(row)).EntireRow().SetRowHeight(0);
}
