/*
 * Builds a reconciliation act per client: opening balance, movements grouped by period, closing
 * balance and the signers of both sides. Prepare runs the procedure that names the firm's
 * officers, and PrepareData takes its results and the package settings into members and dictionary
 * entries. MakeItem packs a client's data into a key array that ProcessItemData later reads by
 * position while it writes the client's rows to DS. When the sheet is built, DSCalcFields splits
 * the closing balance by sign, and the build handlers set the proxy texts and spread overlong
 * cells.
 */
#include "uEXLAmountActReport.h"

#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "QLXSources.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uEXLOperation.h"
#include "uINIConfig.h"

using namespace AmountCardReport;

namespace {

const TResString* const Months[] = {&rrstrMonth01, &rrstrMonth02, &rrstrMonth03, &rrstrMonth04,
                                    &rrstrMonth05, &rrstrMonth06, &rrstrMonth07, &rrstrMonth08,
                                    &rrstrMonth09, &rrstrMonth10, &rrstrMonth11, &rrstrMonth12};

// A line of fourteen underscores, printed where a name is missing so that it can be written in by
// hand.
const std::string NoName(14, '_');
constexpr double NoProxyDay = 29221;  // 1 January 1980

// Characters of a UTF-8 text.
size_t Chars(const std::string& Text) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "Акт" takes six bytes and
  // counts as 3.
  for (unsigned char c : Text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Just an empty value is replaced; a value made of blanks is kept as it is.
std::string Or(const std::string& Value, const std::string& Default) { return Value.empty() ? Default : Value; }

}  // namespace

TfrmEXLAmountActReport::TfrmEXLAmountActReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientAct = new TOraStoredProc(this);
  ospGetClientAct->SetName("ospGetClientAct");
  ospGetClientAct->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_ACT");
  ospGetJobMan = new TOraStoredProc(this);
  ospGetJobMan->SetName("ospGetJobMan");
  ospGetJobMan->SetStoredProcName("OWNER.PARAM_PACK.GET_JOBMAN");
  ospGetClientContract = new TOraStoredProc(this);
  ospGetClientContract->SetName("ospGetClientContract");
  ospGetClientContract->SetStoredProcName("OWNER.BGLPACK.GET_CLIENT_CONTRACT_FOR_DATE");
  ospFirstPersons = new TOraStoredProc(this);
  ospFirstPersons->SetName("ospFirstPersons");
  ospFirstPersons->SetStoredProcName("OWNER.GET_FIRST_PERSONS_FIRM");

  AddField(this, DS, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(this, DS, "Name", ftString, 255);
  AddField(this, DS, "INFO", ftString, 255);
  AddField(this, DS, "DEBET", ftFloat);
  AddField(this, DS, "CREDIT", ftFloat);
  AddField(this, DS, "SALDO", ftFloat);
  AddField(this, DS, "Dogovor", ftString, 255);
  // The two calculated fields are filled by DSCalcFields from SALDO, so ProcessItemData does not
  // write them.
  AddField(this, DS, "SALDODEBET", ftFloat)->SetFieldKind(fkCalculated);
  AddField(this, DS, "SALDOCREDIT", ftFloat)->SetFieldKind(fkCalculated);
  AddField(this, DS, "SORT_PERIOD", ftString, 255);
  AddField(this, DS, "NAME_PERIOD", ftString, 255);
  AddField(this, DS, "debit_begin", ftFloat);
  AddField(this, DS, "credit_begin", ftFloat);
  for (const char* name : {"POSITION_SIGN_PERSON", "FIO_SIGN_PERSON", "REASON_SIGN_PERSON", "GoodsReceiver_GenDirPos",
                           "GoodsReceiver_GenDirFIO", "GoodsReceiver_MainBuhPos", "GoodsReceiver_MainBuhFIO"})
    AddField(this, DS, name, ftString, 200);
  DS->OnCalcFields = [this](TDataSet* d) { DSCalcFields(d); };

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  // The outer group makes one act per client ID, with rows 1 to 7 as head and 11 to 21 as foot.
  // The group on SORT_PERIOD nests inside it and closes each period with row 10. Template row
  // numbers in exlrptMainFormatCell refer to this layout.
  AddGroup(exlrptMain, 1, "A1:I7", "ID", "A11:I21");
  AddGroup(exlrptMain, 2, "A8:I8", "SORT_PERIOD", "A10:I10");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:I9");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:I25");
  for (const char* name : {"contract", "DebitBegin", "CreditBegin", "AccountantByProxy", "ProxyAName"})
    exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(v, s, c, r, t);
  };
}

