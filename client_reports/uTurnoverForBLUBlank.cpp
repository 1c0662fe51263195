/*
 * Fills a printed form with clients' turnover by service, split into two parts by the foreign
 * issuer flag. SetItemParams passes the client to both the turnover and the details procedure, and
 * ProcessItemData joins their results into DS, one record per turnover line. DSCalcFields derives
 * the texts the form shows from each record. Values that occur once per report, such as the
 * seller, the signing employee and the period, do not pass through DS: DoBeforeBuild puts them
 * into the report dictionary just before the sheet is built.
 */
#include "uTurnoverForBLUBlank.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "Ucomlanguages.h"
#include "uAmountCardReportParts.h"
#include "uComFunctions.h"

using namespace AmountCardReport;

namespace {

constexpr int RussianLanguage = 25;

// The general text of a number, up to 15 significant digits.
std::string NumberText(double Value) { return FloatToStr(Value); }

}  // namespace

TdmTurnoverForBLUBlank::TdmTurnoverForBLUBlank(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocTurnoverForBLUBlank = new TOraStoredProc(this);
  stprocTurnoverForBLUBlank->SetName("stprocTurnoverForBLUBlank");
  stprocTurnoverForBLUBlank->SetStoredProcName("OWNER.BALANCEPACK.TURNOVER_FOR_BLU_BLANK");
  stprocInfOfClient = new TOraStoredProc(this);
  stprocInfOfClient->SetName("stprocInfOfClient");
  stprocInfOfClient->SetStoredProcName("OWNER.PARAM_PACK.INF_OF_CLIENT");
  stprocGetConfig = new TOraStoredProc(this);
  stprocGetConfig->SetName("stprocGetConfig");
  stprocGetConfig->SetStoredProcName("OWNER.PARAM_PACK.INF_EMITENT");
  stprocInfOfEmployee = new TOraStoredProc(this);
  stprocInfOfEmployee->SetName("stprocInfOfEmployee");
  stprocInfOfEmployee->SetStoredProcName("OWNER.PARAM_PACK.INF_OF_EMPLOYEE");

  AddField(this, DS, "client_id", ftInteger);
  AddField(this, DS, "client_name", ftString, 255);
  AddField(this, DS, "client_inn", ftString, 12);
  AddField(this, DS, "client_address", ftString, 255);
  AddField(this, DS, "client_contract", ftString, 255);
  for (const char* name : {"CLIENT_SETT_ACC", "CLIENT_BANK_NAME", "CLIENT_CORR_ACC"}) AddField(this, DS, name, ftString, 255);
  AddField(this, DS, "is_foreign_emitent", ftInteger);
  AddField(this, DS, "service_type_id", ftInteger);
  AddField(this, DS, "service_type_name", ftString, 255);
  AddField(this, DS, "service_id", ftInteger);
  AddField(this, DS, "service_name", ftString, 255);
  AddField(this, DS, "service_unit", ftString, 24);
  for (const char* name : {"service_vat", "amount", "price", "sumprice", "discount", "vat_sumprice"})
    AddField(this, DS, name, ftFloat);
  AddField(this, DS, "is_physic", ftInteger);
  // The form has two parallel sets of columns, and DSCalcFields fills at most one of them per
  // record, chosen by is_physic.
  for (const char* set : {"_ph", "_srv"}) {
    for (const char* name : {"clc_amount", "clc_price", "clc_discount", "clc_vat_sumprice"})
      AddField(this, DS, std::string(name) + set, ftString, 20)->SetFieldKind(fkCalculated);
    // The sum stays a number while the other four are text, so the set not in use holds 0 here
    // instead of an empty string.
    AddField(this, DS, std::string("clc_sumprice") + set, ftFloat)->SetFieldKind(fkCalculated);
  }
  AddField(this, DS, "clc_part_number", ftString, 12)->SetFieldKind(fkCalculated);
  AddField(this, DS, "clc_word_vat_sumprice", ftString, 255)->SetFieldKind(fkCalculated);
  DS->OnCalcFields = [this](TDataSet* d) { DSCalcFields(d); };
  // The index keeps the records of a client together, as the client group of the report needs: a
  // group ends where client_id changes.
  DS->IndexDefs().Add("ix_client_id", "client_id");
  DS->SetIndexName("ix_client_id");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N1");
  AddGroup(exlrptMain, 1, "A2:N26", "client_id", "A37:N47");
  AddGroup(exlrptMain, 2, "A27:N30", "is_foreign_emitent", "A34:N36");
  AddGroup(exlrptMain, 3, "A31:N31", "service_type_id", "A33:N33");
  exlrptMain->Bands().Add(xlrbtMasterData, "A32:N32");
  exlrptMain->Bands().Add(xlrbtSummary, "A48:N48");
  // These names are the entries DoBeforeBuild fills through SetDictField; a new one has to be
  // added in both places.
  for (const char* name : {"CLIENT_SETT_ACC", "CLIENT_BANK_NAME", "emitent_inn", "job_title", "initials", "last_name",
                           "sysdate", "emitent_address", "send_period", "OKED", "License", "ReportDate",
                           "CLIENT_CORR_ACC"})
    exlrptMain->Dictionary().Add(name);
}

