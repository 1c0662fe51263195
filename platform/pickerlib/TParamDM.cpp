#include "TParamDM.h"

#include <memory>
#include <tuple>

#include "OraSession.h"
#include "SysUtils.h"
#include "uBase_ParamsDMOfKalvorProject.h"

namespace {

// The server values the module keeps itself (ParamDeclare::ModuleParam);
// they are read-only unless a plug-in table declares a setter.
constexpr TParamDeclare kServerParams[] = {
    ParamDeclare::ModuleParam("USE_NAME_FOR_REPORT", ptBoolean, false),
    // The tax invoice's signatories by proxy and its texts (SETTING rows;
    // a date is the text of a day number).
    ParamDeclare::ModuleParam("USE_MANAGER_BY_PROXY", ptBoolean, false),
    ParamDeclare::ModuleParam("MANAGER_BY_PROXY_NUM", ptString, false),
    ParamDeclare::ModuleParam("MANAGER_BY_PROXY_DATE", ptString, false),
    ParamDeclare::ModuleParam("MANAGER_BY_PROXY_NAME", ptString, false),
    ParamDeclare::ModuleParam("USE_ACCOUNTANT_BY_PROXY", ptBoolean, false),
    ParamDeclare::ModuleParam("ACCOUNTANT_BY_PROXY_NUM", ptString, false),
    ParamDeclare::ModuleParam("ACCOUNTANT_BY_PROXY_DATE", ptString, false),
    ParamDeclare::ModuleParam("ACCOUNTANT_BY_PROXY_NAME", ptString, false),
    ParamDeclare::ModuleParam("USE_GOODS_RESOLVER_BY_PROXY", ptBoolean, false),
    ParamDeclare::ModuleParam("GOODS_RESOLVER_BY_PROXY_NUM", ptString, false),
    ParamDeclare::ModuleParam("GOODS_RESOLVER_BY_PROXY_DATE", ptString, false),
    ParamDeclare::ModuleParam("GOODS_RESOLVER_BY_PROXY_NAME", ptString, false),
    ParamDeclare::ModuleParam("PROXY_DOC_TEXT", ptString, false),
    ParamDeclare::ModuleParam("SHOW_MANAGER_IN_FACT", ptBoolean, false),
    ParamDeclare::ModuleParam("SHOW_CLIENT_NUMBER_IN_FACT", ptBoolean, false),
    ParamDeclare::ModuleParam("BASH_INVOICE_COMMENT", ptString, false),
    ParamDeclare::ModuleParam("USE_FACT_ADDRESS_FOR_RESIEVER", ptBoolean, false),
    ParamDeclare::ModuleParam("USE_BUYER_CONTRACT", ptBoolean, false),
};

std::string Key(const std::string& name) { return AnsiUpperCase(name); }

// The values of the live scope; none outside one: the modules' server
// values by session and schema, and the other values read once by
// session, schema and name.
struct TScopeValues {
  std::map<std::pair<const TOraSession*, std::string>, std::map<std::string, Variant>> Modules;
  std::map<std::tuple<const TOraSession*, std::string, std::string>, Variant> Read;
};
std::unique_ptr<TScopeValues> GScopeValues;

}  // namespace

TParamServerScope::TParamServerScope() : FOuter(!GScopeValues) {
  if (FOuter) GScopeValues = std::make_unique<TScopeValues>();
}

TParamServerScope::~TParamServerScope() {
  if (FOuter) GScopeValues.reset();
}

Variant TParamServerScope::Value(const TOraSession* Session, const std::string& Schema, const std::string& Name,
                                 const std::function<Variant()>& Read) {
  if (!GScopeValues) return Read();
  auto key = std::make_tuple(Session, Schema, Name);
  if (auto it = GScopeValues->Read.find(key); it != GScopeValues->Read.end()) return it->second;
  Variant value = Read();
  GScopeValues->Read.emplace(std::move(key), value);
  return value;
}

TParamDM::TParamDM(TOraSession* Session, std::string Schema) : FSession(Session), FSchema(std::move(Schema)) {
  AddParams(GetProjectParamDeclares());
  AddParams(GetKalvorProjectParamDeclares());
  AddParams(GetFileNameParamDeclares());
  AddParams(ServerParamDeclares());
}

std::span<const TParamDeclare> TParamDM::ServerParamDeclares() { return kServerParams; }

void TParamDM::AddParams(std::span<const TParamDeclare> declares) {
  for (const TParamDeclare& d : declares) {
    TMyParam* param = FParams.AddParam(d.DataType, d.Name);
    param->OnBeforeGetParam = [this, &d](TObject* sender) { Refresh(*static_cast<TMyParam*>(sender), d); };
    if (d.Setter)
      param->OnAfterSetParam = [this, &d](TObject* sender) {
        if (FRefreshing) return;
        FRefreshing = true;  // the value just written, not the source's
        const Variant value = static_cast<TMyParam*>(sender)->GetValue();
        FRefreshing = false;
        d.Setter(*this, d.Name, value);
      };
    else
      param->SetReadOnLy(true);
  }
}

