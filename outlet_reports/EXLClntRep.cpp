/*
 * Builds a client turnover report in eight variants from one class: FKind picks the variant, and a
 * table of template ranges supplies its bands, formats and sort orders. The constructor creates
 * the procedures, the row dataset DS, the totals dataset DS_2 and the bands; AfterCreate then
 * gives DS_2 its storage and has to run before rows are counted. For an item, CountItem makes up
 * to two passes, in which ReadItemRows copies cursor rows into DS and AddServiceTotal sums the
 * same rows into DS_2. Before the build the options choose the sort index and remove groups and
 * columns to match. During the build the totals row keeps its tags, so that DoAfterBuild can write
 * DS_2 into it.
 */
#include "EXLClntRep.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "CellRef.h"

namespace {

// Groups are listed from the outermost inwards, so headers run down the template and footers run
// back up: in clnt, group 1 has rows 9 and 24, while group 5 has rows 14 and 15.
struct TGroupDef {
  int Group;
  const char* Header;
  const char* Key;  // nullptr: the caption field
  const char* Footer;
};

// What each class's sheet looks like to the code: bands, the default number
// formats and the totals block (template range and row).
struct TLayout {
  const char* Sheet;
  const char* Title;
  std::vector<TGroupDef> Groups;
  const char* Detail;  // nullptr: the lowest group's footer carries the sums
  const char* Summary;
  const char* Amount;
  // An empty string means the sheet has no such cells, and the build skips the format.
  const char* Currency;
  const char* Cost;
  // Must name the same row as TotalsRow: KeepTotalTags tests the number, while DoAfterBuild parses
  // this text.
  const char* Totals;
  int TotalsRow;
  // Sort order without terminal detail. Index2 adds ID_TERMINAL after the caption. Both follow the
  // nesting of the groups, because a group stays whole only if its rows are adjacent.
  const char* Index1;
  const char* Index2;
};

// The layouts are local statics, built on the first call, so the returned reference stays valid
// for callers to hold.
const TLayout& LayoutOf(TEXLClntFamily::TKind Kind) {
  using K = TEXLClntFamily;
  static const TLayout clnt{"Clnt", "A1:O7",
                            {{1, "A9:O9", nullptr, "A24:O24"},
                             {2, "A10:O10", "ID_TERMINAL", "A22:O22"},
                             {3, "A11:O11", "SERVICE_NAME", "A20:O20"},
                             {4, "A13:O13", "CLIENT_NAME", "A16:O16"},
                             {5, "A14:O14", "PriceTPrice", "A15:O15"}},
                            nullptr, "A26:O57", "H15:H22;H31", "G15;I15;G31", "J15:N27;I31:M31", "F31:M31", 31,
                            "POSorGroup_NAME;SERVICE_NAME;CLIENT_NAME;PRICE",
                            "POSorGroup_NAME;ID_TERMINAL;SERVICE_NAME;CLIENT_NAME;PRICE"};
  static const TLayout clntFE{"ClntFE", "A1:L7",
                              {{1, "A9:L9", nullptr, "A20:L20"},
                               {2, "A11:L11", "ID_TERMINAL", "A18:L18"},
                               {3, "A13:L13", "SERVICE_NAME", "A16:L16"},
                               {4, "A14:L14", "CLIENT_NAME", "A15:L15"}},
                              nullptr, "A23:L39", "F15:F18;F28", "", "G15:K24;G28:J28", "E28:J28", 28,
                              "POSorGroup_NAME;SERVICE_NAME;CLIENT_NAME",
                              "POSorGroup_NAME;ID_TERMINAL;SERVICE_NAME;CLIENT_NAME"};
  // The client is nested above the service here, the reverse of clnt, so the keys of groups 3 and
  // 4 and the index strings are swapped together.
  static const TLayout clnt2{"Clnt2", "A1:O7",
                             {{1, "A9:O9", nullptr, "A26:O26"},
                              {2, "A11:O11", "ID_TERMINAL", "A24:O24"},
                              {3, "A13:O13", "CLIENT_NAME", "A22:O22"},
                              {4, "A15:O15", "SERVICE_NAME", "A18:O18"},
                              {5, "A16:O16", "PriceTPrice", "A17:O17"}},
                             nullptr, "A29:O59", "H17:H24;H33", "G17;G33;I17", "J17:N29;J33:M33", "F33:M33", 33,
                             "POS_NAME;CLIENT_NAME;SERVICE_NAME;PRICE",
                             "POS_NAME;ID_TERMINAL;CLIENT_NAME;SERVICE_NAME;PRICE"};
  static const TLayout clnt2FE{"Clnt2FE", "A1:L7",
                               {{1, "A9:L10", nullptr, "A20:L21"},
                                {2, "A11:L11", "ID_TERMINAL", "A18:L18"},
                                {3, "A13:L13", "CLIENT_NAME", "A16:L17"},
                                {4, "A14:L14", "SERVICE_NAME", "A15:L15"}},
                               nullptr, "A22:L39", "F15;F28", "", "G15:K24;G28:J28", "E28:J28", 28,
                               "POS_NAME;CLIENT_NAME;SERVICE_NAME", "POS_NAME;ID_TERMINAL;CLIENT_NAME;SERVICE_NAME"};
  // The shared group lists stand before the transaction layouts because each layout copies its
  // list when it is initialised.
  static const std::vector<TGroupDef> byService{{1, "A9:O10", nullptr, "A24:O25"},
                                                {2, "A11:O11", "ID_TERMINAL", "A22:O23"},
                                                {3, "A13:O14", "SERVICE_NAME", "A20:O21"},
                                                {4, "A15:O15", "CLIENT_NAME", "A18:O19"}};
  // Differs from byService only in the terminal header, which spans rows 11 and 12 instead of row
  // 11 alone.
  static const std::vector<TGroupDef> byServiceFE{{1, "A9:O10", nullptr, "A24:O25"},
                                                  {2, "A11:O12", "ID_TERMINAL", "A22:O23"},
                                                  {3, "A13:O14", "SERVICE_NAME", "A20:O21"},
                                                  {4, "A15:O15", "CLIENT_NAME", "A18:O19"}};
  // The same ranges as byService with the keys of groups 3 and 4 swapped.
  static const std::vector<TGroupDef> byClient{{1, "A9:O10", nullptr, "A24:O25"},
                                               {2, "A11:O11", "ID_TERMINAL", "A22:O23"},
                                               {3, "A13:O14", "CLIENT_NAME", "A20:O21"},
                                               {4, "A15:O15", "SERVICE_NAME", "A18:O19"}};
  // The transaction layouts have a detail band, row 16, which prints each row of DS; the summed
  // layouts leave it null and print from the footers of their lowest group.
  static const TLayout clntTrn{"ClntTrn", "A1:O7", byService, "A16:O16", "A26:O42", "H16:H22;H31", "I16;I31;J16",
                               "K16:N26;N27;K31:N31", "F31:N31", 31, "POSorGroup_NAME;SERVICE_NAME;CLIENT_NAME",
                               "POSorGroup_NAME;ID_TERMINAL;SERVICE_NAME;CLIENT_NAME"};
  static const TLayout clntTrnFE{"ClntTrnFE", "A1:O7", byServiceFE, "A16:O16", "A26:O44", "H16:H22;H32",
                                 "I16;I32;J16", "K16:N28;K32:N32", "F32:N32", 32,
                                 "POSorGroup_NAME;SERVICE_NAME;CLIENT_NAME",
                                 "POSorGroup_NAME;ID_TERMINAL;SERVICE_NAME;CLIENT_NAME"};
  static const TLayout clnt2Trn{"Clnt2Trn", "A1:O7", byClient, "A16:O16", "A26:O41", "H16;H18;H31", "I16;J16;I31",
                                "K16:N26;N27;K31:N31", "F31:N31", 31, "POS_NAME;CLIENT_NAME;SERVICE_NAME",
                                "POS_NAME;ID_TERMINAL;CLIENT_NAME;SERVICE_NAME"};
  static const TLayout clnt2TrnFE{"Clnt2TrnFE", "A1:O7", byClient, "A16:O16", "A26:O58", "H16;H18;H32",
                                  "I16;I32;J16", "K16:N26;N28;K32:N32", "F32:N32", 32,
                                  "POS_NAME;CLIENT_NAME;SERVICE_NAME", "POS_NAME;ID_TERMINAL;CLIENT_NAME;SERVICE_NAME"};
  switch (Kind) {
    case K::kClnt: return clnt;
    case K::kClntFE: return clntFE;
    case K::kClnt2: return clnt2;
    case K::kClnt2FE: return clnt2FE;
    case K::kClntTRN: return clntTrn;
    case K::kClntTrnFE: return clntTrnFE;
    case K::kClnt2TRN: return clnt2Trn;
    case K::kClnt2TRNFE: return clnt2TrnFE;
  }
  // The switch covers all eight kinds, so this serves only a value outside the enum.
  return clnt;
}

constexpr int ColA = 1, ColE = 5, ColF = 6, ColH = 8;

}  // namespace

