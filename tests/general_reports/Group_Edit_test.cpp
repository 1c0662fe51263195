// The client group dialog: adding and renaming groups through
// CLIENT_GROUP_PACK, and the name checks before the dialog closes with OK.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Dialogs.h"
#include "Group_Edit.h"
#include "LangPack.h"

namespace {

// Drives the modal group dialog with scripted answers and checks the result in CLIENT_GROUP.
// Answers are queued in Driver before AddClientGroup or EditClientGroup is called, because the
// call returns only when the dialog has closed. Boxes records the messages shown on the way, so an
// empty list means that the name was accepted without a warning.
class GroupEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
  }
  // Reads the first field of the first row, so the statement must return a row, as COUNT(*) does.
  int Count(const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    query.Open();
    return query.Fields().Fields(0)->AsInteger();
  }
  // The operator types the name, chooses the kind and presses OK.
  static TModalAnswer Typed(const std::string& Name, const char* Kind = "Фирмы") {
    // Both controls are set by component name, the kind by its visible text. "Фирмы" is stored as
    // WHO = 1 and "Частные лица" as WHO = 0.
    return TModalAnswer{{{"EditNAME", Name}, {"RadioGroupWHO", Kind}}, "", mrOk};
  }
  // The group list of the window, standing on the group of the name.
  std::unique_ptr<TOraQuery> GroupRow(const std::string& Name) {
    auto groups = std::make_unique<TOraQuery>(nullptr);
    groups->SetSession(Session.get());
    groups->SetSQLText("SELECT ID, NAME, WHO FROM V_GROUP WHERE NAME = :NAME");
    groups->ParamByName("NAME")->SetAsString(Name);
    groups->Open();
    return groups;
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Driver;
  std::unique_ptr<TOraSession> Session;
};

TEST_F(GroupEditTest, AddedGroupIsWrittenWithItsKind) {
  Driver.Answer(Typed("  Новые частники  ", "Частные лица"));
  int id = 0;
  ASSERT_TRUE(AddClientGroup(Session.get(), "ZK", id));
  // The name was typed with blanks on both sides and must be stored without them.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT_GROUP WHERE ID = " + std::to_string(id) +
                  " AND NAME = 'Новые частники' AND WHO = 0"),
            1);
  ASSERT_EQ(Driver.Shown.size(), 1u);
  EXPECT_EQ(Driver.Shown[0].Caption, TranslateAplText(rstrAdditionGroup));
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(GroupEditTest, CancelAddsNothing) {
  const int groups = Count("SELECT COUNT(*) FROM CLIENT_GROUP");
  Driver.Answer(mrCancel);
  int id = -1;
  EXPECT_FALSE(AddClientGroup(Session.get(), "ZK", id));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT_GROUP"), groups);
}

struct RefusedName {
  const char* Name;
  const char* Message;
};

class GroupEditRefusalTest : public GroupEditTest, public ::testing::WithParamInterface<RefusedName> {};

// A refused name keeps the dialog open: the operator then cancels.
TEST_P(GroupEditRefusalTest, NameIsRefusedWithItsMessage) {
  int id = 0;
  // The group may be left from an earlier run of this test, and adding it again would be refused
  // as a duplicate.
  if (Count("SELECT COUNT(*) FROM CLIENT_GROUP WHERE NAME = 'Дубль'") == 0) {
    Driver.Answer(Typed("Дубль"));
    ASSERT_TRUE(AddClientGroup(Session.get(), "ZK", id));
  }
  // Counted after the group above exists, so that only a row written by the refused attempt could
  // change it.
  const int groups = Count("SELECT COUNT(*) FROM CLIENT_GROUP");
  // Two answers are needed: OK is refused and leaves the dialog open, then Cancel closes it and
  // makes the call return false.
  Driver.Answer(Typed(GetParam().Name, "Частные лица")).Answer(mrCancel);
  EXPECT_FALSE(AddClientGroup(Session.get(), "ZK", id));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  // The parameter holds a resource id, which has to be loaded before it is translated.
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(LoadResString(GetParam().Message)));
  EXPECT_EQ(Boxes.Shown[0].Caption, TranslateAplText(rstrWarning));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT_GROUP"), groups);
}

// Three blanks count as an empty name. " дубль " matches the stored "Дубль", so the comparison
// ignores outer blanks and letter case.
INSTANTIATE_TEST_SUITE_P(Names, GroupEditRefusalTest,
                         ::testing::Values(RefusedName{"   ", rstr_MustFillFieldName.Id()},
                                           RefusedName{" дубль ", rstr_GroupNameExists.Id()}));

TEST_F(GroupEditTest, RenamingKeepsTheKindAndSkipsTheCheckForTheOwnName) {
  Driver.Answer(Typed("Старое имя"));
  int id = 0;
  ASSERT_TRUE(AddClientGroup(Session.get(), "ZK", id));
  auto row = GroupRow("Старое имя");
  // The same name with blanks around it is not looked up (it would be found).
  Driver.Then([](TCustomForm& form) {
          // Runs while the dialog is open. The kind cannot be chosen when renaming, which is why
          // the answers for it set EditNAME alone.
          auto* kind = static_cast<TControl*>(form.FindComponent("RadioGroupWHO"));
          EXPECT_FALSE(kind->Visible());
        })
      .Answer(TModalAnswer{{{"EditNAME", " Старое имя "}}, "", mrOk});
  EXPECT_TRUE(EditClientGroup(Session.get(), "ZK", row.get()));
  EXPECT_TRUE(Boxes.Shown.empty());
  Driver.Answer(TModalAnswer{{{"EditNAME", "Новое имя"}}, "", mrOk});
  EXPECT_TRUE(EditClientGroup(Session.get(), "ZK", row.get()));
  // The id is unchanged and WHO is still 1, the default kind of Typed with which the group was
  // added.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT_GROUP WHERE ID = " + std::to_string(id) +
                  " AND NAME = 'Новое имя' AND WHO = 1"),
            1);
}

}  // namespace
