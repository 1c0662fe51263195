/*
 * Lays out and fills spreadsheet reports that share the loading and building of TEXLStatPlainDM. A
 * constructor gives Define a name, an Oracle routine and the dataset columns, then places the
 * bands over the template's cells. The hooks do the rest: SetParams hands the caller's settings to
 * the routine, CopyRow maps a cursor row to the dataset, BeforeBuild sets formats and dictionary
 * fields, and DoAfterBuild finishes the sheet. The black list and bonus reports load their data
 * themselves, from three cursors and from one function result. Bands, format cells and row rules
 * name the same template rows and must be changed together.
 */
#include "EXLStatPlainReports.h"

#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"
#include "uEXLOperation.h"

namespace {

// Adds a group header that breaks on KeyField and, unless Footer is null, a footer of the same
// level tied to it. The header reference and the footer's address are used after further bands are
// added, so the band list must keep its elements in place.
void AddGroup(TEXLReport* Report, int Level, const char* Header, const char* KeyField, const char* Footer) {
  TEXLReportBand& header = Report->Bands().Add(xlrbtGroupHeader, Header, Level);
  header.KeyField = KeyField;
  if (Footer) header.SetFooter(&Report->Bands().Add(xlrbtGroupFooter, Footer, Level));
}

// The choice rests on Firm alone and Who has no effect. Callers pass whether WHO equals 1, so
// other WHO values come out as private persons.
std::string Kind(int Who, bool Firm) {
  (void)Who;
  return TranslateAplText(Firm ? rrstrFirms : rrstrPrivatePersons);
}

}  // namespace

// --- report 1 --------------------------------------------------------------------------------------

TEXLProblemScores::TEXLProblemScores(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  FiguresOfToday = true;
  Define("ProblemScores", "GET_PROBLEM_BALANCE",
         {{"ID", ftFloat}, {"WHO", ftFloat}, {"SERVICE_NAME", ftString, 40}, {"Name", ftString, 100},
          {"Accessories", ftString, 400}, {"BALANCE", ftFloat}, {"TYPELIMIT", ftString, 32},
          {"CLIENT_TYPE", ftString, 100}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  // Level 1 is the outermost group. In the template the footers run inside out below the data row
  // 14: the client's at row 16, then the limit type's at row 18. The client type has no footer.
  AddGroup(exlrptMain, 1, "A9:G9", "TYPELIMIT", "A18:G18");
  AddGroup(exlrptMain, 2, "A10:G10", "CLIENT_TYPE", nullptr);
  AddGroup(exlrptMain, 3, "A12:G12", "ID", "A16:G16");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:G14");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:G33");
  // Row 14 is the data band's row and 6 is column F, the same cell BeforeBuild formats as F14. If
  // the band moves in the template, both have to follow.
  MainServiceRule(14, 5, {6});
}

void TEXLProblemScores::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 12, 13});
}

void TEXLProblemScores::Prepare() {
  TEXLStatPlainDM::Prepare();
  // These entries are added after the base Prepare has run, so the base does not see them during
  // its own work.
  SummarySet.set(0).set(3).set(4);
}

// Joins the parts that are not blank after trimming. Address and passport each bring two leading
// spaces as separator, even when nothing stands before them. Inn " 77 " with a blank address and
// passport "45" gives the VAT label with ": 77", two spaces, then the lowercased passport label
// with ": 45". Three blank parts give an empty text.
std::string TEXLProblemScores::Accessories(const std::string& Inn, const std::string& Address,
                                           const std::string& Passport) {
  std::string text;
  if (!Trim(Inn).empty()) text += TranslateAplText(rrstrVATNumber) + ": " + Trim(Inn);
  if (!Trim(Address).empty()) text += "  " + AnsiLowerCase(TranslateAplText(rrstrAddress)) + ": " + Trim(Address);
  if (!Trim(Passport).empty())
    text += "  " + AnsiLowerCase(TranslateAplText(rrstrPassportData)) + ": " + Trim(Passport);
  return text;
}

