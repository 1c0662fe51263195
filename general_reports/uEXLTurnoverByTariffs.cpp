/*
 * Builds a spreadsheet from two in-memory data sets: DS gets one record for each tariff kind,
 * tariff and service, summed over the clients, and DSTotal sums those records per service type.
 * SetItemParams passes the chosen tariff kinds to the procedure, and ProcessItemData then folds
 * the client's rows into DS. Before each build exlrptMainBeforeBuild sorts DS and, when totals are
 * wanted, refills DSTotal and links it as the detail of DS. While cells are written
 * exlrptMainFormatCell collects rows to drop, and DoAfterBuild deletes them once the sheet is
 * complete.
 */
#include "uEXLTurnoverByTariffs.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The running number of the DS records.
int RowCounter = -1;

constexpr int TerminalTariffs = 4;
constexpr int ColB = 2, ColE = 5, ColG = 7;
// Template row of the tariff-name heading, the first row of the band A10:F11 set up in the
// constructor; the two must change together.
constexpr int TariffNameRow = 10;

// Makes text fit for a quoted literal in a filter expression by writing each apostrophe twice: a'b
// becomes a''b. Without this an apostrophe in a tariff name would end the literal early.
std::string Doubled(const std::string& Text) {
  std::string result;
  for (char c : Text) {
    result += c;
    if (c == '\'') result += c;
  }
  return result;
}

}  // namespace

TEXLTurnoverByTariffs::TEXLTurnoverByTariffs(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospTurnoverByTariffs = new TOraStoredProc(this);
  ospTurnoverByTariffs->SetName("ospTurnoverByTariffs");
  ospTurnoverByTariffs->SetStoredProcName("OWNER.BALANCEPACK.GET_TURNOVER_BY_TARIFFS");
  ospGetServiceType = new TOraStoredProc(this);
  ospGetServiceType->SetName("ospGetServiceType");
  ospGetServiceType->SetStoredProcName("OWNER.BALANCEPACK.GET_SERVICE_TYPE");

  AddField(DS, "TariffTypeID", ftInteger);
  AddField(DS, "TariffType", ftString, 255);
  AddField(DS, "TariffName", ftString, 255);
  AddField(DS, "ServiceTypeID", ftInteger);
  AddField(DS, "ServiceType", ftString, 255);
  AddField(DS, "ServiceID", ftInteger);
  AddField(DS, "Service", ftString, 20);
  AddField(DS, "Amount", ftFloat);

  DSTotal = new TClientDataSet(this);
  DSTotal->SetName("DSTotal");
  AddField(DSTotal, "TariffTypeID", ftInteger);
  AddField(DSTotal, "TariffType", ftString, 255);
  AddField(DSTotal, "TariffName", ftString, 255);
  AddField(DSTotal, "ServiceTypeID", ftInteger);
  AddField(DSTotal, "ServiceType", ftString, 255);
  AddField(DSTotal, "AmountTotal", ftFloat);
  AddField(DSTotal, "DSID", ftInteger);
  dsDS = new TDataSource(this);
  dsDS->SetName("dsDS");
  dsDS->SetDataSet(DS);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F8");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:F9", 1).KeyField = "TariffType";
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:F11", 2).KeyField = "TariffName";
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:G13");
  exlrptMain->Bands().Add(xlrbtDetailHeader, "A14:F15").DataSet = DSTotal;
  exlrptMain->Bands().Add(xlrbtDetailData, "A17:F17").DataSet = DSTotal;
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLTurnoverByTariffs::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("TurnoverByTariffs");
  DSTotal->CreateDataSet();
  // ProcessItemData raises the counter before using it, so the first record gets number 0.
  RowCounter = -1;
}

void TEXLTurnoverByTariffs::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{10, 11, 12});
}

void TEXLTurnoverByTariffs::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  OpenModes = TOpenModes{omExecute};
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("PCLIENT_TARIFFS")->SetAsInteger(FClientTariffs ? 1 : 0);
  query->ParamByName("PCLIENT_PRICE_TARIFFS")->SetAsInteger(FClientPriceTariffs ? 1 : 0);
  query->ParamByName("PCOMPENSATION_TARIFFS")->SetAsInteger(FCompensationTariffs ? 1 : 0);
  query->ParamByName("PTERMINAL_TARIFFS")->SetAsInteger(FTerminalTariffs ? 1 : 0);
}

void TEXLTurnoverByTariffs::GetServiceType(const Variant& ServiceID, int& TypeID, std::string& TypeName) {
  ospGetServiceType->ParamByName("PID_SERVICE")->SetValue(ServiceID);
  ospGetServiceType->ExecProc();
  TypeID = ospGetServiceType->ParamByName("PSERVICE_TYPE_ID")->AsInteger();
  TypeName = ospGetServiceType->ParamByName("RESULT")->AsString();
}

