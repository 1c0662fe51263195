// The same demo centre (same size and seed) on SQLite and on PostgreSQL
// gives the same workbooks: the console runs GeneralDesk's service, outlet
// and servicing turnover reports over both, and every cell agrees (texts,
// the same numbers, formulas, styles, merged areas; print times aside).
// Two consoles on one PostgreSQL schema at once give the same workbooks too:
// their marks and id lists stay their own and neither waits for the other.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "PgTestDatabase.h"
#include "WorkbookCompare.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const char* const Reports[] = {"Оборот_по_услугам", "Оборот_по_ТО", "Оборот_по_обслуживанию"};

// One built report of a plug-in with the options its catalogue test runs it
// with. Rows of one plug-in with the same options run in one console run.
struct TReportRow {
  const char* PlugIn;
  int Report;
  const char* Options;
};

const char* const Quarter = " --period '01.01.2024 00:00:00;31.03.2024 23:59:59'";
const char* const GeneralOptions = " --check all";
const char* const GeneralMomentOptions = " --check all --set 'dtsPurseCardsRemainsDateOf=31.03.2024 23:59:59'";
const char* const ClientOptions =
    " --check all --set chkOutRestAccounFirstServ=1 --set chkConsiderHistoryCard=1 --set chkEXLClientCardCountShowAllClients=1";
const char* const OutletOptions = " --check all --set CheckBox1=1 --set chbAmountSummary=1 --set chkOneTerminal=1";
// Report 2's other variants: by client summed with the price split, and by
// service summed with the FE240 split, VAT and terminal prices.
const char* const OutletClientsSummedOptions =
    " --check all --set boxSort=1 --set chkShowTrn=0 --set chbPriceGroup=1 --set chkShowSRVTotal=1";
// Report 0 with the goods transactions, by issuer and client type.
const char* const OutletGoodsOptions = " --check all --set CheckBoxGoodTrn=1 --set chkEmitentDetails=1"
                                       " --set CheckBoxSORT_TYPE_CLIENT=1";
const char* const OutletClientsFEOptions = " --check all --set chkShowTrn=0 --set CB_FE240=1 --set chkShowVAT=1"
                                           " --set chkTurnoverByClientTermPrice=1 --set chkShowSRVTotal=1";
// Report 8 with costs and the totals per client kind.
const char* const OutletClientKindOptions = " --check all --set CheckBoxShowSumprice=1 --set chkSplitBalance=1";
// Report 23 with the report's totals, by service and card.
const char* const OutletCardsOptions = " --check all --set chkShowTotalSum=1 --set rgSortingBlock=1";
// The outlet-group page (reports 23, 24 and 27 by outlet groups).
const char* const OutletGroupsOptions = " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all"
                                        " --set chbTurOvByPriceTerShftAlnEmClns=1";
// Report 10 with the card holders; report 9 sorted by the client's card.
const char* const OutletTrn2Options = " --check all --set chbCardHolder=1 --set chkUseIBSTrn2=1 --set rgOrdersOPER=1";
// Report 7 with every operation kind, sorted by card, by services, with the emission.
// Report 22, the agent turnover of every outlet group at 5 percent.
const char* const OutletAgentOptions = " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all"
                                       " --set edAgentTurnoverPercent=5";
const char* const OutletCreditingOptions = " --check all --set chTrn17=1 --set chTrn19=1 --set rgOrdersCREDIT=4"
                                           " --set rgrGroup=1 --set chbEmission=1 --set chShowPOSAdress=1";
// The outlet groups of reports 3 and 4 come from the picker (the answers file).
const char* const IssuerOptions =
    " --check all --set EditPanelGrPos=click --set EditPanelGrpPOS=click --set chbServiceSummary=1 --set chbTotalByService=1"
    " --set chShowPriceWithoutDiscont_EmService=1";
// MetricsDesk's window has no marks: its reports run for the centre.
const char* const MetricsOptions =
    " --set dtsOnDate='31.03.2024 23:59:59' --set ScrollDateTime2='01.01.2024 0:00:00;31.03.2024 23:59:59'";
// The totals-only variants of the transit and several-servicings reports.
const char* const MetricsTotalsOptions =
    " --set chkShowOnlyItog=1 --set chkShowFilial=1 --set CheckBoxResOnly=1 --set CheckBoxClient=1";
// The questions of reports 10, 17 and 20 come from the question dialog (the answers file).
const char* const MetricsQuestionOptions =
    " --set edtpnlFormQuestion=click --set edpAnswerQuestion=click --set edpClnNotRepQuestion=click"
    " --set edClnNotRepAnswer=Да";
const char* const MetricsUnservicedOptions = " --set chkUseDateBegin=0 --set dtsDateOf=31.12.2025";
const char* const PlasticOptions = " --check all";
const char* const PlasticSmallOptions = " --check all --set chkRollAround=1 --set chbShowBonusPurse=1";
const char* const PlasticTurnoverOptions = " --check all --set chbTotalSRV=1 --set chkReportTotals=1 --set chbTotalSRV5=1";
// The transfer acts with balances and limits both shown and payment; the
// statistics with the staff column.
const char* const PlasticActOptions =
    " --check all --set chkShowLimit=1 --set chkPaymenEnabled=1 --set chkShowLimit2=1 --set chkPaymenEnabled2=1"
    " --set chbEmployee=1 --set chkCardsCount=1 --set chkShowTotalRemainder=1 --set chkShowDetails=1";
const char* const PlasticParamOptions =
    " --check all --set chkBalance=0 --set chkEK=0 --set chkServTime=0 --set chkLimitForDebet=0";
const char* const PlasticDetailOptions =
    " --check all --set chbDetailServices=1 --set chbShowOP=1 --set chkShowOS=1 --set chbPOSTurnoverShowSRVTotals=1"
    " --set chbSettTempl=1 --set chkCardOperations2TotalByCount=1 --set chkShowLimitCard=0"
    " --set chkShowRFIDTimeRestrict=0 --set chkShowPINActRFID=0";

// The variants other tests run: price details and totals, firms or private
// persons, the groups pages.
const char* const GeneralPriceOptions =
    " --check all --set chkPriceDetail=1 --set CheckBoxTotalPrice=1 --set chkTotalPrice=1";
const char* const GeneralFirmsOptions =
    " --check all --set rgWho=0 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1";
const char* const GeneralPersonsOptions =
    " --check all --set rgWho=1 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1";