// The assignments follow the base copy, so they win over whatever it put into the same fields.
// Accessories has no column of its own in the cursor and is composed from INN, ADRESS and PASPORT.
void TEXLProblemScores::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  DS->FieldByName("Name")->SetValue(Cursor->FieldByName("NAME")->Value());
  DS->FieldByName("Accessories")->SetAsString(Accessories(Cursor->FieldByName("INN")->AsString(),
                                                          Cursor->FieldByName("ADRESS")->AsString(),
                                                          Cursor->FieldByName("PASPORT")->AsString()));
  // This text is also the key of group 2, so the group breaks when the wording changes, and the
  // colon becomes part of the header.
  DS->FieldByName("CLIENT_TYPE")->SetAsString(Kind(0, Cursor->FieldByName("WHO")->AsInteger() == 1) + ":");
}

void TEXLProblemScores::BeforeBuild() { SetNumberFormat("F14", "", 1); }

// --- report 4 --------------------------------------------------------------------------------------

TEXLCardsInBlackList::TEXLCardsInBlackList(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("Cards in black-list", "GET_CARD_IN_BLACK_LIST",
         {{"client", ftString, 255}, {"card", ftString, 255}, {"state", ftString, 40}, {"owner", ftString, 100},
          {"datetime", ftString, 30}, {"COMMENT_STATE", ftString, 255}, {"NAME_GROUP", ftString, 100},
          {"ROW_COUNT", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  AddGroup(exlrptMain, 1, "A9:G9", "client", "A13:G13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:G11");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:G16");
}

void TEXLCardsInBlackList::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  // Blank until BeforeBuild puts in the number of rows, which is not known before loading.
  SetDictField("CountRecord", "");
}

void TEXLCardsInBlackList::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 12});
}

void TEXLCardsInBlackList::SetParams(TOraStoredProc* Proc) {
  // The flag goes to the routine as the number 1 or 0.
  Proc->ParamByName("P_GROUP")->SetAsFloat(ShowClientGroup ? 1 : 0);
}

void TEXLCardsInBlackList::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // The routine names this column graf_number_card, so the card number is carried over by hand.
  DS->FieldByName("card")->SetValue(Cursor->FieldByName("graf_number_card")->Value());
}

// Counts the dataset's records, cards and not clients: a client with three listed cards adds 3.
void TEXLCardsInBlackList::BeforeBuild() { SetDictField("CountRecord", IntToStr(DS->RecordCount())); }

// --- report 7 --------------------------------------------------------------------------------------

TEXLCardService::TEXLCardService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("CardService", "GET_CARD_WITHOUT_TRN",
         {{"ur_or_phys", ftString, 40}, {"client_id", ftFloat}, {"card_id", ftString, 20},
          {"card_state", ftString, 40}, {"client_name", ftString, 255}, {"NAME_GROUP", ftString, 100},
          {"ROW_COUNT", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F7");
  // Three nested groups whose footers mirror the headers around data row 15: state at 17, client
  // at 19, firm or person at 21. The client group breaks on the ID, so two clients with the same
  // name stay apart.
  AddGroup(exlrptMain, 1, "A9:F9", "ur_or_phys", "A21:F21");
  AddGroup(exlrptMain, 2, "A11:F11", "client_id", "A19:F19");
  AddGroup(exlrptMain, 3, "A13:F13", "card_state", "A17:F17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:F15");
  exlrptMain->Bands().Add(xlrbtSummary, "A23:F24");
}

void TEXLCardService::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  SetDictField("report_date", "");
}

void TEXLCardService::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10});
}

// The caller must set both dates before loading. NotServicedSince goes to PDATEOF and IssuedBefore
// to P_DISTRIBUTE_DATE; they are not interchangeable.
void TEXLCardService::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("PDATEOF")->SetAsDateTime(NotServicedSince);
  Proc->ParamByName("P_DISTRIBUTE_DATE")->SetAsDateTime(IssuedBefore);
  Proc->ParamByName("P_GROUP")->SetAsFloat(ShowClientGroup ? 1 : 0);
}

