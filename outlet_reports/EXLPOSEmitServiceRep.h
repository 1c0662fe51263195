// TEXLPOSEmitService: report 12, "Оборот по обслуживанию-3". The servicings
// of each checked outlet or outlet group by the issuer of the client's card,
// each spread into up to 15 service columns: the first 14 services served
// at the item get a column each, the others share the 15th. The summary
// holds the report's totals by service (14 lines and one of the others).
// On a server the checked outlets' servicings are read by one query.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EXLBasePOSZKRep.h"

class TEXLPOSEmitService : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSEmitService, TEXLBasePOSZKRepDM)

 public:
  static constexpr int ColumnCount = 15;
  // The number of a column without a service, and of the others' column.
  static constexpr const char* FreeColumnID = "-1";
  static constexpr const char* OthersColumnID = "-999999999";

  struct TService {
    std::string ID;
    std::string Name;
  };

  TEXLPOSEmitService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;
  // The item's service columns in the order of the server's list.
  void LoadServiceColumns(const Variant& Emitent, const Variant& Filial, const Variant& Pos, const Variant& Begin,
                          const Variant& End);
  // The service columns of the services in the order given: the first 14
  // a column each, the others the 15th.
  void SetServiceColumns(const std::vector<TService>& Services);
  // True when the service has no column of its own (1 to 14).
  bool IsOtherService(const std::string& ServiceID) const;
  // The totals after the 14th folded into one record of the others.
  void FoldOtherServices();

  // ---- options, set by the factory before Prepare
  bool UseIBSTrn = false;

  std::array<TService, ColumnCount> ServiceColumns;
  TEXLReport* exlrptMain;
  TClientDataSet* DS_2;
  TOraStoredProc* ospGET_POS_TRN_3;
  TOraStoredProc* ospGET_POS_SERVICE;
  TOraStoredProc* ospGET_POS_TRN_3_RANGE;  // the checked outlets' servicings read by one query

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  // Lists the checked outlets, opens the range query with the per-outlet
  // query's values, and keeps its rows indexed by outlet.
  void OpenRange(TOraStoredProc* PerOutlet);

  std::vector<int> FRowsToHide;
  bool FRangeOpened = false;
};
