/*
 * Binds a data module to one session and schema and gives it a progress indicator and message
 * boxes that can be silenced. The constructor only stores both values and makes the designed
 * components; FinishCreate then applies them through the virtual setters, which reach a derived
 * class's overrides there but would not from this constructor.
 */
#include "uBaseDM.h"

#include "LangPack.h"
#include "Ora.h"
#include "uDialogKitInt.h"
#include "uOraFunctions.h"
#include "uScrollComponents.h"

TBaseDM::TBaseDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession)
    : TDataModule(AOwner), FCreateSchema(ASchema), FCreateSession(ASession) {
  MainSession = new TOraSession(this);
  MainSession->SetName("MainSession");
  OraQuery1 = new TOraQuery(this);
  OraQuery1->SetName("OraQuery1");
  OraQuery1->SetSession(MainSession);
  OraQuery1->SetSQLText("SELECT * FROM &shema.DUAL");
}

TBaseDM::~TBaseDM() = default;

void TBaseDM::FinishCreate() {
  Quiet = false;
  SetSession(FCreateSession);
  SetShema(FCreateSchema);
  ShowIndicator = true;
  FInd.reset();
  FComponents = std::make_unique<TScrollComponentList>(this);
  AfterCreate();
}

// The indicator goes first, so a derived BeforeDestroy already runs without it, while the module's
// components still exist.
void TBaseDM::BeforeDestruction() {
  FreeInd();
  BeforeDestroy();
  TDataModule::BeforeDestruction();
}

void TBaseDM::SetSession(TOraSession* ASession) {
  Session = ASession;
  fSetSession(this, Session);
}

void TBaseDM::SetShema(const std::string& Schema) {
  Shema = Schema;
  fSetShema(this, Shema);
}

void TBaseDM::SetPeriod(TDateTime ABeginDate, TDateTime AEndDate) {
  BeginDate = ABeginDate;
  EndDate = AEndDate;
}

void TBaseDM::ShowInd(const std::string& Text, int Max) {
  if (ShowIndicator) FInd = ShowProgressEx(Text, TranslateAplText(rstr_act_DataLoading), Max, 0);
}

// With the indicator switched off this reports true, so a loading loop carries on as if nobody had
// cancelled.
bool TBaseDM::SetIndText(const std::string& Text) { return !ShowIndicator || SetProgressName(FInd.get(), Text); }

bool TBaseDM::AdvanceInd(int Step) {
  if (!ShowIndicator) return true;
  // A missing window does not count as a cancel: the caller gets a message, unless Quiet is set,
  // and goes on.
  if (!FInd) {
    ShowMsg("TBaseDM.AdvanceInd: Indicator is not defined (FInd = nil)", mkConfirmation);
    return true;
  }
  return AdvanceProgress(FInd.get(), Step);
}

void TBaseDM::UserBreak() { RaiseUserBreak(); }

void TBaseDM::ShowMsgBox(const std::string& Text, const std::string& Caption, TMessageKind Kind) {
  if (!Quiet) ShowMessageBox(Text, Caption, Kind);
}

void TBaseDM::ShowMsg(const std::string& Text, TMessageKind Kind) {
  if (!Quiet) ShowMessageKind(Text, Kind);
}
