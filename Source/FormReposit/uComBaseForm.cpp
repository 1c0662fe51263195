/*
 * Builds the shared parts of a window, translates it once and can export its phrases to a
 * database. The constructor reads the language flags and, when application translation is on,
 * creates the exclusion list that LoadCaptions and InitControls add to and TranslateForm uses up.
 * Application and report texts take separate routes into TranslateMarked, which adds the marks.
 * The phrase tool is a separate path: acDBGExistExecute checks the language, CollectPhrases reads
 * the controls, and SavePhrases finds or creates the project and form rows before storing phrases
 * under the form's id.
 */
#include "uComBaseForm.h"

#include <dlfcn.h>

#include <algorithm>

#include "ComCtrls.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "LangPack.h"
#include "OraDataSet.h"
#include "ReportSettings.h"
#include "ScrollDateTime.h"
#include "SysUtils.h"
#include "Ucomlanguages.h"
#include "uComFuncOfServices.h"
#include "uComFunctions.h"
#include "uDBGInt.h"
#include "uINIConfig.h"
#include "Lang/uLangComp.h"
#include "uQLXRes.h"

namespace {

// Compared with the user's application language id before phrases are collected, because they are
// saved as Russian source phrases.
constexpr int RussianLangId = 25;
// The value is 0x4000 for Ctrl plus 0x2000 for Shift plus 0x7B for F12, which makes 24699.
constexpr TShortCut DBGExistShortCut = 24699;  // Ctrl+Shift+F12

// Translates through `translate`; marks a text the dictionary does not know
// ("?") and one translated to itself ("!"), so that they stand out.
template <class Translate>
void TranslateMarked(std::string& Text, Translate&& translate) {
  // The copy is needed because the callback overwrites Text in place, and both marks are decided
  // by comparing with, or falling back to, what was there before.
  const std::string original = Text;
  translate(Text);
  if (Text.empty())
    Text = "?" + original;
  else if (Text == original)
    Text = "!" + original;
}

// The default texts of the package by id, in the order they are set.
struct TDefText {
  // Ids need not be contiguous or ascending: 120 is absent and 145 stands between 141 and 142.
  // FillDefSources sets 98 and 99 separately.
  int Id;
  // A reference, so the resource string must outlive the table, which lives until the program
  // ends.
  const TResString& Text;
};

const std::vector<TDefText>& DefTexts() {
  static const std::vector<TDefText> texts = {
      {101, rstr_fmtmsg_ErrorText},       {102, rstrFldrNotExsts},
      {103, rstr_fmtcnf_CreteFldr},       {104, rstr_fmtmsg_FldrNotExsts},
      {105, rstr_fmtmsg_FldrNotCrtd},     {106, rstr_msg_CheckNameIsCorrect},
      {107, rstr_fmtmsg_EnableValueRange}, {108, rstrAutoPrint},
      {109, rstrInCopies},                {110, rstrPrinter},
      {111, rstrUseCurrentRecord},        {112, rstrFormUnderNewName},
      {113, rstrSaveUnderNewName},        {114, rstrFldrSaveReport},
      {115, rstrFldrSendReport},          {116, rstr_cnf_FldrSendToChange},
      {117, rstr_act_FldrSendChange},     {118, rstrAtFixedAddr},
      {119, rstrAddresseeSubFldr},        {121, rstrIncorrectSymbols},
      {122, rstrIncorrectSymbolsInTitle}, {123, rstr_to_Open},
      {124, rstr_to_Create},              {125, rstr_to_Minimize},
      {126, rstr_to_Maximaze},            {127, rstr_to_View},
      {128, rstr_act_SavingInFile},       {129, rstrSendingEMail},
      {130, rstr_to_FldrOpenCrtd},        {131, rstr_to_Clear},
      {132, rstr_to_Choice},              {133, rstr_act_SelectOfFldr},
      {134, rstr_to_SelectFldr},          {135, rstr_to_DeSelectFldr},
      {136, rstrSearch},                  {137, rstr_fmtmsg_ImpossibleDatasForFinding},
      {138, rstr_msg_SearchFieldIsNotSelected}, {139, rstrDay},
      {140, rstrMonth},                   {141, rstrYar},
      {145, rstrQuarter},                 {142, rstr_subdir_sending_report},
      {143, rstr_addresse_subdir},        {144, rstr_subdir_save_report},
  };
  return texts;
}

// The locale's format that suits a picker's present format: date only
// without hours, time only without days, else both.
std::string LocalFormatFor(const std::string& Format) {
  // Upper-casing lets one test cover both letter cases. For example, "dd.mm.yyyy" has no H and
  // gives the date format, "hh:nn" has no D and gives the time format, and "dd.mm.yyyy hh:nn"
  // gives both. The H test comes first, so an empty format also ends up as a date.
  const std::string upper = UpperCase(Format);
  if (upper.find('H') == std::string::npos) return GetLocaleDateFormat();
  if (upper.find('D') == std::string::npos) return GetLocaleTimeFormat();
  return GetLocaleDateTimeFormat();
}

void AddPhrase(TStringList& Phrases, const std::string& Text) {
  // Texts made of ASCII alone are dropped, which matches DoAplTranslate, where such texts are not
  // translated either.
  if (HasNonAsciiChars(Text)) Phrases.Add(Trim(Text));
}

void AddLinePhrases(TStringList& Phrases, const TStringList& Lines) {
  for (int i = 0; i < Lines.Count(); ++i) AddPhrase(Phrases, Lines[i]);
}

// The phrases a control shows: its text and hint, the lines of its items
// or lines, the titles of a plain data grid's columns.
void ControlPhrases(TStringList& Phrases, TControl* Control) {
  // These two kinds contribute nothing at all, not even a hint, so the test must stay ahead of the
  // others.
  if (Control->Is<TReportSettings>() || Control->Is<TScrollDateTime>()) return;
  // Caption and Text are both read through Text(), so one condition covers them and a control
  // publishing both is added once.
  if (Control->HasPublishedProp("Caption") || Control->HasPublishedProp("Text")) AddPhrase(Phrases, Control->Text());
  if (Control->HasPublishedProp("Hint")) AddPhrase(Phrases, Control->Hint());
  if (auto* list = dynamic_cast<TCustomListControl*>(Control)) AddLinePhrases(Phrases, list->Items());
  if (auto* group = dynamic_cast<TCustomRadioGroup*>(Control)) AddLinePhrases(Phrases, group->Items());
  if (auto* memo = dynamic_cast<TCustomMemo*>(Control)) AddLinePhrases(Phrases, memo->Lines());
  if (auto* grid = dynamic_cast<TDBGrid*>(Control))
    for (int i = 0; i < grid->Columns().Count(); ++i) AddPhrase(Phrases, grid->Columns()[i]->TitleCaption());
}

}  // namespace

