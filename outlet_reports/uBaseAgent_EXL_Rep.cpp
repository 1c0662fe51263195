#include "uBaseAgent_EXL_Rep.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Classes.h"
#include "IniFiles.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "XLLanguage.h"
#include "uComFunctions.h"
#include "uOraFunctions.h"

namespace {

constexpr const char* FunctionNamesFile = "ExlFunc_names.ini";
constexpr int EnglishUS = 1033;

std::string Lower(std::string Text) { return AnsiLowerCase(Text); }

}  // namespace

double AgentRoundMoney(double Amount) {
  // nearbyint rounds halves to even under the default rounding mode; the
  // division gives the double nearest the cents (a product by 0.01 leaves
  // 8162.320000000001 in the cell).
  return std::nearbyint(Amount / 0.01) / 100;
}

double AgentVatContained(double Amount, double Rate) {
  if (Rate == 0) return 0;
  return AgentRoundMoney(Amount * Rate / (Rate + 100));
}

std::string AgentSignatureLine(const std::string& NameOrText) {
  const std::string s = Trim(NameOrText);
  if (s.empty() || s == "/") return std::string(30, ' ') + "/";
  return s.back() == '/' ? s : s + "/";
}

TExcelFunctionNames LoadExcelFunctionNames(int Language, const std::string& Folder) {
  TExcelFunctionNames names;
  if (Language == EnglishUS) return names;
  const std::filesystem::path path = std::filesystem::path(Folder) / FunctionNamesFile;
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    out << "[1049]\r\n   SUMM=СУММА\r\n   ROUND=ОКРУГЛ\r\n   DOLLAR=РУБЛЬ\r\n";
    if (!out) throw Exception("Cannot write " + path.string());
  }
  TIniFile ini(path.string());
  TStringList keys;
  const std::string section = IntToStr(Language);
  ini.ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    const std::string key = Trim(keys[i]);
    names.emplace_back(key, Trim(ini.ReadString(section, key, "")));
  }
  return names;
}

