/*
 * Builds the services turnover workbook with goods transactions, where service numbers are text.
 * CountItem runs the procedure picked by GetspProc for one item, stores its rows in DS and notes
 * the item in DS_Client, from which AddEmptyServices can add zero rows. Each DS row carries both
 * the number as received and a padded key; the key serves for matching and sorting. Before the
 * build the template is cut down to the chosen options, and afterwards unused columns are
 * collapsed. AfterCreate has to come before counting, since it creates DS_Client.
 */
#include "EXLServiceGoodRep.h"

#include <cstdio>

#include "EXLService.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int DataRow = 14;

}  // namespace

std::string ServiceSortKey(const std::string& Number) {
  // As plain text "10" sorts before "9"; padded to equal length it sorts after it. A number of 20
  // or more characters is returned unchanged, which also keeps the unsigned subtraction below from
  // wrapping round.
  if (Number.size() >= 20) return Number;
  return std::string(20 - Number.size(), '0') + Number;
}

bool IsMainServiceNumber(const std::string& Number) {
  // The empty test has to come first, because back() on an empty string is undefined.
  if (Number.empty() || Number.back() != '1') return false;
  // The first character that is not "0" must also be the last one. "001" passes, with both at
  // position 2; "101" fails, because its first non-zero character is at position 0.
  return Number.find_first_not_of('0') == Number.size() - 1;
}

TEXLServiceGood::TEXLServiceGood(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const char* routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName(std::string("OWNER.POS_BALANCE_PACK.") + routine);
    return p;
  };
  ospGET_POS_BALANCE_IBS = proc("ospGET_POS_BALANCE_IBS", "GET_POS_BALANCE_IBS");
  ospGetPosBalanceIbsEmtDet = proc("ospGetPosBalanceIbsEmtDet", "GET_POS_BALANCE_IBS_EMT_DET");
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  oqServices->SetSQLText("SELECT * FROM &shema.V_DRZK_ECFIL001 WHERE RACTIVE = 1 ORDER BY ID_USLUGI");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  // Text, unlike the integer of the plain services report, so a number keeps its leading zeros as
  // the procedure sent them. ID_SERVICE_INT, last in the list, holds the padded form and is text
  // as well.
  AddField(DS, "ID_SERVICE", ftString, 40);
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
  AddField(DS, "emitent", ftString, 200);
  AddField(DS, "POS_CURRENCY", ftString, 60);
  AddField(DS, "POS_PRICE_IN_CURRENCY", ftFloat);
  AddField(DS, "POS_COST_IN_CURRENCY", ftFloat);
  AddField(DS, "ID_SERVICE_INT", ftString, 40);

  // One row per item that had data. AddEmptyServices takes the item's keys and name from here
  // instead of searching DS for them.
  DS_Client = new TClientDataSet(this);
  DS_Client->SetName("DS_Client");
  AddField(DS_Client, "ID", ftInteger);
  AddField(DS_Client, "ID_EMITENT", ftInteger);
  AddField(DS_Client, "ID_FILIAL", ftInteger);
  AddField(DS_Client, "ID_POS", ftInteger);
  AddField(DS_Client, "POS_NAME", ftString, 120);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O7");
  AddGroup(1, "A8:O9", "POS_NAME", "A20:O20");
  AddGroup(2, "A11:O11", "emitent", "A18:O18");
  AddGroup(3, "A12:O12", "TYPE_CLIENT", "A16:O16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:O14");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:O34");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLServiceGood::AfterCreate() {
  DS_Client->CreateDataSet();
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("ServiceGood");
  SetDictField("CaptionItog", "");
  // Ten numbered services by five values: 50 entries start as empty text.
  for (int n = 1; n <= 10; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
}

void TEXLServiceGood::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11});
}

// Both procedures take the same parameters; the detailed one is also read for the EMITENT field,
// which CountItem touches only when EmitentDetails is set.
TOraStoredProc* TEXLServiceGood::GetspProc() {
  return EmitentDetails ? ospGetPosBalanceIbsEmtDet : ospGET_POS_BALANCE_IBS;
}

