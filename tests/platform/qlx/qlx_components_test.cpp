// QLXComponents stand-ins: the report settings panel, the period selector,
// the edit panel, the number edits, the quick search and the shared texts.
#include <gtest/gtest.h>

#include "CurrEdit.h"
#include "DBClient.h"
#include "DateTime.h"
#include "EditPanel.h"
#include "Forms.h"
#include "MessageBoxService.h"
#include "QSearch.h"
#include "QLXSources.h"
#include "ReportSettings.h"
#include "ScrollDateTime.h"
#include "SysUtils.h"

namespace {

// Drives each component as a child of one form: a test creates it with Form as owner, sets it up
// through setters, events or SetOperatorValue, the text route an operator's script would use, and
// then checks the state it ends in. Event handlers either append to Log or bump a local counter,
// so the tests pin down when an event fires as well as what changes. gtest builds a fresh fixture
// object per test, so neither Form nor Log carries over.
class QLXTest : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone, while handlers still hold references to them.
  // A component must therefore not fire its events while the form is destroying it.
  void TearDown() override { Form->Free(); }
  TForm* Form = CreateComponent<TForm>(nullptr);
  std::vector<std::string> Log;
};

TEST_F(QLXTest, ReportSettingsModesFollowTheOfferedList) {
  auto* panel = new TReportSettings(Form);
  panel->SetName("ReportSettings1");
  panel->OnChangeMode = [this](TObject* sender) {
    Log.push_back("mode " + std::to_string(static_cast<TReportSettings*>(sender)->RepMode()));
  };
  EXPECT_EQ(panel->RepMode(), rmShow);
  // The refused call fires no event either: the first entry in Log is the later, accepted change
  // to "mode 2".
  EXPECT_THROW(panel->SetRepMode(rmEMail), Exception);  // not offered yet
  panel->SetModeList(panel->ModeList() | rmsEMail);      // e-mail right granted
  panel->SetRepMode(rmEMail);
  EXPECT_TRUE(panel->ByEmailMode());
  // Removing the chosen mode from the list makes the panel fall back to one that is still offered
  // and report it as a change: e-mail to show here, then show to save on the next call.
  panel->SetModeList(rmsShow | rmsSave);  // taken away while chosen
  EXPECT_EQ(panel->RepMode(), rmShow);
  panel->SetModeList(rmsSave);
  EXPECT_EQ(Log, (std::vector<std::string>{"mode 2", "mode 0", "mode 1"}));
  // An empty list is refused, since it would leave no mode to fall back to.
  EXPECT_THROW(panel->SetModeList(0), Exception);
}

TEST_F(QLXTest, ReportSettingsAddressesAndFolders) {
  auto* panel = new TReportSettings(Form);
  panel->SetFldrSendRep("/srv/send");
  EXPECT_EQ(panel->CurrentEmail(), "");
  // With no address chosen the path is the send folder itself, closed with a slash.
  EXPECT_EQ(panel->FldrEmailAddr(), "/srv/send/");
  panel->EmailList.SetDelimitedText("a@zk.ru,b@zk.ru");
  // An index past the end is clamped to the last entry: 5 becomes 1 in a list of two.
  panel->SetEmailIndex(5);
  EXPECT_EQ(panel->EmailIndex(), 1);
  EXPECT_EQ(panel->FldrEmailAddr(), "/srv/send/b@zk.ru/");
  panel->EmailList.Delete(1);  // the chosen address goes
  EXPECT_EQ(panel->CurrentEmail(), "a@zk.ru");
  panel->EmailList.Clear();
  EXPECT_EQ(panel->EmailIndex(), -1);

  int currentChanges = 0;
  panel->OnCurrentRecChange = [&currentChanges](TObject*) { ++currentChanges; };
  // E-mail has to be offered before the text below may choose it.
  panel->SetModeList(rmsShow | rmsSave | rmsEMail);
  panel->SetOperatorValue("mode=email; folder=/srv/save; address=c:d@zk.ru; current=yes; copies=2; unique=no");
  EXPECT_EQ(panel->RepMode(), rmEMail);
  EXPECT_EQ(panel->FldrSavingRep(), "/srv/save");
  EXPECT_TRUE(panel->UseCurrentAddress);
  EXPECT_EQ(panel->FldrEmailAddr(), "/srv/send/c_d@zk.ru/");
  EXPECT_TRUE(panel->UseCurrentRecord());
  EXPECT_EQ(currentChanges, 1);
  EXPECT_EQ(panel->Copies, 2);
  EXPECT_FALSE(panel->IsNewFileName);
  // An unknown key and a count that is not a number both raise.
  EXPECT_THROW(panel->SetOperatorValue("colour=red"), Exception);
  EXPECT_THROW(panel->SetOperatorValue("copies=two"), Exception);
  EXPECT_FALSE(panel->PrintersExists());
}

