// The report-list window: its report list and parameter pages, the run
// loop over a fake report module in every output mode, delivery, the
// e-mail queue sent to a local SMTP server, and the master records' filter.
#include "uDecoratedMainBaseForm1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LangPack.h"
#include "MailSender.h"
#include "ReportWindowFixture.h"
#include "SysUtils.h"
#include "Ucomcolors.h"
#include "uComFormGFG.h"
#include "uRCheckingObject.h"
#include "uRcheckObjectsDM.h"

namespace {

// Expects a query that yields one row with a number in its first column, such as SELECT COUNT(*).
// The const_cast is there because SetSession takes a non-const session, though the query only
// reads.
int CountOf(const TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(const_cast<TOraSession*>(&Session));
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

void Exec(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.ExecSQL();
}

// --- Report list and parameter pages --------------------------------------------------------

TEST_F(ReportWindowTest, RefusedReportsLeaveNoLineAndPagesFollowTheReportIndex) {
  Exec(*Session, "INSERT INTO REPORT_RIGHT (GUID_REPORT, ID_CHELOVEKA, ACTIVE) "
                 "SELECT 'A0000000-0000-0000-0000-000000000001', ID_CHELOVEKA, 0 FROM EMPLOYE");
  Window->FillReportList(TestReports, 3, true);
  ASSERT_EQ(Window->RepItemBox->Items().Count(), 2);
  EXPECT_EQ(Window->RepItemBox->Items()[0], "Остатки A/B");
  EXPECT_EQ(Window->GetReportPageIndex(0), 1);
  EXPECT_EQ(Window->GetReportPageIndex(1), 2);
  EXPECT_EQ(Window->GetReportPageIndex(2), -1);
  EXPECT_EQ(Window->GetReportHint(1), "Карты клиентов");

  Window->RepItemBox->SetItemIndex(1);
  // The handler is called by hand after the index is set, and brings the page and the caption of
  // the selected report in line with the list.
  Window->RepItemBoxSelect(Window->RepItemBox);
  EXPECT_EQ(Window->ParamPageControl->ActivePageIndex(), 2);
  EXPECT_EQ(Window->GetItemBox(Window->ParamPageControl->ActivePage())->Caption(), " Реестр карт ");
  EXPECT_EQ(Window->stSelectedRep->Caption(), "Карты клиентов");
}

TEST_F(ReportWindowTest, ParamPagesClipAndIgnoreNegativeIndexes) {
  // An index past the end is clipped to the last page, whereas -1 changes nothing, so the last
  // page stays active. Showing the window then selects page 0 for the first report.
  Window->SetParamPage(7);
  EXPECT_EQ(Window->ParamPageControl->ActivePageIndex(), TTestReportWindow::ParamPages - 1);
  Window->SetParamPage(-1);
  EXPECT_EQ(Window->ParamPageControl->ActivePageIndex(), TTestReportWindow::ParamPages - 1);
  Window->Show();
  for (int i = 0; i < Window->ParamPageControl->PageCount(); ++i)
    EXPECT_FALSE(Window->ParamPageControl->Pages(i)->TabVisible);
  EXPECT_EQ(Window->ParamPageControl->ActivePageIndex(), 0);  // the first report's page
}

TEST_F(ReportWindowTest, CheckButtonsAndTheWheel) {
  Window->RepItemBox->SetItemEnabled(1, false);
  Window->SelBtnClick(nullptr);
  EXPECT_TRUE(Window->RepItemBox->Checked(0));
  EXPECT_FALSE(Window->RepItemBox->Checked(1));
  Window->InvertBtnClick(nullptr);
  EXPECT_FALSE(Window->RepItemBox->Checked(0));
  EXPECT_FALSE(Window->RepItemBox->Checked(1));
  EXPECT_TRUE(Window->RepItemBox->Checked(0) == false && Window->RepItemBox->Checked(2) == false);

  Window->RepItemBox->SetItemIndex(0);
  EXPECT_FALSE(Window->RepItemBoxMouseWheel(120));  // up on the first line
  EXPECT_EQ(Window->RepItemBox->ItemIndex(), 0);
  EXPECT_TRUE(Window->RepItemBoxMouseWheel(-120));
  EXPECT_EQ(Window->RepItemBox->ItemIndex(), 1);
}

TEST_F(ReportWindowTest, NoRepParamsLabelGetsTheMessage) {
  auto* label = new TLabel(Window);
  // The caption serves as a placeholder that SetupLabel recognises and replaces with the
  // translated message.
  label->SetCaption("%norepparams");
  Window->SetupLabel(label);
  EXPECT_EQ(label->Caption(), TranslateAplText(rstr_msg_NoReportParams));
}

// --- Run loop: show and print -------------------------------------------------------------------

TEST_F(ReportWindowTest, ShowsOneReportOrASeriesThroughTheViewer) {
  Window->AddClient("Альфа", "alfa@x.ru", true);
  Run({0});
  EXPECT_EQ(ModuleCalls(), (std::vector<std::string>{"Show"}));
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_TRUE(Commands[0].starts_with("view "));

  ModuleCalls().clear();
  // A single report goes through the module's Show, several go through the series call with their
  // position and the total. The count below covers both runs, one run record per report: 1 + 3 =
  // 4.
  Run({0, 1, 2});
  EXPECT_EQ(ModuleCalls(), (std::vector<std::string>{"Series 1/3", "Series 2/3", "Series 3/3"}));
  EXPECT_EQ(CountOf(*Session, "SELECT COUNT(*) FROM SRV_REPORTS_RUN"), 4);
}

TEST_F(ReportWindowTest, AutoPrintGoesToTheDefaultPrinterWithoutPrinters) {
  Window->AddClient("Альфа", "alfa@x.ru", true);
  Window->ReportSettings1->AutoPrint = true;
  Window->ReportSettings1->Copies = 2;
  // A printer is chosen by index, but the machine offers none, so the module is given -1 and the
  // print command ends with an empty printer name after the two copies. The module's Show call
  // still follows the printing.
  Window->ReportSettings1->PrinterIndex = 1;
  Run({0});
  EXPECT_EQ(ModuleCalls(), (std::vector<std::string>{"Print 2 -1", "Show"}));
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_TRUE(Commands[0].starts_with("print ")) << Commands[0];
  EXPECT_TRUE(Commands[0].ends_with(".xlsx 2 ")) << Commands[0];  // two copies, the default printer
}

TEST_F(ReportWindowTest, AStoppedSeriesIsNotCreated) {
  Window->AddClient("Альфа", "", true);
  Window->Factory = [](TRepCaptionItem* Item) {
    auto report = std::make_shared<TFakeReport>();
    // The first report says that the series does not go on, and that puts it among the reports not
    // created. The report at index 2 is unaffected and must not be listed there.
    report->SeriesGoesOn = Item->ItemIndex != 0;
    return report;
  };
  Run({0, 2});
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrRepsIsNotCreated)));
  EXPECT_TRUE(SummaryHas("Оборот по клиентам"));
  EXPECT_FALSE(SummaryHas("Реестр карт"));
}

