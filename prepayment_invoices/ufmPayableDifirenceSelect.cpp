/*
 * Shows invoices whose sums differ from the database and collects one action for each. Load must
 * run before GetList: it reads the possible actions and fills the in-memory data set cdsRows,
 * which the grid displays. Moving to another row makes RowChanged rebuild the combo box for it,
 * and picking an entry there sends its text to SetChoice, which stores both name and number in the
 * row. GetList then turns the rows into key pairs. FChoices and FNumbers are parallel lists, so an
 * index found in one is used in the other.
 */
#include "ufmPayableDifirenceSelect.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uOraFunctions.h"

namespace {

// The field is attached to the data set last, when its name, label and visibility are already set.
// Size is given for string fields; the numeric ones here pass 0.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size, const char* Label, bool Visible) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

}  // namespace

TfmPayableDifirenceSelect::TfmPayableDifirenceSelect(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmPayableDifirenceSelect");
  SetCaption("Различие счетов с данными в БД");
  cdsRows = Designed<TClientDataSet>(this, "cdsRows");
  AddField(cdsRows, "P_UPDATE", ftInteger, 0, "P_UPDATE", false);
  AddField(cdsRows, "P_UPDATE_NAME", ftString, 60, "Создание СФ", true);
  AddField(cdsRows, "PAYABLE_ID", ftFloat, 0, "PAYABLE_ID", false);
  AddField(cdsRows, "CAPTION_NUMBER", ftFloat, 0, "№ счета", true);
  AddField(cdsRows, "CLIENT_NAME", ftString, 4000, "[№ Клиента] Название", true);
  AddField(cdsRows, "SUMPRICE_PBL", ftFloat, 0, "Сумма|по счету", true);
  AddField(cdsRows, "SUMPRICE_DB", ftFloat, 0, "Сумма|по БД", true);
  AddField(cdsRows, "AMOUNT_PAYAMENT", ftFloat, 0, "Сумма|закрепленных платежей", true);
  AddField(cdsRows, "RCHECK", ftString, 1, "Выбор", true);
  dsRows = Designed<TDataSource>(this, "dsRows");
  dsRows->SetDataSet(cdsRows);
  grdRows = Designed<TDBGrid>(this, "grdRows", this);
  grdRows->SetDataSource(dsRows);
  cbChoice = Designed<TComboBox>(this, "cbChoice", this);
  cbChoice->Style = csDropDownList;
  OkBtn->SetCaption("Продолжить");
  CancelBtn->SetCaption("Прервать");
  // Built-in choices with the numbers 0, 1 and 2, which stay in force when the view read by Load
  // has no rows.
  for (const char* name : {"Создать как счет", "Пересоздать счет и с/ф", "Не создавать с/ф"}) FChoices.Add(name);
  FNumbers = {0, 1, 2};
}

int TfmPayableDifirenceSelect::Load() {
  fSetSession(this, Session);
  {
    TOraQuery items(nullptr);
    items.SetSession(Session);
    items.SetSQLText("SELECT ITEM_NUMBER, ITEM_NAME FROM &SHEMA.V_DRZK_PBL_ITEMS ORDER BY ITEM_NUMBER");
    fSetShemaComponent(&items, Shema);
    items.Open();
    // Names and numbers are replaced together, so both lists keep the same length and order.
    if (!items.IsEmpty()) {
      FChoices.Clear();
      FNumbers.clear();
      for (; !items.Eof(); items.Next()) {
        FNumbers.push_back(items.FieldByName("ITEM_NUMBER")->AsInteger());
        FChoices.Add(items.FieldByName("ITEM_NAME")->AsString());
      }
    }
  }
  cdsRows->CreateDataSet();
  TOraStoredProc difference(nullptr);
  difference.SetSession(Session);
  difference.SetStoredProcName("OWNER.PCK_DRZK_PBL_MAIN.GET_PAYABLE_DIFFERENCE");
  fSetShemaComponent(&difference, Shema);
  difference.PrepareSQL();
  difference.Open();
  for (; !difference.Eof(); difference.Next()) {
    cdsRows->Append();
    // Each row starts with the last choice; with the built-in list that is "Не создавать с/ф",
    // number 2.
    cdsRows->FieldByName("P_UPDATE_NAME")->SetAsString(FChoices.Strings(FChoices.Count() - 1));
    cdsRows->FieldByName("P_UPDATE")->SetAsInteger(FNumbers.back());
    for (const char* name : {"PAYABLE_ID", "CAPTION_NUMBER", "CLIENT_NAME", "SUMPRICE_PBL", "SUMPRICE_DB",
                             "AMOUNT_PAYAMENT"})
      cdsRows->FieldByName(name)->SetValue(difference.FieldByName(name)->Value());
    cdsRows->FieldByName("RCHECK")->SetAsString("+");
    cdsRows->Post();
  }
  // Locked after the fill, because a read-only field would refuse the values written in the loop
  // above.
  for (const char* name : {"CAPTION_NUMBER", "SUMPRICE_PBL", "SUMPRICE_DB", "AMOUNT_PAYAMENT"})
    cdsRows->FieldByName(name)->ReadOnly = true;
  cbChoice->OnChange = [this](TObject*) {
    if (cbChoice->ItemIndex() >= 0) SetChoice(cbChoice->Items().Strings(cbChoice->ItemIndex()));
  };
  // Attached after the loop so that filling the rows does not rebuild the combo box each time; the
  // direct RowChanged call below covers the first row.
  cdsRows->AfterScroll = [this](TDataSet*) { RowChanged(); };
  cdsRows->First();
  RowChanged();
  return cdsRows->RecordCount();
}

// A row whose database sum is 0 cannot be recreated from the database.
void TfmPayableDifirenceSelect::RowChanged() {
  cbChoice->Clear();
  if (cdsRows->IsEmpty()) return;
  // A null sum also reads as 0 here, so such a row loses choice number 1 as well.
  const bool empty = cdsRows->FieldByName("SUMPRICE_DB")->AsFloat() == 0;
  for (int i = 0; i < FChoices.Count(); ++i)
    if (!(empty && FNumbers[i] == 1)) cbChoice->AddItem(FChoices.Strings(i));
  // If the row's stored choice is not among those offered, IndexOf gives -1 and the combo box
  // shows no selection.
  const int current = cbChoice->Items().IndexOf(cdsRows->FieldByName("P_UPDATE_NAME")->AsString());
  cbChoice->SetItemIndex(current);
}

void TfmPayableDifirenceSelect::SetChoice(const std::string& Name) {
  if (cdsRows->IsEmpty()) return;
  // An unknown name leaves the row unchanged. A known one sets name and number in the same edit,
  // so the two fields agree.
  const int index = FChoices.IndexOf(Name);
  if (index < 0) return;
  cdsRows->Edit();
  cdsRows->FieldByName("P_UPDATE_NAME")->SetAsString(Name);
  cdsRows->FieldByName("P_UPDATE")->SetAsInteger(FNumbers[index]);
  cdsRows->Post();
}

bool TfmPayableDifirenceSelect::GetList(TDBItemList& List) {
  if (ShowModal() != mrOk) return false;
  // Rows are taken in data set order; key 0 of an item is the invoice and key 1 the chosen number.
  for (cdsRows->First(); !cdsRows->Eof(); cdsRows->Next())
    List.Add(std::make_unique<TDBItem>(
        VarArrayOf({cdsRows->FieldByName("PAYABLE_ID")->Value(), cdsRows->FieldByName("P_UPDATE")->Value()})));
  return true;
}