void TfrmEXLAmountActReport::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ComCheckAct");
  for (const char* name : {"BeginPeriod", "EndPeriod", "MbJobTitle", "MainBuh", "NameEmitent"}) AddFieldToDict(name);
  std::string firm;
  // The procedure may be absent or return no row. The firm's name then stays empty, and the
  // package variable EMITENT_NAME is used below.
  if (TOraStoredProc* proc = GetInfEmitentProc()) {
    proc->Open();
    if (!proc->IsEmpty()) firm = proc->FieldByName("FIRM_NAME")->AsString();
    proc->Close();
  }
  SetDictField("NameEmitent", firm.empty() ? PackageText("EMITENT_NAME") : firm);
}

void TfrmEXLAmountActReport::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TfrmEXLAmountActReport::SetTitle(const std::string& Value) {
  // Who is set to 2 just while the base sets the title, then put back, because ContractOf passes
  // it to the database as the client type.
  const int kind = Who;
  Who = 2;
  TEXLBaseAmountRep::SetTitle(Value);
  Who = kind;
}

void TfrmEXLAmountActReport::Prepare() {
  // PrepareData reads the output parameters of this call, so the procedure has to run before it.
  ospGetJobMan->ExecProc();
  TEXLBaseAmountRep::Prepare();
}

std::string TfrmEXLAmountActReport::PackageText(const char* Variable) {
  return PARAM_PACK->VariableByName(Variable).AsString();
}

void TfrmEXLAmountActReport::PrepareData() {
  TEXLBaseAmountRep::PrepareData();
  const std::string dateFormat = GetLocaleDateFormat();
  SetDictField("BeginPeriod", FormatDateTime(dateFormat, BeginDate));
  SetDictField("EndPeriod", FormatDateTime(dateFormat, EndDate));
  SetDictField("Emitent", FirmName);
  auto text = [this](const char* name) { return ospGetJobMan->ParamByName(name)->AsString(); };
  // Missing titles are replaced by translated standard ones and missing names by the underscore
  // line, so the signature block is never left without text.
  ManagerJobTitle = Or(text("PMGR_JOBTITLE"), TranslateAplText(rrstrChief));
  ManagerName = Or(text("PMANAGER"), NoName);
  SetDictField("MbJobTitle", Or(text("PMB_JOBTITLE"), TranslateAplText(rrstrshrChiefAccountant)));
  SetDictField("MainBuh", Or(text("PMAINBUH"), NoName));
  // The summary band is kept when service detail or documents are asked for. The template is
  // changed for good, so the FindBand test lets a repeated preparation pass when the band is
  // already gone.
  if (!ServiceDetail && !ByDocuments && FindBand("Summary")) DeleteBand("Summary");
  // Used for clients whose own SIGN_PERSON is null: 0 means the firm's manager signs, another
  // value the external signer.
  ExtSignDefault = PARAM_PACK->VariableByName("EXT_SIGN_FOR_NEW_CLIENTS").AsInteger();
  ExtSignPosition = PackageText("POSITION_EXT_SIGN");
  ExtSignFIO = PackageText("FIO_EXT_SIGN");
  ExtSignReason = PackageText("REASON_EXT_SIGN");
}

