// The standard, extended and common controls: the state each keeps and the
// events the operator's actions raise, as opposed to state set by code.
#include <gtest/gtest.h>

#include "Buttons.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Mask.h"
#include "Menus.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// Fixture for the control tests. gtest builds a new one for each test, so a form and its controls
// are not shared between tests. The form is both owner and default parent of what Make creates,
// and TearDown takes the whole tree down.
class ControlsTest : public ::testing::Test {
 protected:
  // Ownership and parenthood are separate here: the form owns every control made, even one placed
  // on a panel or tool bar through parent. A test therefore deletes a control only when the
  // deletion itself is being checked.
  template <class T>
  T* Make(const std::string& name, TWinControl* parent = nullptr) {
    auto* control = new T(Form);
    control->SetName(name);
    control->SetParent(parent ? parent : Form);
    return control;
  }
  // The handler holds a reference, not a copy, so the counter has to be alive whenever the event
  // is raised.
  TNotifyEvent Count(int& counter) {
    return [&counter](TObject*) { ++counter; };
  }
  // Runs before the fixture's members are destroyed, so a page handler raised while the form goes
  // down still finds Log.
  void TearDown() override { Form->Free(); }

  // Created without an owner, so nothing but TearDown frees it.
  TForm* Form = CreateComponent<TForm>(nullptr);
  std::vector<std::string> Log;  // outlives the controls' handlers
};

TEST_F(ControlsTest, CheckBoxStateByCodeIsSilentTheOperatorsClickIsNot) {
  auto* box = Make<TCheckBox>("chkTotalOnly");
  int clicks = 0;
  box->OnClick = Count(clicks);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 0);
  box->Click();  // Click raises OnClick and leaves the state alone
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  box->Toggle();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  box->Font.Color = clBlue;
  EXPECT_EQ(box->Font.Color, clBlue);

  // With AllowGrayed a third state joins the cycle: the box is unchecked here, and Toggle takes it
  // to grayed instead of checked.
  box->AllowGrayed = true;
  box->Toggle();
  EXPECT_EQ(box->State(), cbGrayed);
  box->SetOperatorValue("1");  // grayed moves on to checked
  EXPECT_TRUE(box->Checked());
  // Once the box is disabled, even a well-formed value such as "0" is refused from the operator.
  box->SetEnabled(false);
  EXPECT_THROW(box->SetOperatorValue("0"), Exception);
  EXPECT_THROW(box->SetOperatorValue("maybe"), Exception);
}

TEST_F(ControlsTest, RadioGroupChoosesOneItemAndRaisesOnClick) {
  auto* group = Make<TRadioGroup>("rgTrn");
  int clicks = 0;
  group->OnClick = Count(clicks);
  // The quotes keep the third item whole: comma text also splits at spaces, so without them its
  // words would become separate items. The buttons follow the list at once.
  group->Items().SetCommaText("Пополнения,Списания,\"Пополнения и списания\"");
  ASSERT_EQ(group->ButtonCount(), 3);
  EXPECT_EQ(group->Buttons(2)->Caption(), "Пополнения и списания");
  EXPECT_EQ(group->ItemIndex(), -1);

  group->SetItemIndex(2);  // by code, as the class library: OnClick too
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Buttons(2)->Checked());
  group->SetItemIndex(2);  // unchanged: nothing
  EXPECT_EQ(clicks, 1);
  // The clip gives 2, which is already chosen, so no click is raised. The count of 2 further down
  // depends on that: one click from SetItemIndex(2), one from the operator's choice of item 0.
  group->SetItemIndex(9);  // clipped to the last item
  EXPECT_EQ(group->ItemIndex(), 2);

  // Disabling a button blocks its own item for the operator; the other items can still be chosen.
  group->Buttons(1)->SetEnabled(false);
  EXPECT_THROW(group->SetOperatorValue("Списания"), Exception);
  group->SetOperatorValue("Пополнения");
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_FALSE(group->Buttons(2)->Checked());
  EXPECT_EQ(clicks, 2);
  group->Buttons(2)->Toggle();  // the operator clicks a button
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_EQ(clicks, 3);

  // -1 clears the choice and, unlike the move to a real item above, raises no OnClick.
  group->SetItemIndex(-1);
  EXPECT_EQ(clicks, 3);
  group->Items().Delete(2);
  EXPECT_EQ(group->ButtonCount(), 2);
}

