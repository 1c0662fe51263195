/*
 * Builds four Excel reports on client and card balances over one common base. In each, Prepare
 * runs the report's stored procedure, copies its rows into DS and adds the balances by service to
 * DS_2 through AddTotal. At build time BeforeBuild fits the template to the chosen options, then
 * calls FoldTotals to cut the totals to 15 lines and FillTotalFields to put them into numbered
 * dictionary fields, in that order. FormatCell then works on the written cells, collapsing total
 * rows that stayed blank and giving the main service its cost format. AfterCreate must come before
 * Prepare, because it opens DS_2.
 */
#include "EXLDebtorReports.h"

#include <cmath>

#include "Decimal.h"
#include "LangPack.h"
#include "SysUtils.h"

namespace {

// Stands in for a service ID on the line that collects the remaining services; its size sorts it
// behind smaller IDs, so the line comes last.
constexpr int OthersID = 999999999;

// Adds a group header band and, when Footer is not null, its footer on the same level. The header
// reference is used again after the footer is added, so it has to stay valid across Add.
void AddGroup(TEXLReport* Report, int Level, const char* Header, const char* KeyField, const char* Footer) {
  TEXLReportBand& header = Report->Bands().Add(xlrbtGroupHeader, Header, Level);
  header.KeyField = KeyField;
  if (Footer) header.SetFooter(&Report->Bands().Add(xlrbtGroupFooter, Footer, Level));
}

// The text of the part of SUM_DATE / MAX_DATE after the first "_" as a
// number divided by 10000; a part that is no number fails the report.
double TenThousandths(const std::string& Value) {
  // For "D_250000" the part is "250000" and the result 25. Without "_", or with nothing after it,
  // the result is 0 and no conversion is tried.
  const size_t bar = Value.find('_');
  const std::string part = Trim(bar == std::string::npos ? std::string() : Value.substr(bar + 1));
  if (part.empty()) return 0;
  return StrToFloat(part) / 10000.0;
}

// Without "_" find returns npos and the whole text comes back; "_0" gives an empty string.
std::string BeforeBar(const std::string& Value) { return Value.substr(0, Value.find('_')); }

}  // namespace

// --- the common part --------------------------------------------------------------------------------

TEXLDebtorBaseDM::TEXLDebtorBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseStatInfoReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  FiguresOfToday = true;
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 20);
  AddField(DS_2, "BALANCE", ftFloat);
  AddField(DS_2, "ACCOUNT", ftFloat);
  // The order by service ID decides which totals FoldTotals takes from the end and in what order
  // FillTotalFields numbers them.
  DS_2->SetIndexFieldNames("ID_SERVICE");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) { FormatCell(Band, Value, Sheet, Col, Row, TemplateRow); };
}

// Creates the report's procedure, owned by this module, and keeps it in FProc for Prepare.
// "GET_DEBTOR" becomes the component ospGET_DEBTOR that calls OWNER.STAT_PACK.GET_DEBTOR.
TOraStoredProc* TEXLDebtorBaseDM::NewProc(const char* Routine) {
  FProc = new TOraStoredProc(this);
  FProc->SetName(std::string("osp") + Routine);
  FProc->SetStoredProcName(std::string("OWNER.STAT_PACK.") + Routine);
  return FProc;
}

void TEXLDebtorBaseDM::AfterCreate() {
  DS_2->Close();
  DS_2->CreateDataSet();
  TEXLBaseStatInfoReportDM::AfterCreate();
  // The template has 15 total lines. Blank values keep unused ones empty, which is what FormatCell
  // looks for when it collapses rows.
  for (int i = 1; i <= 15; ++i) {
    SetDictField("SERVICE_" + IntToStr(i), "");
    SetDictField("BALANCE_" + IntToStr(i), "");
  }
  SetDictField("CaptionItog", "");
}