// Does not call the base copy, because most cursor columns have other names than the dataset's
// fields. A field added to Define and read from the cursor therefore needs its own line here.
void TEXLCardService::CopyRow(TCustomOraQuery* Cursor) {
  DS->FieldByName("ur_or_phys")->SetAsString(Kind(0, Cursor->FieldByName("who")->AsInteger() == 1));
  DS->FieldByName("client_id")->SetValue(Cursor->FieldByName("id_client")->Value());
  DS->FieldByName("card_id")->SetValue(Cursor->FieldByName("grafnum")->Value());
  DS->FieldByName("card_state")->SetValue(Cursor->FieldByName("state")->Value());
  DS->FieldByName("client_name")->SetValue(Cursor->FieldByName("client_name")->Value());
  DS->FieldByName("NAME_GROUP")->SetValue(Cursor->FieldByName("name_GROUP")->Value());
}

// --- report 8 --------------------------------------------------------------------------------------

TEXLBlackList::TEXLBlackList(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  FiguresOfToday = true;
  Define("BlackList", "Black_List_Card_Term",
         {{"TYPE_BL", ftInteger}, {"NAME_BL", ftString, 100}, {"NAME_TERMINAL", ftString, 200},
          {"ID_EMITENT", ftFloat}, {"AMOUNT", ftFloat}});
  // The card list uses the procedure Define has made, so ospCardBL is a second name for FProc and
  // not another object.
  ospCardBL = FProc;
  // Makes a further procedure of the same package, owned and freed by this module. Its rows pass
  // through the same CopyRow as the card list's, so its cursor has to offer the same columns.
  auto proc = [this](const char* Name, const char* Routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(Name);
    p->SetStoredProcName(std::string("OWNER.STAT_PACK.") + Routine);
    return p;
  };
  ospFirmBL = proc("ospFirmBL", "Black_List_Firm_Term");
  ospEmitBL = proc("ospEmitBL", "Black_List_Emit_Term");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  // The terminal is the outer group and has no footer; the list type inside it closes with the
  // footer at row 15.
  AddGroup(exlrptMain, 1, "A9:H9", "NAME_TERMINAL", nullptr);
  AddGroup(exlrptMain, 2, "A11:H11", "TYPE_BL", "A15:H15");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:H13");
  exlrptMain->Bands().Add(xlrbtSummary, "A17:H30");
}

void TEXLBlackList::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 11});
}

// The rows of the three lists one after another; the sheet shows them by
// terminal and list, so DS is kept in that order.
void TEXLBlackList::Prepare() {
  // Goes straight to the base of TEXLStatPlainDM and passes over that class's own Prepare, since
  // the loop below does the loading for all three procedures.
  TEXLBaseStatInfoReportDM::Prepare();
  SummarySet.set(0).set(3).set(4);
  DS->Close();
  // Clears the sort order left by an earlier run, so the rows are appended as they come and sorted
  // once after the last list.
  DS->SetIndexFieldNames("");
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  for (TOraStoredProc* proc : {ospCardBL, ospFirmBL, ospEmitBL}) {
    // Closed first so that a repeated run executes the routine again instead of reading the old
    // cursor.
    proc->Close();
    proc->Open();
    for (proc->First(); !proc->Eof(); proc->Next()) {
      DS->Append();
      // Must stand between Append and Post, as it writes into the record being added.
      CopyRow(proc);
      DS->Post();
    }
  }
  // The issuer comes last in the key and orders the rows inside one terminal and list. Without the
  // first two keys a terminal found in several lists would get a separate group for each.
  DS->SetIndexFieldNames("NAME_TERMINAL;TYPE_BL;ID_EMITENT");
}

void TEXLBlackList::BeforeBuild() {
  // Without the data band the sheet keeps the group headers and footers alone. DetailByIssuer must
  // therefore be set before the build starts.
  if (!DetailByIssuer) exlrptMain->Bands().Delete(exlrptMain->Bands().ByType(xlrbtMasterData));
}

