/*
 * Passes the texts of a component tree through the OnText handler of a TLang and writes the
 * results back. AddComponents walks the tree and gives each suitable component a TLangItem owning
 * an extension that knows where its class keeps its texts. UpdateTexts, called after the walk, has
 * each extension send its texts through TLangItem::ProcessText and ProcessPhrase. Extensions of
 * controls also replace the control's WindowProc, so that text set later can take the same path
 * while HookActive is on. A watcher component drops the items of components that are freed.
 */
#include "uLangComp.h"

#include <algorithm>
#include <climits>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DB.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// A component whose Tag is this keeps its caption (menu items) or gets no hook.
constexpr int NoTranslationTag = INT_MAX;

// Controls answer for themselves; menu items and actions are taken to have exactly Caption and
// Hint.
bool PublishesProp(const TComponent* Component, std::string_view Name) {
  if (auto* control = dynamic_cast<const TControl*>(Component)) return control->HasPublishedProp(Name);
  if (Component->Is<TMenuItem>() || Component->Is<TCustomAction>())
    return SameText(Name, "Caption") || SameText(Name, "Hint");
  return false;
}

bool Contains(const std::vector<TComponent*>& list, const TComponent* component) {
  return std::find(list.begin(), list.end(), component) != list.end();
}

// Lines at CR LF, LF or CR; a trailing line break leaves an empty last line,
// so that joining with CR LF gives it back.
TStrList SplitLines(const std::string& Text) {
  TStrList lines(1);
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' || Text[i] == '\n') {
      // CR LF is consumed as one break: "a\r\nb" gives "a" and "b", with no empty line between
      // them.
      if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += Text[i];
    }
  }
  return lines;
}

TStrList SplitPhrases(const std::string& Line) {
  TStrList phrases;
  size_t start = 0;
  // Only a bar with a blank on each side separates: "A | B" gives two phrases, "A|B" stays one.
  // The result has at least one phrase, even for an empty line.
  for (size_t at; (at = Line.find(" | ", start)) != std::string::npos; start = at + 3)
    phrases.push_back(Line.substr(start, at - start));
  phrases.push_back(Line.substr(start));
  return phrases;
}

std::string Join(const TStrList& Parts, std::string_view Separator) {
  std::string result;
  for (size_t i = 0; i < Parts.size(); ++i) {
    if (i) result += Separator;
    result += Parts[i];
  }
  return result;
}

// Byte offset of the character at 1-based position `Position` (the end of
// the text when it has fewer characters).
size_t CharOffset(const std::string& Text, int Position) {
  int seen = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) don't count as characters: position 3 in "Файл" is byte
    // offset 4.
    if ((static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) continue;
    if (++seen == Position) return i;
  }
  return Text.size();
}

// Takes out the first "&" among the first 10 characters; its position, or 0.
int TakeOutAccelerator(std::string& Phrase) {
  // Counts characters, not bytes, from 1, which leaves 0 free to mean that there was none. "E&xit"
  // becomes "Exit" and gives 2.
  int position = 0;
  for (size_t i = 0; i < Phrase.size() && position < 10; ++i) {
    if ((static_cast<unsigned char>(Phrase[i]) & 0xC0) == 0x80) continue;
    ++position;
    if (Phrase[i] == '&') {
      Phrase.erase(i, 1);
      return position;
    }
  }
  return 0;
}

// --- Items of combo and list boxes ------------------------------------------------------

// Every item through the handler, put back in its place without passing the
// hook a second time; the selected index stays.
void ApplyItemTexts(TComponentExt& Ext, TCustomListControl& List, const std::function<void(std::string&)>& Process) {
  const int selected = List.ItemIndex();
  for (int i = 0; i < List.Items().Count(); ++i) {
    std::string text = List.Items()[i];
    Process(text);
    // An unchanged item is not written back, which spares the control a needless replacement.
    if (text == List.Items()[i]) continue;
    // HookActive is on during UpdateTexts, so without PassThrough the string message sent by
    // SetItem would put the finished text through the handler again.
    Ext.PassThrough = true;
    List.SetItem(i, text);
    Ext.PassThrough = false;
  }
  List.SetItemIndex(selected);
}

}  // namespace

