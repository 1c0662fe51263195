/*
 * Asks for a period and a view before a client's discounts are shown. ShowClientDiscounts creates
 * the dialog, gives it the client, runs it modally and, on OK, passes the choices to
 * ShowDiscountInfo. The dialog itself runs no query.
 */
#include "uDisInfoFilter.h"

#include "SysUtils.h"
#include "uComFuncOfServices.h"
#include "uComFunctions.h"
#include "uDisInfoShow.h"
#include "uRebateDeskCalls.h"

TfmDisInfoFilter::TfmDisInfoFilter(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmDisInfoFilter");
  SetCaption("Получить информацию по скидкам");
  lblClient = Designed<TLabel>(this, "lblClient", this);
  ExcludeFromTranslation(lblClient);
  sdtPeriod = Designed<TScrollDateTime>(this, "sdtPeriod", this);
  sdtPeriod->SetFormat("dd.MM.yyyy HH:mm:ss");
  rgShowBy = Designed<TRadioGroup>(this, "rgShowBy", this);
  rgShowBy->SetCaption("  Отображать по  ");
  for (const char* item : {"Услуге", "Точке обслуживания"}) rgShowBy->Items().Add(item);
  rgShowBy->SetItemIndex(0);
}

// The default period is set at each showing, so a period put into sdtPeriod before ShowModal would
// be overwritten.
void TfmDisInfoFilter::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  TDateTime begin, end;
  GetDefaultPeriod(begin, end);
  sdtPeriod->SetPeriod(begin, end);
}

void ShowClientDiscounts(TOraSession* Session, const std::string& Schema, int Who, double ClientID,
                         const std::string& Caption) {
  TFormHolder<TfmDisInfoFilter> dialog(CreateComponent<TfmDisInfoFilter>(nullptr, Session, Schema));
  dialog->Who = Who;
  dialog->ClientID = ClientID;
  dialog->lblClient->SetCaption(Caption);
  if (dialog->ShowModal() != mrOk) return;
  // ShowDiscountInfo takes the end of the period before the beginning; both are TDateTime, so
  // swapped arguments would still compile. Item 0 of rgShowBy means by service.
  ShowDiscountInfo(Session, Schema, dialog->rgShowBy->ItemIndex() == 0, Caption, ClientID,
                   dialog->sdtPeriod->EndDate(), dialog->sdtPeriod->BeginDate(), Who);
}