// Prices become part of a group key through this text, so two rows share a price group only when
// their prices format alike.
std::string ClntPriceText(double Price) { return FloatToStr(Price); }

TEXLClntFamily::TEXLClntFamily(TKind AKind, TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z), FKind(AKind) {
  auto proc = [this](const char* name, const char* routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + routine);
    return p;
  };
  spBalance = proc("spBalance", "GET_POS_CLIENT_BALANCE");
  spExtBalance = proc("spExtBalance", "GET_POS_EXTCLIENT_BALANCE");
  // GetspProc returns this pointer, so it is set before anything can ask for the procedure.
  CurrentProc = spBalance;
  // Both range procedures call the same routine; ReadItemRows tells them apart with P_OWN, 1 for
  // spBalance and 0 for spExtBalance.
  spBalanceRange = proc("spBalanceRange", "GET_POS_CLIENT_BALANCE_RANGE");
  spExtBalanceRange = proc("spExtBalanceRange", "GET_POS_CLIENT_BALANCE_RANGE");

  const bool fe = WithFE(), trn = WithTrn(), byClient = ByClient();
  const int names = (trn || byClient) ? 120 : 100;
  // ReadItemRows walks these fields by name. A field added here needs a branch there, unless the
  // cursor has a numeric column of the same name.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, CaptionField(), ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  AddField(DS, "AMOUNT", ftFloat);
  // The summed variants without FE240 get PRICE here and the transaction variants get it below;
  // the summed FE240 variants have no price field at all.
  if (!trn && !fe) AddField(DS, "PRICE", ftFloat);
  AddField(DS, "BEFORE_SUMPRICE", ftFloat);
  AddField(DS, "DISCONT", ftFloat);
  AddField(DS, "SUMPRICE", ftFloat);
  AddField(DS, "CLIENT_NAME", ftString, names);
  if (trn) {
    AddField(DS, "PRICE", ftFloat);
    AddField(DS, "DATEOF", ftDateTime);
    AddField(DS, "OPERATION", ftString, 20);
    AddField(DS, "GRAF_NUM", ftString, 20);
  }
  if (fe) {
    AddField(DS, "FE240", ftInteger);
    AddField(DS, "BEFORE_SUMPRICE_FE", ftFloat);
    AddField(DS, "DISCONT_FE", ftFloat);
    AddField(DS, "SUMPRICE_FE", ftFloat);
  }
  AddField(DS, "AFTER_SUMNDS", ftFloat);
  AddField(DS, "ID_TERMINAL", ftInteger);
  AddField(DS, "EMITENT_NAME", ftString, names);
  if (!fe || trn) AddField(DS, "TERMINAL_PRICE", ftFloat);
  AddField(DS, "TERMINAL_SUMPRICE", ftFloat);
  if (fe) AddField(DS, "TERMINAL_SUMPRICE_FE", ftFloat);
  // The text key of group 5, which only kClnt and kClnt2 have.
  if (!fe && !trn) AddField(DS, "PriceTPrice", ftString, 50);

  // Holds one row per service, or per service and price, as ServiceAndPriceKey decides.
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 20);
  if (!fe || trn) AddField(DS_2, "PRICE", ftFloat);
  // This variant has the two fields in the opposite order. AddServiceTotal builds its record by
  // field name, so either order is filled correctly.
  if (FKind == kClnt2TRNFE) {
    AddField(DS_2, "BEFORE_SUMPRICE", ftFloat);
    AddField(DS_2, "AMOUNT", ftFloat);
  } else {
    AddField(DS_2, "AMOUNT", ftFloat);
    AddField(DS_2, "BEFORE_SUMPRICE", ftFloat);
  }
  for (const char* name : {"DISCONT", "SUMPRICE", "TERMINAL_SUMPRICE"}) AddField(DS_2, name, ftFloat);

  EXLRptMain = new TEXLReport(this);
  EXLRptMain->SetName("EXLRptMain");
  EXLReport = EXLRptMain;
  LayOutBands();
  EXLRptMain->OnBeforeBuild = [this](TEXLReport* s) { EXLRptMainBeforeBuild(s); };
  EXLRptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    EXLRptMainFormatCell(b, v, s, c, r, t);
  };
}

