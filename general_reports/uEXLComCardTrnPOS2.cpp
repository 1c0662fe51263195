/*
 * Describes the ungrouped form mostly as data: a table of sheet addresses goes to the base
 * constructor, the bands are then hung on the report that constructor made, and AfterCreate orders
 * the rows. Collecting and building are left to the base class.
 */
#include "uEXLComCardTrnPOS2.h"

#include "SysUtils.h"

namespace {

// The values go by position, so their order must follow the struct. The base declares its layout
// member as a reference, so this table must outlive the report.
const TCardTrnPOSLayout ListLayout{"CardTrnPOS2",
                                   "H11",
                                   "I11:I12",
                                   "J11:J12",
                                   "I16",
                                   "J16",
                                   {"I12", "I19"},
                                   "B14:J16",
                                   "A19:P26",
                                   {"K", "L", "M", "N"},
                                   16,
                                   9,
                                   16,
                                   "E",
                                   "J",
                                   "A11:P11",
                                   "A13:P26"};

}  // namespace

TEXLComCardTrnPOS2::TEXLComCardTrnPOS2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int, int, int)
    : TEXLComCardTrnPOS(AOwner, ASession, ASchema, ADataSet, ListLayout) {
  exlrptMain->Bands().Add(xlrbtTitle, "A1:P8");
  AddGroup(1, "A9:P9", "ID", "A12:P12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:P11");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:P26");
}

void TEXLComCardTrnPOS2::AfterCreate() {
  TEXLComCardTrnPOS::AfterCreate();
  // ID leads because the group breaks on it: a client's rows must stand together.
  DS->SetIndexFieldNames("ID;DATE_OF;ID_SERVICE");
}

std::string TEXLComCardTrnPOS2::HolderText(const std::string& Owner) const {
  return Trim(Owner).empty() ? std::string() : Owner;
}
