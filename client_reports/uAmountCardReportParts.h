// What the card and purse list reports share: persistent fields of their
// output data set, their bands, the currency column that chooses the
// number format of a row's amounts, and reading cursor values where null
// reads as 0 or an empty text.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

namespace AmountCardReport {

// A persistent field of the data set, owned by the module.
TField* AddField(TComponent* Owner, TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0);
// A group: its header on KeyField and, where FooterRange is not empty, its footer.
void AddGroup(TEXLReport* Report, int Group, const std::string& HeaderRange, const std::string& KeyField,
              const std::string& FooterRange = {});
// The number, or 0 for a null value.
double Num(TDataSet* Cursor, const char* Field);
// The text, or empty for a null value.
std::string Text(TDataSet* Cursor, const char* Field);
// The day limit as the reports show it: its text when its number is not 0, else empty.
std::string DayLimitText(TDataSet* Cursor);
// The row's currency id "1" gives the cost format, any other the amount
// format, to the columns From..To of the output row.
void FormatByCurrency(TEXLBaseAmountRep& Module, TWorksheet& Sheet, int Row, const std::string& From,
                      const std::string& To, const Variant& Currency);
// Contents and formats of the whole column cleared.
void ClearColumn(TWorksheet& Sheet, const std::string& Column);
// The contract text: the contract word, ":" and the contract; empty without one.
std::string ContractText(const std::string& Contract);

}  // namespace AmountCardReport