// Adds one amount to the line of its service, or starts the line at the first amount. Balances of
// -3 and -2 for service 5 leave one record with -5. The name comes from the first call for that
// ID; later names are ignored. Locate needs DS_2 open, which AfterCreate sees to.
void TEXLDebtorBaseDM::AddTotal(int ServiceID, const std::string& Service, double Balance, double Account) {
  if (DS_2->Locate("ID_SERVICE", Variant(ServiceID))) {
    DS_2->Edit();
    DS_2->FieldByName("BALANCE")->SetAsFloat(DS_2->FieldByName("BALANCE")->AsFloat() + Balance);
    DS_2->FieldByName("ACCOUNT")->SetAsFloat(DS_2->FieldByName("ACCOUNT")->AsFloat() + Account);
  } else {
    DS_2->Append();
    DS_2->FieldByName("ID_SERVICE")->SetAsInteger(ServiceID);
    DS_2->FieldByName("SERVICE")->SetAsString(Service);
    DS_2->FieldByName("BALANCE")->SetAsFloat(Balance);
    DS_2->FieldByName("ACCOUNT")->SetAsFloat(Account);
  }
  DS_2->Post();
}

// Keeps the 14 lowest service IDs and sums the others into one line, so that at most 15 lines meet
// the 15 template fields. With 17 services the last three are deleted and replaced by one record
// under OthersID; with 15 the last one alone is replaced. It has to run after the last AddTotal
// and before FillTotalFields.
void TEXLDebtorBaseDM::FoldTotals() {
  double balance = 0, account = 0;
  bool folded = false;
  while (DS_2->RecordCount() > 14) {
    DS_2->Last();
    balance += DS_2->FieldByName("BALANCE")->AsFloat();
    account += DS_2->FieldByName("ACCOUNT")->AsFloat();
    DS_2->Delete();
    folded = true;
  }
  // When both sums of the removed lines are zero, no collecting line is added and 14 lines remain.
  if (!folded || (balance == 0 && account == 0)) return;
  DS_2->Append();
  DS_2->FieldByName("ID_SERVICE")->SetAsInteger(OthersID);
  DS_2->FieldByName("SERVICE")->SetAsString(TranslateAplText(rrstrOthers));
  DS_2->FieldByName("BALANCE")->SetAsFloat(balance);
  DS_2->FieldByName("ACCOUNT")->SetAsFloat(account);
  DS_2->Post();
}

// Puts a plus before positive values: 12 gives "+12", -3 gives "-3". Rounding to four places comes
// before the sign test, so 0.00004 becomes "0" and not "+0".
std::string TEXLDebtorBaseDM::SignedNumber(double Value) {
  const double rounded = RoundHalfAway(Value, 4);
  return (rounded > 0 ? "+" : "") + FloatToStr(rounded);
}

// Numbers the totals from 1 in service ID order and writes them to SERVICE_n and BALANCE_n. Fields
// past the last record keep the blanks from AfterCreate. WithAccount is for the report whose
// AfterCreate also sets up the ACCOUNT_n fields.
void TEXLDebtorBaseDM::FillTotalFields(bool WithAccount) {
  SetDictField("CaptionItog", TranslateAplText(rstrSumOfService) + ":");
  int i = 0;
  for (DS_2->First(); !DS_2->Eof() && i < 15; DS_2->Next()) {
    ++i;
    SetDictField("SERVICE_" + IntToStr(i), DS_2->FieldByName("SERVICE")->AsString());
    SetDictField("BALANCE_" + IntToStr(i), SignedNumber(DS_2->FieldByName("BALANCE")->AsFloat()));
    if (WithAccount) SetDictField("ACCOUNT_" + IntToStr(i), SignedNumber(DS_2->FieldByName("ACCOUNT")->AsFloat()));
  }
}

// Calls add up, so a report can name several blocks of total rows; both ends belong to the block.
void TEXLDebtorBaseDM::SetTotalRows(int First, int Last, int) { FTotalRows.emplace_back(First, Last); }

bool TEXLDebtorBaseDM::InTotals(int TemplateRow) const {
  for (const auto& [first, last] : FTotalRows)
    if (TemplateRow >= first && TemplateRow <= last) return true;
  return false;
}

