// Every report of every plug-in, run by the console over demo centres of two
// sizes, each report in a process of its own: the table of their processor
// times, the growth from the smaller to the larger centre, and the sum.
// A report that grows more than five times for four times the data, or takes
// more than ten seconds, is marked, so that the next change can be compared.
//
//   all_reports_bench [--sizes 1000,4000] [--period "01.01.2024;31.12.2024"]
//                     [--plugin NAME]... [--report [SERVICE:]N]... [--jobs N]
//                     [--timeout SECONDS] [--console PATH] [--dir DIR] [--keep]
//                     [--postgres URI] [--runs N]
//
// The reports are those the console lists; the table below says how each
// runs (its options, the answers to its dialogs, a centre setting it needs),
// or why it is not run. The demo databases are made in DIR (the temporary
// folder by default) when missing or made by an earlier program; each report
// runs over a fresh copy, so that reports that write (invoices, postponed
// top-ups) do not change what the next one reads, with a settings folder of
// its own. Reports run --jobs at a time (half the processors by default):
// processor time is per process, so the figures do not depend on the
// parallelism. A run that fails, times out or saves no file is marked.
// With --runs N each report runs N times on each database, each time over a
// fresh copy, and the table gives the run of the median time: one run of a
// report of a second varies by a third from run to run on a busy machine.
// With --postgres too, the SQLite and the PostgreSQL runs of a report take
// turns, so that the machine's changes of speed weigh on both alike.
//
// With --postgres every report runs a second time, on PostgreSQL, with the
// same options, answers, setting and runs before it, and the table gives
// beside each SQLite time the PostgreSQL time and the ratio of the two,
// marking (!) a ratio over 1.5. The URI names a database of the server
// through which the bench makes databases of its own, e.g. that of
// scripts/pg-cluster:
//
//   scripts/pg-cluster start /tmp/zk_pg
//   all_reports_bench --sizes 1000 --postgres 'postgresql://zk@/zk?host=/tmp/zk_pg/socket'
//
// The demo centre of each size is written once into the database
// zk_bench_demo_SIZE (schema ZK), made again when missing or made by an
// earlier program (the database's comment holds the demo's schema stamp),
// and vacuumed and frozen as a database in service is. Each run gets a fresh
// copy of it, zk_bench_run_PLUGIN_SERVICE_REPORT_SIZE (CREATE DATABASE ...
// TEMPLATE), dropped after the run unless --keep.
//
// A PostgreSQL run's time is the console's processor time and the server's.
// The backends of the run's connections are children of the postmaster,
// and the postmaster's time of its children that ended (cutime and cstime
// of /proc/PID/stat) grows by theirs when it reaps them. It is read before
// and after the console's run, each time once every server process that came
// up since the copy was made has ended and been reaped. That holds only for
// a server on this machine that nothing else uses meanwhile, and for one
// PostgreSQL run at a time: the PostgreSQL runs take turns (one lock around
// them), while the SQLite runs still go --jobs at a time. An autovacuum
// worker that ends within a run counts in its time (a few clock ticks: the
// copies are frozen). The lines written as the runs end give the console's
// and the server's shares and the wall times of both runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchDemo.h"
#include "BenchProcess.h"
#include "DBDriver.h"
#include "SysUtils.h"

#ifdef ZK_HAVE_LIBPQ
#include <libpq-fe.h>
#else
typedef struct pg_conn PGconn;
#endif

namespace fs = std::filesystem;

namespace {

// How a report runs. Options follow "run PLUGIN SERVICE --report N"; in
// them and in the answers {period} stands for the bench's period, {end} for
// its last moment, {out} for the run's output folder and {before} for the
// folder of the runs before it.
struct TRunWay {
  TRunWay(std::string options, std::string answers = {}, std::string setting = {})
      : Options(std::move(options)), Answers(std::move(answers)), Setting(std::move(setting)) {}
  std::string Options;
  std::string Answers;  // the lines of an answers file (dialogs, pickers)
  std::string Setting;  // NAME=VALUE put into the SETTING table of the run's copy
  std::string Action;   // a window action run in place of the report list ("act")
  // Console runs over the copy before the report's, not timed: what the
  // report reads that the demo does not hold (stored documents, a
  // compensation carried out).
  struct TStep {
    std::string Command, Answers;
  };
  std::vector<TStep> Before;
  std::string Skip;     // why the report is not run
};

// A window action with its options, in place of the report list.
TRunWay Action(const std::string& action, const std::string& answers) {
  TRunWay way("", answers);
  way.Action = action;
  return way;
}

// A run that first needs what other runs make.
TRunWay After(std::vector<TRunWay::TStep> before, TRunWay way) {
  way.Before = std::move(before);
  return way;
}

TRunWay NotRun(const std::string& reason) {
  TRunWay way("");
  way.Skip = reason;
  return way;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) text.replace(at, what.size(), with);
  return text;
}

// Each plug-in's reports over every master record for the whole period;
// the options make them show their fullest variant.
const std::string AllRecords = "--check all --period {period}";
const std::string General = AllRecords;
const std::string GeneralMoment = AllRecords + " --set 'dtsPurseCardsRemainsDateOf={end}'";
const std::string GeneralPrice = AllRecords + " --set chkPriceDetail=1 --set CheckBoxTotalPrice=1 --set chkTotalPrice=1";
const std::string GeneralFirms =
    AllRecords + " --set rgWho=0 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1";
// Card balances apart, movements by document, payment orders.
const std::string GeneralBalance = GeneralFirms +
                                   " --set chkPlusSelectRemainder=1 --set RadioGroupSERVICE=2 --set chkLinkPayment=1"
                                   " --set chkDetalSrv=1 --set chkShowTotal=1 --set chkSeparateFixPriceARC=1";
// Debts as of a day when firms owe (10 January: the demo's firms pay their
// debts later in the year), with the current debt of the first week.
const std::string GeneralDebt = GeneralFirms +
                                " --set 'dtsAccountsReceivable=10.01.2024 12:00:00'"
                                " --set 'dtsAccountsReceivable2=10.01.2024 12:00:00' --set chbUseCurrentDebit=1"
                                " --set 'dtsAccountsReceivablePeriod=01.01.2024;07.01.2024'"
                                " --set 'dtsAccountsReceivable3=10.01.2024 12:00:00' --set dtsDateAccRec=11.01.2024"
                                " --set edtNumber1=41";
// A second period, card balances apart, every column.
const std::string GeneralTwoPeriods =
    AllRecords + " --set chkSecondPeriodPlusSelectRemainder=1 --set 'sdtSecondPeriod=01.04.2024;30.06.2024'"
                 " --set chkRepSaldoForPeriodTotalSumm=1 --set chkShowNumClient=1 --set chShowOverdraf=1";
const std::string GeneralCardTurnover =
    AllRecords + " --set chkCashSRVItog=1 --set chkSumFirstSrvice=1 --set chkShowTotalSRV=1 --set chkShowSrvCln=1"
                 " --set chkGroupByContractCardBalRep2=1 --set chbShowPOSPrice=1 --set chbShowCardTotal=1";