void TEXLBlackList::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLStatPlainDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // F7 lies in the title band. It loses its border and content after the base has finished with
  // the sheet, so nothing the base writes there remains.
  TXLRange cell = Sheet.Range("F7");
  cell.Borders().SetLineStyle(-4142);
  cell.ClearContents();
}

// --- report 9 --------------------------------------------------------------------------------------

TEXLTrnAccount::TEXLTrnAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("TrnAccount", "GET_TRN_ACCOUNT",
         {{"ID_SERVICE", ftFloat}, {"NAME_SERVICE", ftString, 60}, {"AMOUNT_L1", ftFloat}, {"AMOUNT_1", ftFloat},
          {"AMOUNT_L2", ftFloat}, {"AMOUNT_2", ftFloat}});
  // The service name column is called NAME_SERVICE here, while the other reports use SERVICE_NAME,
  // so the shared code has to be told.
  FServiceNameField = "NAME_SERVICE";
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H9");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:H10");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:H25");
  // Columns 4 to 7 of row 10 are D10:G10, the range BeforeBuild formats. The two must cover the
  // same cells.
  MainServiceRule(10, 3, {4, 5, 6, 7});
}

void TEXLTrnAccount::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 4});
}

void TEXLTrnAccount::Prepare() {
  TEXLStatPlainDM::Prepare();
  SummarySet.set(0).set(3).set(4);
}

// The period goes to the routine as the caller set it, with the time of day left in. The
// correction flag travels as 1 or 0.
void TEXLTrnAccount::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  Proc->ParamByName("P_WITH_ACCOUNT_CORRECT")->SetAsInteger(WithAccountCorrection ? 1 : 0);
}

void TEXLTrnAccount::BeforeBuild() { SetNumberFormat("D10:G10", "", 1); }

// --- report 11 -------------------------------------------------------------------------------------

TdmEXLBonusInSystem::TdmEXLBonusInSystem(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("BonusInSystem", "GET_BONUS_IN_SYSTEM", {{"BONUS", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:E7");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:E9");
}

void TdmEXLBonusInSystem::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 11});
}

// The function is executed, not opened: one record with its result.
void TdmEXLBonusInSystem::Prepare() {
  // Passes over the Prepare of TEXLStatPlainDM, because a function result leaves no cursor to read
  // rows from.
  TEXLBaseStatInfoReportDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  // Builds the parameters, so it must precede ParamByName. RESULT is the function's return value
  // and can be read once ExecProc has run.
  FProc->PrepareSQL();
  FProc->ParamByName("P_START")->SetAsDateTime(BeginDate);
  FProc->ParamByName("P_FINISH")->SetAsDateTime(EndDate);
  FProc->ExecProc();
  // The one record gives the data band a single row, whose D7 takes the format set in BeforeBuild.
  DS->Append();
  DS->FieldByName("BONUS")->SetAsFloat(FProc->ParamByName("RESULT")->AsFloat());
  DS->Post();
}

void TdmEXLBonusInSystem::BeforeBuild() { SetNumberFormat("D7", "", 1); }

// --- report 14 -------------------------------------------------------------------------------------

TEXLStatLocksCard::TEXLStatLocksCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("CardLocks", "GET_CARD_LOCKS",
         {{"ID", ftInteger}, {"NAME_WHO", ftString, 40}, {"DATEOF", ftDateTime}, {"GRAF_NUM", ftString, 20},
          {"LOCKS", ftString, 14}, {"ROW_COUNT", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F7");
  AddGroup(exlrptMain, 1, "A9:F9", "NAME_WHO", "A13:F13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:F11");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:F17");
  // The two counts go into the sheet as numbers.
  exlrptMain->OnSetCellValue = [](TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
    // D15 and D16 hold the counts, which the dictionary fields deliver as text. An empty text is
    // passed over because StrToInt raises an exception on it.
    if (Col == 4 && (TemplateRow == 15 || TemplateRow == 16) && !VarToStr(Value).empty())
      Value = Variant(StrToInt(VarToStr(Value)));
  };
}

void TEXLStatLocksCard::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  // Both start as "0", a text the conversion to a number in OnSetCellValue accepts.
  SetDictField("LockCount", "0");
  SetDictField("UnLockCount", "0");
}

void TEXLStatLocksCard::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3});
}

