// The words and codes of the discount tariff model: compensation and
// rounding methods, period ends and units, compensation kinds, the
// computed texts the editor shows, and the row keys of the tariff reports.
#pragma once

#include <string>
#include <vector>

#include "Variant.h"

// {name, code, index}: a code and its word.
struct TTarifParam {
  std::string Name, Code;
  int Index = 0;
};
using TDiscount_Type = TTarifParam;

struct TTariffWords {
  std::vector<TTarifParam> PeriodEnd, PeriodUnit;
  std::vector<TDiscount_Type> DiscountKind;
};

// The four word tables with their names translated and lower-cased; made
// anew at every call, as the language may have changed.
TTariffWords FillTariffWords();
// The word of a code in a table; empty when the code is not there.
std::string WordOfCode(const std::vector<TTarifParam>& Table, const std::string& Code);

// Compensation method: the radio items of the tariff dialog in order; an
// index outside 0..2 gives "PRICESERV". The index of a code, -1 unknown.
std::string CompTypeCode(int Index);
int CompTypeIndex(const std::string& Code);
// Rounding method: an index outside 0..2 gives "ROUNDDISC".
std::string CompRoundCode(int Index);
int CompRoundIndex(const std::string& Code);
// The editor's texts of the two methods; empty for an unknown code.
std::string CompTypeText(const std::string& Code);
std::string CompRoundText(const std::string& Code);

// Period end: index 0..3 "SPR", "EPR", "MSPR", "MEPR", else "MSPR".
std::string PeriodFinishCode(int Index);
int PeriodFinishIndex(const std::string& Code);
// Period unit: index 0..2 "D", "M", "Y", else "M".
std::string PeriodMeasurementCode(int Index);
int PeriodMeasurementIndex(const std::string& Code);

// Item kinds of the item dialog ("FP", "P", "C", "CL") and the
// cancellation kinds ("UNDA", "UNDS", "UNDF"); empty outside.
std::string ItemKindCode(int Index);
std::string CancelKindCode(int Index);
bool IsCancelCode(const std::string& Code);

// "<unit> : <length>", the unit lower-cased; only the length for an
// unknown unit.
std::string PeriodLengthStr(const std::string& Unit, double Length);
// The measurement line: by quantity (0) or by cost.
std::string EstimateSumPriceStr(int EstimateSumPrice);
// The upper bound: the "not bounded" text for Null, else the number with
// thousands separators and Digits decimals.
std::string MaxValStr(const Variant& MaxVal, int Digits);
// A client's additional discount as the editor shows it: "P" the negated
// value and " %", "C" the stored value, otherwise empty.
std::string AddDiscountDisplay(const Variant& Value, const Variant& Type);

// A number the operator typed, "," or "." as its decimal separator;
// raises the runtime's conversion error for anything else.
double TypedNumber(const std::string& Text);

// "CLNT_0002_000015_0000_0000" and "POS_...": the row keys of the tariff
// reports (integer parts of the ids).
std::string MakeClientRowKey(double Who, double ClientID);
std::string MakePOSRowKey(double EmitentID, double POSID);

// The client filter of the tariff editor from the radio indexes: work
// state (0 in work, 1 not, 2 all), kind (0 firms, 1 private, 2 all),
// activity (0 all, 1 active, 2 inactive), additional discount (0 all, 1
// with, 2 without), joined by " AND ".
std::string ClientFilterText(int WorkState, int Kind, int Activity, int AddDiscount);
// The firm-type condition appended to it: the checked types (3 more for
// "all kinds"), 123 when none is checked and the kind is firms; empty for
// private persons. With a filter before it, " AND " precedes it.
std::string FirmTypeCondition(bool Client, bool Consignee, bool Buyer, int Kind, bool AfterFilter);
