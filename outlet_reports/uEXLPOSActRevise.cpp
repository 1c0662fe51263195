/*
 * Collects the sales of the checked outlets into three in-memory sets and lays them out as an act:
 * detail lines in DS, totals by service and price in DS_2, and counts of servicings and returns
 * per outlet in dsTRN. CountItem adds one item's rows to all three, so they must exist before it
 * runs. Prepare then drops cancelled lines and copies the counts into DS and DS_2. While the sheet
 * is built, the handlers adjust bands and formats but leave the tags of the totals block alone.
 * DoAfterBuild fills that block from DS_2 once its place on the sheet is known.
 */
#include "uEXLPOSActRevise.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Rows of the template, not of the finished sheet. They must move with the template: 12 is the
// detail line, 22 the single tagged line that DoAfterBuild expands into the totals.
constexpr int DataRow = 12, TotalsBlockRow = 22;

}  // namespace

TdmPOSActRevise::TdmPOSActRevise(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_ACT_REVISE = new TOraStoredProc(this);
  ospGET_ACT_REVISE->SetName("ospGET_ACT_REVISE");
  ospGET_ACT_REVISE->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_ACT_REVISE");
  opParam_pack = new TOraPackage(this);
  opParam_pack->SetName("opParam_pack");
  opParam_pack->SetPackageName("OWNER.PARAM_PACK");

  // CountItem appends records by position, so the order of these fields is part of its contract. A
  // field inserted in the middle shifts the values after it.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "PRICE", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "SERV_UNIT_DIMENSION", ftString, 50);
  AddField(DS, "BEFORE_SUMPRICE", ftFloat);
  AddField(DS, "DISCONT", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 120);
  // The counts are text in DS but numbers in DS_2, hence FloatToStr in Prepare for the first and
  // SetAsFloat for the second.
  AddField(DS, "sumSRVtrn", ftString, 300);
  AddField(DS, "SumReturnTrn", ftString, 300);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 50);
  AddField(DS_2, "AMOUNT", ftFloat);
  AddField(DS_2, "PRICE", ftFloat);
  AddField(DS_2, "SERV_UNIT_DIMENSION", ftString, 5);
  for (const char* name : {"SUMPRICE", "sumSRVtrn", "SumReturnTrn"}) AddField(DS_2, name, ftFloat);

  dsTRN = new TClientDataSet(this);
  dsTRN->SetName("dsTRN");
  // Here pos stands before filial, while the lookups name the keys as emitent, filial, pos. Locate
  // goes by name, but the AppendRecord in CountItem has to follow this order.
  for (const char* name : {"srvtrn", "returntrn", "emitent", "pos", "filial"}) AddField(dsTRN, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G8");
  AddGroup(1, "A10:G11", "POS_NAME", "A13:G17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:G12");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:G36");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    DoSetCellValue(b, t, o, c, v);
  };
}

void TdmPOSActRevise::AfterCreate() {
  DS_2->CreateDataSet();
  // The index puts the totals in service and price order and so decides which record is last. That
  // record matters: Prepare stores the counts of the whole act in it.
  DS_2->SetIndexFieldNames("ID_SERVICE;PRICE");
  dsTRN->CreateDataSet();
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("ActRevise");
  // The entries start out empty and get their real values in exlrptMainBeforeBuild.
  for (const char* name : {"Position", "PositionName", "Accountant", "AccountantName", "FirmReviseName", "FirmSaleName",
                           "FirmPositionName", "FirmAccountantName"})
    SetDictField(name, "");
}

void TdmPOSActRevise::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 11});
}

