// The issuer reports that follow the family's pattern without a block of
// their own: report 1 (TEXLEmitentPriceReportDM), report 5
// (TEXLEmitentSale), report 8 (TdmEXLEmitAllowedPosRep) and report 10
// (TEXLEmitentPosReportDM).
#pragma once

#include "EXLBaseEmitentReport.h"

// Report 1, "Оборот по ценам".
class TEXLEmitentPriceReportDM : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitentPriceReportDM, TEXLBaseEmitentReportDM)

 public:
  TEXLEmitentPriceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return DetailByCards ? ospCardPrice : ospPrice; }

  bool DetailByCards = false;
  bool AveragePrice = false;
  TOraStoredProc* ospCardPrice;
  TOraStoredProc* ospPrice;

 protected:
  void AddResFields() override;
  void BeforeBuild() override;
};

// What reports 3 and 4 share: one call per outlet group of the list, the
// group's name and the issuer's requisites from the call's outputs.
class TEXLEmitentPosGrpBaseDM : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitentPosGrpBaseDM, TEXLBaseEmitentReportDM)

 public:
  using TEXLBaseEmitentReportDM::TEXLBaseEmitentReportDM;
  // Fails with rstrNotSetPOSGroupList, before any call, when the list is empty.
  void Prepare() override;

  std::string POSGroupList;  // the outlet groups' IDs joined by ","

 protected:
  void CountItem(TDBItem* Item) override;
  void SetReportParams(TOraStoredProc* Proc, TDBItem* Item) override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;

  std::vector<int> FGroups;
  int FGroup = 0;
};

// Report 3, "Оборот по группам ТО".
class TEXLEmitentPosGrpReportDM : public TEXLEmitentPosGrpBaseDM {
  ZK_CLASS(TEXLEmitentPosGrpReportDM, TEXLEmitentPosGrpBaseDM)

 public:
  TEXLEmitentPosGrpReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return DetailByCards ? ospCardGrPos : ospGrPos; }

  bool DetailByCards = false;
  bool DivideByPrice = false;
  TOraStoredProc* ospCardGrPos;
  TOraStoredProc* ospGrPos;

 protected:
  void AddResFields() override;
  void SetReportParams(TOraStoredProc* Proc, TDBItem* Item) override;
  void BeforeBuild() override;
};

// Report 4, "Обслуживание по группам ТО".
class TEXLEmitGrpPOSServRep : public TEXLEmitentPosGrpBaseDM {
  ZK_CLASS(TEXLEmitGrpPOSServRep, TEXLEmitentPosGrpBaseDM)

 public:
  TEXLEmitGrpPOSServRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return ospGrPosTrn; }
  TOraStoredProc* ospGrPosTrn;

 protected:
  void AddResFields() override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
};

// Report 5, "Реализация на ТО по эмитентам".
class TEXLEmitentSale : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitentSale, TEXLBaseEmitentReportDM)

 public:
  TEXLEmitentSale(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return ospSale; }

  bool WithoutOutletDiscount = false;
  bool TotalByServices = false;
  TOraStoredProc* ospSale;
  TClientDataSet* DS_Total;  // totals by service ID: quantity, sum, and the price as sum / quantity

 protected:
  void AddResFields() override;
  void SetReportParams(TOraStoredProc* Proc, TDBItem* Item) override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
  void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                  int TemplateRow) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Report 8, "Разрешенные ТО".
class TdmEXLEmitAllowedPosRep : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TdmEXLEmitAllowedPosRep, TEXLBaseEmitentReportDM)

 public:
  TdmEXLEmitAllowedPosRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return ospAllowPos; }
  TOraStoredProc* ospAllowPos;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void BeforeBuild() override;
};

// Report 10, "Оборот по ТО".
class TEXLEmitentPosReportDM : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitentPosReportDM, TEXLBaseEmitentReportDM)

 public:
  TEXLEmitentPosReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return ospPosTrn; }

  bool DetailByCards = false;
  TOraStoredProc* ospPosTrn;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetReportParams(TOraStoredProc* Proc, TDBItem* Item) override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
