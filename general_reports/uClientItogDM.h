// TClientItogDM: the service lookup of the client-total reports: a service's
// name and measurement unit by its id, from V_SERVICE.
#pragma once

#include <string>

#include "uBaseDM.h"

class TClientItogDM : public TBaseDM {
  ZK_CLASS(TClientItogDM, TBaseDM)

 public:
  TClientItogDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession);

  // Name and measurement of the service: "неизв." for both when the service
  // list cannot be opened; an id the list lacks is told (unless quiet) and
  // leaves both as they were.
  void GetServiceInfo(int ServiceID, std::string& Name, std::string& Measurement);

  TOraQuery* V_Service;  // ID, MEASUREMENT, NAME of V_SERVICE; stays open after the first lookup
};