// GeneralDesk's balances over every firm: card balances apart, movements by
// document, payment orders.
const char* const GeneralBalanceOptions =
    " --check all --set rgWho=0 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1"
    " --set chkPlusSelectRemainder=1 --set RadioGroupSERVICE=2 --set chkLinkPayment=1 --set chkDetalSrv=1"
    " --set chkShowTotal=1 --set chkSeparateFixPriceARC=1";
// Debts as of a day when some firms owe, with the current debt of a week.
const char* const GeneralDebtOptions =
    " --check all --set rgWho=0 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1"
    " --set 'dtsAccountsReceivable=10.01.2024 12:00:00' --set 'dtsAccountsReceivable2=10.01.2024 12:00:00'"
    " --set chbUseCurrentDebit=1 --set 'dtsAccountsReceivablePeriod=01.01.2024;07.01.2024'"
    " --set 'dtsAccountsReceivable3=10.01.2024 12:00:00' --set 'dtsDateAccRec=11.01.2024' --set edtNumber1=41";
// The two-period client totals with card balances apart and totals only, the
// turnover-balance sheet with every column, both for a fixed second period.
const char* const GeneralTwoPeriodsOptions =
    " --check all --set chkSecondPeriodPlusSelectRemainder=1 --set chkSecondPeriodTotalOnly=1"
    " --set 'sdtSecondPeriod=01.04.2024 00:00:00;30.06.2024 23:59:59' --set chkRepSaldoForPeriodTotalSumm=1"
    " --set chkShowNumClient=1 --set chShowOverdraf=1";
// The agent report by service and price over both outlet groups (the
// picker's answer), by outlet, with every total.
const char* const GeneralAgentOptions =
    " --check all --set edpanAgPOSGroups=click --set chkAgPOSDet=1 --set chkAgClientTotal=1"
    " --set chkAgServiceTotals=1 --set chkAgPriceDet=1";
// Report 5 over both outlet groups (the picker's answer).
const char* const GeneralOutletGroupsOptions = " --check all --set pnlGrpTO=click";
const char* const ClientGroupsOptions = " --set 'PageControlClient=Группы клиентов' --records Q_Group --check all";
const char* const ClientWrittenOnOptions =
    " --check all --set chkCardExpense_WrittenOn=1 --set chkConsiderHistoryCard=1";
const char* const ClientAccountOptions =
    " --check all --set chbGetPaymentName=1 --set chkTurnoverByAcquirerSrvTotal=1";
// The client turnovers by price and service: totals per service and price,
// then the variants of prices by total and of the turnover by service.
const char* const ClientPriceOptions = " --check all --set chbTotalSRV=1 --set chbServiceSummary9=1"
                                       " --set 'dtsBalanceFPDateOF=31.03.2024 23:59:59' --set chkServiceItog=1";
const char* const ClientPriceTotalOptions =
    " --check all --set CheckBoxClientPriceTotal=1 --set RadioGroupClient=1 --set chbShowImportID=1";
// ClientDesk's control reports: every notice state with the managers, both
// kinds of postponed operations, balances at the quarter's end.
const char* const ClientControlOptions =
    " --check all --set rgState=2 --set chkShowManager=1 --set rgTypeOI=2 --set chkShowContactInfo=1"
    " --set 'dtsBalAndLastNotice=31.03.2024 23:59:59'";
// ClientDesk's client documents: the debt notice's total in its third
// phrase at the quarter's end, the other envelope of size C5.
const char* const ClientDocumentOptions =
    " --check all --set 'dtmDateOf=31.03.2024 23:59:59' --set 'mmArrearsPhrase3=Долг %0:s руб.'"
    " --set chOtherViewCover=1 --set chFormatCover=1 --set chPrintIDClient=1";
const char* const IssuerGroupsOptions = " --set PageControl2=TabGroupEmitent --records QGroup --check 1";
const char* const PlasticGroupsOptions = " --set 'PageControl1=Группы карт' --records qCARD_GROUP --check all";

// Card turnover 2 with every footer block, grouped by contract, with a
// page per client and the terminal's price.
const char* const GeneralCardTurnoverOptions =
    " --check all --set chkCashSRVItog=1 --set chkSumFirstSrvice=1 --set chkShowTotalSRV=1 --set chkShowSrvCln=1"
    " --set chkGroupByContractCardBalRep2=1 --set chbShowPOSPrice=1 --set chbShowCardTotal=1";

// RebateDesk's tariff reports (service 3): the eight detail orders over
// three runs, the clients chosen three ways.
const char* const RebateTariffOptions =
    " --check all --set rdgrpTypeDetailForClient=0 --set rdgrpTypeDetailForPOS=2 --set rdgrpTypeDetailForService=1"
    " --set rdgrpAllowClientOfDTarif0=2";
const char* const RebateTariffFixOptions =
    " --check all --set rdgrpTypeDetailForClient=1 --set rdgrpTypeDetailForPOS=1 --set rdgrpTypeDetailForService=2"
    " --set rdgrpAllowClientOfDTarif0=1 --set chSeparateFixPrice=1";
const char* const RebateTariffOutletOptions =
    " --check all --set rdgrpTypeDetailForPOS=0 --set rdgrpTypeDetailForService=0";

// ClientDesk's card operation reports: the holders from their history, the
// contract, the services summary with discounts and VAT, the staff column.
const char* const ClientCardOperationOptions =
    " --check all --set chkEXLClientCardsServicesCONTRACT=1 --set chkClCrdServUseHolderHistory=1"
    " --set chbIsServicesTotal=1 --set chbEXLCardClientsOperationsShowNDS=1"
    " --set chbEXLCardClientsOperationsShowDiscount=1 --set chkUseHolderHistory=1 --set chbEmployee=1";

// The acts of sale with the card holders, a page per client, the accounting
// service names and act 2's lines by outlet.
const char* const ClientActOptions =
    " --check all --set chkShowCardHolder=1 --set chkShowCardHolder2=1 --set chkShowCardHolders=1"
    " --set CB_ClientNewPage=1 --set chkUseBuxServiceName2=1 --set chkGroupByPOS=1 --set chkIsRound=0";

// ClientDesk's client documents: the act with itemised services, the goods
// release form unrounded with its codes; the limits of February by holder
// with both summaries, every fixed-price contract.
const char* const ClientReconciliationOptions =
    " --check all --set RadioGroupSERVICE=1 --set chkRoundVatSumPrice=0 --set edtOKED=0123456"
    " --set dtpTurnoverByLimitPeriod=15.02.2024 --set chkGroupByCardHolder=1 --set chkShowClientSummary=1"
    " --set chkShowHolderSummary=1 --set chkShowContractWithoutTrn=1";