void TdmPOSActRevise::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospGET_ACT_REVISE;
  proc->Close();
  proc->UnPrepare();
  proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
  proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  proc->ParamByName("P_POS_NAME")->SetAsString(VarToStr(Item->Keys[3]));
  proc->Prepare();
  proc->Open();
  // An item without rows takes no number, so the numbering in ItemNo has no gap for it.
  if (proc->IsEmpty()) return;
  ++ItemNo;
  // The comparison starts afresh with each item, so lines are merged within one item and not
  // across two.
  Variant prevEmitent(0), prevFilial(0), prevPos(0), prevService(0);
  double prevPrice = 0;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    auto field = [proc](const char* name) { return proc->FieldByName(name); };
    const int service = field("ID_SERVICE")->AsInteger();
    const std::string name = field("SERVICE")->AsString();
    const double amount = field("AMOUNT")->AsFloat(), sum = field("SUMPRICE")->AsFloat(), price = field("PRICE")->AsFloat();
    // A row with zero quantity adds nothing to the lines, totals or counts, even if it carries a
    // sum or a TRNTYPE_QNT. It can still supply the main service's name below.
    if (amount != 0) {
      const Variant emitent = field("ID_EMITENT")->Value(), filial = field("ID_FILIAL")->Value(),
                    pos = field("ID_POS")->Value();
      // Only neighbouring rows are merged, so equal rows must arrive next to each other to become
      // one line. Rows of the same outlet, service and price with quantities 10 and -4 and sums
      // 300 and -120 give one line of 6 for 180. The IsEmpty test keeps Edit from running when
      // there is no last record to add to.
      const bool sameLine = VarToStr(emitent) == VarToStr(prevEmitent) && VarToStr(filial) == VarToStr(prevFilial) &&
                            VarToStr(pos) == VarToStr(prevPos) && service == prevService.AsInteger() &&
                            price == prevPrice && !DS->IsEmpty();
      if (sameLine) {
        DS->Last();
        DS->Edit();
        DS->FieldByName("AMOUNT")->SetAsFloat(DS->FieldByName("AMOUNT")->AsFloat() + amount);
        DS->FieldByName("SUMPRICE")->SetAsFloat(DS->FieldByName("SUMPRICE")->AsFloat() + sum);
        DS->Post();
      } else {
        prevEmitent = emitent;
        prevFilial = filial;
        prevPos = pos;
        prevService = Variant(service);
        prevPrice = price;
        DS->AppendRecord({ItemNo, emitent, filial, pos, field("POS_NAME")->AsString(), service, name, amount, price,
                          sum, field("SERV_UNIT_DIMENSION")->AsString(), double(service)});
      }
      // Unlike the detail lines, the totals are searched in full, so the same service and price
      // from different outlets meet in one record wherever they come in the reading order. The
      // same service at two prices stays two records.
      if (DS_2->Locate("ID_SERVICE;PRICE", VarArrayOf({service, price}))) {
        DS_2->Edit();
        DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + amount);
        DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() + sum);
        DS_2->Post();
      } else {
        // DoAfterBuild recognises the main service by this "[1] " prefix, so the two must be
        // changed together.
        DS_2->AppendRecord({service, "[" + IntToStr(service) + "] " + name, amount, price,
                            field("SERV_UNIT_DIMENSION")->AsString(), sum});
      }
      if (ShowTRNCount == 1) {
        // Either Locate finds the outlet's record or AppendRecord makes a zeroed one. Both leave
        // the cursor on it, which the Edit below relies on.
        if (!dsTRN->Locate("emitent;filial;pos", VarArrayOf({emitent, filial, pos})))
          dsTRN->AppendRecord({0.0, 0.0, emitent, pos, filial});
        // TRNTYPE 1 counts as a servicing, every other value as a return.
        const char* counter = field("TRNTYPE")->AsInteger() == 1 ? "srvtrn" : "returntrn";
        dsTRN->Edit();
        dsTRN->FieldByName(counter)->SetAsFloat(dsTRN->FieldByName(counter)->AsFloat() +
                                                field("TRNTYPE_QNT")->AsFloat());
        dsTRN->Post();
      }
    }
    if (service == 1 && MainItemName.empty()) MainItemName = name;
  }
}

void TdmPOSActRevise::Prepare() {
  SummarySet.reset();
  TEXLBasePOSZKRepDM::Prepare();
  // A line whose servicings and returns cancel out is no line of the act.
  DeleteCancelledLines(DS, "AMOUNT", "SUMPRICE");
  // This has to come before the counts are stored. The last record of DS_2 will hold them, and
  // deleting it afterwards would lose them. An outlet whose lines are all gone from DS is not
  // visited below, so its counts stay out of the act's totals.
  DeleteCancelledLines(DS_2, "AMOUNT", "SUMPRICE");
  if (ShowTRNCount == 0) return;
  double services = 0, returns = 0;
  std::string prev;
  double srv = 0, ret = 0;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const Variant emitent = DS->FieldByName("ID_EMITENT")->Value(), filial = DS->FieldByName("ID_FILIAL")->Value(),
                  pos = DS->FieldByName("ID_POS")->Value();
    const std::string key = VarToStr(emitent) + "," + VarToStr(filial) + "," + VarToStr(pos);
    // The counts are looked up and added once per run of rows of one outlet, so an outlet's rows
    // must stand together or it would be added twice. With three lines, 40 servicings and 2
    // returns, each line shows 40 and 2 but the act's totals grow by 40 and 2 once. The commas
    // keep keys such as 1,23,4 and 12,3,4 apart.
    if (key != prev) {
      prev = key;
      srv = ret = 0;
      if (dsTRN->Locate("emitent;filial;pos", VarArrayOf({emitent, filial, pos}))) {
        srv = dsTRN->FieldByName("srvtrn")->AsFloat();
        ret = dsTRN->FieldByName("returntrn")->AsFloat();
      }
      services += srv;
      returns += ret;
    }
    DS->Edit();
    DS->FieldByName("sumSRVtrn")->SetAsString(FloatToStr(srv));
    DS->FieldByName("SumReturnTrn")->SetAsString(FloatToStr(ret));
    DS->Post();
  }
  // An act left without totals has no record to carry the counts.
  if (!DS_2->IsEmpty()) {
    DS_2->Last();
    DS_2->Edit();
    DS_2->FieldByName("sumSRVtrn")->SetAsFloat(services);
    DS_2->FieldByName("SumReturnTrn")->SetAsFloat(returns);
    DS_2->Post();
  }
}