// Counts one outlet or group. With an empty cursor it leaves before ItemNo moves, so such an item
// has no rows at all, not even zero rows. On an error the cursor is closed and the exception
// passed on.
void TEXLServiceGood::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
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
    ++ItemNo;
    const Variant k0 = Item->Keys[0], k1 = Item->Keys[1], k2 = Item->Keys[2];
    for (proc->First(); !proc->Eof(); proc->Next()) {
      const Variant type = proc->FieldByName("TYPE_CLIENT")->Value();
      const std::string service = proc->FieldByName("ID_SERVICE")->AsString();
      const std::string serviceName = proc->FieldByName("NAME_SERVICE")->AsString();
      // The 21 values go in by position and must follow the order of the AddField calls in the
      // constructor, ending with the padded key.
      DS->AppendRecord({ItemNo, k0, k1, k2, Item->Name, service, serviceName, proc->FieldByName("AMOUNT")->AsFloat(),
                        PriceText(proc->FieldByName("AFTER_PRICE")->AsFloat()),
                        proc->FieldByName("BEFORE_SUMPRICE")->AsFloat(), proc->FieldByName("DISCONT")->AsFloat(),
                        proc->FieldByName("SUMPRICE")->AsFloat(), Variant::Null(), type, ClientTypeName(type),
                        Item->Keys[4], EmitentDetails ? proc->FieldByName("EMITENT")->AsString() : std::string(),
                        proc->FieldByName("POS_CURRENCY")->AsString(),
                        proc->FieldByName("POS_PRICE_IN_CURRENCY")->AsFloat(),
                        proc->FieldByName("POS_SUM_IN_CURRENCY")->AsFloat(), ServiceSortKey(service)});
      // Numbers such as "1" and "01" both qualify. The first name found stays for all later items,
      // and exlrptMainFormatCell compares cells with it.
      if (IsMainServiceNumber(service) && MainItemName.empty()) MainItemName = serviceName;
      // Every cursor row of the item repeats the same four keys, so only the first one adds a
      // record.
      if (!DS_Client->Locate("ID;ID_EMITENT;ID_FILIAL;ID_POS", VarArrayOf({ItemNo, k0, k1, k2})))
        DS_Client->AppendRecord({ItemNo, k0, k1, k2, Item->Name});
    }
    // Has to follow the loop: the zero rows are decided by what the item already has in DS.
    if (ShowEmptyServices) AddEmptyServices();
    proc->Close();
  } catch (...) {
    proc->Close();
    throw;
  }
}

// Zero rows for the active services an item with data had none of. The
// services are matched by their padded number, so "1" and "01" are one
// service and no service appears twice for an item.
void TEXLServiceGood::AddEmptyServices() {
  oqServices->Close();
  oqServices->Open();
  for (DS_Client->First(); !DS_Client->Eof(); DS_Client->Next()) {
    const Variant id = DS_Client->FieldByName("ID")->Value();
    for (oqServices->First(); !oqServices->Eof(); oqServices->Next()) {
      char number[32];
      // At least two digits: 3 becomes "03" and 12 stays "12". The padded key is the same whether
      // the procedure wrote "3" or "03".
      std::snprintf(number, sizeof number, "%.2d", oqServices->FieldByName("ID_USLUGI")->AsInteger());
      const std::string key = ServiceSortKey(number);
      if (DS->Locate("ID;ID_SERVICE_INT", VarArrayOf({id, key}))) continue;
      // Zero rows have client type 0 and an empty price text, and they store the key as well, so
      // the next call finds them and does not add them again.
      DS->AppendRecord({id, DS_Client->FieldByName("ID_EMITENT")->Value(), DS_Client->FieldByName("ID_FILIAL")->Value(),
                        DS_Client->FieldByName("ID_POS")->Value(), DS_Client->FieldByName("POS_NAME")->Value(),
                        std::string(number), oqServices->FieldByName("NAZVANIE_USLUGI")->AsString(), 0.0,
                        std::string(), 0.0, 0.0, 0.0, Variant::Null(), 0, std::string(), std::string(), std::string(),
                        std::string(), 0.0, 0.0, key});
    }
  }
  oqServices->Close();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLServiceGood::exlrptMainBeforeBuild(TEXLReport*) {
  // The last sort key is the padded number, not ID_SERVICE, so service 9 comes before service 10
  // and the zero rows fall into place among the real ones.
  DS->SetIndexFieldNames("ID;TYPE_CLIENT;ID_EMITENT;ID_FILIAL;ID_POS;ID_SERVICE_INT");
  // A group level that was not asked for is taken out of the report before the build, with the
  // issuer level depending on EmitentDetails and the client type level on SortTypeClient being 1.
  if (!EmitentDetails) DeleteGroup("GroupHeader2");
  if (SortTypeClient != 1) DeleteGroup("GroupHeader3");
  SetNumberFormat("J14", "", 1);
  SetNumberFormat("K14:N19", "", 3);
  SetNumberFormat("L14", "", 2);
  if (PriceTerm) SetDictField("SummaryDataInfo6", TranslateAplText(rstrCostPostPrice));
  if (!ShowPOSAddress) SetRangeValues("N9", Null);
  SetRangeValues("C7", TranslateAplText(ByGroup ? rstrPOSGroup : rstr_abr_POS));
}

// The main service's quantity is money: the cost format. The service name
// stands in column I of the data row.
void TEXLServiceGood::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                           int TemplateRow) {
  // The test on MainItemName keeps blank cells from matching when no main service was met. Only
  // the data row is looked at, as this report has no totals by service.
  if (MainItemName.empty() || TemplateRow != DataRow || Col != GetColumnNumber("I")) return;
  if (VarToStr(Value) != MainItemName) return;
  Sheet.Cells(Row, GetColumnNumber("J")).SetNumberFormat(GetCostFormat());
}

void TEXLServiceGood::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Zero width hides a column without shifting the others, so the addresses on the following lines
  // stay valid.
  if (!SeparateFixPrice) Sheet.Range("L:L").SetColumnWidth(0);
  if (!ShowCurrencyData) Sheet.Range("F:H").SetColumnWidth(0);
  Sheet.Range("O:O").ClearContents();
}