std::unique_ptr<TDBItem> TfrmEXLAmountActReport::MakeItem(TDataSet*, TDataSet* ADataSet) {
  auto field = [ADataSet](const char* name) { return ADataSet->FieldByName(name); };
  const std::string name = field(NameField.c_str())->AsString();
  // The order matters, since ProcessItemData reads these keys by index: 0 is the ID, 6 the
  // displayed name and 7 SIGN_PERSON. A new key belongs at the end.
  const Variant keys =
      VarArrayOf({field("ID")->AsInteger(), field("NAME")->AsString(), field("WHO")->AsInteger(),
                  field("INN")->AsString(), field("ADRESS")->AsString(), field("DOGOVOR")->AsString(), name,
                  field("SIGN_PERSON")->Value()});
  std::unique_ptr<TDBItem> item = TDBItem::CreateWithName(keys, name);
  item->Caption = name;
  return item;
}

void TfrmEXLAmountActReport::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The procedure takes its switches as the integers 1 and 0, not as booleans.
  auto flag = [this](const char* name, bool value) { ospGetClientAct->ParamByName(name)->SetAsInteger(value ? 1 : 0); };
  flag("PSERVICE_DETAIL", ServiceDetail);
  flag("PDOCUM", ByDocuments);
  flag("PONLYACCOUNT", OnlyAccount);
  flag("PUSE_CORR", UseCorr);
  flag("P_USE_BUZZ_OP", UseBuzzOp);
  flag("P_USE_FC_REST", UseFCRest);
  flag("P_SHOW_CREDIT", ShowCredit);
  flag("P_NOT_ADVPAY_INV", NotAdvPayInv);
}

std::string TfrmEXLAmountActReport::MonthName(const std::string& SortPeriod) {
  int value = 0;
  if (!TryStrToInt(Trim(SortPeriod), value)) return {};
  // "202403" leaves 3 and picks Months[2], the third name; "202413" leaves 13 and gives an empty
  // text. The range test also keeps the remainder of a negative number away from the array.
  const int month = value % 100;
  return month >= 1 && month <= 12 ? TranslateAplText(*Months[month - 1]) : std::string();
}

std::string TfrmEXLAmountActReport::ProxyText(const std::string& Number, const std::string& Day,
                                              const std::string& DocText) {
  double day = 0;
  // A day that is not a number becomes the marker date, so "unreadable" and "not set" take the
  // same path below.
  if (!TryStrToFloat(Trim(Day), day)) day = NoProxyDay;
  const std::string dayText = FormatDateTime("dd.mm.yyyy", TDateTime(day));
  const bool hasNumber = !Trim(Number).empty();
  // Compared as formatted text, so a day with a time part, such as 29221.5, still counts as no
  // date.
  const bool hasDay = dayText != "01.01.1980";
  // With both parts present the number is the first format argument and the day the second. The
  // next two cases use texts with one argument, and with neither part the result is empty.
  if (hasNumber && hasDay) return Format(DocText + " " + TranslateAplText(rstrCD17B_ByProxy), {Variant(Number), Variant(dayText)});
  if (hasNumber) return Format(DocText + " " + TranslateAplText(rstrCD17B_ByProxyNum), {Variant(Number)});
  if (hasDay) return Format(DocText + " " + TranslateAplText(rstrCD17B_ByProxyDate), {Variant(dayText)});
  return {};
}

std::string TfrmEXLAmountActReport::ContractOf(TDBItem* Item) {
  TOraStoredProc* p = ospGetClientContract;
  p->Close();
  // The parameters must exist before ParamByName can find them. They are prepared on the first
  // client and reused for the following ones.
  if (p->Params().Count() == 0) p->PrepareSQL();
  p->ParamByName("P_CLNT_ID")->SetAsFloat(std::round(Item->GetID()));
  p->ParamByName("P_CLNT_TYPE")->SetAsInteger(Who);
  p->ParamByName("P_DATE_BEGIN")->SetAsDateTime(BeginDate);
  p->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
  p->ParamByName("P_PRINT_TYPE")->SetAsString(GetPrintContractType() ? "1" : "0");
  p->Open();
  // No row means no contract, and the empty text lets the "name, contract" cell lose its trailing
  // comma in exlrptMainFormatCell.
  const std::string text = p->IsEmpty() ? std::string() : p->FieldByName("contract_full_str")->AsString();
  p->Close();
  return text;
}

