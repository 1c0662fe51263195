// The engine's test module run from a report-list window: the run loop
// creates the real module over the demo database for each step and delivers
// it in every output mode — shown and printed through the viewer and print
// commands, saved into the folder, queued for e-mail and sent to a local
// SMTP server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EngineTestReport.h"
#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The report window of the shared fixture whose factory makes the engine
// test module over the clients checked in the grid, for the window's period.
class EngineRunLoopTest : public ReportWindowTest {
 protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FEngineSession.SetConnectString("sqlite:" + EngineDatabase().Path());
    FDb = EngineDatabase().Connect();
    FGrid = MakeClientGrid(*FDb);
    CheckRows(*FGrid, {2, 4, 5});
    Window->Factory = [this](TRepCaptionItem* Item) {
      auto* module = TEXLBaseMGComReportDM::CreateEx<TEngineTestReport>(nullptr, &FEngineSession, "ZK", FGrid.get());
      IEXLReportDMPtr report = module->GetInterface();
      module->Who = 2;
      report->SetTitle(Item->Caption);
      report->SetPeriod(Window->GetBeginDate(), Window->GetEndDate());
      report->Prepare();
      return report;
    };
    Window->AddClient("Альфа", "alfa@x.ru", true);
    Window->Show();
    Window->SetBeginDate(EncodeDate(2024, 1, 1));
    Window->SetEndDate(EncodeDate(2024, 12, 31));
  }

  // The turnover of the checked clients in 2024, or of one of them.
  double Turnover(const std::string& ClientIDs) const {
    const TDBParams year{{"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}};
    return FDb
        ->Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM TRN WHERE ID_CLIENT IN (" + ClientIDs +
                     ") AND DATEOF >= :B AND DATEOF < :E",
                 year)
        .AsDouble();
  }

  // The workbook holds the title, a footer per checked client with its
  // turnover and the grand total of them all.
  void ExpectCompleteReport(const std::string& File, const std::string& Title) {
    SCOPED_TRACE(File);
    ASSERT_TRUE(fs::exists(File));
    TWorkbook book;
    book.LoadFromFile(File);
    TWorksheet& sheet = book.Sheet(0);
    EXPECT_EQ(sheet.Value(1, 1).String(), Title);
    std::string all;
    for (int recNo : {2, 4, 5}) {
      FGrid->SetRecNo(recNo);
      const std::string id = FGrid->FieldByName("ID")->AsString();
      const std::string caption = "[" + id + "] " + FGrid->FieldByName("NAME")->AsString();
      const int footer = RowOf(sheet, Format(LoadResString("rrstr_fmt_TotalClient"), {caption}));
      ASSERT_GT(footer, 0) << caption;
      EXPECT_NEAR(sheet.Value(footer, 4).Number(), Turnover(id), 0.005) << caption;
      all += (all.empty() ? "" : ", ") + id;
    }
    const int total = RowOf(sheet, LoadResString("rrstrTotalReport"));
    ASSERT_GT(total, 0);
    EXPECT_GT(Turnover(all), 0);
    EXPECT_NEAR(sheet.Value(total, 4).Number(), Turnover(all), 0.005);
  }

  // The workbook named in a recorded command line after its verb.
  static std::string CommandFile(const std::string& Line, const std::string& Verb) {
    const std::size_t end = Line.rfind(".xlsx");
    if (!Line.starts_with(Verb + " ") || end == std::string::npos) return {};
    return Line.substr(Verb.size() + 1, end + 5 - Verb.size() - 1);
  }

 private:
  static int RowOf(TWorksheet& Sheet, const std::string& Text) {
    for (int row = 1; row <= Sheet.LastRow(); ++row)
      if (Sheet.Value(row, 1).IsString() && Sheet.Value(row, 1).String() == Text) return row;
    return 0;
  }

  TOraSession FEngineSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FGrid;
};

TEST_F(EngineRunLoopTest, ShowsOneReportAndASeriesThroughTheViewer) {
  Run({0});
  ASSERT_EQ(Commands.size(), 1u);
  ExpectCompleteReport(CommandFile(Commands[0], "view"), "Оборот по клиентам");

  Run({0, 2});
  ASSERT_EQ(Commands.size(), 3u);
  ExpectCompleteReport(CommandFile(Commands[1], "view"), "Оборот по клиентам");
  ExpectCompleteReport(CommandFile(Commands[2], "view"), "Реестр карт");
  EXPECT_TRUE(Boxes.Shown.empty());
}

// The printed workbook is a temporary one, gone after the print command:
// it is looked at while the command runs.
TEST_F(EngineRunLoopTest, PrintsTheCopiesOnTheDefaultPrinter) {
  Window->ReportSettings1->AutoPrint = true;
  Window->ReportSettings1->Copies = 2;
  const TEXLCommandRunner record = EXLCommandRunner();
  EXLCommandRunner() = [&](const std::string& Command, const std::vector<std::string>& Args, bool Wait) {
    ExpectCompleteReport(Args.at(0), "Оборот по клиентам");
    return record(Command, Args, Wait);
  };
  Run({0});
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_EQ(Commands[0].substr(0, 6), "print ");
  EXPECT_TRUE(Commands[0].ends_with(".xlsx 2 ")) << Commands[0];  // two copies, no printer named
}

TEST_F(EngineRunLoopTest, SavesACompleteWorkbookIntoTheFolder) {
  Window->ReportSettings1->SetRepMode(rmSave);
  Run({0});
  EXPECT_EQ(Files(Home + "saved"), (std::vector<std::string>{"Оборот_по_клиентам.xlsx"}));  // no temporary left
  EXPECT_TRUE(SummaryHas(Home + "saved/Оборот_по_клиентам.xlsx"));
  ExpectCompleteReport(Home + "saved/Оборот_по_клиентам.xlsx", "Оборот по клиентам");
  EXPECT_TRUE(Commands.empty());
}

// Every address gets a letter whose Reports.zip unpacks to the workbook.
TEST_F(EngineRunLoopTest, SendsTheWorkbookToEachAddress) {
  if (!SmtpSinkAvailable()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  TSmtpSink sink(Home + "sink", {});
  ASSERT_NE(sink.Port, 0);
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"From", "reports@zk.ru"}, {"Sbct", "Отчеты"}, {"SendErrorCount", "1"}, {"SendErrorTimeOut", "0"},
           {"Srv", "127.0.0.1"}, {"Port", std::to_string(sink.Port)}})
    Settings("E-MAIL", key, value);
  Window->AddClient("Гамма", "gamma@x.ru", true);
  Window->SetEMailModeAllowed(true);
  Window->ReportSettings1->SetRepMode(rmEMail);
  Run({0});
  ASSERT_EQ(FilesForEMail().GetCount(), 2);

  Boxes.Answer(IDYES);
  Window->actSendReports->SetEnabled(true);
  Window->actSendReportsExecute(nullptr);
  EXPECT_EQ(FilesForEMail().GetCount(), 0);
  const std::vector<fs::path> letters = sink.Letters();
  ASSERT_EQ(letters.size(), 2u);
  for (const fs::path& letter : letters) {
    const fs::path archive = letter / "Reports.zip";
    ASSERT_EQ(ZipNames(archive), (std::vector<std::string>{"Оборот_по_клиентам.xlsx"}));
    const fs::path unpacked = letter / "unpacked";
    const std::string unzip = std::string(Python) +
                              " -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \"" +
                              archive.string() + "\" \"" + unpacked.string() + "\"";
    ASSERT_EQ(std::system(unzip.c_str()), 0);
    ExpectCompleteReport((unpacked / "Оборот_по_клиентам.xlsx").string(), "Оборот по клиентам");
  }
}

}  // namespace
