/*
 * Fills a letter per checked client with that client's large fillings and lays the letters out on
 * an Excel sheet. SetItemParams passes the volume and the contact person to the stored procedure,
 * then ProcessItemData copies its rows into DS, from which the bands are built. During the build
 * the cell handler collects row numbers in PageBreakRows, and the handler after the build turns
 * them into page breaks.
 */
#include "uEXLBigTrn.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// The text goes through TranslateAplText before Format, so a translation must keep the single %s,
// which takes FirmName.
const char* const LetterText1 =
    "%s сообщает Вам, что по картам, использующимся в Вашей Компании, произошли единовременные заправки, которые "
    "превышают объем топливного бака среднестатистического автомобиля. Просим Вас обратить внимание  на этот факт.";
// Needs two %s in this order: the contact's name, then the phone.
const char* const LetterText2 =
    "Сообщите нам, если данная информация не представляет для Вас интереса, тогда мы исключим Вашу Компанию из данной "
    "рассылки. Контактное лицо %s тел. %s";

// The caption without its bracketed ID: from the character after its first blank.
std::string NameOfCaption(const std::string& Caption) {
  // "[17] Alfa Trans" gives "Alfa Trans"; a caption without a blank comes back whole.
  const size_t blank = Caption.find(' ');
  return blank == std::string::npos ? Caption : Caption.substr(blank + 1);
}

}  // namespace

TEXLBigTrnRep::TEXLBigTrnRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospBigTrnRep = new TOraStoredProc(this);
  ospBigTrnRep->SetName("ospBigTrnRep");
  ospBigTrnRep->SetStoredProcName("OWNER.BALANCEPACK.GET_BIG_TRN_CLN");
  AddField(this, DS, "EMT_MGR_JOB", ftString, 255);
  AddField(this, DS, "EMT_MANAGER", ftString, 255);
  AddField(this, DS, "CLN_ID", ftInteger);
  AddField(this, DS, "CLN_NAME", ftString, 255);
  AddField(this, DS, "DATE_OF", ftDate);
  AddField(this, DS, "CARD_NUM", ftString, 20);
  AddField(this, DS, "SERVICE_ID", ftInteger);
  AddField(this, DS, "SERVICE_NAME", ftString, 255);
  AddField(this, DS, "AMOUNT", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H1");
  // Row 22 closes the group's second area, and the cell handler tests for that same number, so
  // both must change together.
  AddGroup(exlrptMain, 1, "A2:H9", "CLN_ID", "A12:H22");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:I10");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    // Testing column 1 records the row once instead of once per cell.
    if (!b) return;
    // The letter's last row ends its page.
    if (!SplitByRecords && c == 1 && t == 22) PageBreakRows.push_back(r);
    if (c == 9 && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "F", "F", v);
  };
  exlrptMain->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) {
    ClearColumn(s, "I");
    // The break goes before the row that follows the letter: a letter ending in row 22 breaks at
    // A23.
    if (!SplitByRecords)
      for (int row : PageBreakRows) s.HPageBreaks().Add(s.Range("A" + IntToStr(row + 1)));
    PageBreakRows.clear();
  };
}

void TEXLBigTrnRep::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("BigTrn");
  PageBreakRows.clear();
}

void TEXLBigTrnRep::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{12, 13, 14, 18});
}

void TEXLBigTrnRep::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospBigTrnRep->ParamByName("P_AMOUNT")->SetAsFloat(MinAmount);
  // ContactFaceID is text but must hold a number; the default "-1" is passed on as -1.
  ospBigTrnRep->ParamByName("P_CONTACT_FACE")->SetAsFloat(StrToFloat(ContactFaceID));
}

// Expects the procedure to have been run for this Item, as both the phone parameter and the rows
// are read from it. The manager's data is fetched once and repeated in each row.
void TEXLBigTrnRep::ProcessItemData(TDBItem* Item) {
  const std::string phone = VarToStr(ospBigTrnRep->ParamByName("P_PHONE")->Value());
  SetDictField("phrase_3", TranslateAplText(rrstrCD_Respect));
  SetDictField("phrase_0", TranslateAplText(rrstrPhrase_0));
  SetDictField("phrase_1", Format(TranslateAplText(LetterText1), {FirmName}));
  SetDictField("phrase_2", Format(TranslateAplText(LetterText2), {ContactFaceName, phone}));
  const std::string job = PARAM_PACK->VariableByName("MGR_JOBTITLE").AsString();
  const std::string manager = PARAM_PACK->VariableByName("MANAGER").AsString();
  TDataSet* cursor = ospBigTrnRep;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("EMT_MGR_JOB")->SetAsString(job);
    DS->FieldByName("EMT_MANAGER")->SetAsString(manager);
    DS->FieldByName("CLN_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLN_NAME")->SetAsString(NameOfCaption(Item->GetCaption()));
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    DS->FieldByName("CARD_NUM")->SetAsString(Text(cursor, "CARD_NUM"));
    DS->FieldByName("SERVICE_ID")->SetAsInteger(static_cast<int>(Num(cursor, "SERVICE_ID")));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
    DS->Post();
  }
}