// --- Run loop: guard, checks, factory ------------------------------------------------------------

TEST_F(ReportWindowTest, ClicksTooSoonAreIgnored) {
  Window->AddClient("Альфа", "", true);
  Run({0});
  ASSERT_EQ(ModuleCalls().size(), 1u);
  // Dates count in days, so dividing by 86400 turns seconds into days. A start 0.1 s after the
  // last run is dropped without a message; after a further 1.5 s the next one is accepted. The
  // clock is moved by hand to keep the test independent of real time.
  Now += 0.1 / 86400;  // a double click
  Window->RunReports();
  EXPECT_EQ(ModuleCalls().size(), 1u);
  EXPECT_FALSE(Window->Running());
  Now += 1.5 / 86400;
  Window->RunReports();
  EXPECT_EQ(ModuleCalls().size(), 2u);
}

TEST_F(ReportWindowTest, APeriodBackwardsStopsTheRunWithoutSummary) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  // The start lies after the end. The run stops before any module call with a message that names
  // the start date, and no summary is shown because nothing was attempted.
  Window->SetBeginDate(EncodeDate(2024, 3, 31));
  Window->SetEndDate(EncodeDate(2024, 3, 1));
  Run({0});
  EXPECT_TRUE(ModuleCalls().empty());
  EXPECT_TRUE(Dialogs.ShownLists.empty());
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_NE(Boxes.Shown.back().Text.find(DateTimeToStr(EncodeDate(2024, 3, 31))), std::string::npos);
}

TEST_F(ReportWindowTest, NothingCheckedOrNoRecordsStopTheRun) {
  // There are no clients yet either, but the one box shown is about the reports: the check for
  // selected reports comes before the check for marked records. With a report chosen and the
  // client unmarked, the second check stops the run.
  Run({});
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstr_msg_RepsIsNotSel));

  Window->AddClient("Альфа", "", false);
  Run({0});
  EXPECT_EQ(Boxes.Shown.back().Text, TranslateAplText(rstr_msg_RecForRepsIsNotSel));
  EXPECT_TRUE(ModuleCalls().empty());
}

TEST_F(ReportWindowTest, CurrentRecordOfAnEmptyListIsAnError) {
  Window->Show();
  // In this mode the run uses the row the cursor stands on, not the marks. With no rows there is
  // no current one, and the message differs from the one for missing marks.
  Window->ReportSettings1->SetUseCurrentRecord(true);
  Run({0});
  EXPECT_EQ(Boxes.Shown.back().Text, TranslateAplText(rstr_msg_NoRecForReps));
  EXPECT_TRUE(Dialogs.ShownLists.empty());
}

TEST_F(ReportWindowTest, FactoryWithoutReportListsItUnlessItRecordedItsRefusal) {
  Window->AddClient("Альфа", "", true);
  Window->Factory = [this](TRepCaptionItem* Item) -> IEXLReportDMPtr {
    // A factory may return null for two reasons. If it has recorded its own refusal, the run must
    // not add a second line for that report; otherwise the report is listed. The flag has to be
    // cleared after each report, or the refusal of one would hide the next.
    Window->RefusalRecorded = Item->ItemIndex == 1;
    return nullptr;
  };
  Run({0, 1});
  EXPECT_TRUE(SummaryHas("Оборот по клиентам"));
  EXPECT_FALSE(SummaryHas("Остатки A/B"));
  EXPECT_FALSE(Window->RefusalRecorded);  // cleared after each report
}

TEST_F(ReportWindowTest, AFailingRunRecordNeverStopsTheLoop) {
  Window->AddClient("Альфа", "", true);
  // Makes the writing of the run record fail by pointing the package at a name that does not
  // exist. Both reports must still be made, since the record is only bookkeeping.
  Window->opMENUPACK->SetPackageName("NO_SUCH_PACK");
  Run({0, 2});
  EXPECT_EQ(ModuleCalls(), (std::vector<std::string>{"Series 1/2", "Series 2/2"}));
}

TEST_F(ReportWindowTest, AFactoryExceptionEndsTheRunAndRestoresTheRows) {
  Window->AddClient("Альфа", "", true);
  Window->AddClient("Бета", "", false);
  Window->Show();
  // The cursor is put on the unmarked client, which the run's mark filter hides. After the
  // exception both have to be undone: the cursor is back on "Бета" and both rows are visible
  // again.
  Window->Clients->Last();
  Window->Factory = [](TRepCaptionItem*) -> IEXLReportDMPtr { throw Exception("broken"); };
  EXPECT_THROW(Run({0}), Exception);
  EXPECT_FALSE(Window->Running());
  EXPECT_EQ(Window->Clients->FieldByName("NAME")->AsString(), "Бета");
  EXPECT_EQ(Window->Clients->RecordCount(), 2);  // the mark filter is gone
}

