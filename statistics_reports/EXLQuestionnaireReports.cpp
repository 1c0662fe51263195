/*
 * Fills and lays out three workbook reports on one question of a form. A constructor names the
 * Oracle routine, declares the dataset columns and places the bands over the template's cells;
 * AfterCreate picks the template sheet and blanks the question text. Prepare then passes the
 * caller's form and question IDs to the routine and copies its rows into DS. Those IDs and any
 * filter or sort order must be set before Prepare runs, the question text before the build starts.
 * Report 10 also notes cell positions while the sheet is written and hands them to a template
 * macro afterwards.
 */
#include "EXLQuestionnaireReports.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "XLChart.h"
#include "uStatChart.h"

// The constructors call this first, because GetspProc hands out FProc, which is null until then.
// The data module owns the procedure and frees it. Routine is the bare name inside STAT_PACK.
void TEXLQuestionDM::MakeProc(const char* Routine) {
  FProc = new TOraStoredProc(this);
  FProc->SetName("ospQuestion");
  FProc->SetStoredProcName(std::string("OWNER.STAT_PACK.") + Routine);
}

// --- report 10 -------------------------------------------------------------------------------------

TEXLForm::TEXLForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X,
                   int Y, int Z)
    : TEXLQuestionDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  MakeProc("GET_FORM");
  // The order of these fields matters: Prepare appends its values by position, and the routine's
  // first column is called answer, not answer_desc.
  AddField(DS, "answer_desc", ftString, 255);
  AddField(DS, "percent", ftFloat);
  AddField(DS, "amount", ftFloat);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:H9");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:H30");
  // QuestionText is read when the build starts, since it is still empty while the constructor
  // runs.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetDictField("question_desc", QuestionText); };
  // Watches column H of the summary band as it is written and leaves the values alone. Template
  // row 10 is the band's first row, so the row above it in the output is the last answer: if it
  // lands on row 14, LastDataRow becomes "13". Template row 13 gives the chart's top edge,
  // measured at the row above.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant&) {
    if (!ShowChart || !Band || Band->DisplayName() != "Summary" || Col != 8) return;
    if (TemplateRow == 10) LastDataRow = IntToStr(OutputRow - 1);
    if (TemplateRow == 13) ChartTop = static_cast<int>(TopOfRow(exlrptMain->Sheet(), OutputRow - 1));
  };
}

void TEXLForm::AfterCreate() {
  TEXLQuestionDM::AfterCreate();
  exlrptMain->SetTemplSheet("Form");
  SetDictField("question_desc", "");
}

void TEXLForm::AddResFields() {
  TEXLQuestionDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 10, 11, 14});
}

void TEXLForm::Prepare() {
  TEXLQuestionDM::Prepare();
  DS->Close();
  // Starts from an empty dataset, so a repeated run does not add its rows to those of the run
  // before.
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  // PrepareSQL describes the routine and builds its parameters, so it has to come before
  // ParamByName.
  FProc->PrepareSQL();
  FProc->ParamByName("P_ID_FORM")->SetAsFloat(FormID);
  FProc->ParamByName("P_ID_QUESTION")->SetAsFloat(QuestionID);
  FProc->Open();
  for (FProc->First(); !FProc->Eof(); FProc->Next())
    DS->AppendRecord({FProc->FieldByName("answer")->Value(), FProc->FieldByName("percent")->Value(),
                      FProc->FieldByName("amount")->Value()});
}

// Version "12.0" gets A1 notation throughout; another text, such as "11.0" or an empty one, gets
// R1C1 for the second and third ranges. With LastDataRow "13" the second range is
// "=Form!$F$9:$F$13" or "=Form!R9C6:R13C6". Row 9 is where the answers begin, column 6 is F and
// column 5 is E.
std::array<std::string, 3> TEXLForm::ChartRanges(const std::string& Version, const std::string& LastDataRow) {
  const bool a1 = !Version.empty() && Version.size() >= 2 && Version[1] != '.' && Version.substr(0, 2) == "12";
  if (a1) return {"=Form!$F$9:$F$" + LastDataRow, "=Form!$F$9:$F$" + LastDataRow, "=Form!$E$9:$E$" + LastDataRow};
  return {"=Form!$F$9:$F$" + LastDataRow, "=Form!R9C6:R" + LastDataRow + "C6", "=Form!R9C5:R" + LastDataRow + "C5"};
}

// LastDataRow and ChartTop are filled by OnSetCellValue during the build, so the macro can run no
// earlier than here.
void TEXLForm::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLQuestionDM::DoAfterBuild(Sender, Sheet, Row, Col);
  if (!ShowChart) return;
  const std::string version = Trim(SpreadsheetVersion());
  const auto ranges = ChartRanges(version, LastDataRow);
  RunTemplateMacro(Sheet, "StatInfoZKRep.xls!DiagrammFormQuestion",
                   {Variant(ranges[0]), Variant(ranges[1]), Variant(ranges[2]), Variant(0), Variant(ChartTop)});
}

// --- report 17 -------------------------------------------------------------------------------------