// ClientDesk's offtake by month, tariffs, card acceptance application and
// warning letters: totals, the incoming tariff, the date line to fill in.
const char* const ClientTariffLetterOptions =
    " --check all --set chkTotals=1 --set 'dtsClientTarifOnDate=15.02.2024 12:00:00' --set chkShowEnteringTariff=1"
    " --set chkDateAcRep=0 --set edtNameSystem=ZK --set chbThresholdShowPhone=1 --set chbThresholdShowFax=1";

// Report 15 with the totals by service, the address and the own clients only.
const char* const OutletServiceEmitentOptions =
    " --check all --set chbShowSRVTotals=1 --set chbServiceEmitentPOSRepShowPosAddress=1 --set chkAllowExtClients3=0";
// Report 26 by issuer groups, split by the outlets' prices, with the address.
const char* const OutletIssuerGroupsOptions =
    " --check all --set rgSelectEmt=1 --set chkPriceBreakdown=1 --set chkPriceTerminal=1 --set chkEmitShowPosAddress=1";

// Report 25: cards serviced twice within an hour, by date; by outlet groups
// the cards spending 300 within a terminal shift, returns left out.
const char* const OutletCardTrnOptions = " --check all --set cbbComBoxTypeInterval6=Час --set chkTrnCount6=1"
                                         " --set sedtTrnCount6=2 --set rgrOrdBy6=1";
const char* const OutletCardTrnGroupOptions = " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all"
                                              " --set cbbComBoxTypeInterval6=Смена --set chkAfterSumprice6=1"
                                              " --set edtAfterSumPrice6=300 --set chkShowOnlyDebet=1";

// Report 29, the agent report form 2 of every outlet group at 5 percent.
const char* const OutletAgentForm2Options = " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all"
                                            " --set nedEditPercent=5 --set chkUsePosPrice1=1";

// Report 33, the agent report form 6 of every outlet group with the other
// issuers' clients at the terminals' prices.
const char* const OD20B_OutletAgent6Options = " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all"
                                              " --set chkOtherClientA6=1 --set chkUsePosPrice2=1";

// Report 5 by issuer and terminal, with the totals by service, the terminal
// prices, the currency, the card owners and a quantity range.
const char* const OutletServiceTrnOptions =
    " --check all --set chkServiceTotal=1 --set chkEmitentDetalizationSrv=1 --set chkGroupByPOS=0"
    " --set CheckBoxPriceTerm_3=1 --set chkShowPOSCurrency2=1 --set chkShowClnCrd=1 --set nedBegin=5 --set nedEnd=60";
// Report 5 for some of the outlets (read by one query on a server), by
// terminal and not by service, with the goods rows' tails.
const char* const OutletServiceTrnSomeOptions =
    " --check 'filter:ID_POS<=2' --set chkServiceTotal=1 --set chkUseIBSTrn=1 --set chkGroupByPOS=1"
    " --set chkGroupByService=0 --set nedBegin=5 --set nedEnd=60";
// Report 12 for some of the outlets (read by one query on a server), goods
// servicings kept apart.
const char* const OutletEmitServiceSomeOptions = " --check 'filter:ID_POS<=2' --set chkUseIBSTrn3=1";

// Report 18 by scheme and currency, split by the terminal's prices, with the
// fixed-price subtotals.
const char* const OutletOD19SchemesOptions =
    " --check all --set chbSchemaTRNDetail=1 --set chkFPTotals=1 --set chkDivideOnCurrency=1"
    " --set chkPriceSeparate=1 --set chkTermPrice=1";

// ClientDesk's card turnover with every footer: the purses' services, the
// client's totals, the services summary, the holders' groups; then by purse
// name with the outlet price, the addresses and the contract.
const char* const CD16CardTurnoverOptions =
    " --check all --set CB_CashSRVItog=1 --set chbServiceSummary=1 --set CB_ClientItog=1 --set chkGroupByHolder=1";
const char* const CD16CardTurnoverSortedOptions =
    " --check all --set CB_CashSort=1 --set chkShowPOSPrise=1 --set chbPOSADDRESS=1"
    " --set chkEXLAmountCardBalanceCONTRACT=1 --set CheckBoxZeroDiscount=0";

// Reports 30 and 31, the agent report forms 4 and 5 of every outlet group at
// 5 percent, with the statement of contract beside each workbook.
const char* const OD20A_AgentForm4Options = " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all"
                                            " --set nedEditPercent=5 --set chkGenerateStatementOfContract=1";
const char* const OD20A_AgentForm5Options = OD20A_AgentForm4Options;

