// The issuer group dialog: the values it hands back, and the name checks
// before it closes with OK.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "uGrEmit.h"

namespace {

// Calls the dialog's two entry functions directly and checks what they write back through their
// reference arguments. SetUp leaves a single group, 'Занято', as the one name that is taken. A
// test queues what the operator does in Driver, makes the call, then compares the returned values
// and the boxes shown. A true result means OK with the values handed over; after a cancel the call
// returns false.
class GroupEmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    // Members are deleted before the groups because their ID_GROUP refers to them.
    Session->Connection().ExecSQL("DELETE FROM EMITENT_GROUP_ITEM");
    Session->Connection().ExecSQL("DELETE FROM EMITENT_GROUP");
    Session->Connection().ExecSQL("INSERT INTO EMITENT_GROUP (ID, NAME) VALUES (1, 'Занято')");
  }
  // Fills in both fields and presses BitBtn1, which is the dialog's OK.
  static TModalAnswer Typed(const std::string& Name, const std::string& Description = "") {
    return TModalAnswer{{{"edName", Name}, {"Memo1", Description}}, "BitBtn1", mrNone};
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Driver;
  std::unique_ptr<TOraSession> Session;
};

TEST_F(GroupEmitTest, ANewGroupHandsBackItsValuesWithoutAFirm) {
  Driver.Answer(Typed("Новая", "о группе"));
  std::string name, description;
  // Starts at 0, so the -1 checked below must have been written by the call; -1 stands for no
  // firm.
  double firm = 0;
  ASSERT_TRUE(NewEmitentGroup(Session.get(), "ZK", name, firm, description));
  EXPECT_EQ(name, "Новая");
  EXPECT_EQ(description, "о группе");
  EXPECT_EQ(firm, -1);
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_EQ(Driver.Shown.at(0).Caption, "Группы эмитентов");
}

// Name becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
// Message is a key, not the text itself.
struct Refusal {
  const char* Name;
  const char* Typed;
  const char* Message;
};

class GroupEmitRefusalTest : public GroupEmitTest, public ::testing::WithParamInterface<Refusal> {};

// A refused name keeps the dialog open; the operator then cancels.
TEST_P(GroupEmitRefusalTest, NameIsRefusedWithItsMessage) {
  // Two answers are queued for one call, since the dialog is still open after the refusal.
  Driver.Answer(Typed(GetParam().Typed)).Answer(mrCancel);
  std::string name = "до", description = "до";
  double firm = 5;
  EXPECT_FALSE(NewEmitentGroup(Session.get(), "ZK", name, firm, description));
  EXPECT_EQ(name, "до");  // Cancel leaves the caller's values
  EXPECT_EQ(firm, 5);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  const std::string message = GetParam().Message;
  // Turns the key into the translated text when the test runs; a key other than the first two,
  // such as "Exists", selects the name-exists message.
  const std::string expected = TranslateAplText(message == "NeedFill"   ? rstr_NeedFillField
                                                : message == "MustFill" ? rstr_MustFillFieldName
                                                                        : rstr_GroupNameExists);
  EXPECT_EQ(Boxes.Shown[0].Text, expected);
}

// An empty name and one of blanks get different messages. " занято " differs from the stored
// 'Занято' in letter case and outer blanks, so the check has to ignore both.
INSTANTIATE_TEST_SUITE_P(Names, GroupEmitRefusalTest,
                         ::testing::Values(Refusal{"Empty", "", "NeedFill"},
                                           Refusal{"Blanks", "   ", "MustFill"},
                                           Refusal{"Taken", " занято ", "Exists"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An unchanged name is never looked up, so a group keeps its own name.
TEST_F(GroupEmitTest, EditingKeepsItsOwnNameAndClearsTheFirm) {
  // edName is left out, so the name stays as loaded although the table already holds it. The
  // "delete" on EditPanel1 takes firm 7 back to -1.
  Driver.Answer(TModalAnswer{{{"EditPanel1", "delete"}, {"Memo1", "новое"}}, "BitBtn1", mrNone});
  std::string name = "Занято", description = "старое";
  double firm = 7;
  ASSERT_TRUE(EditEmitentGroup(Session.get(), "ZK", name, "Фирма", firm, description));
  EXPECT_EQ(name, "Занято");
  EXPECT_EQ(description, "новое");
  EXPECT_EQ(firm, -1);
  EXPECT_TRUE(Boxes.Shown.empty());
}

}  // namespace