TEST_F(ControlsTest, EditsKeepTextLimitsAndRaiseOnChange) {
  auto* edit = Make<TEdit>("edComment");
  int changes = 0;
  edit->OnChange = Count(changes);
  edit->MaxLength = 10;
  edit->SetText("Наличные расчеты");  // code may set a longer text
  EXPECT_EQ(changes, 1);
  // MaxLength binds the operator's input and counts characters, not bytes: eight letters, the
  // space and "р" make 10, while 10 bytes of UTF-8 would hold just five Cyrillic letters. The cut
  // text arrives as one change.
  edit->SetOperatorValue("Наличные расчеты");
  EXPECT_EQ(edit->Text(), "Наличные р");
  EXPECT_EQ(changes, 2);
  // ReadOnly stops the operator but does not alter the edit's colour.
  edit->ReadOnly = true;
  EXPECT_THROW(edit->SetOperatorValue("x"), Exception);
  EXPECT_EQ(edit->Color, clWindow);

  auto* memo = Make<TMemo>("memo");
  memo->Lines().Add("a");
  memo->Lines().Add("b");
  // The line break stands between lines, with none after the last.
  EXPECT_EQ(memo->Text(), "a\r\nb");
  auto* mask = Make<TMaskEdit>("edtMask");
  mask->EditMask = "99.99.9999";
  mask->SetOperatorValue("01.02.2024");
  EXPECT_EQ(mask->Text(), "01.02.2024");
}

TEST_F(ControlsTest, SpinEditHoldsItsRange) {
  auto* spin = Make<TSpinEdit>("seTarifCounter");
  spin->MinValue = 0;
  spin->MaxValue = 99;
  struct Case {
    const char* Text;
    int Value;
  };
  // Text that is no number reads as 0 instead of throwing, and blanks around a number are skipped.
  for (const Case& c : {Case{"42", 42}, Case{"abc", 0}, Case{" 7 ", 7}}) {
    spin->SetText(c.Text);
    EXPECT_EQ(spin->Value(), c.Value) << c.Text;
  }
  // SetValue clips to the range and writes the clipped number back to the text. UpClick then has
  // nowhere to go from 99, while DownClick still steps to 98.
  spin->SetValue(150);
  EXPECT_EQ(spin->Text(), "99");
  spin->UpClick();
  EXPECT_EQ(spin->Value(), 99);
  spin->DownClick();
  EXPECT_EQ(spin->Value(), 98);
  // Equal limits switch the range check off, which is why -5 is kept and not raised to 0.
  spin->MaxValue = spin->MinValue = 0;  // no range
  spin->SetValue(-5);
  EXPECT_EQ(spin->Value(), -5);
}

TEST_F(ControlsTest, ComboBoxItemsCarryObjectsAndSelectionShowsTheText) {
  auto* combo = Make<TComboBox>("cbCurrency");
  // These objects live on the stack, so the combo may carry their addresses but must not free
  // them.
  TObject euro, dollar;
  combo->AddItem("EUR", &euro);
  combo->AddItem("USD", &dollar);
  // Inserting at the front moves EUR from index 0 to 1, and its object has to move along.
  combo->InsertItem(0, "RUB");
  EXPECT_EQ(combo->ItemObject(1), &euro);
  combo->SetItem(1, "Евро");
  EXPECT_EQ(combo->ItemObject(1), &euro);  // kept with its item
  int changes = 0, selects = 0;
  combo->OnChange = Count(changes);
  combo->SetItemIndex(2);
  EXPECT_EQ(combo->Text(), "USD");
  EXPECT_EQ(changes, 0);  // by code: no event
  combo->SetOperatorValue("Евро");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
  combo->OnSelect = Count(selects);
  // "0" is not the text of an item, so it is taken as an index and picks RUB.
  combo->SetOperatorValue("0");
  EXPECT_EQ(combo->Text(), "RUB");
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(changes, 1);  // OnSelect took its place
  EXPECT_THROW(combo->SetOperatorValue("GBP"), Exception);
  // RUB was the selected item. Deleting it leaves nothing selected; the selection does not slide
  // to a neighbour.
  combo->DeleteItem(0);
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ControlsTest, CheckListKeepsMarksPerItemAcrossInsertsAndDeletes) {
  auto* list = Make<TCheckListBox>("RepItemBox");
  for (const char* report : {"Итог по клиентам", "Остатки на картах", "Акт сверки"}) list->AddItem(report);
  list->SetChecked(2, true);
  list->SetItemEnabled(1, false);
  // The new first row pushes the others down by one: the mark moves from 2 to 3 and the disabled
  // flag from 1 to 2. Marks tied to positions would now sit on the wrong reports.
  list->InsertItem(0, "Тарифы");
  EXPECT_TRUE(list->Checked(3));
  EXPECT_FALSE(list->ItemEnabled(2));
  int checks = 0;
  list->OnClickCheck = Count(checks);
  list->ToggleChecked(2);  // disabled: nothing
  EXPECT_EQ(checks, 0);
  // A leading "+" asks for a checked item and "-" for an unchecked one, while bare text, as used
  // below, selects the row. Asking for a state the item already has raises no event.
  list->SetOperatorValue("+Итог по клиентам");
  list->SetOperatorValue("+Итог по клиентам");  // already checked
  EXPECT_TRUE(list->Checked(1));
  EXPECT_EQ(checks, 1);
  EXPECT_THROW(list->SetOperatorValue("-Остатки на картах"), Exception);
  list->SetOperatorValue("Акт сверки");
  EXPECT_EQ(list->ItemIndex(), 3);
  // Everything moves up by one: marks from 1 and 3 to 0 and 2, the selection from 3 to 2. Three
  // rows remain, so index 3 is out of range.
  list->DeleteItem(0);
  EXPECT_TRUE(list->Checked(0));
  EXPECT_TRUE(list->Checked(2));
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_THROW(list->Checked(3), EListError);
}

