// Controls, standard controls, menus and actions: parents, texts through
// the window procedure, list items through their messages.
#include <gtest/gtest.h>

#include "ActnList.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Menus.h"
#include "Spin.h"
#include "StdCtrls.h"

namespace {

TEST(Control, TextChangesGoThroughTheWindowProcedure) {
  TLabel label(nullptr);
  std::vector<UINT> seen;
  // The original procedure is kept and called from the new one, because it does the storing of the
  // text. A replacement that only recorded messages would leave the caption unchanged.
  TWndMethod old = label.WindowProc;
  label.WindowProc = [&](TMessage& m) {
    seen.push_back(m.Msg);
    old(m);
  };
  label.SetCaption("Отчет");
  EXPECT_EQ(label.Text(), "Отчет");
  // WM_SETTEXT brings the new text, and CM_TEXTCHANGED then announces it.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SETTEXT, CM_TEXTCHANGED}));
  label.SetText("Отчет");  // the same text: nothing is sent
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(label.Perform(WM_SETTEXT, 0, TextParam("Итог")), 1);
  EXPECT_EQ(label.Caption(), "Итог");
}

// Every control here has an owner, and some also have a parent. Either may free it, so a destroyed
// control has to leave both lists, or it would be freed twice.
TEST(Control, ParentsHoldTheirControlsAndFreeThem) {
  TComponent owner(nullptr);
  auto* form = new TWinControl(&owner);
  auto* panel = new TWinControl(&owner);
  auto* a = new TButton(&owner);
  auto* b = new TLabel(&owner);
  a->SetParent(form);
  b->SetParent(form);
  EXPECT_EQ(form->ControlCount(), 2);
  b->SetParent(panel);
  EXPECT_EQ(form->ControlCount(), 1);
  EXPECT_EQ(panel->Controls(0), b);
  EXPECT_THROW(panel->Controls(1), EListError);
  delete a;  // a control freed on its own leaves its parent
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_EQ(owner.ComponentCount(), 3);
  // The label b had moved to this panel and goes with it. Of the three components left after a was
  // deleted, just the form remains.
  delete panel;  // and a parent frees what it holds
  EXPECT_EQ(owner.ComponentCount(), 1);
}

// Each row pairs a control with a property it publishes and one it does not. The lookup ignores
// case, as "caption" in the first row shows.
TEST(Control, PublishedProperties) {
  TComponent owner(nullptr);
  struct Case {
    TControl* Control;
    const char* Published;
    const char* NotPublished;
  };
  const Case cases[] = {
      {new TLabel(&owner), "caption", "Text"},     {new TButton(&owner), "Caption", "Lines"},
      {new TEdit(&owner), "Text", "Caption"},      {new TMemo(&owner), "Lines", "Text"},
      {new TComboBox(&owner), "Items", "Caption"}, {new TListBox(&owner), "Hint", "Text"},
      {new TTabSheet(&owner), "Caption", "Text"},  {new TWinControl(&owner), "", "Hint"},
  };
  for (const Case& c : cases) {
    // A row may leave Published empty when it checks nothing but the absence of a property.
    if (*c.Published) {
      EXPECT_TRUE(c.Control->HasPublishedProp(c.Published)) << c.Control->ClassName();
    }
    EXPECT_FALSE(c.Control->HasPublishedProp(c.NotPublished)) << c.Control->ClassName();
  }
}

TEST(ListControl, ItemsChangeThroughTheirMessages) {
  TComboBox combo(nullptr);
  EXPECT_EQ(combo.AddItem("b"), 0);
  EXPECT_EQ(combo.AddItem("d"), 1);
  combo.InsertItem(0, "a");
  combo.InsertItem(-1, "e");  // -1: at the end
  combo.InsertItem(2, "c");
  EXPECT_EQ(combo.Items().CommaText(), "a,b,c,d,e");
  // The list has five items, so 9 is no place to insert and 5 is one past the last index. Both
  // messages answer CB_ERR and leave the list as it was.
  EXPECT_EQ(combo.Perform(CB_INSERTSTRING, 9, TextParam("x")), CB_ERR);
  EXPECT_EQ(combo.Perform(CB_DELETESTRING, 5, 0), CB_ERR);
  EXPECT_EQ(combo.Items().Count(), 5);

  combo.SetItemIndex(3);  // "d"
  combo.DeleteItem(0);
  EXPECT_EQ(combo.ItemIndex(), 2);  // the selection follows its item
  combo.InsertItem(0, "a");
  EXPECT_EQ(combo.ItemIndex(), 3);
  combo.SetItem(3, "D");
  EXPECT_EQ(combo.Items().CommaText(), "a,b,c,D,e");
  // An index past the end clears the selection; it is not clipped to the last item.
  combo.SetItemIndex(7);
  EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(ListControl, ListBoxesUseTheirOwnMessages) {
  TListBox list(nullptr);
  EXPECT_EQ(list.Perform(LB_ADDSTRING, 0, TextParam("a")), 0);
  // The 0 is the answer to a message the list box does not handle, not the index of a new item:
  // "b" never arrives.
  EXPECT_EQ(list.Perform(CB_ADDSTRING, 0, TextParam("b")), 0);  // not a list box message
  EXPECT_EQ(list.Items().CommaText(), "a");
}

TEST(Memo, LinesAndTextAreOneText) {
  TMemo memo(nullptr);
  memo.Lines().Add("первая");
  memo.Lines().Add("вторая");
  EXPECT_EQ(memo.Text(), "первая\r\nвторая");
  // The way back: setting the text splits it into lines at the line breaks.
  memo.SetText("один\r\nдва\r\nтри");
  EXPECT_EQ(memo.Lines().Count(), 3);
  EXPECT_EQ(memo.Lines()[2], "три");
}

TEST(Menu, ItemsFormATreeUnderTheMenu) {
  TComponent owner(nullptr);
  auto* menu = new TPopupMenu(&owner);
  auto* file = new TMenuItem(&owner);
  auto* open = new TMenuItem(&owner);
  menu->Items()->Add(file);
  file->Add(open);
  EXPECT_EQ(open->Parent(), file);
  EXPECT_EQ(open->GetParentMenu(), menu);
  EXPECT_EQ(TMenuItem(nullptr).GetParentMenu(), nullptr);
  // The sub-item open belongs to the same owner and goes along with file, so of three components
  // the menu alone is left.
  delete file;  // frees its sub-items
  EXPECT_EQ(menu->Items()->Count(), 0);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(ActionList, HoldsItsActionsAndFreesThem) {
  TComponent owner(nullptr);
  auto* list = new TActionList(&owner);
  auto* a = new TAction(&owner);
  auto* b = new TAction(&owner);
  a->SetActionList(list);
  b->SetActionList(list);
  EXPECT_EQ(list->ActionCount(), 2);
  // b moves up to index 0. Deleting the list then frees b as well, although the owner created for
  // both is still alive.
  delete a;
  EXPECT_EQ(list->Actions(0), b);
  delete list;
  EXPECT_EQ(owner.ComponentCount(), 0);
}

}  // namespace

namespace {

// What the operator types into a number control is refused, naming the
// control, unless it is a whole number in the control's range.
TEST(SpinEdit, RefusesWhatIsNoWholeNumberInRangeNamingTheControl) {
  TComponent owner(nullptr);
  auto* spin = new TSpinEdit(&owner);
  spin->SetName("seCount");
  spin->MinValue = 1;
  spin->MaxValue = 100;
  spin->SetValue(5);
  // "0" and "101" lie just outside the range of 1 to 100, and "1e3" is a number but not written as
  // a whole one. The value of 5 set above must survive each refusal.
  for (const char* bad : {"'; DROP TABLE CLIENT; --", "31.02.2024", "", "abc", "0", "101", "-3", "1e3"}) {
    try {
      spin->SetOperatorValue(bad);
      // ADD_FAILURE records the failure without leaving the loop, so the remaining values are
      // still tried.
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("seCount"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(spin->Value(), 5) << bad;
  }
  // Blanks around the number are accepted, and the upper limit itself, 100, belongs to the range.
  spin->SetOperatorValue(" 42 ");
  EXPECT_EQ(spin->Value(), 42);
  spin->SetOperatorValue("100");
  EXPECT_EQ(spin->Value(), 100);
}

TEST(Edit, NumbersOnlyTakesDigitsAndEveryEditRefusesTextThatIsNotUtf8) {
  TComponent owner(nullptr);
  auto* days = new TEdit(&owner);
  days->SetName("edCountDay");
  days->NumbersOnly = true;
  days->SetText("3");
  // NumbersOnly refuses the whole input if it is empty or holds anything but digits, even a minus
  // sign; it does not pick out the digits, so "3 дня" is no 3.
  for (const char* bad : {"31.02.2024", "-1", "", "3 дня", "'; DROP TABLE CLIENT; --"})
    EXPECT_THROW(days->SetOperatorValue(bad), Exception) << bad;
  EXPECT_EQ(days->Text(), "3");
  days->SetOperatorValue("14");
  EXPECT_EQ(days->Text(), "14");

  auto* name = new TEdit(&owner);
  name->SetName("edtName");
  try {
    // 0xCF opens a two-byte character, but 0xE5 cannot continue it. Six Cyrillic letters of two
    // bytes and a space take 13 bytes, so the first wrong one is byte 14, counted from one.
    name->SetOperatorValue("Группа \xcf\xe5");
    ADD_FAILURE() << "accepted bytes that are not UTF-8";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("edtName"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("byte 14"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(name->Text(), "");
  // Quotation marks and angle brackets are ordinary valid text and are kept unchanged.
  name->SetOperatorValue("Группа «Север» <1>");
  EXPECT_EQ(name->Text(), "Группа «Север» <1>");
}

}  // namespace