// A malformed template fails its own report, listed with the reason naming
// the part; the reports after it still run.
TEST_F(ReportWindowTest, ABrokenTemplateFailsItsReportAndTheRunGoesOn) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  const std::string reason = "Workbook file \"t.xlsx\": part xl/styles.xml cell format 0 refers to font 7";
  Window->Factory = [this, reason](TRepCaptionItem* Item) -> IEXLReportDMPtr {
    // The first report fails while it is being made, the second while it is being saved, and the
    // third succeeds. Neither exception may leave the run, so one file is expected in the folder.
    if (Item->ItemIndex == 0) throw EEXLError(reason);
    auto report = std::make_shared<TFakeReport>();
    report->SetTitle(Item->Caption);
    Window->LastReport = report.get();
    if (Item->ItemIndex == 1) report->SaveFailure = reason;  // raised while saving: listed as not saved
    return report;
  };
  EXPECT_NO_THROW(Run({0, 1, 2}));
  EXPECT_FALSE(Window->Running());
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrRepsIsNotCreated)));
  EXPECT_TRUE(SummaryHas("<" + reason + ">"));
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrSavedReps)));
  EXPECT_EQ(Files(Home + "saved").size(), 1u);  // the third report was saved
}

TEST_F(ReportWindowTest, AUserBreakIsAnnouncedNotRaised) {
  Window->AddClient("Альфа", "", true);
  // A break by the user is an ordinary end of the run: it is shown in a message box and does not
  // escape to the caller as other factory exceptions do.
  Window->Factory = [](TRepCaptionItem*) -> IEXLReportDMPtr { RaiseUserBreak(); };
  EXPECT_NO_THROW(Run({0}));
  EXPECT_EQ(Boxes.Shown.back().Text, TranslateAplText(rstr_msg_AbortByUser));
}

// --- A lost connection --------------------------------------------------------------------------

// A database failure in the middle of a run, one workbook per client: where
// it strikes, with what Oracle number, and what the run must do about it.
struct LostConnectionCase {
  const char* Name;
  int Code;            // the Oracle number of the failure
  bool WhileSaving;    // raised by the save, not by the module's making
  bool Lost;           // the connection is gone: the summary counts what is not made
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages; without it
// the structure would be printed as raw bytes.
void PrintTo(const LostConnectionCase& c, std::ostream* os) { *os << c.Name; }

// The window fixture already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class LostConnectionTest : public ReportWindowTest, public ::testing::WithParamInterface<LostConnectionCase> {};

// Five clients (one more unmarked), two reports, one workbook per client:
// the third client's step fails. The run stops there (no step after it),
// the two workbooks made are saved, and, when the connection is lost, the
// summary counts the rest of the first report and all of the second with
// the server's reason; any other failure ends the run as it always did.
TEST_P(LostConnectionTest, TheRunStopsAtTheFailureAndCountsWhatItDidNotMake) {
  const LostConnectionCase& c = GetParam();
  for (const char* name : {"Альфа", "Бета", "Гамма", "Дельта", "Эпсилон"}) Window->AddClient(name, "", true);
  // The unmarked client must not enter the counts below, but has to be among the six rows once the
  // filter is removed.
  Window->AddClient("Зета", "", false);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->SetSplitByRecords(true);
  // Shaped like a real database error: the failing call in front, then the Oracle message, then
  // further server text and the SQL. The summary is expected to quote the Oracle message alone.
  const std::string failure = "TOraQuery.Open: OraQuery1: " + OraMessage(c.Code, "end-of-file on communication channel") +
                              "\r\n\tmore of the server's text\r\nSELECT 1 FROM DUAL";
  int steps = 0;
  Window->Factory = [&](TRepCaptionItem* Item) -> IEXLReportDMPtr {
    auto report = std::make_shared<TFakeReport>();
    report->SetTitle(Item->Caption);
    // The factory is called once per client and report, so the third call is the third client of
    // the first report. The failure is raised either here or, in the saving case, later by the
    // fake report's save; both must stop the run at the same client.
    if (++steps == 3) {
      if (!c.WhileSaving) throw EOraError(failure, c.Code);
      report->SaveFailure = failure;
      report->SaveFailureCode = c.Code;
    }
    return report;
  };
  try {
    Run({0, 2});
    ADD_FAILURE() << "the run did not raise the failure";
  } catch (const EOraError& E) {
    // The exception has to reach the caller with its number intact, which is why it is caught here
    // instead of being checked by type alone.
    EXPECT_EQ(E.ErrorCode(), c.Code);
  }
  EXPECT_FALSE(Window->Running());
  EXPECT_EQ(Window->StepRecords, (std::vector<std::string>{"Альфа", "Бета", "Гамма"}));
  EXPECT_EQ(Files(Home + "saved").size(), 2u);
  EXPECT_EQ(Window->Clients->RecordCount(), 6);  // the mark filter is gone
  const std::string title = TranslateAplText(rstrNotMadeConnectionLost) + ": ";
  if (!c.Lost) {
    EXPECT_FALSE(SummaryHas(title));
    return;
  }
  const std::vector<std::string> lines = Summary();
  // Two reports for five marked clients make ten workbooks. Two were saved before the failure, so
  // eight are counted: three left of the first report and five of the second.
  const auto at = std::find(lines.begin(), lines.end(), TReportResults::Separator + title + "8");
  ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
  // The comparison runs to the end of the summary, so this section must also be the last one, with
  // the reason first and then one line per report that has workbooks missing.
  EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()),
            (std::vector<std::string>{
                Format(TranslateAplText(rstr_fmt_ConnectionLost),
                       {OraMessage(c.Code, "end-of-file on communication channel")}),
                "Оборот по клиентам\t3", "Реестр карт\t5"}));
  // The workbooks made before the loss are listed as saved; the failed step
  // is counted among those not made, not listed as not saved.
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrSavedReps)));
  EXPECT_FALSE(SummaryHas(TranslateAplText(rstrNotSaved)));
}