std::string LocalizeFormula(const std::string& Formula, const TExcelFunctionNames& Names) {
  std::string result = Formula;
  for (const auto& [key, local] : Names) {
    if (key.empty()) continue;
    const std::string k = Lower(key);
    std::string out;
    std::string lower = Lower(result);
    size_t from = 0;
    for (size_t at = lower.find(k); at != std::string::npos; at = lower.find(k, from)) {
      out += result.substr(from, at - from) + local;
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
  auto text = [this](const char* Name) {
    TField* field = spInfEmitent->FindField(Name);
    return field ? field->AsString() : std::string();
  };
  if (!spInfEmitent->IsEmpty()) {
    std::string address;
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
    R.SecondName = text("FIRM_NAME");
    R.SecondAddress = address;
    R.SecondINN = text("INN");
    R.SecondOKPO = text("OKPO");
  } else if (!Quiet) {
    ShowMessageKind("InfEmitentProc: " + AnsiLowerCase(TranslateAplText(rstrNoRecords)), mkConfirmation);
  }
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
  oqNDS = new TOraQuery(this);
  oqNDS->SetName("oqNDS");
  oqNDS->SetSQLText(vat);
  oqVATByCurrency = new TOraQuery(this);
  oqVATByCurrency->SetName("oqVATByCurrency");
  oqVATByCurrency->SetSQLText(vat);
  ospGetMainService = new TOraStoredProc(this);
  ospGetMainService->SetName("ospGetMainService");
  ospGetMainService->SetStoredProcName("OWNER.PARAM_PACK.GET_MAIN_SERVICE");
  ospINF_EMITENT = new TOraStoredProc(this);
  ospINF_EMITENT->SetName("ospINF_EMITENT");
  ospINF_EMITENT->SetStoredProcName("OWNER.PARAM_PACK.INF_EMITENT");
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
  AddField(DS, "ID_CURRENCY_CODE", ftString, 100)->SetFieldKind(fkCalculated);
  DS->OnCalcFields = [this](TDataSet* D) { DSCalcFields(D); };
}

// One band per outlet group and currency: "12_643".
void TBaseAgent_EXL_Rep::DSCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("ID_CURRENCY_CODE")
      ->SetAsString(FloatToStr(DataSet->FieldByName("ID")->AsFloat()) + "_" +
                    FloatToStr(DataSet->FieldByName("CURRENCY_CODE")->AsFloat()));
}

void TBaseAgent_EXL_Rep::AfterCreate() {
  TEXLBasePOSZKRepDM::AfterCreate();
  FFormerBeforeBuild = EXLReport->OnBeforeBuild;
  EXLReport->OnBeforeBuild = [this](TEXLReport* Sender) { LoadExcelFunctionNamesOnBuild(Sender); };
  ComputedCells = std::make_unique<TCellValues>();
  AgentDate = 0;
  EmitentGroup = -1;
  SetTemplateFile("AgentRep_ZK.xlsx");
}

void TBaseAgent_EXL_Rep::Prepare() {
  int mainService = 0;
  ospGetMainService->Close();
  ospGetMainService->Open();
  if (!ospGetMainService->IsEmpty()) mainService = ospGetMainService->FieldByName("ID_USLUGI")->AsInteger();
  ospGetMainService->Close();
  oqNDS->Close();
  oqNDS->ParamByName("P_ID_SERVICE")->SetAsFloat(mainService);
  oqNDS->Open();
  MainServiceVAT = oqNDS->IsEmpty() ? 0 : oqNDS->FieldByName("NDS")->AsFloat();
  oqNDS->Close();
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
  const Variant keys = VarArrayOf({ADataSet->FieldByName("ID")->AsInteger(), text("FIRM_NAME"),
                                   GetClientContract(firmId), AgentPercent, text("INN"), text("ADDRESS"), firmId});
  return TDBItem::CreateWithName(keys, name ? name->AsString() : ADataSet->FieldByName("Caption")->AsString());
}

void TBaseAgent_EXL_Rep::CountItem(TDBItem* Item) {
  TOraStoredProc* query = GetspProc();
  OpenGroupData(query, Item);
  for (; !query->Eof(); query->Next()) ProcessRow(DS, Item);
}

void TBaseAgent_EXL_Rep::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  const int group = Item->Keys[0].AsInteger();
  oqPosGroup->Close();
  oqPosGroup->ParamByName("id")->SetAsFloat(group);
  oqPosGroup->Open();
  if (!ospINF_EMITENT->Active()) ospINF_EMITENT->Open();
  FillSellerFields();
  Query->Close();
  if (Query->Params().Count() == 0) Query->PrepareSQL();
  Query->ParamByName("PID_GROUP")->SetAsFloat(group);
  Query->ParamByName("PID_GROUP_EMIT")->SetAsFloat(EmitentGroup);
  Query->ParamByName("STARTDATE")->SetAsDateTime(BeginDate);
  Query->ParamByName("FINISHDATE")->SetAsDateTime(EndDate);
  if (TOraParam* p = FindProcParam(Query, "p_include_other")) p->SetAsFloat(IncludeOtherClients ? 1 : 0);
  if (TOraParam* p = FindProcParam(Query, "p_use_pos_price")) p->SetAsFloat(UsePosPrice ? 1 : 0);
  Query->Open();
  if (PerGroup) {
    const std::string firm = Item->Keys[1].AsString();
    GroupFolder = FilterNameChars(firm.empty() ? TranslateAplText(rstrNoFrm) : CorrectFileNameOfPath(firm));
    GroupPrefix = FilterNameChars(CorrectFileNameOfPath(Item->Name));
  }
}

std::string TBaseAgent_EXL_Rep::InfEmitent(const char* Field) const {
  if (!ospINF_EMITENT->Active() || ospINF_EMITENT->IsEmpty()) return {};
  TField* field = ospINF_EMITENT->FindField(Field);
  return field ? field->AsString() : std::string();
}

