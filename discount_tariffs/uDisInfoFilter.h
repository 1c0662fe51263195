// TfmDisInfoFilter: the period and the view ("Услуге" or "Точке
// обслуживания") of a client's discount information; OK shows it.
#pragma once

#include <string>

#include "ExtCtrls.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TfmDisInfoFilter : public TDlgBaseForm {
  ZK_CLASS(TfmDisInfoFilter, TDlgBaseForm)

 public:
  TfmDisInfoFilter(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TLabel* lblClient;
  TScrollDateTime* sdtPeriod;
  TRadioGroup* rgShowBy;  // "Услуге", "Точке обслуживания"

  int Who = 1;
  double ClientID = 0;

  void FormShow(TObject* Sender) override;
};

// The filter dialog for the client; on OK the display window.
void ShowClientDiscounts(TOraSession* Session, const std::string& Schema, int Who, double ClientID,
                         const std::string& Caption);
