#include "uEXLOraBaseForm.h"

#include "uOraFunctions.h"

TEXLOraBaseReportDM::TEXLOraBaseReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TEXLBaseReportDM(AOwner), Schema(ASchema), Session(ASession) {
  MainSession = new TOraSession(this);
  MainSession->SetName("MainSession");
  PARAM_PACK = new TOraPackage(this);
  PARAM_PACK->SetName("PARAM_PACK");
  PARAM_PACK->SetSession(MainSession);
  PARAM_PACK->SetPackageName("OWNER.PARAM_PACK");
}

void TEXLOraBaseReportDM::FinishCreate() {
  TEXLBaseReportDM::FinishCreate();
  fSetSession(this, Session);
  fSetShema(this, Schema);
  DescribeProcedures();
  MainSession->BeforeConnect = [this](TObject* sender) { OnBeforeConnect(sender); };
}

// A designed procedure comes with its parameters, which the reports set
// before every run: a procedure designed without them gets them from the
// routine's description once it is bound. One that cannot be described
// keeps none and fails where it is run.
void TEXLOraBaseReportDM::DescribeProcedures() {
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* proc = dynamic_cast<TOraStoredProc*>(Components(i));
    if (!proc || proc->StoredProcName().empty() || proc->ParamCount() > 0) continue;
    try {
      proc->PrepareSQL();
    } catch (const Exception&) {
    }
  }
}

// The placeholder session is only there to be replaced: a connect is a fault
// of the module, told and refused.
void TEXLOraBaseReportDM::OnBeforeConnect(TObject*) {
  ShowMsg("TEXLOraBaseReportDM.OnBeforeConnect:" + GetName() + ": Unplanned connection", mkNotification);
  Abort();
}