void TEXLStatLocksCard::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("STARTDATE")->SetAsDateTime(BeginDate);
  Proc->ParamByName("FINISHDATE")->SetAsDateTime(EndDate);
}

// After the base copy, ID is replaced by the running row number. A LOCKS value of exactly "+"
// counts as a lock and anything else, an empty value included, as an unlock: "+", "+", "-" adds 2
// locks and 1 unlock.
void TEXLStatLocksCard::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  DS->FieldByName("ID")->SetAsInteger(RowCounter);
  (Cursor->FieldByName("LOCKS")->AsString() == "+" ? LockCount : UnLockCount) += 1;
}

// The counts are complete only when CopyRow has seen the last row, so the zeros from AfterCreate
// are replaced here.
void TEXLStatLocksCard::BeforeBuild() {
  SetDictField("LockCount", IntToStr(LockCount));
  SetDictField("UnLockCount", IntToStr(UnLockCount));
}

// --- report 21 -------------------------------------------------------------------------------------

TdmexlFirmsInStopList::TdmexlFirmsInStopList(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("FirmInStopList", "GET_FIRMS_IN_STOP_LIST",
         {{"ID_FIRMY", ftFloat}, {"NAME", ftString, 40}, {"INN", ftString, 30}, {"KPP", ftString, 20},
          {"DOGOVOR", ftString, 40}, {"E_MAIL", ftString, 100}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:H7");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:H9");
}

void TdmexlFirmsInStopList::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 10, 13});
}

// --- report 23 -------------------------------------------------------------------------------------

TEXLProblemScores_2::TEXLProblemScores_2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("ProblemScores2", "GET_PROBLEM_BALANCE_2",
         {{"ID", ftFloat}, {"NAME", ftString, 298}, {"ID_SERVICE", ftFloat}, {"SERVICE_NAME", ftString, 40},
          {"BALANCE", ftFloat}, {"TYPE_OVERDRW", ftFloat}, {"ALARM_BARRIER_D", ftFloat}, {"ALARM_BARRIER_M", ftFloat},
          {"TYPE_LIMIT_D", ftString, 1}, {"TYPE_LIMIT_M", ftString, 1}, {"MANAGER", ftString, 40},
          {"PHONE", ftString, 40}, {"TYPE_OVERDRW_STR", ftString, 100}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L8");
  // Breaks on the numeric TYPE_OVERDRW; the wording for it is kept apart in TYPE_OVERDRW_STR,
  // which CopyRow fills.
  AddGroup(exlrptMain, 1, "A9:L9", "TYPE_OVERDRW", "A12:L12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:L10");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:L15");
  // Columns 4, 5 and 8 of row 10 are D, E and H, the cells listed in BeforeBuild's "D10:E10;H10".
  MainServiceRule(10, 3, {4, 5, 8});
}

void TEXLProblemScores_2::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  // The day is taken when the report object is created, not when the sheet is built.
  SetDictField("Today", FormatDateTime("dd.mm.yyyy", Date()));
}

void TEXLProblemScores_2::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 12, 18});
}

void TEXLProblemScores_2::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // The text is derived from the number: 0 gives the first wording and every other value the
  // second.
  DS->FieldByName("TYPE_OVERDRW_STR")
      ->SetAsString(TranslateAplText(Cursor->FieldByName("TYPE_OVERDRW")->AsInteger() == 0
                                         ? rrstrStatIThresholdExceeded
                                         : rrstrStatSThresholdExceeded));
}

void TEXLProblemScores_2::BeforeBuild() { SetNumberFormat("D10:E10;H10", "", 1); }