const TReportRow EveryReport[] = {
    {"RebateDesk 3", 0, RebateTariffOptions}, {"RebateDesk 3", 1, RebateTariffOptions},
    {"RebateDesk 3", 2, RebateTariffOptions}, {"RebateDesk 3", 0, RebateTariffFixOptions},
    {"RebateDesk 3", 1, RebateTariffFixOptions}, {"RebateDesk 3", 2, RebateTariffFixOptions},
    {"RebateDesk 3", 1, RebateTariffOutletOptions}, {"RebateDesk 3", 2, RebateTariffOutletOptions},
    {"ClientDesk", 4, ClientOptions},         {"RebateDesk 2", 0, " --check all"},
    {"GeneralDesk", 2, GeneralOptions},   {"GeneralDesk", 3, GeneralOptions},   {"GeneralDesk", 4, GeneralOptions},
    {"GeneralDesk", 6, GeneralOptions},   {"GeneralDesk", 7, GeneralOptions},   {"GeneralDesk", 8, GeneralOptions},
    {"GeneralDesk", 20, GeneralOptions},  {"GeneralDesk", 22, GeneralOptions},  {"GeneralDesk", 23, GeneralOptions},
    {"GeneralDesk", 24, GeneralOptions},  {"GeneralDesk", 26, GeneralOptions},  {"GeneralDesk", 31, GeneralOptions},
    {"GeneralDesk", 34, GeneralOptions},  {"GeneralDesk", 35, GeneralOptions},  {"GeneralDesk", 38, GeneralOptions},
    {"GeneralDesk", 39, GeneralOptions},  {"GeneralDesk", 40, GeneralOptions},  {"GeneralDesk", 42, GeneralOptions},
    {"ClientDesk", 0, ClientOptions},     {"ClientDesk", 3, ClientOptions},     {"ClientDesk", 5, ClientOptions},
    {"ClientDesk", 7, ClientOptions},     {"ClientDesk", 15, ClientOptions},    {"ClientDesk", 38, ClientOptions},
    {"ClientDesk", 45, ClientOptions},    {"ClientDesk", 48, ClientOptions},    {"ClientDesk", 50, ClientOptions},
    {"ClientDesk", 55, ClientOptions},
    {"OutletDesk", 0, OutletOptions},     {"OutletDesk", 1, OutletOptions},     {"OutletDesk", 3, OutletOptions},
    {"OutletDesk", 4, OutletOptions},     {"OutletDesk", 11, OutletOptions},    {"OutletDesk", 16, OutletOptions},
    {"OutletDesk", 17, OutletOptions},    {"OutletDesk", 19, OutletOptions},    {"OutletDesk", 20, OutletOptions},
    {"OutletDesk", 35, OutletOptions},    {"OutletDesk", 2, OutletOptions},     {"OutletDesk", 21, OutletOptions},
    {"OutletDesk", 13, OutletOptions},    {"OutletDesk", 6, OutletOptions},
    {"OutletDesk", 2, OutletClientsSummedOptions}, {"OutletDesk", 2, OutletClientsFEOptions},
    {"OutletDesk", 8, OutletOptions},     {"OutletDesk", 8, OutletClientKindOptions},
    {"OutletDesk", 7, OutletOptions},     {"OutletDesk", 7, OutletCreditingOptions},  {"OutletDesk", 14, OutletOptions},
    {"OutletDesk", 9, OutletOptions},     {"OutletDesk", 10, OutletOptions},    {"OutletDesk", 10, OutletTrn2Options},
    {"OutletDesk", 27, OutletOptions},    {"OutletDesk", 24, OutletGroupsOptions}, {"OutletDesk", 27, OutletGroupsOptions},
    {"OutletDesk", 23, OutletOptions},    {"OutletDesk", 23, OutletCardsOptions},  {"OutletDesk", 23, OutletGroupsOptions},
    {"OutletDesk", 22, OutletAgentOptions},
    {"OutletDesk", 0, OutletGoodsOptions},
    {"OutletDesk", 12, OutletOptions},    {"OutletDesk", 12, OutletGroupsOptions},
    {"OutletDesk", 12, OutletEmitServiceSomeOptions},
    {"OutletDesk", 28, OutletOptions},    {"OutletDesk", 28, OutletGroupsOptions},
    {"OutletDesk", 26, OutletOptions},    {"OutletDesk", 26, OutletIssuerGroupsOptions},
    {"OutletDesk", 26, OutletGroupsOptions},
    {"OutletDesk", 15, OutletOptions},    {"OutletDesk", 15, OutletServiceEmitentOptions},
    {"OutletDesk", 15, OutletGroupsOptions},
    {"OutletDesk", 34, OutletOptions},    {"OutletDesk", 34, " --check all --set rg1=1"},
    {"OutletDesk", 34, OutletGroupsOptions},
    {"OutletDesk", 5, OutletOptions},     {"OutletDesk", 5, OutletServiceTrnOptions},
    {"OutletDesk", 5, OutletGroupsOptions}, {"OutletDesk", 5, OutletServiceTrnSomeOptions},
    {"IssuerDesk", 0, IssuerOptions},     {"IssuerDesk", 1, IssuerOptions},     {"IssuerDesk", 2, IssuerOptions},
    {"IssuerDesk", 3, IssuerOptions},     {"IssuerDesk", 4, IssuerOptions},     {"IssuerDesk", 5, IssuerOptions},
    {"IssuerDesk", 6, IssuerOptions},     {"IssuerDesk", 8, IssuerOptions},     {"IssuerDesk", 9, IssuerOptions},
    {"IssuerDesk", 10, IssuerOptions},    {"IssuerDesk", 11, IssuerOptions},    {"IssuerDesk", 12, IssuerOptions},
    {"MetricsDesk", 0, MetricsOptions},   {"MetricsDesk", 6, MetricsOptions},   {"MetricsDesk", 12, MetricsOptions},
    {"MetricsDesk", 13, MetricsOptions},  {"MetricsDesk", 15, MetricsOptions},  {"MetricsDesk", 16, MetricsOptions},
    {"MetricsDesk", 29, MetricsOptions},  {"MetricsDesk", 1, MetricsOptions},   {"MetricsDesk", 3, MetricsOptions},
    {"MetricsDesk", 4, MetricsOptions},   {"MetricsDesk", 8, MetricsOptions},   {"MetricsDesk", 9, MetricsOptions},
    {"MetricsDesk", 11, MetricsOptions},  {"MetricsDesk", 14, MetricsOptions},  {"MetricsDesk", 18, MetricsOptions},
    {"MetricsDesk", 19, MetricsOptions},  {"MetricsDesk", 21, MetricsOptions},  {"MetricsDesk", 23, MetricsOptions},
    {"MetricsDesk", 24, MetricsOptions},  {"MetricsDesk", 25, MetricsOptions},  {"MetricsDesk", 26, MetricsOptions},
    {"MetricsDesk", 28, MetricsOptions},  {"MetricsDesk", 30, MetricsOptions},  {"IssuerDesk", 7, IssuerOptions},
    {"MetricsDesk", 2, MetricsOptions},   {"MetricsDesk", 5, MetricsOptions},   {"MetricsDesk", 22, MetricsOptions},
    {"MetricsDesk", 2, MetricsTotalsOptions}, {"MetricsDesk", 5, MetricsTotalsOptions},
    {"MetricsDesk", 10, MetricsQuestionOptions}, {"MetricsDesk", 17, MetricsQuestionOptions},
    {"MetricsDesk", 20, MetricsQuestionOptions}, {"MetricsDesk", 27, MetricsUnservicedOptions},
    {"PlasticDesk", 0, PlasticOptions},   {"PlasticDesk", 1, PlasticOptions},   {"PlasticDesk", 0, PlasticSmallOptions},
    {"PlasticDesk", 2, PlasticTurnoverOptions}, {"PlasticDesk", 3, PlasticTurnoverOptions},
    {"PlasticDesk", 5, PlasticTurnoverOptions},
    {"PlasticDesk", 4, PlasticOptions},   {"PlasticDesk", 6, PlasticOptions},   {"PlasticDesk", 7, PlasticOptions},
    {"PlasticDesk", 8, PlasticOptions},   {"PlasticDesk", 10, PlasticOptions},  {"PlasticDesk", 11, PlasticOptions},
    {"PlasticDesk", 12, PlasticOptions},  {"PlasticDesk", 16, PlasticOptions},  {"PlasticDesk", 17, PlasticOptions},
    {"PlasticDesk", 18, PlasticOptions},  {"PlasticDesk", 20, PlasticOptions},  {"PlasticDesk", 21, PlasticOptions},
    {"PlasticDesk", 22, PlasticOptions},  {"PlasticDesk", 23, PlasticOptions},  {"PlasticDesk", 24, PlasticOptions},
    {"PlasticDesk", 25, PlasticOptions},  {"PlasticDesk", 26, PlasticOptions},  {"PlasticDesk", 29, PlasticOptions},
    {"PlasticDesk", 4, PlasticDetailOptions}, {"PlasticDesk", 7, PlasticDetailOptions},
    {"PlasticDesk", 18, PlasticDetailOptions}, {"PlasticDesk", 23, PlasticDetailOptions},
    {"PlasticDesk", 24, PlasticDetailOptions}, {"PlasticDesk", 26, PlasticDetailOptions},
    {"PlasticDesk", 29, PlasticDetailOptions},
    {"PlasticDesk", 14, PlasticOptions},  {"PlasticDesk", 15, PlasticOptions},  {"PlasticDesk", 19, PlasticOptions},
    {"PlasticDesk", 27, PlasticOptions},  {"PlasticDesk", 30, PlasticOptions},
    {"PlasticDesk", 14, PlasticActOptions}, {"PlasticDesk", 27, PlasticActOptions},
    {"PlasticDesk", 19, PlasticActOptions}, {"PlasticDesk", 28, PlasticOptions},
    {"PlasticDesk", 28, PlasticParamOptions}, {"PlasticDesk", 9, PlasticOptions},
    {"PlasticDesk", 9, PlasticActOptions},
    {"GeneralDesk", 3, GeneralPriceOptions}, {"GeneralDesk", 4, GeneralPriceOptions},
    {"GeneralDesk", 1, GeneralMomentOptions}, {"GeneralDesk", 29, GeneralMomentOptions},
    {"GeneralDesk", 27, GeneralMomentOptions}, {"GeneralDesk", 33, GeneralMomentOptions},
    {"GeneralDesk", 3, GeneralFirmsOptions}, {"GeneralDesk", 3, GeneralPersonsOptions},
    {"ClientDesk", 58, ClientGroupsOptions}, {"ClientDesk", 7, ClientWrittenOnOptions},
    {"IssuerDesk", 0, IssuerGroupsOptions},  {"IssuerDesk", 2, IssuerGroupsOptions},
    {"IssuerDesk", 12, IssuerGroupsOptions}, {"PlasticDesk", 0, PlasticGroupsOptions},
    {"GeneralDesk", 0, GeneralOptions},  {"GeneralDesk", 9, GeneralOptions},  {"GeneralDesk", 21, GeneralOptions},
    {"GeneralDesk", 10, GeneralOptions}, {"GeneralDesk", 11, GeneralOptions}, {"GeneralDesk", 16, GeneralOptions},
    {"GeneralDesk", 44, GeneralOptions}, {"GeneralDesk", 11, GeneralBalanceOptions},
    {"GeneralDesk", 18, GeneralOptions}, {"GeneralDesk", 19, GeneralOptions},
    {"GeneralDesk", 17, GeneralDebtOptions}, {"GeneralDesk", 18, GeneralDebtOptions},
    {"GeneralDesk", 36, GeneralDebtOptions}, {"GeneralDesk", 37, GeneralOptions},
    {"GeneralDesk", 32, GeneralOptions},  {"GeneralDesk", 32, GeneralBalanceOptions},
    {"GeneralDesk", 25, GeneralOptions},
    {"GeneralDesk", 0, GeneralBalanceOptions}, {"GeneralDesk", 9, GeneralBalanceOptions},
    {"GeneralDesk", 21, GeneralBalanceOptions},
    {"GeneralDesk", 12, GeneralOptions}, {"GeneralDesk", 13, GeneralOptions}, {"GeneralDesk", 14, GeneralOptions},
    {"GeneralDesk", 14, GeneralTwoPeriodsOptions}, {"GeneralDesk", 12, GeneralTwoPeriodsOptions},
    {"GeneralDesk", 41, GeneralOptions}, {"GeneralDesk", 15, GeneralFirmsOptions},
    {"GeneralDesk", 43, GeneralAgentOptions}, {"GeneralDesk", 5, GeneralOutletGroupsOptions},
    {"ClientDesk", 2, ClientAccountOptions},  {"ClientDesk", 10, ClientAccountOptions},
    {"ClientDesk", 12, ClientAccountOptions}, {"ClientDesk", 13, ClientAccountOptions},
    {"ClientDesk", 19, ClientAccountOptions}, {"ClientDesk", 27, ClientAccountOptions},
    {"ClientDesk", 28, ClientAccountOptions}, {"ClientDesk", 18, ClientAccountOptions},
    {"ClientDesk", 26, ClientAccountOptions}, {"ClientDesk", 60, ClientAccountOptions},
    {"ClientDesk", 64, ClientAccountOptions}, {"ClientDesk", 47, ClientAccountOptions},
    {"GeneralDesk", 28, GeneralOptions}, {"GeneralDesk", 28, GeneralCardTurnoverOptions},
    {"ClientDesk", 17, ClientPriceOptions},   {"ClientDesk", 9, ClientPriceOptions},
    {"ClientDesk", 23, ClientPriceOptions},   {"ClientDesk", 17, ClientPriceTotalOptions},
    {"ClientDesk", 9, ClientPriceTotalOptions}, {"ClientDesk", 62, ClientPriceOptions},
    {"ClientDesk", 16, ClientPriceOptions},   {"ClientDesk", 43, ClientPriceOptions},
    {"ClientDesk", 24, ClientPriceOptions},   {"ClientDesk", 30, ClientPriceOptions},
    {"ClientDesk", 32, ClientPriceOptions},
    {"ClientDesk", 11, ClientControlOptions}, {"ClientDesk", 37, ClientControlOptions},
    {"ClientDesk", 39, ClientControlOptions}, {"ClientDesk", 51, ClientControlOptions},
    {"ClientDesk", 56, ClientControlOptions}, {"ClientDesk", 8, ClientControlOptions},
    {"ClientDesk", 42, ClientControlOptions}, {"ClientDesk", 68, ClientControlOptions},
    {"ClientDesk", 53, ClientControlOptions}, {"ClientDesk", 57, ClientControlOptions},
    {"GeneralDesk", 30, GeneralFirmsOptions},
    {"ClientDesk", 36, ClientControlOptions}, {"ClientDesk", 44, ClientControlOptions},
    {"ClientDesk", 6, ClientControlOptions},
    {"ClientDesk", 22, ClientCardOperationOptions}, {"ClientDesk", 21, ClientCardOperationOptions},
    {"ClientDesk", 20, ClientCardOperationOptions}, {"ClientDesk", 14, ClientCardOperationOptions},
    {"ClientDesk", 31, ClientActOptions}, {"ClientDesk", 59, ClientActOptions},
    {"ClientDesk", 66, ClientActOptions},
    {"ClientDesk", 35, ClientReconciliationOptions}, {"ClientDesk", 29, ClientReconciliationOptions},
    {"ClientDesk", 49, ClientReconciliationOptions}, {"ClientDesk", 46, ClientReconciliationOptions},
    {"ClientDesk", 65, ClientDocumentOptions}, {"ClientDesk", 63, ClientDocumentOptions},
    {"ClientDesk", 61, ClientDocumentOptions},
    {"ClientDesk", 69, ClientTariffLetterOptions}, {"ClientDesk", 33, ClientTariffLetterOptions},
    {"ClientDesk", 34, ClientTariffLetterOptions}, {"ClientDesk", 41, ClientTariffLetterOptions},
    {"ClientDesk", 40, ClientTariffLetterOptions},
    {"OutletDesk", 25, OutletCardTrnOptions}, {"OutletDesk", 25, OutletCardTrnGroupOptions},
    {"OutletDesk", 29, OutletAgentForm2Options},
    {"OutletDesk", 18, OutletOptions}, {"OutletDesk", 18, OutletOD19SchemesOptions},
    {"OutletDesk", 18, OutletGroupsOptions},
    {"ClientDesk", 1, CD16CardTurnoverOptions}, {"ClientDesk", 1, CD16CardTurnoverSortedOptions},
    {"OutletDesk", 30, OD20A_AgentForm4Options},
    {"OutletDesk", 33, OD20B_OutletAgent6Options},
};

