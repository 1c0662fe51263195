/*
 * Shows the reasons in a grid and hands the marked ones back through the caller's list. The
 * constructor sets up the query and its fields, of which two are visible: the mark and a
 * calculated caption of number and translated text. SelectAccountChangeReasons drives the form: it
 * opens the query, runs the dialog on a copy of the list and writes the result back on OK.
 * OPERATION identifies a reason throughout, in the key field, the search and the items.
 */
#include "uAccountChangeReason.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uItemID.h"

namespace {

// The properties are set before the field joins the data set. A null label leaves the default one
// in place.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size, const char* Label, bool Visible) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

}  // namespace

TfmAccountChangeReason::TfmAccountChangeReason(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               bool AMultiSelect)
    : TSelectBaseFrm(AOwner, ASession, ASchema, AMultiSelect) {
  SetName("fmAccountChangeReason");
  SetCaption("Выбор");
  grdMain = new TDBGrid(this);
  grdMain->SetName("grdMain");
  grdMain->SetParent(this);
  grdMain->SetHint("Причина изменения счета");
  grdMain->SetDataSource(DataSource1);
  OraQuery1->SetSQLText("SELECT '-' AS RCHECK, v.* FROM &shema.v_doc_account_change_reason v\n&ORDER &FIELD");
  // The two macros complete the statement as ORDER BY OPERATION, so the reasons appear by number.
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("OPERATION");
  AddField(OraQuery1, "RCHECK", ftString, 1, "Выбрать", true);
  // Wide enough for the number in brackets plus the translated text. The hidden fields below
  // supply its parts and the data of the items.
  TField* caption = AddField(OraQuery1, "clc_caption", ftString, 512, "[Номер] Название", true);
  caption->SetFieldKind(fkCalculated);
  AddField(OraQuery1, "OPERATION", ftFloat, 0, "Номер", false)->Required = true;
  AddField(OraQuery1, "DISCRIPTION_REASON", ftString, 40, nullptr, false)->Required = true;
  AddField(OraQuery1, "ROWID_QUERY", ftString, 18, nullptr, false);
  AddField(OraQuery1, "ID_REASON", ftFloat, 0, "Номер причины", false)->Required = true;
  TField* translated = AddField(OraQuery1, "clcDESCRIPTION_REASON_TRANSL", ftString, 100, "Название", false);
  translated->SetFieldKind(fkCalculated);
  OraQuery1->OnCalcFields = [this](TDataSet* D) { OraQuery1CalcFields(D); };
}

void TfmAccountChangeReason::FormCreate(TObject* Sender) {
  TSelectBaseFrm::FormCreate(Sender);
  KeyFieldName = "OPERATION";
}

std::unique_ptr<TDBItem> TfmAccountChangeReason::GetDBItem() {
  // Takes the stored text and not the translation, so the item does not depend on the interface
  // language.
  return TDBItem::CreateByID(OraQuery1->FieldByName("DISCRIPTION_REASON")->AsString(),
                             OraQuery1->FieldByName("OPERATION")->AsInteger());
}

void TfmAccountChangeReason::GetKeyFields(TStrings& Strings) {
  Strings.Clear();
  Strings.Add("OPERATION");
  Strings.Add("NAME");
}

void TfmAccountChangeReason::OraQuery1CalcFields(TDataSet* DataSet) {
  // Translated once and used for both calculated fields: number 5 with the text T gives the
  // caption "[5] T".
  const std::string text = TranslateAplText(DataSet->FieldByName("DISCRIPTION_REASON")->AsString());
  DataSet->FieldByName("clcDESCRIPTION_REASON_TRANSL")->SetAsString(text);
  DataSet->FieldByName("clc_caption")->SetAsString("[" + DataSet->FieldByName("OPERATION")->AsString() + "] " + text);
}

void SelectAccountChangeReasons(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  auto* form = CreateComponent<TfmAccountChangeReason>(Application, Session, Schema, false);
  struct TFree {
    TfmAccountChangeReason* Form;
    // Closes the query and frees the form on every way out after this point: OK, Cancel or an
    // exception.
    ~TFree() {
      Form->OraQuery1->Close();
      Form->Free();
    }
  } holder{form};
  form->EmptyCheck = true;
  form->OraQuery1->Open();
  // Each successful search moves the cursor, so the last reason found is the current row when the
  // dialog appears.
  for (const auto& item : List.Items()) form->OraQuery1->Locate("OPERATION", Variant(item->GetID()));
  form->SetMultiSelect(true);
  TDBItemList chosen;
  chosen.All = List.All;
  // The dialog gets new items of its own, so nothing it does reaches the caller's list before OK.
  for (const auto& item : List.Items()) chosen.Add(TDBItem::CreateByID(item->Name, item->GetID()));
  if (!form->GetList(&chosen)) return;
  // Reached on OK alone. The list is replaced, not merged: an empty result leaves it empty, and
  // the All flag follows the dialog.
  List.Clear();
  for (const auto& item : chosen.Items()) List.Add(TDBItem::CreateByID(item->Name, item->GetID()));
  List.All = chosen.All;
}