// --- Creation and destruction ---------------------------------------------------------------

TComBaseForm::TComBaseForm(TComponent* AOwner) : TVariantForm(AOwner) {
  // The flags must be read before the exclusion list is considered. Without a language module both
  // stay false and the window keeps its source texts.
  if (TLanguagesDM* languages = GetLanguages()) {
    FAplTranslation = languages->IsNecessaryAplTrans();
    FRepTranslation = languages->IsNecessaryRepTrans();
  }
  if (FAplTranslation) FExcludedList = std::make_unique<std::vector<TComponent*>>();

  Font.Name = "Tahoma";
  Font.Height = -11;
  Scaled = false;
  // Passing this window as owner ties the lifetime of these components to it, so the raw pointers
  // are not deleted by hand.
  QLXSourcesReference = new TQLXSourcesReference(this);
  QLXSourcesReference->SetName("QLXSourcesReference");
  ActionList1 = new TActionList(this);
  ActionList1->SetName("ActionList1");
  acDBGExist = new TAction(this);
  acDBGExist->SetName("acDBGExist");
  acDBGExist->SetActionList(ActionList1);
  acDBGExist->SetShortCut(DBGExistShortCut);
  acDBGExist->OnExecute = [this](TObject* Sender) { acDBGExistExecute(Sender); };

  // The lambdas call virtual methods when the event fires, so a descendant's override is reached
  // even though the wiring is done in the base constructor.
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
}

// Deleting a null pointer is harmless, so a window whose LoadCaptions never ran, or was overridden
// without the inherited call, needs no special case.
TComBaseForm::~TComBaseForm() { delete FDefSources; }

void TComBaseForm::FinishCreate() {
  TVariantForm::FinishCreate();
  // A virtual call made in the constructor would stop at this class. Here LoadImages and
  // LoadCaptions reach the descendant's versions.
  ApplyLook();
}

void TComBaseForm::ApplyLook() {
  // Images depend on the resource handle, while captions are loaded regardless of it.
  if (QLXResHandle()) LoadImages();
  LoadCaptions();
}