// The procedure is executed by the engine; its rows are read here. All
// clients share the records of one tariff kind, tariff and service.
void TEXLTurnoverByTariffs::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  if (!cursor->Active()) cursor->Open();
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const Variant kind = cursor->FieldByName("include_tariff")->Value(), tariff = cursor->FieldByName("tariff_name")->Value(),
                  service = cursor->FieldByName("service")->Value();
    // The three values identify a record across clients: if one client has 10.5 and the next 4.5
    // for the same key, the record ends at 15.
    if (DS->Locate("TariffType;TariffName;Service", VarArrayOf({kind, tariff, service}))) {
      DS->Edit();
      DS->FieldByName("Amount")->SetAsFloat(DS->FieldByName("Amount")->AsFloat() +
                                            cursor->FieldByName("amount")->AsFloat());
      DS->Post();
      continue;
    }
    ++RowCounter;
    int typeID = 0;
    std::string typeName;
    // Only a new key needs the service type, so the extra database call is made once per DS
    // record, not once per cursor row.
    GetServiceType(cursor->FieldByName("id_service")->Value(), typeID, typeName);
    DS->AppendRecord({RowCounter, Item->Keys[1], cursor->FieldByName("include_tariff_id")->AsInteger(), kind, tariff,
                      typeID, typeName, cursor->FieldByName("id_service")->AsInteger(), service,
                      cursor->FieldByName("amount")->AsFloat()});
  }
  cursor->Close();
}

// Every total of the current record's tariff points at that record.
void TEXLTurnoverByTariffs::SetFieldInFilter() {
  // Only DSID changes below, and the filter does not use it, so an edited record stays in the
  // filtered set and the walk reaches each total of the tariff.
  DSTotal->SetFilter("TariffType = '" + Doubled(DS->FieldByName("TariffType")->AsString()) +
                     "' AND TariffName = '" + Doubled(DS->FieldByName("TariffName")->AsString()) + "'");
  DSTotal->SetFiltered(true);
  for (DSTotal->First(); !DSTotal->Eof(); DSTotal->Next()) {
    DSTotal->Edit();
    DSTotal->FieldByName("DSID")->SetAsString(DS->FieldByName("ID")->AsString());
    DSTotal->Post();
  }
  DSTotal->SetFiltered(false);
  DSTotal->SetFilter("");
}

void TEXLTurnoverByTariffs::exlrptMainBeforeBuild(TEXLReport*) {
  FRowsToDelete.clear();
  SetNumberFormat("E17", "", 3);
  // The group bands break on the tariff kind and name, so records of one group must stand
  // together; within a tariff they go by service type and service.
  DS->SetIndexFieldNames("TariffTypeID;TariffName;ServiceTypeID;ServiceID");
  // Each build totals afresh: a second build (shown, then saved) must not
  // add the amounts again.
  DSTotal->SetMasterSource(nullptr);
  // DSTotalIndex contains DSID, which SetFieldInFilter rewrites while it walks the records; with
  // that index still active from an earlier build, records could move during the walk.
  DSTotal->SetIndexFieldNames("");
  DSTotal->EmptyDataSet();
  if (!FTotals) {
    for (const char* band : {"DetailHeader", "DetailData"})
      if (FindBand(band)) DeleteBand(band);
    return;
  }
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const Variant kind = DS->FieldByName("TariffTypeID")->Value(), tariff = DS->FieldByName("TariffName")->Value(),
                  type = DS->FieldByName("ServiceTypeID")->Value();
    if (DSTotal->Locate("TariffTypeID;TariffName;ServiceTypeID", VarArrayOf({kind, tariff, type}))) {
      DSTotal->Edit();
      DSTotal->FieldByName("AmountTotal")->SetAsFloat(DSTotal->FieldByName("AmountTotal")->AsFloat() +
                                                      DS->FieldByName("Amount")->AsFloat());
      DSTotal->Post();
    } else {
      DSTotal->AppendRecord({kind, DS->FieldByName("TariffType")->Value(), tariff, type,
                             DS->FieldByName("ServiceType")->Value(), DS->FieldByName("Amount")->AsFloat(), -1});
    }
    // Runs for every DS record, so the last one in sort order wins: with records 4 and 7 in one
    // tariff, its totals point first at 4 and finally at 7. The totals therefore print once, under
    // the tariff's last row.
    SetFieldInFilter();
  }
  DS->First();
  // The index definition survives a build, so a second build must not add it again.
  if (DSTotal->IndexDefs().IndexOf("DSTotalIndex") < 0)
    DSTotal->IndexDefs().Add("DSTotalIndex", "TariffTypeID;TariffName;DSID;ServiceTypeID");
  DSTotal->SetIndexName("DSTotalIndex");
  DSTotal->SetMasterSource(dsDS);
  // Pairs with the first three index fields, ID against DSID; the fourth, ServiceTypeID, only
  // orders the totals under their master row.
  DSTotal->SetMasterFields("TariffTypeID;TariffName;ID");
}

void TEXLTurnoverByTariffs::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                 int Col, int Row, int TemplateRow) {
  // The terminal tariffs show no tariff-name line: the first row of each
  // of their tariff headings goes (after the build, so that the rows the
  // build is still to write stay in place).
  if (TemplateRow == TariffNameRow && Col == ColB && DS->FieldByName("TariffTypeID")->AsInteger() == TerminalTariffs)
    FRowsToDelete.insert(Row);
  if (Band->BandType() == xlrbtMasterData && Col == ColG)
    FormatOutputCell(Sheet, Row, ColE, VarToStr(Value) == "1" ? 3 : 1);
}

void TEXLTurnoverByTariffs::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Cleared only now because exlrptMainFormatCell reads column G during the build to choose the
  // format of column E.
  Sheet.Range("G:G").ClearContents();
  // Deleted from the bottom up, since removing a row shifts those below it: for rows 12 and 20,
  // deleting 12 first would move 20 to 19.
  for (auto row = FRowsToDelete.rbegin(); row != FRowsToDelete.rend(); ++row)
    Sheet.Range("A" + IntToStr(*row)).EntireRow().Delete();
}
