/*
 * Runs a translation pass over a small window and checks which texts it reads, how it cuts them
 * into phrases and what it writes back. AddComponents walks the window and makes an item for each
 * component that has texts; UpdateTexts then sends the phrases of those items through OnText. With
 * KeepHooks set, the items stay attached to their controls and translate later changes too. The
 * order matters throughout: texts, tags, exclusions and options are set before the pass, and the
 * fixture's Asked list shows exactly what reached the handler.
 */
#include "Lang/uLangComp.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DB.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// A window with its controls, and a pass whose handler translates from a
// small dictionary and records every phrase it was given.
class LangPass : public ::testing::Test {
 protected:
  LangPass() {
    Lang.OnText = [this](TLang*, TLangItem*, std::string& text) {
      // Recorded before the lookup, so phrases missing from the dictionary show up as well. A miss
      // leaves the text as it came, which is how "Excel" passes through unchanged.
      Asked.push_back(text);
      auto it = Dictionary.find(text);
      if (it != Dictionary.end()) text = it->second;
    };
  }

  template <class T>
  T* Make(const std::string& name, TWinControl* parent = nullptr) {
    // The form owns what is made here, so tests never free it unless freeing is what they test.
    // Fields, actions and menu items are not controls and get no parent; a pass reaches them
    // through ownership alone.
    T* component = new T(&Form);
    component->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) component->SetParent(parent ? parent : &Form);
    return component;
  }

  // Translates the window's owned components, as the window base does.
  void Translate(int mode = lmOwned | lmNotSelf) {
    // The first call only collects items, the second translates them, so OnSkip and Exclude act in
    // the first and OnText in the second.
    Lang.AddComponents(&Form, Exclude, mode);
    Lang.UpdateTexts();
  }

  // "Клиент Группа" has its own entry, worded differently from its two halves, so a result tells
  // whether a caption was looked up whole or in parts.
  std::map<std::string, std::string> Dictionary{
      {"Отчет", "Report"},       {"Клиент", "Client"},   {"Группа", "Group"},
      {"Клиент Группа", "Client group"}, {"Выход", "Exit"}, {"Выход из программы", "Leave the program"},
      {"Сумма", "Amount"},       {"Файл", "File"},       {"Открыть", "Open"},
      {"Все", "All"},            {"Отмеченные", "Selected"}, {"Период", "Period"},
      {"Строка", "Line"},        {"Параметры", "Parameters"}};
  std::vector<std::string> Asked;
  TWinControl Form{nullptr};
  std::vector<TComponent*> Exclude;
  // Declared after Form and therefore destroyed before it, so the pass lets go of its hooks while
  // the controls still exist.
  TLang Lang;
};

TEST_F(LangPass, LabelPhrasesAreTranslatedApartButAButtonCaptionAsOne) {
  auto* label = Make<TLabel>("lblWho");
  label->SetCaption("Клиент | Группа");
  auto* button = Make<TButton>("btnWho");
  button->SetCaption("Клиент | Группа");
  Translate();
  EXPECT_EQ(label->Caption(), "Client Group");
  EXPECT_EQ(button->Caption(), "Client group");
  // The label asks twice, once for each side of the bar. The button asks once, with the bar and
  // the spare space taken out, and so gets the entry with the small "g".
  EXPECT_EQ(Asked, (std::vector<std::string>{"Клиент", "Группа", "Клиент Группа"}));
}

TEST_F(LangPass, ACommentPhraseShowsItsWordUntranslated) {
  auto* label = Make<TLabel>("lblNote");
  label->SetCaption("//Отчет");
  Translate();
  // The leading slashes are cut off and the rest is shown without the handler being asked,
  // although the dictionary knows the word.
  EXPECT_EQ(label->Caption(), "Отчет");
  EXPECT_TRUE(Asked.empty());
}