// --- report 24 -------------------------------------------------------------------------------------

TEXLReportByContract::TEXLReportByContract(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("ReportByContract", "GET_CLIENTS_CONTRACT",
         {{"CLIENT_NAME", ftString, 255}, {"CLIENT_CONTRACT", ftString, 255}, {"CONTRACT_TYPE", ftString, 255},
          {"CONTRACT_START", ftString, 40}, {"CONTRACT_END", ftString, 40}, {"CONTRACT_COMMENT", ftString, 255}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:H8");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:H22");
}

void TEXLReportByContract::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  SetDictField("dt1", "");
  SetDictField("dt2", "");
}

void TEXLReportByContract::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 10});
}

void TEXLReportByContract::Prepare() {
  // Entry 8 is added before the base Prepare, so it is already in the set while the base works.
  SummarySet.set(8);
  TEXLStatPlainDM::Prepare();
}

namespace {
// A TDateTime counts days, with the time of day as the fraction, so rounding down gives midnight:
// 45000.6 becomes 45000.0.
TDateTime DayStart(TDateTime Value) { return std::floor(Value.Value); }
TDateTime DayEnd(TDateTime Value) { return std::floor(Value.Value) + (86399.0 / 86400.0); }
}  // namespace

// Both periods are widened to whole days. The start period is sent even when UseStartPeriod is
// off, and P_ACTION_CARD tells the routine which case it is.
void TEXLReportByContract::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("P_DATE_OF_START")->SetAsDateTime(DayStart(BeginDate));
  Proc->ParamByName("P_DATE_OF_END")->SetAsDateTime(DayEnd(EndDate));
  Proc->ParamByName("P_ACTION_CARD")->SetAsInteger(UseStartPeriod ? 1 : 0);
  Proc->ParamByName("P_DATE_START_ACT_CARD")->SetAsDateTime(DayStart(StartFrom));
  Proc->ParamByName("P_DATE_END_ACT_CARD")->SetAsDateTime(DayEnd(StartTo));
}

// Uses the same rounding as SetParams, so the title names exactly the period the routine was
// given.
void TEXLReportByContract::BeforeBuild() {
  SetDictField("dt1", FormatDateTime(DateTimeFormat, DayStart(BeginDate)));
  SetDictField("dt2", FormatDateTime(DateTimeFormat, DayEnd(EndDate)));
}

// --- report 25 -------------------------------------------------------------------------------------

TEXLTrnCorrect::TEXLTrnCorrect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("TrnCorrect", "get_trn_correct",
         {{"DATEOF", ftDateTime}, {"NOMER_SCHEMY", ftFloat}, {"SCHEMA", ftString, 50}, {"CARDGRAFNUM", ftString, 20},
          {"OPERATION", ftString, 100}, {"SERVICE_NAME", ftString, 100}, {"POS_FULL_NAME", ftString, 100},
          {"OLD_PRICE", ftFloat}, {"OLD_SUM", ftFloat}, {"OLD_AMOUNT", ftFloat}, {"NEW_PRICE", ftFloat},
          {"NEW_SUM", ftFloat}, {"NEW_AMOUNT", ftFloat}, {"SERVICE_ID", ftFloat}});
  // The service ID column is called SERVICE_ID here, not ID_SERVICE as in the other reports, so
  // the shared code is told its name.
  FServiceIdField = "SERVICE_ID";
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M9");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:M10");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:M25");
  MainServiceRule(10, 6, {9, 12});
}

void TEXLTrnCorrect::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 10, 11, 12});
}

void TEXLTrnCorrect::Prepare() {
  SummarySet.set(11);
  TEXLStatPlainDM::Prepare();
}

void TEXLTrnCorrect::SetParams(TOraStoredProc* Proc) {
  // The exact period its title shows.
  Proc->ParamByName("P_DATE_OF_START")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_DATE_OF_END")->SetAsDateTime(EndDate);
}