// Apart from POS_NAME for the by-client variants, the names differ only in letter case.
// ReadItemRows compares them in upper case, so one branch fills them all.
std::string TEXLClntFamily::CaptionField() const {
  switch (FKind) {
    case kClnt: return "POSorGroup_Name";
    case kClntFE:
    case kClntTRN: return "POSorGroup_NAME";
    case kClntTrnFE: return "POSOrGroup_NAME";
    default: return "POS_NAME";
  }
}

void TEXLClntFamily::LayOutBands() {
  const TLayout& layout = LayoutOf(FKind);
  EXLRptMain->Bands().Add(xlrbtTitle, layout.Title);
  // A null key stands for the caption field, whose name depends on the variant and so cannot be in
  // the static table.
  for (const TGroupDef& g : layout.Groups) AddGroup(g.Group, g.Header, g.Key ? g.Key : CaptionField(), g.Footer);
  if (layout.Detail) EXLRptMain->Bands().Add(xlrbtMasterData, layout.Detail);
  EXLRptMain->Bands().Add(xlrbtSummary, layout.Summary);
}

void TEXLClntFamily::AfterCreate() {
  // Needs the fields added in the constructor; until this call DS_2 has a structure but cannot
  // take rows.
  DS_2->CreateDataSet();
  EXLReport = EXLRptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  EXLRptMain->SetTemplSheet(LayoutOf(FKind).Sheet);
  // Stays blank unless the build sets the heading for service totals, so the caption prints empty
  // when they are off.
  SetDictField("CAPTIONITOG", "");
  CurrentProc = spBalance;
}