TEST_F(LangPass, TheAcceleratorStaysOnItsPosition) {
  auto* exitButton = Make<TButton>("btnExit");
  exitButton->SetCaption("&Выход");
  auto* openButton = Make<TButton>("btnOpen");
  // Two letters stand before the mark, and two stand before it in "Op&en". The phrase is looked up
  // without the mark, which is put back at the same character position afterwards.
  openButton->SetCaption("От&крыть");
  auto* late = Make<TButton>("btnLate");
  late->SetCaption("Выход из прог&раммы");  // beyond the first 10 characters: kept in the phrase
  auto* edit = Make<TEdit>("edtFile");
  edit->SetText("&Файл");  // edits know no accelerators
  Translate();
  EXPECT_EQ(exitButton->Caption(), "&Exit");
  EXPECT_EQ(openButton->Caption(), "Op&en");
  // The dictionary does have this phrase without the mark, but with the "&" left inside it the
  // lookup misses and the caption stays.
  EXPECT_EQ(late->Caption(), "Выход из прог&раммы");
  EXPECT_EQ(edit->Text(), "&Файл");
  EXPECT_EQ(Asked, (std::vector<std::string>{"Выход", "Открыть", "Выход из прог&раммы", "&Файл"}));
}

TEST_F(LangPass, WhiteSpaceAroundAPhraseIsKept) {
  auto* label = Make<TLabel>("lblPeriod");
  label->SetCaption("  Период\t | Отчет ");
  Translate();
  // The bar goes together with one of the spaces beside it; the leading spaces, the tab and the
  // trailing space all survive.
  EXPECT_EQ(label->Caption(), "  Period\t Report ");
}

TEST_F(LangPass, ACaptionEqualToTheComponentNameAndBlankTextsAreLeftAlone) {
  auto* label = Make<TLabel>("Label1");
  // A caption equal to the component's name is taken as one that was never set, so the handler is
  // not even asked.
  label->SetCaption("Label1");
  auto* blank = Make<TLabel>("lblBlank");
  blank->SetCaption("   ");
  Translate();
  EXPECT_EQ(label->Caption(), "Label1");
  EXPECT_EQ(blank->Caption(), "   ");
  EXPECT_TRUE(Asked.empty());
}

TEST_F(LangPass, HintsAreTranslatedToo) {
  auto* button = Make<TButton>("btnRun");
  button->SetCaption("Отчет");
  button->SetHint("Параметры");
  Translate();
  EXPECT_EQ(button->Caption(), "Report");
  EXPECT_EQ(button->Hint(), "Parameters");
}

TEST_F(LangPass, AMenuItemTaggedMaxIntKeepsItsCaptionButNotItsHint) {
  auto* menu = Make<TMainMenu>("MainMenu1");
  auto* file = Make<TMenuItem>("miFile");
  file->SetCaption("&Файл");
  menu->Items()->Add(file);
  auto* fixed = Make<TMenuItem>("miFixed");
  fixed->SetCaption("Отчет");
  fixed->SetHint("Открыть");
  // INT_MAX in Tag shields the caption alone. The parent item carries no such tag and is
  // translated with its accelerator kept.
  fixed->Tag = INT_MAX;
  file->Add(fixed);
  Translate();
  EXPECT_EQ(file->Caption(), "&File");
  EXPECT_EQ(fixed->Caption(), "Отчет");
  EXPECT_EQ(fixed->Hint(), "Open");
}

TEST_F(LangPass, ComboItemsAreTranslatedInPlaceAndTheSelectionKept) {
  auto* combo = Make<TComboBox>("cbSelection");
  combo->AddItem("Все");
  combo->AddItem("Отмеченные");
  combo->AddItem("Excel");
  combo->SetItemIndex(1);
  // Text and selection are made to disagree on purpose: item 1 is selected while the text is that
  // of item 0. Rewriting the items must restore the index without overwriting the text.
  combo->SetText("Все");
  Translate();
  EXPECT_EQ(combo->Items().CommaText(), "All,Selected,Excel");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "All");
  // The edit text is asked for first and then each item, so "Все" appears twice.
  EXPECT_EQ(Asked, (std::vector<std::string>{"Все", "Все", "Отмеченные", "Excel"}));
}

