/*
 * Builds two turnover reports on a common base. In the first, CountItem copies the stored
 * procedure's rows for an outlet group to DS, and the bands group them by outlet group and client
 * group. In the second, DS holds single servicings; before the build they are also summed into
 * DS_2 by service and price pair, the tags of the totals row are kept through the build, and
 * DoAfterBuild fills that row in the finished sheet. Records are appended by position, so an
 * AddField list and its AppendRecord call must change together.
 */
#include "uEXLGroupPosGroupClient.h"

#include "LangPack.h"
#include "SysUtils.h"

// --- Report 24 -----------------------------------------------------------------------------------------

TEXLGroupPosGroupClientDM::TEXLGroupPosGroupClientDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_GROUP_POS_GROUP_CLIENT = new TOraStoredProc(this);
  ospGET_GROUP_POS_GROUP_CLIENT->SetName("ospGET_GROUP_POS_GROUP_CLIENT");
  ospGET_GROUP_POS_GROUP_CLIENT->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_GROUP_POS_GROUP_CLIENT");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "NamePOSGroup", ftString, 200);
  AddField(DS, "ID_GROUP_CLIENT", ftFloat);
  AddField(DS, "GROUP_CLN_NAME", ftString, 40);
  AddField(DS, "SERVICE_ID", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  exlMain = new TEXLReport(this);
  exlMain->SetName("exlMain");
  EXLReport = exlMain;
  exlMain->Bands().Add(xlrbtTitle, "A1:J7");
  AddGroup(1, "A9:J9", "ID", "A18:J18");
  AddGroup(2, "A11:J11", "ID_GROUP_CLIENT", "A15:J15");
  exlMain->Bands().Add(xlrbtMasterData, "A13:J13");
  exlMain->Bands().Add(xlrbtSummary, "A20:J32");
  exlMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("F13", "", 1);
    // The range spans the detail row 13, the footers in 15 and 18 and the first summary row 20, so
    // moving one of these bands means changing it.
    SetNumberFormat("G13:I20", "", 3);
  };
  exlMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                 int TemplateRow) {
    // The main service is recognised by its name in column D, and its amount in column F gets the
    // cost format. The test for an empty name keeps blank cells from matching when no row of
    // service 1 was met.
    if (Col == 4 && TemplateRow == 13 && !MainItemName.empty() && VarToStr(Value) == MainItemName)
      Sheet.Cells(Row, 6).SetNumberFormat(GetCostFormat());
  };
}

void TEXLGroupPosGroupClientDM::AfterCreate() {
  EXLReport = exlMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlMain->SetTemplSheet("PosGrpClnGrp");
}

void TEXLGroupPosGroupClientDM::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  // The numbers are added to what ResGroups holds after the base call, so that call has to come
  // first.
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 7, 8, 9, 10, 11, 12});
}