void TEXLDebtorBaseDM::FormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                  int TemplateRow) {
  // Two neighbouring columns matter: CheckColumn is tested for blanks, and the column to its left
  // is compared with the main service's name. TemplateRow tells which template line the cell came
  // from, while Row is its place in the finished sheet.
  if (Col != CheckColumn - 1 && Col != CheckColumn) return;
  const std::string text = VarToStr(Value);
  // A blank cell marks a total line that got no service. A service whose total is zero shows "0"
  // from SignedNumber and stays visible.
  if (Col == CheckColumn && InTotals(TemplateRow) && Trim(text).empty()) {
    // With FHideWidth 8 and row 20 the address is A20:H20, with 0 it is 20:20; EntireRow widens
    // either one to the full row.
    Sheet.Range(FHideWidth > 0 ? "A" + IntToStr(Row) + ":" + GetColumnName(FHideWidth) + IntToStr(Row)
                               : IntToStr(Row) + ":" + IntToStr(Row))
        .EntireRow()
        .SetRowHeight(0);
    return;
  }
  if (Col != CheckColumn - 1 || MainServiceName.empty() || text != MainServiceName) return;
  // The cost format applies to the total rows and to the detail rows listed in FCostRows.
  bool costRow = InTotals(TemplateRow);
  for (int r : FCostRows) costRow = costRow || r == TemplateRow;
  if (costRow) Sheet.Cells(Row, CheckColumn).SetNumberFormat(GetCostFormat());
}

// --- report 3, by cards ------------------------------------------------------------------------------

TEXLCardDebtor::TEXLCardDebtor(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLDebtorBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  NewProc("GET_CARD_INFO_3");
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"WHO", ftFloat, 0}, {"NAME_WHO", ftString, 30}, {"ID_CLIENT", ftInteger, 0},
           {"Client_Name", ftString, 60}, {"Graf_num", ftString, 20}, {"Owner", ftString, 255},
           {"ID_SERVICE", ftFloat, 0}, {"NAME_SERVICE", ftString, 20}, {"BALANCE", ftFloat, 0},
           {"MANAGER", ftString, 20}})
    AddField(DS, name, type, size);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K7");
  AddGroup(exlrptMain, 1, "A8:K8", "WHO", nullptr);
  AddGroup(exlrptMain, 2, "A9:K9", "ID_CLIENT", nullptr);
  AddGroup(exlrptMain, 3, "A11:K11", "Graf_num", nullptr);
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:K13");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:K36");
  // Rows 16 to 30 are 15 lines, one for each SERVICE_n field, and 13 is the detail row. These are
  // template rows and must follow any change of the sheet.
  SetTotalRows(16, 30, 0);
  FCostRows = {13};
  FHideWidth = 8;
}

void TEXLCardDebtor::AfterCreate() {
  TEXLDebtorBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardDebtor");
}

void TEXLCardDebtor::AddResFields() {
  TEXLDebtorBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 12});
}

void TEXLCardDebtor::BeforeFillFields() {
  TEXLDebtorBaseDM::BeforeFillFields();
  // Appends to the title that stands after the base step, so the base call has to come first.
  SetTitle(GetTitle() + "." + TranslateAplText(rstrStatAccordingToCards) + ".");
}

void TEXLCardDebtor::Prepare() {
  TEXLDebtorBaseDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  FProc->Open();
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    DS->Append();
    DS->FieldByName("WHO")->SetValue(FProc->FieldByName("WHO")->Value());
    // WHO 1 means firms here, whereas the reports that read CLIENT_TYPE use 2 for them.
    DS->FieldByName("NAME_WHO")
        ->SetAsString(TranslateAplText(FProc->FieldByName("WHO")->AsInteger() == 1 ? rstrStatFirms
                                                                                   : rrstrPrivatePersons));
    DS->FieldByName("ID_CLIENT")->SetValue(FProc->FieldByName("ID_CLIENT")->Value());
    DS->FieldByName("Client_Name")->SetValue(FProc->FieldByName("NAME_CLIENT")->Value());
    DS->FieldByName("Graf_num")->SetValue(FProc->FieldByName("GRAF_NUM")->Value());
    DS->FieldByName("Owner")->SetValue(FProc->FieldByName("OWNER")->Value());
    DS->FieldByName("ID_SERVICE")->SetValue(FProc->FieldByName("ID_SERVICE")->Value());
    DS->FieldByName("NAME_SERVICE")->SetValue(FProc->FieldByName("NAME_SERVICE")->Value());
    DS->FieldByName("BALANCE")->SetValue(FProc->FieldByName("BALANCE")->Value());
    DS->FieldByName("MANAGER")->SetValue(FProc->FieldByName("MANAGER")->Value());
    DS->Post();
    // Rows with a zero balance are added too, so a service that has nothing else still gets a
    // total line.
    AddTotal(FProc->FieldByName("ID_SERVICE")->AsInteger(), FProc->FieldByName("NAME_SERVICE")->AsString(),
             FProc->FieldByName("BALANCE")->AsFloat());
    if (FProc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainServiceName.empty())
      MainServiceName = FProc->FieldByName("NAME_SERVICE")->AsString();
  }
}