void TdmTurnoverForBLUBlank::AfterCreate() {
  EXLReport = exlrptMain;
  LocalizeFormulas = true;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("TurnoverForBLUBlank");
}

void TdmTurnoverForBLUBlank::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 9, 10, 11, 13, 14});
}

// Maps types 1 to 5 to a translated name in lower case; type 1 takes the first entry, the one for
// oil products. Any other type gives an empty string, which ProcessItemData treats as no name of
// its own.
std::string TdmTurnoverForBLUBlank::ServiceTypeName(int Type) {
  const TResString* names[] = {&rstrCD17B_ByOilProducts, &rstrCD17B_ByGas, &rstrCD17B_ByGoods,
                               &rstrCD17B_ByServices, &rstrCD17B_ByTravelFeets};
  if (Type < 1 || Type > 5) return {};
  return AnsiLowerCase(TranslateAplText(*names[Type - 1]));
}

double TdmTurnoverForBLUBlank::Rounded(double Value) const { return IsRound ? RoundAwayFromZero(Value) : Value; }

// The base class has to go first, because the client and the PWHO value are read back from the
// turnover procedure's parameters and handed on. That way both procedures work on the same client.
void TdmTurnoverForBLUBlank::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  stprocTurnoverForBLUBlank->ParamByName("IS_ROUND")->SetAsFloat(IsRound ? 1 : 0);
  stprocInfOfClient->ParamByName("P_CLIENT_ID")->SetAsInteger(
      static_cast<int>(stprocTurnoverForBLUBlank->ParamByName("PID_CLIENT")->AsFloat()));
  stprocInfOfClient->ParamByName("P_WHO")->SetValue(stprocTurnoverForBLUBlank->ParamByName("PWHO")->Value());
  stprocInfOfClient->ParamByName("P_ANOTHER_IS_BUYER")->SetAsInteger(0);
}

void TdmTurnoverForBLUBlank::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = stprocTurnoverForBLUBlank;
  const Variant& k = Item->Keys;
  std::string typeName;
  // The client's details are the same on every line: read once per client.
  stprocInfOfClient->Close();
  // A client without turnover lines needs no details, so the second query is spared.
  if (!cursor->IsEmpty()) stprocInfOfClient->Open();
  auto client = [this](const char* field) {
    // A client without a details record gets empty texts rather than a read from an empty result.
    return stprocInfOfClient->IsEmpty() ? std::string() : Text(stprocInfOfClient, field);
  };
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string name = ServiceTypeName(static_cast<int>(Num(cursor, "service_type_id")));
    // typeName outlives the row: a line of unknown type takes the name of the line before it.
    // Types 1, 7, 2 show the names of 1, 1 and 2. If the first line is unknown, the name stays
    // empty until a known type comes.
    if (!name.empty()) typeName = name;
    DS->Append();
    DS->FieldByName("client_id")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("client_name")->SetAsString(Item->GetCaption());
    // Tax number, address and contract come from the item's keys by position, so the query behind
    // the client list must keep them at 3, 4 and 5.
    DS->FieldByName("client_inn")->SetAsString(VarToStr(k[3]));
    DS->FieldByName("client_address")->SetAsString(VarToStr(k[4]));
    DS->FieldByName("client_contract")->SetAsString(VarToStr(k[5]));
    for (const char* field : {"CLIENT_SETT_ACC", "CLIENT_BANK_NAME", "CLIENT_CORR_ACC"})
      DS->FieldByName(field)->SetAsString(client(field));
    for (const char* field : {"is_foreign_emitent", "service_type_id", "service_id", "is_physic"})
      DS->FieldByName(field)->SetAsInteger(static_cast<int>(Num(cursor, field)));
    DS->FieldByName("service_type_name")->SetAsString(typeName);
    // The value 1 switches to the alternative name column of the cursor; other values keep the
    // ordinary service name.
    DS->FieldByName("service_name")->SetAsString(Text(cursor, UseBuxServiceName == 1 ? "sname" : "service_name"));
    DS->FieldByName("service_unit")->SetAsString(Text(cursor, "service_unit"));
    for (const char* field : {"service_vat", "amount", "price"}) DS->FieldByName(field)->SetAsFloat(Num(cursor, field));
    // The field sumprice is filled from the column after_sumprice. With IsRound on, the three
    // money figures are rounded line by line, so totals over DS add up rounded values.
    DS->FieldByName("sumprice")->SetAsFloat(Rounded(Num(cursor, "after_sumprice")));
    DS->FieldByName("discount")->SetAsFloat(Rounded(Num(cursor, "discount")));
    DS->FieldByName("vat_sumprice")->SetAsFloat(Rounded(Num(cursor, "vat_sumprice")));
    DS->Post();
  }
  stprocInfOfClient->Close();
}

