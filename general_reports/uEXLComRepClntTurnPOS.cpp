/*
 * Builds a client turnover sheet whose width depends on how many services are active. Prepare
 * loads the services and gives the data set four numeric fields per service, ProcessItemData sums
 * each client's cursor rows into one record, and the before-build handler widens the sheet by one
 * column block per service. FServices links these steps: field names, dictionary names and block
 * positions all derive from it, so it must not change between Prepare and the build. FCalcKind
 * decides which clients stay and whether a block has four columns or two.
 */
#include "uEXLComRepClntTurnPOS.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int FirstBlockCol = 7;  // G

}  // namespace

TEXLComRepClntTurnPOS::TEXLComRepClntTurnPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_POS_CLIENT_BALANCE = new TOraStoredProc(this);
  ospGET_POS_CLIENT_BALANCE->SetName("ospGET_POS_CLIENT_BALANCE");
  ospGET_POS_CLIENT_BALANCE->SetStoredProcName("OWNER.COMMON_REPORTS_PACK.GET_POS_CLIENT_BALANCE");
  ospGET_POS_CLIENT_BALANCE->SetUnidirectional(true);
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  // The order by ID becomes the left to right order of the service blocks.
  oqActiveServices->SetSQLText("SELECT t.ID,\r\n       t.NAME\r\nFROM   &shema.v_service t\r\nWHERE  t.RACTIVE = 1\r\n"
                               "ORDER BY ID");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // These ranges describe the template with a single service block; the before-build handler sets
  // them again once the real width is known.
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J9");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:J11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:J27");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLComRepClntTurnPOS::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComCLNT3");
}

void TEXLComRepClntTurnPOS::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 9, 10, 11, 12, 13, 15, 22});
}

void TEXLComRepClntTurnPOS::PrepareData() {
  SummarySet.set(0);
  TEXLBaseComReportDM::PrepareData();
}

