/*
 * Builds the services turnover workbook from an Oracle balance procedure. For each item CountItem
 * runs the procedure picked by GetspProc and spreads its rows over three client data sets: detail
 * rows in DS, one row per item with data in DS_Client, and running sums by service in DS_2. Just
 * before the build DS is sorted and the template trimmed to the options; DS_2 is written only
 * after the build, into a summary row whose cells were held back until then. AfterCreate has to
 * run before any counting, because it creates the two extra data sets that CountItem fills.
 */
#include "EXLService.h"

#include <cstdio>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Rows of the template sheet, not of the finished report. TotalBlockRow lies inside
// FirstServiceRow to LastServiceRow, so deleting that block also removes the place for the totals.
constexpr int DataRow = 14, TotalBlockRow = 26, FirstServiceRow = 24, LastServiceRow = 26;

}  // namespace

std::string PriceText(double Price) {
  if (Price == 0) return {};
  // Fifteen significant digits drop both trailing zeros and binary noise: 12.50 gives "12.5" and
  // 0.1 + 0.2 gives "0.3". Very large or very small prices come out with an exponent.
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", Price);
  std::string result = text;
  const std::string separator = FormatSettings().DecimalSeparator;
  if (const size_t dot = result.find('.'); dot != std::string::npos) result.replace(dot, 1, separator);
  return result;
}

TEXLServiceDM::TEXLServiceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                             int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // Both procedures are owned by this module and take the same parameters, so CountItem can fill
  // either one through the same code.
  auto proc = [this](const char* name, const char* routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + routine);
    return p;
  };
  SPService = proc("SPService", "GET_POS_BALANCE");
  ospServiceEmtDet = proc("ospServiceEmtDet", "GET_POS_BALANCE_EMT_DET");
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  oqServices->SetSQLText("SELECT * FROM &shema.V_DRZK_ECFIL001 WHERE RACTIVE = 1 ORDER BY ID_USLUGI");

  // DS: the seven common fields with the module's own among them.
  AddField(DS, "ID", ftInteger);
  // The order of these fields is a contract: the AppendRecord calls in CountItem and
  // AddEmptyServices pass twenty values by position, so a field added or moved here must be added
  // or moved there too.
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  AddField(DS, "AMOUNT", ftFloat);
  AddField(DS, "AFTER_PRICE", ftString, 50);
  AddField(DS, "BEFORE_SUMPRICE", ftFloat);
  AddField(DS, "DISCONT", ftFloat);
  AddField(DS, "SUMPRICE", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "TYPE_CLIENT", ftInteger);
  AddField(DS, "NAME_TYPE_CLIENT", ftString, 100);
  AddField(DS, "address", ftString, 200);
  AddField(DS, "emitent", ftString, 500);
  AddField(DS, "POS_CURRENCY", ftString, 60);
  AddField(DS, "POS_PRICE_IN_CURRENCY", ftFloat);
  // The cost in currency is text in this report, which is why the zero rows carry "0" as a string
  // for it.
  AddField(DS, "POS_COST_IN_CURRENCY", ftString, 60);

  DS_Client = new TClientDataSet(this);
  DS_Client->SetName("DS_Client");
  AddField(DS_Client, "ID", ftInteger);
  AddField(DS_Client, "ID_EMITENT", ftInteger);
  AddField(DS_Client, "ID_FILIAL", ftInteger);
  AddField(DS_Client, "ID_POS", ftInteger);
  AddField(DS_Client, "POS_NAME", ftString, 120);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 20);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O7");
  AddGroup(1, "A8:O9", "POS_NAME", "A20:O20");
  AddGroup(2, "A11:O11", "emitent", "A18:O18");
  AddGroup(3, "A12:O12", "TYPE_CLIENT", "A16:O16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:O14");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:O38");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLServiceDM::AfterCreate() {
  DS_Client->CreateDataSet();
  DS_2->CreateDataSet();
  // AddServiceTotal and AddEmptyServices look services up by this field, and the index also keeps
  // the totals in service order whatever order the items brought them in.
  DS_2->SetIndexFieldNames("ID_SERVICE");
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("Service");
  SetDictField("PriceTerm", "");
  SetDictField("CAPTIONITOG", "");
  // Gives all 75 numbered entries (15 services by 5 values) an empty text from the start.
  for (int n = 1; n <= 15; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
}

void TEXLServiceDM::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11});
}

TOraStoredProc* TEXLServiceDM::GetspProc() { return EmitentDetails ? ospServiceEmtDet : SPService; }