// --- TComponentExt -------------------------------------------------------------------

TComponentExt::TComponentExt(TComponent* Component)
    : FComponent(Component),
      FTag(Component->Tag),
      FHasHint(PublishesProp(Component, "Hint")),
      FHasCaption(PublishesProp(Component, "Caption")),
      FHasText(PublishesProp(Component, "Text")) {}

bool TComponentExt::CanHandle(TComponent* Component) {
  return PublishesProp(Component, "Hint") || PublishesProp(Component, "Caption") ||
         PublishesProp(Component, "Text");
}

void TComponentExt::ProcessText(std::string& Text) const {
  if (OnProcessText) OnProcessText(Text);
}

// The setter runs only when processing changed the text. With CollectOnly set the text comes back
// as it was, so nothing is written to the component.
void TComponentExt::ApplyText(const std::string& Text, const std::function<void(const std::string&)>& Setter) {
  std::string text = Text;
  ProcessText(text);
  if (text != Text) Setter(text);
}

// --- Fields, menu items, actions ---------------------------------------------------------

void TFieldExt::ApplyTexts() {
  auto* field = static_cast<TField*>(Component());
  ApplyText(field->DisplayLabel(), [field](const std::string& s) { field->SetDisplayLabel(s); });
}

void TMenuItemExt::ApplyTexts() {
  auto* item = static_cast<TMenuItem*>(Component());
  ApplyText(item->Hint(), [item](const std::string& s) { item->SetHint(s); });
  // The tag protects only the caption; the hint above has already been processed.
  if (item->Tag != NoTranslationTag)
    ApplyText(item->Caption(), [item](const std::string& s) { item->SetCaption(s); });
}

void TCustomActionExt::ApplyTexts() {
  auto* action = static_cast<TCustomAction*>(Component());
  ApplyText(action->Hint(), [action](const std::string& s) { action->SetHint(s); });
  ApplyText(action->Caption(), [action](const std::string& s) { action->SetCaption(s); });
}

// --- TConrolExt ----------------------------------------------------------------------

TConrolExt::TConrolExt(TComponent* Component) : TComponentExt(Component) {
  Assert(Component->Is<TControl>(),
         "TConrolExt.Create: " + Component->Name() + "(" + Component->ClassName() + ")" + " not is TControl");
  TControl* control = Control();
  FOldWndProc = control->WindowProc;
  // The lambda holds this, so the extension must take it off the control before it dies.
  // PassThrough is tested here, ahead of the virtual WndProc, so it bypasses the handling of every
  // derived class.
  control->WindowProc = [this](TMessage& message) {
    if (PassThrough)
      FOldWndProc(message);
    else
      WndProc(message);
  };
  FHooked = true;
}

TConrolExt::~TConrolExt() { RemoveHook(); }

void TConrolExt::RemoveHook() {
  if (!FHooked) return;
  // Puts back the procedure found at construction, whatever is installed now. When two extensions
  // hook one control, the later must go first; otherwise its removal would reinstall the lambda of
  // the one already gone.
  Control()->WindowProc = FOldWndProc;
  FHooked = false;
}

void TConrolExt::Detach() {
  // Clearing the flag first makes the destructor's RemoveHook do nothing, so the control being
  // freed is not touched.
  FHooked = false;
  TComponentExt::Detach();
}

void TConrolExt::WndProc(TMessage& Message) { CallOldProc(Message); }

void TConrolExt::ProcessTextMessage(TMessage& Message) {
  std::string text = ParamText(Message.LParam);
  ProcessText(text);
  // The control gets a copy of the message pointing at the local string, which lives until the
  // call returns. The sender's message keeps its own LParam and receives only the result.
  TMessage processed = Message;
  processed.LParam = TextParam(text.c_str());
  CallOldProc(processed);
  Message.Result = processed.Result;
}

