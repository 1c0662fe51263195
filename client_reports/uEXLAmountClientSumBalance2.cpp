/*
 * Produces one line per client with the period's net money and, for each active service, a net
 * quantity and a sum. Prepare creates two numbered fields per service, BeforeFillFields loads the
 * matching services into FServices and sizes FTotals to them, and ProcessItemData adds up a
 * client's rows there before writing the line. ExlRepBeforeBuild then gives each service two
 * columns and adds cross totals to the right of them. The format handler notes the data rows as
 * they are written, and ExlRepAfterBuild sums the cross totals below them.
 */
#include "uEXLAmountClientSumBalance2.h"

#include "LangPack.h"
#include "SysUtils.h"

using namespace AccountServiceColumns;

namespace {

// Counts from 1: 6 is F, where the first service block begins.
std::string Col(int N) { return TEXLBaseReportDM::GetColumnName(N); }

}  // namespace

TdmEXLAmountClientSumBalance2::TdmEXLAmountClientSumBalance2(TComponent* AOwner, TOraSession* ASession,
                                                             const std::string& ASchema, TDataSet* ADataSet, int X,
                                                             int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_MAIN_MES = new TOraStoredProc(this);
  ospGET_MAIN_MES->SetName("ospGET_MAIN_MES");
  ospGET_MAIN_MES->SetStoredProcName("OWNER.PARAM_PACK.GET_MAIN_MES");
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  // ID 1 is excluded because ProcessItemData adds it up as money. The order by ID ties the field
  // suffixes to the positions in FServices.
  oqActiveServices->SetSQLText(
      "SELECT ID, MEASUREMENT, NAME FROM &shema.V_SERVICE\r\nWHERE RACTIVE = 1 AND ID > 1\r\n&ORDER &FIELD");
  oqActiveServices->MacroByName("ORDER")->SetValue("ORDER BY");
  oqActiveServices->MacroByName("FIELD")->SetValue("ID");
  ospGET_ACC_CLN_SUM_BLNS_2 = new TOraStoredProc(this);
  ospGET_ACC_CLN_SUM_BLNS_2->SetName("ospGET_ACC_CLN_SUM_BLNS_2");
  ospGET_ACC_CLN_SUM_BLNS_2->SetStoredProcName("OWNER.BALANCEPACK.GET_ACC_CLN_SUM_BLNS_2");

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  // Ranges as they stand in the template; ExlRepBeforeBuild sets them again when the number of
  // service columns is known.
  ExlRep->Bands().Add(xlrbtTitle, "A1:Z8");
  ExlRep->Bands().Add(xlrbtMasterData, "A10:Z10");
  ExlRep->Bands().Add(xlrbtSummary, "A12:Z20");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
  // Finds out which sheet rows the data band really took up, for the sums written after the build.
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant&, TWorksheet&, int, int r, int) {
    if (b && b->DisplayName() == "MasterData") {
      FirstDataRow = std::min(FirstDataRow, r);
      LastDataRow = std::max(LastDataRow, r);
    }
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
}

void TdmEXLAmountClientSumBalance2::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AccountClientSumBalance-2");
  // Row 10 as first and 9 as last describe an empty range, which the handler widens with the first
  // data cell.
  FirstDataRow = 10;
  LastDataRow = 9;
}

void TdmEXLAmountClientSumBalance2::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 6, 9, 11, 12});
}

void TdmEXLAmountClientSumBalance2::Prepare() {
  oqActiveServices->Close();
  oqActiveServices->Open();
  const std::vector<TServiceInfo> services = ReadServices(oqActiveServices, MaxServices);
  // The definitions are rebuilt because the number of services may differ from the last call. Five
  // fixed fields and two per service make 11 for three services.
  ResetFieldDefs(DS);
  AddFieldDef(DS, "NUM", ftFloat);
  AddFieldDef(DS, "ID_CLIENT", ftInteger);
  AddFieldDef(DS, "NAME_CLIENT", ftString, 200);
  AddFieldDef(DS, "INN", ftString, 30);
  AddFieldDef(DS, "FILLCUR", ftFloat);
  for (size_t n = 1; n <= services.size(); ++n)
    for (const char* prefix : {"FILL_", "SUMM_"}) AddFieldDef(DS, prefix + std::to_string(n), ftFloat);
  // Lines are ordered by client ID and not by the order in which clients are processed.
  DS->IndexDefs().Add("dsIndex", "ID_CLIENT;NAME_CLIENT");
  DS->SetIndexName("dsIndex");
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
  // The notes are set after the base Prepare, in places 1, 3, 4 and 5; place 2 is not set here.
  SetSummaryDataInfo(TranslateAplText(rrstrNote), 1);
  SetSummaryDataInfo(TranslateAplText(rrstrSymbols), 3);
  SetSummaryDataInfo(TranslateAplText(rrstr_cd_smb_NumberRecordInReport), 4);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 5);
}