TEST_F(QLXTest, PeriodSelectorScrollsByItsKind) {
  auto* period = new TScrollDateTime(Form);
  period->SetName("ScrollDateTime");
  int changes = 0;
  period->OnChange = [&changes](TObject*) { ++changes; };
  const TDateTime endTime = EncodeTime(23, 59, 59, 0);
  period->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31) + endTime);
  // Setting the period from code is silent; scrolling and operator text fire OnChange.
  EXPECT_EQ(changes, 0);
  struct Case {
    TPeriodKind Kind;
    int Step;
    TDateTime Begin, End;
  };
  // The rows build on each other: every step starts from the period the previous row left. The
  // quarter step, for example, takes 1 to 31 March 2024 back three months to December 2023.
  const Case cases[] = {
      {pkMonth, 1, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29) + endTime},  // the last day stays last
      {pkMonth, 1, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31) + endTime},
      {pkQuarter, -1, EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31) + endTime},
      {pkYear, 1, EncodeDate(2024, 12, 1), EncodeDate(2024, 12, 31) + endTime},
      {pkDay, -1, EncodeDate(2024, 11, 30), EncodeDate(2024, 12, 30) + endTime},
  };
  for (const Case& c : cases) {
    period->Kind = c.Kind;
    period->Scroll(c.Step);
    // Comparing the texts keeps tiny differences in the doubles from failing the test.
    EXPECT_EQ(DateTimeToStr(period->BeginDate()), DateTimeToStr(c.Begin));
    EXPECT_EQ(DateTimeToStr(period->EndDate()), DateTimeToStr(c.End));
  }
  EXPECT_EQ(changes, 5);
  // The operator's end given as a day alone takes in that whole day.
  period->SetOperatorValue(DateToStr(EncodeDate(2024, 3, 1)) + ";" + DateToStr(EncodeDate(2024, 3, 5)));
  EXPECT_EQ(period->BeginDate(), EncodeDate(2024, 3, 1));
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", period->EndDate()), "05.03.2024 23:59:59.999");
  // Both ends change but OnChange fires once.
  EXPECT_EQ(changes, 6);
  // An end that carries its own time is kept as given and not stretched to the end of the day.
  period->SetOperatorValue("01.03.2024 08:00:00;05.03.2024 12:30:00");
  EXPECT_EQ(period->EndDate(), EncodeDate(2024, 3, 5) + EncodeTime(12, 30, 0, 0));
  for (const char* bad : {"март", "01.03.2024", "01.03.2024;5 марта"})
    EXPECT_THROW(period->SetOperatorValue(bad), Exception) << bad;
  // Five scrolls and two accepted texts make 7, so the refused texts fired nothing.
  EXPECT_EQ(changes, 7);
  period->SetFormat(GetLocaleDateFormat());
  EXPECT_EQ(period->EndPicker->Format, "dd.MM.yyyy");
}

TEST_F(QLXTest, LocaleFormatsInPickerNotation) {
  // In picker notation MM is the month and mm the minutes, while FormatDateTime above takes mm for
  // the month and nn for the minutes.
  EXPECT_EQ(GetLocaleDateFormat(), "dd.MM.yyyy");
  EXPECT_EQ(GetLocaleTimeFormat(), "H:mm:ss");
  EXPECT_EQ(GetLocaleDateTimeFormat(), "dd.MM.yyyy H:mm:ss");
}

