/*
 * Shows which services of one outlet have their VAT cancelled, lets the operator change the marks
 * and sends the changed ones to a stored procedure. The caller sets the outlet's ids and the two
 * ownership flags, then calls OpenList and ShowModal. Marks change in RCHECK while OLD_RCHECK
 * keeps the loaded state, and on OK SaveChanges compares the two. It opens a transaction when none
 * is running and rolls back on failure, but the commit is left to the caller. A second form shows
 * the periods recorded for the selected service.
 */
#include "ufmPosSrvVat.h"

#include <vector>

#include "ComCtrls.h"
#include "LangPack.h"
#include "Ora.h"
#include "OraStoredProc.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uOraFunctions.h"

namespace {

// Creates a field by hand, so that its label and visibility are settled before the query is
// opened. A null Label leaves the field's own label, as for the hidden ids; dates and numbers pass
// Size 0.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size, const char* Label, bool Visible) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

const TColor clMoneyGreenPanel = static_cast<TColor>(0xC0DCC0);
// TColor keeps blue in the high byte, so 0x800000 is a dark blue and not a dark red.
const TColor clNavyText = static_cast<TColor>(0x800000);

TPanel* InfoPanel(TComponent* Owner, const char* Name, TWinControl* Parent) {
  auto* panel = Designed<TPanel>(Owner, Name, Parent);
  panel->Color = clMoneyGreenPanel;
  panel->Font.Color = clNavyText;
  panel->Font.Style = fsBold;
  return panel;
}

}  // namespace

// With a handler assigned, the text goes to it as a list of marks; without one the grid treats it
// in its usual way.
void TPosSrvVatGrid::SetOperatorValue(const std::string& value) {
  if (OnOperatorMarks)
    OnOperatorMarks(value);
  else
    TDBGrid::SetOperatorValue(value);
}

// --- History of one service -----------------------------------------------------------------------

