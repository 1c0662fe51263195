/*
 * Gives the agent reports their common run: requisites and VAT rates are read from the database,
 * sales rows gathered per outlet group, and marked cells of the built sheet finished afterwards.
 * Prepare fetches the main service's rate first; then CountItem opens a group's data through
 * OpenGroupData and hands the surviving rows to the form's ProcessRow, which fills DS. While the
 * sheet is written, SetMarkedCellValue turns markers into localised formulas and remembers cell
 * positions in ComputedCells and FSummaryCells. WriteMarkedCells uses those positions after the
 * build and takes the table lines from ServiceLines, so BuildServiceSummary has to run before it.
 * The free functions at the top do the rounding, the signature text and the formula translation.
 */
#include "uBaseAgent_EXL_Rep.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "Classes.h"
#include "Decimal.h"
#include "IniFiles.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "XLLanguage.h"
#include "uComFunctions.h"
#include "uOraFunctions.h"

namespace {

constexpr const char* FunctionNamesFile = "ExlFunc_names.ini";
constexpr int EnglishUS = 1033;

// LocalizeFormula applies offsets found in this lower-cased copy to the original text, so it
// relies on both having the same length.
std::string Lower(std::string Text) { return AnsiLowerCase(Text); }

// Removes every occurrence of the marker, in any case.
std::string WithoutMarker(const std::string& Text, const std::string& Marker) {
  // The marker must be non-empty and in upper case, because it is sought in an upper-cased copy.
  // That copy is made anew after each erase, since the remaining text has moved.
  std::string result = Text;
  for (size_t at = AnsiUpperCase(result).find(Marker); at != std::string::npos;
       at = AnsiUpperCase(result).find(Marker))
    result.erase(at, Marker.size());
  return result;
}

}  // namespace

std::string KeyNumberText(double Value) {
  // 643.0 gives "643" and 0.5 goes to FloatToStr. The bound keeps the cast well inside the range
  // of long long; a NaN fails the comparison and also goes to FloatToStr.
  if (Value == std::trunc(Value) && std::fabs(Value) < 1e15) return std::to_string(static_cast<long long>(Value));
  return FloatToStr(Value);
}

double AgentRoundMoney(double Amount) { return RoundHalfEven(Amount, 2); }

// Sales of 250 at 5 percent give 250 x 5 / 100 = 12.5. Passing the three numbers separately leaves
// a single rounding, at the end.
double AgentRoundQuotient(double Numerator, double Factor, double Divisor) {
  return RoundQuotient(Numerator, Factor, Divisor, 2, TRoundRule::HalfEven);
}

// The amount already includes the tax: 120 at rate 20 contains 120 x 20 / 120 = 20, not 24.
double AgentVatContained(double Amount, double Rate) { return VatContained(Amount, Rate, 2, TRoundRule::HalfEven); }

std::string AgentSignatureLine(const std::string& NameOrText) {
  const std::string s = Trim(NameOrText);
  // Trimming comes first, so a name made only of blanks also gives the empty line to sign on.
  if (s.empty() || s == "/") return std::string(30, ' ') + "/";
  return s.back() == '/' ? s : s + "/";
}

TExcelFunctionNames LoadExcelFunctionNames(int Language, const std::string& Folder) {
  TExcelFunctionNames names;
  // English formulas need no translation, so the file is neither read nor created for that
  // language.
  if (Language == EnglishUS) return names;
  const std::filesystem::path path = std::filesystem::path(Folder) / FunctionNamesFile;
  // The defaults are written only when no file exists; entries a user has edited or added are
  // kept.
  if (!std::filesystem::exists(path)) {
    // Binary mode keeps the written "\r\n" as it is; text mode on Windows would expand the "\n"
    // once more.
    std::ofstream out(path, std::ios::binary);
    out << "[1049]\r\n   SUMM=СУММА\r\n   ROUND=ОКРУГЛ\r\n   DOLLAR=РУБЛЬ\r\n";
    // This also catches a file that could not be opened, because writing to such a stream leaves
    // it in a failed state.
    if (!out) throw Exception("Cannot write " + path.string());
  }
  // The output stream went out of scope with the block above, so the defaults are flushed and
  // closed before the file is read here.
  TIniFile ini(path.string());
  TStringList keys;
  // Sections are named by the decimal language id, as in "[1049]". A language without a section
  // yields an empty list, and its formulas stay as they are.
  const std::string section = IntToStr(Language);
  ini.ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    const std::string key = Trim(keys[i]);
    names.emplace_back(key, Trim(ini.ReadString(section, key, "")));
  }
  return names;
}

