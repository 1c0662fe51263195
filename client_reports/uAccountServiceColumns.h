// What the account turnover reports with service columns share: the active
// services read before the build, the run-time field definitions of their
// output data set, the borders and cells of a generated service block, the
// client caption by the name for reports and the numbering of the lines.
#pragma once

#include <string>
#include <vector>

#include "DBClient.h"
#include "Excel.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

namespace AccountServiceColumns {

struct TServiceInfo {
  int ID = 0;
  std::string Name, Measurement;
};

// The rows of the open query (ID, NAME, MEASUREMENT), at most Limit.
std::vector<TServiceInfo> ReadServices(TOraQuery* Query, size_t Limit);
// Before the build: the main unit of measure into "MM", then the active
// services of the query (at most Limit) with their names into
// "NAME_SERVICE_n" and units into "SM_n"; the services read.
std::vector<TServiceInfo> ReadServiceDictionary(TEXLBaseAmountRep& Module, TOraStoredProc* MainMes,
                                                TOraQuery* Query, size_t Limit);
// The legend of the account turnover lines (note, signs, symbols, line
// number, client, staff member).
void SetAccountLegend(TEXLBaseAmountRep& Module);
// The lines by date (SortBy 0) or by client, each then by the other.
void SetDateOrClientOrder(TClientDataSet* DataSet, int SortBy);
// Position of the service in the list, -1 when absent.
int FindServiceIndex(const std::vector<TServiceInfo>& Services, int ID);
// A field definition added to the data set's definitions.
void AddFieldDef(TClientDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
// The persistent fields dropped and the definitions cleared.
void ResetFieldDefs(TClientDataSet* DataSet);
// A continuous border line of the weight on one edge of the range.
void Edge(const TXLRange& Range, int Index, int Weight);
// NUM := 1, 2, 3... in the current order; left on the first record.
void Number(TDataSet* DataSet);
// The client item with its caption by the name for reports when UseName is 1.
std::unique_ptr<TDBItem> ClientItem(TEXLBaseAmountRep& Module, TDataSet* ADataSet, int UseName);
// The text of a number, empty for 0.
std::string AmountText(double Value);

}  // namespace AccountServiceColumns
