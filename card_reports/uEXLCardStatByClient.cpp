/*
 * Builds a report whose number of purse columns depends on the data. CountItem collects the rows
 * of each card in FRows with their purse numbers and names; Prepare then works out which purses
 * occur, adds fields for them to DS and writes the records. Before the build the sheets get one
 * column per purse and the bands are stretched to match. UsedPurses ties these steps together: its
 * order sets the order of fields, values and columns, so Prepare must have run before the build.
 */
#include "uEXLCardStatByClient.h"

#include <algorithm>
#include <set>

#include "LangPack.h"
#include "XLTypes.h"

namespace {

constexpr int ColD = 4;
// The template's fixed columns: A to F before the purse column G, seven
// after it (H to N).
constexpr int PurseColumnNumber = 7;
constexpr int ColumnsAfterPurse = 7;

}  // namespace

TdmEXLCardStatByClient::TdmEXLCardStatByClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // TStatRow::Values follows this order after the card's number and Keys[1]; the purse fields are
  // added behind these in Prepare.
  AddField(DS, "CLIENT_ID", ftFloat);
  AddField(DS, "CLIENT_NAME", ftString, 100);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "ID_STATE", ftInteger);
  AddField(DS, "STATE", ftString, 46);
  AddField(DS, "EMPLOYEE", ftString, 40);
  ospCardStatByClient = NewCardProc("ospCardStatByClient", "CARD_BALANCE_PACK.GET_STAT_CARD_CLIENT");
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  oqServices->SetSQLText("SELECT NAME FROM &shema.V_SERVICE WHERE ID = :id");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N6");
  // Groups are nested, clients (level 2) within a card (level 1), each with its own footer row.
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A8:N8", 1);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A16:N16", 1));
  TEXLReportBand& client = exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:N10", 2);
  client.KeyField = "CLIENT_ID";
  client.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A14:N14", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:N12");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:N23");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
}

void TdmEXLCardStatByClient::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("StatClientCard");
}

void TdmEXLCardStatByClient::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 12});
}

// Empty parts are skipped, so "3, 12,,7" gives 3, 12 and 7 and an empty text gives no numbers.
// Order and duplicates are kept.
std::vector<int> TdmEXLCardStatByClient::SplitPurses(const std::string& Purses) {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= Purses.size()) {
    // Without a further comma find returns npos, which min cuts to the length; start then passes
    // the end and the loop stops.
    const size_t comma = std::min(Purses.find(',', start), Purses.size());
    const std::string part = Trim(Purses.substr(start, comma - start));
    if (!part.empty()) {
      const int n = StrToIntDef(part, -1);
      // Turning the number back into text catches what a plain conversion lets through: "03" would
      // read as 3 but is refused, as are signs and numbers too large for an int.
      if (n < 0 || IntToStr(n) != part)
        throw Exception("TdmEXLCardStatByClient: номер кошелька \"" + part + "\" не является целым числом");
      numbers.push_back(n);
    }
    start = comma + 1;
  }
  return numbers;
}

// K counts from 0, so 0 gives G and 2 gives I. Larger values reach the fixed columns to the right
// of the purses.
std::string TdmEXLCardStatByClient::GetPurseColumn(int K) { return GetColumnName(K + PurseColumnNumber); }

// The rows are kept until every card is read: the data set then gets one
// field pair per purse number met, so no purse number can fall outside it.
void TdmEXLCardStatByClient::Prepare() {
  FRows.clear();
  UsedPurses.clear();
  DS->Close();
  // The purse fields of the previous run are detached before new ones are added, or a purse met in
  // both runs would have its field name twice.
  for (TField* field : FPurseFields) field->SetDataSet(nullptr);  // a run before left its own
  FPurseFields.clear();
  DS->FieldDefs().Clear();
  // The inherited Prepare leads to CountItem for the cards, which fills FRows; that is why FRows
  // is emptied before it and read after it.
  TEXLBaseCardReportDM::Prepare();
  // The set drops duplicates and sorts, so rows with purses {7, 3} and {3} give the columns 3, 7.
  std::set<int> used;
  for (const TStatRow& row : FRows)
    for (const auto& purse : row.Purses) used.insert(purse.first);
  UsedPurses.assign(used.begin(), used.end());
  // Fields can be added only while the data set is closed.
  DS->Close();
  for (int n : UsedPurses) {
    FPurseFields.push_back(AddField(DS, "PURSE_" + IntToStr(n), ftString, 40));
    FPurseFields.push_back(AddField(DS, "ID_PURSE_" + IntToStr(n), ftInteger));
  }
  // The definitions are dropped so that the data set is created from its fields, the new purse
  // pairs included.
  DS->FieldDefs().Clear();
  DS->CreateDataSet();
  for (const TStatRow& row : FRows) {
    std::vector<Variant> values = row.Values;
    for (int n : UsedPurses) {
      // Every record gets a pair for each used purse, in field order. With purses 3 and 7 in use,
      // a row that has only 7 gets null, null, the name of 7 and 7.
      const auto purse = std::find_if(row.Purses.begin(), row.Purses.end(), [n](const auto& p) { return p.first == n; });
      values.push_back(purse == row.Purses.end() ? Variant::Null() : Variant(purse->second));
      values.push_back(purse == row.Purses.end() ? Variant::Null() : Variant(n));
    }
    DS->AppendRecord(values);
  }
  FRows.clear();
  DS->First();
  SetDictField("SummaryDataInfo1", TranslateAplText(rrstrSymbols) + ":");
  SetDictField("SummaryDataInfo2", TranslateAplText(rrstr_smb_Client));
}