// A console run: one plug-in, its options and the reports of the table's
// rows that share them.
struct TReportRun {
  std::string PlugIn, Options, Reports;
  size_t Count = 0;
};

// How many reports a console run lists under "Нет данных для отчета:" (a
// line each, up to the first empty line).
size_t NoDataCount(const std::string& log) {
  const size_t at = log.find("Нет данных для отчета:");
  if (at == std::string::npos) return 0;
  std::istringstream lines(log.substr(at));
  std::string line;
  std::getline(lines, line);
  size_t count = 0;
  while (std::getline(lines, line) && !line.empty()) ++count;
  return count;
}

std::vector<TReportRun> RunsOf(const TReportRow* rows, size_t count) {
  std::vector<TReportRun> runs;
  for (size_t i = 0; i < count; ++i) {
    const TReportRow& row = rows[i];
    auto run = std::find_if(runs.begin(), runs.end(),
                            [&](const TReportRun& r) { return r.PlugIn == row.PlugIn && r.Options == row.Options; });
    if (run == runs.end()) run = runs.insert(runs.end(), {row.PlugIn, row.Options, ""});
    run->Reports += " --report " + std::to_string(row.Report);
    ++run->Count;
  }
  return runs;
}

class SameWorkbooks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    Uri = PgTestUri(&whyNot);
    if (Uri.empty()) GTEST_SKIP() << whyNot;
    Schema = std::make_unique<TPgTestSchema>(Uri, "E");
    Home = fs::temp_directory_path() / ("zk_same_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home);
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7", "sqlite-demo"), 0) << Log("sqlite-demo");
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Uri + "' --schema " + Schema->Name() + " --size 12 --seed 7", "pg-demo"),
              0)
        << Log("pg-demo");
  }
  void TearDown() override {
    if (!Home.empty()) fs::remove_all(Home);
  }

  std::string PgDatabase() const { return PgUriWith(Uri, "schema=" + Schema->Name()); }

  // A console's settings folder; its temporary files (a workbook it shows)
  // stay in the test's folder too.
  std::string ConsoleEnv() const { return "ZK_HOME='" + Home.string() + "' TMPDIR='" + Home.string() + "' "; }

  // The console's run of the three reports into folder `name`, as a shell
  // command line.
  std::string ReportRun(const std::string& database, const std::string& name) {
    fs::create_directories(Home / name);
    return ConsoleEnv() + Bin + "zkconsole --db '" + database +
           "' run GeneralDesk --report 2 --report 3 --report 6 --check all --period '01.01.2024;31.03.2024' "
           "--mode save --folder '" +
           (Home / name).string() + "' > '" + (Home / (name + ".log")).string() + "' 2>&1";
  }

  int Run(const std::string& command, const std::string& log) {
    const std::string line = ConsoleEnv() + command + " > '" + (Home / (log + ".log")).string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log(const std::string& name) const {
    std::ifstream in(Home / (name + ".log"));
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string Saved(const std::string& folder, const std::string& caption) const {
    if (fs::exists(Home / folder))
      for (const auto& entry : fs::directory_iterator(Home / folder))
        if (entry.path().filename().string().ends_with("_" + caption + ".xlsx")) return entry.path().string();
    ADD_FAILURE() << "no workbook " << caption << " in " << folder << "\n" << Log(folder);
    return {};
  }

  void ExpectSameReports(const std::string& left, const std::string& right) {
    for (const char* caption : Reports) {
      SCOPED_TRACE(std::string(caption) + ": " + left + " / " + right);
      const std::string a = Saved(left, caption), b = Saved(right, caption);
      if (a.empty() || b.empty()) continue;
      const std::vector<std::string> differences = CompareWorkbooks(a, b);
      std::string text;
      for (const std::string& d : differences) text += d + "\n";
      EXPECT_TRUE(differences.empty()) << text;
    }
  }

  std::string Uri;
  std::unique_ptr<TPgTestSchema> Schema;
  fs::path Home;
  std::string Database;
};

TEST_F(SameWorkbooks, ReportsFromSQLiteAndPostgreSQLAgreeCellByCell) {
  ASSERT_EQ(Shell(ReportRun(Database, "sqlite")), 0) << Log("sqlite");
  ASSERT_EQ(Shell(ReportRun(PgDatabase(), "pg")), 0) << Log("pg");
  ExpectSameReports("sqlite", "pg");
}

// Every built report of a plug-in, with the options its catalogue test
// uses: the same workbooks (the same files, cell by cell) from both databases.
// Each over the year and over a period that starts and ends inside a day.
const char* const Periods[] = {" --period '01.01.2024;31.12.2024'", " --period '15.02.2024 10:30;20.03.2024 14:15'"};

// The reports left out of a period's comparison, and why: the only table of them.
struct TLeftOut {
  const char* PlugIn;
  int Report;
  const char* Period;
  const char* Reason;
};
const TLeftOut LeftOut[] = {
    {"GeneralDesk", 41, Periods[0], "daily remainders refuse a period of more than 250 days"},
};

bool IsLeftOut(const TReportRow& row, const char* period) {
  for (const TLeftOut& l : LeftOut)
    if (std::string(l.PlugIn) == row.PlugIn && l.Report == row.Report && l.Period == period) return true;
  return false;
}
class SameWorkbooksOfPlugIn : public SameWorkbooks,
                              public ::testing::WithParamInterface<std::tuple<std::string, const char*>> {
 protected:
  static std::string PlugIn() { return std::get<0>(GetParam()); }
  static std::string Period() { return std::get<1>(GetParam()); }
};

std::string PeriodName(const char* period) { return period == Periods[0] ? "Year" : "Within"; }

TEST_P(SameWorkbooksOfPlugIn, EveryBuiltReportAgreesCellByCell) {
  std::ofstream(Home / "picks.txt") << "picker 1,2\npicker 1\n"
                                       "dialog TfrmFormQuestion grdQuestion=1,1 result=OK\n"
                                       "dialog TfrmFormQuestion grdQuestion=2,1 result=OK\n"
                                       "dialog TfrmFormQuestion grdQuestion=1,2 result=OK\n";
  std::vector<TReportRow> rows;
  for (const TReportRow& row : EveryReport)
    if (!IsLeftOut(row, std::get<1>(GetParam()))) rows.push_back(row);
  const std::vector<TReportRun> runs = RunsOf(rows.data(), rows.size());
  size_t ran = 0;
  for (size_t n = 0; n < runs.size(); ++n) {
    const TReportRun& run = runs[n];
    if (run.PlugIn != PlugIn()) continue;
    ++ran;
    SCOPED_TRACE(run.PlugIn + run.Reports + run.Options);
    auto console = [&](const std::string& database, const std::string& name) {
      fs::create_directories(Home / name);
      const std::string answers =
          run.Options.find("=click") != std::string::npos ? " --answers '" + (Home / "picks.txt").string() + "'" : "";
      return ConsoleEnv() + Bin + "zkconsole --db '" + database + "'" + answers + " run " + run.PlugIn +
             run.Reports + Period() + run.Options +
             " --mode save --folder '" + (Home / name).string() + "' > '" + (Home / (name + ".log")).string() +
             "' 2>&1";
    };
    const std::string left = "sqlite" + std::to_string(n), right = "pg" + std::to_string(n);
    if (Shell(console(Database, left)) != 0) {
      ADD_FAILURE() << Log(left);
      continue;
    }
    if (Shell(console(PgDatabase(), right)) != 0) {
      ADD_FAILURE() << Log(right);
      continue;
    }
    std::map<std::string, std::string> a, b;
    for (const auto& [folder, files] : {std::pair{left, &a}, std::pair{right, &b}})
      for (const auto& entry : fs::directory_iterator(Home / folder))
        (*files)[entry.path().filename().string()] = entry.path().string();
    std::vector<std::string> namesA, namesB;
    for (const auto& [name, path] : a) namesA.push_back(name);
    for (const auto& [name, path] : b) namesB.push_back(name);
    EXPECT_EQ(namesA, namesB) << Log(left) << Log(right);
    // A workbook per report at least (some reports save a second one), but
    // for the reports the console lists as having no data.
    EXPECT_GE(a.size() + NoDataCount(Log(left)), run.Count) << Log(left);
    for (const auto& [name, path] : a) {
      if (!b.count(name)) continue;
      SCOPED_TRACE(name);
      const std::vector<std::string> differences = CompareWorkbooks(path, b.at(name));
      std::string text;
      for (const std::string& d : differences) text += d + "\n";
      EXPECT_TRUE(differences.empty()) << text;
    }
  }
  EXPECT_GT(ran, 0u) << "no report of " << PlugIn() << " in the table";
}

// The numbered act from either database: the same workbook, journalled
// under the first number with the delivered file as its BLOB.
TEST_F(SameWorkbooks, TheNumberedActIsJournalledWholeOnBothDatabases) {
  for (const auto& [database, name] : {std::pair{Database, std::string("act-sqlite")},
                                       std::pair{PgDatabase(), std::string("act-pg")}}) {
    fs::create_directories(Home / name);
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + database + "' run PlasticDesk --report 13 --records V_CARD "
                  "--set chkCTCONSIGNEE=1 --set 'PageControl1=Клиенты' --set 'MainPageControl=Параметры отчетов' "
                  "--check all "
                  "--mode save --folder '" + (Home / name).string() + "'", name),
              0)
        << Log(name);
  }
  const std::string act = "Акт_приема-сдачи_смарт-карт-6.xlsx";
  const fs::path a = Home / "act-sqlite" / act, b = Home / "act-pg" / act;
  ASSERT_TRUE(fs::exists(a) && fs::exists(b)) << Log("act-sqlite") << Log("act-pg");
  const std::vector<std::string> differences = CompareWorkbooks(a.string(), b.string());
  std::string text;
  for (const std::string& d : differences) text += d + "\n";
  EXPECT_TRUE(differences.empty()) << text;
  auto pg = DBConnect(PgDatabase());
  std::ifstream in(b, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(pg->Scalar("SELECT ACT_NUM FROM CARD_ACT_JOURNAL").AsInteger(), 1);
  EXPECT_TRUE(pg->Scalar("SELECT REPORT_FILE FROM CARD_ACT_JOURNAL WHERE ACT_NUM = 1").AsString() == file);
}