TEXLAnswer::TEXLAnswer(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X, int Y, int Z)
    : TEXLQuestionDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  MakeProc("GET_ANSWER");
  AddField(DS, "ANSWER", ftString, 100);
  AddField(DS, "ID_RESPONDENT", ftFloat);
  AddField(DS, "RESPONDENT", ftString, 100);
  DS->IndexDefs().Add("indID_RESPONDENT", "ID_RESPONDENT");
  DS->IndexDefs().Add("indRESPONDENT", "RESPONDENT");
  DS->IndexDefs().Add("indANSWER", "ANSWER");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:E8");
  exlrptMain->Bands().Add(xlrbtSummary, "A9:E10");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetDictField("question_desc", QuestionText); };
}

void TEXLAnswer::AfterCreate() {
  TEXLQuestionDM::AfterCreate();
  exlrptMain->SetTemplSheet("Answer");
  SetDictField("question_desc", "");
}

void TEXLAnswer::AddResFields() {
  TEXLQuestionDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 10, 11, 14});
}

void TEXLAnswer::Prepare() {
  TEXLQuestionDM::Prepare();
  DS->Close();
  // Drops the index of the last run before loading, so the rows go in as they arrive and are
  // sorted once at the end.
  DS->SetIndexName("");
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  FProc->PrepareSQL();
  FProc->ParamByName("P_ID_FORM")->SetAsFloat(FormID);
  FProc->ParamByName("P_ID_QUESTION")->SetAsFloat(QuestionID);
  FProc->Open();
  if (FProc->IsEmpty()) return;
  for (FProc->First(); !FProc->Eof(); FProc->Next())
    DS->AppendRecord({FProc->FieldByName("ANSWER")->Value(), FProc->FieldByName("ID_RESPONDENT")->Value(),
                      FProc->FieldByName("RESPONDENT")->Value()});
  // SortOrder is the position in this array: 2 sorts by ANSWER, while a value outside 0 to 2, such
  // as 5, falls back to the respondent's number.
  static const char* const Indexes[] = {"indID_RESPONDENT", "indRESPONDENT", "indANSWER"};
  DS->SetIndexName(Indexes[SortOrder >= 0 && SortOrder <= 2 ? SortOrder : 0]);
}

// --- report 20 -------------------------------------------------------------------------------------

TEXLClnMailOrNotTRN::TEXLClnMailOrNotTRN(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLQuestionDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  MakeProc("GET_CLN_MAIL_OR_NOT_TRN");
  AddField(DS, "CLIENT_TYPE", ftFloat);
  AddField(DS, "NAME_WHO", ftString, 250);
  AddField(DS, "CLIENT_ID", ftFloat);
  AddField(DS, "CLIENT_NAME", ftString, 250);
  AddField(DS, "ANSWER", ftString, 100);
  AddField(DS, "NOT_TRN", ftString, 60);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F7");
  // DS has no index in this report, so the rows reach this group in the order the routine returns
  // them.
  TEXLReportBand& kind = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:F9", 1);
  kind.KeyField = "CLIENT_TYPE";
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:F11");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:F14");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetDictField("Question_desc", QuestionText); };
}

void TEXLClnMailOrNotTRN::AfterCreate() {
  TEXLQuestionDM::AfterCreate();
  exlrptMain->SetTemplSheet("ClnMailOrNotTrn");
  SetDictField("Question_desc", "");
}

void TEXLClnMailOrNotTRN::AddResFields() {
  TEXLQuestionDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 10, 11, 14});
}

// The match is exact and case-sensitive. With the filter "Yes", the answers "yes" and "No" are
// dropped unless NotTrn has text; with no filter, a row lacking both an answer and NotTrn is
// dropped.
bool TEXLClnMailOrNotTRN::Keep(const std::string& Answer, const std::string& Filter, const std::string& NotTrn) {
  return (!Answer.empty() && Filter.empty()) || (!Filter.empty() && Answer == Filter) || !NotTrn.empty();
}

void TEXLClnMailOrNotTRN::Prepare() {
  TEXLQuestionDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  FProc->PrepareSQL();
  FProc->ParamByName("P_DATE_OF_START")->SetAsDateTime(BeginDate);
  FProc->ParamByName("P_DATE_OF_END")->SetAsDateTime(EndDate);
  FProc->ParamByName("P_ID_QUESTION")->SetAsFloat(QuestionID);
  FProc->ParamByName("P_ID_FORM")->SetAsFloat(FormID);
  FProc->ParamByName("P_ANSWER")->SetAsString(AnswerFilter);
  FProc->Open();
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    const std::string answer = FProc->FieldByName("ANSWER")->AsString();
    const std::string notTrn = FProc->FieldByName("NOT_TRN")->AsString();
    if (!Keep(answer, AnswerFilter, notTrn)) continue;
    const int type = FProc->FieldByName("CLIENT_TYPE")->AsInteger();
    // Client type 2 is a firm here and other values count as private persons. The values must
    // follow the AddField order of the constructor.
    DS->AppendRecord({Variant(type), Variant(TranslateAplText(type == 2 ? rrstrFirms : rrstrPrivatePersons)),
                      FProc->FieldByName("CLIENT_ID")->Value(), FProc->FieldByName("CLIENT_NAME")->Value(),
                      Variant(answer), Variant(notTrn)});
  }
}