void TdmEXLCardStatByClient::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUM");
  p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    TStatRow row;
    // Client 0 stands for no client: the name stays empty, while the 0 still serves as key of the
    // client group.
    const double client = p->FieldByName("CLIENT_ID")->AsFloat();
    row.Values = {GraphicNumberCell(Item->Keys[0].AsString()),
                  Item->Keys[1],
                  Variant(client),
                  Variant(client == 0 ? std::string()
                                      : "[" + p->FieldByName("CLIENT_ID")->AsString() + "] " +
                                            p->FieldByName("CLIENT_NAME")->AsString()),
                  p->FieldByName("DATEOF")->Value(),
                  Variant(p->FieldByName("ID_STATE")->AsInteger()),
                  p->FieldByName("STATE")->Value(),
                  p->FieldByName("EMPLOYEE")->Value()};
    for (int n : SplitPurses(p->FieldByName("PURSES")->AsString())) {
      // Opening a query that is already open would keep the previous service's row, so it is
      // closed before each new id.
      oqServices->Close();
      oqServices->ParamByName("id")->SetAsInteger(n);
      oqServices->Open();
      // A number without a service is kept with an empty name, so it still gets a column of its
      // own.
      row.Purses.emplace_back(n, oqServices->IsEmpty() ? std::string() : oqServices->FieldByName("NAME")->AsString());
    }
    FRows.push_back(std::move(row));
  }
  oqServices->Close();
}

// Heading is the position of the column and Purse the number in the field name: with purses 3 and
// 7 the headings carry 1 and 2, the cells PURSE_3 and PURSE_7.
void TdmEXLCardStatByClient::FormatPurseColumn(TWorksheet& Sheet, int Heading, const std::string& Column, int Purse) {
  Sheet.Range(Column + "6").SetValue(Format(TranslateAplText(rrstr_fmt_Purse), {Variant(IntToStr(Heading))}));
  Sheet.Range(Column + "12").SetValue("#ds.PURSE_" + IntToStr(Purse));
  struct TEdges {
    int Row;
    int Left, Top, Bottom, Right;  // 0 none, else the weight of a continuous line (-1 as it is)
  };
  for (const TEdges& e : {TEdges{6, xlThin, xlMedium, xlMedium, xlMedium}, TEdges{8, 0, -1, -1, xlMedium},
                          TEdges{10, xlThin, -1, -1, xlMedium}, TEdges{12, xlThin, -1, -1, xlMedium},
                          TEdges{16, xlThin, -1, xlMedium, xlMedium}}) {
    const TXLRange cell = Sheet.Range(Column + IntToStr(e.Row));
    const std::pair<int, int> edges[] = {{xlEdgeLeft, e.Left}, {xlEdgeTop, e.Top}, {xlEdgeBottom, e.Bottom},
                                         {xlEdgeRight, e.Right}};
    for (auto [edge, weight] : edges) {
      if (weight == 0) continue;
      cell.Borders(edge).SetLineStyle(xlContinuous);
      if (weight != -1) cell.Borders(edge).SetWeight(weight);
    }
  }
}

void TdmEXLCardStatByClient::exlrptMainBeforeBuild() {
  // The template has one purse column: with no purses it is deleted, with m purses m - 1 columns
  // are inserted after it and take over its width.
  const int m = static_cast<int>(UsedPurses.size());
  for (TWorksheet* sheet : TargetSheets()) {
    if (m == 0) {
      sheet->DeleteColumns(PurseColumnNumber, 1);
      continue;
    }
    if (m > 1) {
      sheet->InsertColumns(PurseColumnNumber + 1, m - 1);
      const double width = sheet->Range(GetPurseColumn(0) + "1").EntireColumn().ColumnWidth();
      for (int k = 1; k < m; ++k) sheet->Range(GetPurseColumn(k) + "1").EntireColumn().SetColumnWidth(width);
    }
    for (int k = 0; k < m; ++k) FormatPurseColumn(*sheet, k + 1, GetPurseColumn(k), UsedPurses[static_cast<size_t>(k)]);
  }
  LastPurseColumn = GetPurseColumn(m - 1 + ColumnsAfterPurse);
  // Every band keeps its rows and ends at the last column.
  for (int i = 0; i < exlrptMain->Bands().Count(); ++i) {
    TEXLReportBand& band = exlrptMain->Bands()[i];
    const std::string range = band.Range();
    const size_t colon = range.find(':');
    if (colon == std::string::npos) continue;
    const std::string first = range.substr(0, colon), second = range.substr(colon + 1);
    // Only the column after the colon changes: with P as last column "A12:N12" becomes "A12:P12".
    band.SetRange(first + ":" + LastPurseColumn + second.substr(second.find_first_of("0123456789")));
  }
}

void TdmEXLCardStatByClient::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("D1").EntireColumn().AutoFit();
  // Column F goes only after the build, because the purse columns are placed by counting from G
  // and an earlier deletion would shift them.
  if (!ShowEmployee) Sheet.DeleteColumns(6, 1);
}
