// The statement of contract of the agent report forms 4 and 5: per outlet
// group and currency the agent's fee and the VAT in it, with the seller's
// (the issuer's) and the customer's (the group's firm's) requisites, built as
// a second workbook beside the report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DBClient.h"
#include "DateTime.h"
#include "EXLReport.h"
#include "Ora.h"

class TBaseAgent_EXL_Rep;

// What differs between the two forms.
enum class TStatementForm { Form4, Form5 };

// One record of the report's data in index order (group, currency), with
// what a section's amounts are made of.
struct TStatementRow {
  int Group = 0;
  double Currency = 0;
  std::string CurrencyName;
  double AgentSum = 0, AgentSumNDS = 0;  // form 4: the section totals on its last record
  double Sales = 0;                      // form 5: the record's sales after the discount
  std::string JobPrincipal, PrincipalName, MngPrincipal, DgvPrincipal;
};

// One block of the statement.
struct TStatementRecord {
  int Group = 0;
  double Currency = 0;
  std::string CurrencyName;
  double Fee = 0, FeeVat = 0;
  std::string JobPrincipal, PrincipalName, MngPrincipal, DgvPrincipal;
};

// The blocks of the rows: one per (group, currency) in the rows' order.
// Form 4 takes the section's last totals rounded to kopecks; form 5 the
// Percent of the section's sales (each rounded first) and the VAT at Rate in
// that fee. The last block's amounts are made absolute, the others keep
// their signs. A row with currency 0 closes no block.
std::vector<TStatementRecord> StatementRecords(const std::vector<TStatementRow>& Rows, TStatementForm Form,
                                               double Percent, double Rate);

// The statement's file name beside the report's: the extension kept, the
// suffix before it ("a/b.xlsx" -> "a/b_АктТ1.xlsx"); empty for an empty name.
std::string StatementFileNameOf(const std::string& ReportFileName);

// The principal's signatories of an outlet group: the group's row when it
// carries them, else the signature record of the group's firm.
class TPrincipalSignature {
 public:
  // Its query, owned (and bound) by the module.
  void Create(TComponent* AOwner);
  // The signature record of the firm of the group's row (open).
  void Open(TOraQuery* Group);
  std::string Text(TOraQuery* Group, const char* Field) const;
  TOraQuery* Query = nullptr;
};

// The statement's components of a module: its data set, its report, the
// customer's queries and the bank details.
class TAgentStatement : public TComponent {
  ZK_CLASS(TAgentStatement, TComponent)

 public:
  TAgentStatement(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TStatementForm AForm);

  // Fills cldsStat from the records, with each group's firm as customer.
  void Fill(const std::vector<TStatementRecord>& Records);
  // Seller's fields from the issuer's record (a field of it by name), the
  // period, the statement date and the seller's signatory; the principal's
  // fields of form 4 (or its signatory in form 5) come in Extra.
  struct TContext {
    std::function<std::string(const char*)> Issuer;
    TDateTime BeginDate, EndDate, StatementDate, AgentDate;
    std::string SellerSignatory;
    int SellerClientId = 0;  // the issuer's own firm among the clients (0: none)
    std::vector<std::pair<std::string, std::string>> Extra;
  };
  // Builds the statement from the template workbook: saved under FileName
  // (and not shown) when there is one, else shown. The seller's bank
  // details are those of the issuer's own firm, cleared when it has none.
  void Build(const std::string& TemplateFile, const TContext& Context, const std::string& FileName);

  TStatementForm Form;
  int StatementClientId = 0;
  TClientDataSet* cldsStat;
  TEXLReport* exlrptStatement;
  TOraQuery* qryGroup;
  TOraQuery* qryClient;
  TOraStoredProc* spGetClientBankInfo;
  TOraPackage* PARAM_PACK;

 private:
  void SetField(const std::string& Name, const std::string& Value);
};

// A record's group, currency and the principal's fields (named as the form
// names them).
TStatementRow StatementRowOf(TDataSet* Record, const char* JobField, const char* NameField, const char* MngField,
                             const char* DgvField);

// The statement of an agent module after its build: the module's issuer
// record, period, agent date and seller's signatory, the principal's fields
// in Extra. Saved beside the workbook being saved (in the principal's folder
// when saved per group), under the window's name when the save gave none,
// and shown when the window gave no name.
void BuildAgentStatement(TAgentStatement& Statement, const TBaseAgent_EXL_Rep& Module, TDateTime StatementDate,
                         const std::string& WindowName, std::vector<std::pair<std::string, std::string>> Extra);
