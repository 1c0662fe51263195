/*
 * Builds warning letters: one group of rows per client, with the client's services as detail lines
 * and the operator's phrases as text. ProcessItemData puts phrases 0 to 4 into the report's
 * dictionary and phrase 5 into the rows of DS, because that one names the client's manager. During
 * the build the cell handler collects the sheet rows where letters end, and the handler that runs
 * after the build turns them into page breaks and empties the list. SplitByRecords switches both
 * steps off.
 */
#include "uEXLClientThreshold.h"

#include "DateTime.h"
#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// The limit applies to the finished phrase, after the values are put in, so a long value can push
// the end of the text out.
constexpr int PhraseLength = 900;
// The last row of a letter's footer: the letter ends there.
constexpr int LetterEndRow = 23;

std::string Cut(const std::string& Text) { return Utf8Copy(Text, 0, PhraseLength); }

// The caption without its bracketed ID: from the character after its first blank.
std::string NameOfCaption(const std::string& Caption) {
  // "[15] Alfa Trade" has its first blank at index 4, so the result is "Alfa Trade". A caption
  // without a blank is returned whole.
  const size_t blank = Caption.find(' ');
  return blank == std::string::npos ? Caption : Caption.substr(blank + 1);
}

}  // namespace

std::string TEXLClientThreshold::FillPhrase(const std::string& Phrase, const std::string& Value) {
  return Cut(StringReplace(Phrase, "%s", Value, true));
}

std::string TEXLClientThreshold::FillPhrase2(const std::string& Phrase, const std::string& First,
                                             const std::string& Later) {
  // "Ask %s, phone %s or %s" with "Ann" and "555" gives "Ask Ann, phone 555 or 555". Only the text
  // behind the first mark, two characters further on, is searched again, so a "%s" inside First
  // stays as it is.
  const size_t first = Phrase.find("%s");
  if (first == std::string::npos) return Cut(Phrase);
  return Cut(Phrase.substr(0, first) + First + StringReplace(Phrase.substr(first + 2), "%s", Later, true));
}

TEXLClientThreshold::TEXLClientThreshold(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENT_WARNING = new TOraStoredProc(this);
  ospGET_CLIENT_WARNING->SetName("ospGET_CLIENT_WARNING");
  ospGET_CLIENT_WARNING->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_WARNING");
  AddField(this, DS, "EMT_NAME", ftString, 255);
  AddField(this, DS, "EMT_MGR_JOB", ftString, 255);
  AddField(this, DS, "EMT_MANAGER", ftString, 255);
  AddField(this, DS, "EMT_FIRM_PHONE", ftString, 160);
  AddField(this, DS, "CLN_ID", ftInteger);
  AddField(this, DS, "CLN_NAME", ftString, 255);
  AddField(this, DS, "CLN_MANAGER", ftString, 255);
  AddField(this, DS, "REMAINS", ftFloat);
  AddField(this, DS, "THRESHOLD", ftFloat);
  AddField(this, DS, "SERVICE_ID", ftInteger);
  AddField(this, DS, "SERVICE_NAME", ftString, 255);
  // A phrase of 900 characters takes at most 3600 bytes in UTF-8, so it fits into 4000 by either
  // measure.
  AddField(this, DS, "PHRASE_5", ftString, 4000);
  AddField(this, DS, "CLN_PHONE", ftString, 20);
  AddField(this, DS, "CLN_FAX", ftString, 20);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G1");
  // The header and footer of this group make up the letter around its service lines. The footer's
  // last row, 23, has to agree with LetterEndRow.
  AddGroup(exlrptMain, 1, "A2:G9", "CLN_ID", "A11:G23");
  // This band is one column wider than the others: column H holds the value that OnFormatCell
  // passes to FormatByCurrency.
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:H10");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  // Here c is the column, r the row on the finished sheet and t the row of the template it came
  // from. Testing column 1 alone records each letter end once, not once per cell.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    if (!b) return;
    if (!SplitByRecords && c == 1 && t == LetterEndRow) PageBreakRows.push_back(r);
    if (c == 8 && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "D", "E", v);
  };
  // Column H is emptied only now, because the cell handler needs its values during the build.
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) {
    ClearColumn(s, "H");
    // Excel puts a horizontal break above the given cell, hence row + 1: a letter ending in row 25
    // gets its break at A26.
    if (!SplitByRecords)
      for (int row : PageBreakRows) s.HPageBreaks().Add(s.Range("A" + IntToStr(row + 1)));
    // Without this, a second build would also break at the rows of the first.
    PageBreakRows.clear();
  };
}

