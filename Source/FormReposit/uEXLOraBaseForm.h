// TEXLOraBaseReportDM: a report module bound to the host's session and
// schema. Its designed components are the placeholder session MainSession,
// which never connects, and the package PARAM_PACK.
#pragma once

#include <string>

#include "EXLBaseReport.h"
#include "Ora.h"

class TEXLOraBaseReportDM : public TEXLBaseReportDM {
  ZK_CLASS(TEXLOraBaseReportDM, TEXLBaseReportDM)

 public:
  // Session and Schema are known before OnCreate and AfterCreate run; every
  // data set, package and error handler of the module is bound to them
  // after AfterCreate.
  TEXLOraBaseReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  std::string Schema;
  TOraSession* Session;  // not owned
  std::string MainCurrency;  // the name of the main currency; set by the caption-group base

  TOraSession* MainSession;  // the designed placeholder; never connects
  TOraPackage* PARAM_PACK;

 protected:
  void FinishCreate() override;
  void DescribeProcedures();

 private:
  void OnBeforeConnect(TObject* Sender);
};
