// TGroupTO: the name-and-description dialog of groups: a name of at most 40
// characters, a description, and the OK button "Применить", which keeps the
// dialog open while the name is empty.
#pragma once

#include "Buttons.h"
#include "StdCtrls.h"
#include "uComBaseForm.h"

class TGroupTO : public TComBaseForm {
  ZK_CLASS(TGroupTO, TComBaseForm)

 public:
  explicit TGroupTO(TComponent* AOwner);

  TLabel* edNameLabel;
  TEdit* edName;
  TLabel* Label1;
  TMemo* Memo1;
  TBitBtn* BitBtn1;  // OK
  TBitBtn* BitBtn2;  // Cancel

  virtual void BitBtn1Click(TObject* Sender);
};
