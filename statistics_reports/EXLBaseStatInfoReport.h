// TEXLBaseStatInfoReportDM: the base of every statistical report. A module
// calls a routine of STAT_PACK, copies the rows into DS and fills one sheet
// of the workbook StatInfoZKRep; it takes no master records.
//
// The plain statistical reports differ only in their routine, its
// parameters, the fields of DS, the bands and number formats; each is a
// small class over TEXLStatPlainDM, which does the common steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"

class TEXLBaseStatInfoReportDM : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseStatInfoReportDM, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseStatInfoReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  // "на <the report's time>" for a report of today's figures, which takes no
  // period; else the period line.
  std::string GetDateCaption() override;

  TClientDataSet* DS;
  TEXLReport* exlrptMain;
  std::string MainServiceName;  // the service whose ID is 1, from the first such row
  int RowCounter = 0;

 protected:
  std::unique_ptr<TDBItem> MakeItem(TDataSet*, TDataSet*) override { return nullptr; }
  bool FiguresOfToday = false;
  TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
};

// A plain statistical report: one routine, its cursor into DS field by field.
class TEXLStatPlainDM : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLStatPlainDM, TEXLBaseStatInfoReportDM)

 public:
  using TEXLBaseStatInfoReportDM::TEXLBaseStatInfoReportDM;
  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return FProc; }

 protected:
  struct TFieldDecl {
    const char* Name;
    TFieldType Type;
    int Size = 0;
  };
  // The sheet, the routine of STAT_PACK, the fields of DS and the bands
  // ("A8:H8" detail, optional title and summary).
  void Define(const char* Sheet, const char* Routine, std::initializer_list<TFieldDecl> Fields);
  // The routine's parameters, set before it opens.
  virtual void SetParams(TOraStoredProc* /*Proc*/) {}
  // One DS row from the cursor's current row (DS in insert state): by
  // default the cursor's columns of the same names.
  virtual void CopyRow(TCustomOraQuery* Cursor);
  // The service-1 rule: the output row whose cell in Col holds
  // MainServiceName gets the cost format in the cells Cols.
  void MainServiceRule(int TemplateRow, int Col, std::vector<int> Cols);
  virtual void BeforeBuild() {}
  // Empties the marker cells the detail lines wrote into column A (their
  // output rows in FMarkerRows).
  void ClearMarkers(TWorksheet& Sheet);

  std::string FSheet;
  std::vector<int> FMarkerRows;
  TOraStoredProc* FProc = nullptr;
  std::string FServiceIdField = "ID_SERVICE", FServiceNameField = "SERVICE_NAME";

 private:
  int FRuleRow = 0, FRuleCol = 0;
  std::vector<int> FRuleCols;
};

// Report 0, "Статистика по картам".
class TEXLStatCard : public TEXLStatPlainDM {
  ZK_CLASS(TEXLStatCard, TEXLStatPlainDM)
 public:
  TEXLStatCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0);
  bool FormatSelect = false;

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
};

// Report 6, "Обязательства по счетам и кошелькам".
class TEXLDebtOfClients : public TEXLStatPlainDM {
  ZK_CLASS(TEXLDebtOfClients, TEXLStatPlainDM)
 public:
  TEXLDebtOfClients(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

 protected:
  void AddResFields() override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 12, "Обслуживания за период".
class TEXLGETLOSTTrn : public TEXLStatPlainDM {
  ZK_CLASS(TEXLGETLOSTTrn, TEXLStatPlainDM)
 public:
  TEXLGETLOSTTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);
  void AfterCreate() override;
  TDateTime ProcessedFrom = 0, ProcessedTo = 0;
  bool ShowINN = false;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 13, "Отчет по видам платежей".
class TdmEXLPaymentTypes : public TEXLStatPlainDM {
  ZK_CLASS(TdmEXLPaymentTypes, TEXLStatPlainDM)
 public:
  TdmEXLPaymentTypes(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
  int Mark = 2;  // 0 top-ups, 1 write-offs, 2 both

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 15, "Карты клиентов": the cards held on a date.
class TdmStatClientCardAmountOnDateRep : public TEXLStatPlainDM {
  ZK_CLASS(TdmStatClientCardAmountOnDateRep, TEXLStatPlainDM)
 public:
  TdmStatClientCardAmountOnDateRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TDateTime OnDate = 0;

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
};

// Report 16, "Карты эмитента".
class TEXLStatEmitentCard : public TEXLStatPlainDM {
  ZK_CLASS(TEXLStatEmitentCard, TEXLStatPlainDM)
 public:
  TEXLStatEmitentCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

 protected:
  void AddResFields() override;
};

// Report 29, "Оборот по типу online-карт".
class TdmEXLOnlineTypesTurnover : public TEXLStatPlainDM {
  ZK_CLASS(TdmEXLOnlineTypesTurnover, TEXLStatPlainDM)
 public:
  TdmEXLOnlineTypesTurnover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

 protected:
  void AddResFields() override;
  void SetParams(TOraStoredProc* Proc) override;
  void CopyRow(TCustomOraQuery* Cursor) override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
