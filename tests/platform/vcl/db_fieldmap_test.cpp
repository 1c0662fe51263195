// Field lookup by name on data sets wide enough to be looked up through the
// name map: letter case, Cyrillic names, equal names, and names or lists
// that change.
#include <gtest/gtest.h>

#include "DBClient.h"
#include "SysUtils.h"

namespace {

class FieldMapTest : public ::testing::Test {
 protected:
  TField* Add(TDataSet* ds, const std::string& name) {
    auto* f = new TIntegerField(&owner);
    f->SetFieldName(name);
    f->SetDataSet(ds);
    return f;
  }
  // Sixteen fields: F1..F14, "Сумма" and "Ёмкость".
  TClientDataSet* Wide() {
    auto* ds = new TClientDataSet(&owner);
    for (int i = 1; i <= 14; ++i) Add(ds, "F" + std::to_string(i));
    Add(ds, "Сумма");
    Add(ds, "Ёмкость");
    return ds;
  }
  TComponent owner{nullptr};
};

TEST_F(FieldMapTest, NamesAreFoundInAnyLetterCase) {
  TClientDataSet* ds = Wide();
  for (const auto& [asked, found] : std::vector<std::pair<std::string, std::string>>{
           {"f1", "F1"}, {"F14", "F14"}, {"f14", "F14"}, {"СУММА", "Сумма"}, {"сумма", "Сумма"},
           {"ёмкость", "Ёмкость"}}) {
    TField* f = ds->FindField(asked);
    ASSERT_NE(f, nullptr) << asked;
    EXPECT_EQ(f->FieldName(), found);
  }
  for (const std::string missing : {"F15", "F1 ", "емкость", "", "Сумм"})
    EXPECT_EQ(ds->FindField(missing), nullptr) << missing;
  EXPECT_THROW(ds->FieldByName("F15"), EDatabaseError);
}

TEST_F(FieldMapTest, TheFirstOfEqualNamesIsFoundAsBefore) {
  TClientDataSet* ds = Wide();
  TField* later = Add(ds, "f3");
  EXPECT_EQ(ds->FindField("F3"), ds->Fields()[2]);
  EXPECT_EQ(ds->FindField("f3"), ds->Fields()[2]);  // even when asked as the later one spells it
  ds->Fields().Remove(ds->Fields()[2]);
  EXPECT_EQ(ds->FindField("F3"), later);
}

TEST_F(FieldMapTest, RenamedAndRemovedFieldsAreFoundByTheirNewState) {
  TClientDataSet* ds = Wide();
  TField* f5 = ds->FindField("F5");
  f5->SetFieldName("TOTAL");
  EXPECT_EQ(ds->FindField("F5"), nullptr);
  EXPECT_EQ(ds->FindField("total"), f5);
  ds->Fields().Remove(f5);
  EXPECT_EQ(ds->FindField("TOTAL"), nullptr);
  TField* again = Add(ds, "Total");
  EXPECT_EQ(ds->FindField("TOTAL"), again);
  delete f5;

  // The data set opens over the fields and reads them by name per row.
  ds->CreateDataSet();
  std::vector<Variant> row;
  for (int i = 0; i < ds->FieldCount(); ++i) row.push_back(i);
  ds->AppendRecord(row);
  EXPECT_EQ(ds->FieldByName("total")->AsInteger(), ds->FieldCount() - 1);
  EXPECT_EQ(ds->FieldByName("f1")->AsInteger(), 0);
}

}  // namespace
