/*
 * Keeps the server calls for marking a query's rows and answers whether a query takes part. The
 * constructor builds two procedures and a package under a placeholder owner, and AfterCreate reads
 * from the package the constants that RCheckAll sends as PTYPERCHECK. ListStale ties the rest
 * together: RCheckAll sets it, and RCheckExists rereads the list through PrepareRCheckList before
 * its lookup while it is set.
 */
#include "uRcheckObjectsDM.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uComFuncOfServices.h"

namespace {

// Texts this long no longer fit the server's buffer for the query text.
constexpr int MaxRCheckSQLLength = 3995;

// The owner placeholder of the designed names; binding puts the schema there.
constexpr const char* DesignOwner = "ZK_OWNER";

}  // namespace

TRcheckObjectsDM::TRcheckObjectsDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession)
    : TBaseDM(AOwner, ASchema, ASession) {
  OldCreateOrder = true;
  OnCreate = [this](TObject* Sender) { DataModuleCreate(Sender); };

  SP_RCHECK_ALL = new TOraStoredProc(this);
  SP_RCHECK_ALL->SetName("SP_RCHECK_ALL");
  SP_RCHECK_ALL->SetStoredProcName(std::string(DesignOwner) + ".TEMP_SELECT_PACK.RCHECK_ALL");
  for (const char* name : {"PGUID_SERVICE", "PNAME_QUERY", "PSQL", "PTYPERCHECK"})
    SP_RCHECK_ALL->Params().Add(name, ftString, ptInput);
  // The type stays open because RCheckAll assigns a Variant here, which is Null unless the caller
  // passes binds.
  SP_RCHECK_ALL->Params().Add("PBINDS", ftUnknown, ptInput);

  SP_GetRCheckingQueryList = new TOraStoredProc(this);
  SP_GetRCheckingQueryList->SetName("SP_GetRCheckingQueryList");
  SP_GetRCheckingQueryList->SetStoredProcName(std::string(DesignOwner) + ".TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST");
  SP_GetRCheckingQueryList->Params().Add("RESULT", ftCursor, ptResult);
  SP_GetRCheckingQueryList->Params().Add("PGUID_SERVICE", ftString, ptInput);

  TEMP_SELECT_PACK = new TOraPackage(this);
  TEMP_SELECT_PACK->SetName("TEMP_SELECT_PACK");
  TEMP_SELECT_PACK->SetPackageName(std::string(DesignOwner) + ".TEMP_SELECT_PACK");
}

void TRcheckObjectsDM::DataModuleCreate(TObject*) {
  ListStale = true;
  ServiceGUID = GetOwnServiceGUID();
}

void TRcheckObjectsDM::AfterCreate() {
  TBaseDM::AfterCreate();
  // Reading package variables needs a bound session, so these reads stand here and not in
  // DataModuleCreate, which runs before the binding.
  cnstALL = TEMP_SELECT_PACK->VariableByName("cnstALL").AsString();
  cnstNOT = TEMP_SELECT_PACK->VariableByName("cnstNOT").AsString();
  cnstINVERT = TEMP_SELECT_PACK->VariableByName("cnstINVERT").AsString();
}

// The three constants are empty until AfterCreate has run. Kind 2 has no case, so it gives the
// question marks as well, and RCheckAll passes them on as they are.
std::string TRcheckObjectsDM::GetRCheckTypeValue(int Kind) const {
  switch (Kind) {
    case 0: return cnstALL;
    case 1: return cnstNOT;
    case 3: return cnstINVERT;
    default: return "?????";
  }
}

bool TRcheckObjectsDM::RCheckAll(const std::string& QueryName, const std::string& SQL, int Kind,
                                 const Variant& Binds) {
  // Set before the length test and the call, so a refused text or a database error also makes the
  // next RCheckExists read the list again.
  ListStale = true;
  if (Utf8Length(SQL) >= MaxRCheckSQLLength) {
    ShowMsgBox(TranslateAplText(rstrOverBufferFilter), TranslateAplText(rstrCouldNotSelectAll), mkNotification);
    return true;
  }
  SP_RCHECK_ALL->UnPrepare();
  SP_RCHECK_ALL->ParamByName("PGUID_SERVICE")->SetAsString(ServiceGUID);
  SP_RCHECK_ALL->ParamByName("PNAME_QUERY")->SetAsString(Trim(QueryName));
  SP_RCHECK_ALL->ParamByName("PSQL")->SetAsString(SQL);
  SP_RCHECK_ALL->ParamByName("PTYPERCHECK")->SetAsString(GetRCheckTypeValue(Kind));
  SP_RCHECK_ALL->ParamByName("PBINDS")->SetValue(Binds);
  SP_RCHECK_ALL->Prepare();
  SP_RCHECK_ALL->ExecProc();
  return true;
}

void TRcheckObjectsDM::PrepareRCheckList() {
  try {
    SP_GetRCheckingQueryList->UnPrepare();
    SP_GetRCheckingQueryList->ParamByName("PGUID_SERVICE")->SetAsString(ServiceGUID);
    SP_GetRCheckingQueryList->Prepare();
    SP_GetRCheckingQueryList->Open();
    // Cleared only once Open has succeeded. After an error it stays set, so the next RCheckExists
    // tries the read again.
    ListStale = false;
  } catch (const Exception& E) {
    ShowMsg("TRcheckObjectsDM.PrepareRCheckList: \r\n" + Trim(E.Message()), mkError);
  }
}

bool TRcheckObjectsDM::RCheckExists(const std::string& QueryName) {
  try {
    if (ListStale) PrepareRCheckList();
    // After a failed read the procedure may be closed; the Active test then gives false without
    // calling Locate.
    return SP_GetRCheckingQueryList->Active() &&
           SP_GetRCheckingQueryList->Locate("NAME_QUERY", Variant(QueryName), {loCaseInsensitive});
  } catch (const Exception& E) {
    ShowMsg("TRcheckObjectsDM.RCheckExists: \r\n" + E.Message(), mkError);
    return false;
  }
}
