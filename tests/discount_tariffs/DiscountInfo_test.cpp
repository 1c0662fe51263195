// Discount information over a demo centre whose first tariff was
// compensated: the display window's totals (by service and by outlet) are
// the client's servicings with the outlet's discounts and the compensation
// carried out, the servicings follow the upper row and add up to it, a
// servicing expands to its compensations, and an inverted period is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoGenerator.h"
#include "Dialogs.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uDisInfoShow.h"

namespace {

const TDateTime Q1Begin = EncodeDate(2024, 1, 1);
const TDateTime Q1End = EncodeDateTime(2024, 3, 31, 23, 59, 59, 999);

// Runs the check on the display window when it comes up, then closes it.
class TShowDriver : public IModalDriver {
 public:
  explicit TShowDriver(std::function<void(TfmDisInfoShow&)> Check) : FCheck(std::move(Check)) {}
  bool Operate(TCustomForm& Form) override {
    if (auto* show = dynamic_cast<TfmDisInfoShow*>(&Form)) {
      FCheck(*show);
      ++Shown;
    }
    Form.ModalResult = mrCancel;
    return true;
  }
  int Shown = 0;

 private:
  std::function<void(TfmDisInfoShow&)> FCheck;
};

class DiscountInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = GetTempDir() + "zk_rd_info_" + std::to_string(getpid()) + ".db";
    TDemoOptions options;
    options.Size = 12;
    options.Seed = 7;
    WriteDemoDatabase(Path, options);
    C = DBConnect("sqlite:" + Path);
    const double id = C->CallRoutinePositional("REBATEDESK_PACK.start_compensation", {}).Value("RESULT").AsDouble();
    C->CallRoutinePositional("REBATEDESK_PACK.PREPARE_COMPENSATION",
                             {Variant(1), Variant(Q1Begin), Variant(Q1End), Variant("ALL")});
    C->CallRoutinePositional("REBATEDESK_PACK.SET_COMPENSATION", {Variant(1)});
    C->CallRoutinePositional("REBATEDESK_PACK.finish_compensation", {Variant(id)});
    C->Commit();
    Client = Sql("SELECT MIN(t.ID_CLIENT) FROM DTARIF_COMP_DONE d JOIN TRN t ON t.ID = d.ID_TRN"
                 " WHERE d.CURRENT_DISCOUNT > 0");
    ASSERT_GT(Client, 0);
    Session = std::make_unique<TOraSession>(nullptr);
    Session->SetConnectString("sqlite:" + Path);
    Session->Connect();
  }
  void TearDown() override {
    Session.reset();
    C.reset();
    DeleteFile(Path);
  }
  // The client, the quarter's begin and end as the binds :C, :B and :E where the text has them.
  double Sql(const std::string& Text) {
    TDBParams params;
    for (auto [name, value] : {std::pair{"C", Variant(Client)}, {"B", Variant(Q1Begin)}, {"E", Variant(Q1End)}})
      if (Text.find(std::string(":") + name) != std::string::npos) params.push_back({name, value});
    const Variant v = C->Scalar(Text, params);
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }

  std::string Path;
  TDBConnectionPtr C;
  std::unique_ptr<TOraSession> Session;
  double Client = 0;
};

double Sum(TDataSet* Data, const char* Field) {
  double sum = 0;
  for (Data->First(); !Data->Eof(); Data->Next()) sum += Data->FieldByName(Field)->AsFloat();
  return sum;
}

TEST_F(DiscountInfo, TotalsAreTheServicingsWithTheirDiscountsByServiceAndByOutlet) {
  const std::string servicings = " FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4)"
                                 " AND t.DATEOF >= :B AND t.DATEOF <= :E";
  const double before = Sql("SELECT SUM(t.BEFORE_SUMPRICE)" + servicings);
  const double compensated =
      Sql("SELECT SUM(d.CURRENT_DISCOUNT) FROM DTARIF_COMP_DONE d JOIN TRN t ON t.ID = d.ID_TRN"
          " WHERE t.ID_CLIENT = :C AND t.DATEOF >= :B AND t.DATEOF <= :E");
  const double discount = Sql("SELECT SUM(t.AFTER_DISCOUNT)" + servicings) + compensated;
  ASSERT_NE(compensated, 0);
  for (const bool bySrv : {true, false}) {
    SCOPED_TRACE(bySrv ? "by service" : "by outlet");
    double expanded = 0;
    TShowDriver driver([&](TfmDisInfoShow& Show) {
      EXPECT_NEAR(Show.TotalBefore, before, 0.01);
      EXPECT_NEAR(Show.TotalDiscount, discount, 0.01);
      EXPECT_NEAR(Show.TotalAfter, before - discount, 0.01);
      // The servicings of each upper row add up to it.
      TOraStoredProc* upper = Show.Upper();
      for (upper->First(); !upper->Eof(); upper->Next()) {
        Show.LoadDetail();
        EXPECT_NEAR(Sum(Show.Lower(), "AFTER_DISCONT"), upper->FieldByName("AFTER_DISCONT")->AsFloat(), 0.01);
        // Every servicing expands to what the compensation gave it.
        for (Show.Lower()->First(); !Show.Lower()->Eof(); Show.Lower()->Next()) {
          Show.ExpandTransaction();
          expanded += Show.TotalDSumPrice;
        }
      }
    });
    IModalDriver* previous = SetModalDriver(&driver);
    ShowDiscountInfo(Session.get(), "", bySrv, "[client]", Client, Q1End, Q1Begin, 1);
    SetModalDriver(previous);
    EXPECT_EQ(driver.Shown, 1);
    EXPECT_NEAR(expanded, -compensated, 0.01);
  }
}

TEST_F(DiscountInfo, AnInvertedPeriodIsRefusedAndAnEqualOneAccepted) {
  TShowDriver driver([](TfmDisInfoShow&) {});
  IModalDriver* previous = SetModalDriver(&driver);
  EXPECT_THROW(ShowDiscountInfo(Session.get(), "", true, "[client]", Client, Q1Begin, Q1End, 1), Exception);
  EXPECT_EQ(driver.Shown, 0);
  const TDateTime moment = Sql("SELECT MIN(t.DATEOF) FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION = 1"
                               " AND t.DATEOF >= :B AND t.DATEOF <= :E");
  ShowDiscountInfo(Session.get(), "", true, "[client]", Client, moment, moment, 1);
  SetModalDriver(previous);
  EXPECT_EQ(driver.Shown, 1);
}

}  // namespace
