// TEXLOdometrControl2: report 67, "Контроль по показаниям одометра-2":
// every filling of one month of the checked clients' cards with its
// odometer data, coloured as report 54 does, and per card a statistics
// block (the month and the month before, their averages, the deviation
// and an anomaly code) written into the built sheet.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLOdometrControl2 : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLOdometrControl2, TEXLBaseAmountRep)

 public:
  TEXLOdometrControl2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  double NormOfFuelRate = 0;
  int SelCards = 0;
  bool UseCardMaxConsumption = false;

  TEXLReport* exlRep;
  TOraStoredProc* ospGetOdometrControl;
  TOraStoredProc* ospDetail;
  TClientDataSet* ds_2;  // one statistics record per card

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetOdometrControl; }
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  // The key written into a card footer and the range of its statistics block.
  struct TMyParam {
    std::string Key, Range;
  };
  std::vector<TMyParam> StatBlocks;
  // The first statistics record of each card in ds_2, by its SERVICE text.
  std::unordered_map<std::string, TBookmark> FCardStats;
  void exlRepAfterBuild(TWorksheet& Sheet);
};
