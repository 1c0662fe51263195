/*
 * Reads a card balance for each client and active service and turns the figures around:
 * ProcessItemData runs the procedure once per service, then writes one DS2 row per figure type
 * with a column per service. The same records are added to FServiceTotals, which supplies the
 * summary cells through exlrptMainGetFieldValue. AfterCreate must have opened V_Service and built
 * DS2 from it, because the field names, dictionary names and template formulas carry the service
 * ids. Before the build the single service column of the template is multiplied to match.
 */
#include "EXLComCardBalanceReport.h"

#include <cstdio>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int FigureTypes = 4;

// Captions of the figure types 1 to 4.
std::string TypeCaption(int Type) {
  // Indexed by type directly; index 0 is a null pointer, so Type must be 1 to 4.
  static const TResString* const Captions[] = {nullptr, &rrstr_BlncBegin, &rrstr_ChooseFromCard,
                                               &rrstr_Replenishments, &rrstrOutBlnc};
  return TranslateAplText(*Captions[Type]);
}

std::string ServField(const std::string& ServiceID) { return "Serv" + ServiceID; }
std::string SumTypeField(int Type, const std::string& ServiceID) {
  return "SumType" + IntToStr(Type) + "Serv" + ServiceID;
}

}  // namespace

TEXLComCardBalanceReportDM::TEXLComCardBalanceReportDM(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientCardBalance = new TOraStoredProc(this);
  ospGetClientCardBalance->SetName("ospGetClientCardBalance");
  ospGetClientCardBalance->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_CARD_BALANCE");

  V_Service = new TOraQuery(this);
  V_Service->SetName("V_Service");
  V_Service->SetSQLText("SELECT ID, MEASUREMENT, NAME\r\nFROM &shema.V_SERVICE\r\nWHERE ractive > 0\r\n&ORDER &FIELD");
  V_Service->MacroByName("ORDER")->SetValue("ORDER BY");
  V_Service->MacroByName("FIELD")->SetValue("ID");

  // The design-time fields of DS; nothing writes them, the report is built from DS2.
  AddField(DS, "Type", ftInteger);
  AddField(DS, "TypeName", ftString, 50);
  for (int n = 1; n <= 10; ++n) AddField(DS, "Service" + IntToStr(n), ftFloat);

  DS2 = new TClientDataSet(this);
  DS2->SetName("DS2");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M7");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:M9", 1).KeyField = "ID";
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:M11");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:M27");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnGetFieldValue = [this](TEXLReport*, const std::string& n, Variant& v) {
    return exlrptMainGetFieldValue(n, v);
  };
}

void TEXLComCardBalanceReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS2);
  exlrptMain->SetTemplSheet("ComCardBalance");

  TEXLReportDictionary& dictionary = exlrptMain->Dictionary();
  dictionary.Add("ClientTitle");
  for (int t = 1; t <= FigureTypes; ++t) dictionary.Add("TypeName" + IntToStr(t), TypeCaption(t));

  // DS2 is described anew because its columns depend on the services found; the definitions must
  // be complete before CreateDataSet below.
  FServiceTotals.clear();
  DS2->Close();
  DS2->FieldDefs().Clear();
  DS2->FieldDefs().Add("ID", ftInteger);
  DS2->FieldDefs().Add("Name", ftString, 255);
  DS2->FieldDefs().Add("Type", ftInteger);
  DS2->FieldDefs().Add("TypeName", ftString, 255);

  // The query text names the schema through a macro, which has to hold its value before the first
  // Open.
  V_Service->MacroByName("shema")->SetValue(Schema);
  if (!V_Service->Active()) {
    V_Service->SetSession(Session);
    V_Service->Open();
  }
  for (V_Service->First(); !V_Service->Eof(); V_Service->Next()) {
    const std::string id = V_Service->FieldByName("ID")->AsString();
    DS2->FieldDefs().Add(ServField(id), ftFloat);
    dictionary.Add("ServiceTitle" + id, V_Service->FieldByName("NAME")->AsString());
    for (int t = 1; t <= FigureTypes; ++t) dictionary.Add(SumTypeField(t, id));
  }

  // With five services the bands run to column 5 + 3 = 8, which is H, while the service columns
  // themselves are C to G.
  const std::string last = GetColumnName(V_Service->RecordCount() + 3);
  SetBandRange("Title", "A1:" + last + "7");
  SetBandRange("GroupHeader1", "A9:" + last + "10");
  SetBandRange("MasterData", "A11:" + last + "11");
  SetBandRange("Summary", "A13:" + last + "27");
  DS2->CreateDataSet();
}

void TEXLComCardBalanceReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

// The procedure runs once per service in ProcessItemData: the engine
// neither opens nor executes it.
void TEXLComCardBalanceReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  OpenModes = TOpenModes{};
}

void TEXLComCardBalanceReportDM::AddToTotals(const TServiceBalanceRec& Rec) {
  // The first record of a service is copied whole as its total, later ones are added figure by
  // figure, so the list holds one entry per service.
  for (TServiceBalanceRec& total : FServiceTotals)
    if (total.ServiceID == Rec.ServiceID) {
      for (int t = 1; t <= FigureTypes; ++t) total.Sums[t] += Rec.Sums[t];
      return;
    }
  FServiceTotals.push_back(Rec);
}

long double TEXLComCardBalanceReportDM::TotalOf(int ServiceID, int Type) const {
  // A service no client was counted for gives 0, which also lets the build hide its column.
  for (const TServiceBalanceRec& total : FServiceTotals)
    if (total.ServiceID == ServiceID) return total.Sums[Type];
  return 0;
}

void TEXLComCardBalanceReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  if (!V_Service->Active()) V_Service->Open();
  std::vector<TServiceBalanceRec> client;
  for (V_Service->First(); !V_Service->Eof(); V_Service->Next()) {
    TServiceBalanceRec rec;
    rec.ServiceID = V_Service->FieldByName("ID")->AsInteger();
    // Only the service changes between runs; the period, client kind and client were put in by
    // SetItemParams.
    ospGetClientCardBalance->ParamByName("PSERVICE")->SetAsFloat(rec.ServiceID);
    ospGetClientCardBalance->Prepare();
    ospGetClientCardBalance->ExecProc();
    auto out = [&](const char* Name) -> long double { return ospGetClientCardBalance->ParamByName(Name)->AsFloat(); };
    rec.Sums[1] = out("IN_BALANCE");
    rec.Sums[2] = out("SERVED_C");
    rec.Sums[3] = out("POSPONED") + out("POS_CREDIT");
    // Replenishments are two outputs added: 40 in POSPONED and 10 in POS_CREDIT give 50.
    rec.Sums[4] = out("OUT_BALANCE");
    client.push_back(rec);
    AddToTotals(rec);
  }
  // Four rows per client are posted with the services across, so figures collected by service are
  // read here by type.
  for (int t = 1; t <= FigureTypes; ++t) {
    DS2->Append();
    DS2->FieldByName("ID")->SetValue(Item->Keys[0]);
    DS2->FieldByName("Name")->SetValue(Item->Keys[1]);
    DS2->FieldByName("Type")->SetAsInteger(t);
    DS2->FieldByName("TypeName")->SetAsString(TypeCaption(t));
    for (const TServiceBalanceRec& rec : client)
      DS2->FieldByName(ServField(IntToStr(rec.ServiceID)))->SetAsFloat(double(rec.Sums[t]));
    DS2->Post();
  }
}

void TEXLComCardBalanceReportDM::DataModuleDestroy() {
  TEXLBaseComReportDM::DataModuleDestroy();
  FServiceTotals.clear();
}

