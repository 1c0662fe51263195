/*
 * Turns the codes of the discount tariffs into dialog indexes, translated words and display texts,
 * and back again. The constant code tables hold the order of the dialog items, and IndexIn and
 * CodeAt search them, so a code's place in its table is its index. The display functions choose a
 * text by code or value and translate it at the moment of the call. The last functions build
 * report row keys and dataset filter texts, and parse typed numbers. Nothing is kept between
 * calls.
 */
#include "uDTarifWords.h"

#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"
#include "uRebateDeskTexts.h"

namespace {

std::string Word(const char* Text) { return AnsiLowerCase(TranslateAplText(Text)); }

// The order here is the contract: positions are the indexes exchanged with the dialogs, and
// CompTypeText and CompRoundText keep text arrays in the same order. A new code needs its text at
// the same position there.
const char* const CompTypes[] = {"SUMSERVICE", "ONESERVICE", "PRICESERV"};
const char* const CompRounds[] = {"ROUNDCOST", "ROUNDDISC", "TRIMDISC"};
const char* const PeriodEnds[] = {"SPR", "EPR", "MSPR", "MEPR"};
const char* const PeriodUnits[] = {"D", "M", "Y"};
const char* const ItemKinds[] = {"FP", "P", "C", "CL"};
const char* const CancelKinds[] = {"UNDA", "UNDS", "UNDF"};

// The match is exact and case-sensitive, and -1 stands for an unknown code. The array reference
// lets the compiler supply N, so the loop bound follows the table.
template <size_t N>
int IndexIn(const char* const (&Table)[N], const std::string& Code) {
  for (size_t i = 0; i < N; ++i)
    if (Code == Table[i]) return static_cast<int>(i);
  return -1;
}

// An index outside the table, such as -1, gives Default instead of reading past the array. With
// CompTypes, 1 gives "ONESERVICE" while -1 and 3 both give the default.
template <size_t N>
std::string CodeAt(const char* const (&Table)[N], int Index, const char* Default) {
  return Index >= 0 && Index < static_cast<int>(N) ? Table[Index] : Default;
}

}  // namespace

TTariffWords FillTariffWords() {
  TTariffWords w;
  w.PeriodEnd = {{Word(rdt::rstr_BeginOfReportingPeriod), "SPR", 0},
                 {Word(rdt::rstr_EndOfReportingPeriod), "EPR", 1},
                 {Word(rdt::rstr_FirstDayFromBeginRepPeriod), "MSPR", 2},
                 {Word(rdt::rstr_FirstDayFromEndRepPeriod), "MEPR", 3}};
  w.PeriodUnit = {{Word(rstrDay.Text().c_str()), "D", 0}, {Word(rstrMonth.Text().c_str()), "M", 1}, {Word(rstrYar.Text().c_str()), "Y", 2}};
  // These indexes start at 1 for "FP", whereas ItemKindCode counts the same codes from 0, so the
  // two numberings must not be mixed. "DL" has index 0 here and no place in ItemKinds.
  w.DiscountKind = {{Word(rdt::rstr_FixedPrice), "FP", 1},
                    {Word(rdt::rstr_Percents), "P", 2},
                    {Word(rdt::rstr_InCurrency), "C", 3},
                    {Word(rdt::rstr_NoDiscount), "CL", 4},
                    {Word(rdt::rstr_Deleted), "DL", 0}};
  return w;
}

std::string WordOfCode(const std::vector<TTarifParam>& Table, const std::string& Code) {
  for (const TTarifParam& p : Table)
    if (p.Code == Code) return p.Name;
  return {};
}

std::string CompTypeCode(int Index) { return CodeAt(CompTypes, Index, "PRICESERV"); }
int CompTypeIndex(const std::string& Code) { return IndexIn(CompTypes, Code); }
std::string CompRoundCode(int Index) { return CodeAt(CompRounds, Index, "ROUNDDISC"); }
int CompRoundIndex(const std::string& Code) { return IndexIn(CompRounds, Code); }

// The code's table position selects the text. The check for a negative index must come before the
// array access, because an unknown code gives -1.
std::string CompTypeText(const std::string& Code) {
  const char* texts[] = {rdt::rstrFromSumCostServices, rdt::rstrFromCostServices, rdt::rstrFromServicePrice};
  const int i = CompTypeIndex(Code);
  return i < 0 ? std::string() : TranslateAplText(texts[i]);
}

std::string CompRoundText(const std::string& Code) {
  const char* texts[] = {rdt::rstrRoundingOfCost, rdt::rstrRoundingOfDiscont, rdt::rstrTruncateOfDiscont};
  const int i = CompRoundIndex(Code);
  return i < 0 ? std::string() : TranslateAplText(texts[i]);
}

std::string PeriodFinishCode(int Index) { return CodeAt(PeriodEnds, Index, "MSPR"); }
int PeriodFinishIndex(const std::string& Code) { return IndexIn(PeriodEnds, Code); }
std::string PeriodMeasurementCode(int Index) { return CodeAt(PeriodUnits, Index, "M"); }
int PeriodMeasurementIndex(const std::string& Code) { return IndexIn(PeriodUnits, Code); }
// The default is empty here, not a real code, so a caller can tell that no kind was chosen.
std::string ItemKindCode(int Index) { return CodeAt(ItemKinds, Index, ""); }
std::string CancelKindCode(int Index) { return CodeAt(CancelKinds, Index, ""); }
// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// "UNDA" passes, and so does any other code beginning with "UND".
bool IsCancelCode(const std::string& Code) { return Code.rfind("UND", 0) == 0; }

