// The routines of schema/packages give no constant for a figure the base
// tables hold: every column a routine returns as a number or NULL literal
// ("0 AS NAME", "CAST(NULL AS ...) AS NAME") and every output it sets to one
// ("P := 0;") is listed below with the reason it has no source. A new literal
// column fails this test until it reads the data or is listed here with its
// reason. Texts (captions, names) are the routines' own words and not
// checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// "PACKAGE.ROUTINE.COLUMN" and why the routine cannot read it from a table.
const std::map<std::string, std::string> NoSource{
    // The kind of a branch's rows, fixed by the branch: the money service or
    // purse (1), its scheme, a row's sign or source, a sort key, a line of a
    // fixed list, or a figure a row of that kind does not have (a payment
    // has no card, price, discount or operation; an opening balance no
    // document).
    {"BALANCEPACK.AMOUNT_CLIENT_BALANCE_3.ID_CURRENCY", "payments are of the money account"},
    {"BALANCEPACK.AMOUNT_CLIENT_BALANCE_3.SRC", "the branch's source key for the order"},
    {"BALANCEPACK.CLIENT_MONEY_MOVES.BALANCE_TYPE", "the branch's balance: the account or the cards' purses"},
    {"BALANCEPACK.CLIENT_MONEY_MOVES.OPENING", "the branch's kind of row: an opening balance or a move"},
    {"BALANCEPACK.CLIENT_MONEY_MOVES.DATEOF", "an opening balance is no move"},
    {"BALANCEPACK.GET_CARD_PARAM.Q_KIND", "a row of a fixed list of kinds"},
    {"BALANCEPACK.GET_CHECK_SETTLEMENT.ID_TYPE", "the branch's kind of document"},
    {"BALANCEPACK.GET_CLIENT_ACCOUNTS.CARD_NUM", "an account's line has no card"},
    {"BALANCEPACK.GET_CLIENT_ACCOUNTS.SEL", "an account's line is a money amount"},
    {"BALANCEPACK.GET_CLIENT_OI.CARD_NUMBER", "a client's limit change has no card"},
    {"BALANCEPACK.GET_CLIENT_OI.STATE", "a row of a fixed list of states"},
    {"BALANCEPACK.GET_CLIENT_OI.STEP", "a row of a fixed list of states"},
    {"BALANCEPACK.GET_CLIENT_PURSE_TRN.ID_PURSE", "the card's transactions move its money purse"},
    {"BALANCEPACK.GET_CLIENT_PURSE_TRN.ID_SCHEME", "the money purse's scheme"},
    {"BALANCEPACK.GET_NO_REALIZE_ACCOUNT_REST.SERVICE_ID", "the money account"},
    {"BALANCEPACK.GET_CLIENTS_BALANCE_FULL.ID_SERVICE", "the money account's moves are of service 1"},
    {"BALANCEPACK.GET_REPLENISHMENT_CARD.SORT_SOURCE", "the branch's source key for the order"},
    {"BALANCEPACK.GET_TURNOVER_BY_TARIFFS.include_tariff_id", "the branch's group key"},
    {"BALANCEPACK.GET_ONLINE_CLN_PARAM.LIMIT_DAY", "an account has no purse limit"},
    {"BALANCEPACK.GET_ONLINE_CLN_PARAM.LIMIT_MONTH", "an account has no purse limit"},
    {"CARDS_PACK.GET_CARD_INFO.ID_CURRENCY", "the bonus purse's key"},
    {"CARDS_PACK.GET_CARD_OPERATION.OPERATION", "a line of the fixed list of operation kinds"},
    {"CARDS_PACK.GET_CARD_OPERATION.DIR", "an operation kind's direction: onto the card or off it"},
    {"CARD_BALANCE_PACK.GET_CARD_OPERATION_2.OPERATION", "a line of the fixed list of operation kinds"},
    {"CARD_BALANCE_PACK.GET_CARD_OPERATION_2.DIR", "an operation kind's direction: onto the card or off it"},
    {"CARDS_PACK.GET_CARD_ROLLINFO.ID_CURRENCY", "the bonus purse's key"},
    {"EMITENT_BALANCE_PACK.get_revises_closing_letter.SIDE", "the branch's side of the letter: the partner's cards or the centre's cards at its outlets"},
    {"CARD_BALANCE_PACK.GET_CARD_TRN.ID_CURRENCY", "servicings are paid from the money purse"},
    {"CARD_BALANCE_PACK.GET_CARD_TRN.ID_SCHEME", "the money purse's scheme"},
    {"CARD_BALANCE_PACK.GET_CLIENTS_CARD_TRN.ID_CURRENCY", "servicings are paid from the money purse"},
    {"CARD_BALANCE_PACK.GET_CLIENTS_CARD_TRN.ID_SCHEME", "the money purse's scheme"},
    {"CARD_BALANCE_PACK.GET_CLIENTS_CARD_TRN.PERCENT_COMP", "no compensation percent per servicing is kept"},
    {"CARD_BALANCE_PACK.GET_CLIENTS_CARD_TRN.VC_NUMBER_VIEW", "no virtual coupons are kept"},
    {"CARD_BALANCE_PACK.GET_ONE_CARD_TRN.ID_CURRENCY", "servicings are paid from the money purse"},
    {"CARD_BALANCE_PACK.GET_ONE_CARD_TRN.ID_SCHEME", "the money purse's scheme"},
    {"CARD_BALANCE_PACK.GET_CORR_AND_DISC.ID_CURRENCY", "a servicing's sum is in money"},
    {"CARD_BALANCE_PACK.GET_DATA_ON_CLIENTS2.ID", "the number of a fixed data line"},
    {"CARD_BALANCE_PACK.GET_DATA_ON_CLIENTS2.ORD", "the line's order key"},
    {"CARD_BALANCE_PACK.PL_INFO.ID_DOC", "the opening balance is no document"},
    {"CARD_BALANCE_PACK.PL_INFO.KIND", "the opening balance is no document"},
    {"CARD_BALANCE_PACK.PL_INFO.MARK", "the opening balance's mark"},
    {"CARD_BALANCE_PACK.PL_INFO.PL_INF", "the opening balance has no comment"},
    {"CARD_BALANCE_PACK.PL_INFO.SRC", "the branch's source key for the order"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.ID_CURRENCY", "payments are of the money account"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.ID_SERVICE", "payments are of the money account"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.SERVICE_KEY", "payments are of the money account"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.PRICE", "a payment has no price"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.SIZE_CURRENCY", "a payment has no currency size"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.DISCONT", "a payment has no discount"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.ID_OPERATION", "a payment is no card operation"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.GRAF_NUM", "a payment has no card"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.SCHEME", "a payment has no purse scheme"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.MARK", "a payment comes onto the account"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.SEL", "no line is marked"},
    {"CARD_BALANCE_PACK.TRANSACTION_OF_SERVICE.where_from", "the branch's source: the account"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.ID_CURRENCY", "payments are of the money account"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.ID_SERVICE", "payments are of the money account"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.SERVICE_KEY", "payments are of the money account"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.PRICE", "a payment has no price"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.SIZE_CURRENCY", "a payment has no currency size"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.DISCONT", "a payment has no discount"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.ID_OPERATION", "a payment is no card operation"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.GRAF_NUM", "a payment has no card"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.SCHEME", "a payment has no purse scheme"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.MARK", "a payment comes onto the account"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.SEL", "no line is marked"},
    {"CARD_BALANCE_PACK.CLIENTS_TRANSACTION_OF_SERVICE.where_from", "the branch's source: the account"},
    {"CLIENTS_PACK.GET_FP_RECHARGE.AMOUNT_CARD", "a goods account's top-up puts nothing onto a card"},
    {"REBATEDESK_PACK.VALIDATE_REBATEDESK_PARAM_VAL.MIN_VAL", "the lower end of the first range"},
    {"STAT_PACK.Black_List_Card_Term.TYPE_BL", "the branch's kind of list"},
    {"STAT_PACK.Black_List_Firm_Term.TYPE_BL", "the branch's kind of list"},
    {"STAT_PACK.Black_List_Emit_Term.TYPE_BL", "the branch's kind of list"},
    {"STAT_PACK.Black_List_Emit_Term.AMOUNT", "one line per locked issuer"},
    {"STAT_PACK.GET_PROBLEM_BALANCE_2.ALARM_BARRIER_D", "the report's own threshold, the one it filters by"},
    {"STAT_PACK.GET_PROBLEM_BALANCE_2.ALARM_BARRIER_M", "the report's own threshold, the one it filters by"},

    // Figures the centre's tables do not keep at all.
    {"BALANCEPACK.GET_CARD_PARAM.DAILY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_CARD_PARAM.WEEKLY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_CARD_PARAM.MONTHLY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_ONLINE_CARD_PARAM.DAILY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_ONLINE_CARD_PARAM.WEEKLY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_ONLINE_CARD_PARAM.MONTHLY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_ONLINE_CLN_PARAM.DAILY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_ONLINE_CLN_PARAM.WEEKLY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_ONLINE_CLN_PARAM.MONTHLY_CURRENT", "online processing's running counters are not kept"},
    {"CARDS_PACK.GET_CARD_PARAM.DAILY_CURRENT", "online processing's running counters are not kept"},
    {"CARDS_PACK.GET_CARD_PARAM.WEEKLY_CURRENT", "online processing's running counters are not kept"},
    {"CARDS_PACK.GET_CARD_PARAM.MONTHLY_CURRENT", "online processing's running counters are not kept"},
    {"CARDS_PACK.GET_ONLINE_CARD_PARAM.DAILY_CURRENT", "online processing's running counters are not kept"},
    {"CARDS_PACK.GET_ONLINE_CARD_PARAM.WEEKLY_CURRENT", "online processing's running counters are not kept"},
    {"CARDS_PACK.GET_ONLINE_CARD_PARAM.MONTHLY_CURRENT", "online processing's running counters are not kept"},
    {"BALANCEPACK.GET_CARD_PARAM.PURSE_OVERDRAFT", "a purse has no overdraft (PURSE has no such column)"},
    {"BALANCEPACK.GET_ONLINE_CARD_PARAM.PURSE_OVERDRAFT", "a purse has no overdraft (PURSE has no such column)"},
    {"CARDS_PACK.GET_CARD_PARAM.PURSE_OVERDRAFT", "a purse has no overdraft (PURSE has no such column)"},
    {"CARDS_PACK.GET_ONLINE_CARD_PARAM.PURSE_OVERDRAFT", "a purse has no overdraft (PURSE has no such column)"},
    {"BALANCEPACK.GET_CLIENTBALANCE_FULL_2.P_ACC_AMOUNT_SELLING", "no servicing is paid from an account"},
    {"BALANCEPACK.GET_CLIENT_CARD_BALANCE.POSPONED", "postponed top-ups are not among a purse's moves"},
    {"CARD_BALANCE_PACK.GET_CARDBALANCE.P5", "a goods purse's moves hold no returns"},
    {"CARD_BALANCE_PACK.GET_CARDBALANCE.P7", "postponed and compensation changes are not among a purse's moves"},
    {"CARD_BALANCE_PACK.GET_CARDBALANCE.P10", "postponed and compensation changes are not among a purse's moves"},
    {"BALANCEPACK.BALANCE_OF_CLIENT.P_AMOUNT_COMPENSATION", "compensations are not among the account's moves"},
    {"BALANCEPACK.GET_CLIENT_ACCOUNTS.AMOUNT_COMPENSATION", "compensations are not among the account's moves"},
    {"CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CARD.AMOUNT_COMPENSATION", "compensations are not among a purse's moves"},
    {"CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CLIENT.AMOUNT_COMPENSATION", "compensations are not among a purse's moves"},
    {"CARD_BALANCE_PACK.GET_CARD_TRN.PERCENT_COMP", "no compensation percent per servicing is kept"},
    {"CARD_BALANCE_PACK.GET_ONE_CARD_TRN.PERCENT_COMP", "no compensation percent per servicing is kept"},
    {"CARD_BALANCE_PACK.GET_CARD_TRN.VC_NUMBER_VIEW", "no virtual coupons are kept"},
    {"CARD_BALANCE_PACK.GET_ONE_CARD_TRN.VC_NUMBER_VIEW", "no virtual coupons are kept"},
    {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_TRN.VC_NUMBER_VIEW", "no virtual coupons are kept"},
    {"COMMON_REPORTS_PACK.GET_CLIENT_TRN.VC_NUMBER_VIEW", "no virtual coupons are kept"},
    {"COMMON_REPORTS_PACK.GET_CLIENTS_TRN.VC_NUMBER_VIEW", "no virtual coupons are kept"},
    {"BALANCEPACK.CERTIFICATE_ACT_OF_SELLING.add_dsum", "no additional discounts are kept"},
    {"BALANCEPACK.CERTIFICATE_ACTS_OF_SELLING.add_dsum", "no additional discounts are kept"},
    {"BALANCEPACK.GET_CONTRACT_DELAY_PAYMENT.P_DELAY_PAYMENT", "a contract has no payment delay"},
    {"BALANCEPACK.GET_CLIENT_GRPOS_BALANSE.PFIRM_OKPO", "an issuer has no OKPO code"},
    {"BALANCEPACK.GET_CLIENT_GRPOS_CARD_BALANCE.PFIRM_OKPO", "an issuer has no OKPO code"},
    {"BALANCEPACK.GET_GRPOS_PRICE_BALANSE.PFIRM_OKPO", "an issuer has no OKPO code"},
    {"BALANCEPACK.GET_GRPOS_CARD_PRICE_BALANCE.PFIRM_OKPO", "an issuer has no OKPO code"},
    {"PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT.firm_okpo", "an issuer has no OKPO code"},
    {"PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT.firm_okonh", "an issuer has no OKONKh code"},
    {"PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT.main_storekeeper", "no storekeepers are kept"},
    {"PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT.main_storekeeper_job_title", "no storekeepers are kept"},
    {"PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT.storekeeper", "no storekeepers are kept"},
    {"PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT.storekeeper_job_title", "no storekeepers are kept"},
    {"PCK_DRZK_PBL_MAIN.REP_PAYABLE_ACCOUNT.OKEI_CODE", "a service has no OKEI code"},
    {"PARAM_PACK.GET_CLIENT_BANK_INFO.BANK_CITY", "a client's bank has no city"},
    {"PARAM_PACK.GET_CLIENT_BANK_INFO.bank_bik", "a client's bank has no BIC"},
    {"PARAM_PACK.INF_OF_CLIENT.city", "a client has no city apart from its address"},
    {"PARAM_PACK.INF_OF_CLIENT.country", "a client has no country"},
    {"PARAM_PACK.INF_OF_CLIENT.client_primechanie", "a client has no remark"},
    {"POS_BALANCE_PACK.GET_POS_TRN.IS_IBS", "no transactions of another processing are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_EMT_DET.IS_IBS", "no transactions of another processing are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN.DISCOUNT_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN.AFTER_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN.TERMINAL_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN.BEFORE_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN.TERMINAL_PRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_EMT_DET.DISCOUNT_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_EMT_DET.AFTER_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_EMT_DET.TERMINAL_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_EMT_DET.BEFORE_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_EMT_DET.TERMINAL_PRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_RANGE.IS_IBS", "no transactions of another processing are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_RANGE.DISCOUNT_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_RANGE.AFTER_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_RANGE.TERMINAL_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_RANGE.BEFORE_SUMPRICE_TAIL", "no rounding tails are kept"},
    {"POS_BALANCE_PACK.GET_POS_TRN_RANGE.TERMINAL_PRICE_TAIL", "no rounding tails are kept"},
    {"REBATEDESK_PACK.DTrfBlns_CL_POS_SRV.FIX", "a tariff's servicing list has no fixed-price mark"},
    {"REBATEDESK_PACK.GET_EMPOS_DTRN.AFTER_ADD_DISCOUNT", "no additional discounts are kept"},
    {"REBATEDESK_PACK.GET_FULL_DTRN.AFTER_ADD_DISCOUNT", "no additional discounts are kept"},
    {"REBATEDESK_PACK.GET_SRV_DTRN.AFTER_ADD_DISCOUNT", "no additional discounts are kept"},
    {"REBATEDESK_PACK.GET_TOTAL_DTRN.AFTER_ADD_DISCOUNT", "no additional discounts are kept"},
    {"REBATEDESK_PACK.GET_INFO_DTRN.CLIENT_VAL", "a compensation keeps no client value"},
    {"REBATEDESK_PACK.GET_INFO_DTRN.CLIENT_PARAM_VAL", "a compensation keeps no client value"},
    {"REBATEDESK_PACK.GET_INFO_DTRN.EMITENT", "a compensation keeps no issuer"},
    {"REBATEDESK_PACK.GET_INFO_DTRN.USER_OF", "a compensation keeps no user"},
    {"REBATEDESK_PACK.GET_INFO_DTRN.PACKAGE_IN", "no exchange packages are kept"},
    {"REBATEDESK_PACK.GET_INFO_DTRN.PACKAGE_OUT", "no exchange packages are kept"},
    {"REBATEDESK_PACK.GET_POS_REPEAT.NAME_GRP", "an outlet listed by itself has no group"},
};

// A number, NULL, an empty text, or one of them cast ("CAST(" is read as
// "CAST[" so that its parenthesis is not taken for the start of a list).
const std::string Literal =
    R"((?:-?\d+(?:\.\d+)?|NULL|''|CAST\[\s*(?:NULL|-?\d+(?:\.\d+)?|'')\s+AS\s+\w+(?:\(\d+(?:,\s*\d+)?\))?\s*\)))";

// "PACKAGE.ROUTINE.COLUMN" of every literal column and output of the packages.
std::set<std::string> LiteralColumns() {
  // Finds routine headings. The keyword has to be the first word on its line, so an END or a call
  // further along a line opens no section. The ^ alternative covers a heading at the very start of
  // the text and the \n one all later headings. Group 1 is the routine's name, kept in the letter
  // case the file uses, although the search itself ignores case.
  const std::regex routine(R"((?:^|\n)\s*(?:FUNCTION|PROCEDURE)\s+(\w+))", std::regex::icase);
  // The literal must directly follow SELECT, a comma or an opening parenthesis, and AS must
  // directly follow the literal. Both ends together prove that the literal is the whole
  // expression: in "x.A * 7 AS N" the 7 stands after a star, and in "COALESCE(y, 0) AS N" a
  // parenthesis comes between 0 and AS. Literal has only non-capturing groups, so group 1 is the
  // column's name; a capturing group added there would shift it and put wrong names into the
  // result.
  const std::regex column(R"((?:SELECT|,|\()\s*)" + Literal + R"(\s+AS\s+(\w+))", std::regex::icase);
  // Group 1 is the word just before ":=". The semicolon at the end is what makes the literal the
  // entire right side: "P := 0;" matches, while "P := 0 + X;" does not, since a plus sign follows
  // the number.
  const std::regex output(R"(\b(\w+)\s*:=\s*)" + Literal + R"(\s*;)", std::regex::icase);
  // A set, because one name can turn up many times: a routine may give the same literal column in
  // several branches of a UNION, or have its heading in the file more than once. Each name is then
  // checked and reported once.
  std::set<std::string> found;
  // Looks at the folder itself and not at folders below it. ZK_SOURCE_DIR is a macro that must be
  // defined when this is compiled. If the folder does not exist the iterator throws, so the test
  // fails and does not go on with an empty result. The order of the files is unspecified, which
  // does no harm because the names end up in a sorted set.
  for (const auto& entry : fs::directory_iterator(fs::path(ZK_SOURCE_DIR) / "schema" / "packages")) {
    if (entry.path().extension() != ".sql") continue;
    // The file's name without its extension becomes the first part of each key. Renaming a package
    // file therefore changes all the keys that come from it, and its entries in NoSource have to
    // be renamed with it. The comparison with NoSource is case-sensitive.
    const std::string package = entry.path().stem().string();
    std::ifstream in(entry.path());
    std::string text, line;
    while (std::getline(in, line)) {
      // Cuts a line comment off, so that a literal mentioned in a remark is not reported. When the
      // line has no "--", find returns npos and substr keeps the whole line.
      line = line.substr(0, line.find("--"));
      // Overwrites the parenthesis after each CAST with a bracket, in place. The search can start
      // again from the same position because the text there no longer matches, so it moves on to
      // the next CAST and ends when none is left. Without this step "CAST(NULL AS VARCHAR(20)) AS
      // CARD_NUM" would match from its first parenthesis as "(NULL AS VARCHAR" and report a column
      // called VARCHAR. Only the opening parenthesis changes; Literal still expects a plain one at
      // the close.
      for (size_t at = 0; (at = line.find("CAST(", at)) != std::string::npos;) line[at + 4] = '[';
      // getline drops the line end, so it is put back. The heading pattern needs it to see where a
      // line starts, and the other patterns accept it as white space, which lets a column whose
      // literal and AS stand on different lines still be found.
      text += line + "\n";
    }
    // The offset and name of each heading, in the order of the text, since the iterator walks from
    // left to right. The loop below relies on that order to take the next entry's offset as the
    // end of the current section.
    std::vector<std::pair<size_t, std::string>> starts;
    // The iterator keeps references into text and to the pattern, so text must not be changed
    // while this loop runs. The offset is that of the whole match, which includes the line end and
    // blank space before the keyword, not that of the name.
    for (auto m = std::sregex_iterator(text.begin(), text.end(), routine); m != std::sregex_iterator(); ++m)
      starts.emplace_back(size_t(m->position(0)), (*m)[1].str());
    // A routine's section runs from its own heading to the next one, and the last runs to the end
    // of the file. With headings at offsets 100 and 900 in a text of 1500 characters, the sections
    // are 100 to 899 and 900 to 1499. Whatever stands before the first heading belongs to no
    // routine and is not scanned, and a file without headings adds nothing.
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t end = i + 1 < starts.size() ? starts[i + 1].first : text.size();
      // The second argument of substr is a length, hence the subtraction. The section is held in a
      // named string because the match iterators below point into it and need it to outlive them.
      const std::string body = text.substr(starts[i].first, end - starts[i].first);
      // Columns and outputs go through the same loop and into the same set, so a key does not tell
      // which of the two it came from. This works because both patterns have the name as group 1.
      // Matches do not overlap, yet in "0 AS A, 0 AS B" both columns are found: the first match
      // ends at A and leaves the comma to open the second.
      for (const std::regex* pattern : {&column, &output})
        for (auto m = std::sregex_iterator(body.begin(), body.end(), *pattern); m != std::sregex_iterator(); ++m)
          found.insert(package + "." + starts[i].second + "." + (*m)[1].str());
    }
  }
  return found;
}

// Compares the scan with NoSource in both directions, so the two sets of names must be equal. A
// name found but not listed fails the first loop; a name listed but not found fails the second,
// which also catches a misspelt key or a routine that was renamed or removed.
TEST(PackageLiterals, NoRoutineGivesAConstantForAFigureTheTablesHold) {
  const std::set<std::string> found = LiteralColumns();
  // ASSERT stops the test here, where EXPECT would go on. If the scan found next to nothing, the
  // second loop would otherwise print a failure for nearly every entry in NoSource and hide the
  // real cause. 20 names are still too few; 21 pass.
  ASSERT_GT(found.size(), 20u) << "the scan finds the packages' literal columns";
  // EXPECT does not stop at the first failure, so one run shows all the literals that still need a
  // source or a reason.
  for (const std::string& name : found)
    EXPECT_TRUE(NoSource.count(name)) << name << " is a literal: read it from the tables or list it with its reason";
  // Every listed one is still a literal: a column that now reads the data
  // leaves the list.
  for (const auto& [name, why] : NoSource) EXPECT_TRUE(found.count(name)) << name << " (" << why << ") is no literal now";
}

// The scan itself: the forms a literal column takes, and what is not one.
TEST(PackageLiterals, TheScanFindsLiteralColumnsAndOutputsOnly) {
  // These two patterns are built here again and share only Literal with LiteralColumns. A change
  // to the text around Literal in one place has to be made in the other as well, or this test goes
  // on checking a form the scan no longer uses.
  const std::regex column(R"((?:SELECT|,|\()\s*)" + Literal + R"(\s+AS\s+(\w+))", std::regex::icase);
  const std::regex output(R"(\b(\w+)\s*:=\s*)" + Literal + R"(\s*;)", std::regex::icase);
  // Gives the name of the first literal column in the text, or an empty string if there is none.
  // The two cannot be confused, because a matched name has at least one character. The bracket is
  // put in by LiteralColumns and not by the pattern, so the samples below must already be written
  // with "CAST[".
  auto columnOf = [&](const std::string& sql) {
    std::smatch m;
    return std::regex_search(sql, m, column) ? m[1].str() : std::string();
  };
  EXPECT_EQ(columnOf("SELECT 0 AS P4"), "P4");
  // The first column is a plain reference and fits no literal, so the search passes over it and
  // matches from the comma.
  EXPECT_EQ(columnOf("SELECT a.X, 0 AS TERMINAL_ADD_CARD"), "TERMINAL_ADD_CARD");
  // The type may carry a length: VARCHAR(20) is read with its own parentheses, and the one after
  // it closes the cast. In the next sample the type has none and the value is a number.
  EXPECT_EQ(columnOf("SELECT x, CAST[NULL AS VARCHAR(20)) AS CARD_NUM"), "CARD_NUM");
  EXPECT_EQ(columnOf("SELECT x, CAST[0 AS FLOAT) AS AMOUNT_OS"), "AMOUNT_OS");
  // An empty text counts as a literal, as it carries no more data than NULL does.
  EXPECT_EQ(columnOf("SELECT x, '' AS SCHEME"), "SCHEME");
  // The 7 stands right before AS but follows a star, so it is part of a calculation on a column.
  // The next sample fails in the same way at "+ 1", and its cast is of a column, which Literal
  // does not accept.
  EXPECT_EQ(columnOf("SELECT x.A * 7 AS WEEKLY_LIMIT"), "");
  EXPECT_EQ(columnOf("SELECT CAST[x.VALUE AS INTEGER) + 1 AS N"), "");
  // Here the 0 does follow a comma, but a parenthesis comes after it and not AS, so a fallback
  // value inside a function call is not taken for the column.
  EXPECT_EQ(columnOf("SELECT COALESCE(SUM(p.AMOUNT), 0) AS INC_ACCOUNT"), "");
  // Literal accepts only two quotes side by side, so a text with something between them is not
  // reported.
  EXPECT_EQ(columnOf("SELECT 'Денежный' AS SCHEME"), "");
  std::smatch m;
  // Named strings and not temporaries: regex_search with a match result refuses a temporary
  // string, since the result would point into text that is already gone.
  const std::string zero = "  P5 := 0;", computed = "  P5 := (SELECT 1 FROM DUAL);";
  EXPECT_TRUE(std::regex_search(zero, m, output));
  // The right side starts with a parenthesis, so no literal follows ":=" directly. The 1 inside
  // the subquery does not count either, being followed by FROM and not by AS or a semicolon.
  EXPECT_FALSE(std::regex_search(computed, m, output));
}

}  // namespace
