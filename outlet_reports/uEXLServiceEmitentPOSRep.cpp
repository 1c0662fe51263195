/*
 * Builds the turnover sheet from two server routines, one for the own clients and one for the
 * clients of other issuers. CountItem takes one item, reads the routines that IntClients and
 * ExtClients ask for, and adds rows to DS or merges figures into rows already there.
 * exlrptMainBeforeBuild then sums DS by service into DS_2, and DoAfterBuild writes DS_2 over the
 * totals row, whose tags were held back during the build. WorkProc is shared state: it points to
 * the routine being read, and AppendRow, GetspProc and the error path in CountItem all go through
 * it.
 */
#include "uEXLServiceEmitentPOSRep.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The template row of one service's totals (the block is rows 20 and 21).
constexpr int TotalsRow = 21;

}  // namespace

TEXLServiceEmitentPOSRep::TEXLServiceEmitentPOSRep(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetServiceEmitentTORep = new TOraStoredProc(this);
  ospGetServiceEmitentTORep->SetName("ospGetServiceEmitentTORep");
  ospGetServiceEmitentTORep->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_SERVICE_EMITENT_POS");
  ospGetServiceExternEmitentPos = new TOraStoredProc(this);
  ospGetServiceExternEmitentPos->SetName("ospGetServiceExternEmitentPos");
  ospGetServiceExternEmitentPos->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_SERVICE_EXTERN_EMITENT_POS");

  // AppendRow fills these fields by position, so their order here is the order of its value list.
  // The list has 13 values for 14 fields and ends at EMITENT_NAME; BEFORE_SUMPRICE comes last and
  // gets no value from it.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "FILIAL_ID", ftInteger);
  AddField(DS, "POS_ID", ftInteger);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "ADDRESS", ftString, 255);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "PRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "TERM_NUM", ftInteger);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "BEFORE_SUMPRICE", ftFloat);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftFloat);
  AddField(DS_2, "SERVICE", ftString, 50);
  // DS_2 spells DISCOUNT like the routines' results, while DS has DISCONT. Fields are found by
  // these texts at run time, so a spelling changed here must change in each lookup too.
  for (const char* name : {"AMOUNT", "PRICE", "DISCOUNT", "SUMPRICE"}) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I6");
  // The three groups nest as issuer, outlet, terminal. AfterCreate indexes DS by the same keys in
  // the same order, which keeps the rows of one group together.
  AddGroup(1, "A8:I8", "EMITENT_NAME", "A18:I18");
  AddGroup(2, "A10:I10", "POS_ID", "A16:I16");
  AddGroup(3, "A11:I11", "TERM_NUM", "A14:I14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:I12");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:I30");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLServiceEmitentPOSRep::AfterCreate() {
  DS_2->CreateDataSet();
  DS_2->SetIndexFieldNames("ID_SERVICE");
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("ServiceEmitentPOS");
  DS->SetIndexFieldNames("EMITENT_NAME;POS_ID;TERM_NUM;ID_SERVICE");
  // GetspProc returns WorkProc, so it gets a routine here, before CountItem has chosen one.
  WorkProc = ospGetServiceEmitentTORep;
}

void TEXLServiceEmitentPOSRep::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 5, 9, 10, 11});
}

TOraStoredProc* TEXLServiceEmitentPOSRep::GetspProc() { return WorkProc; }

void TEXLServiceEmitentPOSRep::AppendRow(TDBItem* Item) {
  auto f = [this](const char* name) { return WorkProc->FieldByName(name); };
  // The routine gives the sum after the discount, and the price before it is worked out: a
  // SUMPRICE of 950 with a DISCOUNT of 50 is stored as PRICE 1000, DISCONT 50, SUMPRICE 950.
  const double sum = f("SUMPRICE")->AsFloat(), discount = f("DISCOUNT")->AsFloat();
  DS->AppendRecord({Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(), Item->Name,
                    VarToStr(Item->Keys[4]), f("ID_SRV")->AsFloat(), f("SRV_NAME")->AsString(), f("AMOUNT")->AsFloat(),
                    sum + discount, discount, sum, f("TERM_NUM")->AsInteger(), f("EM_GDE_OBSL")->AsString()});
  // The name of service number 1 is taken from the first row that has it and kept for the whole
  // report; exlrptMainFormatCell compares cells with it.
  if (MainItemName.empty() && f("ID_SRV")->AsInteger() == 1) MainItemName = f("SRV_NAME")->AsString();
}