// For unit "M" and length 3 the result is the lower-cased months word followed by " : 3". An
// unknown unit leaves just "3".
std::string PeriodLengthStr(const std::string& Unit, double Length) {
  const std::string length = FloatToStr(Length);
  const char* unit = Unit == "M" ? rdt::rstrMonths : Unit == "D" ? rdt::rstrDays : Unit == "Y" ? rdt::rstrYears : nullptr;
  return unit ? AnsiLowerCase(TranslateAplText(unit)) + " : " + length : length;
}

std::string EstimateSumPriceStr(int EstimateSumPrice) {
  return TranslateAplText(EstimateSumPrice == 0 ? rrstrByCount : rrstrByCost) + " :";
}

std::string MaxValStr(const Variant& MaxVal, int Digits) {
  if (MaxVal.IsEmptyOrNull()) return TranslateAplText(rdt::rstr_NotBordering);
  // Digits becomes that many forced zeros in the mask: 2 gives "#,##0.00". A negative count is
  // treated as 0, which also keeps the conversion to size_t from producing a huge length.
  return FormatFloat("#,##0." + std::string(static_cast<size_t>(std::max(Digits, 0)), '0'), MaxVal.AsDouble());
}

std::string AddDiscountDisplay(const Variant& Value, const Variant& Type) {
  if (Type.IsEmptyOrNull() || Value.IsEmptyOrNull()) return {};
  const std::string type = Type.AsString();
  // The sign is turned for percentages only: a stored -5 of type "P" reads "5 %", while -5 of type
  // "C" stays "-5".
  if (type == "P") return FloatToStr(-Value.AsDouble()) + " %";
  if (type == "C") return FloatToStr(Value.AsDouble());
  return {};
}

// Trunc drops any fraction, so Who 2 and ClientID 15.7 give "CLNT_0002_000015_0000_0000". The
// widths are minimums, so a longer id is written in full and makes the key longer.
std::string MakeClientRowKey(double Who, double ClientID) {
  return Format("%s_%.4d_%.6d_%.4d_%.4d", {"CLNT", static_cast<int64_t>(std::trunc(Who)),
                                           static_cast<int64_t>(std::trunc(ClientID)), 0, 0});
}

std::string MakePOSRowKey(double EmitentID, double POSID) {
  return Format("%s_%.4d_%.6d_%.4d_%.4d", {"POS", static_cast<int64_t>(std::trunc(EmitentID)),
                                          static_cast<int64_t>(std::trunc(POSID)), 0, 0});
}

// An index that matches no branch adds no term, and that is how "all" is expressed. WorkState 0
// and Kind 1 with the other two at 0 give "IN_WORK=1 AND WHO=3". The WHO values here are 2 and 3,
// while TfmDiscontInfo filters on 1 and 0, so the texts are not interchangeable.
std::string ClientFilterText(int WorkState, int Kind, int Activity, int AddDiscount) {
  std::vector<std::string> parts;
  if (WorkState == 0) parts.push_back("IN_WORK=1");
  if (WorkState == 1) parts.push_back("IN_WORK=0");
  if (Kind == 0) parts.push_back("WHO=2");
  if (Kind == 1) parts.push_back("WHO=3");
  if (Activity == 1) parts.push_back("active = 1");
  if (Activity == 2) parts.push_back("active = 0");
  if (AddDiscount == 1) parts.push_back("ADD_DTARIF_TYPE = \"C\" OR ADD_DTARIF_TYPE = \"P\"");
  if (AddDiscount == 2) parts.push_back("ADD_DTARIF_TYPE <> \"C\" AND ADD_DTARIF_TYPE <> \"P\"");
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : " AND ") + p;
  return text;
}

std::string FirmTypeCondition(bool Client, bool Consignee, bool Buyer, int Kind, bool AfterFilter) {
  if (Kind == 1) return {};
  std::vector<int> types;
  if (Client) types.push_back(0);
  if (Consignee) types.push_back(1);
  if (Buyer) types.push_back(2);
  // Type 3 has no check box and joins only for kind 2, so with that kind the list is never empty.
  if (Kind == 2) types.push_back(3);
  const std::string prefix = AfterFilter ? " AND " : "";
  if (types.empty()) return prefix + Format("(CLIENTTYPE = %d)", {123});
  std::string joined;
  for (int t : types) joined += (joined.empty() ? "" : " OR ") + Format(" (CLIENTTYPE = %d)", {t});
  // The outer brackets keep the OR terms together when the text follows another condition. Client
  // and Buyer checked give types 0 and 2 in one bracketed pair.
  return prefix + "(" + joined + ")";
}

double TypedNumber(const std::string& Text) {
  std::string text = Trim(Text);
  const std::string& separator = FormatSettings().DecimalSeparator;
  // Both characters are mapped to the runtime's separator before parsing, so "1,5" and "1.5" give
  // the same number under either setting.
  for (char c : {',', '.'}) text = StringReplace(text, std::string(1, c), separator);
  return StrToFloat(text);
}