// Every outlet group, chosen in the picker.
const std::string EveryGroupPicked = "picker *\n";

const std::string Client = AllRecords +
                           " --set chkOutRestAccounFirstServ=1 --set chkConsiderHistoryCard=1"
                           " --set chkEXLClientCardCountShowAllClients=1";
const std::string ClientAccount = AllRecords + " --set chbGetPaymentName=1 --set chkTurnoverByAcquirerSrvTotal=1";
const std::string ClientPrice = AllRecords + " --set chbTotalSRV=1 --set chbServiceSummary9=1"
                                             " --set 'dtsBalanceFPDateOF={end}' --set chkServiceItog=1";
// Every notice state with the managers, both kinds of postponed operations.
const std::string ClientControl = AllRecords + " --set rgState=2 --set chkShowManager=1 --set rgTypeOI=2"
                                               " --set chkShowContactInfo=1 --set 'dtsBalAndLastNotice={end}'";
const std::string ClientCardOperation =
    AllRecords + " --set chkEXLClientCardsServicesCONTRACT=1 --set chkClCrdServUseHolderHistory=1"
                 " --set chbIsServicesTotal=1 --set chbEXLCardClientsOperationsShowNDS=1"
                 " --set chbEXLCardClientsOperationsShowDiscount=1 --set chkUseHolderHistory=1 --set chbEmployee=1";
const std::string ClientAct = AllRecords +
                              " --set chkShowCardHolder=1 --set chkShowCardHolder2=1 --set chkShowCardHolders=1"
                              " --set CB_ClientNewPage=1 --set chkUseBuxServiceName2=1 --set chkGroupByPOS=1";
const std::string ClientReconciliation =
    AllRecords + " --set RadioGroupSERVICE=1 --set chkRoundVatSumPrice=0 --set edtOKED=0123456"
                 " --set dtpTurnoverByLimitPeriod=15.02.2024 --set chkGroupByCardHolder=1"
                 " --set chkShowClientSummary=1 --set chkShowHolderSummary=1 --set chkShowContractWithoutTrn=1";
const std::string ClientDocument = AllRecords + " --set 'dtmDateOf={end}' --set 'mmArrearsPhrase3=Долг %0:s руб.'"
                                                " --set chOtherViewCover=1 --set chFormatCover=1 --set chPrintIDClient=1";
const std::string ClientTariffLetter =
    AllRecords + " --set chkTotals=1 --set 'dtsClientTarifOnDate={end}' --set chkShowEnteringTariff=1"
                 " --set chkDateAcRep=0 --set edtNameSystem=ZK --set chbThresholdShowPhone=1"
                 " --set chbThresholdShowFax=1";

const std::string Outlet = AllRecords + " --set CheckBox1=1 --set chbAmountSummary=1";
// The outlet-group page, every group.
const std::string OutletGroups = "--set PageControl2=tsPOSGroups --records V_POSGROUP --check all --period {period}";

// The outlet groups of the issuers' reports come from two pickers.
const std::string Issuer = AllRecords +
                           " --set EditPanelGrPos=click --set EditPanelGrpPOS=click --set chbServiceSummary=1"
                           " --set chbTotalByService=1 --set chShowPriceWithoutDiscont_EmService=1";
const std::string IssuerPicks = "picker *\npicker *\n";

// MetricsDesk's window has no marks: its reports run for the whole centre.
const std::string Metrics = "--period {period} --set 'dtsOnDate={end}' --set 'ScrollDateTime2={period}'";
// The questions of the questionnaire reports come from the question dialog.
const std::string MetricsQuestions = Metrics +
                                     " --set edtpnlFormQuestion=click --set edpAnswerQuestion=click"
                                     " --set edpClnNotRepQuestion=click --set edClnNotRepAnswer=Да";
const std::string MetricsQuestionAnswers = "dialog TfrmFormQuestion grdQuestion=1,1 result=OK\n"
                                           "dialog TfrmFormQuestion grdQuestion=2,1 result=OK\n"
                                           "dialog TfrmFormQuestion grdQuestion=1,2 result=OK\n";

const std::string Plastic = AllRecords;
const std::string PlasticTurnover = Plastic + " --set chbTotalSRV=1 --set chkReportTotals=1 --set chbTotalSRV5=1";
const std::string PlasticAct =
    Plastic + " --set chkShowLimit=1 --set chkPaymenEnabled=1 --set chkShowLimit2=1 --set chkPaymenEnabled2=1"
              " --set chbEmployee=1 --set chkCardsCount=1 --set chkShowTotalRemainder=1 --set chkShowDetails=1";
const std::string PlasticDetail =
    Plastic + " --set chbDetailServices=1 --set chbShowOP=1 --set chkShowOS=1 --set chbPOSTurnoverShowSRVTotals=1"
              " --set chbSettTempl=1 --set chkCardOperations2TotalByCount=1";

const std::string AllFirms = " --set chkTypeConsignee=1 --set chkTypeBuyer=1";
// The compensation reports of the tariffs 1 and 2 are made in the
// compensation's window, which is then closed without carrying it out.
const std::string Compensation = "acPrepare --set edtCheckTariffs=1,2";
std::string CompensationAnswers(int report) {
  return "box Yes\n"
         "dialog TfmPrepareComp sdtDates=\"{period}\" gbTrns=0 result=OK\n"
         "dialog TfmDTarifReports ReportSettings1=\"mode=save;folder={out}\" ScrollDateTime=\"{period}\" gbTrns=1"
         " chkTotalAmount=1 RepItemBox=+" +
         std::to_string(report) +
         " click=RepBtn\n"
         "dialog TfmDTarifReports result=Cancel\n";
}

// The time corrections window lists the tariff reports but has no report
// list of its own: they are measured as service 3's.
const std::string TimeCorrections = "service 3's reports, measured there";

// The compensation of the tariffs 1 and 2 over the period, carried out: the
// postponed top-ups are due from it.
const TRunWay::TStep CompensationDone = {"act RebateDesk 0 " + Compensation,
                                         "box Yes\n"
                                         "dialog TfmPrepareComp sdtDates=\"{period}\" gbTrns=0 result=OK\n"
                                         "dialog TfmDTarifReports click=actRunCompensation\n"
                                         "dialog TfmQuestComp result=OK\n"
                                         "dialog TfmCompTotal result=OK\n"};
// Every card's postponed top-up created.
const std::string TopUpsCreated = "dialog TfmSelectCardsClient edtMark=* click=btnCreate\n"
                                  "dialog TfmSelectCardsClient result=Cancel\nbox OK\n";

const std::string Advance = "--set chkTypeConsignee=yes --set chkTypeBuyer=yes";
const std::string AdvanceInvoices = Advance + " --set pcObjects=tsPay --check all";
const std::string TaxInvoicesMade = " --set chkCreateInvoice=1 --mode save --folder {before}";

struct TReportRow {
  std::string PlugIn;
  int Service, Report;
  TRunWay Way;
};