// The last case is the counterpart: a missing table is a database error as well, but the
// connection survives, so the run ends without the section on lost work. The name function gives
// readable test names, for which GoogleTest accepts letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Failures, LostConnectionTest,
    ::testing::Values(LostConnectionCase{"EndOfFileOnChannel", 3113, false, true},
                      LostConnectionCase{"NotConnected", 3114, false, true},
                      LostConnectionCase{"SessionKilled", 28, false, true},
                      LostConnectionCase{"LostWhileSaving", 3113, true, true},
                      LostConnectionCase{"TableMissingIsNoLoss", 942, false, false}),
    [](const ::testing::TestParamInfo<LostConnectionCase>& info) { return std::string(info.param.Name); });

// One report per run, not per client: each report not made counts once.
TEST_F(ReportWindowTest, ALostConnectionCountsEachReportNotMadeOnce) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->Factory = [this](TRepCaptionItem* Item) -> IEXLReportDMPtr {
    // The first report is already saved when the second fails, and the third is never started.
    // Without a split by client each of the two counts as one, hence the total of 2.
    if (Item->ItemIndex == 1) throw EOraError("ORA-03113: end-of-file on communication channel", 3113);
    auto report = std::make_shared<TFakeReport>();
    report->SetTitle(Item->Caption);
    return report;
  };
  EXPECT_THROW(Run({0, 1, 2}), EOraError);
  EXPECT_EQ(Files(Home + "saved").size(), 1u);
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrNotMadeConnectionLost) + ": 2"));
  EXPECT_TRUE(SummaryHas("Остатки A/B\t1"));
  EXPECT_TRUE(SummaryHas("Реестр карт\t1"));
  // The next run starts with a clean summary.
  Window->Factory = [](TRepCaptionItem* Item) -> IEXLReportDMPtr {
    auto report = std::make_shared<TFakeReport>();
    report->SetTitle(Item->Caption);
    return report;
  };
  Run({0});
  EXPECT_FALSE(SummaryHas(TranslateAplText(rstrNotMadeConnectionLost)));
}

// --- Save mode -----------------------------------------------------------------------------------

TEST_F(ReportWindowTest, SavesIntoTheFolderWithUniqueNames) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  Run({1});
  // The same report is saved twice to force a clash of names. The space and the slash in "Остатки
  // A/B" become underscores, and the second file gets a 0 appended so that it does not overwrite
  // the first.
  Run({1});
  EXPECT_EQ(Files(Home + "saved"), (std::vector<std::string>{"Остатки_A_B.xlsx", "Остатки_A_B0.xlsx"}));
  EXPECT_TRUE(SummaryHas(Home + "saved/Остатки_A_B0.xlsx"));
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrSavedReps)));
}

// Makes a folder take no files, even for root (the immutable flag); false
// when this machine cannot.
bool MakeReadOnly(const std::string& Folder, bool ReadOnly) {
  chmod(Folder.c_str(), ReadOnly ? 0555 : 0755);
  // Permission bits do not stop root, so a further barrier is needed when the tests run as root.
  // Not every file system supports the flag, so failures are tolerated here and the outcome is
  // measured at the end.
  if (geteuid() == 0) {
    const int fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      int flags = 0;
      if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // The flags are read first and one bit is changed, so that the folder's other attributes
        // survive.
        flags = ReadOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      close(fd);
    }
  }
  // Restoring write access reports true in any case. Making the folder read-only reports true only
  // if the system really denies writing.
  return !ReadOnly || access(Folder.c_str(), W_OK) != 0;
}

// A folder that exists but takes no files is reported as such, with the
// system's reason, never as a folder that does not exist.
TEST_F(ReportWindowTest, AReadOnlyFolderIsReportedAsNotWritable) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  const std::string folder = Home + "saved";
  fs::create_directories(folder);
  if (!MakeReadOnly(folder, true)) {
    // The attempt may have worked in part, so it is undone before the test is skipped; an
    // immutable folder could not be cleaned up afterwards.
    MakeReadOnly(folder, false);
    GTEST_SKIP() << "no read-only folder on this machine";
  }
  Run({1});
  // The system's own reason is read while the folder is still locked, and before another call can
  // overwrite errno. It is not fixed in the test because permission bits and the immutable flag
  // can give different errors.
  const int error = access(folder.c_str(), W_OK) != 0 ? errno : 0;
  // Unlocked before the first assertion, since a failing ASSERT leaves the test at once and the
  // folder would stay locked.
  MakeReadOnly(folder, false);
  ASSERT_FALSE(Boxes.Shown.empty());
  const std::string text = Boxes.Shown.back().Text;
  EXPECT_NE(text.find("\"" + folder + "\" недоступна для записи: " + std::strerror(error)), std::string::npos)
      << text;
  EXPECT_EQ(text.find(Format(TranslateAplText(rstr_fmtmsg_FldrNotExstsNotCrtd), {folder})), std::string::npos);
  EXPECT_TRUE(Files(folder).empty());
}

TEST_F(ReportWindowTest, EmptyReportsWriteNoFile) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->Factory = [](TRepCaptionItem*) {
    auto report = std::make_shared<TFakeReport>();
    // A report without data still counts as made, but saving it would leave a useless workbook. It
    // goes to the no-data section of the summary instead.
    report->Empty = true;
    return report;
  };
  Run({0});
  EXPECT_TRUE(Files(Home + "saved").empty());
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrNoDataOnReps)));
}

TEST_F(ReportWindowTest, AFailedSaveIsListedAsNotSavedWithItsReason) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->Factory = [](TRepCaptionItem* Item) {
    auto report = std::make_shared<TFakeReport>();
    if (Item->ItemIndex == 0) report->SaveFailure = "disk full";
    return report;
  };
  Run({0, 2});
  const std::vector<std::string> summary = Summary();
  const auto notSaved = std::find_if(summary.begin(), summary.end(), [](const std::string& line) {
    return line.find(TranslateAplText(rstrNotSaved)) != std::string::npos;
  });
  ASSERT_NE(notSaved, summary.end());
  // The line after the section's header is read next, so it must be known to exist; the header
  // being the last line would make notSaved[1] run past the end.
  ASSERT_NE(notSaved + 1, summary.end());
  EXPECT_NE(notSaved[1].find("disk full"), std::string::npos);
  EXPECT_NE(notSaved[1].find("Оборот по клиентам"), std::string::npos);
  EXPECT_EQ(Files(Home + "saved"), (std::vector<std::string>{"Реестр_карт.xlsx"}));  // the next report still ran
}