void TEXLCardDebtor::BeforeBuild() {
  // The formats use the template's original letters, so they are set before columns are deleted.
  SetNumberFormat("I13;I16:I30", "", 1);
  if (!ShowManager) DeleteColumn("J");
  if (GroupByClient) {
    // The manager cell of the detail row is cleared while it still stands in J; the deletions
    // below move it to the left.
    exlrptMain->TemplateSheet().Range("J13").ClearContents();
    // Deleting E three times removes the original E, F and G, as the next column moves up each
    // time. The balance column I (9) ends up as 6, and CheckColumn follows it.
    for (int i = 0; i < 3; ++i) DeleteColumn("E");
    CheckColumn = 6;
  } else {
    for (int i = 0; i < 2; ++i) exlrptMain->Bands().Delete(exlrptMain->Bands().ByType(xlrbtGroupHeader, 2));
    // Deleting C twice removes the original C and D, which moves the balance column from 9 to 7.
    for (int i = 0; i < 2; ++i) DeleteColumn("C");
    CheckColumn = 7;
  }
  FoldTotals();
  FillTotalFields(false);
}

// --- report 3, by clients ----------------------------------------------------------------------------

TEXLClientDebtor::TEXLClientDebtor(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLDebtorBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  NewProc("GET_BALANCE_NEGATIVE");
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"WHO", ftFloat, 0}, {"NAME_WHO", ftString, 30}, {"ID_CLIENT", ftInteger, 0},
           {"Client_Name", ftString, 60}, {"ID_SERVICE", ftFloat, 0}, {"NAME_SERVICE", ftString, 20},
           {"BALANCE", ftFloat, 0}, {"MANAGER", ftString, 40}})
    AddField(DS, name, type, size);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  AddGroup(exlrptMain, 1, "A8:H8", "WHO", nullptr);
  AddGroup(exlrptMain, 2, "A11:H11", "ID_CLIENT", nullptr);
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:H12");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:H36");
  SetTotalRows(15, 29, 0);
  FCostRows = {12};
  FHideWidth = 8;
  // The balance stands in F (6) of the template. Both branches of BeforeBuild delete one column to
  // the left of it, so 5 holds for either grouping.
  CheckColumn = 5;
}

void TEXLClientDebtor::AfterCreate() {
  TEXLDebtorBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("ClientDebtor");
}

void TEXLClientDebtor::AddResFields() {
  TEXLDebtorBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 12});
}

void TEXLClientDebtor::BeforeFillFields() {
  TEXLDebtorBaseDM::BeforeFillFields();
  SetTitle(GetTitle() + "." + TranslateAplText(rstrStatAccordingToClients) + ".");
}

void TEXLClientDebtor::Prepare() {
  TEXLDebtorBaseDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  FProc->Open();
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    DS->Append();
    DS->FieldByName("WHO")->SetValue(FProc->FieldByName("WHO")->Value());
    // As in the report by cards, the group name is derived from WHO, with 1 for firms and other
    // values for private persons.
    DS->FieldByName("NAME_WHO")
        ->SetAsString(FProc->FieldByName("WHO")->AsInteger() == 1 ? rrstrFirms.Text()
                                                                  : TranslateAplText(rrstrPrivatePersons));
    DS->FieldByName("ID_CLIENT")->SetValue(FProc->FieldByName("ID_CLIENT")->Value());
    DS->FieldByName("Client_Name")->SetValue(FProc->FieldByName("NAME_CLIENT")->Value());
    DS->FieldByName("ID_SERVICE")->SetValue(FProc->FieldByName("ID_SERVICE")->Value());
    DS->FieldByName("NAME_SERVICE")->SetValue(FProc->FieldByName("NAME_SERVICE")->Value());
    DS->FieldByName("BALANCE")->SetValue(FProc->FieldByName("BALANCE")->Value());
    DS->FieldByName("MANAGER")->SetValue(FProc->FieldByName("MANAGER")->Value());
    DS->Post();
    AddTotal(FProc->FieldByName("ID_SERVICE")->AsInteger(), FProc->FieldByName("NAME_SERVICE")->AsString(),
             FProc->FieldByName("BALANCE")->AsFloat());
    if (FProc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainServiceName.empty())
      MainServiceName = FProc->FieldByName("NAME_SERVICE")->AsString();
  }
}

