// The cancelled VAT of an outlet's services: the list, the switches sent on
// OK through POS_BALANCE_PACK, the read-only form of other issuers' and
// branches' outlets, the history of a service and the window's action.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "OraPackage.h"
#include "uRepPosFrm_2.h"
#include "ufmPosSrvVat.h"

namespace {

// Each test runs on one session whose POS_SRV_VAT rows are wiped and committed before and after
// it. The helpers read and write through that same session, so they also see changes that are not
// committed yet. A test that has to prove a commit therefore rolls back first or reads through a
// second session.
class CancelledVatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    // The window's action commits: every test starts without periods.
    Exec("DELETE FROM POS_SRV_VAT");
    Session->Commit();
  }
  void TearDown() override {
    // The rollback drops what the test left pending; the delete and commit then remove what the
    // window itself had committed, which a rollback cannot reach.
    Session->Rollback();
    Exec("DELETE FROM POS_SRV_VAT");
    Session->Commit();
  }
  // Only the first field of the first row is read, so Sql must select a single integer, as
  // COUNT(*) does.
  int Count(const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    query.Open();
    return query.Fields().Fields(0)->AsInteger();
  }
  void Exec(const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    query.ExecSQL();
  }
  // Calls the toggling procedure once: a service without an open period gets one, a service with
  // an open period has it closed. Nothing is committed here.
  void Switch(int Emitent, int Filial, int Pos, int Service) {
    TOraPackage pack(nullptr);
    pack.SetSession(Session.get());
    pack.SetPackageName("ZK.POS_BALANCE_PACK");
    pack.ExecProc("CHANGE_POS_SRV_VAT", {Variant(Emitent), Variant(Filial), Variant(Pos), Variant(Service)});
  }
  // Counts the periods without an end date at issuer 1, outlet 1 and the branch held in Filial, so
  // Filial must be right before the call.
  int Open(int Service) {
    return Count("SELECT COUNT(*) FROM POS_SRV_VAT WHERE EMITENT_ID = 1 AND FILIAL_ID = " + std::to_string(Filial) +
                 " AND POS_ID = 1 AND SRV_ID = " +
                 std::to_string(Service) + " AND DATE_END IS NULL");
  }
  // Counts closed and open periods alike. Read with Open it tells three states apart: 0 and 0 was
  // never cancelled, 1 and 1 is cancelled now, 1 and 0 was cancelled once and restored.
  int Periods(int Service) {
    return Count("SELECT COUNT(*) FROM POS_SRV_VAT WHERE EMITENT_ID = 1 AND FILIAL_ID = " + std::to_string(Filial) +
                 " AND POS_ID = 1 AND SRV_ID = " +
                 std::to_string(Service));
  }
  // Builds the window for outlet 1/3/1, the one Filial points at by default. The keys and the two
  // ownership flags are set before OpenList reads the list. There is no owner, so the caller frees
  // the result.
  TfmPosSrvVat* Dialog(bool OwnEmitent, bool OwnFilial) {
    auto* d = CreateComponent<TfmPosSrvVat>(nullptr, Session.get(), "ZK");
    d->EmitentID = 1;
    d->FilialID = 3;
    d->PosID = 1;
    d->OwnEmitent = OwnEmitent;
    d->OwnFilial = OwnFilial;
    d->PosCaption = "[0001,3,1]  АЗС";
    d->OpenList();
    return d;
  }
  // Moves the list's cursor to the service and returns its mark, or "absent" when the service is
  // not listed.
  std::string Mark(TfmPosSrvVat* D, int Service) {
    if (!D->OraQuery1->Locate("SRV_ID", Variant(Service), {})) return "absent";
    return D->OraQuery1->FieldByName("RCHECK")->AsString();
  }

  // Tests that go through the report window overwrite this with the branch of the row they select
  // there.
  int Filial = 3;  // the branch of the outlet the tests switch at
  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Driver;
  std::unique_ptr<TOraSession> Session;
};

