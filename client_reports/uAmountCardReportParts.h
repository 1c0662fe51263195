// What the card and purse list reports share: persistent fields of their
// output data set, their bands, the currency column that chooses the
// number format of a row's amounts, and reading cursor values where null
// reads as 0 or an empty text.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLReport.h"
#include "uClientRange.h"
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

// A document's date as Russian documents write it: "«31» марта 2024" (the
// day without a leading zero, the month in the genitive).
std::string DocumentDateText(TDateTime Date);

// The seller's details of a client document.
struct TSellerDetails {
  std::string Address, Inn, SettAcc, Bank, CorrAcc;
};
// The seller's details: those of the centre's firm (id_firmy of the opened
// INF_EMITENT cursor Config, read through the INF_OF_CLIENT procedure
// InfOfClient) when it names one that has them, else the issuer's own from
// Config (its INN followed by "/" and its KPP when WithKpp). When neither has
// them the trace says so and the details stay empty.
TSellerDetails SellerDetails(TDataSet* Config, TOraStoredProc* InfOfClient, bool WithKpp);

// The rows of the listed clients read by one query (uClientRange.h).
using ::TClientRows;

}  // namespace AmountCardReport