void TEXLClntFamily::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  // Runs after the base call and adds to ResGroups, so the groups chosen there are kept.
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11, 13});
}

void TEXLClntFamily::PrepareData() {
  // ReadItemRows opens a range cursor only when it is inactive. One left open from an earlier run
  // would go on serving the rows of the former dates and outlets.
  for (TOraStoredProc* range : {spBalanceRange, spExtBalanceRange}) range->Close();
  TEXLBasePOSZKRepDM::PrepareData();
}

// CurrentProc is switched before each base call because GetspProc hands it out. Each pass that
// finds rows takes its own ItemNo: an outlet with rows in both passes may get 3 and 4. With both
// options off, the item adds nothing.
void TEXLClntFamily::CountItem(TDBItem* Item) {
  if (AllowIntClients) {
    CurrentProc = spBalance;
    TEXLBasePOSZKRepDM::CountItem(Item);
    ReadItemRows(Item, spBalance, spBalanceRange);
  }
  if (AllowExtClients) {
    CurrentProc = spExtBalance;
    TEXLBasePOSZKRepDM::CountItem(Item);
    ReadItemRows(Item, spExtBalance, spExtBalanceRange);
  }
}

// Decides whether totals are split by price. With true, service 5 sold at 10 and at 12 gives two
// rows in DS_2; with false it gives one. The summed FE240 variants must get false, since their
// DS_2 has no PRICE field.
bool TEXLClntFamily::ServiceAndPriceKey() const {
  if (WithTrn()) return true;
  return (FKind == kClnt || FKind == kClnt2) && PriceGroup;
}