void TConrolExt::ApplyTexts() {
  if (!HasHint()) return;
  TControl* control = Control();
  ApplyText(control->Hint(), [control](const std::string& s) { control->SetHint(s); });
}

// --- TConrolTxtExt -------------------------------------------------------------------

bool TConrolTxtExt::CanHandle(TComponent* Component) {
  // For a plain tab sheet the visibility of its tab decides alone; classes derived from it take
  // the general test.
  if (Component->ClassType() == TTabSheet::StaticClass()) return static_cast<TTabSheet*>(Component)->TabVisible;
  return TComponentExt::CanHandle(Component);
}

void TConrolTxtExt::AfterConstruction() {
  // Without the hook, the WM_SETTEXT that ApplyTexts sends reaches the control unprocessed, so a
  // tagged control keeps its text while its hint is still processed.
  if (Tag() == NoTranslationTag || !HasControlText()) RemoveHook();
  TextControl = true;
}

std::string TConrolTxtExt::GetText() const { return Control()->Text(); }

void TConrolTxtExt::ApplyTexts() {
  TConrolExt::ApplyTexts();
  if (!HasControlText()) return;
  const std::string text = GetText();
  TControl* control = Control();
  // The text isn't processed here: the control is sent its own current text, and the hook changes
  // it on the way in. This works only while HookActive is on, as UpdateTexts arranges.
  // CM_TEXTCHANGED then lets the control react to the new text.
  control->Perform(WM_SETTEXT, 0, TextParam(text.c_str()));
  control->Perform(CM_TEXTCHANGED, 0, 0);
}

void TConrolTxtExt::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SETTEXT && HookActive)
    ProcessTextMessage(Message);
  else
    TConrolExt::WndProc(Message);
}

// --- Memos, edits, combo boxes, list boxes ------------------------------------------------

bool TCustomMemoExt::HasControlText() const { return Control()->HasPublishedProp("Lines"); }

// An ampersand in a memo is ordinary text, so it is never taken out as an accelerator. Only a
// plain TMemo, not a descendant, is split into lines and phrases.
int TCustomMemoExt::ItemFlags(int Flags) const {
  Flags &= ~lfAccelerator;
  if (Component()->ClassType() == TMemo::StaticClass()) Flags |= lfLines | lfPhrases;
  return Flags;
}

void TCustomEditExt::AfterConstruction() {
  TConrolTxtExt::AfterConstruction();
  // Must follow the inherited call, which sets it to true. With false, UpdateTexts switches
  // HookActive off after its pass even under KeepHooks, so what is put into an edit later stays as
  // it is.
  TextControl = false;
}

void TCustomComboBoxExt::ApplyTexts() {
  TConrolTxtExt::ApplyTexts();
  ApplyItemTexts(*this, *static_cast<TCustomListControl*>(Control()), [this](std::string& s) { ProcessText(s); });
}

void TCustomComboBoxExt::WndProc(TMessage& Message) {
  // Strings added while the hook is active are processed one by one as they arrive; WM_SETTEXT is
  // left to the inherited procedure.
  if ((Message.Msg == CB_ADDSTRING || Message.Msg == CB_INSERTSTRING) && HookActive)
    ProcessTextMessage(Message);
  else
    TConrolTxtExt::WndProc(Message);
}

void TCustomListBoxExt::ApplyTexts() {
  // Goes past the WM_SETTEXT step of the combo boxes: a list box has only its hint and its items
  // processed.
  TConrolExt::ApplyTexts();
  ApplyItemTexts(*this, *static_cast<TCustomListControl*>(Control()), [this](std::string& s) { ProcessText(s); });
}

void TCustomListBoxExt::WndProc(TMessage& Message) {
  if ((Message.Msg == LB_ADDSTRING || Message.Msg == LB_INSERTSTRING) && HookActive)
    ProcessTextMessage(Message);
  else
    TConrolExt::WndProc(Message);
}

// --- The extension of a component ----------------------------------------------------------

