// TdmCertificateActOfSelling2: report 59, "Акт о реализации-2". The act of
// sale in a layout that works the VAT out of the line's rate and can group
// the lines by issuer and outlet.
#pragma once

#include "uCertificateActOfSelling.h"

class TdmCertificateActOfSelling2 : public TdmCertificateActOfSelling {
  ZK_CLASS(TdmCertificateActOfSelling2, TdmCertificateActOfSelling)

 public:
  TdmCertificateActOfSelling2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0)
      : TdmCertificateActOfSelling(alAct2, AOwner, ASession, ASchema, ADataSet, X, Y, Z) {}

  bool GroupByPOS = false;

 protected:
  bool GroupByPOSOption() const override { return GroupByPOS; }
};