// The default texts are made once per window; the application owns them,
// and the window frees them when it goes, so they do not pile up.
void TComBaseForm::LoadCaptions() {
  // This guard makes repeated ApplyLook calls cheap: the second one reuses the filled object and
  // merely hands it over again.
  if (!FDefSources) {
    FDefSources = new TQLXDefSources(Application);
    FillDefSources();
  }
  QLXSourcesReference->SetDefSources(FDefSources);
  // Its texts have already been through TranslateAplText in FillDefSources, so the window's own
  // pass must leave it alone.
  ExcludeFromTranslation(QLXSourcesReference);
}

void TComBaseForm::FillDefSources() {
  // SetText takes strings, so the number is stored in decimal, as "16711680". Ids 98 and 99 bypass
  // translation because they hold a number, not words.
  const std::string red = std::to_string(0xFF0000);
  FDefSources->SetText(98, red);
  FDefSources->SetText(99, red);
  for (const TDefText& text : DefTexts()) FDefSources->SetText(text.Id, TranslateAplText(text.Text));
}

void TComBaseForm::FormCreate(TObject*) {
  Closing = false;
  // Created before InitControls, so Phrases() is usable by a descendant as soon as the inherited
  // FormCreate returns.
  FPhrases = std::make_unique<TStringList>();
  InitControls(this);
}

void TComBaseForm::InitControls(TWinControl* Parent) {
  ForEachControl(Parent, [this](TControl* control) {
    // A control takes part by also deriving from TQLXSourced, whatever its place in the control
    // hierarchy, hence the cast across types.
    if (auto* sourced = dynamic_cast<TQLXSourced*>(control)) {
      sourced->SourceReference = QLXSourcesReference;
      if (control->Is<TScrollDateTime>()) ExcludeFromTranslation(control);
    }
    auto* picker = dynamic_cast<TDateTimePicker*>(control);
    // Both properties must be published; a picker lacking either keeps its designed format.
    if (picker && picker->HasPublishedProp("Format") && picker->HasPublishedProp("Date"))
      picker->Format = LocalFormatFor(picker->Format);
  });
}

void TComBaseForm::FormShow(TObject*) {}

// While Closing is set, DoShow does not start the translation pass. FormCreate clears it.
void TComBaseForm::FormClose(TObject*, TCloseAction&) { Closing = true; }

// From here on Phrases() returns null, which CollectPhrases allows for.
void TComBaseForm::FormDestroy(TObject*) { FPhrases.reset(); }

// --- Translation -------------------------------------------------------------------------------

TLanguagesDM* TComBaseForm::GetLanguages() { return GetComLanguages(); }

void TComBaseForm::DoAplTranslate(std::string& Text) const {
  TLanguagesDM* languages = GetLanguages();
  // Texts that are left alone or purely ASCII return before marking. A caption such as "PDF"
  // therefore stays "PDF" instead of turning into "!PDF".
  if (!languages || languages->IsLeftAlone(Text) || !HasNonAsciiChars(Text)) return;
  TranslateMarked(Text, [languages](std::string& t) { languages->RESOURCE_APL_TXT(t); });
}

std::string TComBaseForm::GetAplTranslation(const std::string& Text) const {
  std::string result = Text;
  DoAplTranslate(result);
  return result;
}

void TComBaseForm::DoRepTranslate(std::string& Text) const {
  TLanguagesDM* languages = GetLanguages();
  if (!languages) return;
  // Unlike DoAplTranslate, this has no filter for ASCII or left-alone texts, so a report text that
  // comes back unchanged, such as "PDF", becomes "!PDF".
  TranslateMarked(Text, [languages](std::string& t) { languages->RESOURCE_REP_TXT(t); });
}

std::string TComBaseForm::GetRepTranslation(const std::string& Text) const {
  std::string result = Text;
  DoRepTranslate(result);
  return result;
}

void TComBaseForm::ExcludeFromTranslation(TComponent* Component) {
  // Without a list, because translation is off or the pass is over, the request is silently
  // ignored.
  if (!FExcludedList || !Component) return;
  // Each component must be listed once, since IsExcludedFromTranslation erases a single entry and
  // a duplicate would survive it.
  if (std::find(FExcludedList->begin(), FExcludedList->end(), Component) != FExcludedList->end()) return;
  FExcludedList->push_back(Component);
  // The list holds raw pointers. The free notification brings a destroyed component to
  // Notification, which takes it off the list before the pointer can dangle.
  if (Component != this) FreeNotification(Component);
}

// Asking changes the answer: a second call for the same component returns false, so this cannot
// serve as a plain test.
bool TComBaseForm::IsExcludedFromTranslation(TComponent* Component) {
  if (!FExcludedList) return false;
  auto it = std::find(FExcludedList->begin(), FExcludedList->end(), Component);
  if (it == FExcludedList->end()) return false;
  FExcludedList->erase(it);
  return true;
}

