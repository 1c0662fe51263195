// TdmCertificateActOfSelling3: report 66, "Акт о реализации-3". The act of
// sale that never rounds, carries the operator's footer phrase and can take
// the discount VAT column out of its sheet.
#pragma once

#include "uCertificateActOfSelling.h"

class TdmCertificateActOfSelling3 : public TdmCertificateActOfSelling {
  ZK_CLASS(TdmCertificateActOfSelling3, TdmCertificateActOfSelling)

 public:
  TdmCertificateActOfSelling3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0)
      : TdmCertificateActOfSelling(alAct3, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
    UnnAsInn = 1;
    IsRound = 0;
    ShowMFO = 0;
  }

  std::string ReportFooter;

 protected:
  std::string ReportFooterText() const override { return ReportFooter; }
};
