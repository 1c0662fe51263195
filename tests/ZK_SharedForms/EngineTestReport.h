// The report engine's test module: a client report over the demo database.
// Items are the checked clients of a client grid; the work procedure
// ENGINE_TEST_PACK.CLIENT_SERVICES gives each client's turnover by service
// (its parameters named by the client base's aliases); the template groups
// the rows by client with a footer, sums them in the summary, lists the
// totals by service in a block filled after the build, and shows a legend.
#pragma once

#include <memory>
#include <string>

#include "DBRoutines.h"
#include "DemoDatabase.h"
#include "EXLReport.h"
#include "Ora.h"
#include "TestHostFolder.h"
#include "uEXLBaseAmountRep.h"
#include "uINIConfig.h"

inline const char* const EngineTestPackage = R"(
PACKAGE ENGINE_TEST_PACK;

PROCEDURE CLIENT_SERVICES(PDATESTART IN DATE, PDATEEND IN DATE, P_CLIENT_ID IN NUMBER, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT s.ID AS SERVICE_ID, s.NAME AS SERVICE_NAME,
           SUM(t.AMOUNT) AS AMOUNT, SUM(t.AFTER_SUMPRICE) AS COST
    FROM TRN t JOIN SERVICE s ON s.ID = t.ID_SERVICE
    WHERE t.ID_CLIENT = :P_CLIENT_ID AND t.DATEOF >= :PDATESTART AND t.DATEOF < :PDATEEND + 1
    GROUP BY s.ID, s.NAME
    ORDER BY s.ID;
END;
)";

// The demo database of the engine tests: 6 clients, with the test package
// and three digits for amounts and costs.
inline const TTestDatabase& EngineDatabase() {
  static const TTestDatabase db("engine", 6, 11);
  static const bool prepared = [] {
    auto c = db.Connect();
    InstallPackageSource(*c, EngineTestPackage);
    c->ExecSQL("UPDATE SETTING SET VALUE = '3' WHERE NAME IN ('DIGITS_AFTER_POINT_AMOUNT', 'DIGITS_AFTER_POINT_COST')");
    return true;
  }();
  (void)prepared;
  return db;
}

class TEngineTestReport : public TEXLBaseAmountRep {
  ZK_CLASS(TEngineTestReport, TEXLBaseAmountRep)