// Each key makes a full pass over the result of the key before it, so a local name put in earlier
// can be matched by a later key. With SUMM=СУММА, "summ(A1:A3)+SUMM(B1)" becomes
// "СУММА(A1:A3)+СУММА(B1)".
std::string LocalizeFormula(const std::string& Formula, const TExcelFunctionNames& Names) {
  std::string result = Formula;
  for (const auto& [key, local] : Names) {
    // An empty key would be found at the same position again and again, and the loop below would
    // not end.
    if (key.empty()) continue;
    const std::string k = Lower(key);
    std::string out;
    std::string lower = Lower(result);
    size_t from = 0;
    for (size_t at = lower.find(k); at != std::string::npos; at = lower.find(k, from)) {
      out += result.substr(from, at - from) + local;
      // The search goes on behind the matched key in the source text, so the replacement itself is
      // not searched in this pass, even when it contains the key.
      from = at + k.size();
    }
    result = out + result.substr(from);
  }
  return result;
}

// --- TAgentDM ---------------------------------------------------------------------------------------

TAgentDM::TAgentDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession) : TComponent(AOwner) {
  spInfEmitent = new TOraStoredProc(this);
  spInfEmitent->SetName("spInfEmitent");
  spInfEmitent->SetSession(ASession);
  spInfEmitent->SetStoredProcName("OWNER.PARAM_PACK.INF_EMITENT");
  fSetShemaComponent(spInfEmitent, ASchema);
}

void TAgentDM::InfEmitentProc(sFirmParams& R) {
  spInfEmitent->Open();
  // A column the procedure does not return reads as empty text instead of raising an error.
  auto text = [this](const char* Name) {
    TField* field = spInfEmitent->FindField(Name);
    return field ? field->AsString() : std::string();
  };
  if (!spInfEmitent->IsEmpty()) {
    std::string address;
    // Empty parts are left out together with their comma: country "A", no city and address "B"
    // give "A,B," and, after the last comma is dropped, "A,B".
    for (const char* part : {"COUNTRY", "CITY", "ADRESS"})
      if (!text(part).empty()) address += text(part) + ",";
    if (!address.empty()) address.pop_back();
    R.SellerName = text("FIRM_NAME");
    R.SellerAddress = address;
    R.SellerINN = text("INN");
    R.SellerKPP = text("KPP");
    R.SellerOKPO = text("OKPO");
    R.Manager = text("MANAGER");
    R.MainBuh = text("MAINBUH");
    R.Country = text("COUNTRY");
    R.MgrJobTitle = text("MGR_JOBTITLE");
    // The second firm block repeats the seller's data, because the issuer acts in both roles.
    R.SecondName = text("FIRM_NAME");
    R.SecondAddress = address;
    R.SecondINN = text("INN");
    R.SecondOKPO = text("OKPO");
  } else if (!Quiet) {
    ShowMessageKind("InfEmitentProc: " + AnsiLowerCase(TranslateAplText(rstrNoRecords)), mkConfirmation);
  }
  // Closed on both paths, so that the next call runs the procedure again.
  spInfEmitent->Close();
}

// --- TBaseAgent_EXL_Rep -----------------------------------------------------------------------------

