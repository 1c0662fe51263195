/*
 * Reads the sales of each outlet group twice over: into DS, which feeds the outlet lines, and into
 * Rows, from which the summary is computed. Prepare gathers the rows first and then works out each
 * outlet's fee, because the fee depends on all of the outlet's rows. The summary table and its
 * amounts in words are produced during the build, when the cell handler reaches certain template
 * rows. The handler also notes where the table landed on the sheet, and DoAfterBuild uses those
 * notes to collapse unused rows and stretch the last one.
 */
#include "uEXLPOSAgentRep.h"

#include <cmath>
#include <map>
#include <tuple>

#include "ConvertUnit.h"
#include "SysUtils.h"
#include "uINIConfig.h"

namespace {

// Template rows. The span 29 to 44 is 16 rows and must equal TableRows, since the row's offset
// from 29 indexes ServiceTable directly. WordsRow lies inside the table and merely marks the
// moment to compute the words, which has to come before rows 48 to 52 print them.
constexpr int DetailRow = 16, FirstTableRow = 29, LastTableRow = 44, WordsRow = 31;
constexpr int SummaryFeeWordsRow = 48, SummaryFeeVatWordsRow = 49, SummarySalesWordsRow = 51,
              SummarySalesVatWordsRow = 52;

}  // namespace

TEXLPOSAgentRep::TEXLPOSAgentRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spGetAgentPosService = new TOraStoredProc(this);
  spGetAgentPosService->SetName("spGetAgentPosService");
  spGetAgentPosService->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_AGENT_POS_SERVICE_BALANSE");
  ospGetClientContract = new TOraStoredProc(this);
  ospGetClientContract->SetName("ospGetClientContract");
  ospGetClientContract->SetStoredProcName("OWNER.BGLPACK.GET_CLIENT_CONTRACT_FOR_DATE");
  oqClients = new TOraQuery(this);
  oqClients->SetName("oqClients");
  oqClients->SetSQLText("SELECT ADRESS, INN, KPP, NAME FROM &shema.CLIENT WHERE ID = :p_client AND WHO = 1");

  // CountItem fills these by position, so a new field needs a value at the same place in its
  // AppendRecord.
  AddField(DS, "id_group", ftInteger);
  AddField(DS, "group_pos_name", ftString, 60);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "NDS_AFTER_SUMPRICE", ftFloat);
  AddField(DS, "AgentNDS_Words", ftString, 300);
  AddField(DS, "AgentSumPrice_Words", ftString, 300);
  AddField(DS, "FIRM_ADDRES", ftString, 500);
  AddField(DS, "FIRM_KPP", ftString, 100);
  AddField(DS, "FIRM_INN", ftString, 100);
  AddField(DS, "FIRM_NAME", ftString, 120);
  AddField(DS, "DOGOVOR", ftString, 100);
  AddField(DS, "SrvNDS_AfterSumprice_Words", ftString, 500);
  AddField(DS, "SrvAfterSumprice_Words", ftString, 500);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "NUMBER_POS", ftString, 20);
  AddField(DS, "SUMPRICE_POS", ftFloat);
  AddField(DS, "NDS_SUMPRICE_POS", ftFloat);
  // The outlet's fee and its VAT, the same on every row of the outlet.
  AddField(DS, "AgentSumPrice", ftFloat);
  AddField(DS, "AgentNDS", ftFloat);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  EXLReport = ExlRep;
  ExlRep->Bands().Add(xlrbtTitle, "A1:L12");
  AddGroup(1, "A14:L14", "NUMBER_POS", "A18:L23");
  ExlRep->Bands().Add(xlrbtMasterData, "A16:L16");
  ExlRep->Bands().Add(xlrbtSummary, "A24:L68");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("F16", "", 1);
    SetNumberFormat("F29:F44", "", 1);
    SetNumberFormat("G16:I18", "", 3);
    SetNumberFormat("G29:I45", "", 3);
  };
  ExlRep->OnSetCellValue = [this](TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value) {
    // The row numbers below have a meaning in the summary band only.
    if (Band->BandType() != xlrbtSummary) return;
    // The table is built on the first cell of its first row, so column 1 must be handled before
    // columns 5 to 9 read the lines.
    if (Col == 1 && TemplateRow == FirstTableRow) BuildServiceTable();
    if (Col == 1 && TemplateRow == WordsRow) SetGroupWords();
    if (TemplateRow >= FirstTableRow && TemplateRow <= LastTableRow && Col >= 5 && Col <= 9) {
      const TServiceLine& line = ServiceTable[TemplateRow - FirstTableRow];
      // An empty name marks an unused line. Its row is noted here and collapsed after the build,
      // when changing heights no longer interferes with filling cells.
      if (Col == 5 && line.Cells[0].empty()) HiddenRows.push_back(OutputRow);
      // A row of one service passes real numbers, so the sheet's number formats apply: column 6
      // takes Values[0], column 9 Values[3]. The name, and all five columns of the gathering row,
      // come from Cells as text.
      if (line.Numeric && Col > 5)
        Value = line.Values[Col - 6];
      else
        Value = line.Cells[Col - 5].empty() ? Variant() : Variant(line.Cells[Col - 5]);
    }
    if (Col == 1 && TemplateRow == LastTableRow) OverflowRow = OutputRow;
    if (Col == 2) {
      if (TemplateRow == SummaryFeeWordsRow) Value = Variant("Вознаграждение агента: " + GroupWords[0]);
      if (TemplateRow == SummaryFeeVatWordsRow) Value = Variant("в т.ч. НДС: " + GroupWords[1]);
      if (TemplateRow == SummarySalesWordsRow) Value = Variant("Реализация: " + GroupWords[2]);
      if (TemplateRow == SummarySalesVatWordsRow) Value = Variant("в т.ч. НДС: " + GroupWords[3]);
    }
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                int TemplateRow) {
    const std::string row = IntToStr(Row);
    // The last table row is left out because its quantity cell may hold several lines of text, to
    // which a number format does not apply.
    if (Col == 5 && !MainServiceName.empty() && VarToStr(Value) == MainServiceName &&
        (TemplateRow == DetailRow || (TemplateRow >= FirstTableRow && TemplateRow < LastTableRow)))
      Sheet.Range("F" + row).SetNumberFormat(GetCostFormat());
  };
}

