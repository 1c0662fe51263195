#include "uMainBaseForm.h"

#include "Dialogs.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uApplicationMessaging.h"
#include "uComFunctions.h"
#include "uComFunctionsDB.h"
#include "uINIConfig.h"
#include "uQLXRes.h"

namespace {

// The host's session, once the console has passed its check.
TOraSession* CheckedHostSession() {
  TMainBaseForm::CheckConsole();
  return GetHostSession();
}

}  // namespace

TMainBaseForm::TMainBaseForm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                             const char* AIconName)
    : TMainBaseForm(CheckedHostSession(), AMode, AHost, AServiceGUID, AIconName) {}

TMainBaseForm::TMainBaseForm(TOraSession* AHostSession, const char* AMode, IServiceHost* AHost,
                             const char* AServiceGUID, const char* AIconName)
    : TBaseForm(nullptr, AMode ? AMode : "", AHostSession, GetHostShema()),
      ServiceGUID(AServiceGUID ? AServiceGUID : ""),
      FCreateHost(AHost),
      FIconName(AIconName ? AIconName : ""),
      FResourceModule(ModuleInstanceOf(AServiceGUID)) {
  BorderStyle = bsSingle;
  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->Align = alBottom;
  Panel1->Height = 41;
  OkBtn = new TBitBtn(this);
  OkBtn->SetName("OkBtn");
  OkBtn->SetParent(Panel1);
  OkBtn->Align = alRight;
  OkBtn->SetCaption("Закрыть");
  OkBtn->ModalResult = mrOk;
  OkBtn->NumGlyphs = 2;
  OkBtn->OnClick = [this](TObject* Sender) { OkBtnClick(Sender); };
  PARAM_PACK = new TOraPackage(this);
  PARAM_PACK->SetName("PARAM_PACK");
  PARAM_PACK->SetSession(MainSession);
  PARAM_PACK->SetPackageName("OWNER.PARAM_PACK");
  OraQuery1->SetSQLText("SELECT * FROM &shema.V_TARIFF\r\n&ORDER &FIELD");
}

TMainBaseForm::~TMainBaseForm() {
  try {
    NotifyHost();
  } catch (...) {
    // A destructor cannot pass the host's or the box's failure on; the
    // window goes in any case.
  }
}

bool TMainBaseForm::CheckConsole() {
  TConsoleInfo info;
  GetConsoleInfo(info);
  CheckConsoleInfo(info);
  return true;
}

// Runs once the inherited creation has succeeded: only a window that was
// made knows its host.
void TMainBaseForm::FinishCreate() {
  TBaseForm::FinishCreate();
  Host = FCreateHost;
  FreeOnClose = true;
  if (LoadIcon(FResourceModule, FIconName)) IconName = FIconName;
}

void TMainBaseForm::LoadImages() {
  TBaseForm::LoadImages();
  constexpr int CloseGlyph = 53;
  if (QLXResHandle()->FindBitmap(CloseGlyph)) OkBtn->Glyph = TBitmap(CloseGlyph);
  OkBtn->NumGlyphs = 2;
}

void TMainBaseForm::LoadCaptions() {
  TBaseForm::LoadCaptions();
  OkBtn->SetCaption(TranslateAplText(rstrExit));
  ExcludeSelfFromTranslation();
  ExcludeFromTranslation(Panel1);
  ExcludeFromTranslation(OkBtn);
}

std::string TMainBaseForm::GetTraceFileName() {
  return IncludeTrailingPathDelimiter(GetHostProgramDir()) + "Trace" + PathDelim + "trace_reports_" +
         FormatDateTime("yyyy_mm_dd", Date()) + ".log";
}

void TMainBaseForm::RefreshData() { ShowMessage("TMainBaseForm.RefreshData!"); }

void TMainBaseForm::OkBtnClick(TObject*) { Close(); }

// Work the service left open in the host's session is committed when its
// window closes. Over a lost connection there is nothing left to commit
// (the server ended the transaction with it): the window closes, and the
// failure that told of the loss stays the one the operator sees.
void TMainBaseForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  if (FreeOnClose) Action = caFree;
  if (!Session) return;
  try {
    Session->Commit();
  } catch (const Exception& E) {
    if (!IsConnectionLost(E)) throw;
    DoTrace("TMainBaseForm.FormClose: " + E.Message());
  }
}

// Tells the host that the service's window goes; a host that does not know
// it, or fails, is shown as an error.
void TMainBaseForm::NotifyHost() {
  if (!Host) return;
  int answer = Host->ServiceFormClosed(nullptr, ServiceGUID.c_str(), 1);
  std::string text;
  switch (answer) {
    case shrOk: return;
    case shrErrorOfLoading: text = TranslateAplText(rstrErrorOfLoading); break;
    case shrNotFound: text = rstr_stt_NotFound.Text(); break;
    default: text = TranslateAplText(rstrUnknownError); break;
  }
  ShowMessageBox(Format(TranslateAplText(rstr_fmt_AplService), {Caption()}) + "\r\n" + text,
                 "TMainBaseForm.Destroy", mkError);
}