void TEXLClientThreshold::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("ClientThreshold");
  // Gives the six names a value before any client is processed. ProcessItemData later fills 0 to
  // 4; phrase 5 travels in the field PHRASE_5.
  for (int i = 0; i <= 5; ++i) SetDictField("phrase_" + std::to_string(i), "");
  PageBreakRows.clear();
}

void TEXLClientThreshold::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 12, 13, 14, 18});
}

void TEXLClientThreshold::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CLIENT_WARNING->ParamByName("P_NOTICE_TYPE")->SetAsInteger(NoticeType);
}

void TEXLClientThreshold::ProcessItemData(TDBItem* Item) {
  // Nothing in these five phrases depends on Item, so each client writes the same texts again,
  // apart from the clock time in phrase_1.
  SetDictField("phrase_0", Cut(Phrases[0]));
  SetDictField("phrase_1", FillPhrase(Phrases[1], DateTimeToStr(Now())));
  SetDictField("phrase_2", FillPhrase(Phrases[2], FirmName));
  SetDictField("phrase_3", FillPhrase(Phrases[3], FormatDateTime("dd.mm.yyyy hh:nn", EndDay)));
  SetDictField("phrase_4", FillPhrase(Phrases[4], CountDay));

  const std::string job = PARAM_PACK->VariableByName("MGR_JOBTITLE").AsString();
  const std::string manager = PARAM_PACK->VariableByName("MANAGER").AsString();
  const std::string firmPhone = PARAM_PACK->VariableByName("EMT_FIRM_PHONE").AsString();
  // These three come from the procedure's parameters, not from the cursor, so they are read once
  // and repeated in every row of the client.
  const std::string clientManager = VarToStr(ospGET_CLIENT_WARNING->ParamByName("P_MANAGER_NAME")->Value());
  const std::string phone = VarToStr(ospGET_CLIENT_WARNING->ParamByName("P_PHONE")->Value());
  const std::string fax = VarToStr(ospGET_CLIENT_WARNING->ParamByName("P_FAX")->Value());
  // The first mark receives the client's manager, any later one the firm's phone.
  const std::string phrase5 = FillPhrase2(Phrases[5], clientManager, firmPhone);
  TDataSet* cursor = ospGET_CLIENT_WARNING;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("EMT_NAME")->SetAsString(FirmName);
    DS->FieldByName("EMT_MGR_JOB")->SetAsString(job);
    DS->FieldByName("EMT_MANAGER")->SetAsString(manager);
    DS->FieldByName("EMT_FIRM_PHONE")->SetAsString(firmPhone);
    DS->FieldByName("CLN_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLN_NAME")->SetAsString(NameOfCaption(Item->GetCaption()));
    DS->FieldByName("CLN_MANAGER")->SetAsString(clientManager);
    DS->FieldByName("REMAINS")->SetAsFloat(Num(cursor, "service_remains"));
    DS->FieldByName("THRESHOLD")->SetAsFloat(Num(cursor, "service_threshold"));
    DS->FieldByName("SERVICE_ID")->SetAsInteger(static_cast<int>(Num(cursor, "service_id")));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "service_name"));
    DS->FieldByName("PHRASE_5")->SetAsString(phrase5);
    DS->FieldByName("CLN_PHONE")->SetAsString(phone);
    DS->FieldByName("CLN_FAX")->SetAsString(fax);
    DS->Post();
  }
}

// The report sheet loses the shapes of the template (its letters are
// printed on the centre's letter paper); the phone and fax lines stay only
// when asked for.
void TEXLClientThreshold::exlrptMainBeforeBuild() {
  // Deleting a shape renumbers the rest, so item 1 is taken until none is left.
  TWorksheet& sheet = exlrptMain->Sheet();
  while (sheet.Shapes().Count() >= 1) sheet.Shapes().Item(1).Delete();
  // Rows 22 and 23 belong to the footer that is repeated for each client, so they are blanked in
  // the template before the build.
  TWorksheet& templ = exlrptMain->TemplateSheet();
  if (!ShowPhone) templ.Range("E22:F22").SetFormula("");
  if (!ShowFax) templ.Range("E23:F23").SetFormula("");
}
