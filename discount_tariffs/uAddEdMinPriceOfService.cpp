/*
 * Sets the minimum price of one service in a tariff. AddMinPrice and ChangeMinPrice run the same
 * price dialog and then call an insert or an update routine. When adding, a click on the service
 * panel opens ChooseMinPriceService; when changing, the panel is disabled and the service stays
 * fixed. TariffID must be set before the dialog is shown, since the chooser binds it in its query.
 */
#include "uAddEdMinPriceOfService.h"

#include "DB.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDTarifWords.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

TFrmAddEdMinPriceOfSrv::TFrmAddEdMinPriceOfSrv(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FrmAddEdMinPriceOfSrv");
  edpService = Designed<TEditPanel>(this, "edpService", this);
  edpService->SetCaption("Услуга");
  edpService->CanDelete = false;
  edpService->OnClick = [this](TObject* Sender) { edpServiceClick(Sender); };
  edPrice = Designed<TEdit>(this, "edPrice", this);
  edPrice->MaxLength = 15;
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TFrmAddEdMinPriceOfSrv::edpServiceClick(TObject*) {
  ServiceID = ChooseMinPriceService(Session, Shema, TariffID, ServiceID);
  // The chooser gives 0 when nothing was picked, so there is no name to look up.
  if (ServiceID <= 0) return;
  TOraQuery q(nullptr);
  q.SetSession(Session);
  q.SetSQLText("SELECT NAME FROM " + (Shema.empty() ? std::string() : Shema + ".") + "V_SERVICE WHERE ID = :ID");
  q.ParamByName("ID")->SetValue(Variant(ServiceID));
  q.Open();
  // Service 12 named Wash is shown as "[12]Wash"; the text is for display, and the writers use
  // ServiceID.
  if (!q.IsEmpty()) edpService->Edit->SetText("[" + FloatToStr(ServiceID) + "]" + q.FieldByName("NAME")->AsString());
}

void TFrmAddEdMinPriceOfSrv::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  if (ServiceID <= 0) {
    ShowMessageKind(TranslateAplText(rdt::rstr_SelectService), mkNotification);
    CanClose = false;
    return;
  }
  // The number is dropped here: the call only finds out whether the text converts. Text that
  // raises keeps the dialog open, so the callers can convert the same text again after mrOk.
  try {
    TypedNumber(edPrice->Text());
  } catch (const Exception& e) {
    ShowMessageKind(e.Message(), mkError);
    CanClose = false;
  }
}

TfrmServiceForMinPrice::TfrmServiceForMinPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("frmServiceForMinPrice");
  // NOT EXISTS drops the services that already have a limit row in this tariff, so AddMinPrice is
  // not offered a pair that exists.
  OraQuery1->SetSQLText(
      "SELECT s.ID AS SERVICE_ID, s.NAME AS SERVICE_NAME FROM &shema.V_SERVICE s\n"
      "WHERE NOT EXISTS (SELECT 1 FROM &shema.V_REBATEDESK_SERVICE_LIMIT l WHERE l.ID_DTARIF = :PID_DTARIF\n"
      "                  AND l.ID_SERVICE = s.ID)\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("FIELD")->SetValue("SERVICE_ID");
  dsServices = Designed<TDataSource>(this, "dsServices");
  dsServices->SetDataSet(OraQuery1);
  grdServices = Designed<TDBGrid>(this, "grdServices", this);
  grdServices->SetDataSource(dsServices);
  edtFind = Designed<TEdit>(this, "edtFind", this);
  // Typing before the query is open does nothing. Text that is no number becomes 0, so a
  // half-typed ID raises no error.
  edtFind->OnChange = [this](TObject*) {
    if (OraQuery1->Active()) OraQuery1->Locate("SERVICE_ID", Variant(StrToFloatDef(Trim(edtFind->Text()), 0)));
  };
}

// Returns 0 both when no service is left to choose (the list is then not shown) and when the
// choice is cancelled; callers test for ServiceID <= 0.
double ChooseMinPriceService(TOraSession* Session, const std::string& Schema, double TariffID, double ServiceID) {
  TFormHolder<TfrmServiceForMinPrice> chooser(CreateComponent<TfrmServiceForMinPrice>(Application, Session, Schema));
  chooser->SetCaption(TranslateAplText(rdt::rstr_ServiceSelection));
  chooser->OraQuery1->ParamByName("PID_DTARIF")->SetValue(Variant(TariffID));
  chooser->OraQuery1->Open();
  if (chooser->OraQuery1->IsEmpty()) {
    ShowMessageKind(TranslateAplText(rdt::rstrThereAreNoDataOnServices), mkNotification);
    return 0;
  }
  chooser->OraQuery1->Locate("SERVICE_ID", Variant(ServiceID));
  if (chooser->ShowModal() != mrOk) return 0;
  return chooser->OraQuery1->FieldByName("SERVICE_ID")->AsFloat();
}

// ServiceID is purely an output: it is set after the insert has returned and keeps its value on
// cancel.
bool AddMinPrice(TOraSession* Session, const std::string& Schema, double& ServiceID, double TariffID) {
  TFormHolder<TFrmAddEdMinPriceOfSrv> dialog(CreateComponent<TFrmAddEdMinPriceOfSrv>(Application, Session, Schema));
  dialog->SetCaption(TranslateAplText(rdt::rstrAdditionOnMinPrice));
  dialog->TariffID = TariffID;
  if (dialog->ShowModal() != mrOk) return false;
  RebateDeskExec(Session, Schema, "INS_DTARIF_SRV_LIMIT",
                 {Variant(TariffID), Variant(dialog->ServiceID), Variant(TypedNumber(dialog->edPrice->Text()))});
  ServiceID = dialog->ServiceID;
  return true;
}

// Returns true only when a different price was written. With Price 150 and 150 still read from the
// field, the update is skipped and the result is false, just as on cancel.
bool ChangeMinPrice(TOraSession* Session, const std::string& Schema, double Price, double ServiceID, double TariffID) {
  TFormHolder<TFrmAddEdMinPriceOfSrv> dialog(CreateComponent<TFrmAddEdMinPriceOfSrv>(Application, Session, Schema));
  dialog->SetCaption(TranslateAplText(rdt::rstrChangeOnMinPrice));
  dialog->Mode = 1;
  dialog->TariffID = TariffID;
  dialog->ServiceID = ServiceID;
  dialog->OldPrice = Price;
  dialog->edPrice->SetText(FloatToStr(Price));
  // Only the ID is passed in, so the panel shows it without a name. The service identifies the
  // limit being updated and must not change, hence the disabled panel.
  dialog->edpService->Edit->SetText("[" + FloatToStr(ServiceID) + "]");
  dialog->edpService->SetEnabled(false);
  if (dialog->ShowModal() != mrOk) return false;
  const double price = TypedNumber(dialog->edPrice->Text());
  if (price == Price) return false;
  RebateDeskExec(Session, Schema, "UPD_DTARIF_SRV_LIMIT", {Variant(TariffID), Variant(ServiceID), Variant(price)});
  return true;
}