TBaseAgent_EXL_Rep::TBaseAgent_EXL_Rep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  oqPosGroup = new TOraQuery(this);
  oqPosGroup->SetName("oqPosGroup");
  oqPosGroup->SetSQLText("SELECT * FROM &shema.V_POSGROUP WHERE ID = :id");
  Pack_PC_BGLPACK = new TOraPackage(this);
  Pack_PC_BGLPACK->SetName("Pack_PC_BGLPACK");
  Pack_PC_BGLPACK->SetPackageName("OWNER.BGLPACK");
  // The service's VAT rate: the centre keeps it beside the service.
  const char* vat = "SELECT RATE AS NDS FROM &shema.SERVICE_VAT WHERE ID_SERVICE = :P_ID_SERVICE";
  // Two queries share this text: oqNDS serves Prepare for the main service, while oqVATByCurrency
  // serves GetServiceVAT for whichever service is asked for.
  oqNDS = new TOraQuery(this);
  oqNDS->SetName("oqNDS");
  oqNDS->SetSQLText(vat);
  oqVATByCurrency = new TOraQuery(this);
  oqVATByCurrency->SetName("oqVATByCurrency");
  oqVATByCurrency->SetSQLText(vat);
  ospGetMainService = AddStoredProc("ospGetMainService", "OWNER.PARAM_PACK.GET_MAIN_SERVICE");
  ospINF_EMITENT = AddStoredProc("ospINF_EMITENT", "OWNER.PARAM_PACK.INF_EMITENT");
  oqClientContract = new TOraQuery(this);
  oqClientContract->SetName("oqClientContract");
  oqClientContract->SetSQLText("SELECT dogovor FROM &shema.v_clients WHERE id = :p_client_id AND who = :pWho");

  AddField(DS, "ID", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  for (const char* name : {"NAME", "FIRM_NAME", "Dogovor"}) AddField(DS, name, ftString, 200);
  AddField(DS, "AgentPers", ftFloat);
  AddField(DS, "ID_USLUGI", ftString, 20);
  AddField(DS, "USLNAME", ftString, 60);
  for (const char* name : {"BEFORE_PRICE", "Price"}) AddField(DS, name, ftFloat);
  AddField(DS, "POS_NAME", ftString, 100);
  AddField(DS, "FIRM_INN", ftString, 30);
  AddField(DS, "FIRM_ADDR", ftString, 100);
  AddField(DS, "CURRENCY_CODE", ftFloat);
  AddField(DS, "CURRENCY_NAME", ftString, 50);
  // A calculated field: DSCalcFields supplies its value from ID and CURRENCY_CODE, so rows are
  // posted without setting it.
  AddField(DS, "ID_CURRENCY_CODE", ftString, 100)->SetFieldKind(fkCalculated);
  // The call goes through the virtual method, so a form that overrides DSCalcFields gets its own
  // version run for this dataset.
  DS->OnCalcFields = [this](TDataSet* D) { DSCalcFields(D); };
}

// One band per outlet group and currency: "12_643". The key is worked out
// on every change of a line's field, so a whole number (as both are) is
// written directly, as FloatToStr writes it.
void TBaseAgent_EXL_Rep::DSCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("ID_CURRENCY_CODE")
      ->SetAsString(KeyNumberText(DataSet->FieldByName("ID")->AsFloat()) + "_" +
                    KeyNumberText(DataSet->FieldByName("CURRENCY_CODE")->AsFloat()));
}

void TBaseAgent_EXL_Rep::AfterCreate() {
  TEXLBasePOSZKRepDM::AfterCreate();
  // The former handler has to be saved before the next line replaces it;
  // LoadExcelFunctionNamesOnBuild calls it at the end.
  FFormerBeforeBuild = EXLReport->OnBeforeBuild;
  EXLReport->OnBeforeBuild = [this](TEXLReport* Sender) { LoadExcelFunctionNamesOnBuild(Sender); };
  ComputedCells = std::make_unique<TCellValues>();
  // This and the issuer group are reset here, so values for a run must be set after AfterCreate.
  AgentDate = 0;
  EmitentGroup = -1;
  SetTemplateFile("AgentRep_ZK.xlsx");
}

void TBaseAgent_EXL_Rep::Prepare() {
  int mainService = 0;
  ospGetMainService->Close();
  ospGetMainService->Open();
  // Without a main service the id stays 0, and the rate is then looked up for service 0.
  if (!ospGetMainService->IsEmpty()) mainService = ospGetMainService->FieldByName("ID_USLUGI")->AsInteger();
  ospGetMainService->Close();
  oqNDS->Close();
  oqNDS->ParamByName("P_ID_SERVICE")->SetAsFloat(mainService);
  oqNDS->Open();
  // No rate row means 0 percent, with which the VAT contained in a fee also comes out as 0.
  MainServiceVAT = oqNDS->IsEmpty() ? 0 : oqNDS->FieldByName("NDS")->AsFloat();
  oqNDS->Close();
  // The base's Prepare comes last, so whatever it starts already finds MainServiceVAT set.
  TEXLBasePOSZKRepDM::Prepare();
}