INSTANTIATE_TEST_SUITE_P(PlugIns, SameWorkbooksOfPlugIn,
                         ::testing::Combine(::testing::Values("GeneralDesk", "ClientDesk", "OutletDesk", "IssuerDesk",
                                                              "MetricsDesk", "PlasticDesk"),
                                            ::testing::ValuesIn(Periods)),
                         [](const auto& info) { return std::get<0>(info.param) + PeriodName(std::get<1>(info.param)); });

// RebateDesk's report windows are its services 2 (postponed top-ups) and 3 (tariff reports).
INSTANTIATE_TEST_SUITE_P(RebateDesk, SameWorkbooksOfPlugIn,
                         ::testing::Combine(::testing::Values("RebateDesk 2", "RebateDesk 3"), ::testing::ValuesIn(Periods)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == "RebateDesk 2" ? "PostponedTopUps"
                                                                                        : "TariffReports") +
                                  PeriodName(std::get<1>(info.param));
                         });

TEST_F(SameWorkbooks, TwoConsolesOnOneServerAtOnceGetTheSameWorkbooks) {
  ASSERT_EQ(Shell(ReportRun(Database, "sqlite")), 0) << Log("sqlite");
  // Both mark every client, fill their id lists and save at the same time.
  const int status = Shell("(" + ReportRun(PgDatabase(), "first") + ") & first=$!; (" +
                           ReportRun(PgDatabase(), "second") + ") & second=$!; wait $first && wait $second");
  EXPECT_EQ(status, 0) << Log("first") << Log("second");
  ExpectSameReports("sqlite", "first");
  ExpectSameReports("sqlite", "second");
}

