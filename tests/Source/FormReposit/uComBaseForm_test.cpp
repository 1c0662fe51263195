// The common window base: translation at the first showing with its marks,
// exclusions, default texts of the QLX controls, local date formats, and
// the preconditions of the developer's phrase tool.
#include <gtest/gtest.h>

#include "ComCtrls.h"
#include "DBG.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "ReportSettings.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "Ucomlanguages.h"
#include "uComBaseForm.h"

namespace {

// A window with one control for each translation case: a translatable label, a label whose
// translation equals its source, a Latin button text, an edit that code excludes, three date
// editors and a period selector. The counters record which of the base class's hooks ran, so the
// tests can check the order of creation and showing as well as the resulting texts.
class TTestForm : public TComBaseForm {
  ZK_CLASS(TTestForm, TComBaseForm)

 public:
  explicit TTestForm(TComponent* AOwner) : TComBaseForm(AOwner) {
    SetName("fmTest");
    SetCaption("Отчет");
    lblClients = Make<TLabel>("lblClients", "Клиенты");
    lblPeriod = Make<TLabel>("lblPeriod", "Период");
    btnExcel = Make<TButton>("btnExcel", "Excel");
    edtComment = Make<TEdit>("edtComment", "Наличные");
    dtsDate = Make<TDateTimePicker>("dtsDate", "");
    dtsTime = Make<TDateTimePicker>("dtsTime", "");
    dtsBoth = Make<TDateTimePicker>("dtsBoth", "");
    // The three formats hold a date, a time and both. They are spelled differently from the local
    // formats on purpose: "d/M/yy" has to become "dd.MM.yyyy" and "HH:mm" has to become "H:mm:ss",
    // so a creation step that left them alone would be noticed.
    dtsDate->Format = "d/M/yy";
    dtsTime->Format = "HH:mm";
    dtsBoth->Format = "dd.MM.yyyy HH:mm";
    ReportSettings1 = Make<TReportSettings>("ReportSettings1", "");
    ScrollDateTime = Make<TScrollDateTime>("ScrollDateTime", "Период");
  }

  // The base constructor cannot reach this override, since C++ runs the base version during base
  // construction. A count of 1 therefore means the hook was called after the window was fully
  // constructed.
  void LoadCaptions() override {
    TComBaseForm::LoadCaptions();
    ++CaptionsLoaded;
    edtComment->SetText("Наличные расчеты");  // set by code: kept out of the pass
    ExcludeFromTranslation(edtComment);
  }
  void FormCreate(TObject* Sender) override {
    TComBaseForm::FormCreate(Sender);
    // Stays false if the captions were not loaded by the time the base handler returned, or were
    // loaded more than once.
    CreatedAfterLook = CaptionsLoaded == 1;
  }
  void AfterTranslate() override { ++Translations; }

  TLabel* lblClients;
  TLabel* lblPeriod;
  TButton* btnExcel;
  TEdit* edtComment;
  TDateTimePicker *dtsDate, *dtsTime, *dtsBoth;
  TReportSettings* ReportSettings1;
  TScrollDateTime* ScrollDateTime;
  int CaptionsLoaded = 0;
  int Translations = 0;
  bool CreatedAfterLook = false;

 private:
  // The form is both owner and parent of the new control, so the fixture frees the form alone and
  // the raw pointers kept in the members must not be deleted separately.
  template <class T>
  T* Make(const std::string& name, const std::string& text) {
    auto* control = new T(this);
    control->SetName(name);
    control->SetParent(this);
    control->SetText(text);
    return control;
  }
};

class ComBaseFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Languages.AddTranslation("Клиенты", "Clients");
    // A text whose translation equals its source gets the "!" mark. "Итоги клиентов" is
    // deliberately not added here, since the tests use it as the unknown text that gets "?".
    Languages.AddTranslation("Период", "Период");
    Languages.AddTranslation("Отчет", "Report");
    // The language module is a global pointer, here aimed at a member of the fixture. TearDown
    // puts the previous one back before that member is destroyed; otherwise later tests would use
    // a dead object.
    Previous = SetComLanguages(&Languages);
  }
  void TearDown() override {
    if (Form) Form->Free();
    SetComLanguages(Previous);
    // The installed state is global too and the phrase tool test switches it on, so it is reset
    // for the tests that follow.
    DBG::State().Installed = false;
  }
  // Kept out of SetUp so that a test can choose the user language first; the form is then created
  // under that language.
  void Make() { Form = CreateComponent<TTestForm>(nullptr); }

  TLanguagesDM Languages;
  TLanguagesDM* Previous = nullptr;
  TTestForm* Form = nullptr;
};