// Lays out the data set for the current services before the inherited Prepare runs. The service
// list is read again on each call, so a changed set of services gives a changed set of fields.
void TEXLComRepClntTurnPOS::Prepare() {
  SetDictField("Calc", FCalcKind == 1   ? TranslateAplText(rrstrDirect)
                       : FCalcKind == 2 ? TranslateAplText(rrstrConverting)
                                        : std::string());
  oqActiveServices->Close();
  oqActiveServices->Open();
  FServices.clear();
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next())
    FServices.emplace_back(oqActiveServices->FieldByName("ID")->AsString(),
                           oqActiveServices->FieldByName("NAME")->AsString());
  oqActiveServices->Close();
  // The structure can change only while the data set is closed. The fixed ID and Name fields give
  // way to CLIENT_ID and CLIENT_FULL_NAME; FindField lets a repeated call pass when they are
  // already gone.
  DS->Close();
  for (const char* name : {"ID", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  DS->FieldDefs().Clear();
  DS->FieldDefs().Add("CLIENT_ID", ftInteger);
  DS->FieldDefs().Add("CLIENT_FULL_NAME", ftString, 400);
  // Service 5 gets AMOUNT_5, SUMPRICE_5, AMOUNT_L5 and SUMPRICE_L5, plus the dictionary entry
  // NAME_SERVICE_5 that its block heading refers to.
  for (const auto& [s, name] : FServices) {
    for (const char* field : {"AMOUNT_", "SUMPRICE_", "AMOUNT_L", "SUMPRICE_L"}) DS->FieldDefs().Add(field + s, ftFloat);
    SetDictField("NAME_SERVICE_" + s, name);
  }
  DS->SetIndexFieldNames("CLIENT_FULL_NAME");
  TEXLBaseComReportDM::Prepare();
}

// Folds the rows of one client, which come per service, into a single record. A client without
// rows gets no record at all.
void TEXLComRepClntTurnPOS::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  if (cursor->Eof()) return;
  const int client = int(Item->GetID());
  DS->AppendRecord({client, Item->Keys[1]});
  bool data = false;
  for (; !cursor->Eof(); cursor->Next()) {
    // The record is looked up by key before each edit, so the sum does not depend on where the
    // sorted data set stands.
    if (!DS->Locate("CLIENT_ID", client)) continue;
    const std::string i = cursor->FieldByName("ID_SERVICE")->AsString();
    DS->Edit();
    for (auto [target, source] : {std::pair{"AMOUNT_", "AMOUNT"}, std::pair{"SUMPRICE_", "SUMPRICE"},
                                  std::pair{"AMOUNT_L", "AMOUNT_L"}, std::pair{"SUMPRICE_L", "SUMPRICE_L"}}) {
      // Adds instead of assigning, since a service may come in several rows: 10 and then 5 leave
      // 15. Fields exist for the services read by Prepare, so ID_SERVICE has to be one of them.
      TField* field = DS->FieldByName(target + i);
      field->SetAsFloat(field->AsFloat() + cursor->FieldByName(source)->AsFloat());
    }
    DS->Post();
    auto nonZero = [cursor](const char* a, const char* b) {
      return cursor->FieldByName(a)->AsFloat() != 0 || cursor->FieldByName(b)->AsFloat() != 0;
    };
    // With both kinds any row keeps the client. With one kind a row counts when its quantity or
    // cost of that kind is not zero; the figures of the other kind do not help.
    data = data || FCalcKind == 0 || (FCalcKind == 1 && nonZero("AMOUNT_L", "SUMPRICE_L")) ||
           (FCalcKind == 2 && nonZero("AMOUNT", "SUMPRICE"));
  }
  // The record was needed for summing, so a client with nothing to show in the chosen kind is
  // taken out afterwards.
  if ((FCalcKind == 1 || FCalcKind == 2) && !data && DS->Locate("CLIENT_ID", client)) DS->Delete();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComRepClntTurnPOS::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("G14;I14", "", 1);
  SetNumberFormat("H14;J14", "", 3);
  if (FCalcKind != 0) {
    DeleteColumn("I");
    DeleteColumn("I");
  }
  exlrptMain->Options.Exclude(xroConfirmReplace);
  // A service without rows for a client leaves its fields Null; they become 0 here. Testing the
  // quantity is enough, because ProcessItemData fills quantity and cost together. The sort key is
  // not touched, so the walk keeps its order.
  for (const auto& [s, name] : FServices)
    for (DS->First(); !DS->Eof(); DS->Next())
      for (const char* kind : {"L", "_"}) {
        const std::string amount = std::string(kind) == "L" ? "AMOUNT_L" + s : "AMOUNT_" + s;
        const std::string sum = std::string(kind) == "L" ? "SUMPRICE_L" + s : "SUMPRICE_" + s;
        if (!DS->FieldByName(amount)->IsNull()) continue;
        DS->Edit();
        DS->FieldByName(amount)->SetAsFloat(0);
        DS->FieldByName(sum)->SetAsFloat(0);
        DS->Post();
      }
  DS->First();
  const int width = FCalcKind == 0 ? 4 : 2;
  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& output = exlrptMain->Sheet();
  const int count = int(FServices.size());
  if (count > 1) {
    // The template already holds one block, so count - 1 copies of its width are inserted: G:J for
    // both kinds, G:H for one. Template and output sheet get the same insertions to keep their
    // columns matching.
    const std::string block = "G:" + GetColumnName(FirstBlockCol + width - 1);
    for (int n = 1; n < count; ++n) {
      templ.Range(block).EntireColumn().Insert(xlShiftToRight);
      output.Range(block).EntireColumn().Insert(xlShiftToRight);
    }
  }
  int last = FirstBlockCol;
  for (int i = 0; i < count; ++i) {
    last = i * width + FirstBlockCol;
    WriteServiceBlock(templ, FServices[size_t(i)].first, last);
    WriteServiceBlock(output, FServices[size_t(i)].first, last);
  }
  // Comes after the blocks are written, because their positions count from G with F still present.
  DeleteColumn("F");
  last -= 1;  // the spare column F went
  // Three services with both kinds: the last block starts at 2 * 4 + 7 = 15, at 14 once F is gone,
  // and ends at 14 + 3 = 17, column Q.
  const std::string lastCol = GetColumnName(FCalcKind == 0 ? last + 3 : last + 1);
  SetBandRange("Title", "A1:" + lastCol + "9");
  SetBandRange("MasterData", "A11:" + lastCol + "11");
  SetBandRange("Summary", "A14:" + lastCol + "27");
  MergeTitleRows(templ, lastCol);
  MergeTitleRows(output, lastCol);
}