namespace {

// One row of the table: a component class with the test and the factory of the extension that
// serves it.
struct TExtClass {
  TClass Class;
  bool (*CanHandle)(TComponent*);
  std::unique_ptr<TComponentExt> (*Create)(TComponent*);
};

template <class Ext>
std::unique_ptr<TComponentExt> CreateExt(TComponent* Component) {
  return std::make_unique<Ext>(Component);
}

template <class Ext>
TExtClass Row(TClass Class) {
  return {Class, &Ext::CanHandle, &CreateExt<Ext>};
}

// The first row whose class the component has serves it.
const std::vector<TExtClass>& ExtClasses() {
  // The order matters. TCustomMemo descends from TCustomEdit and must stand before it, and
  // TControl matches every control, so a control class listed after it would never be reached.
  static const std::vector<TExtClass> rows = {
      Row<TFieldExt>(TField::StaticClass()),
      Row<TMenuItemExt>(TMenuItem::StaticClass()),
      Row<TCustomActionExt>(TCustomAction::StaticClass()),
      Row<TCustomMemoExt>(TCustomMemo::StaticClass()),
      Row<TCustomEditExt>(TCustomEdit::StaticClass()),
      Row<TCustomComboBoxExt>(TCustomComboBox::StaticClass()),
      Row<TCustomListBoxExt>(TCustomListBox::StaticClass()),
      Row<TCustomLabelExt>(TCustomLabel::StaticClass()),
      Row<TButtonControlExt>(TButtonControl::StaticClass()),
      Row<TConrolTxtExt>(TControl::StaticClass()),
  };
  return rows;
}

std::unique_ptr<TComponentExt> CreateExtFor(TComponent* Component) {
  for (const TExtClass& row : ExtClasses()) {
    if (!Component->InheritsFrom(row.Class)) continue;
    // A refusal ends the search: the component gets no extension at all, rather than a more
    // general one from a later row.
    if (!row.CanHandle(Component)) return nullptr;
    std::unique_ptr<TComponentExt> ext = row.Create(Component);
    // Runs once the object is complete, so that the overrides of the derived class take part; a
    // constructor of the base could not reach them.
    ext->AfterConstruction();
    return ext;
  }
  return nullptr;
}

// The things a component contains, for the walk (lmContained).
std::vector<TComponent*> ContainedOf(TComponent* Component) {
  // Lists one level only; AddComponents recurses for the levels below.
  std::vector<TComponent*> contained;
  if (auto* control = dynamic_cast<TWinControl*>(Component)) {
    for (int i = 0; i < control->ControlCount(); ++i) contained.push_back(control->Controls(i));
  } else if (auto* menu = dynamic_cast<TMenu*>(Component)) {
    for (int i = 0; i < menu->Items()->Count(); ++i) contained.push_back(menu->Items()->Items(i));
  } else if (auto* item = dynamic_cast<TMenuItem*>(Component)) {
    for (int i = 0; i < item->Count(); ++i) contained.push_back(item->Items(i));
  } else if (auto* actions = dynamic_cast<TCustomActionList*>(Component)) {
    for (int i = 0; i < actions->ActionCount(); ++i) contained.push_back(actions->Actions(i));
  } else if (auto* dataSet = dynamic_cast<TDataSet*>(Component)) {
    for (TField* field : dataSet->Fields()) contained.push_back(field);
  }
  return contained;
}

}  // namespace

// --- TLangItem -----------------------------------------------------------------------

TLangItem::TLangItem(TLang* Lang, std::unique_ptr<TComponentExt> Ext)
    : TCollectionItem(Lang), FLang(Lang), FExt(std::move(Ext)) {
  Flags = FExt->ItemFlags(lfInitial);
  // The handler captures this item, which owns the extension, so the two go together.
  FExt->OnProcessText = [this](std::string& text) { ProcessText(text); };
}

TLangItem::~TLangItem() = default;