TfrmHistoryPosVAT::TfrmHistoryPosVAT(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TBaseForm(AOwner, ASession, ASchema) {
  // Unlike the dialog's list, this query has no condition on DATE_END, so closed periods appear
  // beside the open one.
  OraQuery1->SetSQLText(
      "SELECT * FROM &shema.V_POS_SRV_VAT\n"
      "WHERE EMITENT_ID = :P_EMITENT_ID AND FILIAL_ID = :P_FILIAL_ID AND POS_ID = :P_POS_ID AND SRV_ID = :P_SRV_ID\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("FIELD")->SetValue("DATE_BEGIN");
  AddField(OraQuery1, "DATE_BEGIN", ftDateTime, 0, "Дата начала", true);
  AddField(OraQuery1, "DATE_END", ftDateTime, 0, "Дата окончания", true);
  for (const char* hidden : {"EMITENT_ID", "FILIAL_ID", "POS_ID", "SRV_ID"})
    AddField(OraQuery1, hidden, ftFloat, 0, nullptr, false);
  AddField(OraQuery1, "RCHECK", ftString, 1, nullptr, false);
  DataSource1 = Designed<TDataSource>(this, "DataSource1");
  DataSource1->SetDataSet(OraQuery1);
  DBGrid1 = Designed<TDBGrid>(this, "DBGrid1", this);
  DBGrid1->SetDataSource(DataSource1);
  DBGrid1->SetHint("История отмены НДС по услуге");
  DBGrid1->Options.Exclude(dgEditing);
  fSetSession(this, Session);
  fSetShema(this, Shema);
}

// --- The dialog ------------------------------------------------------------------------------------

TfmPosSrvVat::TfmPosSrvVat(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmPosSrvVat");
  SetCaption("Отмененный НДС на ТО");
  TopPanel = InfoPanel(this, "TopPanel", this);
  Panel2 = InfoPanel(this, "Panel2", this);
  Panel2->SetCaption("Для ТО чужого эмитента изменение НДС запрещено");

  // The services whose VAT is cancelled now, then every other active service.
  OraQuery1->SetSQLText(
      "SELECT u.RCHECK, u.RCHECK AS OLD_RCHECK, u.EMITENT_ID, u.FILIAL_ID, u.POS_ID, u.SRV_ID, u.SRV_NAME\n"
      "FROM (SELECT v.RCHECK, v.EMITENT_ID, v.FILIAL_ID, v.POS_ID, v.SRV_ID, v.SRV_NAME\n"
      "      FROM &shema.V_POS_SRV_VAT v\n"
      "      WHERE v.EMITENT_ID = :pEMITENTID AND v.FILIAL_ID = :pFilialID AND v.POS_ID = :pPosID\n"
      "        AND v.DATE_END IS NULL\n"
      "      UNION\n"
      "      SELECT '-', -1, -1, -1, s.ID, s.NAME\n"
      "      FROM &shema.V_SERVICE s\n"
      "      WHERE s.RACTIVE = 1\n"
      "        AND s.ID NOT IN (SELECT c.SRV_ID FROM &shema.V_POS_SRV_VAT c\n"
      "                         WHERE c.EMITENT_ID = :pEMITENTID AND c.FILIAL_ID = :pFilialID\n"
      "                           AND c.POS_ID = :pPosID AND c.DATE_END IS NULL)) u\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("SRV_ID");
  // The update statement does nothing on purpose: posting a changed mark alters the row in the
  // list but not the database, which is written through ospInsInToLinkTab on OK.
  OraQuery1->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  AddField(OraQuery1, "RCHECK", ftString, 1, "НДС отменен", true);
  AddField(OraQuery1, "OLD_RCHECK", ftString, 1, "НДС отменен", false);
  TField* caption = AddField(OraQuery1, "Caption", ftString, 50, "[№ Услуги] Название", true);
  // Not a column of the query: OnCalcFields composes it from SRV_ID and SRV_NAME, which stay
  // hidden. Service 15 is shown as "[15] " followed by its name.
  caption->SetFieldKind(fkCalculated);
  AddField(OraQuery1, "SRV_ID", ftFloat, 0, "№ Услуги", false);
  AddField(OraQuery1, "SRV_NAME", ftString, 40, "Название", false);
  for (const char* hidden : {"EMITENT_ID", "FILIAL_ID", "POS_ID"}) AddField(OraQuery1, hidden, ftFloat, 0, nullptr, false);
  OraQuery1->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("Caption")
        ->SetAsString("[" + IntToStr(D->FieldByName("SRV_ID")->AsInteger()) + "] " + D->FieldByName("SRV_NAME")->AsString());
  };
  DataSource1 = Designed<TDataSource>(this, "DataSource1");
  DataSource1->SetDataSet(OraQuery1);
  DBGrid1 = Designed<TPosSrvVatGrid>(this, "DBGrid1", this);
  DBGrid1->SetDataSource(DataSource1);
  DBGrid1->SetHint("Отмененный НДС на ТО");
  // Accepts a comma-separated list: "+5,-7,9" marks service 5, unmarks 7 and reverses 9. Empty
  // entries are passed over. An entry that is no number or not in the list stops the work with an
  // exception, while the marks set before it stay in the list.
  DBGrid1->OnOperatorMarks = [this](const std::string& Value) {
    if (!Own()) throw Exception(TranslateAplText(OwnEmitent ? rstrRA_CancelVatForfilial : rstrRA_CancelVatForEmitent));
    for (std::string item : SplitString(Value, ",")) {
      item = Trim(item);
      if (item.empty()) continue;
      const char sign = item[0];
      const std::string id = (sign == '+' || sign == '-') ? item.substr(1) : item;
      int service = 0;
      if (!TryStrToInt(Trim(id), service)) throw Exception("Услуга \"" + item + "\" не найдена в списке");
      bool on = sign == '+';
      if (sign != '+' && sign != '-') {
        // Without a sign the new state depends on the current one, so the row has to be found
        // before Mark is called.
        if (!OraQuery1->Locate("SRV_ID", Variant(service), {})) throw Exception("Услуга \"" + item + "\" не найдена в списке");
        on = OraQuery1->FieldByName("RCHECK")->AsString() != "+";
      }
      if (!Mark(service, on)) throw Exception("Услуга \"" + item + "\" не найдена в списке");
    }
  };
  // Do is copied into the click handler, because the parameter is gone by the time the button is
  // pressed. B is a reference, so the form's own pointer is filled.
  auto tool = [this](TToolButton*& B, const char* Name, const char* Hint, std::function<void()> Do) {
    B = Designed<TToolButton>(this, Name, this);
    B->SetHint(Hint);
    B->ShowHint = true;
    B->OnClick = [Do](TObject*) { Do(); };
  };
  tool(tbtnCheckAll, "tbtnCheckAll", "Выделить все", [this] { CheckAll(DBGrid1); });
  tool(tbtnUnCheckAll, "tbtnUnCheckAll", "Снять выделение", [this] { UnCheckAll(DBGrid1); });
  tool(tbtnInvertCheck, "tbtnInvertCheck", "Обратить выделение", [this] { InvertCheck(DBGrid1); });
  tool(tbtnHistory, "actHistory", "История изменений", [this] { actHistoryExecute(this); });
  tbtnHistory->SetCaption("История отмены НДС");

  ospInsInToLinkTab = Designed<TOraStoredProc>(this, "ospInsInToLinkTab");
  ospInsInToLinkTab->SetStoredProcName("OWNER.POS_BALANCE_PACK.CHANGE_POS_SRV_VAT");
  fSetSession(this, Session);
  fSetShema(this, Shema);
}

void TfmPosSrvVat::OpenList() {
  // Reopening drops unsaved marks, since RCHECK and OLD_RCHECK are then read afresh from the same
  // column. The three ids must be set before the call.
  OraQuery1->Close();
  OraQuery1->ParamByName("pEMITENTID")->SetAsInteger(EmitentID);
  OraQuery1->ParamByName("pFilialID")->SetAsInteger(FilialID);
  OraQuery1->ParamByName("pPosID")->SetAsInteger(PosID);
  OraQuery1->Open();
  // The marks are the operator's, kept in the list until OK.
  OraQuery1->FieldByName("RCHECK")->ReadOnly = false;
}

// Returns false for an outlet that is not an own one or a service missing from the list, and true
// also when the mark already stands as wanted.
bool TfmPosSrvVat::Mark(int ServiceID, bool On) {
  if (!Own() || !OraQuery1->Locate("SRV_ID", Variant(ServiceID), {})) return false;
  // SetRCheck is given no target state, so it is called only when the current mark differs from
  // On.
  if ((OraQuery1->FieldByName("RCHECK")->AsString() == "+") != On) SetRCheck(OraQuery1);
  return true;
}

void TfmPosSrvVat::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  const bool own = Own();
  for (TToolButton* b : {tbtnCheckAll, tbtnUnCheckAll, tbtnInvertCheck}) b->SetVisible(own);
  // Both columns carry the same title, and one of them is visible at a time: the editable RCHECK
  // for an own outlet, OLD_RCHECK for another's. A query that was not opened is left alone.
  if (OraQuery1->Active()) {
    OraQuery1->FieldByName("RCHECK")->Visible = own;
    OraQuery1->FieldByName("OLD_RCHECK")->Visible = !own;
  }
  Panel2->SetVisible(!own);
  // The foreign issuer is tested first, so its message wins when the branch is foreign as well.
  if (!OwnEmitent)
    Panel2->SetCaption(TranslateAplText(rstrRA_CancelVatForEmitent));
  else if (!OwnFilial)
    Panel2->SetCaption(TranslateAplText(rstrRA_CancelVatForfilial));
}

void TfmPosSrvVat::DoShow() {
  TDlgBaseForm::DoShow();
  // After the translation of the form, so that it never replaces the caption.
  TopPanel->SetCaption(PosCaption);
}

void TfmPosSrvVat::SaveChanges() {
  // Only the services of an own outlet can be switched, whatever the list holds.
  if (!Own()) return;
  // Keeps the grid from following the loop through the rows. The destructor switches the controls
  // back on when a call throws, too.
  OraQuery1->DisableControls();
  struct TEnable {
    TOraQuery* Q;
    ~TEnable() { Q->EnableControls(); }
  } enable{OraQuery1};
  // The switches of one OK are one transaction, which the window commits:
  // a refused switch undoes the ones before it.
  if (!Session->InTransaction()) Session->StartTransaction();
  try {
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
      // The procedure receives the ids but not the new mark, so services whose mark did not change
      // must not be sent. A mark switched on and off again counts as unchanged.
      if (OraQuery1->FieldByName("RCHECK")->AsString() == OraQuery1->FieldByName("OLD_RCHECK")->AsString()) continue;
      // The outlet's ids come from the form, because rows of services without a cancelled VAT hold
      // -1 in these columns.
      ospInsInToLinkTab->ParamByName("P_EMITENT_ID")->SetAsFloat(EmitentID);
      ospInsInToLinkTab->ParamByName("P_FILIAL_ID")->SetAsFloat(FilialID);
      ospInsInToLinkTab->ParamByName("P_POS_ID")->SetAsFloat(PosID);
      ospInsInToLinkTab->ParamByName("P_SRV_ID")->SetAsFloat(OraQuery1->FieldByName("SRV_ID")->AsInteger());
      ospInsInToLinkTab->ExecProc();
    }
  } catch (...) {
    // This also undoes work done earlier in a transaction that was already open. The marks in the
    // list stay, so another OK sends all the differences again.
    Session->Rollback();
    throw;
  }
}