// One row per report; a report the console lists and the table does not
// runs with its plug-in's first options (AllRecords when none).
const std::vector<TReportRow> Table = {
    {"GeneralDesk", 0, 0, {GeneralBalance}},
    {"GeneralDesk", 0, 1, {GeneralMoment}},
    {"GeneralDesk", 0, 2, {General}},
    {"GeneralDesk", 0, 3, {GeneralPrice}},
    {"GeneralDesk", 0, 4, {GeneralPrice}},
    {"GeneralDesk", 0, 5, {General + " --set pnlGrpTO=click", EveryGroupPicked}},
    {"GeneralDesk", 0, 9, {GeneralBalance}},
    {"GeneralDesk", 0, 11, {GeneralBalance}},
    {"GeneralDesk", 0, 12, {GeneralTwoPeriods}},
    {"GeneralDesk", 0, 14, {GeneralTwoPeriods}},
    {"GeneralDesk", 0, 15, {GeneralFirms}},
    {"GeneralDesk", 0, 17, {GeneralDebt}},
    {"GeneralDesk", 0, 18, {GeneralDebt}},
    {"GeneralDesk", 0, 21, {GeneralBalance}},
    {"GeneralDesk", 0, 27, {GeneralMoment}},
    {"GeneralDesk", 0, 28, {GeneralCardTurnover}},
    {"GeneralDesk", 0, 29, {GeneralMoment}},
    {"GeneralDesk", 0, 30, {GeneralFirms}},
    {"GeneralDesk", 0, 32, {GeneralBalance}},
    {"GeneralDesk", 0, 33, {GeneralMoment}},
    {"GeneralDesk", 0, 36, {GeneralDebt}},
    // The daily remainders refuse a period of more than 250 days: eight months.
    {"GeneralDesk", 0, 41, {"--check all --period '01.01.2024;31.08.2024'"}},
    {"GeneralDesk", 0, 43,
     {General + " --set edpanAgPOSGroups=click --set chkAgPOSDet=1 --set chkAgClientTotal=1"
                " --set chkAgServiceTotals=1 --set chkAgPriceDet=1",
      EveryGroupPicked}},

    // The card turnover of the year without its footers: at 4,000 clients it
    // writes some 510,000 rows; with the holders' groups and the footers it
    // passes the sheet's 1,048,576 (a month with the groups alone: 800,000).
    {"ClientDesk", 0, 1, {Client}},
    {"ClientDesk", 0, 2, {ClientAccount}},
    {"ClientDesk", 0, 6, {ClientControl}},
    {"ClientDesk", 0, 7, {Client + " --set chkCardExpense_WrittenOn=1"}},
    {"ClientDesk", 0, 8, {ClientControl}},
    {"ClientDesk", 0, 9, {ClientPrice}},
    {"ClientDesk", 0, 10, {ClientAccount}},
    {"ClientDesk", 0, 11, {ClientControl}},
    {"ClientDesk", 0, 12, {ClientAccount}},
    {"ClientDesk", 0, 13, {ClientAccount}},
    {"ClientDesk", 0, 14, {ClientCardOperation}},
    {"ClientDesk", 0, 16, {ClientPrice}},
    {"ClientDesk", 0, 17, {ClientPrice}},
    {"ClientDesk", 0, 18, {ClientAccount}},
    {"ClientDesk", 0, 19, {ClientAccount}},
    {"ClientDesk", 0, 20, {ClientCardOperation}},
    {"ClientDesk", 0, 21, {ClientCardOperation}},
    {"ClientDesk", 0, 22, {ClientCardOperation}},
    {"ClientDesk", 0, 23, {ClientPrice}},
    {"ClientDesk", 0, 24, {ClientPrice}},
    {"ClientDesk", 0, 26, {ClientAccount}},
    {"ClientDesk", 0, 27, {ClientAccount}},
    {"ClientDesk", 0, 28, {ClientAccount}},
    {"ClientDesk", 0, 29, {ClientReconciliation}},
    {"ClientDesk", 0, 30, {ClientPrice}},
    {"ClientDesk", 0, 31, {ClientAct}},
    // The balances left unsold of a month: the demo's cards start the year empty.
    {"ClientDesk", 0, 32, {"--check all --period '01.07.2024;31.07.2024'"}},
    {"ClientDesk", 0, 33, {ClientTariffLetter}},
    {"ClientDesk", 0, 34, {ClientTariffLetter}},
    {"ClientDesk", 0, 35, {ClientReconciliation}},
    {"ClientDesk", 0, 36, {ClientControl}},
    {"ClientDesk", 0, 37, {ClientControl}},
    {"ClientDesk", 0, 39, {ClientControl}},
    {"ClientDesk", 0, 40, {ClientTariffLetter}},
    {"ClientDesk", 0, 41, {ClientTariffLetter}},
    {"ClientDesk", 0, 42, {ClientControl}},
    {"ClientDesk", 0, 43, {ClientPrice}},
    {"ClientDesk", 0, 44, {ClientControl}},
    {"ClientDesk", 0, 46, {ClientReconciliation}},
    {"ClientDesk", 0, 47, {ClientAccount}},
    {"ClientDesk", 0, 49, {ClientReconciliation}},
    {"ClientDesk", 0, 51, {ClientControl}},
    // The private persons' contracts (.docx), a page each.
    {"ClientDesk", 0, 52, {AllRecords + " --set WHOBox=1 --set CB_NewPage=1"}},
    {"ClientDesk", 0, 53, {ClientControl}},
    // The odometer reports are offered only when the centre reads odometers offline.
    {"ClientDesk", 0, 54, {ClientControl, "", "ODOMETR_OFFLINE=1"}},
    {"ClientDesk", 0, 56, {ClientControl}},
    {"ClientDesk", 0, 57, {ClientControl}},
    {"ClientDesk", 0, 58, {"--set 'PageControlClient=Группы клиентов' --records Q_Group --check all --period {period}"}},
    {"ClientDesk", 0, 59, {ClientAct}},
    {"ClientDesk", 0, 60, {ClientAccount}},
    {"ClientDesk", 0, 61, {ClientDocument}},
    {"ClientDesk", 0, 62, {ClientPrice}},
    // The debt notices as of the first quarter's end, when firms owe.
    {"ClientDesk", 0, 63, {Replace(ClientDocument, "{end}", "31.03.2024 23:59:59")}},
    {"ClientDesk", 0, 64, {ClientAccount}},
    {"ClientDesk", 0, 65, {ClientDocument}},
    {"ClientDesk", 0, 66, {ClientAct}},
    {"ClientDesk", 0, 67, {ClientControl + " --set dtpReportingMonth=15.12.2024", "", "ODOMETR_OFFLINE=1"}},
    {"ClientDesk", 0, 68, {ClientControl}},
    {"ClientDesk", 0, 69, {ClientTariffLetter}},

    {"OutletDesk", 0, 0, {Outlet + " --set CheckBoxGoodTrn=1 --set chkEmitentDetails=1 --set CheckBoxSORT_TYPE_CLIENT=1"}},
    {"OutletDesk", 0, 7,
     {Outlet + " --set chTrn17=1 --set chTrn19=1 --set rgOrdersCREDIT=4 --set rgrGroup=1 --set chbEmission=1"
               " --set chShowPOSAdress=1"}},
    {"OutletDesk", 0, 8, {Outlet + " --set CheckBoxShowSumprice=1 --set chkSplitBalance=1"}},
    {"OutletDesk", 0, 10, {Outlet + " --set chbCardHolder=1 --set chkUseIBSTrn2=1 --set rgOrdersOPER=1"}},
    {"OutletDesk", 0, 18,
     {Outlet + " --set chbSchemaTRNDetail=1 --set chkFPTotals=1 --set chkDivideOnCurrency=1 --set chkPriceSeparate=1"
               " --set chkTermPrice=1"}},
    {"OutletDesk", 0, 22, {OutletGroups + " --set edAgentTurnoverPercent=5"}},
    {"OutletDesk", 0, 23, {Outlet + " --set chkShowTotalSum=1 --set rgSortingBlock=1"}},
    {"OutletDesk", 0, 24, {OutletGroups + " --set chbTurOvByPriceTerShftAlnEmClns=1"}},
    // Cards serviced at least twice within an hour.
    {"OutletDesk", 0, 25,
     {Outlet + " --set cbbComBoxTypeInterval6=Час --set chkTrnCount6=1 --set sedtTrnCount6=2 --set rgrOrdBy6=1"}},
    {"OutletDesk", 0, 26,
     {Outlet + " --set rgSelectEmt=1 --set chkPriceBreakdown=1 --set chkPriceTerminal=1 --set chkEmitShowPosAddress=1"}},
    {"OutletDesk", 0, 29, {OutletGroups + " --set nedEditPercent=5 --set chkUsePosPrice1=1"}},
    {"OutletDesk", 0, 30, {OutletGroups + " --set nedEditPercent=5 --set chkGenerateStatementOfContract=1"}},
    {"OutletDesk", 0, 31, {OutletGroups + " --set nedEditPercent=5 --set chkGenerateStatementOfContract=1"}},
    {"OutletDesk", 0, 32, {OutletGroups + " --set nedEditPercent=5 --set chkAgentUseBasePrice=1"}},
    {"OutletDesk", 0, 33, {OutletGroups + " --set chkOtherClientA6=1 --set chkUsePosPrice2=1"}},

    {"MetricsDesk", 0, 10, {MetricsQuestions, MetricsQuestionAnswers}},
    {"MetricsDesk", 0, 17, {MetricsQuestions, MetricsQuestionAnswers}},
    {"MetricsDesk", 0, 20, {MetricsQuestions, MetricsQuestionAnswers}},
    // The cards not serviced since their issue, as of the day after the demo.
    {"MetricsDesk", 0, 27, {"--period {period} --set chkUseDateBegin=0 --set dtsDateOf=31.12.2025"}},

    {"PlasticDesk", 0, 0, {Plastic + " --set chkRollAround=1 --set chbShowBonusPurse=1"}},
    {"PlasticDesk", 0, 2, {PlasticTurnover}},
    {"PlasticDesk", 0, 3, {PlasticTurnover}},
    {"PlasticDesk", 0, 4, {PlasticDetail}},
    {"PlasticDesk", 0, 5, {PlasticTurnover}},
    {"PlasticDesk", 0, 7, {PlasticDetail}},
    {"PlasticDesk", 0, 9, {PlasticAct}},
    // The numbered act is offered on the clients' page of the report parameters.
    {"PlasticDesk", 0, 13,
     {"--records V_CARD --set chkCTCONSIGNEE=1 --set 'PageControl1=Клиенты' --set 'MainPageControl=Параметры отчетов'"
      " --check all --period {period}"}},
    {"PlasticDesk", 0, 14, {PlasticAct}},
    {"PlasticDesk", 0, 18, {PlasticDetail}},
    {"PlasticDesk", 0, 19, {PlasticAct}},
    // The purse balances left unsold of a quarter: the demo's cards start the year empty.
    {"PlasticDesk", 0, 21, {"--check all --period '01.04.2024;30.06.2024'"}},
    {"PlasticDesk", 0, 23, {PlasticDetail}},
    {"PlasticDesk", 0, 24, {PlasticDetail}},
    {"PlasticDesk", 0, 26, {PlasticDetail}},
    {"PlasticDesk", 0, 27, {PlasticAct}},
    {"PlasticDesk", 0, 29, {PlasticDetail}},

    // The compensation window's reports: through its action, not a report list.
    {"RebateDesk", 0, 0, Action(Compensation, CompensationAnswers(0))},
    {"RebateDesk", 0, 1, Action(Compensation, CompensationAnswers(1))},
    {"RebateDesk", 0, 2, Action(Compensation, CompensationAnswers(2))},
    {"RebateDesk", 0, 3, Action(Compensation, CompensationAnswers(3))},
    // The postponed top-ups of a compensation carried out, created.
    {"RebateDesk", 2, 0,
     After({CompensationDone,
            {"run RebateDesk 2 --report 1 " + AllRecords + AllFirms + " --mode save --folder {before}", TopUpsCreated}},
           {AllRecords + AllFirms})},
    // Creates the postponed top-ups of a compensation carried out.
    {"RebateDesk", 2, 1, After({CompensationDone}, {AllRecords + AllFirms + " --set chkCreationReport=1", TopUpsCreated})},
    {"RebateDesk", 3, 0,
     {AllRecords + " --set rdgrpTypeDetailForClient=0 --set rdgrpTypeDetailForPOS=2 --set rdgrpTypeDetailForService=1"
                   " --set rdgrpAllowClientOfDTarif0=2"}},
    {"RebateDesk", 3, 1,
     {AllRecords + " --set rdgrpTypeDetailForClient=0 --set rdgrpTypeDetailForPOS=2 --set rdgrpTypeDetailForService=1"
                   " --set rdgrpAllowClientOfDTarif0=2"}},
    {"RebateDesk", 3, 2,
     {AllRecords + " --set rdgrpTypeDetailForClient=0 --set rdgrpTypeDetailForPOS=2 --set rdgrpTypeDetailForService=1"
                   " --set rdgrpAllowClientOfDTarif0=2"}},
    {"RebateDesk", 4, 0, NotRun(TimeCorrections)},
    {"RebateDesk", 4, 1, NotRun(TimeCorrections)},
    {"RebateDesk", 4, 2, NotRun(TimeCorrections)},

    // Creates an invoice for every client.
    {"AdvanceDesk", 0, 0,
     {Advance + " --records qryClient --check all",
      "dialog TfmPayableWizard rgAccountType=\"На сумму\" edtAmount=1250.40 click=OkBtn\n"}},
    {"AdvanceDesk", 0, 1, {AdvanceInvoices}},
    // Creates, books and stores the tax invoices that are missing.
    {"AdvanceDesk", 0, 2, {AdvanceInvoices + TaxInvoicesMade}},
    // The waybills are laid out from the stored tax invoices, which report 2
    // makes first; an invoice of no amount has none.
    {"AdvanceDesk", 0, 3,
     After({{"run AdvanceDesk 0 --report 2 " + AdvanceInvoices + TaxInvoicesMade, ""}},
           {Advance + " --set pcObjects=tsPay --check 'filter:AMOUNT > 0'"})},
    {"AdvanceDesk", 0, 4, {Advance + " --records qryClient --check all"}},
};

