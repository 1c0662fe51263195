// TfrmAgent_EXL_ACT_Service: report 32, "Акт сдачи-приема услуг": for one
// outlet group and the period, the act by which the principal (the group's
// firm) accepts the agent's (the issuer's) services: the contract wording,
// both parties' requisites, and the amount of the services with the VAT in
// it, in digits and in words.
#pragma once

#include <string>

#include "uBaseAgent_EXL_Rep.h"

class TfrmAgent_EXL_ACT_Service : public TBaseAgent_EXL_Rep {
  ZK_CLASS(TfrmAgent_EXL_ACT_Service, TBaseAgent_EXL_Rep)

 public:
  TfrmAgent_EXL_ACT_Service(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void AddResFields() override;
  TOraStoredProc* GetspProc() override { return spServiceBalance; }

  // The base sum of a row at an agent percent: the cost before the discount
  // less the percent, rounded to hundredths (halves to even).
  static double BaseSumOf(double BeforeSumPrice, double Percent) {
    return RoundLessPercent(BeforeSumPrice, Percent, 2, TRoundRule::HalfEven);
  }
  // The amount in digits and Russian words under the Russian language, else empty.
  static std::string AmountInWords(double Amount);
  std::string GetPrincipalSignatory() const;

  // ---- set by the window before Prepare
  TDateTime ActDate;
  bool UseBasePrice = false;

  TOraStoredProc* spServiceBalance;
  TOraStoredProc* ospGetClientBankInfo;
  TOraQuery* oqClient;
  TClientDataSet* ServiceDS;
  TEXLReport* ExlRep;

 protected:
  void CountItem(TDBItem* Item) override;
  void ProcessRow(TDataSet* Output, TDBItem* Item) override;
  void OpenGroupData(TOraStoredProc* Query, TDBItem* Item) override;

 private:
  std::string ClientText(const char* Field) const;
  double FPercent = 0, FCurrency = 0;
  int FGroup = 0;
  std::string FOutlet;
  long double FFees = 0, FFeesVat = 0;
  std::string FActTitle, FParties, FServicePeriod, FAcceptance, FSection1, FSection2;
};
