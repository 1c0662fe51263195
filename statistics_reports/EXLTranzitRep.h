// The transit reports (report 2, "Транзит за период"): the servicings of the
// centre's own clients at other issuers' outlets (and, on request, of other
// issuers' clients at the centre's outlets), one line per servicing
// (TEXLTranzit) or the totals only (TEXLTranzitItog). The outlet issuers
// chosen in the window stand in X$TEMP_ID under "REP_STAT_EMT".
#pragma once

#include "EXLBaseStatInfoReport.h"

class TEXLTranzitBaseDM : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLTranzitBaseDM, TEXLBaseStatInfoReportDM)
 public:
  TEXLTranzitBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);
  TOraStoredProc* GetspProc() override { return FProc; }
  // Off: the outlet issuer's group prints no totals.
  void SetTotalByIssuer(bool Value);
  bool TotalByIssuer() const { return FTotalByIssuer; }
  bool ShowAlienClients = false, SplitByBranch = false;
  // The client kind's caption: firms (2), private persons (3), other clients.
  static std::string NameWho(int Who);

 protected:
  void Prepare() override;
  virtual void SetParams() = 0;
  virtual void CopyRow() = 0;
  virtual void BeforeBuild() = 0;
  void Layout(const char* Routine);
  std::string PosEmitent() const;

  TOraStoredProc* FProc = nullptr;
  bool FTotalByIssuer = true;
  int FRuleCol = 0, FCostCol = 0;
};

class TEXLTranzit : public TEXLTranzitBaseDM {
  ZK_CLASS(TEXLTranzit, TEXLTranzitBaseDM)
 public:
  TEXLTranzit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0);
  void AfterCreate() override;

 protected:
  void AddResFields() override;
  void SetParams() override;
  void CopyRow() override;
  void BeforeBuild() override;
};

class TEXLTranzitItog : public TEXLTranzitBaseDM {
  ZK_CLASS(TEXLTranzitItog, TEXLTranzitBaseDM)
 public:
  TEXLTranzitItog(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  bool DetailServices = true;

 protected:
  void AddResFields() override;
  void SetParams() override;
  void CopyRow() override;
  void BeforeBuild() override;
};