void TdmPOSActRevise::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("C12", "C13", 1);
  SetNumberFormat("C22", "C23", 1);
  SetNumberFormat("E12", "", 2);
  SetNumberFormat("E22", "", 2);
  SetNumberFormat("F12", "F13", 3);
  SetNumberFormat("F22", "F23", 3);

  // The job titles pass through translation, the people's names do not. These are the centre's
  // signers; those of the other side come from the options set before Prepare.
  SetDictField("Position", TranslateAplText(opParam_pack->VariableByName("MGR_JOBTITLE").AsString()));
  SetDictField("Accountant", TranslateAplText(opParam_pack->VariableByName("MB_JOBTITLE").AsString()));
  SetDictField("PositionName", opParam_pack->VariableByName("MANAGER").AsString());
  SetDictField("AccountantName", opParam_pack->VariableByName("MAINBUH").AsString());
  SetDictField("FirmPositionName", DirectorName);
  SetDictField("FirmAccountantName", AccountantName);
  SetDictField("FirmReviseName", FirmReviseName);
  SetDictField("FirmSaleName", GetFirmInfo("FIRM_NAME"));

  TEXLReportBand* footer = exlrptMain->Bands().Find("GroupFooter1 - GH1");
  if (ShowTRNCount != 0) {
    if (footer) footer->SetRange("A13:G16");
  } else {
    if (footer) footer->SetRange("A13:G13");
    // The same number twice is intended: once row 25 is gone, the old row 26 has moved up into its
    // place.
    DeleteRow(25);
    DeleteRow(25);
  }
  GetBandByType(xlrbtSummary, 1)->SetRange("A18:G38");
  // Without the header and detail bands, the group footer is what remains of an outlet: its total
  // line.
  if (OnlyTotal) {
    if (TEXLReportBand* title = exlrptMain->Bands().Find("Title")) title->SetRange("A1:G7");
    if (FindBand("GroupHeader1")) DeleteBand("GroupHeader1");
    if (FindBand("MasterData")) DeleteBand("MasterData");
  }
  // C13 is the quantity in the outlet's total and C23 the one in the act's total. Blanking them in
  // the template leaves the sums in place.
  if (!NeedAmountTotals) {
    SetRangeValues("C13", Null);
    SetRangeValues("C23", Null);
  }
  // The last line of the totals block carries the counts of the whole act.
  DS_2->Last();
}

// The totals block keeps its tags through the build: it is filled after it.
void TdmPOSActRevise::DoSetCellValue(TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
  // Columns 2 to 6 are the B to F range that DoAfterBuild passes on. Putting the template's own
  // text back stops the build from replacing the tags with the values of one DS_2 record.
  if (TemplateRow == TotalsBlockRow && Col >= 2 && Col <= 6)
    Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
}

void TdmPOSActRevise::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                           int TemplateRow) {
  // The service is recognised by its printed name, so the match must be exact. The test for an
  // empty name keeps blank cells from matching when service 1 did not occur.
  if (TemplateRow != DataRow || Col != 2 || MainItemName.empty() || VarToStr(Value) != MainItemName) return;
  Sheet.Cells(Row, 3).SetNumberFormat(GetCostFormat());
}

void TdmPOSActRevise::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Detail lines push the block down, so its template row has to be translated into a sheet row. A
  // result below 1 means there is no block to fill.
  const int row = GetRowInReport(TotalsBlockRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  OutTotalDataSet(DS_2, "B" + IntToStr(row) + ":F" + IntToStr(row), false);
  // The main service's quantity has the cost digits.
  for (int r = row; r < row + DS_2->RecordCount(); ++r)
    if (VarToStr(XLValueToVariant(Sheet.Value(r, 2))) == "[1] " + MainItemName) Sheet.Cells(r, 3).SetNumberFormat(GetCostFormat());
}