// The totals of the summary are numbers in the sheet, not their texts.
bool TEXLComCardBalanceReportDM::exlrptMainGetFieldValue(const std::string& Name, Variant& Value) {
  int type = 0, service = 0;
  // SumType3Serv12 gives type 3 and service 12. A name that does not yield two numbers, or yields
  // a type outside 1 to 4, is declined with false.
  if (std::sscanf(Name.c_str(), "SumType%dServ%d", &type, &service) != 2 || type < 1 || type > FigureTypes)
    return false;
  Value = double(TotalOf(service, type));
  return true;
}

// --- the build ---------------------------------------------------------------------------------------

// One column per active service from C on: the services are walked from
// the last, each written into C, then pushed right by a column inserted at
// C (the first service keeps C). A service whose totals are all zero has
// its column hidden.
void TEXLComCardBalanceReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  TEXLReportDictionary& dictionary = exlrptMain->Dictionary();
  dictionary.FieldByName("ClientTitle").Value =
      ClientKind == 0 ? rrstrClient.Text() : ClientKind == 1 ? rrstrFirm.Text() : std::string();

  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& output = exlrptMain->Sheet();
  if (!V_Service->Active()) V_Service->Open();
  SetNumberFormat("C11", "", 1);
  SetNumberFormat("C14", "C17", 1);
  if (V_Service->IsEmpty()) return;
  // With services 1, 2 and 3, service 3 is written to C and moved to D, then 2 is written to C and
  // moved, which pushes 3 to E, and 1 stays in C. The loop ends on the first record, so the set
  // must not be empty, as checked above.
  for (V_Service->Last();; V_Service->Prior()) {
    const std::string id = V_Service->FieldByName("ID")->AsString();
    templ.Range("C7").SetFormula("#ServiceTitle" + id);
    templ.Range("C11").SetFormula("#DS2." + ServField(id));
    for (int t = 1; t <= FigureTypes; ++t)
      templ.Range("C" + IntToStr(13 + t)).SetFormula("#" + SumTypeField(t, id));

    const bool first = V_Service->RecNo() <= 1;
    std::string column = "C";
    if (!first) {
      templ.Range("C:C").EntireColumn().Insert(xlShiftToRight);
      output.Range("C:C").EntireColumn().Insert(xlShiftToRight);
      // The widths are copied from D before a zero total can set D to 0, so the next service
      // starts with a visible column.
      output.Range("C:C").SetColumnWidth(templ.Range("D:D").ColumnWidth());
      templ.Range("C:C").SetColumnWidth(templ.Range("D:D").ColumnWidth());
      templ.Range("D7:D17").Copy(templ.Range("C7:C17"));
      column = "D";
    }

    long double absolute = 0;
    for (int t = 1; t <= FigureTypes; ++t) {
      const long double total = TotalOf(StrToInt(id), t);
      dictionary.FieldByName(SumTypeField(t, id)).Value = FloatToStr(double(total));
      // Absolute values are summed so that 100 and -100 do not cancel out and hide a service that
      // has figures.
      absolute += total < 0 ? -total : total;
    }
    if (absolute == 0) {
      templ.Range(column + ":" + column).SetColumnWidth(0);
      output.Range(column + ":" + column).SetColumnWidth(0);
    }
    SetNumberFormat("C11", "", 1);
    SetNumberFormat("C14", "C17", 1);
    if (first) break;
  }
  // C now holds the first service, the one with the lowest id; it gets cost digits, while the
  // columns moved right keep the amount digits set during the walk.
  SetNumberFormat("C11", "", 3);
  SetNumberFormat("C14", "C17", 3);

  // The title rows 4 and 5 are merged again from B to the last service column: five services give
  // 5 + 2 = 7, which is G.
  const std::string last = GetColumnName(V_Service->RecordCount() + 2);
  templ.Range("B4:" + last + "5").UnMerge();
  for (const char* row : {"4", "5"}) templ.Range(std::string("B") + row + ":" + last + row).Merge(false);
}