TEST_F(ReportWindowTest, AFolderThatCannotBeMadeStopsTheRun) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  // An ordinary file stands where a parent folder is needed, so the folder cannot be created by
  // any user, root included. The run has to find this out before the first module call and name
  // the path in its message.
  std::ofstream(Home + "blocked") << "a file";
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->ReportSettings1->SetFldrSavingRep(Home + "blocked/reports");
  Run({0});
  EXPECT_TRUE(ModuleCalls().empty());
  EXPECT_NE(Boxes.Shown.back().Text.find(Home + "blocked/reports"), std::string::npos);
}

TEST_F(ReportWindowTest, NotPreparedReportsAreAnnouncedNotSaved) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->Factory = [](TRepCaptionItem*) {
    auto report = std::make_shared<TFakeReport>();
    // A report that was not prepared is a mistake in the calling order, not a failed save. The run
    // shows a message mentioning Prepare and writes no file.
    report->Prepared = false;
    return report;
  };
  Run({0});
  EXPECT_TRUE(Files(Home + "saved").empty());
  EXPECT_NE(Boxes.Shown.back().Text.find("Prepare"), std::string::npos);
}

// A workbook component delivered directly: built into its file through a
// temporary one, so a failed build leaves the old file whole.
TEST_F(ReportWindowTest, ComponentReportsAreBuiltIntoTheirFileOrListedWithTheError) {
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  // Unique names are switched off so that the second build aims at the file the first one wrote.
  // The name is made of the record, an underscore and the cleaned report caption; the space inside
  // the record is kept.
  Window->ReportSettings1->IsNewFileName = false;
  TRepCaptionItem item("{G}", "Реестр карт", 2, 2);
  TEXLReport good(nullptr);
  good.SetTemplate(FakeTemplate());
  EXPECT_FALSE(Window->ProceedEXLReport(&item, &good, "Клиент 1", 0, 1));
  const std::string file = Home + "saved/Клиент 1_Реестр_карт.xlsx";
  ASSERT_TRUE(fs::exists(file));
  const auto written = fs::file_size(file);

  TEXLReport broken(nullptr);
  // The template does not exist, so this build fails. The old file must keep its size, no
  // temporary file may stay beside it, and the error has to appear in the results.
  broken.SetTemplate(Home + "missing.xlsx");
  Window->ProceedEXLReport(&item, &broken, "Клиент 1", 0, 1);
  EXPECT_EQ(fs::file_size(file), written);
  EXPECT_EQ(Files(Home + "saved"), (std::vector<std::string>{"Клиент 1_Реестр_карт.xlsx"}));
  TStringList lines;
  // The const_cast is needed because taking the summary empties the lists, while the window hands
  // out its results as const.
  const_cast<TReportResults&>(Window->Results()).TakeSummary(lines);
  bool notSaved = false;
  for (int i = 0; i < lines.Count(); ++i) notSaved |= lines[i].find("missing.xlsx") != std::string::npos;
  EXPECT_TRUE(notSaved);
}

// A component whose build loses the connection files no unsaved workbook:
// the loss stops the run, and nothing is left under the report's name.
TEST_F(ReportWindowTest, AComponentThatLosesTheConnectionIsNoFailedSave) {
  Window->Show();
  Window->ReportSettings1->SetRepMode(rmSave);
  TRepCaptionItem item("{G}", "Реестр карт", 2, 2);
  // Both ways of naming are tried, the fixed name and the unique one, because either could leave a
  // file behind when the build breaks off.
  for (const bool unique : {false, true}) {
    SCOPED_TRACE(unique);
    Window->ReportSettings1->IsNewFileName = unique;
    TEXLReport report(nullptr);
    report.SetTemplate(FakeTemplate());
    // Raises the loss from inside the build, after the delivery has begun. It must come out as the
    // original EOraError and must not be turned into a not-saved line, as a missing template is.
    report.OnBeforeBuild = [](TEXLReport*) {
      throw EOraError("TOraQuery.Open: ORA-03113: end-of-file on communication channel", 3113);
    };
    EXPECT_THROW(Window->ProceedEXLReport(&item, &report, "Клиент 1", 0, 1), EOraError);
    EXPECT_EQ(Files(Home + "saved"), std::vector<std::string>{});
    EXPECT_EQ(Window->Results().List(rrkNotSaved).Count(), 0);
  }
}

// --- E-mail mode ----------------------------------------------------------------------------------

class EMailRunTest : public ReportWindowTest {
 protected:
  // The clients cover the cases of a mail run: two marked with an address, one marked without an
  // address, which must be refused, and one with an address but unmarked, which must be ignored.
  void SetUp() override {
    ReportWindowTest::SetUp();
    Window->AddClient("Альфа", "alfa@x.ru", true);
    Window->AddClient("Бета", "", true);
    Window->AddClient("Гамма", "gamma@x.ru", true);
    Window->AddClient("Дельта", "delta@x.ru", false);
    Window->Show();
    Window->SetEMailModeAllowed(true);
    Window->ReportSettings1->SetRepMode(rmEMail);
  }
  // The part of a file's path below the send folder: the address, then today's date as a folder.
  // Files returns relative paths, so this can be joined with a file name directly.
  std::string Dated(const std::string& Address) const {
    return Address + "/" + FormatDateTime("yyyy-mm-dd", Date()) + "/";
  }
};