// Puts the source's value into the parameter without writing it back.
void TParamDM::Refresh(TMyParam& param, const TParamDeclare& declare) {
  if (FRefreshing) return;
  FRefreshing = true;
  try {
    param.SetReadOnLy(false);
    param.SetValue(declare.Getter(*this, declare.Name));
    param.SetReadOnLy(declare.Setter == nullptr);
  } catch (...) {
    param.SetReadOnLy(declare.Setter == nullptr);
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
}

Variant TParamDM::GetModuleValue(const std::string& name) {
  auto it = FValues.find(Key(name));
  if (it == FValues.end() && !FServerLoaded) {
    LoadServerValues();
    it = FValues.find(Key(name));
  }
  return it == FValues.end() ? Null : it->second;
}

void TParamDM::SetModuleValue(const std::string& name, const Variant& value) { FValues[Key(name)] = value; }

void TParamDM::LoadServerValues() {
  FServerLoaded = true;
  if (!FSession) return;
  std::map<std::string, Variant> values;
  if (GScopeValues) {
    auto [found, added] = GScopeValues->Modules.try_emplace({FSession, FSchema});
    if (added) ReadServerValues(found->second);
    values = found->second;
  } else {
    ReadServerValues(values);
  }
  for (auto& [name, value] : values) FValues[name] = std::move(value);
}

// The issuer, user, firm and currency of the session. A value the server
// cannot give stays empty: the module serves settings without a session.
void TParamDM::ReadServerValues(std::map<std::string, Variant>& Values) const {
  const std::string owner = FSchema.empty() ? std::string() : FSchema + ".";
  auto attempt = [](auto read) {
    try {
      read();
    } catch (const Exception&) {
    }
  };
  IDBConnection* db = nullptr;
  attempt([&] { db = &FSession->Connection(); });
  if (!db) return;
  const std::string pack = owner + "PARAM_PACK";
  attempt([&] { Values["USER_ID"] = db->PackageVariable(pack, "USER_ID"); });
  attempt([&] { Values["USER_NAME"] = db->CallRoutinePositional(owner + "GET_USER", {}).Value("RESULT"); });
  attempt([&] { Values["CURRENCY_MEASURE"] = db->CallRoutinePositional(pack + ".GET_MAIN_MES", {}).Value("RESULT"); });
  attempt([&] {
    Values["CURRENCY_NAME"] =
        db->Scalar("SELECT NAME FROM " + owner + "SERVICE WHERE ID = (SELECT MIN(ID) FROM " + owner +
                   "SERVICE WHERE IS_MONEY = 1)");
  });
  attempt([&] {
    auto cursor = db->CallRoutinePositional(pack + ".INF_EMITENT", {}).TakeCursor();
    if (!cursor->Next()) return;
    auto column = [&](const char* field) {
      const int i = cursor->ColumnIndex(field);
      return i < 0 ? Null : cursor->Value(i);
    };
    Values["EMITENT_ID"] = column("EMITENT");
    Values["FIRM_ID"] = column("EMITENT");
    Values["EMITENT_NAME"] = column("SHORT_NAME");
    Values["FIRM_NAME"] = column("FIRM_NAME");
    Values["FIRM_INN"] = column("INN");
    Values["FIRM_KPP"] = column("KPP");
    Values["FIRM_ADDRESS"] = column("ADDRESS");
  });
  attempt([&] {
    Values["FILIAL_ID"] = db->Scalar("SELECT MIN(ID_FILIAL) FROM " + owner + "FILIAL WHERE ID_EMITENT = :ID",
                                     {{"ID", Values["EMITENT_ID"]}});
  });
  // The server settings of the table above, read at once: a flag is a
  // number other than 0, a text is kept as it is (empty when the row is
  // missing).
  // USE_NAME_FOR_REPORT stays empty when the settings cannot be read.
  std::string names;
  for (const TParamDeclare& d : kServerParams) {
    if (std::string_view(d.Name) != "USE_NAME_FOR_REPORT")
      Values[d.Name] = d.DataType == ptBoolean ? Variant(false) : Variant(std::string());
    names += std::string(names.empty() ? "" : ", ") + "'" + d.Name + "'";
  }
  attempt([&] {
    auto rows = db->OpenQuery("SELECT NAME, VALUE FROM " + owner + "SETTING WHERE NAME IN (" + names + ")");
    Values["USE_NAME_FOR_REPORT"] = false;
    while (rows->Next()) {
      const std::string name = Key(VarToStr(rows->Value(0)));
      const Variant v = rows->Value(1);
      for (const TParamDeclare& d : kServerParams) {
        if (name != d.Name || v.IsEmptyOrNull()) continue;
        Values[name] =
            d.DataType == ptBoolean ? Variant(StrToIntDef(Trim(VarToStr(v)), 0) != 0) : Variant(VarToStr(v));
      }
    }
  });
}