// Fills DS, and DS_2 when totals are on, with one item's rows from one procedure. The rows come
// either from Range, filtered to the item, or from Proc opened for this item alone; the copying
// below is the same for both.
void TEXLClntFamily::ReadItemRows(TDBItem* Item, TOraStoredProc* Proc, TOraStoredProc* Range) {
  Proc->Close();
  // The parameters do not exist until the SQL is prepared, and the assignments below need them;
  // later items find them in place.
  if (Proc->Params().Count() == 0) Proc->PrepareSQL();
  const int k0 = Item->Keys[0].AsInteger(), k2 = Item->Keys[2].AsInteger();
  // The item's rows: those of the range query shown for the outlet, or the
  // per-outlet query's, closed when the item is read.
  TOraStoredProc* rows = Proc;
  try {
    // The parameters are set even when the range is used, because Proc is passed on to
    // OpenOutletRange.
    Proc->ParamByName("PID_EMITENT")->SetAsFloat(k0);
    Proc->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    Proc->ParamByName("PID_POS")->SetAsFloat(k2);
    Proc->ParamByName("PSORT")->SetAsString(ByClient() ? "CLIENT" : "SERVICE");
    if (FKind == kClnt || FKind == kClnt2) Proc->ParamByName("P_ORDER_BY")->SetAsFloat(1);
    Proc->ParamByName("IS_GROUP")->SetAsFloat(ByGroup ? 1 : 0);
    Proc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    Proc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    if (OutletRangeWorth(Proc->Session())) {
      // Opened at the first item that needs it and left open, so later items only move the filter.
      if (!Range->Active()) {
        if (Range->ParamCount() == 0) Range->Prepare();
        Range->ParamByName("P_OWN")->SetAsFloat(Proc == spBalance ? 1 : 0);
        OpenOutletRange(Range, Proc);
      }
      // Equal lower and upper bounds keep just the rows with this pair of keys.
      Range->SetRange({k0, k2}, {k0, k2});
      rows = Range;
    } else {
      Proc->Open();
    }
    // An item without rows takes no number, so the IDs in DS have no gaps from empty outlets.
    if (rows->IsEmpty()) {
      Proc->Close();
      return;
    }
    ++ItemNo;
    const int fieldCount = DS->FieldCount();
    // One buffer serves all rows; every branch below assigns its field, so nothing is left over
    // from the previous row.
    std::vector<Variant> record(static_cast<size_t>(fieldCount));
    auto num = [rows](const char* name) { return rows->FieldByName(name)->AsFloat(); };
    for (rows->First(); !rows->Eof(); rows->Next()) {
      // The weight for the _FE sums: a BEFORE_SUMPRICE of 200 gives 200 with FE240 = 1 and 0 with
      // FE240 = 0. Variants without the split never read the column.
      const double fe = WithFE() ? rows->FieldByName("FE240")->AsInteger() : 0;
      for (int i = 0; i < fieldCount; ++i) {
        const std::string name = UpperCase(DS->Fields()[i]->FieldName());
        Variant& v = record[size_t(i)];
        if (name == "ID") v = ItemNo;
        else if (name == "ID_EMITENT") v = Item->Keys[0].AsInteger();
        else if (name == "ID_FILIAL") v = Item->Keys[1].AsInteger();
        else if (name == "ID_POS") v = Item->Keys[2].AsInteger();
        else if (name == "POSORGROUP_NAME" || name == "POS_NAME") v = Item->Name;
        else if (name == "ID_SERVICE" || name == "ID_TERMINAL" || name == "FE240")
          v = rows->FieldByName(name)->AsInteger();
        else if (name == "SERVICE_NAME") v = rows->FieldByName("SERVICE")->AsString();
        else if (name == "SUMPRICE") v = num("AFTER_SUMPRICE");
        else if (name == "CLIENT_NAME" || name == "OPERATION" || name == "GRAF_NUM")
          v = rows->FieldByName(name)->AsString();
        else if (name == "EMITENT_NAME") v = rows->FieldByName("CARD_HOLDER")->AsString();
        else if (name == "DATEOF") v = rows->FieldByName("DATEOF")->Value();
        else if (name == "BEFORE_SUMPRICE_FE") v = num("BEFORE_SUMPRICE") * fe;
        else if (name == "DISCONT_FE") v = num("DISCONT") * fe;
        else if (name == "SUMPRICE_FE") v = num("AFTER_SUMPRICE") * fe;
        else if (name == "TERMINAL_SUMPRICE_FE") v = num("TERMINAL_SUMPRICE") * fe;
        else if (name == "PRICETPRICE") {
          // For kClnt the key always holds both prices; for kClnt2 the terminal price joins only
          // with TermPrice. Prices 12 and 15 give "12-15" or just "12", and in the latter case
          // rows that differ only in terminal price share a group.
          const bool pair = FKind == kClnt || TermPrice;
          v = ClntPriceText(num("PRICE")) + (pair ? "-" + ClntPriceText(num("TERMINAL_PRICE")) : std::string());
        } else
          v = num(name.c_str());
      }
      DS->AppendRecord(record);
      // Sums the row just appended, so the service totals cover exactly the rows in DS.
      if (ShowSRVTotal) AddServiceTotal(rows);
      // Remembers the name of service 1 from the first row that has it; the cell formatting later
      // recognises that service's rows by this name.
      if (rows->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty())
        MainItemName = rows->FieldByName("SERVICE")->AsString();
    }
    // Closes only the per-outlet procedure. An open range cursor has to stay for the following
    // items and is closed in PrepareData.
    Proc->Close();
  } catch (...) {
    Proc->Close();
    throw;
  }
}