void TComBaseForm::Notification(TComponent* component, TOperation operation) {
  TVariantForm::Notification(component, operation);
  // The list may be missing here, as components also come and go when translation is off or
  // already done.
  if (operation == TOperation::opRemove && FExcludedList)
    std::erase(*FExcludedList, component);
}

void TComBaseForm::DoShow() {
  // The inherited step runs first, so the pass sees the texts as that step left them.
  TVariantForm::DoShow();
  if (!Closing) TranslateForm();
}

void TComBaseForm::TranslateForm() {
  if (FTranslated) return;
  // Set before the work starts, so neither a nested call nor one after a failure repeats the pass
  // and marks texts twice.
  FTranslated = true;
  // Past this line the list exists: the constructor creates it whenever FAplTranslation is set,
  // and it is released nowhere but in this method, which gets this far once.
  if (!FAplTranslation) return;
  // The pass walks a copy, as the skip test takes components off the list;
  // the list goes with the pass, whether it succeeds or not.
  const std::vector<TComponent*> excluded = *FExcludedList;
  try {
    TLang lang;
    lang.DuplicatesAllowed = true;
    lang.OnSkip = [this](TComponent* Component, bool& Skip, int) { Skip = IsExcludedFromTranslation(Component); };
    lang.OnText = [this](TLang*, TLangItem*, std::string& Text) { DoAplTranslate(Text); };
    // KeepOwnCaption is read here, so ExcludeSelfFromTranslation has an effect only if called
    // before the first showing.
    lang.AddComponents(this, excluded, KeepOwnCaption ? lmOwned | lmNotSelf : lmOwned);
    lang.UpdateTexts();
  } catch (...) {
    FExcludedList.reset();
    throw;
  }
  FExcludedList.reset();
  // Reached after a successful pass alone; with translation off or after an exception, descendants
  // get no call.
  AfterTranslate();
}

std::string TComBaseForm::GetModulePath(const void* AddressInModule) {
  Dl_info info{};
  // dladdr reports failure with zero, contrary to many system calls. An address in no loaded
  // module yields an empty string.
  if (!dladdr(AddressInModule, &info) || !info.dli_fname) return "";
  return Utf8Copy(info.dli_fname, 0, 260);
}

// --- The developer's phrase tool --------------------------------------------------------------

std::string& TComBaseForm::TranslationSchema() {
  // One string shared by all windows and returned by reference, so assigning to it redirects later
  // saves. It holds the bare name, as SavePhrases appends the dot: "LANG" leads to "LANG.DPR".
  static std::string schema = "LANG";
  return schema;
}

void TComBaseForm::acDBGExistExecute(TObject*) {
  if (!LoadDBGLibrary()) return;
  ShowMessage("Библиотека \"" + IncludeTrailingPathDelimiter(GetHostProgramDir()) + "DBG.dll\" загружена");
  TLanguagesDM* languages = GetLanguages();
  // SavePhrases uses the language module without testing it again and relies on this check.
  if (!languages) throw Exception("TComBaseForm.acDBGExistExecute: the language module is not loaded");
  // Under another language the controls would show translated texts, which must not be stored as
  // Russian phrases.
  if (languages->GET_USER_APL_LANG_ID() != RussianLangId) {
    ShowMessage("Запустите русскую версию!");
    return;
  }
  SavePhrases(CollectPhrases());
}

std::vector<std::string> TComBaseForm::CollectPhrases() const {
  TStringList phrases;
  phrases.SetSorted(true);
  AddPhrase(phrases, Caption());
  // The cast is needed because the walk takes a non-const parent; the callback just reads from the
  // controls.
  ForEachControl(const_cast<TComBaseForm*>(this), [&phrases](TControl* control) { ControlPhrases(phrases, control); });
  std::vector<std::string> result;
  for (int i = 0; i < phrases.Count(); ++i) result.push_back(phrases[i]);
  // Extra phrases are appended after the sorted ones and skip the non-ASCII filter. They may
  // repeat a control's phrase or be empty after trimming; SavePhrases skips the empty ones.
  if (FPhrases)
    for (int i = 0; i < FPhrases->Count(); ++i) result.push_back(Trim((*FPhrases)[i]));
  return result;
}

namespace {

// One query of the tool on the translation database's session.
class TPhraseQuery {
 public:
  // The query has no owner component, so it lives and dies with this object.
  explicit TPhraseQuery(TOraSession* Session) : FQuery(nullptr) { FQuery.SetSession(Session); }