// How a report the table does not name runs: its plug-in's options.
const std::map<std::string, TRunWay> PlugInWays = {
    {"ClientDesk", {Client}},
    {"OutletDesk", {Outlet}},
    {"IssuerDesk", {Issuer, IssuerPicks}},
    {"MetricsDesk", {Metrics}},
    {"PlasticDesk", {Plastic}},
};

// A report's run at one size and the files it saved.
struct TReportRun : TRun {
  int Files = 0;
  double ServerSeconds = 0;  // on PostgreSQL: the processor time of the server's processes for it
};

// A run's time on PostgreSQL: the console's and the server's.
double PgSeconds(const TReportRun& run) { return run.CpuSeconds + run.ServerSeconds; }
double SqliteSeconds(const TReportRun& run) { return run.CpuSeconds; }

struct TReport {
  std::string PlugIn, Name;
  int Service = 0, Index = 0;
  TRunWay Way;
  std::vector<TReportRun> Runs;    // one per size
  std::vector<TReportRun> PgRuns;  // one per size, on PostgreSQL
};

TRunWay WayOf(const std::string& plugIn, int service, int index) {
  for (const TReportRow& row : Table)
    if (row.PlugIn == plugIn && row.Service == service && row.Report == index) return row.Way;
  auto way = PlugInWays.find(plugIn);
  return way == PlugInWays.end() ? TRunWay{AllRecords} : way->second;
}