TEST_F(LangPass, AComboFilledWhileTheHookIsActiveGetsTranslatedItems) {
  auto* combo = Make<TComboBox>("cbPeriod");
  auto* list = Make<TListBox>("lbReports");
  // Has to be set before the pass, which otherwise lets go of the controls once their texts are
  // done. Both lists are still empty at that point, so what they show later can come only from the
  // hooks.
  Lang.KeepHooks = true;
  Translate();
  combo->AddItem("Период");
  combo->InsertItem(0, "Отчет");
  combo->SetText("Отчет");
  list->AddItem("Отчет");  // list boxes are no text controls: their hook goes quiet
  EXPECT_EQ(combo->Items().CommaText(), "Report,Period");
  EXPECT_EQ(combo->Text(), "Report");
  EXPECT_EQ(list->Items().CommaText(), "Отчет");
}

TEST_F(LangPass, WithoutKeepHooksLaterTextsStayAsTheyAre) {
  auto* combo = Make<TComboBox>("cbPeriod");
  auto* label = Make<TLabel>("lblTitle");
  Translate();
  combo->AddItem("Период");
  label->SetCaption("Отчет");
  EXPECT_EQ(combo->Items()[0], "Период");
  EXPECT_EQ(label->Caption(), "Отчет");
}

TEST_F(LangPass, ListBoxItemsAndTheirHint) {
  auto* list = Make<TListBox>("lbReports");
  list->AddItem("Отчет");
  list->AddItem("Сумма");
  list->SetHint("Параметры");
  Translate();
  EXPECT_EQ(list->Items().CommaText(), "Report,Amount");
  EXPECT_EQ(list->Hint(), "Parameters");
}

TEST_F(LangPass, MemoLinesAreTranslatedOneByOne) {
  auto* memo = Make<TMemo>("mmNote");
  memo->Lines().Add("Отчет | Сумма");
  memo->Lines().Add("  Строка");
  memo->Lines().Add("//Клиент");
  Translate();
  // Each line is treated like a label: split at the bar, its leading blanks kept, and the comment
  // mark cut off without a lookup. The number of lines stays the same.
  EXPECT_EQ(memo->Text(), "Report Amount\r\n  Line\r\nКлиент");
  EXPECT_EQ(memo->Lines().Count(), 3);
  EXPECT_EQ(memo->Lines()[1], "  Line");
}

TEST_F(LangPass, FieldLabelsAndActionsAreTranslated) {
  auto* field = Make<TField>("fldSum");
  field->SetFieldName("SUMMA");
  field->SetDisplayLabel("Сумма");
  auto* actions = Make<TActionList>("ActionList1");
  auto* action = Make<TAction>("actRun");
  action->SetActionList(actions);
  action->SetCaption("Отчет");
  action->SetHint("Открыть");
  Translate();
  EXPECT_EQ(field->DisplayLabel(), "Amount");
  EXPECT_EQ(action->Caption(), "Report");
  EXPECT_EQ(action->Hint(), "Open");
}

TEST_F(LangPass, CollectOnlyPassesTextsButWritesNothingBack) {
  auto* label = Make<TLabel>("lblWho");
  label->SetCaption("Клиент | Группа");
  auto* combo = Make<TComboBox>("cbAll");
  combo->AddItem("Все");
  Lang.CollectOnly = true;
  Translate();
  EXPECT_EQ(label->Caption(), "Клиент | Группа");
  EXPECT_EQ(combo->Items()[0], "Все");
  // The handler is asked as usual and even changes the phrase it is given, but the result is
  // dropped. This yields the list of texts to translate without touching the window.
  EXPECT_EQ(Asked, (std::vector<std::string>{"Клиент", "Группа", "Все"}));
}

TEST_F(LangPass, TheItemHandlerFollowsEachItem) {
  Make<TLabel>("lblA")->SetCaption("Отчет");
  Make<TButton>("btnB")->SetCaption("Выход");
  std::vector<std::string> applied;
  Lang.OnItemApplied = [&](TLang*, TLangItem* item) { applied.push_back(item->Ext()->Component()->Name()); };
  Translate();
  // Items are applied in the order in which their components were added to the form.
  EXPECT_EQ(applied, (std::vector<std::string>{"lblA", "btnB"}));
}

// --- The walk ------------------------------------------------------------------------