void TdmEXLAmountClientSumBalance2::BeforeFillFields() {
  TEXLBaseAmountRep::BeforeFillFields();
  FServices = ReadServiceDictionary(*this, ospGET_MAIN_MES, oqActiveServices, MaxServices);
  // FTotals runs parallel to FServices, so one index serves both, and index 0 belongs to FILL_1
  // and SUMM_1.
  FTotals.assign(FServices.size(), TTotals());
}

void TdmEXLAmountClientSumBalance2::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  TOraStoredProc* p = ospGET_ACC_CLN_SUM_BLNS_2;
  // The procedure itself picks the directions, so ProcessItemData adds up whatever rows come back
  // without testing the two switches.
  p->ParamByName("P_REFILL")->SetAsInteger(ShowAdd ? 1 : 0);
  p->ParamByName("P_DISCRD")->SetAsInteger(ShowDisc ? 1 : 0);
  p->ParamByName("P_POSTPONED")->SetAsInteger(Postponed);
  p->ParamByName("P_CORRECT")->SetAsInteger(Correct);
  p->ParamByName("P_PURSE")->SetAsInteger(Purse);
  p->ParamByName("P_RETURNACC")->SetAsInteger(ReturnAcc);
}

// The client's totals as the database signs them; a total of 0 stays empty.
void TdmEXLAmountClientSumBalance2::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_ACC_CLN_SUM_BLNS_2;
  double money = 0;
  bool any = false;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // Set before the service is looked up: a client whose rows all belong to services without a
    // block still gets a line, with the amounts left empty. A client with no rows gets none.
    any = true;
    const int service = cursor->FieldByName("ID_SERVICE")->AsInteger();
    if (service == 1) {
      // Added up and not assigned, so several money rows for one client are handled too.
      money += cursor->FieldByName("AMOUNT")->AsFloat();
      continue;
    }
    const int n = FindServiceIndex(FServices, service);
    if (n < 0) continue;
    FTotals[static_cast<size_t>(n)].Quantity += cursor->FieldByName("AMOUNT")->AsFloat();
    FTotals[static_cast<size_t>(n)].Sum += cursor->FieldByName("SUMPRICE")->AsFloat();
  }
  if (!any) return;
  DS->Append();
  DS->FieldByName("NUM")->SetAsFloat(LineCounter);
  DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
  DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
  // The fourth key of the item; MakeItem has to deliver the client's value in that place.
  DS->FieldByName("INN")->SetAsString(VarToStr(Item->Keys[3]));
  auto put = [this](const std::string& name, double value) {
    // Movements of 100 and -100 net to 0, so their cell stays empty just as if nothing had
    // happened.
    if (value != 0) DS->FieldByName(name)->SetAsFloat(value);
  };
  put("FILLCUR", money);
  for (size_t n = 0; n < FTotals.size(); ++n) {
    put("FILL_" + std::to_string(n + 1), FTotals[n].Quantity);
    put("SUMM_" + std::to_string(n + 1), FTotals[n].Sum);
    // Cleared as soon as it is written, otherwise the next client's line would include this
    // client's amounts. The early return above needs no clearing, as no row was added.
    FTotals[n] = TTotals();
  }
  DS->Post();
  ++LineCounter;
}

// The caption of this item becomes NAME_CLIENT in the line, so UseNameForReport takes effect here.
std::unique_ptr<TDBItem> TdmEXLAmountClientSumBalance2::MakeItem(TDataSet*, TDataSet* ADataSet) {
  return ClientItem(*this, ADataSet, UseNameForReport);
}

// --- the build --------------------------------------------------------------------------------------------

void TdmEXLAmountClientSumBalance2::InsertSumServiceBlock(TWorksheet& Sheet) {
  for (int i = 0; i < 2; ++i) Sheet.Range("H:H").EntireColumn().Insert(xlShiftToRight);
  Edge(Sheet.Range("H8:H12"), xlEdgeRight, xlThin);
  Sheet.Range("F6:I6").Merge();
  Sheet.Range("H7:I7").Merge();
  Edge(Sheet.Range("F6:I6"), xlEdgeBottom, xlMedium);
  Edge(Sheet.Range("H7:I12"), xlEdgeRight, xlMedium);
  Edge(Sheet.Range("H7:I7"), xlEdgeBottom, xlThin);
}