// The words of an option line: blanks part them, single quotes hold blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reports the console lists for the plug-ins, by service.
std::vector<TReport> ListReports(const std::string& console, const std::string& db,
                                 const std::vector<std::string>& only, const std::string& dir) {
  const std::string log = dir + "/list.log";
  RunProcess({console, "--db", db, "list"}, log);
  std::vector<std::string> plugIns;
  const std::regex plugInLine(R"(^(\w+) \()");
  std::istringstream all(ReadFile(log));
  for (std::string line; std::getline(all, line);) {
    std::smatch m;
    if (std::regex_search(line, m, plugInLine) &&
        (only.empty() || std::find(only.begin(), only.end(), m[1].str()) != only.end()))
      plugIns.push_back(m[1]);
  }
  std::vector<TReport> reports;
  const std::regex serviceLine(R"(^  \[(\d+)\] )"), reportLine(R"(^      \[(\d+)\] \S+  (.*)$)");
  for (const std::string& plugIn : plugIns) {
    RunProcess({console, "--db", db, "list", plugIn}, log);
    std::istringstream text(ReadFile(log));
    int service = 0;
    for (std::string line; std::getline(text, line);) {
      // A description may hold a line break written as CR LF: the CR ends the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::smatch m;
      if (std::regex_search(line, m, serviceLine))
        service = std::stoi(m[1]);
      else if (std::regex_search(line, m, reportLine))
        reports.push_back({plugIn, m[2].str().substr(0, m[2].str().find(" - ")), service, std::stoi(m[1]),
                           WayOf(plugIn, service, std::stoi(m[1])), {}, {}});
    }
  }
  return reports;
}

std::vector<int> ParseSizes(const std::string& text) {
  std::vector<int> sizes;
  for (const std::string& s : SplitString(text, ",")) sizes.push_back(std::stoi(s));
  return sizes;
}

// ---------------------------------------------------------------------------
// The PostgreSQL runs

// The bench makes and drops databases, which no centre's connection does:
// its own connection to the server is libpq's, without the driver.
#ifdef ZK_HAVE_LIBPQ
PGconn* PgOpen(const std::string& uri) {
  PGconn* connection = PQconnectdb(uri.c_str());
  if (PQstatus(connection) != CONNECTION_OK) {
    const std::string message = Trim(PQerrorMessage(connection));
    PQfinish(connection);
    throw std::runtime_error("cannot connect to " + uri + ": " + message);
  }
  // The server's notices (a database not there to drop) are not the bench's output.
  PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
  return connection;
}

void PgClose(PGconn* connection) { PQfinish(connection); }

// The first column of the statement's rows; raises with the server's message.
std::vector<std::string> PgRun(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const std::string message = Trim(PQerrorMessage(connection));
    PQclear(result);
    throw std::runtime_error(sql + ": " + message);
  }
  std::vector<std::string> values;
  for (int row = 0; row < PQntuples(result); ++row)
    values.push_back(PQnfields(result) > 0 ? PQgetvalue(result, row, 0) : "");
  PQclear(result);
  return values;
}
#else
PGconn* PgOpen(const std::string&) {
  throw std::runtime_error("this bench was built without libpq (Debian package libpq-dev): no PostgreSQL runs");
}
void PgClose(PGconn*) {}
std::vector<std::string> PgRun(PGconn*, const std::string&) { return {}; }
#endif

// The fields of /proc/PID/stat from the third (the state) on, so that the
// ppid is [1] and utime, stime, cutime and cstime are [11] to [14]; none
// when there is no such process.
std::vector<std::string> ProcStat(int pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = text.rfind(')');  // the command's name may hold blanks and parentheses
  if (name == std::string::npos) return {};
  std::vector<std::string> fields;
  std::istringstream in(text.substr(name + 1));
  for (std::string field; in >> field;) fields.push_back(field);
  return fields.size() >= 15 ? fields : std::vector<std::string>{};
}

// The server of the PostgreSQL runs, on this machine: its demo databases,
// the runs' copies of them, and the processor time of its processes.
class TPgServer {
 public:
  // The URI of a database the bench connects to; the driver's own options
  // (schema, mode, user) are left out.
  explicit TPgServer(const std::string& uri) {
    const size_t scheme = uri.find("://");
    const std::string kind = scheme == std::string::npos ? "" : uri.substr(0, scheme);
    if (kind != "postgresql" && kind != "postgres")
      throw std::runtime_error("--postgres takes a URI postgresql://[USER@][HOST][/DATABASE][?...], not \"" + uri +
                               "\"");
    const size_t query = uri.find('?');
    const std::string path = uri.substr(0, query);
    const size_t slash = path.find('/', scheme + 3);
    FHead = path.substr(0, slash);
    std::string database = slash == std::string::npos ? "" : path.substr(slash + 1);
    if (query != std::string::npos)
      for (const std::string& pair : SplitString(uri.substr(query + 1), "&")) {
        const std::string key = LowerCase(pair.substr(0, pair.find('=')));
        if (key == "schema" || key == "mode" || key == "user") continue;
        if (key == "dbname") {
          database = pair.find('=') == std::string::npos ? "" : pair.substr(pair.find('=') + 1);
          continue;
        }
        FQuery += (FQuery.empty() ? "" : "&") + pair;
      }
    FConnection = PgOpen(Uri(database));
    // The postmaster is the parent of the bench's backend.
    const int backend = std::stoi(PgRun(FConnection, "SELECT pg_backend_pid()").at(0));
    const std::vector<std::string> stat = ProcStat(backend);
    if (stat.empty())
      throw std::runtime_error("the server's backend " + std::to_string(backend) +
                               " is no process of this machine: the server's processor time is read from /proc, "
                               "so the server must run here");
    FPostmaster = std::stoi(stat[1]);
    if (Trim(ReadFile("/proc/" + std::to_string(FPostmaster) + "/comm")).rfind("postgres", 0) != 0)
      throw std::runtime_error("the parent " + std::to_string(FPostmaster) + " of the server's backend " +
                               std::to_string(backend) + " is no postmaster");
  }
  ~TPgServer() { PgClose(FConnection); }
  TPgServer(const TPgServer&) = delete;
  TPgServer& operator=(const TPgServer&) = delete;