TEST_F(LangPass, ExcludedAndSkippedComponentsAreLeftOutWithWhatTheyContain) {
  auto* panel = Make<TWinControl>("pnlTop");
  auto* inPanel = Make<TLabel>("lblInPanel", panel);
  inPanel->SetCaption("Отчет");
  auto* skipped = Make<TButton>("btnSkipped");
  skipped->SetCaption("Выход");
  auto* kept = Make<TButton>("btnKept");
  kept->SetCaption("Выход");
  Exclude = {panel};
  // The handler sets the flag for each component it is asked about, so only the button is skipped.
  Lang.OnSkip = [&](TComponent* c, bool& skip, int) { skip = c == skipped; };

  Translate(lmContained);  // through the controls of the window: the panel's label is not reached
  EXPECT_EQ(inPanel->Caption(), "Отчет");
  EXPECT_EQ(skipped->Caption(), "Выход");
  EXPECT_EQ(kept->Caption(), "Exit");
  EXPECT_EQ(Lang.IndexOfComponent(&Form), -1);  // the window itself publishes no text here
}

TEST_F(LangPass, ActionsAndMenuItemsFollowTheirLeftOutContainer) {
  auto* actions = Make<TActionList>("alMain");
  auto* action = Make<TAction>("actRun");
  action->SetActionList(actions);
  action->SetCaption("Отчет");
  auto* menu = Make<TPopupMenu>("pmMain");
  auto* item = Make<TMenuItem>("miRun");
  item->SetCaption("Отчет");
  menu->Items()->Add(item);
  // This action belongs to no list, so leaving out the containers does not affect it. It shows
  // that the other two are dropped because of their container and not because of their class.
  auto* free = Make<TAction>("actFree");
  free->SetCaption("Отчет");
  Exclude = {actions, menu};
  Translate();  // owned components: the action and the item are reached, but their containers are out
  EXPECT_EQ(action->Caption(), "Отчет");
  EXPECT_EQ(item->Caption(), "Отчет");
  EXPECT_EQ(free->Caption(), "Report");
}

TEST_F(LangPass, TheContainedWalkSizesLabelsAndNotSelfLeavesTheRootOut) {
  auto* label = Make<TLabel>("lblA");
  label->SetCaption("Отчет");
  Lang.AddComponents(label, Exclude, lmContained | lmNotSelf);
  // The walk turns AutoSize on so that a label can fit its new text, and does so even though
  // lmNotSelf keeps the label from getting an item.
  EXPECT_TRUE(label->AutoSize);
  EXPECT_EQ(Lang.Count(), 0);
  Lang.AddComponents(label, Exclude, lmContained);
  EXPECT_EQ(Lang.Count(), 1);
}

TEST_F(LangPass, AComponentGetsOneItemUnlessDuplicatesAreAllowed) {
  auto* label = Make<TLabel>("lblA");
  label->SetCaption("Отчет");
  EXPECT_NE(Lang.AddComponent(label), nullptr);
  // A repeated add gives null, not the existing item, so callers can't use the result to find it;
  // IndexOfComponent does that and gives the first of several.
  EXPECT_EQ(Lang.AddComponent(label), nullptr);
  Lang.DuplicatesAllowed = true;
  EXPECT_NE(Lang.AddComponent(label), nullptr);
  EXPECT_EQ(Lang.Count(), 2);
  EXPECT_EQ(Lang.IndexOfComponent(label), 0);
}

TEST_F(LangPass, ComponentsWithoutTextsGetNoItem) {
  auto* hiddenTab = Make<TTabSheet>("tsHidden");
  // A tab that is not shown has no caption worth translating, and its caption is set here to prove
  // that visibility decides.
  hiddenTab->TabVisible = false;
  hiddenTab->SetCaption("Отчет");
  auto* tab = Make<TTabSheet>("tsShown");
  tab->SetCaption("Отчет");
  auto* plain = Make<TWinControl>("pnlPlain");
  EXPECT_EQ(Lang.AddComponent(hiddenTab), nullptr);
  EXPECT_EQ(Lang.AddComponent(plain), nullptr);
  EXPECT_EQ(Lang.AddComponent(new TComponent(&Form)), nullptr);
  EXPECT_NE(Lang.AddComponent(tab), nullptr);
}