void TfrmEXLAmountActReport::ProcessItemData(TDBItem* Item) {
  // The opening balance as debit and credit; all 0 when the routine gave none.
  double debit = 0, credit = 0, saldo = 0;
  // The balance comes from output parameters of the client's procedure, not from its rows, so it
  // must have been executed for this client before.
  const Variant in = ospGetClientAct->ParamByName("IN_SALDO")->Value();
  if (!in.IsEmptyOrNull()) {
    const double value = in.AsDouble();
    // A negative balance is a debit and a positive one a credit: -150 gives debit 150 and credit
    // 0, while 0 gives 0 for both.
    debit = value < 0 ? std::fabs(value) : 0;
    credit = value > 0 ? value : 0;
    SetDictField("DebitBegin", FloatToStr(debit));
    SetDictField("CreditBegin", FloatToStr(credit));
    saldo = ospGetClientAct->ParamByName("SALDO")->AsFloat();
  }
  // The client firm's director and chief accountant; the defaults when they cannot be read.
  std::string persons[4];
  try {
    ospFirstPersons->ParamByName("PID_FIRM")->SetAsInteger(static_cast<int>(Item->GetID()));
    ospFirstPersons->ParamByName("PNAME_FIRM")->SetAsString(Item->Name);
    ospFirstPersons->ExecProc();
    const char* names[] = {"GENDIRPOS", "GENDIRFIO", "MAINBUHPOS", "MAINBUHFIO"};
    for (int i = 0; i < 4; ++i) persons[i] = VarToStr(ospFirstPersons->ParamByName(names[i])->Value());
  } catch (const Exception&) {
    // The failure may come after some of the four texts were read. Clearing them all avoids mixing
    // read values with defaults, and the act is still produced.
    for (auto& p : persons) p.clear();
  }
  const Variant& k = Item->Keys;
  // Lengths are compared in characters, since bytes would make Cyrillic names look longer than
  // Latin ones. The flag selects the column to split in exlrptMainFormatCell.
  ClientNameLonger = Chars(VarToStr(k[6])) > Chars(FirmName);
  TCustomOraQuery* cursor = ospGetClientAct;
  // A client without movements adds no rows, and leaving here also spares the contract query.
  if (cursor->IsEmpty()) return;
  const int sign = k[7].IsEmptyOrNull() ? ExtSignDefault : k[7].AsInteger();
  // One contract for all the lines of the client: the period and kind do not change between them.
  const std::string contract = ContractOf(Item);
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string period = Text(cursor, "SORT_PERIOD");
    DS->Append();
    DS->FieldByName("ID")->SetValue(k[0]);
    DS->FieldByName("Name")->SetAsString(Item->Name);
    DS->FieldByName("INFO")->SetAsString(Text(cursor, "INFO"));
    DS->FieldByName("DEBET")->SetValue(cursor->FieldByName("DEBET")->Value());
    DS->FieldByName("CREDIT")->SetValue(cursor->FieldByName("CREDIT")->Value());
    DS->FieldByName("SORT_PERIOD")->SetAsString(period);
    // The closing balance, the opening balance and the contract are repeated on each row of the
    // client, so a group head or foot finds them whichever row it is printed from.
    DS->FieldByName("SALDO")->SetAsFloat(saldo);
    DS->FieldByName("debit_begin")->SetAsFloat(debit);
    DS->FieldByName("credit_begin")->SetAsFloat(credit);
    DS->FieldByName("Dogovor")->SetAsString(contract);
    DS->FieldByName("NAME_PERIOD")->SetAsString(MonthName(period));
    // The three signer fields follow the same test and must stay consistent. The firm's own
    // manager signs without a stated reason, the external signer with one.
    DS->FieldByName("POSITION_SIGN_PERSON")->SetAsString(sign == 0 ? ManagerJobTitle : ExtSignPosition);
    DS->FieldByName("FIO_SIGN_PERSON")->SetAsString(sign == 0 ? ManagerName : ExtSignFIO);
    DS->FieldByName("REASON_SIGN_PERSON")->SetAsString(sign == 0 ? std::string() : ExtSignReason);
    // Here the texts left empty, or cleared after a failed call, get their defaults.
    DS->FieldByName("GoodsReceiver_GenDirPos")->SetAsString(Or(persons[0], TranslateAplText(rrstrChief)));
    DS->FieldByName("GoodsReceiver_GenDirFIO")->SetAsString(Or(persons[1], NoName));
    DS->FieldByName("GoodsReceiver_MainBuhPos")->SetAsString(Or(persons[2], TranslateAplText(rrstrshrChiefAccountant)));
    DS->FieldByName("GoodsReceiver_MainBuhFIO")->SetAsString(Or(persons[3], NoName));
    DS->Post();
  }
}