void TEXLPOSAgentRep::AfterCreate() {
  EXLReport = ExlRep;
  TEXLBasePOSZKRepDM::AfterCreate();
  ExlRep->SetTemplSheet("AgentsTurnOver");
  ServiceTable.assign(TableRows, {});
}

void TEXLPOSAgentRep::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 7, 8, 9, 10, 11, 12, 13});
}

std::string TEXLPOSAgentRep::MoneyInWords(double Amount) {
  return AmountToWords(2, GetRoubleWord(Amount), GetKopeckWord(0, Amount), Amount);
}

// The sign is written separately and the words are made from the absolute amount: -12.50 becomes a
// minus followed by the words for 12.50.
std::string TEXLPOSAgentRep::SignedWords(double Amount) {
  return (Amount < 0 ? "-" : "") + MoneyInWords(std::fabs(Amount));
}

void TEXLPOSAgentRep::Prepare() {
  // CountItem only adds to Rows, so without this a second Prepare would double the summary.
  Rows.clear();
  MainServiceName.clear();
  SetDictField("Title2", "Отчет агента №__ от " + FormatDateTime("dd mmmm yyyy", EndDate));
  TEXLBasePOSZKRepDM::Prepare();
  // Must follow the base Prepare: an outlet's fee is a sum over all its rows, which have to be in
  // DS by then.
  SetOutletFees();
  SetDictField("SellerName", GetFirmInfo("FIRM_NAME"));
  SetDictField("SellerINN", GetFirmInfo("INN"));
  SetDictField("SellerKPP", GetFirmInfo("KPP"));
  SetDictField("SellerADDRESS", GetFirmInfo("ADRESS"));
  SetDictField("SellerMANAGER", GetFirmInfo("MANAGER"));
  SetDictField("SellerMGR_JOBTITLE", GetFirmInfo("MGR_JOBTITLE"));
  SetDictField("AgentPers", FloatToStr(AgentPercent));
}

std::string TEXLPOSAgentRep::GetClientContractForDate(int Client, int ClientType, TDateTime Begin, TDateTime End) {
  ospGetClientContract->Close();
  // The parameters are created on first use. Without this step the ParamByName calls below would
  // have nothing to find.
  if (ospGetClientContract->Params().Count() == 0) ospGetClientContract->PrepareSQL();
  ospGetClientContract->ParamByName("P_CLNT_ID")->SetAsFloat(Client);
  ospGetClientContract->ParamByName("P_CLNT_TYPE")->SetAsInteger(ClientType);
  ospGetClientContract->ParamByName("P_DATE_BEGIN")->SetAsDateTime(Begin);
  ospGetClientContract->ParamByName("P_DATE_END")->SetAsDateTime(End);
  ospGetClientContract->ParamByName("P_PRINT_TYPE")->SetAsString(GetPrintContractType() ? "1" : "0");
  ospGetClientContract->Open();
  // No contract for the period gives an empty string, and the report goes on with that field
  // blank.
  std::string text =
      ospGetClientContract->IsEmpty() ? std::string() : ospGetClientContract->FieldByName("contract_full_str")->AsString();
  ospGetClientContract->Close();
  return text;
}

