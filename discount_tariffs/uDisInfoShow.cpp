/*
 * Shows a client's discounts as a master list, its servicings and the discount transactions of one
 * servicing. ShowDiscountInfo prepares the form: BySrv chooses which pair of procedures Upper()
 * and Lower() return, and the parameters are set before the upper one opens. From then on,
 * scrolling the upper list calls LoadDetail, which reopens the lower one for the new row.
 * ExpandTransaction fills the third level on request, and LoadDetail closes it again whenever the
 * servicings change.
 */
#include "uDisInfoShow.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

namespace {

TOraStoredProc* Cursor(TfmDisInfoShow* Form, const char* Name, const std::string& Routine) {
  auto* proc = Designed<TOraStoredProc>(Form, Name);
  proc->SetStoredProcName("OWNER.REBATEDESK_PACK." + Routine);
  return proc;
}

// The data source is returned through the reference without a dataset, because the upper and lower
// ones depend on BySrv and are connected only in ShowDiscountInfo.
TDBGrid* Grid(TfmDisInfoShow* Form, const char* Name, TDataSource*& Source, const char* SourceName, const char* Hint) {
  Source = Designed<TDataSource>(Form, SourceName);
  auto* grid = Designed<TDBGrid>(Form, Name, Form);
  grid->SetDataSource(Source);
  grid->ReadOnly = true;
  grid->SetHint(Hint);
  return grid;
}

// The sum walks the dataset's own cursor, so the current row is lost and the first row is current
// afterwards.
double Sum(TDataSet* Data, const char* Field) {
  double sum = 0;
  for (Data->First(); !Data->Eof(); Data->Next()) sum += Data->FieldByName(Field)->AsFloat();
  Data->First();
  return sum;
}

}  // namespace

TfmDisInfoShow::TfmDisInfoShow(TOraSession* ASession, const std::string& ASchema)
    : TBaseForm(nullptr, ASession, ASchema) {
  SetName("fmDisInfoShow");
  SetCaption("Информация по скидкам на услуги");
  lblClient = Designed<TLabel>(this, "lblClient", this);
  ExcludeFromTranslation(lblClient);
  spSrv = Cursor(this, "spSrv", "GET_INFO_SRV_CLN");
  spPOS = Cursor(this, "spPOS", "GET_INFO_POS_CLN");
  spTrnSrv = Cursor(this, "spTrnSrv", "GET_INFO_CLN_IN_SRV");
  spTrnPOS = Cursor(this, "spTrnPOS", "GET_INFO_CLN_IN_POS");
  spDTrn = Cursor(this, "spDTrn", "GET_INFO_DTRN");
  // Both possible upper procedures get the handler, since BySrv is not yet final in the
  // constructor. Loading holds the handler back while the first rows are being opened.
  for (TOraStoredProc* upper : {spSrv, spPOS})
    upper->AfterScroll = [this](TDataSet*) {
      if (!Loading) LoadDetail();
    };
  grdUpper = Grid(this, "grdUpper", dsUpper, "dsUpper", "Услуги");
  grdLower = Grid(this, "grdLower", dsLower, "dsLower", "Транзакции обслуживания");
  grdDTrn = Grid(this, "grdDTrn", dsDTrn, "dsDTrn", "Транзакции скидок");
  grdDTrn->SetVisible(false);
  dsDTrn->SetDataSet(spDTrn);
  grdDTrn->OnDrawColumnCell = [this](TObject*, const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
    if (!spDTrn->Active() || spDTrn->IsEmpty()) return;
    // Selection takes precedence over the sign colour, so the current row stays recognisable.
    grdDTrn->Canvas.Brush.Color =
        (State & gdSelected) ? clHighlight : DiscountRowColor(spDTrn->FieldByName("SGN")->Value());
    grdDTrn->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  };
  lblTotals = Designed<TLabel>(this, "lblTotals", this);
  btnExpand = Designed<TButton>(this, "btnExpand", this);
  btnExpand->SetCaption("+");
  btnExpand->OnClick = [this](TObject*) { ExpandTransaction(); };
  btnClose = Designed<TButton>(this, "btnClose", this);
  btnClose->SetCaption("Закрыть");
  btnClose->OnClick = [this](TObject*) { ModalResult = mrCancel; };
}

// Null is tested before the conversion to a number, and a row without a sign falls through to red
// along with unexpected values.
TColor TfmDisInfoShow::DiscountRowColor(const Variant& Sgn) {
  if (!Sgn.IsEmptyOrNull() && Sgn.AsDouble() == -1) return clInfoBk;
  if (!Sgn.IsEmptyOrNull() && Sgn.AsDouble() == 1) return clMoneyGreen;
  return clRed;
}

void TfmDisInfoShow::ComputeTotals() {
  TotalDiscount = Sum(Upper(), "AFTER_DISCONT");
  TotalAfter = Sum(Upper(), "AFTER_SUMPRICE");
  // The cost at the outlet is what was paid and the discount together.
  TotalBefore = TotalAfter + TotalDiscount;
  // The order is cost before discount, discount, cost after it: 900 paid with a discount of 100
  // reads as 1000, 100 and 900.
  lblTotals->SetCaption(FormatFloat("0.00", TotalBefore) + " / " + FormatFloat("0.00", TotalDiscount) + " / " +
                        FormatFloat("0.00", TotalAfter));
}

