/*
 * Common ground of the card reports: creating fields and bands, reading cursors with nulls
 * replaced, formatting cells by currency and composing texts. Num and Text are the base of the
 * copying loops and of the seller lookup. SellerDetails tries the firm named in the configuration
 * first and falls back on the configuration row itself. The functions keep no state between calls,
 * but SellerDetails reruns and closes the procedure it is given.
 */
#include "uAmountCardReportParts.h"

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uEXL_functions.h"

namespace AmountCardReport {

// The owner may differ from the data set the field joins. The field is returned so that the caller
// can still change it, for instance to a calculated one.
TField* AddField(TComponent* Owner, TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(Owner, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

void AddGroup(TEXLReport* Report, int Group, const std::string& HeaderRange, const std::string& KeyField,
              const std::string& FooterRange) {
  // Header and footer share the group number and are linked through SetFooter. An empty footer
  // range leaves the group with a header alone.
  TEXLReportBand& header = Report->Bands().Add(xlrbtGroupHeader, HeaderRange, Group);
  header.KeyField = KeyField;
  if (!FooterRange.empty()) header.SetFooter(&Report->Bands().Add(xlrbtGroupFooter, FooterRange, Group));
}

// Null and 0 look the same in the result; a caller that must tell them apart tests IsNull itself.
double Num(TDataSet* Cursor, const char* Field) {
  TField* field = Cursor->FieldByName(Field);
  return field->IsNull() ? 0.0 : field->AsFloat();
}

std::string Text(TDataSet* Cursor, const char* Field) {
  TField* field = Cursor->FieldByName(Field);
  return field->IsNull() ? std::string() : field->AsString();
}

// The number decides and the text is shown: 0 or null gives an empty string, 150 gives the field's
// own text.
std::string DayLimitText(TDataSet* Cursor) { return Num(Cursor, "DAY_LIMIT") != 0 ? Text(Cursor, "DAY_LIMIT") : ""; }

void FormatByCurrency(TEXLBaseAmountRep& Module, TWorksheet& Sheet, int Row, const std::string& From,
                      const std::string& To, const Variant& Currency) {
  // Compared as trimmed text, so the number 1 and the text " 1 " both match. A null becomes an
  // empty text and takes the amount format.
  const std::string format = Trim(VarToStr(Currency)) == "1" ? Module.GetCostFormat() : Module.GetAmountFormat();
  Sheet.Range(From + IntToStr(Row) + ":" + To + IntToStr(Row)).SetNumberFormat(format);
}

// Clears the whole column, contents and formats alike, so nothing that is to be kept may stand in
// it.
void ClearColumn(TWorksheet& Sheet, const std::string& Column) { Sheet.Range(Column + ":" + Column).Clear(); }

std::string ContractText(const std::string& Contract) {
  // Returns before the label is added, so a missing contract does not leave a bare caption.
  if (Contract.empty()) return {};
  return TranslateAplText(rrstrContract) + ":" + Contract;
}

std::string DocumentDateText(TDateTime Date) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  // Months count from 1 and the name array from 0: March is month 3 and takes entry 2.
  return "«" + IntToStr(day) + "» " + TranslateAplText(FormatSettings().GenitiveMonthNames[month - 1]) + " " +
         IntToStr(year);
}

TSellerDetails SellerDetails(TDataSet* Config, TOraStoredProc* InfOfClient, bool WithKpp) {
  const bool haveConfig = Config->Active() && !Config->IsEmpty();
  // Bank name and correspondent account do not count: details are missing when address, INN and
  // settlement account are all empty, and one of them is enough to prevent the fallback.
  auto missing = [](const TSellerDetails& D) { return D.Address.empty() && D.Inn.empty() && D.SettAcc.empty(); };
  TSellerDetails details;
  // A closed or empty configuration and a null id_firmy all give 0, which skips the procedure.
  const int firm = haveConfig ? static_cast<int>(Num(Config, "id_firmy")) : 0;
  if (firm != 0) {
    // Closed before the parameters change, so that Open runs with the new values.
    InfOfClient->Close();
    InfOfClient->ParamByName("P_CLIENT_ID")->SetAsFloat(firm);
    InfOfClient->ParamByName("P_WHO")->SetAsFloat(1);
    InfOfClient->ParamByName("P_ANOTHER_IS_BUYER")->SetAsFloat(0);
    InfOfClient->ParamByName("P_IS_BELAR")->SetAsFloat(1);
    InfOfClient->Open();
    if (!InfOfClient->IsEmpty())
      details = {Text(InfOfClient, "address"), Text(InfOfClient, "inn"), Text(InfOfClient, "client_sett_acc"),
                 Text(InfOfClient, "client_bank_name"), Text(InfOfClient, "client_corr_acc")};
    InfOfClient->Close();
  }
  // Also taken when the procedure returned no row or blank details, and needs a configuration row
  // to read.
  if (missing(details) && haveConfig) {
    // No firm, or one without details: the issuer's own row.
    const std::string inn = Text(Config, "INN"), kpp = Text(Config, "KPP"), bic = Text(Config, "BIC");
    details.Address = Text(Config, "ADDRESS");
    // INN 12 and KPP 34 give "12/34". With WithKpp off or either part empty, the INN stands alone.
    details.Inn = WithKpp && !inn.empty() && !kpp.empty() ? inn + "/" + kpp : inn;
    details.SettAcc = Text(Config, "SETTL_ACCOUNT");
    details.Bank = bic.empty() ? std::string() : TranslateAplText(rrstrBIC) + " " + bic;
    // Drops what the firm lookup may have left, so one seller's account is not mixed with
    // another's details.
    details.CorrAcc.clear();
  }
  // Merely traced: the caller still receives the details and has to cope with empty fields.
  if (missing(details)) DoTrace(TranslateAplText(rstr_cd38_NoSellerDetails));
  return details;
}

}  // namespace AmountCardReport