// Derives the display fields from the stored ones. With is_physic 1 and an amount of 40,
// clc_amount_ph is "40", clc_amount_srv is empty and clc_sumprice_srv is 0. A value other than 0
// or 1 leaves both sets blank.
void TdmTurnoverForBLUBlank::DSCalcFields(TDataSet* DataSet) {
  auto field = [DataSet](const std::string& name) { return DataSet->FieldByName(name); };
  const int physic = field("is_physic")->AsInteger();
  const std::string texts[] = {NumberText(field("amount")->AsFloat()), NumberText(field("price")->AsFloat()),
                               NumberText(field("discount")->AsFloat()), NumberText(field("vat_sumprice")->AsFloat())};
  const char* names[] = {"clc_amount", "clc_price", "clc_discount", "clc_vat_sumprice"};
  for (auto [set, flag] : {std::pair{"_ph", 1}, std::pair{"_srv", 0}}) {
    const bool on = physic == flag;
    for (int i = 0; i < 4; ++i) field(std::string(names[i]) + set)->SetAsString(on ? texts[i] : std::string());
    field(std::string("clc_sumprice") + set)->SetAsFloat(on ? Rounded(field("sumprice")->AsFloat()) : 0.0);
  }
  // Matches the grouping by is_foreign_emitent: 0 is part I, any other value part II.
  field("clc_part_number")->SetAsString(field("is_foreign_emitent")->AsInteger() == 0 ? "I." : "II.");
  field("clc_word_vat_sumprice")->SetAsString("");
}

std::string TdmTurnoverForBLUBlank::DayText(TDateTime Moment) {
  return DocumentDateText(Moment) + TranslateAplText(rstrCD17B_ShortYear);
}

// Prepares the template and the dictionary. The general number formats come first, because the
// block at the end replaces some of them when amounts are not rounded.
void TdmTurnoverForBLUBlank::DoBeforeBuild(TEXLReport* Sender) {
  SetNumberFormat("F32:F33", "", 1);
  SetNumberFormat("G32", "", 2);
  SetNumberFormat("H32:M32;H33;H35;I35;J33;J35;L35;M35", "", 3);
  TEXLBaseAmountRep::DoBeforeBuild(Sender);
  // The seller's requisites: the centre's firm, or the issuer itself when it names none.
  stprocGetConfig->Close();
  stprocGetConfig->Open();
  // The seller's details are copied into a local structure, so the configuration query can be
  // closed before they are used.
  const TSellerDetails seller = SellerDetails(stprocGetConfig, stprocInfOfClient, false);
  stprocGetConfig->Close();
  // In the dictionary the three CLIENT_ names hold the seller's account and bank, whereas the DS
  // fields of the same names hold those of the client.
  SetDictField("CLIENT_SETT_ACC", seller.SettAcc);
  SetDictField("CLIENT_BANK_NAME", seller.Bank);
  SetDictField("CLIENT_CORR_ACC", seller.CorrAcc);
  SetDictField("emitent_inn", seller.Inn);
  SetDictField("emitent_address", seller.Address);
  stprocInfOfEmployee->Close();
  stprocInfOfEmployee->Open();
  for (const char* field : {"job_title", "initials", "last_name"})
    SetDictField(field, stprocInfOfEmployee->IsEmpty() ? std::string() : Text(stprocInfOfEmployee, field));
  stprocInfOfEmployee->Close();
  // Despite its name, this entry shows the last day of the period, not the current date.
  SetDictField("sysdate", DayText(EndDate));
  // Month and year of the period's end: an end in March gives "03/" and the four-digit year.
  SetDictField("ReportDate", FormatDateTime("mm", EndDate) + "/" + FormatDateTime("yyyy", EndDate));
  SetDictField("send_period", FormatDateTime(FormatSettings().ShortDateFormat, BeginDate) + " - " +
                                  FormatDateTime(FormatSettings().ShortDateFormat, EndDate));
  SetDictField("OKED", OKEDText);
  SetDictField("License", LicenseText);
  TWorksheet& sheet = Sender->TemplateSheet();
  const TLanguagesDM* languages = GetComLanguages();
  // The formulas in F38 and F39 stay only for the Russian interface, or when no language module is
  // available to ask.
  if (languages && languages->GET_USER_APL_LANG_ID() != RussianLanguage) sheet.Range("F38:F39").SetFormula("");
  if (!IsRound) {
    const auto& locale = Sender->Application().Locale;
    // The format is put together with the separators of the running Excel. With a space and a
    // comma it becomes "# ##0,00", which shows 1234.5 as 1 234,50.
    const std::string format = "#" + locale.ThousandSeparator + "##0" + locale.DecimalSeparator + "00";
    for (const char* cell : {"H32", "H33", "H35", "I32", "I35", "J32", "J33", "J35", "L32", "L35", "M32", "M35"})
      sheet.Range(cell).SetNumberFormat(format);
  }
}