void TEXLClientDebtor::BeforeBuild() {
  SetNumberFormat("F12;F15:F29", "", 1);
  // G lies to the right of the balance column, so deleting it leaves the letters used below
  // unchanged.
  if (!ShowManager) DeleteColumn("G");
  if (GroupByClient) {
    DeleteColumn("D");
    // With D gone, F12 is the former G12, the manager cell when managers are shown. Clearing
    // before the deletion would hit the balance instead.
    exlrptMain->TemplateSheet().Range("F12").ClearContents();
  } else {
    exlrptMain->Bands().Delete(exlrptMain->Bands().ByType(xlrbtGroupHeader, 2));
    DeleteColumn("C");
  }
  FoldTotals();
  FillTotalFields(false);
}

// --- report 18 ---------------------------------------------------------------------------------------

TEXLDebtor::TEXLDebtor(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X, int Y, int Z)
    : TEXLDebtorBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  NewProc("GET_DEBTOR");
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"NAME_WHO", ftString, 150}, {"ID_GROUP", ftFloat, 0}, {"GROUP_NAME", ftString, 255},
           {"CLIENT_TYPE", ftFloat, 0}, {"CLIENT_ID", ftFloat, 0}, {"CLIENT_NAME", ftString, 255},
           {"ID_SERVICE", ftFloat, 0}, {"SERVICE_NAME", ftString, 255}, {"BALANCE", ftFloat, 0},
           {"MAX_DATE", ftString, 60}, {"MD_BLNC", ftString, 60}, {"PHONE_NUM", ftString, 20},
           {"CONT_FACE", ftString, 255}, {"COM", ftString, 255}, {"FOR_ORDER", ftString, 20},
           {"DATE_OF_BLOCKING", ftString, 20}, {"MANAGER", ftString, 255}})
    AddField(DS, name, type, size);
  // Each row has room for all 15 service totals of its group; Prepare fills them from DS_Group by
  // number.
  for (int i = 1; i <= 15; ++i) AddField(DS, "SERVICE_" + IntToStr(i), ftString, 200);
  for (int i = 1; i <= 15; ++i) AddField(DS, "BALANCE_" + IntToStr(i), ftFloat);
  // The key begins with CLIENT_TYPE and ID_GROUP, the keys of the two outer bands, so sorting by
  // FOR_ORDER moves clients within a group and does not split it.
  DS->IndexDefs().Add("SortByClientName", "CLIENT_TYPE;ID_GROUP;FOR_ORDER;CLIENT_ID;ID_SERVICE", TIndexOptions{ixCaseInsensitive});
  DS_Group = new TClientDataSet(this);
  DS_Group->SetName("DS_Group");
  AddField(DS_Group, "TYPE_CLIENT", ftInteger);
  AddField(DS_Group, "ID_GROUP", ftFloat);
  AddField(DS_Group, "ID_SERVICE", ftInteger);
  AddField(DS_Group, "SERVICE", ftString, 20);
  AddField(DS_Group, "BALANCE", ftFloat);
  // NUM is the line number, 1 to 15, that picks the SERVICE_n and BALANCE_n fields in Prepare.
  AddField(DS_Group, "NUM", ftInteger);
  DS_Group->SetIndexFieldNames("TYPE_CLIENT;ID_GROUP;ID_SERVICE");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M8");
  AddGroup(exlrptMain, 1, "A9:M9", "CLIENT_TYPE", nullptr);
  AddGroup(exlrptMain, 2, "A11:M11", "ID_GROUP", "A15:M32");
  AddGroup(exlrptMain, 3, "A13:M13", "CLIENT_ID", nullptr);
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:M14");
  exlrptMain->Bands().Add(xlrbtSummary, "A34:M61");
  // Two blocks of 15 lines: 17 to 31 lie in the group footer, 35 to 49 in the report summary.
  SetTotalRows(17, 31, 0);
  SetTotalRows(35, 49, 0);
  FCostRows = {14};
  CheckColumn = 9;
}

