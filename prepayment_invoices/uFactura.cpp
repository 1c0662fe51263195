/*
 * Collects a firm's requisites into one record and wraps the loading of two document interfaces
 * with a version check. InfEmitentProc reads the issuer row from a stored procedure, the officers
 * from package variables and the rest from settings, reusing the seller's fields for the shipper
 * and the second firm. The wrappers share WarnVersion, which shows a message without changing
 * their result.
 */
#include "uFactura.h"

#include "Dialogs.h"
#include "Ora.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uINIConfig.h"
#include "uOraFunctions.h"

namespace {

// An unknown column, an empty dataset and a null value all give an empty string, so callers need
// no checks of their own.
std::string Str(TDataSet* Data, const char* Field) {
  TField* f = Data->FindField(Field);
  return f && !Data->IsEmpty() && !f->IsNull() ? f->AsString() : std::string();
}

void WarnVersion(int Version, int Expected, const char* Kind) {
  MessageBox(GetActiveWindow(),
             Format("Текущая версия интерфейса %s ( %d )\rНе совпадает с ожидаемой версией ( %d )",
                    {Variant(std::string(Kind)), Variant(Version), Variant(Expected)}),
             "Версия устарела", MB_OK | MB_ICONWARNING);
}

}  // namespace

bool GetFacturaInterfaceChecked(std::shared_ptr<IFactura>& Interface) {
  // The pointer is tested as well as the result, because the version is read through it next.
  if (!GetFacturaInterface(Interface) || !Interface) return false;
  if (Interface->GetVersion() > FacturaInterfaceVersion)
    WarnVersion(Interface->GetVersion(), FacturaInterfaceVersion, "фактуры");
  return true;
}

bool GetNakladnInterfaceChecked(std::shared_ptr<INakladn>& Interface) {
  if (!GetNakladnInterface(Interface) || !Interface) return false;
  // An equal or lower version passes silently; a higher one warns and the interface is still
  // handed out.
  if (Interface->GetVersion() > NakladnInterfaceVersion)
    WarnVersion(Interface->GetVersion(), NakladnInterfaceVersion, "накладной");
  return true;
}

bool InfEmitentProc(TOraSession* Session, const std::string& Schema, sFirmParams& Params) {
  TOraStoredProc emitent(nullptr);
  emitent.SetSession(Session);
  emitent.SetStoredProcName("OWNER.PARAM_PACK.INF_EMITENT");
  fSetShemaComponent(&emitent, Schema);
  emitent.PrepareSQL();
  emitent.Open();
  // Leaves before the first write to Params, which keeps the caller's record unchanged on failure.
  if (emitent.IsEmpty()) return false;
  TOraPackage param(nullptr);
  param.SetSession(Session);
  param.SetPackageName("OWNER.PARAM_PACK");
  fSetShemaComponent(&param, Schema);
  const std::string name = Str(&emitent, "FIRM_NAME");
  Params.SellerName = name;
  Params.InvoiceSellerName = name;
  Params.SellerAddress = Str(&emitent, "ADDRESS");
  Params.SellerINN = Str(&emitent, "INN");
  Params.SellerKPP = Str(&emitent, "KPP");
  Params.SellerPhone = Str(&emitent, "PHONE");
  Params.SellerBIK = Str(&emitent, "BIC");
  Params.SellerSettAcc = Str(&emitent, "SETTL_ACCOUNT");
  Params.SellerBankDesc = "БИК " + Params.SellerBIK;
  // The officers' names and job titles are variables of the package, not columns of the issuer
  // row, hence the second component.
  Params.Manager = param.VariableByName("MANAGER").AsString();
  Params.MainBuh = param.VariableByName("MAINBUH").AsString();
  Params.MgrJobTitle = param.VariableByName("MGR_JOBTITLE").AsString();
  Params.MbJobTitle = param.VariableByName("MB_JOBTITLE").AsString();
  // The shipping firm is the seller; without split goods the second firm repeats it.
  Params.ShipperName = name;
  // Copies of the seller's fields, so these lines have to stay after the reads from the issuer
  // row.
  Params.ShipperAddress = Params.SellerAddress;
  Params.ShipperINN = Params.SellerINN;
  Params.ShipperKPP = Params.SellerKPP;
  Params.ShipperPhone = Params.SellerPhone;
  Params.ShipperBankDesc = Params.SellerBankDesc;
  Params.SecondName = name;
  Params.SecondAddress = Params.SellerAddress;
  Params.SecondINN = Params.SellerINN;
  Params.SecondKPP = Params.SellerKPP;
  Params.SplitGoods = GetSplitGoods();
  Params.ResolverTitle = GetNaklGoodsResolverTitle();
  Params.ResolverName = GetNaklGoodsResolverName();
  Params.ReleasorTitle = GetNaklGoodsReleasorTitle();
  Params.ReleasorName = GetNaklGoodsReleasorName();
  // A missing entry and a text that is not a number both end up as -1, which leaves KBe empty. An
  // entry of "17" gives "Кбе 17"; a fraction is cut off.
  const int kbe = static_cast<int>(StrToFloatDef(GetSettingsIni().ReadString("FACT_SETTINGS", "KZKH_KBe", "-1"), -1));
  Params.KBe = kbe == -1 ? std::string() : "Кбе " + IntToStr(kbe);
  return true;
}