std::unique_ptr<TDBItem> TBaseAgent_EXL_Rep::MakeItem(TDataSet*, TDataSet* ADataSet) {
  auto text = [ADataSet](const char* Name) {
    TField* field = ADataSet->FindField(Name);
    return field ? field->AsString() : std::string();
  };
  TField* firm = ADataSet->FindField("ID_FIRM");
  const int firmId = firm ? firm->AsInteger() : 0;
  TField* name = ADataSet->FindField("NAME");
  // The positions in this array are a contract: OpenGroupData reads the group id from Keys[0] and
  // the firm name from Keys[1]. New values belong at the end. The contract text costs one query
  // per item.
  const Variant keys = VarArrayOf({ADataSet->FieldByName("ID")->AsInteger(), text("FIRM_NAME"),
                                   GetClientContract(firmId), AgentPercent, text("INN"), text("ADDRESS"), firmId});
  // Caption is used only when the dataset has no NAME column; a NAME that is present but empty
  // stays empty.
  return TDBItem::CreateWithName(keys, name ? name->AsString() : ADataSet->FieldByName("Caption")->AsString());
}

std::string TBaseAgent_EXL_Rep::OutletKeyOf(TCustomOraQuery* Query) {
  TField* issuer = Query->FindField("ID_EMITENT");
  TField* outlet = Query->FindField("ID_POS");
  if (!issuer || !outlet) return Query->FieldByName("POS_NAME")->AsString();
  // The slash keeps the pairs apart: issuer 1 with outlet 23 gives "1/23" and issuer 12 with
  // outlet 3 gives "12/3", where plain joining would give "123" twice.
  return issuer->AsString() + "/" + outlet->AsString();
}

void TBaseAgent_EXL_Rep::CountItem(TDBItem* Item) {
  TOraStoredProc* query = GetspProc();
  // The query is opened before its fields are looked up, since they belong to the opened result.
  OpenGroupData(query, Item);
  // A line whose servicings and returns cancel out is no line of the document.
  TField* amount = query->FindField("AMOUNT");
  TField* sum = query->FindField("SUMPRICE");
  // Reading starts at the row on which the opening left the query, and this loop does the
  // advancing, so ProcessRow should not move it. If the procedure lacks AMOUNT or SUMPRICE, no row
  // can be judged cancelled and each one is passed on.
  for (; !query->Eof(); query->Next())
    if (!amount || !sum || !IsCancelledLine(amount->AsFloat(), sum->AsFloat())) ProcessRow(DS, Item);
}

void TBaseAgent_EXL_Rep::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  const int group = Item->Keys[0].AsInteger();
  oqPosGroup->Close();
  oqPosGroup->ParamByName("id")->SetAsFloat(group);
  oqPosGroup->Open();
  // The issuer is the same for all groups, so its record is opened once and left open for
  // IssuerText.
  if (!ospINF_EMITENT->Active()) ospINF_EMITENT->Open();
  // Must follow both openings above, because the dictionary fields are filled from the group row
  // and the issuer record.
  FillSellerFields();
  Query->Close();
  // Before its first use the procedure may have no parameter list yet; preparing it supplies the
  // parameters that ParamByName looks for below.
  if (Query->Params().Count() == 0) Query->PrepareSQL();
  Query->ParamByName("PID_GROUP")->SetAsFloat(group);
  Query->ParamByName("PID_GROUP_EMIT")->SetAsFloat(EmitentGroup);
  Query->ParamByName("STARTDATE")->SetAsDateTime(BeginDate);
  Query->ParamByName("FINISHDATE")->SetAsDateTime(EndDate);
  // The work procedures differ in their parameters: these two are set only where the procedure has
  // them, while the four above are required.
  if (TOraParam* p = FindProcParam(Query, "p_include_other")) p->SetAsFloat(IncludeOtherClients ? 1 : 0);
  if (TOraParam* p = FindProcParam(Query, "p_use_pos_price")) p->SetAsFloat(UsePosPrice ? 1 : 0);
  Query->Open();
  // SaveToFile later builds its path from these two names, so they always belong to the group
  // opened last. A group without a firm name gets the substitute text as its folder.
  if (PerGroup) {
    const std::string firm = Item->Keys[1].AsString();
    GroupFolder = FilterNameChars(firm.empty() ? TranslateAplText(rstrNoFrm) : CorrectFileNameOfPath(firm));
    GroupPrefix = FilterNameChars(CorrectFileNameOfPath(Item->Name));
  }
}