// Runs the procedure for one outlet or group and stores its rows. An item whose cursor is empty
// returns early: it takes no number, enters neither DS nor DS_Client, and so gets no zero rows
// even with ShowEmptyServices on.
void TEXLServiceDM::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = GetspProc();
  proc->Close();
  try {
    auto set = [proc](const char* name, double value) { proc->ParamByName(name)->SetAsFloat(value); };
    set("PID_EMITENT", Item->Keys[0].AsInteger());
    set("PID_FILIAL", Item->Keys[1].AsInteger());
    set("PID_POS", Item->Keys[2].AsInteger());
    set("P_SORT_TYPE_CLIENT", SortTypeClient);
    set("P_PRICE_TERM", PriceTerm ? 1 : 0);
    set("P_INT_EMITENTS", IntEmitents ? 1 : 0);
    set("P_EXT_EMITENTS", ExtEmitents ? 1 : 0);
    set("P_SEPARATE_FIX_PRICE", SeparateFixPrice ? 1 : 0);
    set("P_DISCONT", DiscontFP ? 1 : 0);
    set("P_EMITENT_GROUP_ID", EmitentGroupID);
    set("P_SHOW_CURRENCY_DATA", ShowCurrencyData ? 1 : 0);
    proc->Open();
    if (proc->IsEmpty()) {
      proc->Close();
      return;
    }
    // The number rises only once data is known to exist. It becomes ID in DS and DS_Client, the
    // value that ties an item's detail rows and zero rows together.
    ++ItemNo;
    const Variant k0 = Item->Keys[0], k1 = Item->Keys[1], k2 = Item->Keys[2];
    for (proc->First(); !proc->Eof(); proc->Next()) {
      const Variant type = proc->FieldByName("TYPE_CLIENT")->Value();
      const int service = proc->FieldByName("ID_SERVICE")->AsInteger();
      const std::string serviceName = proc->FieldByName("SERVICE")->AsString();
      DS->AppendRecord({ItemNo, k0, k1, k2, Item->Name, service, serviceName,
                        proc->FieldByName("AMOUNT")->AsFloat(),
                        PriceText(proc->FieldByName("AFTER_PRICE")->AsFloat()),
                        proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(), proc->FieldByName("DISCONT")->AsFloat(),
                        proc->FieldByName("AFTER_SUMPRICE")->AsFloat(), Variant::Null(), type,
                        ClientTypeName(type), Item->Keys[4],
                        EmitentDetails ? proc->FieldByName("Emitent")->AsString() : std::string(),
                        proc->FieldByName("POS_CURRENCY")->AsString(),
                        proc->FieldByName("POS_PRICE_IN_CURRENCY")->AsFloat(),
                        proc->FieldByName("POS_SUM_IN_CURRENCY")->AsString()});
      AddServiceTotal(proc);
      // The first non-empty name seen for service 1 is kept for the whole report;
      // exlrptMainFormatCell later recognises the service's rows by this name.
      if (service == 1 && MainItemName.empty()) MainItemName = serviceName;
      // ItemNo stays the same through the loop, so the first cursor row adds the item and the
      // later ones find it already there.
      if (!DS_Client->Locate("ID;ID_EMITENT;ID_FILIAL;ID_POS", VarArrayOf({ItemNo, k0, k1, k2})))
        DS_Client->AppendRecord({ItemNo, k0, k1, k2, Item->Name});
    }
    // Called after each item, yet it walks all the items gathered so far; for the earlier ones the
    // services are already present and nothing is added.
    if (ShowEmptyServices) AddEmptyServices();
    proc->Close();
  } catch (...) {
    // The cursor is closed on failure as well, and the error goes on to the caller.
    proc->Close();
    throw;
  }
}

// Adds the cursor's current row to the total of its service over all items. Amounts of 10 and then
// 5 for service 3 leave one row with 15.
void TEXLServiceDM::AddServiceTotal(TCustomOraQuery* Cursor) {
  static const char* const sums[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT"};
  const int service = Cursor->FieldByName("ID_SERVICE")->AsInteger();
  if (DS_2->Locate("ID_SERVICE", service)) {
    DS_2->Edit();
    for (const char* name : sums)
      DS_2->FieldByName(name)->SetAsFloat(DS_2->FieldByName(name)->AsFloat() + Cursor->FieldByName(name)->AsFloat());
    // Handled apart from the loop because the cursor calls this sum AFTER_SUMPRICE while DS_2
    // calls it SUMPRICE.
    DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() +
                                              Cursor->FieldByName("AFTER_SUMPRICE")->AsFloat());
    DS_2->Post();
    return;
  }
  // The first row of a service starts its total; the name is cut to 20 to fit the SERVICE field.
  DS_2->AppendRecord({service, Utf8Copy(Cursor->FieldByName("SERVICE")->AsString(), 0, 20),
                      Cursor->FieldByName("AMOUNT")->AsFloat(), Cursor->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                      Cursor->FieldByName("DISCONT")->AsFloat(), Cursor->FieldByName("AFTER_SUMPRICE")->AsFloat()});
}