  // The console's URI of a database of the server: the centre in its schema ZK.
  std::string CentreUri(const std::string& database) const {
    return Uri(database) + (FQuery.empty() ? "?" : "&") + "schema=ZK";
  }

  // The demo database of that size, made when missing or made by an
  // earlier program; its name.
  std::string EnsureDemo(int size) {
    const std::string name = "zk_bench_demo_" + std::to_string(size);
    const std::string stamp = "zk demo " + std::to_string(DemoSchemaVersion());
    const std::vector<std::string> found =
        PgRun(FConnection, "SELECT coalesce(pg_catalog.shobj_description(oid, 'pg_database'), '') "
                           "FROM pg_catalog.pg_database WHERE datname = '" + name + "'");
    if (found.empty() || found[0] != stamp) {
      std::printf("making the demo database %s (%d clients) on PostgreSQL...\n", name.c_str(), size);
      std::fflush(stdout);
      PgRun(FConnection, "DROP DATABASE IF EXISTS " + name);
      PgRun(FConnection, "CREATE DATABASE " + name);
      TDemoOptions options;
      options.Size = size;
      WriteDemoDatabase(Uri(name), options);
      // Vacuumed and frozen as a database in service is: the copies' first
      // reads do not set the rows' hint bits, nor do they call the
      // autovacuum in.
      PGconn* demo = PgOpen(Uri(name));
      try {
        PgRun(demo, "VACUUM (FREEZE, ANALYZE)");
      } catch (...) {
        PgClose(demo);
        throw;
      }
      PgClose(demo);
      // The stamp goes on last: a demo left half made is made again.
      PgRun(FConnection, "COMMENT ON DATABASE " + name + " IS '" + stamp + "'");
    }
    // A first connection brings the schema's support objects up to this
    // driver's, in the demo rather than in every copy.
    DBConnect(CentreUri(name));
    return name;
  }

  // A fresh copy of the demo database (one left by an earlier run dropped).
  void Copy(const std::string& demo, const std::string& copy) {
    Drop(copy);
    PgRun(FConnection, "CREATE DATABASE " + copy + " TEMPLATE " + demo);
  }
  void Drop(const std::string& database) {
    EndSessions(database);
    PgRun(FConnection, "DROP DATABASE IF EXISTS " + database);
  }
  // Ends the sessions on a database: those of a console killed go on with
  // their statement until they next write to it.
  void EndSessions(const std::string& database) {
    PgRun(FConnection, "SELECT pg_terminate_backend(pid) FROM pg_catalog.pg_stat_activity WHERE datname = '" +
                           database + "' AND pid <> pg_backend_pid()");
  }

  // The processor time, in seconds, of the server's processes that ended
  // and the postmaster reaped; -1 when it cannot be read.
  double EndedSeconds() const {
    const std::vector<std::string> stat = ProcStat(FPostmaster);
    if (stat.empty()) return -1;
    return double(std::stoll(stat[13]) + std::stoll(stat[14])) / double(::sysconf(_SC_CLK_TCK));
  }

  // The server's processes now (the postmaster's children, those ended and
  // not yet reaped among them).
  std::set<int> Processes() const {
    std::set<int> children;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), last; !error && entry != last; entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::vector<std::string> stat = ProcStat(std::stoi(name));
      if (!stat.empty() && std::stoi(stat[1]) == FPostmaster) children.insert(std::stoi(name));
    }
    return children;
  }

  // Waits until every server process but those given has ended and been
  // reaped, so that EndedSeconds holds their time; false when some are
  // still there after the seconds given.
  bool WaitForEnd(const std::set<int>& others, double seconds) const {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const std::set<int> now = Processes();
      if (std::includes(others.begin(), others.end(), now.begin(), now.end())) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  // libpq's URI of a database of the server.
  std::string Uri(const std::string& database) const {
    return FHead + "/" + database + (FQuery.empty() ? "" : "?" + FQuery);
  }

  std::string FHead;   // "postgresql://USER@HOST"
  std::string FQuery;  // the URI's options, the driver's own left out
  PGconn* FConnection = nullptr;
  int FPostmaster = 0;
};

// The letter after a run's time: F failed, T timed out, N saved no file.
const char* Mark(const TReportRun& run) {
  return run.TimedOut ? "T" : run.Status != 0 ? "F" : run.Files == 0 ? "N" : "";
}

// Of the runs of one report on one database, the one of the median time (of
// an even number, the faster of the middle two); a run that did not do the
// report's work, when there is one, so that the table marks it.
TReportRun Median(std::vector<TReportRun> runs, double (*seconds)(const TReportRun&)) {
  for (const TReportRun& run : runs)
    if (*Mark(run) != '\0') return run;
  std::sort(runs.begin(), runs.end(),
            [&](const TReportRun& a, const TReportRun& b) { return seconds(a) < seconds(b); });
  return runs[(runs.size() - 1) / 2];
}

int Usage() {
  std::fprintf(stderr,
               "usage: all_reports_bench [--sizes N,M] [--period \"B;E\"] [--plugin NAME]... [--report [SERVICE:]N]...\n"
               "                         [--jobs N] [--timeout SECONDS] [--console PATH] [--dir DIR] [--keep]\n"
               "                         [--postgres URI] [--runs N]\n");
  return 2;
}