void TdmEXLAmountClientSumBalance2::WriteSumServiceBlock(TWorksheet& Sheet, int N) {
  const std::string k = std::to_string(N);
  // Block 2 gets columns 8 and 9, H and I. This holds for the finished layout, so the insertions
  // must come first.
  const std::string c1 = Col(2 * N + 4), c2 = Col(2 * N + 5);
  auto cell = [&](const std::string& c, int row) { return Sheet.Range(c + std::to_string(row)); };
  cell(c1, 7).SetValue(TXLValue("#NAME_SERVICE_" + k));
  cell(c1, 8).SetValue(TXLValue(TranslateAplText(rrstrTotal) + " " +
                                AnsiLowerCase(TranslateAplText(rrstr_ReplenishedShort)) + ", #SM_" + k));
  cell(c1, 10).SetValue(TXLValue("#DS.fill_" + k));
  // Both columns of a block are fields of DS, so tags in row 12 can total them; no cell sums are
  // needed for them after the build.
  cell(c1, 12).SetValue(TXLValue("#SUM(DS.fill_" + k + ")"));
  cell(c2, 8).SetValue(TXLValue(TranslateAplText(rrstrSum) + ", #MM"));
  cell(c2, 10).SetValue(TXLValue("#DS.Summ_" + k));
  cell(c2, 12).SetValue(TXLValue("#sum(DS.Summ_" + k + ")"));
  SetNumberFormat(c1 + "10;" + c1 + "12", "", 1);
  SetNumberFormat(c2 + "10;" + c2 + "12", "", 3);
}

void TdmEXLAmountClientSumBalance2::WriteSumTotalFormulas(TWorksheet& Sheet) {
  const int n = static_cast<int>(FServices.size());
  std::string sum = "=", quantity = "=";
  for (int i = 1; i <= n; ++i) {
    // For two services the sum is =G10+I10+0 and the quantity is =+F10++H10+0. The final 0 closes
    // the trailing plus sign and gives =0 without services.
    sum += Col(2 * i + 5) + "10+";
    quantity += "+" + Col(2 * i + 4) + "10+";
  }
  // The quantity stands left of the sum: with two services they are in K and L.
  Sheet.Range(Col(2 * n + 8) + "10").SetFormula(sum + "0");
  Sheet.Range(Col(2 * n + 7) + "10").SetFormula(quantity + "0");
}

void TdmEXLAmountClientSumBalance2::ExlRepBeforeBuild() {
  SetNumberFormat("H10;H12;J10;J12", "", 3);
  SetNumberFormat("I10;I12", "", 1);
  const int n = static_cast<int>(FServices.size());
  // One insertion fewer than there are services, as the first block uses columns the template
  // already has.
  for (TWorksheet* sheet : TargetSheets())
    for (int i = 1; i < n; ++i) InsertSumServiceBlock(*sheet);
  for (TWorksheet* sheet : TargetSheets()) {
    for (int i = 1; i <= n; ++i) WriteSumServiceBlock(*sheet, i);
    WriteSumTotalFormulas(*sheet);
  }
  // Two services put the right edge at column 13, M, and the three bands are stretched to it
  // before the build reads them.
  const std::string edge = Col(2 * n + 9);
  SetBandRange("Title", "A1:" + edge + "8");
  SetBandRange("MasterData", "A10:" + edge + "10");
  SetBandRange("Summary", "A12:" + edge + "22");
  Number(DS);
}

void TdmEXLAmountClientSumBalance2::ExlRepAfterBuild(TWorksheet& Sheet) {
  // True when the data band wrote no rows, so there is nothing to sum.
  if (LastDataRow < FirstDataRow) return;
  const int n = static_cast<int>(FServices.size());
  const std::string row = std::to_string(LastDataRow + 1);
  // The two cross totals are formulas and not fields of DS, so they are summed by cell range. With
  // data in rows 10 to 14 and two services, K15 gets =SUM(K10:K14).
  for (int c : {2 * n + 7, 2 * n + 8}) {
    const std::string x = Col(c);
    Sheet.Range(x + row)
        .SetFormula("=SUM(" + x + std::to_string(FirstDataRow) + ":" + x + std::to_string(LastDataRow) + ")");
  }
}