TEST_F(EMailRunTest, EveryCheckedRecordGetsItsOwnReportInItsAddressFolder) {
  Run({0});
  // "Бета" never reaches the report step: the missing address is found beforehand and filed as a
  // refusal with its reason. "Дельта" is not marked and leaves no trace in the summary.
  EXPECT_EQ(Window->StepRecords, (std::vector<std::string>{"Альфа", "Гамма"}));
  EXPECT_EQ(Files(Home + "send"), (std::vector<std::string>{Dated("alfa@x.ru") + "Оборот_по_клиентам.xlsx",
                                                             Dated("gamma@x.ru") + "Оборот_по_клиентам.xlsx"}));
  ASSERT_EQ(FilesForEMail().GetCount(), 2);
  EXPECT_EQ(FilesForEMail().GetAddress(0), "alfa@x.ru");
  EXPECT_TRUE(SummaryHas(TranslateAplText(rstrRefusedRepsCreation)));
  EXPECT_TRUE(SummaryHas("<" + TranslateAplText(rstrNoEMail) + ">"));
  EXPECT_TRUE(SummaryHas("\tБета"));
  EXPECT_FALSE(Window->GetSplitByRecords());  // mail to each record lasts one run
}

TEST_F(EMailRunTest, AFixedAddressTakesEveryReport) {
  // An address given by the operator replaces those of the clients, so both reports land in one
  // folder and are made once each instead of once per client.
  Window->ReportSettings1->SetOperatorValue("address=boss@x.ru");
  Run({0, 2});
  EXPECT_EQ(Files(Home + "send"), (std::vector<std::string>{Dated("boss@x.ru") + "Оборот_по_клиентам.xlsx",
                                                             Dated("boss@x.ru") + "Реестр_карт.xlsx"}));
}

TEST_F(EMailRunTest, SaveModeRunsNoRefusalChecks) {
  Window->ReportSettings1->SetRepMode(rmSave);
  // "Бета" has no address, but that matters to mail alone. Saving makes one file for the whole run
  // and refuses nobody.
  Run({0});
  EXPECT_EQ(Files(Home + "saved").size(), 1u);
  EXPECT_FALSE(SummaryHas(TranslateAplText(rstrRefusedRepsCreation)));
}

