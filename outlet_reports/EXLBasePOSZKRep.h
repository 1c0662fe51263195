// TEXLBasePOSZKRepDM: the base of every OutletDesk report module. It binds
// the workbook POSZKRep, gives the output data set DS its seven common
// fields, makes the report item of each checked outlet or outlet group,
// gives the work procedure the group flag and the period, and marks the
// title with what the items are.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"

class TEXLBasePOSZKRepDM : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBasePOSZKRepDM, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBasePOSZKRepDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // Appends " (outlet groups)" or " (outlets)" to the title.
  void SetTitle(const std::string& Value) override;
  // Legend, the inherited data step, DS made anew, the work procedure's
  // common parameters, then every item counted.
  void Prepare() override;
  // The items are outlet groups; True also adds legend element 2, which
  // stays when the flag is turned off again.
  virtual void SetByGroup(bool Value);

  TClientDataSet* DS;
  TOraPackage* opTempTable;  // the temporary tables' package, for the range queries' outlet list
  bool ByGroup = false;
  bool ShowServiceTotal = false;
  std::string MainItemName;
  int ItemNo = 0;

 protected:
  // Outlet: issuer, branch, outlet, name, address; group: 0, 0, group,
  // firm, caption. The caption is the item data set's Caption either way.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  // Nothing: every module gathers its own rows.
  void CountItem(TDBItem* Item) override;

  // A persistent field of a data set of the module.
  TField* AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
  // A group of the main report component: its header on KeyField and its footer.
  void AddGroup(int Group, const std::string& HeaderRange, const std::string& KeyField,
                const std::string& FooterRange);
  // The parameter of the procedure when it has one of that name.
  static TOraParam* FindProcParam(TCustomOraQuery* Proc, const char* Name);
  // True when one query for the rows of every checked outlet costs less on
  // Session than a query per outlet (ItemsQueryPays), for the outlets
  // themselves (not groups).
  bool OutletRangeWorth(TOraSession* Session) const;
  // Reads the checked outlets' rows by one query: lists the outlets under
  // REP_POS_TRN_LIST of X$TEMP_SECONDARY_ID (once a build, for every range
  // query of it), opens Range with PerOutlet's values, and keeps its rows
  // indexed by outlet (ID_EMITENT, ID_POS), each outlet's in the query's
  // order.
  void OpenOutletRange(TOraStoredProc* Range, TOraStoredProc* PerOutlet);

 private:
  bool FOutletsListed = false;  // the build's outlets are listed for its range queries
};

// A document line whose servicings and returns cancel out: no quantity and
// no money left (to the third and second decimal). Documents leave it out.
bool IsCancelledLine(double Amount, double Sum);
// Deletes the cancelled lines of a data set (fields of the quantity and the sum).
void DeleteCancelledLines(TDataSet* DataSet, const char* AmountField, const char* SumField);

// The client-type name of the outlet reports: 3 private persons, 4 the
// clients of other issuers, anything else firms.
std::string ClientTypeName(const Variant& TypeClient);