 public:
  TEngineTestReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0)
      : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
    spClientServices = new TOraStoredProc(this);
    spClientServices->SetName("spClientServices");
    spClientServices->SetStoredProcName("OWNER.ENGINE_TEST_PACK.CLIENT_SERVICES");
    SRV = new TClientDataSet(this);
    SRV->SetName("SRV");
    // Persistent fields, as a designed module has them.
    auto field = [this](TDataSet* data, const char* name, TFieldType type, int size = 0) {
      TField* f = CreateFieldOfType(this, type, size);
      f->SetFieldName(name);
      f->SetDataSet(data);
    };
    for (TClientDataSet* data : {DS, SRV}) {
      if (data == DS) {
        field(data, "CLIENT_ID", ftInteger);
        field(data, "CLIENT_NAME", ftString, 120);
      }
      field(data, "SERVICE_ID", ftInteger);
      field(data, "SERVICE_NAME", ftString, 40);
      field(data, "AMOUNT", ftFloat);
      field(data, "COST", ftFloat);
    }
    Report = new TEXLReport(this);
    Report->SetName("EXLReport");
    EXLReport = Report;
  }

  TEXLReport* Report;
  TOraStoredProc* spClientServices;
  TClientDataSet* SRV;  // totals by service, filled while counting
  std::unique_ptr<TEXLTotalOrderList> Totals;
  std::vector<std::string> Counted;  // the captions of the items counted
  std::function<void(TDBItem*)> OnItem;  // a test's look at each item

 protected:
  void DataModuleCreate() override {
    TEXLBaseAmountRep::DataModuleCreate();
    Report->SetDataSet(DS);
    Report->Bands().Add(xlrbtTitle, "A1:D4");
    TEXLReportBand& header = Report->Bands().Add(xlrbtGroupHeader, "A5:D5", 1);
    header.KeyField = "CLIENT_ID";
    header.SetFooter(&Report->Bands().Add(xlrbtGroupFooter, "A7:D7", 1));
    Report->Bands().Add(xlrbtMasterData, "A6:D6");
    Report->Bands().Add(xlrbtSummary, "A8:D14");
  }

  void AfterCreate() override {
    TEXLBaseAmountRep::AfterCreate();
    SetTemplateFile("EngineTest.xlsx");
    Totals = std::make_unique<TEXLTotalOrderList>(this);
    Totals->AddTotal("B10:D10", SRV);
  }

  void AddResFields() override {
    TEXLBaseAmountRep::AddResFields();
    SetResGroups(ResGroups + TCaptionGroups{9, 10, 11});
  }

  // The legend: signs of values and the client symbol.
  void SetSummaryInfo() override {
    SummarySet.set(0);
    SummarySet.set(8);
  }

  void PrepareData() override {
    TEXLBaseAmountRep::PrepareData();
    SRV->Close();
    SRV->CreateDataSet();
    SRV->SetIndexFieldNames("SERVICE_ID");
    SetNumberFormat("C6", "", 1);
    SetNumberFormat("D6", "", 3);
    Totals->SetActive(true);
  }

  void ProcessItemData(TDBItem* Item) override {
    Counted.push_back(Item->GetCaption());
    if (OnItem) OnItem(Item);
    for (spClientServices->First(); !spClientServices->Eof(); spClientServices->Next()) {
      const Variant service = spClientServices->FieldByName("SERVICE_ID")->Value();
      const double amount = spClientServices->FieldByName("AMOUNT")->AsFloat();
      const double cost = spClientServices->FieldByName("COST")->AsFloat();
      const std::string name = spClientServices->FieldByName("SERVICE_NAME")->AsString();
      DS->AppendRecord({Item->GetID(), Item->Name, service, name, amount, cost});
      if (SRV->Locate("SERVICE_ID", service)) {
        SRV->Edit();
        SRV->FieldByName("AMOUNT")->SetAsFloat(SRV->FieldByName("AMOUNT")->AsFloat() + amount);
        SRV->FieldByName("COST")->SetAsFloat(SRV->FieldByName("COST")->AsFloat() + cost);
        SRV->Post();
      } else {
        SRV->AppendRecord({service, name, amount, cost});
      }
    }
  }
};

// The client grid a window would hand over: every client of the demo
// database with the mark field RCHECK.
inline std::unique_ptr<TClientDataSet> MakeClientGrid(IDBConnection& db) {
  auto grid = std::make_unique<TClientDataSet>(nullptr);
  grid->SetName("ClientGrid");
  grid->FieldDefs().Add("ID", ftInteger);
  for (const char* name : {"NAME", "NAME_FOR_REPORT", "INN", "ADRESS", "DOGOVOR"}) grid->FieldDefs().Add(name, ftString, 255);
  grid->FieldDefs().Add("WHO", ftInteger);
  grid->FieldDefs().Add("RCHECK", ftString, 1);
  grid->CreateDataSet();
  auto rows = db.OpenQuery("SELECT ID, NAME, NAME_FOR_REPORT, INN, ADRESS, DOGOVOR, WHO FROM CLIENT ORDER BY ID");
  while (rows->Next())
    grid->AppendRecord({rows->Value(0), rows->Value(1), rows->Value(2), rows->Value(3), rows->Value(4),
                        rows->Value(5), rows->Value(6), ""});
  return grid;
}

// Marks the grid rows of the given record numbers (1-based) with "+".
inline void CheckRows(TDataSet& grid, std::initializer_list<int> recNos) {
  for (int recNo : recNos) {
    grid.SetRecNo(recNo);
    grid.Edit();
    grid.FieldByName("RCHECK")->SetAsString("+");
    grid.Post();
  }
  grid.First();
}