std::string TBaseAgent_EXL_Rep::IssuerText(const char* Field) const {
  if (!ospINF_EMITENT->Active() || ospINF_EMITENT->IsEmpty()) return {};
  TField* field = ospINF_EMITENT->FindField(Field);
  // The centre's issuer record spells the address ADDRESS.
  if (!field && std::string(Field) == "ADRESS") field = ospINF_EMITENT->FindField("ADDRESS");
  return field ? field->AsString() : std::string();
}

std::string TBaseAgent_EXL_Rep::PosGroupText(const char* Field) const {
  if (!oqPosGroup->Active() || oqPosGroup->IsEmpty()) return {};
  TField* field = oqPosGroup->FindField(Field);
  return field ? field->AsString() : std::string();
}

std::string TBaseAgent_EXL_Rep::GetSellerSignatory() const {
  const std::string name = IssuerText("HEAD_MANAGER_FIO_RP");
  // A name of blanks counts as missing, and the sentence is then put together from the job title
  // and the manager's name.
  if (!Trim(name).empty()) return name;
  return Format("%s %s, действующего на основании Устава,", {IssuerText("MGR_JOBTITLE_RP"), IssuerText("MANAGER_RP")});
}

void TBaseAgent_EXL_Rep::FillSellerFields() {
  // The group query must already be open here. The seller's fields come from FirmParams, which the
  // window sets, while the remaining ones come from the group row and the issuer record.
  TField* firm = oqPosGroup->FindField("ID_FIRM");
  SetDictField("SellerName", FirmParams.SellerName);
  SetDictField("SellerAddress", FirmParams.SellerAddress);
  SetDictField("SellerINN", FirmParams.SellerINN);
  SetDictField("SellerKPP", FirmParams.SellerKPP);
  // With no group row or no ID_FIRM column the contract is looked up for client 0.
  SetDictField("DOGOVOR", GetClientContract(firm && !oqPosGroup->IsEmpty() ? firm->AsInteger() : 0));
  SetDictField("DESC", PosGroupText("DESCRIPTION"));
  SetDictField("Firm_principal", PosGroupText("FIRM_NAME"));
  SetDictField("FIRM_NAME", IssuerText("FIRM_NAME"));
  SetDictField("MANAGER_RP", IssuerText("MANAGER_RP"));
  SetDictField("MNG_JOB", IssuerText("MGR_JOBTITLE"));
  SetDictField("City", IssuerText("CITY"));
  SetDictField("AgentName", IssuerText("MANAGER"));
  SetDictField("NDS", FloatToStr(MainServiceVAT));
}

bool TBaseAgent_EXL_Rep::SaveToFile(const std::string& AFileName) {
  if (!PerGroup) return TEXLBasePOSZKRepDM::SaveToFile(AFileName);
  // For "rep.xlsx", folder "Firm" and prefix "North", the workbook becomes "North_rep.xlsx" in the
  // subfolder "Firm" beside the requested file. OpenGroupData must have set both names before.
  const std::string folder = IncludeTrailingPathDelimiter(ExtractFilePath(AFileName) + GroupFolder);
  std::error_code error;
  // With an error code the call does not throw, and a folder that already exists is no error. Only
  // the last level is made, so the parent folder must exist.
  std::filesystem::create_directory(folder, error);
  std::string name = folder + GroupPrefix + "_" + ExtractFileName(AFileName);
  if (UniqueNames) name = GetUniqueFileName(name);
  return TEXLBasePOSZKRepDM::SaveToFile(name);
}

void TBaseAgent_EXL_Rep::LoadExcelFunctionNamesOnBuild(TEXLReport* Sender) {
  ExcelLanguage = XLLanguageIDUI();
  // Read again at each build, so a changed names file or Excel language takes effect without
  // reopening the report. The names are in place before the former handler runs.
  FunctionNames = LoadExcelFunctionNames(ExcelLanguage, GetExeDir());
  if (FFormerBeforeBuild) FFormerBeforeBuild(Sender);
}

std::string TBaseAgent_EXL_Rep::GetFirmKPP(int ClientId) {
  auto known = FFirmKPPs.find(ClientId);
  if (known != FFirmKPPs.end()) return known->second;
  const std::string kpp =
      VarToStr(Pack_PC_BGLPACK->ExecProc("GET_FIRM_ATRIBUT", {Variant(ClientId), Variant(1), Variant("KPP")}));
  // An empty answer is remembered too, so a firm without a code is not asked for again.
  FFirmKPPs.emplace(ClientId, kpp);
  return kpp;
}