TEST_F(ComBaseFormTest, TheSourceLanguageTranslatesNothing) {
  Make();
  EXPECT_FALSE(Form->IsAplTranslation());
  Form->Show();
  EXPECT_EQ(Form->Caption(), "Отчет");
  EXPECT_EQ(Form->lblClients->Caption(), "Клиенты");
  EXPECT_EQ(Form->Translations, 0);
  // LoadCaptions did call ExcludeFromTranslation for this edit, yet without a translation to apply
  // the exclusion is not recorded.
  EXPECT_FALSE(Form->IsExcludedFromTranslation(Form->edtComment));  // no list at all
}

TEST_F(ComBaseFormTest, FirstShowingTranslatesAndMarks) {
  TUserLanguageGuard english(TLangId::English);
  Make();
  EXPECT_TRUE(Form->IsAplTranslation());
  EXPECT_EQ(Form->lblClients->Caption(), "Клиенты");  // nothing before showing
  Form->Show();
  EXPECT_EQ(Form->Caption(), "Report");
  EXPECT_EQ(Form->lblClients->Caption(), "Clients");
  EXPECT_EQ(Form->lblPeriod->Caption(), "!Период");      // translated to itself
  EXPECT_EQ(Form->btnExcel->Caption(), "Excel");         // Latin texts are left
  EXPECT_EQ(Form->edtComment->Text(), "Наличные расчеты");  // excluded
  EXPECT_EQ(Form->ScrollDateTime->Caption(), "Период");     // period selectors are excluded
  EXPECT_EQ(Form->Translations, 1);

  Form->Hide();
  // This text is missing from the dictionary, so a second pass would turn it into "?Итоги
  // клиентов" and raise the counter to 2.
  Form->lblClients->SetCaption("Итоги клиентов");
  Form->Show();  // a second showing does not translate again
  EXPECT_EQ(Form->lblClients->Caption(), "Итоги клиентов");
  EXPECT_EQ(Form->Translations, 1);
}

TEST_F(ComBaseFormTest, UnknownTextsAndOwnCaption) {
  TUserLanguageGuard english(TLangId::English);
  Make();
  Form->ExcludeSelfFromTranslation();
  Form->lblClients->SetCaption("Итоги клиентов");
  // Without this call the label would read "!Период", as in the test above, because its
  // translation equals its source.
  Languages.LeaveAlone("Период");
  Form->Show();
  EXPECT_EQ(Form->Caption(), "Отчет");
  EXPECT_EQ(Form->lblClients->Caption(), "?Итоги клиентов");
  EXPECT_EQ(Form->lblPeriod->Caption(), "Период");  // the module leaves it alone
  EXPECT_EQ(Form->GetAplTranslation("Excel"), "Excel");
  EXPECT_EQ(Form->GetRepTranslation("Excel"), "?Excel");  // report texts: no preconditions
  EXPECT_EQ(Form->GetRepTranslation("Отчет"), "Report");
}

// Closing a window rules out a translation at a later showing. The handler is called directly on a
// window never shown before, so the first-showing pass is still due when Show runs; the label
// nevertheless keeps "Клиенты" although "Clients" is in the dictionary.
TEST_F(ComBaseFormTest, AClosedWindowIsNotTranslatedWhenShownLater) {
  TUserLanguageGuard english(TLangId::English);
  Make();
  Form->Show();
  Form->Hide();
  Form->Free();
  Form = CreateComponent<TTestForm>(nullptr);
  Form->Show();
  Form->Close();
  EXPECT_TRUE(Form->Closing);
  Form->Free();
  Form = CreateComponent<TTestForm>(nullptr);
  TCloseAction action = caHide;
  Form->FormClose(Form, action);
  Form->Show();
  EXPECT_EQ(Form->lblClients->Caption(), "Клиенты");
  EXPECT_EQ(Form->Translations, 0);
}