// A ratio PostgreSQL/SQLite over this is marked.
constexpr double SlowOnPostgres = 1.5;

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 4000};
  std::string period = "01.01.2024;31.12.2024", console = GetModuleDir() + "/zkconsole";
  std::string dir = GetTempDir() + "zk_all_reports", postgres;
  std::vector<std::string> only;
  std::set<std::string> picked;
  int jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
  double timeout = 600;
  int runs = 1;
  bool keep = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--keep") {
      keep = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    const std::string& v = args[++i];
    if (a == "--sizes") sizes = ParseSizes(v);
    else if (a == "--period") period = v;
    else if (a == "--plugin") only.push_back(v);
    else if (a == "--report") picked.insert(v);
    else if (a == "--jobs") jobs = std::max(1, std::stoi(v));
    else if (a == "--timeout") timeout = std::stod(v);
    else if (a == "--console") console = v;
    else if (a == "--dir") dir = v;
    else if (a == "--postgres") postgres = v;
    else if (a == "--runs") runs = std::max(1, std::stoi(v));
    else return Usage();
  }
  if (sizes.empty()) return Usage();
  fs::create_directories(dir);

  std::vector<std::string> databases;
  for (int size : sizes) {
    const std::string db = dir + "/demo_" + std::to_string(size) + ".db";
    EnsureDemoDatabase(db, size);
    databases.push_back(db);
  }
  // The same demo centres on the server.
  std::unique_ptr<TPgServer> server;
  std::vector<std::string> pgDatabases;
  if (!postgres.empty()) {
    try {
      server = std::make_unique<TPgServer>(postgres);
      for (int size : sizes) pgDatabases.push_back(server->EnsureDemo(size));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "all_reports_bench: %s\n", e.what());
      return 2;
    }
  }
  std::vector<TReport> reports = ListReports(console, databases.front(), only, dir);
  if (!picked.empty())
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [&](const TReport& r) {
                                   return !picked.count(std::to_string(r.Index)) &&
                                          !picked.count(std::to_string(r.Service) + ":" + std::to_string(r.Index));
                                 }),
                  reports.end());
  for (TReport& r : reports) {
    r.Runs.resize(sizes.size());
    if (server) r.PgRuns.resize(sizes.size());
  }
  for (const TReportRow& row : Table)
    if ((only.empty() || std::find(only.begin(), only.end(), row.PlugIn) != only.end()) && picked.empty() &&
        std::none_of(reports.begin(), reports.end(), [&](const TReport& r) {
          return r.PlugIn == row.PlugIn && r.Service == row.Service && r.Index == row.Report;
        }))
      std::fprintf(stderr, "%s %d %d is in the table but the console does not list it\n", row.PlugIn.c_str(),
                   row.Service, row.Report);

  // The period's last moment, for the options that take one.
  const size_t semicolon = period.find(';');
  std::string end = semicolon == std::string::npos ? period : Trim(period.substr(semicolon + 1));
  if (end.find(':') == std::string::npos) end += " 23:59:59";
  // Each run has a home of its own (its settings stay its own) that finds the
  // report templates beside the console.
  const std::string templates = fs::path(console).parent_path().string() + "/ReportTemplates/";

  // A run's home: its settings, its output folder and that of the runs
  // before it.
  auto makeHome = [](const std::string& home) {
    fs::remove_all(home);
    fs::create_directories(home + "/out");
    fs::create_directories(home + "/before");
  };
  // The report's run over a database of its own: `db` for the console's
  // --db, `connection` for the bench's own connection that puts the setting
  // in; `starting` and `ended` come right before and after the console's
  // run of the report.
  auto runIn = [&](const TReport& report, const std::string& home, const std::string& db,
                   const std::string& connection, TReportRun& run, const std::function<void()>& starting,
                   const std::function<void()>& ended) {
    const TRunWay& way = report.Way;
    const std::string out = home + "/out";
    // A report shown (the compensation's repeated outlet prices) is copied
    // into the run's output folder.
    auto settings = [&](const std::string& shown) {
      std::ofstream(home + "/Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << templates
                                            << "\nViewerCommand=cp \"$1\" '" << shown << "/'\n";
    };
    auto fill = [&](const std::string& text) {
      return Replace(Replace(Replace(Replace(text, "{period}", period), "{end}", end), "{out}", out), "{before}",
                     home + "/before");
    };
    std::vector<std::string> command = {console, "--db", db};
    if (!way.Answers.empty()) {
      std::ofstream(home + "/answers.txt") << fill(way.Answers);
      command.insert(command.end(), {"--answers", home + "/answers.txt"});
    }
    if (!way.Action.empty()) {
      command.insert(command.end(), {"act", report.PlugIn, std::to_string(report.Service)});
      for (const std::string& word : Words(way.Action)) command.push_back(fill(word));
    } else {
      command.insert(command.end(),
                     {"run", report.PlugIn, std::to_string(report.Service), "--report", std::to_string(report.Index)});
      for (const std::string& word : Words(way.Options)) command.push_back(fill(word));
      command.insert(command.end(), {"--mode", "save", "--folder", out});
    }
    try {
      if (!way.Setting.empty()) {
        const size_t eq = way.Setting.find('=');
        auto c = DBConnect(connection);
        const TDBParams params = {{"NAME", way.Setting.substr(0, eq)}, {"VALUE", way.Setting.substr(eq + 1)}};
        c->ExecSQL("DELETE FROM SETTING WHERE NAME = :NAME", {params[0]});
        c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES (:NAME, :VALUE)", params);
      }
      settings(home + "/before");
      for (size_t step = 0; step < way.Before.size(); ++step) {
        const std::string log = home + ".before" + std::to_string(step) + ".log";
        std::vector<std::string> before = {console, "--db", db};
        if (!way.Before[step].Answers.empty()) {
          const std::string answers = home + "/before" + std::to_string(step) + ".txt";
          std::ofstream(answers) << fill(way.Before[step].Answers);
          before.insert(before.end(), {"--answers", answers});
        }
        for (const std::string& word : Words(way.Before[step].Command)) before.push_back(fill(word));
        if (RunProcess(before, log, timeout, {"ZK_HOME=" + home}).Status != 0)
          throw std::runtime_error("a run before the report's failed: see " + log);
      }
      settings(out);
      if (starting) starting();
      static_cast<TRun&>(run) = RunProcess(command, home + ".log", timeout, {"ZK_HOME=" + home});
      if (ended) ended();
    } catch (const std::exception& e) {
      std::ofstream(home + ".log") << "the bench could not prepare the run: " << e.what() << "\n";
    }
    // A run that saved nothing did not do the report's work.
    run.Files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) run.Files += entry.is_regular_file();
  };

  // Work items: every report at every size, the larger sizes first so that the
  // longest runs do not come last.
  std::vector<std::pair<size_t, size_t>> work;
  for (size_t s = sizes.size(); s-- > 0;)
    for (size_t r = 0; r < reports.size(); ++r)
      if (reports[r].Way.Skip.empty()) work.emplace_back(r, s);
  std::atomic<size_t> next{0};
  std::mutex printing, serverRuns;
  auto worker = [&] {
    for (size_t w; (w = next++) < work.size();) {
      auto [r, s] = work[w];
      TReport& report = reports[r];
      const std::string name = report.PlugIn + "_" + std::to_string(report.Service) + "_" +
                               std::to_string(report.Index) + "_" + std::to_string(sizes[s]);
      const std::string home = dir + "/" + name;
      const std::string db = home + "/demo.db";
      auto sqliteRun = [&](TReportRun& run) {
        makeHome(home);
        try {
          fs::copy_file(databases[s], db);
          runIn(report, home, db, "sqlite:" + db, run, nullptr, nullptr);
        } catch (const std::exception& e) {
          std::ofstream(home + ".log") << "the bench could not prepare the run: " << e.what() << "\n";
        }
        std::lock_guard<std::mutex> lock(printing);
        std::fprintf(stderr, "%-12s %d %3d at %6d: %8.2f s cpu%s\n", report.PlugIn.c_str(), report.Service,
                     report.Index, sizes[s], run.CpuSeconds, Mark(run));
      };
      // On PostgreSQL one run at a time: the server's time of a run is what
      // its processes that ended add to the postmaster's.
      const std::string pgHome = home + "_pg", copy = "zk_bench_run_" + LowerCase(name);
      auto pgRun = [&](TReportRun& pg, const TReportRun& sqlite) {
        std::lock_guard<std::mutex> turn(serverRuns);
        makeHome(pgHome);
        std::string note;
        try {
          server->Copy(pgDatabases[s], copy);
          const std::set<int> serving = server->Processes();
          double before = 0;
          // The connections before the report's (the setting, the runs before
          // it) have ended; then the report's own.
          auto settle = [&](const char* when) {
            if (!server->WaitForEnd(serving, 30))
              note += std::string("; server processes still there ") + when + ", the server time is not exact";
          };
          runIn(
              report, pgHome, server->CentreUri(copy), server->CentreUri(copy), pg,
              [&] {
                settle("before the run");
                before = server->EndedSeconds();
              },
              [&] {
                try {
                  if (pg.TimedOut) server->EndSessions(copy);
                } catch (const std::exception& e) {
                  note += std::string("; ") + e.what();
                }
                settle("after the run");
                const double after = server->EndedSeconds();
                if (before < 0 || after < 0) note += "; the postmaster's time could not be read";
                else pg.ServerSeconds = after - before;
              });
        } catch (const std::exception& e) {
          std::ofstream(pgHome + ".log", std::ios::app) << "the bench could not prepare the run: " << e.what() << "\n";
        }
        try {
          if (!keep) server->Drop(copy);
        } catch (const std::exception& e) {
          note += std::string("; the copy is left: ") + e.what();
        }
        std::lock_guard<std::mutex> lock(printing);
        std::fprintf(stderr,
                     "%-12s %d %3d at %6d: %8.2f s cpu%s on PostgreSQL (console %.2f, server %.2f), %.2f s wall"
                     " (SQLite %.2f s)%s\n",
                     report.PlugIn.c_str(), report.Service, report.Index, sizes[s], PgSeconds(pg), Mark(pg),
                     pg.CpuSeconds, pg.ServerSeconds, pg.Seconds, sqlite.Seconds, note.c_str());
      };
      // The two databases' runs take turns, so that a change of the
      // machine's speed over the runs weighs on both alike.
      std::vector<TReportRun> tries(runs), pgTries(server ? runs : 0);
      for (int i = 0; i < runs; ++i) {
        sqliteRun(tries[i]);
        if (server) pgRun(pgTries[i], tries[i]);
      }
      if (!keep) fs::remove_all(home);
      report.Runs[s] = Median(tries, SqliteSeconds);
      if (!server) continue;
      if (!keep) fs::remove_all(pgHome);
      report.PgRuns[s] = Median(pgTries, PgSeconds);
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  // The table, in the console's order; on PostgreSQL too, each size's
  // PostgreSQL time and its ratio to SQLite's beside SQLite's.
  const bool pg = server != nullptr;
  std::printf("%-12s %3s %4s", "plug-in", "srv", "rep");
  for (int size : sizes) {
    std::printf(" %11s", (std::to_string(size) + " cl., s").c_str());
    if (pg) std::printf(" %8s %6s", "pg, s", "pg/sq");
  }
  std::printf(" %7s  %s\n", "growth", "report");
  std::vector<double> totals(sizes.size()), pgTotals(sizes.size());
  int marked = 0, failed = 0, skipped = 0, ratios = 0, slowOnPg = 0;
  for (const TReport& r : reports) {
    std::printf("%-12s %3d %4d", r.PlugIn.c_str(), r.Service, r.Index);
    if (!r.Way.Skip.empty()) {
      ++skipped;
      for (size_t s = 0; s < sizes.size(); ++s) {
        std::printf(" %10s ", "-");
        if (pg) std::printf(" %7s  %5s ", "-", "-");
      }
      std::printf(" %7s  %s (not run: %s)\n", "-", r.Name.c_str(), r.Way.Skip.c_str());
      continue;
    }
    for (size_t s = 0; s < sizes.size(); ++s) {
      totals[s] += r.Runs[s].CpuSeconds;
      failed += *Mark(r.Runs[s]) != '\0';
      if (!pg) {
        std::printf(" %10.2f%s", r.Runs[s].CpuSeconds, Mark(r.Runs[s]));
        continue;
      }
      const TReportRun& p = r.PgRuns[s];
      pgTotals[s] += PgSeconds(p);
      failed += *Mark(p) != '\0';
      std::printf(" %10.2f%-1s %7.2f%-1s", r.Runs[s].CpuSeconds, Mark(r.Runs[s]), PgSeconds(p), Mark(p));
      // A ratio only of two runs that did the report's work.
      if (*Mark(r.Runs[s]) == '\0' && *Mark(p) == '\0' && r.Runs[s].CpuSeconds > 0) {
        const double ratio = PgSeconds(p) / r.Runs[s].CpuSeconds;
        ++ratios;
        slowOnPg += ratio > SlowOnPostgres;
        std::printf(" %5.2f%s", ratio, ratio > SlowOnPostgres ? "!" : " ");
      } else {
        std::printf(" %5s ", "-");
      }
    }
    const double first = r.Runs.front().CpuSeconds, last = r.Runs.back().CpuSeconds;
    const double growth = first > 0 ? last / first : 0;
    const bool slow = (sizes.size() > 1 && growth > 5.0 * sizes.back() / sizes.front() / 4.0) ||
                      std::any_of(r.Runs.begin(), r.Runs.end(), [](const TReportRun& run) { return run.CpuSeconds > 10; });
    marked += slow;
    std::printf(" %7.2f%s %s\n", growth, slow ? "*" : " ", r.Name.c_str());
  }
  std::printf("%-21s", "all reports");
  for (size_t s = 0; s < sizes.size(); ++s) {
    std::printf(" %10.2f ", totals[s]);
    if (pg) {
      const double ratio = totals[s] > 0 ? pgTotals[s] / totals[s] : 0;
      std::printf(" %7.2f  %5.2f%s", pgTotals[s], ratio, ratio > SlowOnPostgres ? "!" : " ");
    }
  }
  std::printf("\n%zu reports, %d not run (their reason beside them); %d marked * (growth over 5 for 4 times the "
              "data, or over 10 s);\n%d runs failed (F), timed out (T) or saved no file (N): see their logs in %s\n",
              reports.size(), skipped, marked, failed, dir.c_str());
  if (pg)
    std::printf("on PostgreSQL (the console's and the server's processor time, one run at a time): %d of %d ratios "
                "PostgreSQL/SQLite over %.1f (!)\n",
                slowOnPg, ratios, SlowOnPostgres);
  return failed == 0 ? 0 : 1;
}