// Adds a cursor row to its total in DS_2, or starts one: amounts 10 and 15 of the same key end as
// one row with 25. When the key is the service alone, a PRICE field keeps the price of the first
// row met.
void TEXLClntFamily::AddServiceTotal(TCustomOraQuery* Cursor) {
  const int service = Cursor->FieldByName("ID_SERVICE")->AsInteger();
  const double price = Cursor->FieldByName("PRICE")->AsFloat();
  const bool found = ServiceAndPriceKey() ? DS_2->Locate("ID_SERVICE;PRICE", VarArrayOf({service, price}))
                                          : DS_2->Locate("ID_SERVICE", service);
  // Target and source names differ in one pair: SUMPRICE is summed from AFTER_SUMPRICE.
  static const std::pair<const char*, const char*> sums[] = {{"AMOUNT", "AMOUNT"},
                                                             {"BEFORE_SUMPRICE", "BEFORE_SUMPRICE"},
                                                             {"DISCONT", "DISCONT"},
                                                             {"SUMPRICE", "AFTER_SUMPRICE"},
                                                             {"TERMINAL_SUMPRICE", "TERMINAL_SUMPRICE"}};
  if (found) {
    DS_2->Edit();
    for (const auto& [to, from] : sums)
      DS_2->FieldByName(to)->SetAsFloat(DS_2->FieldByName(to)->AsFloat() + Cursor->FieldByName(from)->AsFloat());
    DS_2->Post();
    return;
  }
  std::vector<Variant> record;
  // AppendRecord takes values by position, so the record follows the field order of DS_2. The
  // service name is cut to 20 characters, the width of its field.
  for (int i = 0; i < DS_2->FieldCount(); ++i) {
    const std::string name = UpperCase(DS_2->Fields()[i]->FieldName());
    if (name == "ID_SERVICE") record.emplace_back(service);
    else if (name == "SERVICE") record.emplace_back(Utf8Copy(Cursor->FieldByName("SERVICE")->AsString(), 0, 20));
    else if (name == "PRICE") record.emplace_back(price);
    else if (name == "SUMPRICE") record.emplace_back(Cursor->FieldByName("AFTER_SUMPRICE")->AsFloat());
    else record.emplace_back(Cursor->FieldByName(name)->AsFloat());
  }
  DS_2->AppendRecord(record);
}

std::string TEXLClntFamily::TotalsRange() const { return LayoutOf(FKind).Totals; }
int TEXLClntFamily::TotalsRow() const { return LayoutOf(FKind).TotalsRow; }

// --- the build ---------------------------------------------------------------------------------------

