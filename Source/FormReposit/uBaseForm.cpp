/*
 * Builds the common base of the database windows: it applies the caller's rights string, binds
 * data components to a session and schema, registers queries and saves the window's state. The
 * constructor stores the arguments and makes the designed components; DoCreate and FinishCreate
 * then run InitBaseForm and SetupBaseForm in an order chosen by OldCreateOrder. Closing is refused
 * until AfterConstruction allows it. Sorting and settings are saved on closing, or at the latest
 * before destruction.
 */
#include "uBaseForm.h"

#include <algorithm>

#include "Graphics.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "WinMessaging.h"
#include "uBaseFormSettings.h"
#include "uChkCount.h"
#include "uLongPathFunctions.h"
#include "uOraFunctions.h"
#include "uScrollComponents.h"

namespace {

// The fallback to the user name is chosen before trimming, so a schema of blanks does not use it
// and ends up empty. With neither schema nor session the result is empty as well.
std::string TrimmedSchema(const std::string& ASchema, const TOraSession* ASession) {
  return Trim(ASchema.empty() && ASession ? ASession->Username() : ASchema);
}

// The session of one data component, as fSetSession gives it to all.
void SetComponentSession(TComponent* Component, TOraSession* ASession) {
  if (auto* dataSet = dynamic_cast<TOraDataSet*>(Component)) dataSet->SetSession(ASession);
  else if (auto* package = dynamic_cast<TOraPackage*>(Component)) package->SetSession(ASession);
  else if (auto* handler = dynamic_cast<TOraErrorHandler*>(Component)) handler->SetSession(ASession);
}

}  // namespace

// --- Creation -------------------------------------------------------------------------

TBaseForm::TBaseForm(TComponent* AOwner, const std::string& AMode, TOraSession* ASession, const std::string& ASchema)
    : TComBaseForm(AOwner), FMode(AMode) {
  // With this set, InitBaseForm runs before OnCreate and SetupBaseForm waits for FinishCreate, so
  // handlers and InitObjects find the registry, the record counter and the rights in place.
  OldCreateOrder = true;
  Position = poScreenCenter;
  CloseAllowed = false;
  BusyText = CaseMessageTxt("TBaseForm.Create: Приложение занято", "TBaseForm.Create: The application occupied");
  Session = ASession;
  Shema = TrimmedSchema(ASchema, ASession);
  // Components made later without a session of their own work through it.
  if (ASession) SetDefaultSession(ASession);
  // Needs both a session and a schema; without either one the components keep the sessions and
  // schemas they were made with.
  Bindable = ASession && !Shema.empty();

  // A placeholder that designed components start on. Binding moves them to the caller's session,
  // and its BeforeConnect handler reports any data set left behind.
  MainSession = new TOraSession(this);
  MainSession->SetName("MainSession");
  MainSession->BeforeConnect = [this](TObject* Sender) { AnotherBeforeConnect(Sender); };
  ImageList1 = new TImageList(this);
  ImageList1->SetName("ImageList1");
  OraQuery1 = new TOraQuery(this);
  OraQuery1->SetName("OraQuery1");
  OraQuery1->SetSession(MainSession);
  OraQuery1->SetSQLText("SELECT * FROM &shema\r\n&ORDER &FIELD");
  // With these two values the last line of the query reads "ORDER BY ID"; the shema macro gets no
  // value here.
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("ID");
  // An empty PL/SQL block as the update statement: posting an edited row runs it and changes
  // nothing in the table.
  OraQuery1->SQLUpdate().SetText("begin\r\nnull;\r\nend;");
  OraQuery1->SQLRefresh().SetText("WHERE\r\n  ID = :ID");
  CreateDesignedActions();

  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  // Messages sent or posted to the window reach its window procedure.
  SetWindowProcedure(Handle(), [this](TMessage& Message) {
    // The result is written back into the message so that whoever sent it gets the answer.
    Message.Result = Perform(Message.Msg, Message.WParam, Message.LParam);
  });
}

