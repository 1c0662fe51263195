/*
 * Gathers two balances per client and active service into DS, then reshapes the report template so
 * that each service gets its own column. Prepare opens oqActiveServices and defines the DS fields;
 * SetItemParams and ProcessItemData then handle one client at a time, taking the amounts from
 * GetClientBalance. Before the build, exlrptMainBeforeBuild widens the sheets and the bands and
 * points the new cells at those fields. The stages meet through field names that end in the
 * service's ID and through the order of oqActiveServices, which they rescan, so that query must
 * stay open from Prepare to the build.
 */
#include "EXLComCardPurseRemains.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The template already holds this column, so only the second and later services need inserted
// ones.
constexpr int FirstServiceColumn = 6;  // F

}  // namespace

TEXLComCardPurseRemainsDM::TEXLComCardPurseRemainsDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  oqActiveServices->SetSQLText("SELECT t.ID, t.NAME\r\nFROM   &shema.v_service t\r\nWHERE  t.RACTIVE = 1");
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  oqServices->SetSQLText("SELECT SRV.NAME\r\nFROM   &shema.V_SERVICE SRV\r\nWHERE  SRV.ID = :id\r\nand    SRV.RACTIVE = 1");
  ospGetLastDateTrn = new TOraStoredProc(this);
  ospGetLastDateTrn->SetName("ospGetLastDateTrn");
  ospGetLastDateTrn->SetStoredProcName("OWNER.BALANCEPACK.get_last_date_trn");
  ospGetClientBalance = new TOraStoredProc(this);
  ospGetClientBalance->SetName("ospGetClientBalance");
  ospGetClientBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
  ospGetClientsBalances = new TOraStoredProc(this);
  ospGetClientsBalances->SetName("ospGetClientsBalances");
  ospGetClientsBalances->SetStoredProcName("OWNER.BALANCEPACK.BALANCES_OF_CLIENTS");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // These ranges are starting values: exlrptMainBeforeBuild keeps their rows but moves the right
  // edge once the number of services is known.
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:H12");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:H23");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLComCardPurseRemainsDM::AfterCreate() {
  // The work query is a stored procedure whose answer is read from its RESULT parameter, so it is
  // executed rather than opened as a cursor.
  OpenModes = TOpenModes{omExecute};
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ComCardPurseRemains");
  ServiceIDs.Clear();
  ClientNo = 1;
  ServiceCount = 1;
  // The entry is created here once, and Prepare only assigns its value.
  exlrptMain->Dictionary().Add("DateOf");
}

void TEXLComCardPurseRemainsDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12, 13});
}

