/*
 * Prints one letter per checked client as an Excel sheet built from a template. The constructor
 * lays out the fields of DS and the report bands, and AfterCreate ties the report to DS and its
 * template sheet. For a client, ProcessItemData fills the dictionary texts and copies the stored
 * procedure's rows into DS, where the group on CLIENT_ID turns them into a letter. While cells are
 * formatted, the sheet rows where letters end are gathered in PageBreakRows, and the finished
 * sheet gets its page breaks from them.
 */
#include "uEXLAcceptanceReport.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// The last row of a client's footer: its letter ends there.
constexpr int LetterEndRow = 17;

// The caption without its bracketed ID: from the character after its first blank.
std::string NameOfCaption(const std::string& Caption) {
  // A caption "[12] Alpha" gives "Alpha"; one without a blank is returned whole.
  const size_t blank = Caption.find(' ');
  return blank == std::string::npos ? Caption : Caption.substr(blank + 1);
}

}  // namespace

TEXLAcceptanceReport::TEXLAcceptanceReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospACCEPTANCE_REPORT = new TOraStoredProc(this);
  ospACCEPTANCE_REPORT->SetName("ospACCEPTANCE_REPORT");
  ospACCEPTANCE_REPORT->SetStoredProcName("OWNER.BALANCEPACK.ACCEPTANCE_REPORT");
  AddField(this, DS, "CLIENT_ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 255);
  AddField(this, DS, "ROWNUM", ftFloat);
  // The centre's card numbers are longer than 11 characters: kept whole.
  AddField(this, DS, "GR_NOMER", ftString, 20);
  AddField(this, DS, "EMITENT_NAME", ftString, 255);
  AddField(this, DS, "MGR_JOBTITLE", ftString, 255);
  AddField(this, DS, "MANAGER", ftString, 255);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J1");
  // The letter's head is template rows 2 to 8 and its foot rows 12 to 17, so LetterEndRow must
  // follow the last row of this footer range if the template changes.
  AddGroup(exlrptMain, 1, "A2:J8", "CLIENT_ID", "A12:J17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:J10");
  // t is the row in the template and r the row in the built sheet. The test on column 1 records a
  // row once instead of once per cell.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant&, TWorksheet&, int c, int r, int t) {
    if (b && c == 1 && t == LetterEndRow) PageBreakRows.push_back(r);
  };
  // A horizontal break goes above the range it is given, hence row + 1: a letter ending in row 40
  // gets its break at A41. The list is then emptied so that another build starts without old rows.
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) {
    for (int row : PageBreakRows) s.HPageBreaks().Add(s.Range("A" + IntToStr(row + 1)));
    PageBreakRows.clear();
  };
}

void TEXLAcceptanceReport::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("AcceptanceReport");
  PageBreakRows.clear();
}

void TEXLAcceptanceReport::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{12, 13, 14, 18});
}

std::string TEXLAcceptanceReport::HandDateLine() {
  return "\"____\"_______________        " + TranslateAplText(rstrCD18B_ShortYear);
}

void TEXLAcceptanceReport::ProcessItemData(TDBItem* Item) {
  SetDictField("DateOf", FDateText);
  SetDictField("OutGoingSmall", TranslateAplText(rrstrCD18B_OutGoingSmall));
  SetDictField("Statement", TranslateAplText(rrstrCD18B_Statement));
  SetDictField("StatementBody", Format(TranslateAplText(rrstrCD18B_StatementBody), {FSystemName}));
  SetDictField("CardsTotal", TranslateAplText(rrstrAllCard));
  SetDictField("CountCards", TranslateAplText(rrstrCD18B_CountCards));
  SetDictField("FirmChief", TranslateAplText(rrstrFirmChief));
  std::string sign = TranslateAplText(rrstrCD18B_SignEncode);
  // Without its last character (a character of UTF-8 text may take several bytes).
  while (!sign.empty() && (static_cast<unsigned char>(sign.back()) & 0xC0) == 0x80) sign.pop_back();
  // The loop above has removed the continuation bytes, so this takes the lead byte, or the single
  // byte of an ASCII character. An empty text stays empty.
  if (!sign.empty()) sign.pop_back();
  SetDictField("SignEncode", sign);
  SetDictField("FromDate", AnsiLowerCase(TranslateAplText(rrstrDateFrom)));
  SetDictField("Signature", TranslateAplText(rrstrSignature));
  SetDictField("SealHere", TranslateAplText(rrstrSealHere));

  const std::string name = Trim(FNewClientName).empty() ? NameOfCaption(Item->GetCaption()) : FNewClientName;
  const std::string job = PARAM_PACK->VariableByName("MGR_JOBTITLE").AsString();
  const std::string manager = PARAM_PACK->VariableByName("MANAGER").AsString();
  TDataSet* cursor = ospACCEPTANCE_REPORT;
  // The rows of a client are appended together, which keeps its group in one piece. A client for
  // whom the procedure returns no rows adds nothing to DS.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("CLIENT_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(name);
    DS->FieldByName("ROWNUM")->SetAsFloat(Num(cursor, "ROWNUM"));
    DS->FieldByName("GR_NOMER")->SetAsString(Text(cursor, "GR_NOMER"));
    DS->FieldByName("EMITENT_NAME")->SetAsString(FirmName);
    DS->FieldByName("MGR_JOBTITLE")->SetAsString(job);
    DS->FieldByName("MANAGER")->SetAsString(manager);
    DS->Post();
  }
}