// NAME_SCHEMA and GR_NOMER are the routine's names for the scheme and the card number, so the two
// fields are filled by hand after the base copy.
void TEXLTrnCorrect::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  DS->FieldByName("SCHEMA")->SetValue(Cursor->FieldByName("NAME_SCHEMA")->Value());
  DS->FieldByName("CARDGRAFNUM")->SetValue(Cursor->FieldByName("GR_NOMER")->Value());
}

void TEXLTrnCorrect::BeforeBuild() {
  SetNumberFormat("H10;K10", "", 2);
  SetNumberFormat("I10;L10", "", 1);
  SetNumberFormat("J10;M10", "", 3);
}

// --- report 26 -------------------------------------------------------------------------------------

TfrmEXLStatTtrnBlncMinus::TfrmEXLStatTtrnBlncMinus(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("TrnBlncMinus", "GET_TRN_BLNC_MINUS",
         {{"GRAF_NUM", ftString, 20}, {"ID_CURRENCY", ftFloat}, {"CURRENCY_NAME", ftString, 60},
          {"CLIENT_NAME", ftString, 255}, {"BALANCE", ftFloat}, {"DATEOF", ftDateTime}, {"POS_NAME", ftString, 120},
          {"SERVICE_NAME", ftString, 60}, {"ID_SERVICE", ftFloat}, {"PRICE", ftFloat}, {"AMOUNT", ftFloat},
          {"SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L8");
  // The currency group is nested in the card group, so a card with balances in two currencies gets
  // two inner headers. Neither group has a footer.
  AddGroup(exlrptMain, 1, "A9:L9", "GRAF_NUM", nullptr);
  AddGroup(exlrptMain, 2, "A11:L11", "ID_CURRENCY", nullptr);
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:L13");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:L28");
  // Column A of a data row carries a marker. Row is the position in the finished sheet, not in the
  // template, so it can address cells directly and is kept for ClearMarkers.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    if (Col != 1 || !Band || Band->BandType() != xlrbtMasterData) return;
    FMarkerRows.push_back(Row);
    // Overrides, for this row, the format 1 that BeforeBuild gives K13, since column 11 is K. Rows
    // with another marker keep the template cell's format.
    if (VarToStr(Value) == "1") Sheet.Cells(Row, 11).SetNumberFormat(GetCostFormat());
  };
}

void TfrmEXLStatTtrnBlncMinus::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 10, 11, 12});
}

void TfrmEXLStatTtrnBlncMinus::Prepare() {
  SummarySet.set(11);
  TEXLStatPlainDM::Prepare();
}

void TfrmEXLStatTtrnBlncMinus::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("P_DATE_START")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
}

void TfrmEXLStatTtrnBlncMinus::BeforeBuild() {
  SetNumberFormat("J13", "", 2);
  SetNumberFormat("K13", "", 1);
  SetNumberFormat("L13", "", 3);
}

// The markers are cleared last, because OnFormatCell still needs their values while the rows are
// being written.
void TfrmEXLStatTtrnBlncMinus::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLStatPlainDM::DoAfterBuild(Sender, Sheet, Row, Col);
  ClearMarkers(Sheet);
}

// --- report 28 -------------------------------------------------------------------------------------

TEXLOnlineCardHistory::TEXLOnlineCardHistory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("OnlCardHist", "GET_ONL_CARD_HISTORY",
         {{"ID_CLIENT", ftFloat}, {"CLIENT_NAME", ftString, 255}, {"ID_TYPE", ftFloat}, {"CARD_NUM", ftString, 20},
          {"DATA_CHANGES", ftDateTime}, {"OPERATION_NAME", ftString, 141}, {"DETAIL", ftString, 100},
          {"EMPLOYEE_NAME", ftString, 40}, {"ROW_COUNT", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G6");
  AddGroup(exlrptMain, 1, "A8:G8", "CLIENT_NAME", "A12:G12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:G10");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:G15");
  // Notes where each copy of the client header (template row 8, column C) lands in the sheet.
  // DoAfterBuild needs these rows once the texts are in place.
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant&, TWorksheet&, int Col, int Row, int TemplateRow) {
    if (Col == 3 && TemplateRow == 8) FHeaderRows.push_back(Row);
  };
}

void TEXLOnlineCardHistory::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 10, 11, 12});
}

