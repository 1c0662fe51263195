// TEXLComCardTrnPOS2: report 35, "Оборот по обслуживанию-4", not grouped
// by card: the servicings of every client in date order, one column
// further right than the grouped form.
#pragma once

#include "uEXLComCardTrnPOS.h"

class TEXLComCardTrnPOS2 : public TEXLComCardTrnPOS {
  ZK_CLASS(TEXLComCardTrnPOS2, TEXLComCardTrnPOS)

 public:
  TEXLComCardTrnPOS2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

 protected:
  std::string HolderText(const std::string& Owner) const override;
};
