/*
 * Checks how DialogKit marks, unmarks and inverts the rows of a dataset in a text, integer, float
 * or boolean column, or leaves that work to a server procedure. TRows builds the rows and reads
 * their marks back. It serves as the fixture's base and also as a fresh copy for each case,
 * because every run may change the marks the next one would start from.
 */
#include "GridSelect.h"

#include <gtest/gtest.h>

#include "DBClient.h"
#include "DialogKit.h"

namespace {

// Four rows with a mark of each kind of field; rows 1 and 3 marked.
struct TRows {
  // Owner frees the dataset, and it is declared before Data so that it already exists when this
  // initializer passes its address.
  TRows() : Data(new TClientDataSet(&Owner)) {
    Data->FieldDefs().Add("ID", ftInteger);
    Data->FieldDefs().Add("TEXT_MARK", ftString, 1);
    Data->FieldDefs().Add("INT_MARK", ftInteger);
    Data->FieldDefs().Add("FLOAT_MARK", ftFloat);
    Data->FieldDefs().Add("BOOL_MARK", ftBoolean);
    Data->FieldDefs().Add("DAY", ftDate);
    Data->CreateDataSet();
    for (int id = 1; id <= 4; ++id) {
      // Odd ids are marked, so each mark column starts as "+-+-".
      const bool marked = id % 2 == 1;
      Data->AppendRecord({id, marked ? "+" : "-", marked ? 1 : 0, marked ? 1.0 : 0.0, marked,
                          TDateTime(EncodeDate(2026, 1, id))});
    }
    // The cursor is parked on row 2, away from both ends, so that a marking run which fails to
    // restore it is noticed.
    Data->SetRecNo(2);
  }

  // The marks of the rows in order, read as "+"/"-" whatever the field.
  std::string Marks(const std::string& field) {
    std::string marks;
    TField* f = Data->FieldByName(field);
    // The walk leaves the cursor at the end, so a test must check RecNo before it calls this.
    for (Data->First(); !Data->Eof(); Data->Next()) {
      // Integer, float and boolean marks are all read as numbers, where only 1 counts as marked.
      const bool marked = f->DataType() == ftString ? f->AsString() == "+" : f->AsFloat() == 1;
      marks += marked ? '+' : '-';
    }
    return marks;
  }

  TComponent Owner{nullptr};
  TClientDataSet* Data;
};

class GridSelectTest : public ::testing::Test, public TRows {};

TEST_F(GridSelectTest, EveryKindOfMarkFieldIsMarkedUnmarkedAndInverted) {
  struct Case {
    uint8_t Kind;
    const char* Expected;
  };
  // Inverting "+-+-" gives "-+-+". Kind 2 is none of the three named kinds and leaves the marks as
  // they were.
  const Case cases[] = {{rkCheckAll, "++++"}, {rkUncheckAll, "----"}, {rkInvert, "-+-+"}, {2, "+-+-"}};
  for (const char* field : {"TEXT_MARK", "INT_MARK", "FLOAT_MARK", "BOOL_MARK"}) {
    for (const Case& c : cases) {
      TRows fresh;
      DialogKit::RunSelectDS(fresh.Data, c.Kind, field, 1);
      EXPECT_EQ(fresh.Data->RecNo(), 2) << field << " kind " << int{c.Kind};
      // Controls that stayed disabled would leave a bound grid frozen after the run.
      EXPECT_FALSE(fresh.Data->ControlsDisabled());
      EXPECT_EQ(fresh.Marks(field), c.Expected) << field << " kind " << int{c.Kind};
    }
  }
}

TEST_F(GridSelectTest, TextMarksAreWrittenAsPlusAndMinus) {
  // The field is found although its name is given in lower case.
  DialogKit::RunSelectDS(Data, rkInvert, "text_mark", 1);
  Data->First();
  EXPECT_EQ(Data->FieldByName("TEXT_MARK")->AsString(), "-");
  Data->Next();
  EXPECT_EQ(Data->FieldByName("TEXT_MARK")->AsString(), "+");
}

TEST_F(GridSelectTest, NothingHappensWithoutMarksToSet) {
  // A field of an unsuitable type is passed over silently, as are a null or closed dataset; a
  // field name that does not exist raises an error.
  DialogKit::RunSelectDS(Data, rkCheckAll, "DAY", 1);  // not a mark field
  Data->First();
  EXPECT_EQ(Data->FieldByName("DAY")->AsDateTime(), EncodeDate(2026, 1, 1));
  DialogKit::RunSelectDS(nullptr, rkCheckAll, "TEXT_MARK", 1);
  DialogKit::RunSelectGrid(nullptr, rkCheckAll, "TEXT_MARK", 1);
  Data->Close();
  DialogKit::RunSelectDS(Data, rkCheckAll, "TEXT_MARK", 1);  // closed
  Data->Open();
  EXPECT_EQ(Marks("TEXT_MARK"), "+-+-");
  EXPECT_THROW(DialogKit::RunSelectDS(Data, rkCheckAll, "NO_SUCH", 1), EDatabaseError);
}

TEST_F(GridSelectTest, ServerProcedureReplacesTheRowWalkAndNotifyFollows) {
  std::vector<std::string> calls;
  const TRCheckProc proc = [&](TDataSet* d) { calls.push_back("proc " + d->Name()); };
  const TRCheckNotify notify = [&](TDataSet* d) { calls.push_back("notify " + d->Name()); };
  Data->SetName("odsClients");
  // With a server procedure the rows are not walked, so the marks stay "+-+-" here. Without one
  // the walk sets them, and the notification comes last either way.
  DialogKit::RunMySelect(Data, rkCheckAll, notify, proc, "TEXT_MARK", 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"proc odsClients", "notify odsClients"}));
  EXPECT_EQ(Marks("TEXT_MARK"), "+-+-");

  DialogKit::RunMySelect(Data, rkCheckAll, notify, nullptr, "TEXT_MARK", 1);
  EXPECT_EQ(Marks("TEXT_MARK"), "++++");
  EXPECT_EQ(calls.back(), "notify odsClients");
}

TEST(GridSelectExports, TheMarkingProceduresAreBoundByName) {
  const TProcRegistry& exports = DialogKit::Exports();
  EXPECT_EQ(exports.Find<decltype(DialogKit::RunSelectDS)>("RunSelectDS"), &DialogKit::RunSelectDS);
  EXPECT_EQ(exports.Find<decltype(DialogKit::RunSelectGrid)>("RunSelectGrid"), &DialogKit::RunSelectGrid);
  EXPECT_EQ(exports.Find<decltype(DialogKit::RunMySelect)>("RunMySelect"), &DialogKit::RunMySelect);
}

}  // namespace