// Only Keys[2], the group's number, goes to the procedure. The same number is stored as ID, the
// key of the level 1 band.
void TEXLGroupPosGroupClientDM::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospGET_GROUP_POS_GROUP_CLIENT;
  proc->Close();
  try {
    proc->ParamByName("PID_GRPOS")->SetAsFloat(Item->Keys[2].AsInteger());
    proc->Open();
    if (!proc->IsEmpty()) {
      ++ItemNo;
      // The group's name comes back in a parameter and not in the rows, so it can be read only
      // after Open.
      const std::string groupName = proc->ParamByName("P_POSGROUPNAME")->AsString();
      auto f = [proc](const char* name) { return proc->FieldByName(name); };
      for (proc->First(); !proc->Eof(); proc->Next()) {
        DS->AppendRecord({Item->Keys[2].AsInteger(), groupName, f("ID_GROUP_CLIENT")->AsFloat(),
                          f("GROUP_CLN_NAME")->AsString(), f("ID_SERVICE")->AsFloat(), f("SERVICE")->AsString(),
                          f("AMOUNT")->AsFloat(), f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(),
                          f("AFTER_SUMPRICE")->AsFloat(), " "});
        // The first row of service 1 sets the name that OnFormatCell compares with; later rows and
        // items leave it unchanged.
        if (f("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty()) MainItemName = f("SERVICE")->AsString();
      }
    }
    proc->Close();
  } catch (...) {
    // Closes the cursor before the exception goes on, so a failed item doesn't leave it open.
    proc->Close();
    throw;
  }
}

// --- Report 27 -----------------------------------------------------------------------------------------

namespace {

// Template row of the totals by service, inside the summary band A19:R35. The number formats in
// exlrptMainBeforeBuild name row 25 in their own strings and must move with it.
constexpr int TotalBlockRow = 25;

}  // namespace

TEXLPOSClntSrvWorkline::TEXLPOSClntSrvWorkline(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_POS_WITH_WORK = new TOraStoredProc(this);
  ospGET_POS_WITH_WORK->SetName("ospGET_POS_WITH_WORK");
  ospGET_POS_WITH_WORK->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_POS_WITH_WORK");

  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftInteger);
  AddField(DS, "POS_NAME", ftString, 120);
  AddField(DS, "ID_CLIENT", ftFloat);
  AddField(DS, "WHO", ftInteger);
  AddField(DS, "CLIENT_NAME", ftString, 300);
  AddField(DS, "ID_SERVICE", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"PRICE", "AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE", "TERMINAL"})
    AddField(DS, name, ftFloat);
  AddField(DS, "WORKLINE_NAME", ftString, 100);
  AddField(DS, "ID_WORKLINE", ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "TRN_DATETIME", ftDateTime);
  // The card's graphic number in full (the field is wider than ten
  // characters: the demo centre's numbers are longer).
  AddField(DS, "CARD_NUMBER", ftString, 20);
  AddField(DS, "TERM_PRICE", ftFloat);
  AddField(DS, "TERM_SUMPRICE", ftFloat);
  AddField(DS, "OPERATION", ftString, 100);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  // The order of these fields is that of the AppendRecord call in exlrptMainBeforeBuild.
  // TERMINAL_SUMPRICE takes its value from the DS field TERM_SUMPRICE.
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 255);
  for (const char* name :
       {"TERM_PRICE", "PRICE", "AMOUNT", "TERMINAL_SUMPRICE", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"})
    AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:R7");
  AddGroup(1, "A9:R9", "POS_NAME", "A18:R18");
  // Terminal and shift have headers only; footers exist for the outlet at level 1 and the service
  // at level 4.
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:R10", 2).KeyField = "TERMINAL";
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A12:R13", 3).KeyField = "WORKLINE_NAME";
  AddGroup(4, "A14:R14", "SERVICE_NAME", "A17:R17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:R15");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:R35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // A 1 in column A of a detail row or service footer gives column M the cost format. Column A
    // is needed only during the build and is emptied in DoAfterBuild.
    if (Col == 1 && (TemplateRow == 15 || TemplateRow == 17) && VarToStr(Value) == "1")
      Sheet.Cells(Row, GetColumnNumber("M")).SetNumberFormat(GetCostFormat());
  };
}

void TEXLPOSClntSrvWorkline::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("POSClntSrvWorkline");
  DS_2->CreateDataSet();
  // The same three fields as in the Locate call of exlrptMainBeforeBuild. They also set the order
  // of the totals: by service, then terminal price, then client price.
  DS_2->SetIndexFieldNames("ID_SERVICE;TERM_PRICE;PRICE");
}

void TEXLPOSClntSrvWorkline::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11, 13});
}

