/*
 * Makes Word contracts for clients from a template, one document per client. CountItem gathers
 * client IDs into DS, and Show or DoSave later walks those rows, giving each a new TWordReport
 * that FillContract fills and PrintIfAsked may print. DS must therefore be filled before either is
 * called. The single ospGetContractInfo serves each document in turn, so they are built one after
 * another.
 */
#include "uContractPhysicClient.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uComFunctions.h"
#include "uLongPathFunctions.h"
#include "uWordReport.h"

namespace {

const char* const TemplateName = "contract_client.docx";

}  // namespace

TContractPhysicClient::TContractPhysicClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetContractInfo = new TOraStoredProc(this);
  ospGetContractInfo->SetName("ospGetContractInfo");
  ospGetContractInfo->SetStoredProcName("OWNER.CARD_BALANCE_PACK.GET_CONTRACT_INFO");
  // CountItem writes this field and Show and DoSave read it back by the same name.
  AmountCardReport::AddField(this, DS, "ID", ftInteger);
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
}

void TContractPhysicClient::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("Sheet1");
}

// The genitive month names are the locale's (the language package has none).
std::string TContractPhysicClient::GetMonthName(int Month) {
  // Months count from 1 but the array from 0, so month 3 reads element 2; a number outside 1 to 12
  // gives an empty string instead of an out-of-range read.
  return Month >= 1 && Month <= 12 ? FormatSettings().GenitiveMonthNames[Month - 1] : std::string();
}

std::string TContractPhysicClient::ContractDateText(TDateTime Date) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  // The day has no leading zero: with Russian month names, 5 March 2024 becomes "5" марта 2024
  // год.
  return Format("\"%d\" %s %d год", {Variant(day), Variant(GetMonthName(month)), Variant(year)});
}

// Only the checked clients are collected; their data are read per document.
void TContractPhysicClient::CountItem(TDBItem* Item) {
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
  DS->Post();
}

void TContractPhysicClient::FillContract(int ClientID, TWordReport& Word) {
  // Closed first so that the same procedure can run again with the next client's ID.
  ospGetContractInfo->Close();
  ospGetContractInfo->PrepareSQL();
  ospGetContractInfo->ParamByName("P_ID_CLIENT")->SetAsFloat(ClientID);
  ospGetContractInfo->ParamByName("P_WHO")->SetAsFloat(0);
  ospGetContractInfo->Open();
  TDataSet* info = ospGetContractInfo;
  const std::string folder = IncludeTrailingPathDelimiter(LongExpandUNCFileName(GetTemplateFolder()));
  if (!Word.OpenTemplate(TrimLeft(folder) + TemplateName)) return;
  auto text = [info](const char* Field) { return AmountCardReport::Text(info, Field); };
  TField* date = info->FindField("CONTRACT_DATE");
  // With no row, no such field or a null date the text stays empty, so DecodeDate never gets a
  // missing value.
  const std::string dateText =
      info->Eof() || !date || date->IsNull() ? std::string() : ContractDateText(date->AsDateTime());
  Word.ReplaceText("###num#", info->Eof() ? std::string() : text("CONTRACT_NUM"));
  Word.ReplaceText("###date#", dateText);
  // Markers are replaced even when the client has no row, with empty text.
  for (auto [placeholder, field] : {std::pair{"###fio#", "FIO"}, std::pair{"###passport#", "PASPORT"},
                                    std::pair{"###registr#", "ADRESS"}, std::pair{"###tel_list#", "PHONE"},
                                    std::pair{"###mail#", "E_MAIL"}})
    Word.ReplaceText(placeholder, info->Eof() ? std::string() : text(field));
  ospGetContractInfo->Close();
}

void TContractPhysicClient::PrintIfAsked(TWordReport& Word) {
  if (!AutoPrint) return;
  // An index outside the printer list, such as -1, passes an empty printer name.
  const std::string printer = PrinterIndex >= 0 && PrinterIndex < SystemPrinters().Count()
                                  ? SystemPrinters().Strings(PrinterIndex)
                                  : std::string();
  Word.PrintDocument(Copies, printer);
}

void TContractPhysicClient::Show() {
  try {
    for (DS->First(); !DS->Eof(); DS->Next()) {
      TWordReport word;
      try {
        FillContract(DS->FieldByName("ID")->AsInteger(), word);
        PrintIfAsked(word);
      } catch (...) {
        // The document is shown on failure too; the rethrow then ends the loop, so later clients
        // get no document.
        word.SetVisible(true);
        throw;
      }
      word.SetVisible(true);
    }
  } catch (const Exception& e) {
    if (!IsUserBreak(e)) ShowMsg(e.Message(), mkError);
  }
}

bool TContractPhysicClient::DoSave() {
  const std::string folder = ExtractFileDir(FileName);
  if (!LongDirectoryExists(folder)) {
    ShowMsg(Format(TranslateAplText(rstr_fmtmsg_FldrNotExsts), {folder}), mkNotification);
    return false;
  }
  // A path of 218 bytes is left alone, one of 219 is shortened.
  if (FileName.size() > 218) ShortenFilePath(FileName);
  try {
    for (DS->First(); !DS->Eof(); DS->Next()) {
      TWordReport word;
      FillContract(DS->FieldByName("ID")->AsInteger(), word);
      // A document that could not be written is a failed save, not a saved one.
      if (!word.SaveAs(FileName)) throw Exception(Format("\"%s\" cannot be written", {FileName}));
      // Printing follows the save, so a document that failed to save is not printed.
      PrintIfAsked(word);
      word.Quit();
    }
    // Set only once the whole loop has succeeded.
    SavedFileName = FileName;
    return true;
  } catch (const Exception& e) {
    if (!IsUserBreak(e)) ShowMsg(e.Message(), mkError);
    // Unlike Show, the exception goes on to the caller; a user break does so without a message.
    throw;
  }
}