void TEXLDebtor::AfterCreate() {
  TEXLDebtorBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("Debtor");
  for (int i = 1; i <= 15; ++i) {
    SetDictField("GROUPSERVICE_" + IntToStr(i), "");
    SetDictField("GROUPBALANCE_" + IntToStr(i), "");
  }
  SetDictField("Range", "");
}

void TEXLDebtor::AddResFields() {
  TEXLDebtorBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 8, 10, 11, 12, 14});
}

// Splits a text such as "D_250000" into "D" and "25". A part of "0" or a missing part gives an
// empty second value, so the cell stays blank instead of showing zero.
std::pair<std::string, std::string> TEXLDebtor::SplitMaxDate(const std::string& Value) {
  const size_t bar = Value.find('_');
  const std::string part = bar == std::string::npos ? std::string() : Trim(Value.substr(bar + 1));
  if (part == "0" || part.empty()) return {BeforeBar(Value), ""};
  return {BeforeBar(Value), FloatToStr(TenThousandths(Value))};
}

void TEXLDebtor::Prepare() {
  TEXLDebtorBaseDM::Prepare();
  DS->Close();
  DS->SetIndexName(SortByClientName ? "SortByClientName" : "");
  DS->CreateDataSet();
  DS_Group->Close();
  DS_Group->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  FProc->PrepareSQL();
  FProc->ParamByName("P_BEGIN_RANGE")->SetAsFloat(BeginRange);
  FProc->ParamByName("P_END_RANGE")->SetAsFloat(EndRange);
  FProc->ParamByName("P_FP_BALANCES")->SetAsFloat(BalancesFP ? 1 : 0);
  FProc->ParamByName("P_ONLY_INWORK")->SetAsInteger(OnlyInWork ? 1 : 0);
  FProc->ParamByName("P_SEPARATE_NOTWORKS")->SetAsInteger(SeparateNotWorking ? 1 : 0);
  FProc->Open();
  if (FProc->IsEmpty()) return;
  // First pass: the totals of each client kind and group, 14 services and the others line.
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    const double balance = FProc->FieldByName("BALANCE")->AsFloat();
    // Zero balances are left out so that they do not use up one of a group's 15 lines.
    if (balance == 0) continue;
    const int type = FProc->FieldByName("CLIENT_TYPE")->AsInteger();
    const double group = FProc->FieldByName("ID_GROUP")->AsFloat();
    const int service = FProc->FieldByName("ID_SERVICE")->AsInteger();
    // A service that already has its own line keeps collecting there, even after the group has
    // reached 14 lines.
    if (DS_Group->Locate("TYPE_CLIENT;ID_GROUP;ID_SERVICE", VarArrayOf({type, group, service}))) {
      DS_Group->Edit();
      DS_Group->FieldByName("BALANCE")->SetAsFloat(DS_Group->FieldByName("BALANCE")->AsFloat() + balance);
      DS_Group->Post();
      continue;
    }
    int count = 0;
    for (DS_Group->First(); !DS_Group->Eof(); DS_Group->Next())
      if (DS_Group->FieldByName("TYPE_CLIENT")->AsInteger() == type &&
          DS_Group->FieldByName("ID_GROUP")->AsFloat() == group)
        ++count;
    // Lines go to services in the order they arrive, not by ID as in FoldTotals. With 16 services
    // in a group the first 14 get NUM 1 to 14, the 15th opens the collecting line with NUM 15 and
    // the 16th is added to it.
    if (count < 14) {
      DS_Group->AppendRecord({type, group, service, FProc->FieldByName("SERVICE_NAME")->AsString().substr(0, 20),
                              balance, count + 1});
    } else if (DS_Group->Locate("TYPE_CLIENT;ID_GROUP;ID_SERVICE", VarArrayOf({type, group, OthersID}))) {
      DS_Group->Edit();
      DS_Group->FieldByName("BALANCE")->SetAsFloat(DS_Group->FieldByName("BALANCE")->AsFloat() + balance);
      DS_Group->Post();
    } else {
      DS_Group->AppendRecord({type, group, OthersID, TranslateAplText(rrstrOthers), balance, 15});
    }
  }
  // Second pass: the rows; a group's first row carries its service totals.
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    const int type = FProc->FieldByName("CLIENT_TYPE")->AsInteger();
    const double group = FProc->FieldByName("ID_GROUP")->AsFloat();
    const auto [date, balanceText] = SplitMaxDate(FProc->FieldByName("MAX_DATE")->AsString());
    DS->Append();
    DS->FieldByName("NAME_WHO")->SetAsString(TranslateAplText(type == 2 ? rrstrFirms : rrstrPrivatePersons));
    for (const char* name : {"ID_GROUP", "GROUP_NAME", "CLIENT_TYPE", "CLIENT_ID", "CLIENT_NAME", "ID_SERVICE",
                             "SERVICE_NAME", "BALANCE", "PHONE_NUM", "CONT_FACE", "COM", "FOR_ORDER", "MANAGER"})
      DS->FieldByName(name)->SetValue(FProc->FieldByName(name)->Value());
    DS->FieldByName("MAX_DATE")->SetAsString(date);
    DS->FieldByName("MD_BLNC")->SetAsString(balanceText);
    DS->FieldByName("DATE_OF_BLOCKING")->SetValue(FProc->FieldByName("BLOCKED_DATE")->Value());
    for (DS_Group->First(); !DS_Group->Eof(); DS_Group->Next()) {
      if (DS_Group->FieldByName("TYPE_CLIENT")->AsInteger() != type ||
          DS_Group->FieldByName("ID_GROUP")->AsFloat() != group)
        continue;
      const std::string num = DS_Group->FieldByName("NUM")->AsString();
      DS->FieldByName("SERVICE_" + num)->SetAsString(DS_Group->FieldByName("SERVICE")->AsString());
      DS->FieldByName("BALANCE_" + num)->SetAsFloat(DS_Group->FieldByName("BALANCE")->AsFloat());
      // Zeroing the stored total after use means later rows of the group carry 0, so BALANCE_n
      // summed over the group gives the total once. BALANCE is no index field, so this edit does
      // not move the record during the scan.
      DS_Group->Edit();
      DS_Group->FieldByName("BALANCE")->SetAsFloat(0);
      DS_Group->Post();
    }
    DS->Post();
    const double balance = FProc->FieldByName("BALANCE")->AsFloat();
    // A zero balance keeps its row in DS but opens no line in the report totals.
    if (balance != 0)
      AddTotal(FProc->FieldByName("ID_SERVICE")->AsInteger(), FProc->FieldByName("SERVICE_NAME")->AsString(),
               balance);
    if (FProc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainServiceName.empty())
      MainServiceName = FProc->FieldByName("SERVICE_NAME")->AsString();
  }
}