  // The first column of the first row, Null when there is none.
  Variant Value(const std::string& Sql, const std::vector<std::pair<std::string, Variant>>& Binds) {
    Prepare(Sql, Binds);
    FQuery.Open();
    // The value is taken before Close, while the row is still current, and emptiness is tested
    // first because there is no field value to read without a row.
    Variant result = FQuery.IsEmpty() ? Variant::Null() : FQuery.Fields()[0]->Value();
    FQuery.Close();
    return result;
  }
  void Exec(const std::string& Sql, const std::vector<std::pair<std::string, Variant>>& Binds) {
    Prepare(Sql, Binds);
    FQuery.ExecSQL();
  }

 private:
  void Prepare(const std::string& Sql, const std::vector<std::pair<std::string, Variant>>& Binds) {
    // The same query object serves one statement after another, so the previous one is closed
    // before its text is replaced. Parameters exist only once the new text is set, hence the
    // binding comes last.
    FQuery.Close();
    FQuery.SetSQLText(Sql);
    for (const auto& [name, value] : Binds) FQuery.ParamByName(name)->SetValue(value);
  }
  TOraQuery FQuery;
};

// The id of the row found by `find`, or of a new row made by `insert` with
// the next free id (and committed).
int FindOrInsert(TPhraseQuery& Query, TOraSession* Session, const std::string& Table, const std::string& IdField,
                 const std::string& Where, const std::string& Insert,
                 std::vector<std::pair<std::string, Variant>> Binds) {
  const Variant found = Query.Value("SELECT " + IdField + " FROM " + Table + " WHERE " + Where, Binds);
  if (!found.IsNull()) return found.AsInteger();
  // With 41 as the highest id the new row gets 42; in an empty table NVL turns the null maximum
  // into 0 and the first id is 1.
  const int id = Query.Value("SELECT NVL(MAX(" + IdField + "), 0) + 1 FROM " + Table, {}).AsInteger();
  // Binds is a by-value copy, so adding ID leaves the caller's list alone. It is added after the
  // search because the search text has no :ID parameter, whereas the insert text must have one.
  Binds.emplace_back("ID", id);
  Query.Exec(Insert, Binds);
  Session->Commit();
  return id;
}

}  // namespace

void TComBaseForm::SavePhrases(const std::vector<std::string>& Phrases) {
  TOraSession* session = GetLanguages()->Session;
  if (!session) throw Exception("TComBaseForm.acDBGExistExecute: the language module has no session");
  const std::string schema = TranslationSchema() + ".";
  // The project is named after the service module with the extension swapped, so "Orders.dll" is
  // stored as "Orders.dpr".
  const std::string project = StringReplace(ExtractFileName(GetServiceModuleName()), "dll", "dpr", true, true);
  TPhraseQuery query(session);
  // Project names are matched without regard to case, so a differently cased module name finds the
  // existing row instead of adding another.
  const int projectId = FindOrInsert(query, session, schema + "DPR", "ID_DPR", "UPPER(NAME) = UPPER(:NAME)",
                                     "INSERT INTO " + schema + "DPR (ID_DPR, NAME) VALUES (:ID, :NAME)",
                                     {{"NAME", project}});
  // The form row refers to its project, so the project id must be known first. The class name is
  // matched exactly and only within that project, which lets two projects have forms of the same
  // name.
  const int formId = FindOrInsert(
      query, session, schema + "DFM", "ID_DFM", "FK_DPR = :FK_DPR AND NAME = :NAME",
      "INSERT INTO " + schema + "DFM (FK_DPR, NAME, ID_DFM, IS_TRANSLIT) VALUES (:FK_DPR, :NAME, :ID, 0)",
      {{"FK_DPR", projectId}, {"NAME", ClassName()}});
  // The phrase travels as a bound parameter, so quotes inside it need no escaping; only the schema
  // name is built into the statement.
  for (const std::string& phrase : Phrases)
    if (!phrase.empty())
      query.Exec("BEGIN " + schema + "LANG_PACK.SAVE_RUSSIAN_PHRASE(:TEXT, :ID_DFM, ''); END;",
                 {{"TEXT", phrase}, {"ID_DFM", formId}});
  ShowMessage("Слова скопированы");
  // Runs after the loop, so an exception while saving a phrase leaves a newly inserted form row at
  // its initial 0.
  query.Exec("UPDATE " + schema + "DFM SET IS_TRANSLIT = 1 WHERE ID_DFM = :ID_DFM", {{"ID_DFM", formId}});
}