// Zero rows for the active services an item with data had none of; the
// check keeps a row from being added twice over the items.
void TEXLServiceDM::AddEmptyServices() {
  oqServices->Close();
  oqServices->Open();
  for (DS_Client->First(); !DS_Client->Eof(); DS_Client->Next()) {
    const Variant id = DS_Client->FieldByName("ID")->Value();
    for (oqServices->First(); !oqServices->Eof(); oqServices->Next()) {
      const int service = oqServices->FieldByName("ID_USLUGI")->AsInteger();
      // The client type is not part of the match: a service sold to just one type counts as
      // present and gets no zero row for the others.
      if (DS->Locate("ID;ID_SERVICE", VarArrayOf({id, service}))) continue;
      DS->AppendRecord({id, DS_Client->FieldByName("ID_EMITENT")->Value(), DS_Client->FieldByName("ID_FILIAL")->Value(),
                        DS_Client->FieldByName("ID_POS")->Value(), DS_Client->FieldByName("POS_NAME")->Value(),
                        service, oqServices->FieldByName("NAZVANIE_USLUGI")->AsString(), 0.0, std::string(), 0.0,
                        0.0, 0.0, Variant::Null(), 0, std::string(), std::string(), std::string(), std::string(), 0.0,
                        std::string("0")});
    }
  }
  // The overall totals get zero rows too. If a later item does have such a service,
  // AddServiceTotal finds the zero row and adds to it.
  for (oqServices->First(); !oqServices->Eof(); oqServices->Next()) {
    const int service = oqServices->FieldByName("ID_USLUGI")->AsInteger();
    if (DS_2->Locate("ID_SERVICE", service)) continue;
    DS_2->AppendRecord({service, Utf8Copy(oqServices->FieldByName("NAZVANIE_USLUGI")->AsString(), 0, 20), 0.0, 0.0,
                        0.0, 0.0});
  }
  oqServices->Close();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLServiceDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Zero rows were appended after the real ones; sorting puts them among the rows of their own
  // item, with ID_SERVICE as the last key.
  DS->SetIndexFieldNames("ID;TYPE_CLIENT;ID_EMITENT;ID_FILIAL;ID_POS;ID_SERVICE");
  if (!EmitentDetails) DeleteGroup("GroupHeader2");
  if (SortTypeClient != 1) DeleteGroup("GroupHeader3");
  SetNumberFormat("J14;J27:J41", "", 1);
  SetNumberFormat("K14:N22;K27:N41", "", 3);
  SetNumberFormat("L14", "", 2);
  if (PriceTerm) SetDictField("SummaryDataInfo6", TranslateAplText(rstrCostPostPrice));
  if (ShowServiceTotal) {
    SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
    // The handler is wrapped once only. Without the flag each further build would wrap the
    // previous wrapper again. The former handler runs last, so it still has the final say on the
    // value.
    if (!FTotalsKept) {
      FTotalsKept = true;
      const TEXLSetCellValueEvent former = exlrptMain->OnSetCellValue;
      exlrptMain->OnSetCellValue = [this, former](TEXLReportBand* b, int t, int o, int c, Variant& v) {
        DoSetCellValue(b, t, o, c, v);
        if (former) former(b, t, o, c, v);
      };
    }
  } else {
    // Rows 24 to 26 go, 26 - 24 + 1 = 3 of them, so the summary band shrinks by the same three
    // rows, from O38 to O35.
    exlrptMain->TemplateSheet().DeleteRows(FirstServiceRow, LastServiceRow - FirstServiceRow + 1);
    GetBandByType(xlrbtSummary, 1)->SetRange("A22:O35");
  }
  if (!ShowPOSAddress) SetRangeValues("N9", Null);
  SetRangeValues("C7", TranslateAplText(ByGroup ? rstrPOSGroup : rstr_abr_POS));
}

// The totals block keeps its tags through the build: it is filled after it.
void TEXLServiceDM::DoSetCellValue(TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
  if (TemplateRow == TotalBlockRow && Col >= GetColumnNumber("I") && Col <= GetColumnNumber("N"))
    Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
}

void TEXLServiceDM::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                         int TemplateRow) {
  if (MainItemName.empty() || Col != GetColumnNumber("I")) return;
  if (TemplateRow != DataRow && (TemplateRow < 27 || TemplateRow > 41)) return;
  if (VarToStr(Value) != MainItemName) return;
  Sheet.Cells(Row, GetColumnNumber("J")).SetNumberFormat(GetCostFormat());
}

void TEXLServiceDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Unused columns are collapsed to zero width rather than deleted, so the letters used below
  // still point at the same columns.
  if (!SeparateFixPrice) Sheet.Range("L:L").SetColumnWidth(0);
  if (!ShowCurrencyData) Sheet.Range("F:H").SetColumnWidth(0);
  Sheet.Range("O:O").ClearContents();
  if (!ShowServiceTotal) return;
  // Translates template row 26 to its row in the finished sheet, which depends on how many data
  // rows came before it. A result below 1 means there is no place to write, and the totals are
  // left out.
  const int row = GetRowInReport(TotalBlockRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  OutTotalDataSet(DS_2, "I" + IntToStr(row) + ":N" + IntToStr(row), false);
}
