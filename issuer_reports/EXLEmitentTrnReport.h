// The servicing turnover reports: single servicings at the outlets with a
// block of totals by service written into the template's dictionary fields
// (SERVICE_1 ... SERVICE_15: the 14 services of the lowest IDs and a line
// of the others). Report 2 in its three sortings (TEXLEmitentTrnReportDM,
// TEXLEmitTrnServicePOS, TEXLEmitTrnService) and report 6 (TEXLEmitTrn).
#pragma once

#include <string>
#include <vector>

#include "EXLBaseEmitentReport.h"

// What the four share: the totals by service and their block.
class TEXLEmitTrnBaseDM : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitTrnBaseDM, TEXLBaseEmitentReportDM)

 public:
  // Sums: the summed fields of the totals, in the order of the
  // dictionary fields; SlotColumn/SlotRows: the column whose slot text
  // tells a used slot, and the template rows of the 15 slots.
  TEXLEmitTrnBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    std::vector<std::string> Sums, int SlotColumn, int FirstSlotRow);
  TOraStoredProc* GetReportProc() override { return FProc; }

  TClientDataSet* DS_Itog;  // totals by service, in the order of the service IDs

  static constexpr int OthersServiceID = 999999999;
  static constexpr int Slots = 15;

  void AddToTotals(TClientDataSet* Totals, int ServiceID, const std::string& Service, const std::vector<double>& Sums);
  // At most 15 rows: from the 15th on summed into the others line, which is
  // kept when any of its sums is not 0.
  void FoldTotals();

 protected:
  void SetProc(const char* Routine);
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
  void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                  int TemplateRow) override;
  // The totals before the fold: report 2 keeps them in the order the
  // services appear and copies them here.
  virtual void FillTotals() {}
  void WriteTotals();
  // NAME_1 ... NAME_15 answer numbers in the sheet.
  void AddNumericDictFieldsOf(const std::string& Name);

  std::vector<std::string> FSums;

 private:
  TOraStoredProc* FProc = nullptr;
  int FSlotColumn, FFirstSlotRow;
};

// Report 2: the three sortings.
class TEXLEmitentTrnReportDM : public TEXLEmitTrnBaseDM {
  ZK_CLASS(TEXLEmitentTrnReportDM, TEXLEmitTrnBaseDM)

 public:
  TEXLEmitentTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  bool ShowClients = false;
  bool TotalsOfQuantity = false;
  bool ShowCostWithoutDiscount = false;

 protected:
  // Sheet, procedure, bands; the cells of the quantity totals.
  struct TSlotRows {
    int First;
  };
  TEXLEmitentTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         TSlotRows Slots);
  void AddResFields() override;
  void SetReportParams(TOraStoredProc* Proc, TDBItem* Item) override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
  void FillTotals() override;
  virtual const char* SheetName() const { return "EmitentTrn"; }

  std::vector<std::string> FQuantityTotals{"J15", "J18", "J37"};

 private:
  // The services in the order they first appear.
  struct TServiceEntry {
    int ID;
    std::string Name;
    std::vector<double> Sums;
  };
  std::vector<TServiceEntry> FServices;
};

class TEXLEmitTrnServicePOS : public TEXLEmitentTrnReportDM {
  ZK_CLASS(TEXLEmitTrnServicePOS, TEXLEmitentTrnReportDM)

 public:
  TEXLEmitTrnServicePOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

 protected:
  void AddResFields() override;
  const char* SheetName() const override { return "EmitTrnServicePOS"; }
};

class TEXLEmitTrnService : public TEXLEmitentTrnReportDM {
  ZK_CLASS(TEXLEmitTrnService, TEXLEmitentTrnReportDM)

 public:
  TEXLEmitTrnService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

 protected:
  void AddResFields() override;
  const char* SheetName() const override { return "EmitTrnService"; }
};

// Report 6, "Оборот по обслуживанию - 2".
class TEXLEmitTrn : public TEXLEmitTrnBaseDM {
  ZK_CLASS(TEXLEmitTrn, TEXLEmitTrnBaseDM)

 public:
  TEXLEmitTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0);
  void AfterCreate() override;

 protected:
  void AddResFields() override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
};