void TBaseAgent_EXL_Rep::FillSellerFields() {
  auto group = [this](const char* Field) {
    TField* field = oqPosGroup->FindField(Field);
    return field && !oqPosGroup->IsEmpty() ? field->AsString() : std::string();
  };
  TField* firm = oqPosGroup->FindField("ID_FIRM");
  SetDictField("SellerName", FirmParams.SellerName);
  SetDictField("SellerAddress", FirmParams.SellerAddress);
  SetDictField("SellerINN", FirmParams.SellerINN);
  SetDictField("SellerKPP", FirmParams.SellerKPP);
  SetDictField("DOGOVOR", GetClientContract(firm && !oqPosGroup->IsEmpty() ? firm->AsInteger() : 0));
  SetDictField("DESC", group("DESCRIPTION"));
  SetDictField("Firm_principal", group("FIRM_NAME"));
  SetDictField("FIRM_NAME", InfEmitent("FIRM_NAME"));
  SetDictField("MANAGER_RP", InfEmitent("MANAGER_RP"));
  SetDictField("MNG_JOB", InfEmitent("MGR_JOBTITLE"));
  SetDictField("City", InfEmitent("CITY"));
  SetDictField("AgentName", InfEmitent("MANAGER"));
  SetDictField("NDS", FloatToStr(MainServiceVAT));
}

bool TBaseAgent_EXL_Rep::SaveToFile(const std::string& AFileName) {
  if (!PerGroup) return TEXLBasePOSZKRepDM::SaveToFile(AFileName);
  const std::string folder = IncludeTrailingPathDelimiter(ExtractFilePath(AFileName) + GroupFolder);
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  std::string name = folder + GroupPrefix + "_" + ExtractFileName(AFileName);
  if (UniqueNames) name = GetUniqueFileName(name);
  return TEXLBasePOSZKRepDM::SaveToFile(name);
}

void TBaseAgent_EXL_Rep::LoadExcelFunctionNamesOnBuild(TEXLReport* Sender) {
  ExcelLanguage = XLLanguageIDUI();
  FunctionNames = LoadExcelFunctionNames(ExcelLanguage, GetExeDir());
  if (FFormerBeforeBuild) FFormerBeforeBuild(Sender);
}

std::string TBaseAgent_EXL_Rep::GetFirmKPP(int ClientId) {
  return VarToStr(Pack_PC_BGLPACK->ExecProc("GET_FIRM_ATRIBUT", {Variant(ClientId), Variant(1), Variant("KPP")}));
}

double TBaseAgent_EXL_Rep::GetServiceVAT(int ServiceId) {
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
  const std::string text = oqClientContract->IsEmpty() ? std::string() : oqClientContract->Fields().Fields(0)->AsString();
  oqClientContract->Close();
  return text;
}

std::string TBaseAgent_EXL_Rep::GetSignatureLine(const std::string& NameOrText) {
  const TEXLReportField* field = EXLReport->Dictionary().FindField(NameOrText);
  return AgentSignatureLine(field ? field->Value : NameOrText);
}

void TBaseAgent_EXL_Rep::DrawRangeBorders(TWorksheet& Sheet, const std::string& FirstCell, const std::string& LastCell) {
  auto range = Sheet.Range(FirstCell + ":" + LastCell);
  for (int edge : {xlDiagonalDown, xlDiagonalUp}) range.Borders(edge).SetLineStyle(xlLineStyleNone);
  std::vector<int> edges = {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical};
  if (StrToIntDef(FirstCell.substr(1), 0) != StrToIntDef(LastCell.substr(1), 0)) edges.push_back(xlInsideHorizontal);
  for (int edge : edges) {
    range.Borders(edge).SetLineStyle(xlContinuous);
    range.Borders(edge).SetWeight(xlThin);
    range.Borders(edge).SetColorIndex(xlAutomatic);
  }
}
