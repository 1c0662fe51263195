/*
 * Searches a data set while the operator types. Each change of the edit box to a non-empty text
 * runs Search, which checks the field name and the data set before it locates a record. The data
 * set is not owned: a free notification clears the pointer when it is destroyed.
 */
#include "QSearch.h"

#include "LangPack.h"
#include "SysUtils.h"

TFrmQSearch::TFrmQSearch(TComponent* owner) : TFrame(owner) {
  edtSearch = new TEdit(this);
  edtSearch->SetParent(this);
  edtSearch->OnChange = [this](TObject*) {
    // Emptying the box starts no search, so the data set stays on its record.
    if (!edtSearch->Text().empty()) Search(edtSearch->Text());
  };
}

void TFrmQSearch::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  if (FDataSet) RemoveFreeNotification(FDataSet);
  FDataSet = dataSet;
  if (FDataSet) FreeNotification(FDataSet);
}

void TFrmQSearch::Notification(TComponent* component, TOperation operation) {
  TFrame::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}

bool TFrmQSearch::Search(const std::string& text) {
  const std::string caption = SourceText(136, TranslateAplText(rstrSearch));
  if (FieldName.empty()) {
    MessageBox(GetActiveWindow(), SourceText(138, TranslateAplText(rstr_msg_SearchFieldIsNotSelected)), caption,
               MB_OK | MB_ICONWARNING);
    return false;
  }
  // The order matters: the pointer is tested before Active, and IsEmpty is asked of an open data
  // set only.
  if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty()) {
    const std::string format = SourceText(137, TranslateAplText(rstr_fmtmsg_ImpossibleDatasForFinding));
    MessageBox(GetActiveWindow(), Format(format, {FieldName}), caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  return FDataSet->Locate(FieldName, Variant(text), {loCaseInsensitive, loPartialKey});
}