void TEXLComCardPurseRemainsDM::PrepareData() {
  SummarySet.set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComCardPurseRemainsDM::Prepare() {
  exlrptMain->Dictionary().FieldByName("DateOf").Value = FormatDateTime("dd.mm.yyyy hh:nn:ss", RemainsDate);
  oqActiveServices->Close();
  oqActiveServices->Open();
  ServiceCount = static_cast<unsigned char>(oqActiveServices->RecordCount());

  DS->Close();
  // Fields already present under these names make way for the ID and NAME definitions added below.
  for (const char* name : {"id", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  DS->FieldDefs().Clear();
  DS->FieldDefs().Add("NUM", ftFloat);
  DS->FieldDefs().Add("ID", ftFloat);
  DS->FieldDefs().Add("NAME", ftString, 100);
  DS->FieldDefs().Add("DATEOF", ftDateTime);
  // Service 7, for example, gives SERVICE_7, ID_SERVICE_7, PURSE_7 and CARDS_7. ProcessItemData
  // and the template formulas build the same names, so a changed prefix must change there too.
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next()) {
    const std::string id = oqActiveServices->FieldByName("ID")->AsString();
    DS->FieldDefs().Add("SERVICE_" + id, ftString, 10);
    DS->FieldDefs().Add("ID_SERVICE_" + id, ftInteger);
    DS->FieldDefs().Add("PURSE_" + id, ftFloat);
    DS->FieldDefs().Add("CARDS_" + id, ftFloat);
  }
  // Cached balances are keyed by service and kind only, not by date or client list, so they must
  // go before another run with a different RemainsDate or selection.
  FRangeWorth.reset();
  FBalances.clear();
  TEXLBaseComReportDM::Prepare();
}

void TEXLComCardPurseRemainsDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  ospGetLastDateTrn->ParamByName("P_ID_CLIENT")->SetValue(Item->GetID());
  ospGetLastDateTrn->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  ospGetLastDateTrn->ParamByName("P_DATE")->SetAsDateTime(RemainsDate);
}

// Sets the procedure's parameters, then gets its outputs either from the cached range query or
// from a direct call. Both ways end in P_AMOUNT_ON_END of ospGetClientBalance, which is why the
// last line needs no distinction.
double TEXLComCardPurseRemainsDM::GetClientBalance(const Variant& ClientID, const Variant& ServiceID,
                                                   int BalanceType) {
  ospGetClientBalance->Close();
  ospGetClientBalance->ParamByName("P_CLIENT_ID")->SetAsInteger(ClientID.AsInteger());
  ospGetClientBalance->ParamByName("P_WHO")->SetAsFloat(ClientKind);
  // Both ends of the period are the same moment, so the closing amount is the balance at
  // RemainsDate.
  ospGetClientBalance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(RemainsDate);
  ospGetClientBalance->ParamByName("P_END_DATE")->SetAsDateTime(RemainsDate);
  ospGetClientBalance->ParamByName("P_SERVICE_ID")->SetValue(ServiceID);
  ospGetClientBalance->ParamByName("P_BALANCE_TYPE")->SetAsFloat(BalanceType);
  ospGetClientBalance->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
  ospGetClientBalance->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
  if (!FRangeWorth) FRangeWorth = TClientRangeRows::Worth(GetItemList(), ospGetLastDateTrn->Session());
  if (*FRangeWorth) {
    // An existing entry is kept, so service 7 uses two entries in a run, {7, 1} and {7, 2},
    // however many clients ask.
    TClientOutputs& balances =
        FBalances.try_emplace({ServiceID.AsInteger(), BalanceType}, "CLIENT_ID").first->second;
    // Opening happens at the first request for this service and kind, and must follow the
    // parameter assignments above because it is given ospGetClientBalance.
    if (!balances.Opened()) balances.Open(ospGetClientsBalances, ospGetClientBalance, GetItemList());
    balances.Call(ospGetClientBalance, ClientID.AsInteger());
  } else {
    ospGetClientBalance->ExecProc();
  }
  return ospGetClientBalance->ParamByName("P_AMOUNT_ON_END")->AsFloat();
}

void TEXLComCardPurseRemainsDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  const Variant lastDate = ospGetLastDateTrn->ParamByName("RESULT")->Value();
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next()) {
    // The first service appends the client's row and the later ones find it again, as does a
    // client that comes up twice. Without active services the loop body never runs and the client
    // gets no row.
    if (!DS->Locate("ID", Item->Keys[0], TLocateOptions{})) {
      DS->Append();
      DS->FieldByName("NUM")->SetAsInteger(ClientNo);
      DS->FieldByName("ID")->SetValue(Item->Keys[0]);
      DS->FieldByName("NAME")->SetValue(Item->Keys[1]);
      // A client without a last transaction date keeps DATEOF null.
      if (!VarIsNull(lastDate)) DS->FieldByName("DATEOF")->SetValue(lastDate);
      DS->Post();
    }
    const Variant service = oqActiveServices->FieldByName("ID")->Value();
    const std::string id = oqActiveServices->FieldByName("ID")->AsString();
    // Whether the row was found or just posted, it is the current record here.
    DS->Edit();
    DS->FieldByName("SERVICE_" + id)->SetAsString(oqActiveServices->FieldByName("NAME")->AsString());
    DS->FieldByName("ID_SERVICE_" + id)->SetValue(service);
    DS->FieldByName("PURSE_" + id)->SetAsFloat(GetClientBalance(Item->Keys[0], service, 1));
    DS->FieldByName("CARDS_" + id)->SetAsFloat(GetClientBalance(Item->Keys[0], service, 2));
    DS->Post();
  }
  ++ClientNo;
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComCardPurseRemainsDM::exlrptMainBeforeBuild(TEXLReport*) {
  exlrptMain->Options.Exclude(xroConfirmReplace);
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next()) {
    const std::string id = oqActiveServices->FieldByName("ID")->AsString();
    for (DS->First(); !DS->Eof(); DS->Next())
      if (DS->FieldByName("PURSE_" + id)->IsNull()) {
        // ProcessItemData writes both amounts together, so a null PURSE_ field is enough to set
        // the pair to 0.
        DS->Edit();
        DS->FieldByName("PURSE_" + id)->SetAsFloat(0);
        DS->FieldByName("CARDS_" + id)->SetAsFloat(0);
        DS->Post();
      }
    // The position in this list becomes the column offset from F: the third ID has index 2 and
    // lands in column 8, H.
    ServiceIDs.Add(id);
  }
  DS->First();

  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& output = exlrptMain->Sheet();
  // Three services give G:H, two new columns beside the existing F. With one service the range
  // would come out as G:F, so the insertion must be skipped.
  if (ServiceCount > 1) {
    const std::string columns = "G:" + GetColumnName(ServiceCount + FirstServiceColumn - 1);
    templ.Range(columns).EntireColumn().Insert(xlShiftToRight);
    // Template and output sheet are widened alike, so that a column letter means the same service
    // on both.
    output.Range(columns).EntireColumn().Insert(xlShiftToRight);
  }
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next()) {
    const std::string id = oqActiveServices->FieldByName("ID")->AsString();
    const int p = ServiceIDs.IndexOf(id);
    if (p < 0) continue;
    const std::string column = GetColumnName(p + FirstServiceColumn);
    SetUpServiceColumn(templ, column, id);
    SetUpServiceColumn(output, column, id);
  }
  // The services end at column ServiceCount + 5, and the bands reach six columns further: three
  // services fill F:H and the bands end at column 14, N.
  LastColumn = GetColumnName(ServiceCount + 11);
  SetBandRange("Title", "A1:" + LastColumn + "8");
  SetBandRange("MasterData", "A11:" + LastColumn + "12");
  SetBandRange("Summary", "A14:" + LastColumn + "23");
}