void TEXLPOSAgentRep::CountItem(TDBItem* Item) {
  const int group = Item->Keys[2].AsInteger();
  const int firm = Item->Keys[3].AsInteger();
  oqClients->Close();
  oqClients->ParamByName("p_client")->SetAsFloat(firm);
  oqClients->Open();
  // A firm that is not found yields empty strings, so its details print blank and the group's
  // sales are still reported.
  auto client = [this](const char* name) {
    return oqClients->IsEmpty() ? std::string() : oqClients->FieldByName(name)->AsString();
  };
  // The values are copied out before the query closes, since they are repeated on every row of the
  // group.
  const std::string address = client("ADRESS"), kpp = client("KPP"), inn = client("INN"), name = client("NAME");
  oqClients->Close();
  const std::string contract = GetClientContractForDate(firm, 1, BeginDate, EndDate);

  spGetAgentPosService->Close();
  try {
    spGetAgentPosService->ParamByName("PID_GRPOS")->SetAsFloat(group);
    spGetAgentPosService->ParamByName("P_USE_POS_PRICE")->SetAsFloat(UsePosPrice ? 1 : 0);
    spGetAgentPosService->Open();
    auto f = [this](const char* n) { return spGetAgentPosService->FieldByName(n); };
    for (spGetAgentPosService->First(); !spGetAgentPosService->Eof(); spGetAgentPosService->Next()) {
      const int service = f("ID_SERVICE")->AsInteger();
      // The bracketed number is what the outlet bands group by. Emitent 3, filial 1 and pos 12
      // give "[3 1 12]".
      const std::string number = "[" + f("ID_EMITENT")->AsString() + " " + f("ID_FILIAL")->AsString() + " " +
                                 f("ID_POS")->AsString() + "]";
      // The empty texts and the two closing zeros are placeholders. The fee and its VAT, as
      // numbers and in words, are filled in by SetOutletFees once all rows are known.
      DS->AppendRecord({group, Item->Name, service, f("SERVICE")->AsString(), f("AMOUNT")->AsFloat(),
                        f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(), f("AFTER_SUMPRICE")->AsFloat(),
                        f("ID_POS")->AsInteger(), f("POS_NAME")->AsString(), f("NDS_AFTER_SUMPRICE")->AsFloat(),
                        "", "", address, kpp, inn, name, contract, "", "", f("ID_EMITENT")->AsInteger(), number,
                        f("SUMPRICE_POS")->AsFloat(), f("NDS_SUMPRICE_POS")->AsFloat(), 0.0, 0.0});
      // The same figures are kept outside the data set, so the summary can be computed during the
      // build without moving the DS cursor the build depends on.
      Rows.push_back({group, service, f("SERVICE")->AsString(), f("AMOUNT")->AsFloat(),
                      f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(), f("AFTER_SUMPRICE")->AsFloat(),
                      f("NDS_AFTER_SUMPRICE")->AsFloat(), f("SUMPRICE_POS")->AsFloat(),
                      f("NDS_SUMPRICE_POS")->AsFloat()});
      // The first name met for service 1 is kept and later compared with printed cells to pick out
      // the rows that need the cost format.
      if (service == 1 && MainServiceName.empty()) MainServiceName = f("SERVICE")->AsString();
    }
    spGetAgentPosService->Close();
  } catch (...) {
    // Closed on failure too, so the next call finds the procedure closed; the error itself still
    // reaches the caller.
    spGetAgentPosService->Close();
    throw;
  }
}

// The fee of an outlet of a group is the percent of all its sales (of the
// outlet's own costs without compensations), its VAT the percent of theirs.
void TEXLPOSAgentRep::SetOutletFees() {
  using TKey = std::tuple<int, int, int>;
  // Two passes are needed, because the first row of an outlet must already show the fee of its
  // last. At 5 percent, rows of 1000 and 600 add 50 and 30, and both rows then show 80. The sums
  // are not rounded here.
  std::map<TKey, std::pair<double, double>> fees;
  const double factor = AgentPercent / 100;
  auto key = [this] {
    return TKey{DS->FieldByName("id_group")->AsInteger(), DS->FieldByName("ID_POS")->AsInteger(),
                DS->FieldByName("ID_EMITENT")->AsInteger()};
  };
  // The option changes the base for both figures together, so the VAT is taken from the same sales
  // as the fee.
  const char* sales = WithoutCompensations ? "SUMPRICE_POS" : "AFTER_SUMPRICE";
  const char* vat = WithoutCompensations ? "NDS_SUMPRICE_POS" : "NDS_AFTER_SUMPRICE";
  for (DS->First(); !DS->Eof(); DS->Next()) {
    auto& fee = fees[key()];
    fee.first += DS->FieldByName(sales)->AsFloat() * factor;
    fee.second += DS->FieldByName(vat)->AsFloat() * factor;
  }
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const auto& fee = fees[key()];
    DS->Edit();
    DS->FieldByName("AgentSumPrice")->SetAsFloat(fee.first);
    DS->FieldByName("AgentNDS")->SetAsFloat(fee.second);
    DS->FieldByName("AgentSumPrice_Words")->SetAsString(SignedWords(fee.first));
    DS->FieldByName("AgentNDS_Words")->SetAsString(SignedWords(fee.second));
    DS->Post();
  }
  // The loops leave the cursor at the end; this puts it back on the first row.
  DS->First();
}