void TfmPosSrvVat::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // Only OK saves; when the dialog is cancelled, the marks are dropped with the list. An exception
  // from SaveChanges passes through to the caller of this method.
  if (!CanClose || ModalResult != mrOk) return;
  SaveChanges();
}

// Opens the history of the service in the current row and returns the form after it was closed, or
// nullptr when there was nothing to show. The dialog owns the form, so the caller must not free
// it.
TfrmHistoryPosVAT* TfmPosSrvVat::actHistoryExecute(TObject*) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return nullptr;
  auto* form = CreateComponent<TfrmHistoryPosVAT>(this, Session, Shema);
  form->SetCaption(Format(TranslateAplText(rstrRA_fmtHistoryOfCancelVAT), {OraQuery1->FieldByName("SRV_NAME")->AsString()}));
  TOraQuery* q = form->OraQuery1;
  // The parameters hold the real outlet even when the current row has -1 ids.
  q->ParamByName("P_EMITENT_ID")->SetAsInteger(OraQuery1->ParamByName("pEMITENTID")->AsInteger());
  q->ParamByName("P_FILIAL_ID")->SetAsInteger(OraQuery1->ParamByName("pFilialID")->AsInteger());
  q->ParamByName("P_POS_ID")->SetAsInteger(OraQuery1->ParamByName("pPosID")->AsInteger());
  q->ParamByName("P_SRV_ID")->SetAsInteger(OraQuery1->FieldByName("SRV_ID")->AsInteger());
  q->Open();
  // A service without any recorded period gets a message instead of an empty window.
  if (q->IsEmpty()) {
    q->Close();
    ShowMessageKind(TranslateAplText(rstrRA_NoData), mkNotification);
    return nullptr;
  }
  form->ShowModal();
  return form;
}