TEST_F(LangPass, ItemFlagsFollowTheExtension) {
  struct Case {
    TComponent* Component;
    int Flags;
  };
  TCustomMemo* customMemo = new TCustomMemo(&Form);  // not the exact memo class: no lines flags
  const Case cases[] = {
      {Make<TLabel>("lbl"), lfInitial | lfPhrases},
      {Make<TButton>("btn"), lfInitial},
      {Make<TEdit>("edt"), lfInitial & ~lfAccelerator},
      {Make<TComboBox>("cb"), lfInitial & ~lfAccelerator},
      {Make<TMemo>("mm"), (lfInitial & ~lfAccelerator) | lfLines | lfPhrases},
      {customMemo, lfInitial & ~lfAccelerator},
      {Make<TMenuItem>("mi"), lfInitial},
  };
  Lang.DuplicatesAllowed = true;
  for (const Case& c : cases) {
    // The line is added to the plain TCustomMemo as well, so its refusal below is due to the class
    // and not to an empty text.
    if (auto* memo = dynamic_cast<TCustomMemo*>(c.Component)) memo->Lines().Add("x");
    TLangItem* item = Lang.AddComponent(c.Component);
    if (c.Component == customMemo) {
      EXPECT_EQ(item, nullptr);  // TCustomMemo publishes no Lines
      continue;
    }
    ASSERT_NE(item, nullptr) << c.Component->Name();
    // Labels and memos are split into phrases, buttons and menu items are not; edits, combos and
    // memos lose the accelerator flag because "&" is ordinary text there.
    EXPECT_EQ(item->Flags, c.Flags) << c.Component->Name();
  }
}

// --- Hooks ---------------------------------------------------------------------------

TEST_F(LangPass, FreeingThePassGivesTheControlItsOwnProcedureBack) {
  auto* label = Make<TLabel>("lblA");
  {
    TLang lang;
    lang.KeepHooks = true;
    lang.OnText = [](TLang*, TLangItem*, std::string& text) { text = "[" + text + "]"; };
    lang.AddComponent(label);
    lang.UpdateTexts();
    // Set after UpdateTexts, so the brackets come from the hook and not from the pass. Once the
    // inner scope ends, the same assignment has to stay plain.
    label->SetCaption("Отчет");
    EXPECT_EQ(label->Caption(), "[Отчет]");
  }
  label->SetCaption("Отчет");
  EXPECT_EQ(label->Caption(), "Отчет");
}

TEST_F(LangPass, AControlFreedBeforeThePassLosesItsItem) {
  auto* label = Make<TLabel>("lblA");
  auto* panel = Make<TWinControl>("pnl");
  auto* inPanel = Make<TButton>("btnIn", panel);
  Lang.KeepHooks = true;
  Lang.AddComponent(label);
  Lang.AddComponent(inPanel);
  ASSERT_EQ(Lang.Count(), 2);
  delete label;
  delete panel;  // frees its button too
  EXPECT_EQ(Lang.Count(), 0);
  // Must find nothing left to visit: an item that outlived its control would make this call use
  // freed memory.
  Lang.UpdateTexts();
}

TEST_F(LangPass, AControlTaggedMaxIntGetsNoHook) {
  auto* label = Make<TLabel>("lblA");
  // Set before the component is added. KeepHooks is on, so the tag alone is what keeps the later
  // caption untranslated.
  label->Tag = INT_MAX;
  Lang.KeepHooks = true;
  Lang.AddComponent(label);
  Lang.UpdateTexts();
  label->SetCaption("Отчет");
  EXPECT_EQ(label->Caption(), "Отчет");
}

TEST(ConrolExt, IsMadeForControlsOnly) {
  TComponent owner(nullptr);
  auto* field = new TField(&owner);
  field->SetName("fldSum");
  try {
    TConrolExt ext(field);
    FAIL();
  } catch (const EAssertionFailed& e) {
    // Just the start of the message is compared, up to the opening bracket; what follows it is
    // left open, and the full text is printed on failure.
    EXPECT_TRUE(StartsText("TConrolExt.Create: fldSum(TField) not is TControl (", e.Message())) << e.Message();
  }
}

}  // namespace
