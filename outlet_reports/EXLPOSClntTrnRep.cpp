/*
 * Lists single servicings by outlet, terminal and service, and adds totals per service name at the
 * end. CountItem runs the procedure for one item, appends its rows to DS and adds the same figures
 * to DS_2. DS drives the nested bands during the build; DS_2 is written afterwards by DoAfterBuild
 * into the summary row whose tags a handler has kept. MainItemName, found while counting, later
 * tells the format handler which total gets the cost format.
 */
#include "EXLPOSClntTrnRep.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The sheet's rows: the detail, the service footer and the template of one
// service-total record.
constexpr int DataRow = 14, ServiceFooterRow = 16, TotalBlockRow = 23;

}  // namespace

TEXLPOSClntTrn::TEXLPOSClntTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spTrn2 = new TOraStoredProc(this);
  spTrn2->SetName("spTrn2");
  spTrn2->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_TRN_2");

  // The value list in CountItem follows these 21 fields by position, so both have to be changed
  // together.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 120);
  AddField(DS, "DATEOF", ftDateTime);
  // A required field refuses a record without a value; CountItem passes the terminal through
  // AsFloat, so it hands over a number.
  AddField(DS, "TERMINAL", ftFloat)->Required = true;
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "CARD_HOLDER", ftString, 50);
  AddField(DS, "OPERATION", ftString, 40);
  for (const char* name : {"PRICE", "ID_CLIENT", "WHO"}) AddField(DS, name, ftFloat);
  AddField(DS, "NAME_CLIENT", ftString, 120);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 255);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:P7");
  // The three levels enclose detail row 14: headers 9, 11 and 13 run inwards, the footers 16, 18
  // and 20 outwards.
  AddGroup(1, "A9:P10", "ID", "A20:P21");
  AddGroup(2, "A11:P11", "TERMINAL", "A18:P19");
  AddGroup(3, "A13:P13", "SERVICE_NAME", "A16:P17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:P14");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:P36");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLPOSClntTrn::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  DS_2->CreateDataSet();
  // Totals are looked up by name but sorted by ID_SERVICE, so a total stands where the first ID
  // met for its name puts it.
  DS_2->SetIndexFieldNames("ID_SERVICE");
  exlrptMain->SetTemplSheet("ClntServTrn");
  SetDictField("CaptionItog", "");
}

void TEXLPOSClntTrn::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11});
}

void TEXLPOSClntTrn::CountItem(TDBItem* Item) {
  spTrn2->Close();
  try {
    spTrn2->ParamByName("P_SEPARATE_IBS_TRN")->SetAsFloat(SeparateGoodsTrn ? 1 : 0);
    spTrn2->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    spTrn2->ParamByName("PID_FILIAL")->SetAsFloat(Item->Keys[1].AsInteger());
    spTrn2->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    spTrn2->Open();
    // An item without rows returns before it takes a number, which keeps the numbering free of
    // gaps.
    if (spTrn2->IsEmpty()) {
      spTrn2->Close();
      return;
    }
    ++ItemNo;
    auto f = [this](const char* name) { return spTrn2->FieldByName(name); };
    for (spTrn2->First(); !spTrn2->Eof(); spTrn2->Next()) {
      const int service = f("ID_SERVICE")->AsInteger();
      const std::string name = f("SERVICE")->AsString();
      const double amount = f("AMOUNT")->AsFloat(), before = f("BEFORE_SUMPRICE")->AsFloat(),
                   discount = f("DISCONT")->AsFloat(), sum = f("AFTER_SUMPRICE")->AsFloat();
      // The constant "0" falls on EMITENT_NAME.
      DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger(), Item->Keys[2].AsInteger(),
                        Item->Name, service, name, amount, before, discount, sum, "0", f("DATEOF")->Value(),
                        f("TERMINAL")->AsFloat(), f("CARDGRAFNUM")->AsString(), f("CARD_HOLDER")->AsString(),
                        f("OPERATION")->AsString(), f("PRICE")->Value(), f("ID_CLIENT")->Value(), f("WHO")->Value(),
                        f("NAME_CLIENT")->AsString()});
      // The totals go by the service's name: the first ID met stays.
      if (DS_2->Locate("SERVICE", Variant(name))) {
        // If services 3 and 8 have the same name and 3 comes first, the amounts of 8 are added to
        // the record of 3 and no record for 8 appears.
        DS_2->Edit();
        DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + amount);
        DS_2->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(DS_2->FieldByName("BEFORE_SUMPRICE")->AsFloat() + before);
        DS_2->FieldByName("DISCONT")->SetAsFloat(DS_2->FieldByName("DISCONT")->AsFloat() + discount);
        DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() + sum);
        DS_2->Post();
      } else {
        // AppendRecord stores the record itself, which is why Post stands in the other branch
        // alone.
        DS_2->AppendRecord({service, name, amount, before, discount, sum});
      }
      if (service == 1 && MainItemName.empty()) MainItemName = name;
    }
    spTrn2->Close();
  } catch (...) {
    spTrn2->Close();
    throw;
  }
}

void TEXLPOSClntTrn::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("K14:K18", "", 1);
  SetNumberFormat("K23", "", 1);
  SetNumberFormat("L14:O20", "", 3);
  // Has to follow the line before it: M14 lies inside L14:O20 and would otherwise get the format
  // of that range.
  SetNumberFormat("M14", "", 2);
  SetNumberFormat("L23:O25", "", 3);
  SetDictField("CaptionItog", TranslateAplText(rstrSumOfService) + ":");
  // The service totals keep their tags through the build: they are filled after it.
  if (!FTotalsKept) {
    // Set once, so that repeated builds do not stack one handler on another.
    FTotalsKept = true;
    const TEXLSetCellValueEvent former = exlrptMain->OnSetCellValue;
    // The whole template row 23 is kept as it is, since the totals are later written over columns
    // A to P. The other rows go on to the handler found here, if there was one.
    exlrptMain->OnSetCellValue = [this, former](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      if (t == TotalBlockRow)
        v = XLValueToVariant(EXLReport->TemplateSheet().Value(t, c));
      else if (former)
        former(b, t, o, c, v);
    };
  }
}

void TEXLPOSClntTrn::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                          int TemplateRow) {
  // In the detail and the service footer the mark is the value "1" in column A; in the totals it
  // is the service name in column H. An empty MainItemName is excluded so that blank cells do not
  // count as the main service.
  const bool flag = Col == 1 && (TemplateRow == DataRow || TemplateRow == ServiceFooterRow) && VarToStr(Value) == "1";
  const bool main = Col == GetColumnNumber("H") && TemplateRow == TotalBlockRow && !MainItemName.empty() &&
                    VarToStr(Value) == MainItemName;
  // Cells that meet neither test keep the number format assigned before the build.
  if (flag || main) Sheet.Cells(Row, GetColumnNumber("K")).SetNumberFormat(GetCostFormat());
}

void TEXLPOSClntTrn::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Comes before the totals are written: their range begins in column A, and clearing afterwards
  // would wipe what was put there.
  Sheet.Range("A:A").ClearContents();
  // Finds where template row 23 ended up below the detail rows. If it is now row 112, the totals
  // go to "A112:P112"; a result below 1 skips them.
  const int row = GetRowInReport(TotalBlockRow, GetBandByType(xlrbtSummary, 1));
  if (row >= 1) OutTotalDataSet(DS_2, "A" + IntToStr(row) + ":P" + IntToStr(row), false);
  if (!ShowCardHolder) Sheet.Range("I:I").SetColumnWidth(0);
}
