// What the agent reports of the outlet service share, below their module
// base: money rounded as the agent documents round it, the VAT contained in
// an amount, the signature line, and the spreadsheet function names of the
// user's language with the formulas put into it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Decimal.h"
#include "EXLBasePOSZKRep.h"
#include "FactInterface.h"
#include "Ora.h"
#include "uEXL_functions.h"

// A number as FloatToStr writes it; a whole number below 10^15 without
// working out its decimals.
std::string KeyNumberText(double Value);
// To hundredths: x / 0.01 rounded to the nearest integer, an exact half to
// the even neighbour, times 0.01.
double AgentRoundMoney(double Amount);
// Numerator x Factor / Divisor worked out on the decimals, rounded as above.
double AgentRoundQuotient(double Numerator, double Factor, double Divisor);
// The VAT contained in an amount at a rate in percent: amount x rate /
// (rate + 100), rounded as above; 0 at rate 0.
double AgentVatContained(double Amount, double Rate);

// A signature line from a name (or the text of a dictionary field): the
// name with "/" appended unless it ends with one; for an empty name or a
// lone "/", 30 blanks and "/".
std::string AgentSignatureLine(const std::string& NameOrText);

// English function name -> its name in the user's language, in file order.
using TExcelFunctionNames = std::vector<std::pair<std::string, std::string>>;

// The names of a language from "ExlFunc_names.ini" in the folder: nothing
// for English (1033), else the keys of the section named by the language id.
// A missing file is written first with the Russian defaults.
TExcelFunctionNames LoadExcelFunctionNames(int Language, const std::string& Folder);

// Every occurrence of every key (case-insensitive, plain substrings, in list
// order) replaced by its local name.
std::string LocalizeFormula(const std::string& Formula, const TExcelFunctionNames& Names);

// The suffix of the statement-of-contract workbook's file name.
inline constexpr const char* StatementFileSuffix = "_АктТ1";

// The issuer's requisites as seller and agent, read once by the outlet
// window for all agent reports of its session.
class TAgentDM : public TComponent {
  ZK_CLASS(TAgentDM, TComponent)

 public:
  TAgentDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession);
  // Fills the seller and firm blocks from PARAM_PACK.INF_EMITENT; without a
  // row R stays as it was and a message says so (not when quiet).
  void InfEmitentProc(sFirmParams& R);
  bool Quiet = false;
  TOraStoredProc* spInfEmitent;
};