// Fills one service's cells: heading, the two detail rows, their sums and row 17. Texts starting
// with # are expressions for the report engine over the DS fields, not Excel formulas.
void TEXLComCardPurseRemainsDM::SetUpServiceColumn(TWorksheet& Sheet, const std::string& Column,
                                                   const std::string& ServiceID) {
  oqServices->Close();
  oqServices->ParamByName("id")->SetAsString(ServiceID);
  oqServices->Open();
  auto cell = [&](int Row) { return Sheet.Range(Column + IntToStr(Row)); };
  cell(8).SetValue(TXLValue(oqServices->FieldByName("NAME")->AsString()));
  oqServices->Close();
  cell(11).SetFormula("#DS.Purse_" + ServiceID);
  cell(12).SetFormula("#DS.Cards_" + ServiceID);
  cell(15).SetFormula("#sum(DS.Purse_" + ServiceID + ")");
  cell(16).SetFormula("#SUM(DS.Cards_" + ServiceID + ")");
  const int col = GetColumnNumber(Column);
  // Row 17 takes its left neighbour's formula in R1C1 form, so relative references move along with
  // the column. F keeps the template's own formula, and columns must be set up from left to right,
  // since H copies what G has just received.
  if (col > FirstServiceColumn)
    cell(17).SetFormulaR1C1(Sheet.Range(GetColumnName(col - 1) + "17").FormulaR1C1());

  struct TEdges {
    int Row;
    int Top, Bottom, Right;  // weights; 0 keeps the sheet's default
  };
  // The heading is boxed on its own, while rows 15 to 17 share one frame: its top comes from row
  // 15 and its bottom from row 17.
  for (const TEdges& e : {TEdges{8, xlMedium, xlMedium, xlMedium}, TEdges{11, 0, 0, 0}, TEdges{12, 0, 0, 0},
                          TEdges{15, xlMedium, 0, xlMedium}, TEdges{16, 0, 0, xlMedium},
                          TEdges{17, 0, xlMedium, xlMedium}}) {
    DrawEdge(cell(e.Row), xlEdgeLeft, xlThin);
    DrawEdge(cell(e.Row), xlEdgeTop, e.Top);
    DrawEdge(cell(e.Row), xlEdgeBottom, e.Bottom);
    DrawEdge(cell(e.Row), xlEdgeRight, e.Right);
  }
  // The number only selects the format: service 1 is shown as a cost, the others as amounts.
  const int kind = ServiceID == "1" ? 3 : 1;
  const std::string format = kind == 3 ? GetCostFormat() : GetAmountFormat();
  for (int row : {11, 12, 15, 16, 17}) cell(row).SetNumberFormat(format);
}
