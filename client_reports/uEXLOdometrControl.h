// TEXLOdometrControl: report 54, "Контроль по показаниям одометра": the
// fuel fillings of the checked clients' cards against their odometer
// readings (distance, average consumption, the card's norm and tank, price
// and cost per kilometre); on request only the fillings above the norm or
// the tank. The sheet colours the values that exceed.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLOdometrControl : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLOdometrControl, TEXLBaseAmountRep)

 public:
  TEXLOdometrControl(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  int GroupBySrv = 0;
  double NormOfFuelRate = 0;
  bool UseCardMaxConsumption = false;
  bool ShowOnlyOverFuelRate = false;
  bool ShowOnlyOverTank = false;
  int SelCards = 0;
  bool ShowOperation = false, ShowCurrentKm = false, ShowCostPerKm = false;

  TEXLReport* exlRep;
  TOraStoredProc* ospGetOdometrControl;

  // The fields of a filling that both odometer reports list (client, card,
  // filling, distance, consumption, norm, tank, prices and the check).
  static void AddFillingFields(TComponent* Owner, TDataSet* DataSet);
  // Colours the target cell of the output row when the value written is
  // above the limit the template wrote into the limit cell of the row, then
  // empties the limit cell.
  static void MarkExcess(TWorksheet& Sheet, int Row, const Variant& Value, const std::string& LimitColumn,
                         const std::string& TargetColumn, int Color, bool Absolute);
  // Whether a filling passes the report's excess tests (every filling
  // when neither is asked for).
  bool Keep(const Variant& AvgFuelRate, const Variant& MaxConsumption, double Amount, const Variant& PetrolTank) const;

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetOdometrControl; }
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
