// The work procedures of the service, outlet and servicing turnover reports
// as their modules run them: TOraStoredProc by name with the schema in
// front, inputs set by name, the cursor opened as the data set.
#include <gtest/gtest.h>

#include "DateTime.h"
#include "DemoDatabase.h"
#include "Ora.h"

namespace {

// Each test gets a new fixture object, and with it its own session and owner; SetUp fills the
// service lists before the test body calls SumOf.
class ReportProcedures : public ::testing::Test {
 protected:
  void SetUp() override {
    Session.SetConnectString("sqlite:" + DemoDatabase().Path());
    Session.Connect();
    // The factory's service lists: every service.
    auto* lists = new TOraPackage(&Owner);
    lists->SetSession(&Session);
    lists->SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    // Each list is addressed by a key that the package itself holds in a variable, so the key is
    // read and not written out here. Clearing comes before the inserts; the other way round would
    // drop the rows just added.
    for (const char* variable : {"C$_REP_OBPOUSL_SRV_LIST", "C$_REP_POS_SRVS_LIST"}) {
      const std::string key = lists->VariableByName(variable).AsString();
      lists->ExecProc("CLEAR_X$TEMP_ID", {key});
      auto ids = Session.Connection().OpenQuery("SELECT ID FROM V_SERVICE");
      while (ids->Next()) lists->ExecProc("INS_X$TEMP_ID", {key, ids->Value(0)});
    }
  }

  // Opens the procedure for client 1 over the year and sums a field.
  double SumOf(const std::string& name, const std::vector<std::pair<std::string, double>>& inputs,
               const std::string& field, int* rows = nullptr) {
    auto* proc = new TOraStoredProc(&Owner);
    proc->SetSession(&Session);
    proc->SetStoredProcName("ZK." + name);
    proc->Prepare();
    proc->ParamByName("PID_CLIENT")->SetAsFloat(1);
    // The client's WHO is read from its own row, so this input stays in step with the demo data.
    proc->ParamByName("PWHO")->SetAsFloat(Session.Connection().Scalar("SELECT WHO FROM CLIENT WHERE ID = 1").AsInteger());
    proc->ParamByName("PDATEOFSTART")->SetAsDateTime(EncodeDate(2024, 1, 1));
    // The end is the last second of the year, so that transactions made during 31 December are
    // counted too.
    proc->ParamByName("PDATEOFEND")->SetAsDateTime(EncodeDateTime(2024, 12, 31, 23, 59, 59, 0));
    for (const auto& [param, value] : inputs) proc->ParamByName(param)->SetAsFloat(value);
    proc->Open();
    // Checks the field's type before its values are summed. A wrong type is reported with the
    // procedure's name, and the sum is still returned.
    EXPECT_EQ(proc->FieldByName(field)->DataType(), ftFloat) << name << "." << field;
    double sum = 0;
    int count = 0;
    // An empty cursor gives a sum of 0 and a count of 0.
    for (; !proc->Eof(); proc->Next(), ++count) sum += proc->FieldByName(field)->AsFloat();
    if (rows) *rows = count;
    return sum;
  }

  TOraSession Session{nullptr};
  // Declared after Session and so destroyed before it; the components created with this owner were
  // given the session's address.
  TComponent Owner{nullptr};
};

TEST_F(ReportProcedures, TheThreeReportsAgreeOnTheClientsTurnover) {
  const std::vector<std::pair<std::string, double>> service{{"P_SEPARATE_IBS_TRN", 0}, {"P_SEPARATE_FIX_PRICE", 0},
                                                            {"P_DISCONT", 0}, {"P_ALL_SERVICE", 1}, {"P_TYPE", 0}};
  const std::vector<std::pair<std::string, double>> transactions{
      {"P_SEPARATE_FIX_PRICE", 0}, {"P_CURRENT_CL_CARD", 0}, {"P_SEPARATE_IBS_TRN", 0},
      {"P_PRICE_TERM", 0},         {"P_CREATE_BY_GENERATOR", 0}, {"P_ONLINE_TRN_TYPE", -1}};
  const double amount = SumOf("COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE", service, "AMOUNT");
  const double paid = SumOf("COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE_2", service, "AFTER_SUMPRICE_CL");
  // A sum below zero also shows that the report has rows, for otherwise the comparisons could pass
  // with 0 on both sides.
  EXPECT_LT(amount, 0);
  // Half a hundredth of tolerance absorbs the rounding of summed doubles but not a difference of
  // 0.01.
  EXPECT_NEAR(SumOf("BALANCEPACK.GET_CLIENT_POS_BALANSE", {{"P_SEPARATE_IBS_TRN", 0}}, "AMOUNT"), amount, 0.005);
  EXPECT_NEAR(SumOf("BALANCEPACK.GET_CLIENT_CARD_POS_PRICE_BLC", {{"P_SEPARATE_IBS_TRN", 0}}, "AFTER_SUMPRICE"), paid,
              0.005);
  int rows = 0;
  EXPECT_NEAR(SumOf("COMMON_REPORTS_PACK.GET_CLIENT_TRN", transactions, "AMOUNT", &rows), amount, 0.005);
  // One row per transaction: an equal sum alone would not show a lost or repeated row whose amount
  // is zero. The half-open range up to 1 January 2025 covers the same year as SumOf's inputs.
  EXPECT_EQ(rows, Session.Connection()
                      .Scalar("SELECT COUNT(*) FROM TRN WHERE ID_CLIENT = 1 AND OPERATION IN (1, 4) "
                              "AND DATEOF >= :B AND DATEOF < :E",
                              {{"B", EncodeDate(2024, 1, 1)}, {"E", EncodeDate(2025, 1, 1)}})
                      .AsInteger());
  EXPECT_NEAR(SumOf("COMMON_REPORTS_PACK.GET_CLIENT_CARD_TRN", transactions, "AFTER_SUMPRICE"), paid, 0.005);
}

}  // namespace