// The procedure set in the constructor captures this, so it must be taken off before the object
// goes.
TBaseForm::~TBaseForm() { SetWindowProcedure(Handle(), nullptr); }

// OnCreate runs inside the creation, after the rights and the binding; the
// components it adds are bound as well.
void TBaseForm::DoCreate() {
  if (OldCreateOrder) InitBaseForm();
  int count = ComponentCount();
  TComBaseForm::DoCreate();
  if (ComponentCount() > count) {
    // InitBaseForm has already bound what existed before OnCreate; only components from the old
    // count onwards still need it.
    if (Bindable) BindNewComponents(count);
    RegisterNewComponents();
  }
  if (!OldCreateOrder) SetupBaseForm();
}

void TBaseForm::FinishCreate() {
  TComBaseForm::FinishCreate();
  if (OldCreateOrder)
    SetupBaseForm();
  else
    InitBaseForm();
}

void TBaseForm::AfterConstruction() {
  TComBaseForm::AfterConstruction();
  Constructed = true;
  CloseAllowed = true;
}

void TBaseForm::InitBaseForm() {
  std::string error;
  // A false with an empty text means the rights string had a wrong first character: the user has
  // seen the error and the window goes on with no rights. Only a filled text, from a wrong length,
  // stops the creation.
  if (!FillAccess(error) && !error.empty()) throw Exception(error);
  FGridInterfaces = std::make_unique<TDBIntList>();
  FRecordCounter = std::make_unique<TChkStateList>([this](TDataSet* DataSet) { return FindGridByDataSet(DataSet); });
  FRecordCounter->SetOnStateChange([this](TDataSet* DataSet, int State) { RecCountChanged(DataSet, State); });
  ScrollComponents = std::make_unique<TScrollComponentList>(this);
  OraQueryEntry = new TScrollComponent(ScrollComponents.get(), TOraQuery::StaticClass());
  CheckFieldName = "RCHECK";
  FCurrentDataSet = OraQuery1;
  MainQuery = OraQuery1;
  // The menu's own handler is moved aside before GridPopupMenuPopup takes its place; assigning
  // first would lose it.
  FKeptPopup = std::move(PopupMenu1->OnPopup);
  PopupMenu1->OnPopup = [this](TObject* Sender) { GridPopupMenuPopup(Sender); };
  AssignSessionToComponents();
}

void TBaseForm::SetupBaseForm() {
  int count = ComponentCount();
  InitObjects();
  if (ComponentCount() > count) RegisterNewComponents();
  if (DebugIniExists()) CheckGridHints();
  SetupComponents();
}

// The queries the registry gained get their macros prepared.
void TBaseForm::RegisterNewComponents() {
  // A snapshot taken before the refresh, so that queries registered earlier do not have their
  // macros prepared a second time.
  std::vector<TComponent*> known;
  for (int i = 0; i < OraQueryEntry->GetCount(); ++i) known.push_back(OraQueryEntry->GetComponent(i));
  ScrollComponents->RefreshComponents();
  for (int i = 0; i < OraQueryEntry->GetCount(); ++i)
    if (std::ranges::find(known, OraQueryEntry->GetComponent(i)) == known.end())
      PrepareDataSetMacros(static_cast<TOraQuery*>(OraQueryEntry->GetComponent(i)));
}

void TBaseForm::AssignSessionToComponents() {
  if (!Bindable) return;
  fSetSession(this, Session);
  fSetShema(this, Shema);
}

void TBaseForm::BindNewComponents(int From) {
  for (int i = From; i < ComponentCount(); ++i) {
    SetComponentSession(Components(i), Session);
    fSetShemaComponent(Components(i), Shema);
  }
}

// --- Rights ------------------------------------------------------------------------------