double TBaseAgent_EXL_Rep::GetServiceVAT(int ServiceId) {
  // The query stays open after the rate is returned, hence the Close before the parameter is set
  // for the next service. Nothing is cached: each call goes to the server.
  oqVATByCurrency->Close();
  oqVATByCurrency->ParamByName("P_ID_SERVICE")->SetAsFloat(ServiceId);
  oqVATByCurrency->Open();
  return oqVATByCurrency->IsEmpty() ? 0 : oqVATByCurrency->FieldByName("NDS")->AsFloat();
}

std::string TBaseAgent_EXL_Rep::GetClientContract(int ClientId) {
  oqClientContract->Close();
  oqClientContract->ParamByName("p_client_id")->SetAsFloat(ClientId);
  oqClientContract->ParamByName("pWho")->SetAsString("1");
  oqClientContract->Open();
  // The text is copied out before the query is closed, because the field's value goes with the
  // record.
  const std::string text = oqClientContract->IsEmpty() ? std::string() : oqClientContract->Fields().Fields(0)->AsString();
  oqClientContract->Close();
  return text;
}

std::string TBaseAgent_EXL_Rep::DictText(const std::string& Name) const {
  const TEXLReportField* field = EXLReport->Dictionary().FindField(Name);
  return field ? field->Value : std::string();
}

std::string TBaseAgent_EXL_Rep::GetSignatureLine(const std::string& NameOrText) {
  const TEXLReportField* field = EXLReport->Dictionary().FindField(NameOrText);
  // A dictionary field that exists but is empty gives the blank line to sign on, not the field's
  // name.
  return AgentSignatureLine(field ? field->Value : NameOrText);
}

void TBaseAgent_EXL_Rep::DrawRangeBorders(TWorksheet& Sheet, const std::string& FirstCell, const std::string& LastCell) {
  auto range = Sheet.Range(FirstCell + ":" + LastCell);
  for (int edge : {xlDiagonalDown, xlDiagonalUp}) range.Borders(edge).SetLineStyle(xlLineStyleNone);
  std::vector<int> edges = {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical};
  // The row number is read after a one-letter column. "B7" and "F9" give 7 and 9, so lines between
  // the rows are added; "D9" and "F9" lie in one row and get none.
  if (StrToIntDef(FirstCell.substr(1), 0) != StrToIntDef(LastCell.substr(1), 0)) edges.push_back(xlInsideHorizontal);
  for (int edge : edges) {
    range.Borders(edge).SetLineStyle(xlContinuous);
    range.Borders(edge).SetWeight(xlThin);
    range.Borders(edge).SetColorIndex(xlAutomatic);
  }
}

TOraStoredProc* TBaseAgent_EXL_Rep::AddStoredProc(const std::string& Name, const std::string& ProcName) {
  // The module owns the procedure and frees it, so callers keep the pointer without deleting it.
  auto* proc = new TOraStoredProc(this);
  proc->SetName(Name);
  proc->SetStoredProcName(ProcName);
  return proc;
}

void TBaseAgent_EXL_Rep::AddPriceBalanceFields() {
  AddField(DS, "MEASUR", ftString, 40);
  AddField(DS, "ID_POS", ftInteger);
  AddField(DS, "ID_EMITENT", ftInteger);
  AddField(DS, "NDS_SUMPRICE", ftFloat);
  AddField(DS, "KPP", ftString, 20);
  AddField(DS, "NDS_SUM", ftFloat);
  for (const char* name : {"job_Principal", "PrincipalName", "mng_Principal", "dgv_principal", "buh_job_principal",
                           "buh_principal"})
    AddField(DS, name, ftString, 200);
  AddField(DS, "id_record", ftInteger);
  AddField(DS, "AgentSum", ftFloat);
  AddField(DS, "AgentSumNDS", ftFloat);
}

// --- The service tables under the sections ----------------------------------------------------------