void TLangItem::ProcessText(std::string& Text) {
  if (Trim(Text).empty()) return;
  TStrList lines = Flags & lfLines ? SplitLines(Text) : TStrList{Text};
  // A single line equal to the component's name is a caption nobody has set, so it never reaches
  // OnText.
  if (lines.size() == 1 && FExt->Component() && lines[0] == FExt->Component()->Name()) return;  // "Label1"

  // Only the first phrase of the whole text may give up an accelerator. A blank phrase uses up
  // that turn too: in a text starting with a line break, an "&" on the second line is left in
  // place.
  bool first = true;
  for (std::string& line : lines) {
    // The bar is dropped either way. With lfPhrases "A | B" goes to the handler as "A" and then
    // "B"; without it, as the single phrase "A B".
    TStrList phrases = Flags & lfPhrases ? SplitPhrases(line) : TStrList{StringReplace(line, " | ", " ")};
    for (std::string& phrase : phrases) {
      ProcessPhrase(phrase, first);
      first = false;
    }
    line = Join(phrases, " ");
  }
  // In collecting mode the phrases have been through OnText by now, but the caller's text stays
  // untouched. Otherwise line breaks come out as CR LF, so a text with bare LF counts as changed
  // even if no phrase was.
  if (!FLang->CollectOnly) Text = Join(lines, "\r\n");
}

void TLangItem::ProcessPhrase(std::string& Phrase, bool First) {
  // The cast keeps the bytes of non-ASCII UTF-8 characters, negative where char is signed, from
  // passing as blanks.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) < 33; };
  auto begin = std::find_if_not(Phrase.begin(), Phrase.end(), isBlank);
  // The backward search stops at begin, so a phrase of blanks alone gives an empty text instead of
  // crossing iterators, and is left unchanged below.
  auto end = std::find_if_not(Phrase.rbegin(), std::make_reverse_iterator(begin), isBlank).base();
  TTextDfnInfo info;
  info.Leading.assign(Phrase.begin(), begin);
  info.Trailing.assign(end, Phrase.end());
  std::string text(begin, end);
  if (text.empty()) return;

  // With either flag set, a leading "//" keeps the phrase from the handler: lfEmptyComment blanks
  // it and wins when both are set, lfRawComment only strips the slashes. With neither, the phrase
  // is handled like any other.
  if (text.starts_with("//") && Flags & (lfEmptyComment | lfRawComment)) {
    text = Flags & lfEmptyComment ? "" : text.substr(2);
    info.Skip = true;
  } else if (First && Flags & lfAccelerator) {
    info.AmpPos = TakeOutAccelerator(text);
  }

  if (!info.Skip && FLang->OnText) FLang->OnText(FLang, this, text);
  // The ampersand returns to the same character position in the new text: "E&xit" replaced by
  // "Выход" gives "В&ыход". If the new text is shorter than that, it goes to the end.
  if (info.AmpPos) text.insert(CharOffset(text, info.AmpPos), "&");
  Phrase = info.Leading + text + info.Trailing;
}

// --- TLang ---------------------------------------------------------------------------

// Tells the TLang when a component with an item is freed, so that its
// extension neither touches the dead component nor keeps a hook on it.
class TLang::TFreeWatcher : public TComponent {
 public:
  explicit TFreeWatcher(TLang* Lang) : TComponent(nullptr), FLang(Lang) {}
  void Notification(TComponent* Component, TOperation Operation) override {
    TComponent::Notification(Component, Operation);
    if (Operation == TOperation::opRemove) FLang->ComponentFreed(Component);
  }

 private:
  TLang* FLang;
};

TLang::TLang() : FWatcher(std::make_unique<TFreeWatcher>(this)) {}

// Items go last first, so that hooks on one control come off in the reverse
// order they were put on.
TLang::~TLang() { Clear(); }

void TLang::ComponentFreed(TComponent* Component) {
  // Counts down because Delete shifts the later items, and doesn't stop at the first match because
  // DuplicatesAllowed lets one component have several items.
  for (int i = Count() - 1; i >= 0; --i) {
    if (Items(i)->Ext()->Component() != Component) continue;
    // Must come before Delete, whose destruction of the extension would otherwise put the old
    // window procedure back on the dying control.
    Items(i)->Ext()->Detach();
    Delete(i);
  }
}