// The rights string: "1", then one character per registered right, "1"
// granting it. An empty string, or a window without rights, keeps the
// designed state. A string that does not start with "1" is shown as an
// error and grants nothing; one of the wrong length stops the window.
bool TBaseForm::FillAccess(std::string& ErrorText) {
  if (!FuncAccessList) FuncAccessList = std::make_unique<TAccessList>();
  RegisterAccessFuncs();
  int count = FuncAccessList->AccessCount();
  // Returns before ApplyAccess, so no right's function is called and the controls stay as
  // designed.
  if (FMode.empty() || count == 0) return true;
  if (FMode[0] != '1') {
    ShowError(TranslateAplText(rstr_msg_IncorrectAccessMode) + Format(": FMode = \"%s\"", {FMode}));
    ApplyAccess(true);
    return false;
  }
  // With two registered rights the string must have three characters: "110" grants the first and
  // denies the second, while "11" is refused.
  if (FMode.size() != static_cast<size_t>(count) + 1) {
    ErrorText = TranslateAplText(rstr_msg_IncorrectAccessRights) + "\r\n" +
                TranslateAplText(rstr_msg_FulfilServiceRewrite);
    return false;
  }
  ApplyAccess(false);
  return true;
}

void TBaseForm::ApplyAccess(bool GrantNone) {
  for (int i = 0; i < FuncAccessList->AccessCount(); ++i) {
    const TAccessFunc& func = FuncAccessList->GetItems(i);
    Assert(static_cast<bool>(func), "TBaseForm.FillAccess: FuncAccessList.Items[" + std::to_string(i) + "]=nil");
    // GrantNone is tested first, which keeps FMode from being indexed when its length has not been
    // checked. The function is called for denied rights too, with false.
    func(!GrantNone && FMode[static_cast<size_t>(i) + 1] == '1');
  }
}

// --- Session and schema --------------------------------------------------------------------

TOraSession* TBaseForm::GetSession() {
  // Reports the missing session but still returns nullptr, so callers have to check the result.
  if (!Session)
    ShowError(CaseMessageTxt("TBaseForm.GetSession: Сессия не определена!", "TBaseForm.GetSession: Session is not defined!"));
  return Session;
}

std::string TBaseForm::GetShema() {
  if (Shema.empty())
    ShowError(CaseMessageTxt("TBaseForm.GetShema: Схема не определена!", "TBaseForm.GetShema: Scheme is not defined!"));
  return Shema;
}

void TBaseForm::SetSession(TOraSession* ASession) {
  // Without Rebindable the call is ignored silently, and the window keeps the session it has.
  if (!Rebindable) return;
  Session = ASession;
  fSetSession(this, Session);
}

void TBaseForm::SetShema(const std::string& ASchema) {
  if (!Rebindable) return;
  // An empty schema is replaced by the user name of the current session, so when both change,
  // SetSession has to come first.
  Shema = TrimmedSchema(ASchema, Session);
  fSetShema(this, Shema);
}

// The placeholder session is about to connect: some component was left
// bound to it. The connection attempt goes on.
void TBaseForm::AnotherBeforeConnect(TObject* Sender) {
  // The cast relies on this handler being attached to MainSession alone.
  auto* session = static_cast<TOraSession*>(Sender);
  std::string text =
      CaseMessageTxt("ВНИМАНИЕ: " + Name() + ". Прошел лишний коннект (TOraSession = " + session->Name() +
                         ", Server = " + session->Server() + "),\r\nдля наборов данных: ",
                     "ATTENTION: " + Name() + ". Superfluous connection (TOraSession = " + session->Name() +
                         ", Server = " + session->Server() + "),\r\nfor data sets: ") +
      "\r\n";
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* dataSet = dynamic_cast<TOraDataSet*>(Components(i)); dataSet && dataSet->Session() == session)
      text += dataSet->Name() + "\r\n";
  ShowMessageKind(text, mkConfirmation);
}

// --- Closing and busy phases ---------------------------------------------------------------

void TBaseForm::FormCreate(TObject* Sender) {
  TComBaseForm::FormCreate(Sender);
  SQLFilterAllowed = true;
  FilterStateUnknown = false;
}

void TBaseForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = CloseAllowed;
  if (!CanClose) ShowMessageBox(BusyText, CaseMessageTxt("Закрытие окна", "Closing of the window"), mkConfirmation);
}

void TBaseForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TComBaseForm::FormClose(Sender, Action);
  SaveFormState();
}

void TBaseForm::SaveFormState() {
  SaveSortOrders();
  SaveSettings();
  // Set last: if saving raises, the flag stays false and BeforeDestruction tries again.
  StateSaved = true;
}

void TBaseForm::BeforeDestruction() {
  // Constructed keeps a window whose creation broke off from saving a half-built state.
  if (Constructed && !StateSaved) SaveFormState();
  TComBaseForm::BeforeDestruction();
}

void TBaseForm::SetBusy(bool Value) {
  // Busy phases are not counted: after two calls with true, a single false ends the phase.
  if (Value == FBusy) return;
  FBusy = Value;
  if (Value) {
    SetEnabled(false);
    return;
  }
  SetActiveWindow(Handle());
  TMsg msg;
  // Messages that piled up during the busy phase are handled while the window is still disabled,
  // before the user can work in it again.
  while (PeekMessage(msg, Handle(), 0, 0, PM_REMOVE)) {
    // Caught for each message, so one failing handler neither stops the loop nor leaves the window
    // disabled. The number is shown in hexadecimal, message 15 as "$000f".
    try {
      DispatchMessage(msg);
    } catch (const Exception& E) {
      ShowMessageKind("PeekMessage: " + Format("$%.4x", {static_cast<int>(msg.message)}) + "\r\n" + E.Message(),
                      mkNotification);
    }
  }
  // The control is remembered and cleared first, then set again only after enabling, because a
  // disabled window cannot take the keyboard focus.
  TWinControl* active = ActiveControl();
  SetActiveControl(nullptr);
  SetEnabled(true);
  SetActiveControl(active);
}

// A maximised window fills the work area below the host's main window.
void TBaseForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETMINMAXINFO)
    WMGetMinMaxInfo(Message);
  else
    TComBaseForm::WndProc(Message);
}

void TBaseForm::WMGetMinMaxInfo(TMessage& Message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  const TCustomForm* mainForm = Application->MainForm();
  // With a main form at Top 0 and Height 120 and a work area 1040 high, the window starts at 120
  // and is 920 high. Only the vertical values are written; the horizontal ones stay as they came
  // in.
  int top = mainForm ? mainForm->Top + mainForm->Height : 500;
  info->ptMaxPosition.y = top;
  info->ptMaxSize.y = mainForm ? Screen->WorkAreaHeight() - top : 600;
}

// --- Messages ----------------------------------------------------------------------------------

void TBaseForm::ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageKind Kind) {
  ShowMessageBoxWnd(Handle(), Text, Caption, Kind);
}

void TBaseForm::ShowMessageKind(const std::string& Text, TMessageKind Kind) {
  ShowMessageKindWnd(Handle(), Text, Kind);
}

bool TBaseForm::AskYesNo(const std::string& Text, const std::string& Caption) {
  // Any answer other than Yes counts as a refusal.
  return MessageBox(Handle(), Text, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TBaseForm::AskConfirmation(const std::string& Text) {
  return AskYesNo(Text, TranslateAplText(rstrConfirmation));
}

// Raises nothing itself, so a caller such as FillAccess or GetShema carries on after the message.
void TBaseForm::ShowError(const std::string& Text) { ShowMessageBox(Text, TranslateAplText(rstrReports), mkError); }

void TBaseForm::ShowUserBreak() {
  ShowMessageBox(TranslateAplText(rstr_msg_AbortByUser), TranslateAplText(rstr_act_DataLoading), mkConfirmation);
}

// The leading :: selects the free function; without it the method would call itself without end.
bool TBaseForm::IsUserBreak(const Exception& E) { return ::IsUserBreak(E); }

std::string TBaseForm::GetUniqueFileName(const std::string& Name) { return GetUniqueLongFileName(Name); }