TEST_F(CancelledVatTest, TheRoutineOpensAndClosesPeriodsInTurn) {
  struct TCase {
    int Switches, Periods, Open;
  };
  // Carried over from case to case, so switches add up: the case with 3 makes one more call after
  // the two already made.
  int done = 0;
  // An odd number of switches leaves one period open, an even number none. A closed period is not
  // reopened, so the third switch adds a second row: 3 switches give 2 periods, 1 of them open.
  for (const TCase& c : {TCase{1, 1, 1}, TCase{2, 1, 0}, TCase{3, 2, 1}, TCase{4, 2, 0}}) {
    for (; done < c.Switches; ++done) Switch(1, 3, 1, 5);
    EXPECT_EQ(Periods(5), c.Periods) << c.Switches;
    EXPECT_EQ(Open(5), c.Open) << c.Switches;
  }
  // After four switches both periods have ended. Neither may keep a nonzero CLOSING or end before
  // it began; equal dates are accepted.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_SRV_VAT WHERE CLOSING <> 0"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_SRV_VAT WHERE DATE_END < DATE_BEGIN"), 0);
  // Another outlet's period stays apart; an unknown service gets none.
  Switch(2, 1, 1, 5);
  Switch(1, 3, 1, 999);
  EXPECT_EQ(Open(5), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_SRV_VAT WHERE SRV_ID = 999"), 0);
}

TEST_F(CancelledVatTest, TheListShowsActiveServicesAndTheCancelledOnes) {
  Switch(1, 3, 1, 2);          // cancelled now
  Switch(1, 3, 1, 3);          // cancelled in the past only
  Switch(1, 3, 1, 3);
  Switch(1, 3, 1, 8);          // inactive, cancelled now
  Switch(2, 1, 1, 4);          // another outlet
  // The switches come before this call because the list is read when it opens; a later switch
  // shows only after another OpenList.
  auto* d = Dialog(true, true);
  struct TCase {
    int Service;
    std::string Mark;
  };
  for (const TCase& c : {TCase{1, "-"}, TCase{2, "+"}, TCase{3, "-"}, TCase{4, "-"}, TCase{8, "+"}})
    EXPECT_EQ(Mark(d, c.Service), c.Mark) << c.Service;
  // Service 8 is the ninth row and is there only through its open period, so the count drops to 8
  // once that period is closed.
  EXPECT_EQ(d->OraQuery1->RecordCount(), 9);
  d->OraQuery1->First();
  EXPECT_EQ(d->OraQuery1->FieldByName("Caption")->AsString(), "[1] Рубли");
  Exec("UPDATE SERVICE SET RACTIVE = 0 WHERE ID = 8");
  Switch(1, 3, 1, 8);  // no longer cancelled: an inactive service leaves the list
  d->OpenList();
  EXPECT_EQ(Mark(d, 8), "absent");
  EXPECT_EQ(d->OraQuery1->RecordCount(), 8);
  d->Free();
}

TEST_F(CancelledVatTest, OkSendsTheChangedMarksAndTheWindowCommits) {
  TFakeHost host(Session.get());
  auto* window = CreateComponent<TRepPosFrm_2>("1111111111", nullptr, OutletServiceList[0], "ICON1");
  window->Show();
  ASSERT_TRUE(window->OraQuery1->Locate("ID_EMITENT;ID_POS", VarArrayOf({1, 1})));
  Filial = window->OraQuery1->FieldByName("ID_FILIALA")->AsInteger();
  Switch(1, Filial, 1, 2);
  // The starting state is committed, so that the later rollback can take back only what the window
  // left uncommitted.
  Session->Commit();
  window->UpdateCancelledVATAction();
  ASSERT_TRUE(window->acShowPosVat->Enabled());

  // Cancel sends nothing.
  Driver.Answer(TModalAnswer{{{"DBGrid1", "-2,+5"}}, "", mrCancel});
  window->acShowPosVat->Execute();
  EXPECT_EQ(Open(2), 1);
  EXPECT_EQ(Periods(5), 0);

  // Service 6 marked and unmarked again is not sent; 7 toggled on.
  Driver.Answer(TModalAnswer{{{"DBGrid1", "-2,+5,+6,-6,7"}}, "", mrOk});
  window->acShowPosVat->Execute();
  // One window was answered with Cancel and one with OK; the refused first round still counts as
  // shown.
  ASSERT_EQ(Driver.Shown.size(), 2u);
  EXPECT_EQ(Driver.Shown[1].Caption, "Отмененный НДС на ТО");
  Session->Rollback();  // what the window committed stays
  struct TCase {
    int Service, Periods, Open;
  };
  // Service 2 started with an open period, and unmarking it closed that same row: 1 period, 0
  // open. Services 5 and 7 each gained an open one, while 6 and the untouched 1 have no rows.
  for (const TCase& c : {TCase{2, 1, 0}, TCase{5, 1, 1}, TCase{6, 0, 0}, TCase{7, 1, 1}, TCase{1, 0, 0}}) {
    EXPECT_EQ(Periods(c.Service), c.Periods) << c.Service;
    EXPECT_EQ(Open(c.Service), c.Open) << c.Service;
  }
  window->Free();
}

// The switches of one OK are one transaction: when the database refuses
// the third, the first two are undone as well, and nothing is committed.
TEST_F(CancelledVatTest, ARefusedSwitchUndoesTheSwitchesOfItsOk) {
  TFakeHost host(Session.get());
  auto* window = CreateComponent<TRepPosFrm_2>("1111111111", nullptr, OutletServiceList[0], "ICON1");
  window->Show();
  ASSERT_TRUE(window->OraQuery1->Locate("ID_EMITENT;ID_POS", VarArrayOf({1, 1})));
  Filial = window->OraQuery1->FieldByName("ID_FILIALA")->AsInteger();
  window->UpdateCancelledVATAction();
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
  // switches of 5 and 6 vanish only if the window rolls them back itself.
  Exec("CREATE TRIGGER ZK.TR_REFUSE_VAT BEFORE INSERT ON POS_SRV_VAT WHEN NEW.SRV_ID = 7 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Session->Commit();
  Driver.Answer(TModalAnswer{{{"DBGrid1", "+5,+6,+7"}}, "", mrOk});
  // The refusal may surface here or be handled by the window; both are accepted, and the test
  // judges by the rows alone.
  try {
    window->acShowPosVat->Execute();
  } catch (const Exception&) {
  }
  Exec("DROP TRIGGER ZK.TR_REFUSE_VAT");
  // This commit would also make permanent any switch still pending, so a forgotten rollback shows
  // up in the counts below.
  Session->Commit();
  auto other = NewTestSession("Other");
  for (int service : {5, 6, 7})
    EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_SRV_VAT WHERE SRV_ID = " + std::to_string(service)), 0) << service;
  TOraQuery seen(nullptr);
  seen.SetSession(other.get());
  seen.SetSQLText("SELECT COUNT(*) FROM POS_SRV_VAT");
  seen.Open();
  EXPECT_EQ(seen.Fields().Fields(0)->AsInteger(), 0);
  window->Free();
}

TEST_F(CancelledVatTest, OtherIssuersAndBranchesAreShownReadOnly) {
  Switch(1, 3, 1, 2);
  struct TCase {
    bool OwnEmitent, OwnFilial;
    std::string Text;
  };
  // The issuer is judged before the branch: with a foreign issuer the issuer text appears even
  // when the branch flag is true.
  for (const TCase& c : {TCase{false, false, TranslateAplText(rstrRA_CancelVatForEmitent)},
                         TCase{false, true, TranslateAplText(rstrRA_CancelVatForEmitent)},
                         TCase{true, false, TranslateAplText(rstrRA_CancelVatForfilial)}}) {
    auto* d = Dialog(c.OwnEmitent, c.OwnFilial);
    // The grid refuses the operator's input with an exception, whereas Mark reports the refusal by
    // returning false.
    EXPECT_THROW(d->DBGrid1->SetOperatorValue("+5"), Exception);
    EXPECT_FALSE(d->Mark(5, true));
    // Even a mark changed behind the grid's back is not sent.
    d->OraQuery1->Locate("SRV_ID", Variant(6), {});
    d->OraQuery1->Edit();
    d->OraQuery1->FieldByName("RCHECK")->SetAsString("+");
    d->OraQuery1->Post();
    Driver.Answer(mrOk);
    EXPECT_EQ(d->ShowModal(), mrOk);
    EXPECT_FALSE(d->tbtnCheckAll->Visible());
    EXPECT_FALSE(d->tbtnInvertCheck->Visible());
    EXPECT_FALSE(d->OraQuery1->FieldByName("RCHECK")->Visible);
    // The read-only form hides the editable mark column and shows the stored marks in its place.
    EXPECT_TRUE(d->OraQuery1->FieldByName("OLD_RCHECK")->Visible);
    EXPECT_TRUE(d->Panel2->Visible());
    EXPECT_EQ(d->Panel2->Caption(), c.Text);
    EXPECT_EQ(d->TopPanel->Caption(), "[0001,3,1]  АЗС");
    EXPECT_EQ(Periods(6), 0);
    EXPECT_EQ(Open(2), 1);
    d->Free();
  }
  auto* own = Dialog(true, true);
  Driver.Answer(mrCancel);
  own->ShowModal();
  EXPECT_FALSE(own->Panel2->Visible());
  EXPECT_TRUE(own->tbtnCheckAll->Visible());
  EXPECT_TRUE(own->OraQuery1->FieldByName("RCHECK")->Visible);
  own->Free();
}

TEST_F(CancelledVatTest, TheHistoryListsThePeriodsOrNoData) {
  // The first switch opens a period, the second closes it and the third opens another, which gives
  // the two rows expected below.
  Switch(1, 3, 1, 3);
  Switch(1, 3, 1, 3);
  Switch(1, 3, 1, 3);
  auto* d = Dialog(true, true);
  ASSERT_TRUE(d->OraQuery1->Locate("SRV_ID", Variant(3), {}));
  Driver.Answer(mrCancel);
  // The returned window is read after it has closed, so it must outlive its modal run.
  TfrmHistoryPosVAT* history = d->actHistoryExecute(d);
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(Driver.Shown.size(), 1u);
  EXPECT_EQ(Driver.Shown[0].Caption, Format(TranslateAplText(rstrRA_fmtHistoryOfCancelVAT), {std::string("АИ-95")}));
  EXPECT_EQ(history->OraQuery1->RecordCount(), 2);
  // The periods are listed oldest first: the closed one leads and the one still running comes
  // last.
  history->OraQuery1->First();
  EXPECT_FALSE(history->OraQuery1->FieldByName("DATE_END")->IsNull());
  history->OraQuery1->Last();
  EXPECT_TRUE(history->OraQuery1->FieldByName("DATE_END")->IsNull());

  // A service without periods opens no window: the call returns null and a message box appears
  // instead, so the count of modal windows stays at 1.
  ASSERT_TRUE(d->OraQuery1->Locate("SRV_ID", Variant(4), {}));
  EXPECT_EQ(d->actHistoryExecute(d), nullptr);
  EXPECT_EQ(Driver.Shown.size(), 1u);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstrRA_NoData));
  d->Free();
}

TEST_F(CancelledVatTest, TheActionNeedsItsRight) {
  TFakeHost host(Session.get());
  // The seventh flag is 0 here and 1 in the tests above; that difference alone takes the right
  // away.
  auto* window = CreateComponent<TRepPosFrm_2>("1111110111", nullptr, OutletServiceList[0], "ICON1");
  window->Show();
  window->UpdateCancelledVATAction();
  EXPECT_FALSE(window->CanCancelVAT);
  EXPECT_FALSE(window->acShowPosVat->Enabled());
  window->acShowPosVat->Execute();  // does nothing
  EXPECT_TRUE(Driver.Shown.empty());
  window->Free();
}

}  // namespace