void TBaseAgent_EXL_Rep::BuildServiceSummary() {
  using TKey = std::tuple<int, double, std::string, std::string>;
  // The map's key order decides the order of the tables: group, currency, service name, then id.
  // Two services of one name but different ids stay separate lines.
  std::map<TKey, TServiceLine> lines;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const TKey key{DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat(),
                   DS->FieldByName("USLNAME")->AsString(), DS->FieldByName("ID_USLUGI")->AsString()};
    // The first row of a key creates a line with zero sums and later rows add to it: amounts 2 and
    // 3 of one service end as one line with 5.
    TServiceLine& line = lines[key];
    line.Group = std::get<0>(key);
    line.Currency = std::get<1>(key);
    line.ServiceName = std::get<2>(key);
    line.ServiceId = std::get<3>(key);
    line.CurrencyName = DS->FieldByName("CURRENCY_NAME")->AsString();
    line.GroupName = DS->FieldByName("NAME")->AsString();
    line.Amount += DS->FieldByName("AMOUNT")->AsFloat();
    line.Before += DS->FieldByName("BEFORE_SUMPRICE")->AsFloat();
    line.Discont += DS->FieldByName("DISCONT")->AsFloat();
    line.After += DS->FieldByName("SUMPRICE")->AsFloat();
    // Only forms that switch this column on have basic_sumprice in their dataset; reading it
    // elsewhere would fail.
    if (SummaryWithBasic) line.Basic += DS->FieldByName("basic_sumprice")->AsFloat();
  }
  // The old lines are dropped first, so building twice does not double the tables.
  ServiceLines.clear();
  for (auto& [key, line] : lines) ServiceLines.push_back(line);
  // The loop leaves DS behind its last row; the cursor is put back for whoever reads it next.
  DS->First();
}

void TBaseAgent_EXL_Rep::PostSectionFees(TDataSet* Output, const char* FeeField, double Fee, double FeeVat) {
  // Changes the record on which Output stands, so it has to be called while that is still the
  // section's last row.
  Output->Edit();
  Output->FieldByName(FeeField)->SetAsFloat(Fee);
  Output->FieldByName("AgentSumNDS")->SetAsFloat(FeeVat);
  Output->Post();
}

void TBaseAgent_EXL_Rep::SetMarkedCellValue(int OutputRow, int Col, Variant& Value) {
  // Markers occur only in text, so numbers, arrays and empty cells pass through unchanged.
  if (Value.IsEmptyOrNull() || Value.IsNumeric() || Value.IsArray()) return;
  const std::string text = VarToStr(Value);
  const std::string upper = AnsiUpperCase(text);
  if (upper.find("VAL1:") != std::string::npos) Value = LocalizeFormula(WithoutMarker(text, "VAL1:"));
  // Each branch starts from the original text again, so a cell with several markers ends with the
  // value of the last branch that matches.
  if (upper.find("VAL2:") != std::string::npos) {
    // A cell may be set more than once; the check registers it a single time, so its value is
    // bracketed once.
    if (ComputedCells->IndexOf(OutputRow, Col) < 0)
      ComputedCells->AddComputed(OutputRow, Col, TCellValueCallback(this, &TBaseAgent_EXL_Rep::ParenthesizeValue),
                                 RowColToCell(OutputRow, Col));
    Value = LocalizeFormula(WithoutMarker(text, "VAL2:"));
  }
  if (upper.find("VAL_SUMMARY:") != std::string::npos) {
    // The marker has to go before the translation: "VAL_SUMMARY:" itself contains "SUMM", which is
    // a key of the default names file.
    Value = LocalizeFormula(WithoutMarker(text, "VAL_SUMMARY:"));
    // A second entry for the same cell would use up the next section in WriteMarkedCells and shift
    // the later tables to the wrong sections.
    const bool known = std::any_of(FSummaryCells.begin(), FSummaryCells.end(),
                                   [&](const TSummaryCell& c) { return c.Row == OutputRow && c.Col == Col; });
    if (known) return;
    // Here DS must stand on a record of the section being written, as its group and currency are
    // stored with the cell. Otherwise zeros are stored and WriteMarkedCells finds the section by
    // order.
    if (SummaryOfWrittenRecord)
      FSummaryCells.push_back(
          {OutputRow, Col, DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat()});
    else
      FSummaryCells.push_back({OutputRow, Col, 0, 0});
  }
}

void TBaseAgent_EXL_Rep::ParenthesizeValue(TObject*, const std::string& Source, std::string& Result) {
  Result = Parenthesize(Source);
}

