// TfrmFormQuestion: the question dialog "Выбор вопроса": the questions of
// the clients' questionnaires, one grid over STAT_PACK.GET_FORM_QUESTION;
// a double click in the grid closes it with OK.
#pragma once

#include <string>

#include "DBGrids.h"
#include "Ora.h"
#include "uDlgBaseForm.h"

// A question picked in the dialog; made when both numbers are not 0.
struct TQuestionChoice {
  double FormID = 0;
  double QuestionID = 0;
  std::string QuestionText;
  bool Chosen() const { return FormID != 0 && QuestionID != 0; }
  void Reset() { *this = TQuestionChoice{}; }
};

// The grid of the dialog. The operator's value (the dialog driver) is
// "question" or "question,questionnaire": the row of those numbers.
class TQuestionGrid : public TDBGrid {
  ZK_CLASS(TQuestionGrid, TDBGrid)
 public:
  using TDBGrid::TDBGrid;
  void SetOperatorValue(const std::string& value) override;
};

class TfrmFormQuestion : public TDlgBaseForm {
  ZK_CLASS(TfrmFormQuestion, TDlgBaseForm)
 public:
  TfrmFormQuestion(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TOraStoredProc* ospFormQuestion;
  TDataSource* dsFormQuestion;
  TQuestionGrid* grdQuestion;

  // "[question, questionnaire] text", the numbers in their default text form.
  static std::string CaptionOf(double QuestionID, double FormID, const std::string& Question);
};

// Opens the dialog with Caption, on the question of Choice; on OK stores
// the chosen question into Choice and its caption into Text. The cursor is
// closed and the dialog freed in every case.
bool SelectQuestion(TComponent* Owner, TOraSession* Session, const std::string& Schema, const std::string& Caption,
                    TQuestionChoice& Choice, std::string& Text);