TEST_F(ComBaseFormTest, CreationAppliesTheLookThenPreparesTheControls) {
  Make();
  EXPECT_EQ(Form->CaptionsLoaded, 1);
  EXPECT_TRUE(Form->CreatedAfterLook);
  ASSERT_NE(Form->Phrases(), nullptr);
  // The pointers are compared, not the texts: both controls share the form's one source reference,
  // so a default text changed there reaches them both.
  EXPECT_EQ(Form->ReportSettings1->SourceReference, Form->QLXSourcesReference);
  EXPECT_EQ(Form->ScrollDateTime->SourceReference, Form->QLXSourcesReference);
  TQLXDefSources* sources = Form->QLXSourcesReference->DefSources();
  ASSERT_NE(sources, nullptr);
  EXPECT_EQ(sources->Text(98), "16711680");
  EXPECT_EQ(sources->Text(108), LoadResString("rstrAutoPrint"));
  EXPECT_EQ(sources->Text(145), LoadResString("rstrQuarter"));
  EXPECT_FALSE(sources->HasText(120));
  // Ctrl+Shift+F12 as a VCL shortcut number: 16384 for Ctrl, 8192 for Shift and 123 for F12 make
  // 24699. The phrase tool test presses the same keys.
  EXPECT_EQ(Form->acDBGExist->ShortCut(), 24699);
  EXPECT_EQ(Form->Font.Height, -11);
}

TEST_F(ComBaseFormTest, DateEditorsTakeTheLocalFormats) {
  Make();
  EXPECT_EQ(Form->dtsDate->Format, "dd.MM.yyyy");
  EXPECT_EQ(Form->dtsTime->Format, "H:mm:ss");
  EXPECT_EQ(Form->dtsBoth->Format, "dd.MM.yyyy H:mm:ss");
  EXPECT_EQ(Form->ScrollDateTime->BeginPicker->Format, "dd.MM.yyyy");  // an empty format: the date
}

TEST_F(ComBaseFormTest, DefaultTextsAreTranslatedForEnglish) {
  TUserLanguageGuard english(TLangId::English);
  Make();
  // The default texts are already in English before the first showing. After it they must still
  // read "Search" with no "?" or "!" in front, so the window's own pass does not mark them.
  EXPECT_EQ(Form->QLXSourcesReference->DefSources()->Text(136), TranslateAplText(rstrSearch));
  Form->Show();
  EXPECT_EQ(Form->ReportSettings1->SourceReference->Text(136, ""), "Search");
}

TEST_F(ComBaseFormTest, PhraseToolNeedsTheDebugLibraryAndTheRussianVersion) {
  TScriptedMessageBoxes boxes;
  Make();
  Form->Show();
  Form->PressKey(VK_F12, ssCtrl | ssShift);  // no DBG.dll: nothing happens
  EXPECT_TRUE(boxes.Shown.empty());

  DBG::State().Installed = true;
  // The language changes after the window was created and shown, so the tool has to check it at
  // the key press. The library check comes first and announces success; the Russian version check
  // then stops the tool with the second box.
  TUserLanguageGuard english(TLangId::English);
  Form->PressKey(VK_F12, ssCtrl | ssShift);
  ASSERT_EQ(boxes.Shown.size(), 2u);
  EXPECT_NE(boxes.Shown[0].Text.find("DBG.dll\" загружена"), std::string::npos);
  EXPECT_EQ(boxes.Shown[1].Text, "Запустите русскую версию!");

  SetComLanguages(nullptr);
  EXPECT_THROW(Form->acDBGExistExecute(Form), Exception);
}

}  // namespace