// One line per (group, service) in group and service order; from the
// table's last row on the rest are gathered in that row, one per line.
void TEXLPOSAgentRep::BuildServiceTable() {
  // Starts from an empty table, since the gathering row is filled by appending and a second build
  // would add its texts again.
  ServiceTable.assign(TableRows, {});
  Overflow = 0;
  std::map<std::pair<int, int>, TSrvRow> lines;
  for (const TSrvRow& r : Rows) {
    // The first row of a pair is copied whole, name included; later rows add their figures only.
    // If the name differs between rows, the first one stays.
    auto [it, fresh] = lines.try_emplace({r.Group, r.Service}, r);
    if (fresh) continue;
    it->second.Amount += r.Amount;
    it->second.Before += r.Before;
    it->second.Discount += r.Discount;
    it->second.After += r.After;
    it->second.Nds += r.Nds;
    it->second.Own += r.Own;
    it->second.OwnNds += r.OwnNds;
  }
  int row = 0;
  for (const auto& [k, s] : lines) {
    const double values[4] = {s.Amount, s.Before, s.Discount, s.After};
    // The first 15 lines get a row each and everything after them shares the last. With 18 lines
    // Overflow ends at 3 and the last row holds three names. With exactly 16 the last row holds
    // one, but still as text.
    if (row < TableRows - 1) {
      TServiceLine& line = ServiceTable[row++];
      line.Cells[0] = s.Name;
      line.Numeric = true;
      for (int i = 0; i < 4; ++i) line.Values[i] = values[i];
      continue;
    }
    ++Overflow;
    TServiceLine& last = ServiceTable[TableRows - 1];
    // The break goes before each entry except the first, so the five cells stay aligned line by
    // line.
    const std::string sep = Overflow > 1 ? "\n" : "";
    last.Cells[0] += sep + s.Name;
    for (int i = 0; i < 4; ++i) last.Cells[i + 1] += sep + FormatFloat("0,.00", values[i]);
  }
}

// The words of the summary: the totals of the report's last group.
void TEXLPOSAgentRep::SetGroupWords() {
  // With no rows the words stay empty and the summary prints its captions alone.
  for (auto& w : GroupWords) w.clear();
  if (Rows.empty()) return;
  const int group = Rows.back().Group;
  double sales = 0, vat = 0, salesOwn = 0, vatOwn = 0;
  for (const TSrvRow& r : Rows) {
    if (r.Group != group) continue;
    sales += r.After;
    vat += r.Nds;
    salesOwn += r.Own;
    vatOwn += r.OwnNds;
  }
  const double factor = AgentPercent / 100;
  // The option affects the fee and its VAT, not the sales. With sales of 1000, own costs of 800
  // and 5 percent, the fee is 40 with the option and 50 without, and the sales read 1000 either
  // way.
  GroupWords[0] = SignedWords((WithoutCompensations ? salesOwn : sales) * factor);
  GroupWords[1] = SignedWords((WithoutCompensations ? vatOwn : vat) * factor);
  GroupWords[2] = SignedWords(sales);
  GroupWords[3] = SignedWords(vat);
}

void TEXLPOSAgentRep::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("A:A").ClearContents();
  // Empty table rows vanish; the last row grows with the services gathered in it.
  for (int row : HiddenRows) Sheet.Range("A" + IntToStr(row)).SetRowHeight(0);
  // A single gathered service fits the normal height. Three of them need three times the height,
  // one per line of text.
  if (OverflowRow > 0 && Overflow > 1) {
    const TXLRange last = Sheet.Range("A" + IntToStr(OverflowRow));
    last.SetRowHeight(last.RowHeight() * Overflow);
  }
  // The cell handler only adds to this list, so it is emptied here; otherwise the next build would
  // collapse rows at the old positions.
  HiddenRows.clear();
  OverflowRow = 0;
}
