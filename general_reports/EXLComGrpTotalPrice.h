// TEXLComGrpTotalPriceDM: report 5's price-totals variant, "Оборот по
// группам ТО". Per checked client and each outlet group of the page, the
// client's turnover in the group's outlets per service and price
// (optionally per card and outlet), with totals per price, service,
// outlet, group, card and client, totals by service per group and per
// client, and grand totals by service.
#pragma once

#include <string>

#include "EXLComPosGrpUslReport.h"

// The per-service report with prices on its own sheet: one more group per
// service and per price, totals per price, and the group and client blocks
// in the wider columns of that sheet.
class TEXLComGrpTotalPriceDM : public TEXLComPosGrpUslReportDM {
  ZK_CLASS(TEXLComGrpTotalPriceDM, TEXLComPosGrpUslReportDM)

 public:
  TEXLComGrpTotalPriceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void SetCardDetail(bool Value) override;
  void SetGroupTotalPrice(bool Value) { FGroupTotalPrice = Value; }

  bool FGroupTotalPrice = false;

 protected:
  void SetLayout() override;
  void AddResFields() override;
  void exlrptMainBeforeBuild(TEXLReport* Sender) override;
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow) override;
};