TEST_F(QLXTest, EditPanelButtons) {
  auto* panel = new TEditPanel(Form);
  panel->Edit->SetText("1,2,3");
  int picks = 0;
  panel->OnClick = [&picks](TObject*) { ++picks; };
  panel->SetOperatorValue("click");
  EXPECT_EQ(picks, 1);
  bool handle = true;
  // The flag the handler leaves behind decides: true keeps the text, false lets the panel clear
  // it.
  panel->OnDeleteClick = [&handle](TObject*, bool& handled) { handled = handle; };
  panel->ClickDelete();
  EXPECT_EQ(panel->Edit->Text(), "1,2,3");  // the handler took it
  handle = false;
  panel->SetOperatorValue("delete");
  EXPECT_EQ(panel->Edit->Text(), "");
  panel->CanDelete = false;
  EXPECT_THROW(panel->SetOperatorValue("delete"), Exception);
  EXPECT_TRUE(panel->Edit->ReadOnly);
}

TEST_F(QLXTest, NumberEdits) {
  auto* edit = new TRxCalcEdit(Form);
  EXPECT_EQ(edit->Text(), "0.00");
  // The comma is read as the decimal separator, and the stored value is rounded to two places
  // along with the text.
  edit->SetOperatorValue("12,345");
  EXPECT_EQ(edit->Text(), "12.35");
  EXPECT_DOUBLE_EQ(edit->Value(), 12.35);
  edit->MinValue = 0;
  edit->MaxValue = 10;
  edit->SetValue(-3);
  EXPECT_EQ(edit->Value(), 0);
  EXPECT_THROW(edit->SetOperatorValue("abc"), Exception);
  edit->DecimalPlaces = 0;
  edit->SetAsInteger(7);
  EXPECT_EQ(edit->Text(), "7");
  // Text set directly that is no number reads as 0, whereas SetOperatorValue raises on it.
  edit->SetText("x");
  EXPECT_EQ(edit->Value(), 0);
}

TEST_F(QLXTest, QuickSearchFindsByTheBeginningOfTheText) {
  TScriptedMessageBoxes boxes;
  auto* clients = new TClientDataSet(Form);
  clients->FieldDefs().Add("NAME", ftString, 40);
  clients->CreateDataSet();
  for (const char* name : {"Альфа", "Бета", "Берёза"}) clients->AppendRecord({name});
  auto* search = new TFrmQSearch(Form);
  search->SetDataSet(clients);
  EXPECT_FALSE(search->Search("бе"));
  ASSERT_EQ(boxes.Shown.size(), 1u);  // no search field yet
  search->FieldName = "NAME";
  // Entering text in the edit runs the search, which ignores case and passes over "Бета" because
  // its third letter differs.
  search->edtSearch->SetOperatorValue("бер");
  EXPECT_EQ(clients->FieldByName("NAME")->AsString(), "Берёза");
  EXPECT_FALSE(search->Search("Гамма"));
  // The search must drop its pointer when the data set dies. The search after that fails quietly
  // or with a message, but the two last failures together add just one box.
  delete clients;
  EXPECT_EQ(search->DataSet(), nullptr);
  EXPECT_FALSE(search->Search("А"));
  EXPECT_EQ(boxes.Shown.size(), 2u);
}

TEST_F(QLXTest, SourcesReferenceGivesDefaultTexts) {
  auto* sources = new TQLXDefSources(Form);
  auto* reference = new TQLXSourcesReference(Form);
  reference->SetDefSources(sources);
  sources->SetText(98, "16711680");
  EXPECT_EQ(reference->Text(98, "x"), "16711680");
  // A number without a stored text gives back the caller's default.
  EXPECT_EQ(reference->Text(99, "x"), "x");
  delete sources;
  EXPECT_EQ(reference->DefSources(), nullptr);
}

}  // namespace