void TEXLServiceEmitentPOSRep::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  // Makes the given routine the current one and reopens it for the item. WorkProc is set before
  // anything can fail, so the handler below closes the right routine. Only the second routine is
  // given P_FILIAL_ID.
  auto open = [this, Item](TOraStoredProc* proc, bool withFilial) {
    WorkProc = proc;
    proc->Close();
    proc->ParamByName("P_EMITENT_ID")->SetAsFloat(Item->Keys[0].AsInteger());
    proc->ParamByName("P_POS_ID")->SetAsFloat(Item->Keys[2].AsInteger());
    if (withFilial) proc->ParamByName("P_FILIAL_ID")->SetAsFloat(Item->Keys[1].AsInteger());
    proc->ParamByName("IS_GROUP")->SetAsFloat(ByGroup ? 1 : 0);
    proc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    proc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    proc->Open();
  };
  try {
    if (IntClients) {
      open(ospGetServiceEmitentTORep, false);
      for (WorkProc->First(); !WorkProc->Eof(); WorkProc->Next()) AppendRow(Item);
      WorkProc->Close();
    }
    if (ExtClients) {
      open(ospGetServiceExternEmitentPos, true);
      // The other issuers' clients join the own clients' line of the service
      // at the outlet, whatever their terminal.
      for (WorkProc->First(); !WorkProc->Eof(); WorkProc->Next()) {
        const double service = WorkProc->FieldByName("ID_SRV")->AsFloat();
        // Merging is tried only when the own clients were read too; without them each row is
        // appended and keeps its own terminal. A match can also be a row appended earlier in this
        // loop, so repeated rows of one service add up.
        if (IntClients && DS->Locate("ID;POS_ID;ID_SERVICE", VarArrayOf({Item->Keys[0].AsInteger(),
                                                                                 Item->Keys[2].AsInteger(), service}))) {
          const double sum = WorkProc->FieldByName("SUMPRICE")->AsFloat();
          const double discount = WorkProc->FieldByName("DISCOUNT")->AsFloat();
          DS->Edit();
          auto add = [this](const char* name, double value) {
            DS->FieldByName(name)->SetAsFloat(DS->FieldByName(name)->AsFloat() + value);
          };
          add("AMOUNT", WorkProc->FieldByName("AMOUNT")->AsFloat());
          add("PRICE", sum + discount);
          add("DISCONT", discount);
          add("SUMPRICE", sum);
          DS->Post();
        } else {
          AppendRow(Item);
        }
      }
      WorkProc->Close();
    }
  } catch (...) {
    // Closes whichever routine was being read and passes the error on to the caller.
    if (WorkProc) WorkProc->Close();
    throw;
  }
}

void TEXLServiceEmitentPOSRep::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("F12", "", 1);
  SetNumberFormat("F21", "", 1);
  SetNumberFormat("G12", "G18", 3);
  SetNumberFormat("G21", "", 3);
  SetNumberFormat("H12", "I18", 3);
  SetNumberFormat("H21", "I21", 3);
  if (!ShowPOSAddress) SetRangeValues("F10", Null);
  if (!ShowSRVTotals) {
    // The block is template rows 20 and 21. Deleting row 20 moves row 21 up into its place, so the
    // same number is deleted twice.
    DeleteRow(20);
    DeleteRow(20);
    return;
  }
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const double service = DS->FieldByName("ID_SERVICE")->AsFloat();
    const double values[] = {DS->FieldByName("AMOUNT")->AsFloat(), DS->FieldByName("PRICE")->AsFloat(),
                             DS->FieldByName("DISCONT")->AsFloat(), DS->FieldByName("SUMPRICE")->AsFloat()};
    // DS_2 holds one record for a service: the first row met creates it and later rows add to it.
    // The values array and the list of names below must keep the same order.
    if (DS_2->Locate("ID_SERVICE", service)) {
      DS_2->Edit();
      int i = 0;
      for (const char* name : {"AMOUNT", "PRICE", "DISCOUNT", "SUMPRICE"}) {
        DS_2->FieldByName(name)->SetAsFloat(DS_2->FieldByName(name)->AsFloat() + values[i++]);
      }
      DS_2->Post();
    } else {
      DS_2->AppendRecord({service, DS->FieldByName("SERVICE_NAME")->AsString(), values[0], values[1], values[2],
                          values[3]});
    }
  }
  // The totals row keeps its tags through the build: it is filled after it.
  if (!FTotalsKept) {
    // The handler is wrapped once only; on a further build it would otherwise wrap itself again.
    // The former handler still serves the other cells.
    FTotalsKept = true;
    const TEXLSetCellValueEvent former = exlrptMain->OnSetCellValue;
    exlrptMain->OnSetCellValue = [this, former](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      if (t == TotalsRow && c >= GetColumnNumber("E") && c <= GetColumnNumber("I"))
        v = XLValueToVariant(EXLReport->TemplateSheet().Value(t, c));
      else if (former)
        former(b, t, o, c, v);
    };
  }
}

// The main service's quantity is money.
void TEXLServiceEmitentPOSRep::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col,
                                                    int Row, int TemplateRow) {
  // Column 5 (E) holds the service name and column 6 (F) the quantity. The name cell decides the
  // format of its neighbour, in the data row and the totals row alike.
  if (Col != 5 || (TemplateRow != 12 && TemplateRow != TotalsRow)) return;
  if (!MainItemName.empty() && VarToStr(Value) == MainItemName) Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
}

void TEXLServiceEmitentPOSRep::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  if (!ShowSRVTotals) return;
  // Template row 21 lands lower in the finished sheet, by as much as the data has grown, so its
  // place is looked up. A result below 1 means there is no row to fill.
  const int row = GetRowInReport(TotalsRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  OutTotalDataSet(DS_2, "E" + IntToStr(row) + ":I" + IntToStr(row), false);
}