TEST(WorkbookCompare, NamesEveryDifferingCellAndLeavesPrintTimesAside) {
  const fs::path dir = fs::temp_directory_path() / ("zk_cmp_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto write = [&](const std::string& name, double amount, const std::string& stamp, bool merge) {
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("Лист1");
    sheet.SetValue(1, 1, TXLValue("Итого"));
    sheet.SetValue(1, 2, TXLValue(amount));
    sheet.SetValue(2, 1, TXLValue("Сформирован " + stamp));
    if (merge) sheet.Merge({3, 1, 3, 2});
    book.SaveToFile((dir / name).string());
    return (dir / name).string();
  };
  const std::string a = write("a.xlsx", 10.004, "17.12.2026 14:13:28", false);
  const std::string same = write("b.xlsx", 10.004, "01.01.2027 09:00:00", false);
  // A tenth of a kopeck apart is a difference.
  EXPECT_EQ(CompareWorkbooks(a, write("d.xlsx", 10.001, "17.12.2026 14:13:28", false)).size(), 1u);
  const std::string other = write("c.xlsx", 10.02, "17.12.2026 14:13:28", true);
  EXPECT_TRUE(CompareWorkbooks(a, same).empty());
  const std::vector<std::string> differences = CompareWorkbooks(a, other);
  ASSERT_EQ(differences.size(), 2u);
  EXPECT_NE(differences[0].find("R1C2"), std::string::npos) << differences[0];
  EXPECT_NE(differences[1].find("merged"), std::string::npos) << differences[1];
  EXPECT_EQ(CompareWorkbooks(a, same, {}).size(), 1u);  // the print time counts when nothing is left aside
  fs::remove_all(dir);
}

