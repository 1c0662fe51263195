// The servicing statistics reports: report 11 (TEXLEmitStatClntBlnsRepDM,
// by client group) and report 12 (TEXLEmitStatBlnsRepDM, by service). One
// procedure call for the whole run over the issuers or groups the window
// listed under "EMITENT"; totals per type of group (DS2) and grand totals.
#pragma once

#include "EXLBaseEmitentReport.h"

class TEXLEmitStatBaseDM : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitStatBaseDM, TEXLBaseEmitentReportDM)

 public:
  TEXLEmitStatBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     const char* Routine, int GroupNameSize);
  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetReportProc() override { return ospStat; }

  TOraStoredProc* ospStat;
  TClientDataSet* DS2;  // totals per type of group
  double Totals[7] = {0, 0, 0, 0, 0, 0, 0};

 protected:
  void AddResFields() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet*, TDataSet*) override { return nullptr; }
  virtual void SetStatParams() {}
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TEXLEmitStatClntBlnsRepDM : public TEXLEmitStatBaseDM {
  ZK_CLASS(TEXLEmitStatClntBlnsRepDM, TEXLEmitStatBaseDM)

 public:
  TEXLEmitStatClntBlnsRepDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  bool ExcludeOutlets = false;

 protected:
  void SetStatParams() override;
};

class TEXLEmitStatBlnsRepDM : public TEXLEmitStatBaseDM {
  ZK_CLASS(TEXLEmitStatBlnsRepDM, TEXLEmitStatBaseDM)

 public:
  TEXLEmitStatBlnsRepDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

 protected:
  void BeforeBuild() override;
};
