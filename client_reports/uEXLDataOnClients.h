// TEXLDataOnClients: report 6, "Данные по клиенту": the data lines of each
// checked client (name, contract, INN, addresses, phones, contact person,
// manager, cards) the operator chose.
#pragma once

#include <array>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLDataOnClients : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLDataOnClients, TEXLBaseAmountRep)

 public:
  TEXLDataOnClients(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  std::array<bool, 15> FShowLine{};  // [1..14]: the line of that ID is shown
  bool FNotEmpty = false;            // lines with an empty value left out

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocGetDataOnClients;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