// The base of the agent reports: per outlet group (the principal's) the
// form's work procedure opened with the group, the issuer group and the
// period; the seller's and the principal's requisites in the dictionary;
// the main service's VAT rate; one workbook per group in a folder named
// after the principal; formulas localised into the user's Excel language.
class TBaseAgent_EXL_Rep : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TBaseAgent_EXL_Rep, TEXLBasePOSZKRepDM)

 public:
  TBaseAgent_EXL_Rep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  // Per group: into the principal's folder (made when missing) as
  // "<group>_<name>", made unique when asked.
  bool SaveToFile(const std::string& AFileName) override;

  void SetFirmParams(const sFirmParams& Params) { FirmParams = Params; }
  std::string LocalizeFormula(const std::string& Text) const { return ::LocalizeFormula(Text, FunctionNames); }
  // The firm's tax registration code, asked of the server once per firm and
  // run: every line of a group's firm shows it.
  std::string GetFirmKPP(int ClientId);
  double GetServiceVAT(int ServiceId);
  std::string GetClientContract(int ClientId);
  // The dictionary field's text; empty without such a field.
  std::string DictText(const std::string& Name) const;
  // The dictionary field's text when there is such a field, else the text itself.
  std::string GetSignatureLine(const std::string& NameOrText);
  // Thin lines round and inside the range; inside horizontals only over several rows.
  static void DrawRangeBorders(TWorksheet& Sheet, const std::string& FirstCell, const std::string& LastCell);
  static std::string Parenthesize(const std::string& Text) { return "(" + Text + ")"; }
  // ID_CURRENCY_CODE: the group and the currency joined by "_".
  virtual void DSCalcFields(TDataSet* DataSet);
  // The issuer's record field (ADDRESS where it has no ADRESS); empty without a record.
  std::string IssuerText(const char* Field) const;
  // The outlet group's field; empty without a group row.
  std::string PosGroupText(const char* Field) const;
  // The issuer's head in the genitive, else "<job> <name>, действующего на основании Устава,".
  std::string GetSellerSignatory() const;

  // One line of a section's service table (forms 2 and 4).
  struct TServiceLine {
    int Group = 0;
    double Currency = 0;
    std::string CurrencyName, GroupName, ServiceId, ServiceName;
    double Amount = 0, Before = 0, Discont = 0, After = 0, Basic = 0;
  };
  std::vector<TServiceLine> ServiceLines;  // by group, currency, service name and id
  // Inserts the lines of a section above the summary row (Row, Col); the rows inserted.
  int InsertServiceSummary(TWorksheet& Sheet, int Row, int Col, int Group, double Currency);

  // ---- set by the window before Prepare
  sFirmParams FirmParams;
  double EmitentGroup = -1;
  bool PerGroup = false;
  bool IncludeOtherClients = false;
  bool UniqueNames = false;
  double AgentPercent = 0;
  bool UsePosPrice = false;
  TDateTime AgentDate;
  // ---- run state
  std::string GroupFolder, GroupPrefix;
  std::unique_ptr<TCellValues> ComputedCells;
  int ExcelLanguage = 0;
  TExcelFunctionNames FunctionNames;
  double MainServiceVAT = 0;

  TOraQuery* oqPosGroup;
  TOraPackage* Pack_PC_BGLPACK;
  TOraQuery* oqNDS;
  TOraStoredProc* ospGetMainService;
  TOraQuery* oqVATByCurrency;
  TOraStoredProc* ospINF_EMITENT;
  TOraQuery* oqClientContract;

 protected:
  // The outlet of a sales row by its key (issuer and number) where the row
  // carries it, else by its name: outlets of one name are two outlets.
  static std::string OutletKeyOf(TCustomOraQuery* Query);
  // Outlet group: id, principal's name, its contract, agent percent, INN,
  // address, client id; named by the group.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void CountItem(TDBItem* Item) override;
  // The current row of the work procedure into the output.
  virtual void ProcessRow(TDataSet* Output, TDBItem* Item) = 0;
  virtual void OpenGroupData(TOraStoredProc* Query, TDBItem* Item);
  virtual void FillSellerFields();
  // At every build: the function names of the Excel language, then the handler there was.
  void LoadExcelFunctionNamesOnBuild(TEXLReport* Sender);
  // The record fields of the price-balance forms (5 and 6), after the base's.
  void AddPriceBalanceFields();
  // A stored procedure of the module's own.
  TOraStoredProc* AddStoredProc(const std::string& Name, const std::string& ProcName);

  // ---- the service tables under the sections (forms 2 and 4)
  // A column of the base sums ("basic_sumprice") after the sums.
  bool SummaryWithBasic = false;
  // A summary cell belongs to the section of the record being written; else
  // the cells go to the sections in the order of DS.
  bool SummaryOfWrittenRecord = false;
  // The sums formatted with the separators of the Excel locale, else "#,##0.00".
  bool SummaryLocaleFormat = false;
  void BuildServiceSummary();
  // A section's fee and its VAT into the record last written.
  static void PostSectionFees(TDataSet* Output, const char* FeeField, double Fee, double FeeVat);
  void ClearServiceSummary() {
    ServiceLines.clear();
    FSummaryCells.clear();
  }
  // The markers: "VAL1:" a formula in the user's language, "VAL2:" a formula
  // whose value is put back as text in brackets after the build,
  // "VAL_SUMMARY:" the place of a section's service table.
  void SetMarkedCellValue(int OutputRow, int Col, Variant& Value);
  // After the build: the bracketed values, then the service tables.
  void WriteMarkedCells(TWorksheet& Sheet);
  struct TSummaryCell {
    int Row, Col, Group;
    double Currency;
  };
  std::vector<TSummaryCell> FSummaryCells;  // in the order they were written

 private:
  TEXLReportNotifyEvent FFormerBeforeBuild;
  std::map<int, std::string> FFirmKPPs;
  void ParenthesizeValue(TObject* Sender, const std::string& Source, std::string& Result);
};
