// TEXLBaseCompensationRep and its family: the reports of the compensation
// prepared for the marked tariffs, on the sheets of RebateDesk_Report.xlsx.
// One item per tariff of the window's record list; each module calls its
// procedure of REBATEDESK_PACK once per tariff and appends the cursor's
// rows to DS.
//
//   TEXLCmpsTrnReportDM      per servicing        GET_FULL_DTRN      "CompTrn"
//   TEXLCmpsSrvReportDM      per service          GET_SRV_DTRN       "CompSrv"
//   TEXLCmpsEmPOSReportDM    per issuer/outlet    GET_EMPOS_DTRN     "CompEmPOS"
//   TEXLCmpsEmPOSSrvReportDM per outlet, service  GET_EMPOSSRV_DTRN  "CompEmPOSSrv"
//   TEXLCmpsTotalReportDM    per client           GET_TOTAL_DTRN     "CompTotal"
#pragma once

#include <string>
#include <vector>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"

class TEXLBaseCompensationRep : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseCompensationRep, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseCompensationRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return Proc; }

  int TransKind = 0;             // P_TYPE_TRN: 0..3
  bool TotalsOfQuantity = false;  // "Подводить итог по количеству"
  TClientDataSet* DS;
  TEXLReport* exlrptMain;
  TOraStoredProc* Proc = nullptr;

  // The legend word of a transaction kind (lower case).
  static std::string TransKindWord(int Kind);

 protected:
  void AddResFields() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void CountItem(TDBItem* Item) override;
  virtual void SetProcParams(TDBItem* Item);
  virtual void FillDS(TDBItem* Item);
  // Before the build and for every built cell; after the build.
  virtual void BeforeBuild() {}
  virtual void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

  void AddFields(const std::vector<std::pair<const char*, TFieldType>>& Fields, int TextSize = 150);
  void AddGroup(int Group, const std::string& Header, const std::string& KeyField, const std::string& Footer);
  void SetProcedure(const char* Routine);
  void SetSheet(const char* Sheet) { FSheet = Sheet; }
  // A detail-band flag: Value in column Flag gives the cells of the columns
  // listed format Match, else Other (kinds of SetNumberFormat, -1 none).
  struct TFlagRule {
    std::string Flag, Value;
    std::vector<std::string> Columns;
    int Match, Other;
  };
  std::vector<TFlagRule> FlagRules;
  void FormatOutput(TWorksheet& Sheet, int Row, int Col, int Kind);
  // Cells whose quantity totals are emptied when they are off.
  std::vector<std::string> QuantityTotals;

 private:
  std::string FSheet;
};

class TEXLCmpsTrnReportDM : public TEXLBaseCompensationRep {
  ZK_CLASS(TEXLCmpsTrnReportDM, TEXLBaseCompensationRep)

 public:
  TEXLCmpsTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);
  void Prepare() override;
  int SortOrder = 0;  // 0 by client, 1 by outlet

 protected:
  void AddResFields() override;
  void SetProcParams(TDBItem* Item) override;
  void FillDS(TDBItem* Item) override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TEXLCmpsSrvReportDM : public TEXLBaseCompensationRep {
  ZK_CLASS(TEXLCmpsSrvReportDM, TEXLBaseCompensationRep)

 public:
  TEXLCmpsSrvReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

 protected:
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TEXLCmpsEmPOSReportDM : public TEXLBaseCompensationRep {
  ZK_CLASS(TEXLCmpsEmPOSReportDM, TEXLBaseCompensationRep)

 public:
  TEXLCmpsEmPOSReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);
  void Prepare() override;

 protected:
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TEXLCmpsEmPOSSrvReportDM : public TEXLBaseCompensationRep {
  ZK_CLASS(TEXLCmpsEmPOSSrvReportDM, TEXLBaseCompensationRep)

 public:
  TEXLCmpsEmPOSSrvReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  void Prepare() override;

 protected:
  void FillDS(TDBItem* Item) override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TEXLCmpsTotalReportDM : public TEXLBaseCompensationRep {
  ZK_CLASS(TEXLCmpsTotalReportDM, TEXLBaseCompensationRep)

 public:
  TEXLCmpsTotalReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

 protected:
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
