/*
 * Looks a service up by id in a V_SERVICE query that is opened on the first request and kept open,
 * so later lookups search the list already open, and a failed open is tried again by the next
 * call.
 */
#include "uClientItogDM.h"

#include "Ora.h"
#include "SysUtils.h"

TClientItogDM::TClientItogDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession)
    : TBaseDM(AOwner, ASchema, ASession) {
  V_Service = new TOraQuery(this);
  V_Service->SetName("V_Service");
  V_Service->SetSession(MainSession);
  // The text is complete once both macros below are set; it then sorts by ID.
  V_Service->SetSQLText("SELECT ID, MEASUREMENT, NAME FROM &shema.V_SERVICE\r\n&ORDER &FIELD");
  V_Service->MacroByName("ORDER")->SetValue("ORDER BY");
  V_Service->MacroByName("FIELD")->SetValue("ID");
}

void TClientItogDM::GetServiceInfo(int ServiceID, std::string& Name, std::string& Measurement) {
  if (!V_Service->Active()) {
    try {
      V_Service->Open();
    } catch (const Exception&) {
      // No service list: the reports print the service as unknown.
    }
  }
  if (!V_Service->Active()) {
    Name = Measurement = "неизв.";
    return;
  }
  if (!V_Service->Locate("ID", ServiceID, TLocateOptions{loPartialKey})) {
    ShowMsg("V_SERVICE: Не нашел ID=" + IntToStr(ServiceID), mkConfirmation);
    return;
  }
  Name = V_Service->FieldByName("NAME")->AsString();
  Measurement = V_Service->FieldByName("MEASUREMENT")->AsString();
}