// Sending the queue to a local SMTP server: one letter per address with the
// workbooks packed into Reports.zip; the queue empties.
class EMailSendTest : public EMailRunTest {
 protected:
  void SetUp() override {
    // Skipping here, before the window is built, keeps the test body from running on a machine
    // without the SMTP server package.
    if (!SmtpSinkAvailable()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    EMailRunTest::SetUp();
    Settings("E-MAIL", "From", "reports@zk.ru");
    Settings("E-MAIL", "Sbct", "Отчеты");
    Settings("E-MAIL", "SendErrorCount", "1");
    Settings("E-MAIL", "SendErrorTimeOut", "0");
  }
  void StartSink(const std::vector<std::string>& Options) {
    Sink = std::make_unique<TSmtpSink>(Home + "sink", Options);
    ASSERT_NE(Sink->Port, 0);
    Settings("E-MAIL", "Srv", "127.0.0.1");
    // The port is known only once the server has started, so the mail settings have to be written
    // after it and before the window sends.
    Settings("E-MAIL", "Port", std::to_string(Sink->Port));
  }
  std::unique_ptr<TSmtpSink> Sink;
};

TEST_F(EMailSendTest, SendsEachAddressItsPackage) {
  StartSink({});
  Run({0});
  ASSERT_EQ(FilesForEMail().GetCount(), 2);
  // The answer is queued in advance, because the action asks for confirmation while it runs and
  // would otherwise find no reply.
  Boxes.Answer(IDYES);
  Window->actSendReports->SetEnabled(true);
  Window->actSendReportsExecute(nullptr);
  const std::vector<fs::path> letters = Sink->Letters();
  ASSERT_EQ(letters.size(), 2u);
  // Two addresses mean two letters, each with its own package holding one workbook. After delivery
  // the queue is empty and the mail preparation has been undone.
  for (const fs::path& letter : letters)
    EXPECT_EQ(ZipNames(letter / "Reports.zip"), (std::vector<std::string>{"Оборот_по_клиентам.xlsx"}));
  EXPECT_EQ(FilesForEMail().GetCount(), 0);
  EXPECT_FALSE(Window->EMailPrepared());
}

TEST_F(EMailSendTest, AFailedAddressStaysQueuedAndIsNamed) {
  // The server rejects one of the two recipients. The other letter must still go out, and the
  // exception raised at the end has to name the rejected address so that the user can tell what is
  // left.
  StartSink({"--refuse", "gamma@x.ru"});
  Run({0});
  try {
    Window->SendReports();
    FAIL() << "the refused address raised nothing";
  } catch (const EMailSendError& E) {
    EXPECT_NE(E.Message().find("gamma@x.ru"), std::string::npos);
  }
  ASSERT_EQ(FilesForEMail().GetCount(), 1);
  EXPECT_EQ(FilesForEMail().GetAddress(0), "gamma@x.ru");
  EXPECT_EQ(Sink->Letters().size(), 1u);
  // The workbook has to outlive the failure, as the queued job still points to it and a later
  // attempt needs it.
  EXPECT_TRUE(fs::exists(Home + "send/" + Dated("gamma@x.ru") + "Оборот_по_клиентам.xlsx"));
  // The preparation is released on the failing path too; otherwise the next sending would trip
  // over the assertion against preparing twice.
  EXPECT_FALSE(Window->EMailPrepared());
}

TEST_F(EMailSendTest, AServerThatIsDownLosesNothing) {
  Settings("E-MAIL", "Srv", "127.0.0.1");
  // Nothing is expected to listen on this port, so the connection itself fails and no address is
  // served. Both jobs have to remain for another attempt.
  Settings("E-MAIL", "Port", "1");
  Run({0});
  EXPECT_THROW(Window->SendReports(), Exception);
  EXPECT_EQ(FilesForEMail().GetCount(), 2);
}

// --- The queue in the window ---------------------------------------------------------------------

TEST_F(EMailRunTest, EmptyQueueSendsNothing) {
  Window->SendReports();
  EXPECT_EQ(Boxes.Shown.back().Text, TranslateAplText(rstrNothingToSend));
  EXPECT_FALSE(Window->EMailPrepared());
}

TEST_F(EMailRunTest, TheSendButtonFollowsTheQueue) {
  Run({0});
  Window->ActionList1Update(nullptr);
  EXPECT_TRUE(Window->actSendReports->Visible());
  EXPECT_TRUE(Window->pnlEmailOperation->Visible());
  // The files disappear behind the window's back. The next update drops the jobs whose files are
  // gone and then hides the button and the panel, so the queue is not merely displayed here but
  // also cleaned.
  fs::remove_all(Home + "send");
  Window->ActionList1Update(nullptr);
  EXPECT_EQ(FilesForEMail().GetCount(), 0);
  EXPECT_FALSE(Window->actSendReports->Visible());
  EXPECT_FALSE(Window->pnlEmailOperation->Visible());
}

TEST_F(EMailRunTest, CancellingKeepsTheFilesDeletingRemovesThem) {
  Run({0});
  Boxes.Answer(IDYES);
  Window->pmenuEMailItemCancelSendClick(nullptr);
  EXPECT_EQ(FilesForEMail().GetCount(), 0);
  EXPECT_EQ(Files(Home + "send").size(), 2u);
  // Moves the clock past the guard against double clicks; without this the second run would be
  // ignored.
  Now += 2.0 / 86400;
  Run({0});
  Boxes.Answer(IDYES);
  Window->pmenuEMailItemDelReportsClick(nullptr);
  EXPECT_EQ(FilesForEMail().GetCount(), 0);
  // The second run writes its two files under new names beside the first two, making four.
  // Deleting removes the files of the jobs still queued, and the two cancelled ones stay.
  EXPECT_EQ(Files(Home + "send").size(), 2u);  // the first run's files were only cancelled
}

TEST_F(EMailRunTest, ClosingAsksAboutPendingJobs) {
  Run({0});
  Boxes.Answer(IDNO);
  // Starts as false so that the handler has to allow the closing itself. "No" closes the window
  // and keeps both jobs, while "Cancel" must set the flag back to false.
  bool canClose = false;
  Window->FormCloseQuery(Window, canClose);
  EXPECT_TRUE(canClose);
  EXPECT_NE(Boxes.Shown.back().Text.find("2"), std::string::npos);
  EXPECT_EQ(FilesForEMail().GetCount(), 2);
  Boxes.Answer(IDCANCEL);
  Window->FormCloseQuery(Window, canClose);
  EXPECT_FALSE(canClose);
}

TEST_F(EMailRunTest, PrepareTwiceIsAProgrammingError) {
  // Preparing and releasing must come strictly in pairs: a second call of either kind raises an
  // assertion, so any code that prepares has to release on its failing paths as well.
  Window->PrepareByEmail();
  EXPECT_THROW(Window->PrepareByEmail(), EAssertionFailed);
  Window->UnPrepareByEmail();
  EXPECT_THROW(Window->UnPrepareByEmail(), EAssertionFailed);
}

// --- Operating-centre mail settings ------------------------------------------------------------------

TEST_F(ReportWindowTest, MailRecordsComeFromTheEMailParameters) {
  Settings("E-MAIL", "Srv", "smtp.zk.ru");
  Settings("E-MAIL", "Port", "2525");
  Settings("E-MAIL", "Usr", "robot");
  // With this switch at 0 the configured user name must not be passed on, although it is set. The
  // second half turns the switch on and prepares again, which shows that the settings are read
  // anew each time.
  Settings("E-MAIL", "ISPswrd", "0");
  Settings("E-MAIL", "Copy", "copy@zk.ru");
  Window->PrepareByEmail();
  EXPECT_EQ(Window->SMTPInfo()->SmtpServer, "smtp.zk.ru");
  EXPECT_EQ(Window->SMTPInfo()->SmtpPort, 2525);
  EXPECT_FALSE(Window->SMTPInfo()->NeedAuth);
  EXPECT_EQ(Window->SMTPInfo()->SmtpUser, "");  // no authentication: no user
  EXPECT_EQ(Window->MessageInfo()->Charset, "Windows-1251");
  EXPECT_EQ(Window->RecipientInfo()->CopyAddress, "copy@zk.ru");
  EXPECT_EQ(Window->RecipientInfo()->ToAddress, "");
  Window->UnPrepareByEmail();

  Settings("E-MAIL", "ISPswrd", "1");
  Window->PrepareByEmail();
  EXPECT_EQ(Window->SMTPInfo()->SmtpUser, "robot");
  Window->UnPrepareByEmail();
}

TEST_F(ReportWindowTest, EMailIdentityFollowsItsSwitches) {
  Window->ParamByName("USER_OF_EML")->SetValue(Variant(true));
  Window->ParamByName("EML_USER_NAME")->SetValue(Variant("Отдел отчетов"));
  // With the firm's switch off the sender's firm falls back to the FIRM_NAME parameter, while the
  // user's switch is on and the entered name is taken as it stands.
  Window->ParamByName("FIRM_OF_EML")->SetValue(Variant(false));
  Window->PrepareByEmail();
  EXPECT_EQ(Window->MessageInfo()->SenderName, "Отдел отчетов");
  EXPECT_EQ(Window->MessageInfo()->SenderFirm, Window->ParamByName("FIRM_NAME")->GetAsString());
  Window->UnPrepareByEmail();
}

// --- Master records --------------------------------------------------------------------------------

TEST_F(ReportWindowTest, SelectionBoxFiltersByTheMark) {
  Window->AddClient("Альфа", "", true);
  Window->AddClient("Бета", "", false);
  Window->Show();
  // The first button filters for marked rows and is coloured to show that some rows are hidden.
  // The third removes the filter and returns to the normal text colour.
  Window->SelectionBox->SetItemIndex(0);
  Window->SelectionBoxClick(Window->SelectionBox);
  EXPECT_EQ(Window->Clients->Filter(), "(RCHECK='+')");
  EXPECT_EQ(Window->Clients->RecordCount(), 1);
  EXPECT_EQ(Window->SelectionBox->Buttons(0)->Font.Color, clHotCaption);
  Window->SelectionBox->SetItemIndex(2);
  Window->SelectionBoxClick(Window->SelectionBox);
  EXPECT_EQ(Window->Clients->Filter(), "");
  EXPECT_EQ(Window->Clients->RecordCount(), 2);
  EXPECT_EQ(Window->SelectionBox->Buttons(2)->Font.Color, clWindowText);  // "Все" is neutral
}

TEST_F(ReportWindowTest, AnUnchangedFilterIsLeftAlone) {
  Window->AddClient("Альфа", "", true);
  Window->Show();
  Window->SelectionBox->SetItemIndex(0);
  Window->SelectionBoxClick(Window->SelectionBox);
  // Serves as a probe: the selection is unchanged, so the second click must do nothing. Had it
  // applied the filter again, Filtered would be true.
  Window->Clients->SetFiltered(false);  // somebody switched it off
  Window->SelectionBoxClick(Window->SelectionBox);
  EXPECT_FALSE(Window->Clients->Filtered());
}

TEST_F(ReportWindowTest, CurrentDataSetMustHaveADataMarkField) {
  TClientDataSet noMark(nullptr);
  noMark.SetName("cdsNoMark");
  noMark.FieldDefs().Add("NAME", ftString, 10);
  noMark.CreateDataSet();
  try {
    // The mark field is checked when the dataset is assigned, not at the first run, and the
    // message names the dataset so that the wrong assignment can be found.
    Window->SetCurrentDataSet(&noMark);
    FAIL();
  } catch (const EAssertionFailed& E) {
    EXPECT_NE(E.Message().find("CurrentDataSet := cdsNoMark, \"RCHECK\" field not found"), std::string::npos);
  }
  EXPECT_THROW(Window->SetCurrentDataSet(nullptr), EAssertionFailed);
}

TEST_F(ReportWindowTest, HasCheckedRecordsLooksForAMark) {
  Window->AddClient("Альфа", "", false);
  EXPECT_FALSE(Window->HasCheckedRecords());
  Window->AddClient("Бета", "", true);
  EXPECT_TRUE(Window->HasCheckedRecords());
}

TEST_F(ReportWindowTest, ServerMarkingNeedsTheSwitchAndAnOracleQuery) {
  Window->ServerRCheck = true;
  EXPECT_FALSE(Window->IsServerRCheck(Window->Clients, 0));  // not a TOraQuery
  // Being given a procedure depends on the index: one is returned for 3, while 2 yields an empty
  // function, which callers must test before calling.
  EXPECT_TRUE(static_cast<bool>(Window->GetServerRCheckProc(3)));
  EXPECT_FALSE(static_cast<bool>(Window->GetServerRCheckProc(2)));
}

// The window's query over the demo's clients with marks kept on the server.
TEST_F(ReportWindowTest, LargeQueriesAreMarkedOnTheServerAndThenFetchedWhole) {
  TOraQuery* query = Window->OraQuery1;
  query->SetSession(Session.get());
  // The outer join keeps clients that have no row in the marks table, and DECODE shows them as
  // "-". A client counts as marked, "+", when a row with its ROWID_QUERY exists for this service
  // and query name.
  query->SetSQLText(
      "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, V.ID, V.NAME, V.ROWID_QUERY\n"
      "FROM &shema.V_BGLCLIENT V, X$ORDER_LINES_REPORT X\n"
      "WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND &NAME_QUERY = X.NAME_QUERY(+) AND V.ROWID_QUERY = X.ROWID_QUERY(+)");
  query->MacroByName("shema")->SetValue("ZK");
  for (const char* macro : {"GUID_SERVICE", "NAME_QUERY"}) query->MacroByName(macro)->SetAsString("designed");
  query->Open();  // the fields exist, as a designed query's do
  TRCheckingObject& checking = *Window->CheckingObject();
  // The same service identifier goes to the checking object and to its data module, so that marks
  // written by one side are found by the other.
  checking.ServiceGUID = checking.RcheckDM()->ServiceGUID = DemoServiceGUID;
  checking.PrepareQuery(query);
  // Reopened so that the rows come from the query as PrepareQuery left it, not from the result
  // fetched before.
  query->Close();
  query->Open();
  const int rows = query->RecordCount();
  ASSERT_GT(rows, 1);

  EXPECT_FALSE(Window->IsServerRCheck(query, 0));  // the switch is off
  Window->ServerRCheck = true;
  // The threshold is inclusive: with one more than the row count the query stays below it, and
  // with exactly the row count it qualifies.
  Window->ServerRCheckThreshold = rows + 1;
  EXPECT_FALSE(Window->IsServerRCheck(query, 0));  // one row short
  Window->ServerRCheckThreshold = rows;
  ASSERT_TRUE(Window->IsServerRCheck(query, 0));

  // Switched off so that the procedure itself has to turn full fetching on. Counting the rows
  // marked "+" then shows that the marks written on the server have come back for all of them.
  query->SetFetchAll(false);
  Window->GetServerRCheckProc(0)(query);
  EXPECT_TRUE(query->FetchAll());
  int marked = 0;
  for (query->First(); !query->Eof(); query->Next()) marked += query->FieldByName("RCHECK")->AsString() == "+";
  EXPECT_EQ(marked, rows);
}

TEST_F(ReportWindowTest, PeriodIsStoredForTheSchemaWhenTheWindowCloses) {
  Window->Show();
  Window->SetBeginDate(EncodeDate(2024, 2, 1));
  Window->SetEndDate(EncodeDate(2024, 2, 29));
  Window->Close();
  // Closing only schedules the destruction, which takes place when messages are processed. The
  // pointer is cleared next because the window no longer exists and must not be freed or used
  // again.
  Application->ProcessMessages();
  Window = nullptr;  // freed on closing
  EXPECT_EQ(GetPeriodStarting("ZK"), EncodeDate(2024, 2, 1));
  EXPECT_EQ(GetPeriodEnding("ZK"), EncodeDate(2024, 2, 29));
}

}  // namespace