// Appends an item's servicings to DS under a common ItemNo. Keys[1] isn't passed to the procedure,
// and ID_FILIAL stays Null in the records.
void TEXLPOSClntSrvWorkline::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospGET_POS_WITH_WORK;
  proc->Close();
  try {
    proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
    proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
    proc->ParamByName("PSELECT_TYPE")->SetAsFloat(SelectType);
    proc->ParamByName("P_SHOW_PRICE")->SetAsFloat(0);
    proc->Open();
    if (!proc->IsEmpty()) {
      // Counted only for items with rows, so the numbers have no gaps: if the second of three
      // items is empty, the third gets the number right after the first's.
      ++ItemNo;
      auto f = [proc](const char* name) { return proc->FieldByName(name); };
      for (proc->First(); !proc->Eof(); proc->Next())
        DS->AppendRecord({ItemNo, Item->Keys[0].AsInteger(), Null, Item->Keys[2].AsInteger(), Item->Name,
                          f("ID_CLIENT")->AsFloat(), f("WHO")->AsInteger(), f("CLIENT_NAME")->AsString(),
                          f("ID_SERVICE")->AsFloat(), f("SERVICE")->AsString(), f("PRICE")->AsFloat(),
                          f("AMOUNT")->AsFloat(), f("BEFORE_SUMPRICE")->AsFloat(), f("DISCOUNT")->AsFloat(),
                          f("AFTER_SUMPRICE")->AsFloat(), f("TERMINAL")->AsFloat(), f("WORKLINE_NAME")->AsString(),
                          f("ID_WORKLINE")->AsFloat(), Null, f("TRN_DATETIME")->Value(),
                          f("CARD_NUMBER")->AsString(), f("TERM_PRICE")->AsFloat(), f("POS_SUMPRICE")->AsFloat(),
                          f("OPERATION")->AsString()});
    }
    proc->Close();
  } catch (...) {
    proc->Close();
    throw;
  }
}

void TEXLPOSClntSrvWorkline::exlrptMainBeforeBuild(TEXLReport*) {
  SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
  SetDictField("POS", TranslateAplText(ByGroup ? rstrPOSGroups : rstr_abr_POS));
  SetNumberFormat("K15;L15;K25:L25", "", 2);
  SetNumberFormat("M15;M17;M25", "", 1);
  SetNumberFormat("N15:Q18;N20:Q20;N25:Q25", "", 3);
  // The totals by service and its two prices.
  DS_2->EmptyDataSet();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    // Both prices belong to the key. Service 1 sold at 50/48, 50/47 and again 50/48 gives two
    // records, and the third sale is added to the first one.
    const Variant keys = VarArrayOf({DS->FieldByName("ID_SERVICE")->AsInteger(), DS->FieldByName("TERM_PRICE")->AsFloat(),
                                     DS->FieldByName("PRICE")->AsFloat()});
    auto value = [this](const char* name) { return DS->FieldByName(name)->AsFloat(); };
    if (DS_2->Locate("ID_SERVICE;TERM_PRICE;PRICE", keys)) {
      DS_2->Edit();
      auto add = [this](const char* name, double v) {
        // Changes sums and no key fields, so the record keeps its place in the index.
        DS_2->FieldByName(name)->SetAsFloat(DS_2->FieldByName(name)->AsFloat() + v);
      };
      add("AMOUNT", value("AMOUNT"));
      add("TERMINAL_SUMPRICE", value("TERM_SUMPRICE"));
      add("BEFORE_SUMPRICE", value("BEFORE_SUMPRICE"));
      add("DISCONT", value("DISCONT"));
      add("SUMPRICE", value("SUMPRICE"));
      DS_2->Post();
    } else {
      DS_2->AppendRecord({DS->FieldByName("ID_SERVICE")->AsInteger(), DS->FieldByName("SERVICE_NAME")->AsString(),
                          value("TERM_PRICE"), value("PRICE"), value("AMOUNT"), value("TERM_SUMPRICE"),
                          value("BEFORE_SUMPRICE"), value("DISCONT"), value("SUMPRICE")});
    }
  }
  // The pass above left DS at its end.
  DS->First();
  // The totals keep their tags through the build: they are filled after it.
  if (!FTotalsKept) {
    // The handler is wrapped once per object. Without the flag each further build would wrap the
    // previous wrapper again.
    FTotalsKept = true;
    const TEXLSetCellValueEvent former = exlrptMain->OnSetCellValue;
    exlrptMain->OnSetCellValue = [this, former](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      if (t == TotalBlockRow && c >= GetColumnNumber("I"))
        v = XLValueToVariant(EXLReport->TemplateSheet().Value(t, c));
      else if (former)
        former(b, t, o, c, v);
    };
  }
}

void TEXLPOSClntSrvWorkline::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Rows inserted by the build push the summary down, so the template row has to be translated
  // into its row in the sheet. A result below 1 skips the fill.
  const int row = GetRowInReport(TotalBlockRow, GetBandByType(xlrbtSummary, 1));
  if (row >= 1) OutTotalDataSet(DS_2, "I" + IntToStr(row) + ":Q" + IntToStr(row), false);
  Sheet.Range("A:A").ClearContents();
}