// Sets width 0 instead of deleting, so the column letters used elsewhere stay valid. The comment
// column E needs both ShowComment and NoGroupByClients to be visible.
void TEXLDebtor::HideColumns(TWorksheet& Sheet) {
  if (!ShowBlockedDate) Sheet.Range("L:L").SetColumnWidth(0);
  if (!ShowManager) Sheet.Range("F:F").SetColumnWidth(0);
  if (!(ShowComment && NoGroupByClients)) Sheet.Range("E:E").SetColumnWidth(0);
}

void TEXLDebtor::BeforeBuild() {
  SetNumberFormat("J14;J17:J31;J35:J49;M14", "", 1);
  // Starting the summary at row 51 leaves out its total lines, 35 to 49.
  if (!ShowTotalByReport) exlrptMain->Bands().ByType(xlrbtSummary)->SetRange("A51:N61");
  if (NoGroupByClients)
    exlrptMain->Bands().Delete(exlrptMain->Bands().ByType(xlrbtGroupHeader, 3));
  else
    exlrptMain->TemplateSheet().Range("D14:H14").ClearContents();
  HideColumns(exlrptMain->TemplateSheet());
  // The limits are shown with their signs turned and therefore in swapped order: BeginRange -500
  // and EndRange -100 read as from 100 until 500.
  SetDictField("Range", TranslateAplText(rrstrRange) + " " + AnsiLowerCase(TranslateAplText(rrstrDateFrom)) + " " +
                            FloatToStr(-EndRange) + " " + AnsiLowerCase(TranslateAplText(rstrStatUntil)) + " " +
                            FloatToStr(-BeginRange));
  FoldTotals();
  FillTotalFields(false);
}