// Report 31 saves one workbook per outlet group into the principal's
// folder, with its statement beside it: every file of the tree agrees.
TEST_F(SameWorkbooks, OD20A_AgentForm5PerGroupAgreesFileByFile) {
  std::map<std::string, std::string> files[2];
  int side = 0;
  for (const auto& [database, name] : {std::pair{Database, std::string("od20a-sqlite")},
                                       std::pair{PgDatabase(), std::string("od20a-pg")}}) {
    fs::create_directories(Home / name);
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + database + "' run OutletDesk --report 31" + Quarter +
                      OD20A_AgentForm5Options + " --mode save --folder '" + (Home / name).string() + "'",
                  name),
              0)
        << Log(name);
    for (const auto& entry : fs::recursive_directory_iterator(Home / name))
      if (entry.is_regular_file())
        files[side][fs::relative(entry.path(), Home / name).string()] = entry.path().string();
    ++side;
  }
  std::vector<std::string> names[2];
  for (int i = 0; i < 2; ++i)
    for (const auto& [name, path] : files[i]) names[i].push_back(name);
  EXPECT_EQ(names[0], names[1]);
  int statements = 0;
  for (const auto& [name, path] : files[0]) {
    if (!files[1].count(name)) continue;
    SCOPED_TRACE(name);
    statements += name.find("_АктТ1") != std::string::npos;
    const std::vector<std::string> differences = CompareWorkbooks(path, files[1].at(name));
    std::string text;
    for (const std::string& d : differences) text += d + "\n";
    EXPECT_TRUE(differences.empty()) << text;
  }
  EXPECT_GT(statements, 0);
  EXPECT_EQ(statements * 2, int(files[0].size()));
}

}  // namespace

namespace {

// Report 32, one act per outlet group in the folder of the group's firm:
// the same acts, cell by cell, from both databases, for the quarter, the
// year and a period within days.
TEST_F(SameWorkbooks, TheAgentActsAgreeOnBothDatabases) {
  for (const char* period : {Quarter, Periods[0], Periods[1]}) {
    SCOPED_TRACE(period);
    std::map<std::string, std::string> acts[2];
    int side = 0;
    const std::string tag = std::to_string(period == Quarter ? 0 : period == Periods[0] ? 1 : 2);
    for (const auto& [database, name] :
         {std::pair{Database, "od20b-act-sqlite" + tag}, std::pair{PgDatabase(), "od20b-act-pg" + tag}}) {
      fs::create_directories(Home / name);
      ASSERT_EQ(Run(Bin + "zkconsole --db '" + database + "' run OutletDesk --report 32" + period +
                        " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all --set nedEditPercent=5"
                        " --set chkAgentUseBasePrice=1 --mode save --folder '" +
                        (Home / name).string() + "'",
                    name),
                0)
          << Log(name);
      for (const auto& entry : fs::recursive_directory_iterator(Home / name))
        if (entry.is_regular_file())
          acts[side][fs::relative(entry.path(), Home / name).string()] = entry.path().string();
      ++side;
    }
    ASSERT_FALSE(acts[0].empty()) << Log("od20b-act-sqlite" + tag);
    std::vector<std::string> left, right;
    for (const auto& [name, path] : acts[0]) left.push_back(name);
    for (const auto& [name, path] : acts[1]) right.push_back(name);
    EXPECT_EQ(left, right);
    for (const auto& [name, path] : acts[0]) {
      if (!acts[1].count(name)) continue;
      SCOPED_TRACE(name);
      const std::vector<std::string> differences = CompareWorkbooks(path, acts[1].at(name));
      std::string text;
      for (const std::string& d : differences) text += d + "\n";
      EXPECT_TRUE(differences.empty()) << text;
    }
  }
}

}  // namespace