int TBaseAgent_EXL_Rep::InsertServiceSummary(TWorksheet& Sheet, int Row, int Col, int Group, double Currency) {
  const int last = Col + (SummaryWithBasic ? 5 : 4);
  int r = Row, n = 0;
  double before = 0, discont = 0, after = 0, basic = 0;
  for (const TServiceLine& line : ServiceLines) {
    // The currency is compared exactly, which works because both values are read unchanged from
    // CURRENCY_CODE.
    if (line.Group != Group || line.Currency != Currency) continue;
    // Each insertion pushes the summary row down by one and r follows it. With Row 10 and three
    // lines, rows 10 to 12 are filled, the totals land in row 13 and 3 is returned.
    Sheet.Range(RowColToCell(r, Col)).EntireRow().Insert(xlShiftDown);
    ++n;
    Sheet.Cells(r, Col).SetValue(line.ServiceName);
    Sheet.Cells(r, Col + 1).SetValue(line.Amount);
    Sheet.Cells(r, Col + 2).SetValue(line.Before);
    Sheet.Cells(r, Col + 3).SetValue(line.Discont);
    Sheet.Cells(r, Col + 4).SetValue(line.After);
    if (SummaryWithBasic) Sheet.Cells(r, Col + 5).SetValue(line.Basic);
    before += line.Before;
    discont += line.Discont;
    after += line.After;
    basic += line.Basic;
    ++r;
  }
  std::string format = "#,##0.00";
  if (SummaryLocaleFormat) {
    const TXLLocale& locale = EXLReport->Application().Locale;
    // With a blank as thousand separator and a comma as decimal separator this gives "# ##0,00".
    format = "#" + locale.ThousandSeparator + "##0" + locale.DecimalSeparator + "00";
  }
  // The totals are written even when the section has no lines, as zeros. The amounts are not
  // totalled, so the totals start two columns to the right of Col.
  Sheet.Cells(r, Col + 2).SetValue(before);
  Sheet.Cells(r, Col + 3).SetValue(discont);
  Sheet.Cells(r, Col + 4).SetValue(after);
  if (SummaryWithBasic) Sheet.Cells(r, Col + 5).SetValue(basic);
  auto totals = Sheet.Range(RowColToCell(r, Col + 2) + ":" + RowColToCell(r, last));
  totals.SetNumberFormat(format);
  totals.Font().SetBold(true);
  totals.SetHorizontalAlignment(xlRight);
  DrawRangeBorders(Sheet, RowColToCell(r, Col + 2), RowColToCell(r, last));
  // Without inserted lines r - 1 would be the row above the summary row, and the formatting would
  // hit cells outside the table.
  if (n > 0) {
    auto lines = Sheet.Range(RowColToCell(Row, Col + 1) + ":" + RowColToCell(r - 1, last));
    lines.SetHorizontalAlignment(xlRight);
    lines.SetNumberFormat(format);
    auto block = Sheet.Range(RowColToCell(Row, Col) + ":" + RowColToCell(r - 1, last));
    // Excel gives an inserted row the format of its neighbour, so bold type taken over from there
    // is switched off.
    block.Font().SetBold(false);
    DrawRangeBorders(Sheet, RowColToCell(Row, Col), RowColToCell(r - 1, last));
  }
  return n;
}

void TBaseAgent_EXL_Rep::WriteMarkedCells(TWorksheet& Sheet) {
  // Comes before any insertion, because the computed cells are stored with the row numbers of the
  // sheet as it was built.
  ComputedCells->WriteTo(Sheet);
  std::vector<std::pair<int, double>> sections;
  if (SummaryOfWrittenRecord) {
    for (const TSummaryCell& cell : FSummaryCells) sections.emplace_back(cell.Group, cell.Currency);
  } else {
    // The sections in the order they were written: one summary cell each.
    for (DS->First(); !DS->Eof(); DS->Next()) {
      const std::pair<int, double> key{DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat()};
      // Only neighbouring rows are compared, so the rows of one section must stand together in DS;
      // a section that came up again later would be counted twice.
      if (sections.empty() || sections.back() != key) sections.push_back(key);
    }
  }
  // The stored rows date from before the insertions. If the first table adds 3 rows, a summary
  // cell stored at row 20 is found at row 23. This holds only while the cells are stored from top
  // to bottom.
  int shift = 0;
  // Stops at the shorter list, so a summary cell without a section, or a section without a cell,
  // gets no table.
  for (size_t k = 0; k < FSummaryCells.size() && k < sections.size(); ++k)
    shift += InsertServiceSummary(Sheet, FSummaryCells[k].Row + shift, FSummaryCells[k].Col, sections[k].first,
                                  sections[k].second);
}