void TEXLClntFamily::EXLRptMainBeforeBuild(TEXLReport*) {
  const TLayout& layout = LayoutOf(FKind);
  // The handler is wrapped once per object. Wrapping again at each build would nest the handlers
  // one deeper every time.
  if (!FTotalsKept) {
    FTotalsKept = true;
    const TEXLSetCellValueEvent former = EXLRptMain->OnSetCellValue;
    // KeepTotalTags runs first, so a handler set earlier receives the value it has already
    // restored or emptied.
    EXLRptMain->OnSetCellValue = [this, former](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      KeepTotalTags(b, t, o, c, v);
      if (former) former(b, t, o, c, v);
    };
  }
  // 1. Number formats.
  SetNumberFormat(layout.Amount, "", 1);
  if (*layout.Currency) SetNumberFormat(layout.Currency, "", 2);
  SetNumberFormat(layout.Cost, "", 3);
  TWorksheet& templ = EXLRptMain->TemplateSheet();
  TWorksheet& report = EXLRptMain->Sheet();

  // The transaction variants are finished inside this branch and return; the steps after it apply
  // to the summed sheets, whose columns lie elsewhere.
  if (WithTrn()) {
    // 2. The VAT cells of the footers and totals.
    if (FKind == kClnt2TRNFE && !ShowVAT)
      for (const char* range : {"K19:L19", "K21:L21", "K23:L23", "K25:L25", "K28:L28"}) report.Range(range).Clear();
    // 3. Terminal detail.
    if (ShowDetailPOS) {
      // The sort must match the groups that remain. For terminals 1 and 2 with services A and B,
      // Index2 gives 1A 1B 2A 2B; without the terminal group, Index1 gives A A B B, so each
      // service forms one group.
      DS->SetIndexFieldNames(layout.Index2);
    } else {
      DS->SetIndexFieldNames(layout.Index1);
      DeleteGroup("GroupHeader2");
      templ.Range("C:C").SetColumnWidth(0);
      report.Range("C:C").SetColumnWidth(0);
    }
    // 4. Service totals.
    if (ShowSRVTotal) {
      SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
    } else if (FKind == kClnt2TRNFE) {
      templ.Range("A30:M32").SetRowHeight(0);
    } else if (FKind == kClntTrnFE) {
      templ.Range("A30:O32").SetRowHeight(0);
      // The summary band also ends one row earlier, at 43 instead of 44.
      GetBandByType(xlrbtSummary, 1)->SetRange("A26:O43");
    } else {
      // The hidden rows include row 31, the totals row of both variants that get here.
      templ.Range("A29:O31").SetRowHeight(0);
    }
    // 5. Terminal prices, 6. card holders: the columns go.
    if (!TermPrice) {
      // Deleting J moves the next column into its place, so the second call removes what was K.
      DeleteColumn("J");
      DeleteColumn("J");
    }
    // G goes after J because a deletion shifts the columns to its right; in the reverse order J
    // would name another column.
    if (!ShowCardHolder) DeleteColumn("G");
    return;
  }

  const bool fe = WithFE();
  // 2. Terminal detail.
  if (ShowDetailPOS) {
    DS->SetIndexFieldNames(layout.Index2);
  } else {
    DS->SetIndexFieldNames(layout.Index1);
    DeleteGroup("GroupHeader2");
    if (FKind != kClnt2) templ.Range("D:D").SetColumnWidth(0);
    report.Range("D:D").SetColumnWidth(0);
  }
  // 3. Price grouping.
  if ((FKind == kClnt || FKind == kClnt2) && !PriceGroup) {
    // Group 4 now becomes the lowest and takes over the printing, so its bands move to template
    // rows laid out for that: in kClnt the header goes from row 13 to 12 and the footer from 16 to
    // 18.
    DeleteGroup("GroupHeader5");
    const bool clnt = FKind == kClnt;
    SetBandRange("GroupHeader4", clnt ? "A12:O12" : "A12:N12");
    SetBandRange(GetGroupFooterName(4), clnt ? "A18:O18" : "A18:N18");
    report.Range("G:G").SetColumnWidth(0);
    if (clnt)
      report.Range("I:I").SetColumnWidth(0);
    else
      templ.Range("G:G").SetColumnWidth(0);
  }
  // 4. Service totals.
  if (ShowSRVTotal) {
    SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
    if (FKind == kClnt2FE) DS_2->First();
  } else if (FKind == kClnt) {
    templ.Range("A29:O31").SetRowHeight(0);
  } else if (FKind == kClnt2) {
    templ.Range("A31:M33").SetRowHeight(0);
  }
  // 5. VAT, 6. terminal prices: the columns go.
  if (!ShowVAT) DeleteColumn(fe ? "K" : "N");
  // The VAT column lies to the right of these and was removed first, so the letters here still
  // hold.
  if (!TermPrice) {
    if (fe) {
      DeleteColumn("G");
    } else {
      DeleteColumn("I");
      DeleteColumn("I");
    }
  }
}

// The totals block is filled after the build: its row keeps its tags (or
// stays empty when no totals are asked for).
void TEXLClntFamily::KeepTotalTags(TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
  // Compares template rows, since the row's position in the output depends on how much data
  // precedes it.
  if (TemplateRow != TotalsRow()) return;
  // Reads the tag from the template sheet, because Value is what the build is about to write and
  // need not hold the tag any more.
  const Variant templ = XLValueToVariant(EXLRptMain->TemplateSheet().Value(TemplateRow, Col));
  if (!ContainsText(VarToStr(templ), "#DS_2.")) return;
  // With totals on, the tag itself goes into the cell for DoAfterBuild to fill; with totals off
  // the cell is left empty.
  Value = ShowSRVTotal ? templ : Variant();
}