void TfrmEXLAmountActReport::DSCalcFields(TDataSet* DataSet) {
  // Same sign rule as for the opening balance: -200 shows as debit 200 and credit 0, and 75 as
  // debit 0 and credit 75. At most one of the two is not zero.
  const double saldo = DataSet->FieldByName("SALDO")->AsFloat();
  DataSet->FieldByName("SALDODEBET")->SetAsFloat(saldo > 0 ? 0 : std::fabs(saldo));
  DataSet->FieldByName("SALDOCREDIT")->SetAsFloat(saldo > 0 ? saldo : 0);
}

void TfrmEXLAmountActReport::exlrptMainBeforeBuild() {
  SetNumberFormat("E7;F7;E9:F12", "", 3);
  // The count belongs to one build, so it starts again from 0 before the first long text is split.
  FSplitRows = 0;
  if (PARAM_PACK->VariableByName("USE_ACCOUNTANT_BY_PROXY").AsInteger() != 0) {
    SetDictField("AccountantByProxy", ProxyText(PackageText("ACCOUNTANT_BY_PROXY_NUM"),
                                                PackageText("ACCOUNTANT_BY_PROXY_DATE"), PackageText("PROXY_DOC_TEXT")));
    SetDictField("ProxyAName", PackageText("ACCOUNTANT_BY_PROXY_NAME"));
  } else {
    // Emptied explicitly, because otherwise texts set by an earlier build with the setting on
    // would remain in the dictionary.
    SetDictField("AccountantByProxy", "");
    SetDictField("ProxyAName", "");
  }
}

// Texts that may run past 1024 characters are spread over rows below them.
void TfrmEXLAmountActReport::exlrptMainFormatCell(const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                                  int TemplateRow) {
  // "name, contract": a client without a contract gets no comma after its name.
  if (TemplateRow == 4 && Col == 2 && Value.IsStr()) {
    // "Alpha, " becomes "Alpha". The size test comes first because size() - 2 would wrap round for
    // a text shorter than two characters.
    const std::string text = Value.AsString();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0)
      Sheet.Cells(Row, Col).SetValue(TXLValue(text.substr(0, text.size() - 2)));
  }
  // The choice goes by the template row, since the sheet row shifts with the number of movements.
  // An empty column means that the cell is not one of those to be split.
  std::string column;
  if ((TemplateRow == 3 || TemplateRow == 4) && Col == 2) column = "B";
  else if (TemplateRow == 5) column = ClientNameLonger ? "G" : "E";
  else if (TemplateRow == 17) column = ClientNameLonger ? "F" : "B";
  // A text of exactly 1024 characters is left alone and one of 1025 is split. Counting characters
  // matters: 600 Cyrillic letters take 1200 bytes but still fit.
  if (column.empty() || Chars(VarToStr(Value)) <= 1024) return;
  SplitLongCellText(Sheet, column, IntToStr(Row), true, FSplitRows);
}