void TfmDisInfoShow::LoadDetail() {
  TOraStoredProc* upper = Upper();
  TOraStoredProc* lower = Lower();
  if (!upper->Active() || upper->IsEmpty()) return;
  // An outlet is identified by emitent and number together. The comma keeps the pairs apart: 1 and
  // 23 give "1,23", while 12 and 3 give "12,3".
  const std::string key = BySrv ? upper->FieldByName("ID_SERVICE")->AsString()
                                : upper->FieldByName("POS_EMITENT")->AsString() + "," +
                                      upper->FieldByName("ID_POS")->AsString();
  // An unchanged key is not enough to skip the load; the servicings must also still be open.
  // Repeated calls for the same row therefore cost no query.
  if (lower->Active() && key == FLowerKey) return;
  FLowerKey = key;
  lower->Close();
  if (BySrv) {
    lower->ParamByName("P_SRVID")->SetValue(upper->FieldByName("ID_SERVICE")->Value());
  } else {
    lower->ParamByName("P_EMITENTID")->SetValue(upper->FieldByName("POS_EMITENT")->Value());
    lower->ParamByName("P_POSID")->SetValue(upper->FieldByName("ID_POS")->Value());
  }
  lower->Open();
  // The open discount transactions belong to a servicing of the previous list, so they are closed
  // and hidden until ExpandTransaction is called again.
  spDTrn->Close();
  grdDTrn->SetVisible(false);
}

void TfmDisInfoShow::ExpandTransaction() {
  TOraStoredProc* lower = Lower();
  if (lower->Active() && !lower->IsEmpty()) {
    // The procedure is closed first because a new P_GUID takes effect only when it is opened
    // again.
    spDTrn->Close();
    spDTrn->ParamByName("P_GUID")->SetAsString(lower->FieldByName("TRN_GUID")->AsString());
    spDTrn->Open();
    grdDTrn->SetVisible(true);
  }
  // With no servicing to expand, the discount procedure may never have been opened, so the sums
  // are taken only from an active dataset and are 0 otherwise.
  TotalDPrice = spDTrn->Active() ? Sum(spDTrn, "DPRICE") : 0;
  TotalDSumPrice = spDTrn->Active() ? Sum(spDTrn, "DSUMPRICE") : 0;
}

void ShowDiscountInfo(TOraSession* Session, const std::string& Schema, bool BySrv, const std::string& Caption,
                      double ClientID, TDateTime End, TDateTime Begin, int Who) {
  TFormHolder<TfmDisInfoShow> form(CreateComponent<TfmDisInfoShow>(Session, Schema));
  form->lblClient->SetCaption(Caption + "   " +
                              Format(rrstr_fmt_Period.Text(), {FormatDateTime("dd.mm.yy hh:nn", Begin),
                                                               FormatDateTime("dd.mm.yy hh:nn", End)}));
  // Only an end earlier than the beginning is refused; equal times pass. The check comes before
  // any procedure is opened.
  if (End < Begin)
    throw Exception(Format(TranslateAplText(rdt::rstr_WrongPeriod), {DateTimeToStr(Begin), DateTimeToStr(End)}));
  // BySrv must be set before the first use of Upper() or Lower() below, or the wrong pair would be
  // connected and opened.
  form->BySrv = BySrv;
  for (TOraStoredProc* proc : {form->spSrv, form->spPOS, form->spTrnSrv, form->spTrnPOS})
    proc->ParamByName("P_WHO")->SetAsInteger(Who);
  if (!BySrv) {
    form->SetCaption(TranslateAplText(rdt::rstr_InformAboutDiscountOnTO));
    form->grdUpper->SetHint(TranslateAplText(rdt::rstr_fullPOS));
  }
  form->dsUpper->SetDataSet(form->Upper());
  form->dsLower->SetDataSet(form->Lower());
  // Only the chosen pair needs the client and the period, as the other pair is not opened in this
  // window.
  for (TOraStoredProc* proc : {form->Upper(), form->Lower()}) {
    proc->ParamByName("P_CLIENTID")->SetAsFloat(ClientID);
    proc->ParamByName("P_START")->SetAsDateTime(Begin);
    proc->ParamByName("P_FINISH")->SetAsDateTime(End);
  }
  // Opening a dataset places it on its first row and fires AfterScroll, so Loading keeps
  // LoadDetail from running before the result is checked for being empty.
  form->Loading = true;
  form->Upper()->Open();
  form->Loading = false;
  if (form->Upper()->IsEmpty()) {
    ShowMessageKind(TranslateAplText(rdt::rstr_NoDataAboutClient) + ":\n" + form->lblClient->Caption(),
                    mkNotification);
    return;
  }
  form->ComputeTotalsForShow();
  // This makes sure that the first row's servicings are present when the window appears; if they
  // are already loaded, the key check returns at once.
  form->LoadDetail();
  form->ShowModal();
}