// Gives the amount cell the cost format in rows of the main service. Those rows are known by "1"
// in column A in the body, or by the service name in the label column in the totals. The row
// numbers are template rows, so they must change together with the layouts.
void TEXLClntFamily::EXLRptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                          int TemplateRow) {
  const std::string text = VarToStr(Value);
  // Without the test for an empty name, blank cells would count as the main service whenever
  // service 1 does not occur.
  const bool main = !MainItemName.empty() && text == MainItemName;
  auto cost = [&](int column) { Sheet.Cells(Row, column).SetNumberFormat(GetCostFormat()); };
  // The row's cells emptied at once (an empty formula is an empty cell).
  auto emptyRow = [&](int lastCol) { TXLRange(Sheet, TXLArea{Row, 1, Row, lastCol}).SetValue(TXLValue()); };
  switch (FKind) {
    case kClnt:
      // The range 15 to 18 covers the footers of groups 5 and 4 and also row 18, where footer 4
      // moves when price grouping is off.
      if (Col == ColA && TemplateRow >= 15 && TemplateRow <= 18 && text == "1") cost(ColH);
      if (Col == ColF && TemplateRow == 31 && main) cost(ColH);
      break;
    case kClnt2:
      if (Col == ColA && TemplateRow >= 17 && TemplateRow <= 20 && text == "1") cost(ColH);
      if (Col == ColF && TemplateRow >= 33 && main) cost(ColH);
      break;
    case kClntFE:
    case kClnt2FE:
      if (FKind == kClntFE && Col == ColA && (TemplateRow == 15 || TemplateRow == 16) && text == "1") cost(ColF);
      if (FKind == kClnt2FE && Col == ColE && TemplateRow == 15 && main) cost(ColF);
      if (Col == ColE && TemplateRow >= 29 && TemplateRow <= 43 && main) cost(ColF);
      // The rows are given zero height instead of being deleted, so the rows below keep their
      // positions.
      if (Col == ColE && TemplateRow >= 26 && TemplateRow <= 28 && (text.empty() || !ShowSRVTotal))
        Sheet.Range("A" + IntToStr(Row) + ":L" + IntToStr(Row)).SetRowHeight(0);
      break;
    case kClntTRN:
    case kClnt2TRN:
      if (Col == ColA && text == "1" &&
          (TemplateRow == 16 || TemplateRow == 18 || (FKind == kClntTRN && TemplateRow == 20)))
        cost(ColH);
      if (Col == ColF && TemplateRow == 31 && main) cost(ColH);
      // Rows 19, 21, 23 and 25 are the lower halves of the two-row group footers, and row 27 lies
      // in the summary. No column is tested, so the row is emptied again at each cell formatted in
      // it.
      if (!ShowVAT && (TemplateRow == 19 || TemplateRow == 21 || TemplateRow == 23 || TemplateRow == 25 ||
                       TemplateRow == 27))
        emptyRow(15);
      break;
    case kClntTrnFE:
    case kClnt2TRNFE:
      if (Col == ColA && text == "1" && (TemplateRow == 16 || (FKind == kClnt2TRNFE && TemplateRow == 18)))
        cost(ColH);
      if (Col == ColF && TemplateRow == 32 && main) cost(ColH);
      // The same footer rows as in the variants without the split, but the summary row is 28 here
      // instead of 27.
      if (!ShowVAT && (TemplateRow == 19 || TemplateRow == 21 || TemplateRow == 23 || TemplateRow == 25 ||
                       TemplateRow == 28))
        emptyRow(FKind == kClntTrnFE ? 15 : 14);
      break;
  }
}

void TEXLClntFamily::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column A is needed during the build, where the formatting looks for "1" in it, so it can be
  // cleared only now.
  if (FKind != kClnt2FE) Sheet.Range("A:A").ClearContents();
  const bool byPrice = (FKind == kClnt || FKind == kClnt2) ? PriceGroup : (WithTrn() && FKind != kClnt2TRN);
  // Sets the order in which the totals are written.
  DS_2->SetIndexFieldNames(byPrice ? "ID_SERVICE;PRICE" : "ID_SERVICE");
  if (!ShowSRVTotal) return;
  const TXLArea area = ParseArea(TotalsRange());
  TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1);
  // Converts template rows into rows of the finished sheet: if row 31 of kClnt landed on row 120,
  // F31:M31 becomes F120:M120.
  const int first = GetRowInReport(area.Row1, summary), last = GetRowInReport(area.Row2, summary);
  // A row number below 1 is no sheet row, so nothing is written.
  if (first < 1 || last < 1) return;
  OutTotalDataSet(DS_2,
                  GetColumnName(area.Col1) + IntToStr(first) + ":" + GetColumnName(area.Col2) + IntToStr(last), false);
}