TEST_F(ControlsTest, OwnerDrawnListBoxAsksItsHandler) {
  auto* list = Make<TListBox>("lbOwner");
  list->AddItem("one");
  list->AddItem("two");
  std::vector<int> drawn;
  list->OnDrawItem = [&](TWinControl*, int index, const TRect& rect, TOwnerDrawState) {
    drawn.push_back(index);
    EXPECT_EQ(rect.Top, index * list->ItemHeight);
  };
  // The handler is already set, yet drawn must stay empty here; the comparison with {1} below
  // would fail if this call had reached it.
  list->DrawItem(0, 0);  // a standard list draws itself
  list->Style = lbOwnerDrawFixed;
  list->DrawItem(1, odSelected);
  EXPECT_EQ(drawn, std::vector<int>{1});
  list->MultiSelect = true;
  list->SetSelected(0, true);
  EXPECT_TRUE(list->Selected(0));
  EXPECT_FALSE(list->Selected(1));
}

TEST_F(ControlsTest, PageControlShowsOnePageAndTellsTheOperatorsChoice) {
  auto* pages = Make<TPageControl>("MainPageControl");
  auto* first = Make<TTabSheet>("TabSheet1");
  auto* second = Make<TTabSheet>("TabSheet2");
  // Make first put both sheets on the form; this call hands them to the page control. The first
  // sheet added becomes the active page without being asked for.
  first->SetPageControl(pages);
  second->SetPageControl(pages);
  second->SetCaption("Параметры отчетов");
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_EQ(second->PageIndex(), 1);
  second->OnShow = [this](TObject*) { Log.push_back("show 2"); };
  first->OnHide = [this](TObject*) { Log.push_back("hide 1"); };
  pages->OnChange = [this](TObject*) { Log.push_back("change"); };
  pages->SetActivePage(second);  // by code: the pages' events only
  EXPECT_EQ(Log, (std::vector<std::string>{"hide 1", "show 2"}));
  EXPECT_FALSE(first->Visible());
  Log.clear();
  // Clearing allow vetoes the switch, and SelectPage reports it by returning false. The handler
  // has to go before the next choice, or that would be refused too.
  pages->OnChanging = [&](TObject*, bool& allow) { allow = false; };
  EXPECT_FALSE(pages->SelectPage(first));
  pages->OnChanging = nullptr;
  // The operator may name a page by its component name, as here, or by its caption, as in the next
  // choice. Either way OnChange is raised, which SetActivePage did not do.
  pages->SetOperatorValue("TabSheet1");
  EXPECT_EQ(pages->ActivePageIndex(), 0);
  EXPECT_EQ(Log.back(), "change");
  pages->SetOperatorValue("Параметры отчетов");
  EXPECT_EQ(pages->ActivePage(), second);
  // A page whose tab is hidden cannot be picked by the operator, even by its index.
  second->TabVisible = false;
  EXPECT_THROW(pages->SetOperatorValue("1"), Exception);
  delete second;  // the active page goes: its neighbour takes over
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_EQ(pages->PageCount(), 1);
}

TEST_F(ControlsTest, DateTimePickerSplitsDateAndTime) {
  auto* picker = Make<TDateTimePicker>("dtsRemainder");
  // A TDateTime counts days, with the time of day as the fraction, so a date and a time can simply
  // be added. SetDate replaces the whole days and SetTime the fraction, each keeping the other
  // part.
  picker->SetDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0));
  picker->SetDate(EncodeDate(2024, 4, 1));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", picker->DateTime()), "2024-04-01 14:30");
  picker->SetTime(EncodeTime(8, 0, 0, 0));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", picker->DateTime()), "2024-04-01 08:00");
  EXPECT_TRUE(picker->HasPublishedProp("Format") && picker->HasPublishedProp("Date"));
  int changes = 0;
  picker->OnChange = Count(changes);
  // The input is built with DateToStr so that it follows the current date format, whatever that
  // is.
  picker->SetOperatorValue(DateToStr(EncodeDate(2024, 12, 31)));
  EXPECT_EQ(picker->Date(), EncodeDate(2024, 12, 31));
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(picker->SetOperatorValue("вчера"), Exception);
}