void TEXLComRepClntTurnPOS::MergeTitleRows(TWorksheet& Sheet, const std::string& LastCol) {
  const char* texts[] = {"#Title", "#Calc", "#DateCaption"};
  for (int row = 3; row <= 5; ++row) {
    Sheet.Range("A" + IntToStr(row) + ":" + LastCol + IntToStr(row)).Merge();
    Sheet.Range("A" + IntToStr(row)).SetValue(TXLValue(std::string(texts[row - 3])));
  }
}

// Writes the headings, data formulas, totals and formats of one service into the block starting at
// Col. Offsets 0 and 1 hold quantity and cost of the first kind, offsets 2 and 3 those of the
// second when both are shown.
void TEXLComRepClntTurnPOS::WriteServiceBlock(TWorksheet& Sheet, const std::string& ServiceID, int Col) {
  auto cell = [&](int offset, int row) { return Sheet.Range(GetColumnName(Col + offset) + IntToStr(row)); };
  auto area = [&](int from, int to, int row1, int row2) {
    return Sheet.Range(GetColumnName(Col + from) + IntToStr(row1) + ":" + GetColumnName(Col + to) + IntToStr(row2));
  };
  const bool both = FCalcKind == 0;
  cell(0, 7).SetValue(TXLValue("#NAME_SERVICE_" + ServiceID));
  if (both) {
    area(0, 3, 7, 7).Merge();
    cell(0, 8).SetValue(TXLValue(std::string("#resDirect")));
    area(0, 1, 8, 8).Merge();
    cell(2, 8).SetValue(TXLValue(std::string("#resConverting")));
    area(2, 3, 8, 8).Merge();
  } else {
    // With one kind there is no subheading, so the service name takes rows 7 and 8.
    area(0, 1, 7, 8).Merge();
  }
  for (int block = 0; block < (both ? 2 : 1); ++block) {
    cell(2 * block, 9).SetValue(TXLValue(std::string("#resCount")));
    cell(2 * block + 1, 9).SetValue(TXLValue(std::string("#resCost")));
  }
  // Direct first; one kind alone takes the first pair.
  const std::string first = FCalcKind == 2 ? "_" : "_L";
  auto amountField = [&](const std::string& kind) {
    return kind == "_L" ? "AMOUNT_L" + ServiceID : "AMOUNT_" + ServiceID;
  };
  auto sumField = [&](const std::string& kind) {
    return kind == "_L" ? "SUMPRICE_L" + ServiceID : "SUMPRICE_" + ServiceID;
  };
  std::vector<std::string> kinds{first};
  if (both) kinds.push_back("_");
  for (size_t k = 0; k < kinds.size(); ++k) {
    const int a = int(2 * k);
    // Row 11 is the data row and row 14 the summary row. The field names must match those made in
    // Prepare: service 5, direct, gives #DS.AMOUNT_L5 and #SUM(DS.AMOUNT_L5).
    cell(a, 11).SetFormula("#DS." + amountField(kinds[k]));
    cell(a + 1, 11).SetFormula("#DS." + sumField(kinds[k]));
    cell(a, 14).SetFormula("#SUM(DS." + amountField(kinds[k]) + ")");
    cell(a + 1, 14).SetFormula("#SUM(DS." + sumField(kinds[k]) + ")");
    // The service with ID 1 shows its quantity in the cost format; the others use the amount
    // format.
    const std::string amountFormat = ServiceID == "1" ? GetCostFormat() : GetAmountFormat();
    for (int row : {11, 14}) {
      cell(a, row).SetNumberFormat(amountFormat);
      cell(a + 1, row).SetNumberFormat(GetCostFormat());
    }
  }
}
