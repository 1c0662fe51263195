// The questionnaire reports on one chosen question: report 10 (TEXLForm,
// the distribution of the answers, with a chart on request), report 17
// (TEXLAnswer, every respondent's answer) and report 20
// (TEXLClnMailOrNotTRN, clients without transactions and clients whose
// answer matches a filter).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "EXLBaseStatInfoReport.h"

class TEXLQuestionDM : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLQuestionDM, TEXLBaseStatInfoReportDM)
 public:
  using TEXLBaseStatInfoReportDM::TEXLBaseStatInfoReportDM;
  TOraStoredProc* GetspProc() override { return FProc; }
  double FormID = 0, QuestionID = 0;
  std::string QuestionText;

 protected:
  void MakeProc(const char* Routine);
  TOraStoredProc* FProc = nullptr;
};

// Report 10. The chart: the spreadsheet's version text decides the notation
// of the second and third ranges; the template's macro draws it.
class TEXLForm : public TEXLQuestionDM {
  ZK_CLASS(TEXLForm, TEXLQuestionDM)
 public:
  TEXLForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
           int Y = 0, int Z = 0);
  void AfterCreate() override;
  bool ShowChart = true;
  std::string LastDataRow;
  int ChartTop = 0;
  // The three ranges of the chart macro for a spreadsheet version text.
  static std::array<std::string, 3> ChartRanges(const std::string& Version, const std::string& LastDataRow);

 protected:
  void AddResFields() override;
  void Prepare() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Report 17.
class TEXLAnswer : public TEXLQuestionDM {
  ZK_CLASS(TEXLAnswer, TEXLQuestionDM)
 public:
  TEXLAnswer(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
             int Y = 0, int Z = 0);
  void AfterCreate() override;
  int SortOrder = 0;  // 0 respondent's number, 1 respondent, 2 answer

 protected:
  void AddResFields() override;
  void Prepare() override;
};

// Report 20.
class TEXLClnMailOrNotTRN : public TEXLQuestionDM {
  ZK_CLASS(TEXLClnMailOrNotTRN, TEXLQuestionDM)
 public:
  TEXLClnMailOrNotTRN(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  std::string AnswerFilter;
  // Whether a row is listed: an answer without a filter, the filter's exact
  // answer, or a client without transactions.
  static bool Keep(const std::string& Answer, const std::string& Filter, const std::string& NotTrn);

 protected:
  void AddResFields() override;
  void Prepare() override;
};
