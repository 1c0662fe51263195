/*
 * Lets the user pick a question from a grid filled by a stored procedure. SelectQuestion drives
 * the dialog from creation to release and hands back the picked row, while the grid can also be
 * positioned by a text value instead of the mouse.
 */
#include "uFormQuestion.h"

#include "SysUtils.h"
#include "uOraFunctions.h"

void TQuestionGrid::SetOperatorValue(const std::string& value) {
  TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
  // RefuseValue must not return here: the lines below use data without another check.
  if (!data || !data->Active()) RefuseValue(value);
  const std::vector<std::string> parts = SplitString(value, ",");
  bool found = false;
  // "12,3" looks for question 12 of questionnaire 3, and "12" alone for question 12 in any
  // questionnaire. Three or more parts leave found false and are refused.
  if (parts.size() == 2)
    found = data->Locate("ID_QUESTION;ID_FORM",
                         VarArrayOf({StrToFloat(Trim(parts[0])), StrToFloat(Trim(parts[1]))}));
  else if (parts.size() == 1)
    found = data->Locate("ID_QUESTION", Variant(StrToFloat(Trim(parts[0]))));
  if (!found) RefuseValue(value);
}

TfrmFormQuestion::TfrmFormQuestion(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("frmFormQuestion");
  SetCaption("Выбор вопроса");
  ospFormQuestion = new TOraStoredProc(this);
  ospFormQuestion->SetName("ospFormQuestion");
  ospFormQuestion->SetStoredProcName("OWNER.STAT_PACK.GET_FORM_QUESTION");
  auto field = [this](const char* Name, TFieldType Type, int Size, bool Visible) {
    TField* f = CreateFieldOfType(ospFormQuestion, Type, Size);
    f->SetFieldName(Name);
    f->Visible = Visible;
    f->SetDataSet(ospFormQuestion);
    return f;
  };
  // The three source columns are hidden but must exist, since the calculated caption is put
  // together from them: question 12 of questionnaire 3 shows as "[12, 3]" and the text.
  field("ID_QUESTION", ftFloat, 0, false)->Required = true;
  field("ID_FORM", ftFloat, 0, false)->Required = true;
  field("QUESTION", ftString, 200, false)->Required = true;
  TField* caption = field("caption", ftString, 255, true);
  caption->SetFieldKind(fkCalculated);
  caption->SetDisplayLabel("[Номер вопроса, Номер анкеты] Текст вопроса");
  ospFormQuestion->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("caption")->SetAsString(CaptionOf(D->FieldByName("ID_QUESTION")->AsFloat(),
                                                     D->FieldByName("ID_FORM")->AsFloat(),
                                                     D->FieldByName("QUESTION")->AsString()));
  };
  dsFormQuestion = new TDataSource(this);
  dsFormQuestion->SetName("dsFormQuestion");
  dsFormQuestion->SetDataSet(ospFormQuestion);
  grdQuestion = new TQuestionGrid(this);
  grdQuestion->SetName("grdQuestion");
  grdQuestion->SetParent(this);
  grdQuestion->SetDataSource(dsFormQuestion);
  grdQuestion->OnDblClick = [this](TObject*) { ModalResult = mrOk; };
}

std::string TfrmFormQuestion::CaptionOf(double QuestionID, double FormID, const std::string& Question) {
  return "[" + FloatToStr(QuestionID) + ", " + FloatToStr(FormID) + "] " + Question;
}

bool SelectQuestion(TComponent* Owner, TOraSession* Session, const std::string& Schema, const std::string& Caption,
                    TQuestionChoice& Choice, std::string& Text) {
  auto* dialog = CreateComponent<TfrmFormQuestion>(Owner, Session, Schema);
  // The destructor runs on each return and on an exception too, so no path leaves the cursor open
  // or the dialog alive.
  struct TFree {
    TfrmFormQuestion* Form;
    ~TFree() {
      Form->ospFormQuestion->Close();
      Form->Free();
    }
  } holder{dialog};
  dialog->SetCaption(Caption);
  fSetSession(dialog, Session);
  fSetShemaComponent(dialog->ospFormQuestion, Schema);
  dialog->ospFormQuestion->Open();
  // Puts the cursor on the earlier choice by question number alone. The result is ignored, so a
  // choice still at 0 does not keep the dialog from opening.
  dialog->ospFormQuestion->Locate("ID_QUESTION", Variant(Choice.QuestionID));
  // OK on an empty list counts as a cancel. In both cases Choice and Text keep their former
  // values.
  if (dialog->ShowModal() != mrOk || dialog->ospFormQuestion->IsEmpty()) return false;
  TOraStoredProc* q = dialog->ospFormQuestion;
  // The values are copied out before holder closes the cursor at the end of the function.
  Choice.FormID = q->FieldByName("ID_FORM")->AsFloat();
  Choice.QuestionID = q->FieldByName("ID_QUESTION")->AsFloat();
  Choice.QuestionText = q->FieldByName("QUESTION")->AsString();
  Text = q->FieldByName("caption")->AsString();
  return true;
}