// The whole time range, whatever the window's period.
void TEXLOnlineCardHistory::SetParams(TOraStoredProc* Proc) {
  // A TDateTime of 0 is 30.12.1899, so the two bounds leave out no realistic change date.
  Proc->ParamByName("P_DATE_START")->SetAsDateTime(TDateTime(0));
  Proc->ParamByName("P_DATE_END")->SetAsDateTime(EncodeDate(2400, 1, 1));
}

// The client header's merged cell takes the height of its text.
void TEXLOnlineCardHistory::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLStatPlainDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Excel's own row autofit ignores merged cells, so each header row noted during the build is
  // fitted separately.
  for (int row : FHeaderRows) AutoFitMergedCell(Sheet, "C", IntToStr(row));
  // Emptied so that another build does not fit rows that belonged to this sheet.
  FHeaderRows.clear();
}

// --- report 30 -------------------------------------------------------------------------------------

TEXLSuspiciousTrns::TEXLSuspiciousTrns(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("SuspTrns", "get_suspicious_transactions",
         {{"card_num", ftString, 20}, {"card_holder", ftString, 255}, {"POS_full_name", ftString, 255},
          {"prev_POS_full_name", ftString, 255}, {"date_of", ftDateTime}, {"prev_date", ftDateTime},
          {"amount", ftFloat}, {"prev_amount", ftFloat}, {"sumprice", ftFloat}, {"prev_sumprice", ftFloat},
          {"subtitle", ftString, 100}, {"id_service", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G7");
  AddGroup(exlrptMain, 1, "A8:G8", "subtitle", nullptr);
  // The data band is two rows high, so one dataset record fills both: it holds a transaction
  // together with the previous one it is compared with.
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:G11");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:G14");
  // Runs for column A of both rows of the data band, so one record adds two marker rows.
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    if (Col != 1 || (TemplateRow != 10 && TemplateRow != 11)) return;
    FMarkerRows.push_back(Row);
    // Column E gets its format for either marker value: "1" takes the cost format, anything else
    // the amount format. BeforeBuild therefore sets none for it and deals with column F alone.
    Sheet.Cells(Row, 5).SetNumberFormat(VarToStr(Value) == "1" ? GetCostFormat() : GetAmountFormat());
  };
}

void TEXLSuspiciousTrns::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 10, 11, 12, 20});
}

// QueryType and both hour limits are sent on every run; nothing here drops the limit that a chosen
// query type may not need.
void TEXLSuspiciousTrns::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("P_DATE_START")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
  Proc->ParamByName("P_HOURS_SAME_POS")->SetAsInteger(SamePosHours);
  Proc->ParamByName("P_HOURS_DIFF_POS")->SetAsInteger(DiffPosHours);
  Proc->ParamByName("P_QUERY_TYPE")->SetAsInteger(QueryType);
}

void TEXLSuspiciousTrns::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  DS->FieldByName("card_num")->SetValue(Cursor->FieldByName("gr_nomer")->Value());
  // Query type 0 takes the same-POS heading and any other value the different-POS one. The text is
  // also the group's key, so rows of one type should arrive together.
  DS->FieldByName("subtitle")
      ->SetAsString(TranslateAplText(Cursor->FieldByName("query_type")->AsInteger() == 0 ? rrstrStatTrnOnSamePOS
                                                                                         : rrstrStatTrnOnDiffPOS));
}

void TEXLSuspiciousTrns::BeforeBuild() { SetNumberFormat("F10:F11", "", 3); }

// By now OnFormatCell has used the markers of both data rows to choose the formats, so they can be
// cleared from the sheet.
void TEXLSuspiciousTrns::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLStatPlainDM::DoAfterBuild(Sender, Sheet, Row, Col);
  ClearMarkers(Sheet);
}