TEST_F(ControlsTest, ButtonsToolButtonsAndActions) {
  auto* list = new TActionList(Form);
  auto* action = new TAction(Form);
  action->SetActionList(list);
  action->SetCaption("Выделить все");
  int runs = 0;
  action->OnExecute = Count(runs);
  auto* bar = Make<TToolBar>("ToolBar1");
  // The bar is passed as parent, and that is what makes these its buttons. A separator counts as
  // one too, so the real button has index 1.
  auto* separator = Make<TToolButton>("sep", bar);
  separator->Style = tbsSeparator;
  auto* button = Make<TToolButton>("SelBtn", bar);
  button->SetAction(action);
  EXPECT_EQ(button->Caption(), "Выделить все");
  EXPECT_EQ(bar->ButtonCount(), 2);
  EXPECT_EQ(bar->Buttons(1), button);
  button->SetOperatorValue("click");
  EXPECT_EQ(runs, 1);
  // A change to the action reaches the linked button, and the operator cannot click a button that
  // is not visible.
  action->SetVisible(false);
  EXPECT_FALSE(button->Visible());
  EXPECT_THROW(button->SetOperatorValue("click"), Exception);
  action->SetEnabled(false);
  EXPECT_FALSE(action->Execute());  // a disabled action does not run
  delete action;  // the button forgets it
  EXPECT_EQ(button->Action(), nullptr);

  auto* check = Make<TToolButton>("chk", bar);
  check->Style = tbsCheck;
  check->Click();
  EXPECT_TRUE(check->Down);

  auto* a = Make<TSpeedButton>("a");
  auto* b = Make<TSpeedButton>("b");
  // Speed buttons that share a nonzero group under one parent exclude each other: pressing b
  // releases a.
  a->GroupIndex = b->GroupIndex = 1;
  a->Click();
  b->Click();
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  b->Click();  // AllowAllUp off: stays down
  EXPECT_TRUE(b->Down());

  auto* bit = Make<TBitBtn>("OkBtn");
  bit->Glyph = TBitmap(53);
  bit->NumGlyphs = 2;
  // A click copies the button's ModalResult to the form it sits on.
  bit->ModalResult = mrOk;
  bit->Click();
  EXPECT_EQ(Form->ModalResult, mrOk);
}

TEST_F(ControlsTest, PopupMenuItemsFollowActionsAndOnPopupMayAbort) {
  auto* menu = new TPopupMenu(Form);
  auto* action = new TAction(Form);
  action->SetCaption("Поиск");
  action->SetShortCut(ShortCut('F', ssCtrl));
  int runs = 0;
  action->OnExecute = Count(runs);
  auto* item = new TMenuItem(Form);
  item->SetAction(action);
  menu->Items()->Add(item);
  menu->Items()->Add(NewItem(Form, "-"));
  EXPECT_EQ(item->Caption(), "Поиск");
  EXPECT_EQ(item->ShortCut, ShortCut('F', ssCtrl));
  EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
  item->Click();
  EXPECT_EQ(runs, 1);
  action->SetEnabled(false);
  item->Click();
  EXPECT_EQ(runs, 1);
  bool grid = false;
  // Abort raises a silent exception; Popup takes it as a refusal and returns false. The flag is
  // captured by reference, so setting it later lets the same handler pass.
  menu->OnPopup = [&](TObject*) {
    if (!grid) Abort();
  };
  EXPECT_FALSE(menu->Popup(0, 0));
  grid = true;
  EXPECT_TRUE(menu->Popup(0, 0));
  auto* edit = Make<TEdit>("e");
  edit->SetPopupMenu(menu);
  // Deleting the menu must also clear the edit's link to it, or the edit would keep a dangling
  // pointer.
  delete menu;
  EXPECT_EQ(edit->PopupMenu(), nullptr);
}

TEST_F(ControlsTest, FocusNeedsAShownEnabledControl) {
  auto* panel = Make<TPanel>("pnlFilter");
  auto* edit = Make<TEdit>("edt", panel);
  EXPECT_FALSE(edit->CanFocus());  // the form is not shown
  EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
  Form->Show();
  edit->SetFocus();
  EXPECT_EQ(Screen->ActiveControl(), edit);
  // The edit itself stays enabled; a disabled parent is enough to deny it the focus.
  panel->SetEnabled(false);
  EXPECT_FALSE(edit->CanFocus());
  // The edit still holds the focus, so its destruction has to clear the form's active control.
  delete edit;
  EXPECT_EQ(Form->ActiveControl(), nullptr);
  EXPECT_EQ(GetParentForm(panel), Form);
}

}  // namespace