void TEXLDebtor::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLDebtorBaseDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // BeforeBuild set the widths on the template sheet; here they are set on the finished one.
  HideColumns(Sheet);
}

// --- report 19 ---------------------------------------------------------------------------------------

TEXLBalanceAccount::TEXLBalanceAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLDebtorBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  NewProc("GET_BALANCE_ACCOUNT");
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"WHO", ftFloat, 0}, {"NAME_WHO", ftString, 30}, {"ID_CLIENT", ftInteger, 0},
           {"Client_Name", ftString, 60}, {"ID_SERVICE", ftFloat, 0}, {"NAME_SERVICE", ftString, 20},
           {"BALANCE", ftFloat, 0}, {"DATE_ACCOUNT", ftString, 20}, {"ACCOUNT", ftString, 60}})
    AddField(DS, name, type, size);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  AddGroup(exlrptMain, 1, "A8:J8", "WHO", nullptr);
  AddGroup(exlrptMain, 2, "A11:J11", "ID_CLIENT", nullptr);
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:J12");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:J40");
  SetTotalRows(15, 29, 0);
  FCostRows = {12};
  FHideWidth = 8;
  CheckColumn = 7;  // the service in F (6), its balance in G
}

void TEXLBalanceAccount::AfterCreate() {
  TEXLDebtorBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("BalanceAccount");
  // FillTotalFields(true) writes to these fields; lines without a service keep the blank.
  for (int i = 1; i <= 15; ++i) SetDictField("ACCOUNT_" + IntToStr(i), "");
}

void TEXLBalanceAccount::AddResFields() {
  TEXLDebtorBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 8, 10, 11, 12, 13, 14});
}

void TEXLBalanceAccount::Prepare() {
  TEXLDebtorBaseDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  FProc->Open();
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    const std::string sumDate = FProc->FieldByName("SUM_DATE")->AsString();
    const double balance = FProc->FieldByName("BALANCE")->AsFloat();
    const int service = FProc->FieldByName("ID_SERVICE")->AsInteger();
    // A row is dropped when its balance is zero and SUM_DATE is "_0", that is, no date and a zero
    // amount. A zero balance with a real amount stays.
    if (!(balance == 0 && sumDate == "_0")) {
      const double account = TenThousandths(sumDate);
      DS->Append();
      DS->FieldByName("WHO")->SetValue(FProc->FieldByName("CLIENT_TYPE")->Value());
      DS->FieldByName("NAME_WHO")
          ->SetAsString(TranslateAplText(FProc->FieldByName("CLIENT_TYPE")->AsInteger() == 2 ? rrstrFirms
                                                                                             : rrstrPrivatePersons));
      DS->FieldByName("ID_CLIENT")->SetValue(FProc->FieldByName("CLIENT_ID")->Value());
      DS->FieldByName("Client_Name")->SetValue(FProc->FieldByName("CLIENT_NAME")->Value());
      DS->FieldByName("ID_SERVICE")->SetAsInteger(service);
      DS->FieldByName("NAME_SERVICE")->SetValue(FProc->FieldByName("SERVICE_NAME")->Value());
      DS->FieldByName("BALANCE")->SetAsFloat(balance);
      DS->FieldByName("DATE_ACCOUNT")->SetAsString(BeforeBar(sumDate));
      // "_0" leaves the cell blank, while "D_250000" gives "D" as the date and "25" here; the
      // total below receives the number in both cases.
      DS->FieldByName("ACCOUNT")->SetAsString(sumDate == "_0" ? std::string() : FloatToStr(account));
      DS->Post();
      AddTotal(service, FProc->FieldByName("SERVICE_NAME")->AsString(), balance, account);
    }
    // Stands outside the test above, so a dropped row can still supply the main service's name.
    if (service == 1 && MainServiceName.empty()) MainServiceName = FProc->FieldByName("SERVICE_NAME")->AsString();
  }
}

void TEXLBalanceAccount::BeforeBuild() {
  // No columns are deleted in this report, so G and H keep their letters and CheckColumn stays at
  // 7.
  SetNumberFormat("G12;G15:G29;H12;H15:H29", "", 1);
  FoldTotals();
  FillTotalFields(true);
}