int TLang::IndexOfComponent(const TComponent* Component) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Ext()->Component() == Component) return i;
  return -1;
}

// Returns nullptr both for a component that already has an item and for one that no extension
// serves.
TLangItem* TLang::AddComponent(TComponent* Component) {
  if (!DuplicatesAllowed && IndexOfComponent(Component) >= 0) return nullptr;
  std::unique_ptr<TComponentExt> ext = CreateExtFor(Component);
  if (!ext) return nullptr;
  // Makes the watcher hear of the component's destruction, which leads to ComponentFreed.
  FWatcher->FreeNotification(Component);
  return new TLangItem(this, std::move(ext));  // the collection owns it
}

bool TLang::IsLeftOut(TComponent* Component, const std::vector<TComponent*>& ExcludeList, int Mode) {
  bool skip = Contains(ExcludeList, Component);
  // OnSkip is asked only about components the list doesn't exclude. Whatever is left out is
  // recorded, so that ContainerLeftOut can recognise it when its contents turn up by another
  // route.
  if (!skip && OnSkip) OnSkip(Component, skip, Mode);
  if (skip) FLeftOut.push_back(Component);
  return skip;
}

bool TLang::WasLeftOut(const TComponent* Component, const std::vector<TComponent*>& ExcludeList) const {
  return Component && (Contains(ExcludeList, Component) ||
                       std::find(FLeftOut.begin(), FLeftOut.end(), Component) != FLeftOut.end());
}

// Menu items, actions and fields are usually owned by the form as well, so the walk can meet them
// without passing through their menu, list or data set. This keeps them out when that container
// was left out.
bool TLang::ContainerLeftOut(TComponent* Component, const std::vector<TComponent*>& ExcludeList) const {
  if (auto* action = dynamic_cast<TContainedAction*>(Component)) return WasLeftOut(action->ActionList(), ExcludeList);
  if (auto* item = dynamic_cast<TMenuItem*>(Component))
    return WasLeftOut(item->GetParentMenu(), ExcludeList) || WasLeftOut(item->Parent(), ExcludeList);
  // Only data fields follow their data set; a calculated or lookup field is still added when the
  // data set was left out.
  if (auto* field = dynamic_cast<TField*>(Component))
    return field->FieldKind() == fkData && WasLeftOut(field->DataSet(), ExcludeList);
  return false;
}

void TLang::AddComponents(TComponent* Component, const std::vector<TComponent*>& ExcludeList, int Mode) {
  // Leaving a component out ends the walk here, so nothing below it is visited through it.
  if (!Component || IsLeftOut(Component, ExcludeList, Mode)) return;
  // lmNotSelf concerns only the component the walk starts from; its children are added themselves.
  const int childMode = Mode & ~lmNotSelf;
  if (Mode & lmOwned)
    for (int i = 0; i < Component->ComponentCount(); ++i) AddComponents(Component->Components(i), ExcludeList, childMode);
  if (Mode & lmContained) {
    // Lets the label grow or shrink with the text it will be given.
    if (auto* label = dynamic_cast<TCustomLabel*>(Component)) label->AutoSize = true;
    for (TComponent* child : ContainedOf(Component)) AddComponents(child, ExcludeList, childMode);
  }
  // Children are added before their parent. A component reached both as owned and as contained
  // gets one item, since AddComponent turns the second away unless DuplicatesAllowed is set.
  if (!(Mode & lmNotSelf) && !ContainerLeftOut(Component, ExcludeList)) AddComponent(Component);
}

void TLang::UpdateTexts() {
  for (int i = 0; i < Count(); ++i) {
    TLangItem* item = Items(i);
    TComponentExt* ext = item->Ext();
    // Has to be on before ApplyTexts, because text controls are processed through their own hook.
    ext->HookActive = true;
    ext->ApplyTexts();
    // From here on the hook acts only under KeepHooks and only for extensions marked as text
    // controls; for the others later messages pass unchanged.
    ext->HookActive = KeepHooks && ext->TextControl;
    if (OnItemApplied) OnItemApplied(this, item);
  }
}
