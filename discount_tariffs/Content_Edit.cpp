/*
 * Edits the contents of a tariff section and stores the choice as one row per combination of
 * outlet group, outlet and service. PlaceChanged, ServiceChanged and KindChanged keep the controls
 * and the selection lists in step, while Code and SignedValue turn the value pages into what is
 * stored. FormCloseQuery holds back an incomplete choice before InsertRows expands the lists
 * through ItemRows. AddSectionItem only inserts; ChangeSectionItem loads an existing row, deletes
 * it and inserts its replacements.
 */
#include "Content_Edit.h"

#include "DB.h"
#include "LangPack.h"
#include "PickerLib.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDTarifWords.h"
#include "uRebateDeskCalls.h"
#include "uSectionScopeSelect.h"

// Builds the cross product of the three lists. A list marked All contributes one null key, meaning
// no restriction, so 2 outlets, all groups and 3 services give 6 rows with a null group. A list
// that is empty but not marked All yields no rows at all.
std::vector<TItemRow> ItemRows(const TDBItemList& POS, const TDBItemList& Groups, const TDBItemList& Services) {
  auto keys = [](const TDBItemList& List) {
    std::vector<Variant> ids;
    if (List.All) return std::vector<Variant>{Variant::Null()};
    // A compound key is reduced to its first element, the identifier within the section; the other
    // elements serve the text shown in the dialog.
    for (const auto& item : List.Items()) ids.push_back(item->Keys.IsArray() ? item->Keys.GetElement(VarArrayLowBound(item->Keys)) : item->Keys);
    return ids;
  };
  std::vector<TItemRow> rows;
  for (const Variant& group : keys(Groups))
    for (const Variant& pos : keys(POS))
      for (const Variant& service : keys(Services)) rows.push_back({pos, group, service});
  return rows;
}

TfmContentEdit::TfmContentEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmContentEdit");
  auto radio = [this](TRadioGroup*& Group, const char* Name, TWinControl* Parent, std::initializer_list<const char*> Items) {
    Group = Designed<TRadioGroup>(this, Name, Parent);
    for (const char* item : Items) Group->Items().Add(item);
    // The first button is selected before a handler is attached, so no handler runs on a
    // half-built form. The constructor calls PlaceChanged and ServiceChanged itself at its end.
    Group->SetItemIndex(0);
  };
  radio(rgPlace, "rgPlace", this, {"Иначе", "Выбрать ТО", "Выбрать группу ТО"});
  rgPlace->SetCaption("Место предоставления");
  rgPlace->OnClick = [this](TObject*) { PlaceChanged(); };
  edpPOS = Designed<TEditPanel>(this, "edpPOS", this);
  edpGroup = Designed<TEditPanel>(this, "edpGroup", this);
  radio(rgService, "rgService", this, {"Иначе", "Выбрать"});
  rgService->SetCaption("  Услуга  ");
  rgService->OnClick = [this](TObject*) { ServiceChanged(); };
  edpService = Designed<TEditPanel>(this, "edpService", this);
  pcKind = Designed<TPageControl>(this, "pcKind", this);
  tsComp = Designed<TTabSheet>(this, "tsComp");
  tsComp->SetPageControl(pcKind);
  tsComp->SetCaption("Компенсация");
  tsUndo = Designed<TTabSheet>(this, "tsUndo");
  tsUndo->SetPageControl(pcKind);
  tsUndo->SetCaption("Отмена компенсации");
  pcKind->SetActivePage(tsComp);
  radio(rgCompType, "rgCompType", tsComp, {"Фиксированная цена", "В процентах", "В валюте", "Не предоставляется"});
  rgCompType->OnClick = [this](TObject*) { KindChanged(); };
  radio(rgSign, "rgSign", tsComp, {"Наценка", "Скидка"});
  edValue = Designed<TRxCalcEdit>(this, "edValue", tsComp);
  edValue->SetValue(1);
  radio(rgUseType, "rgUseType", tsComp,
        {"Использовать только основную скидку", "Суммировать основную скидку с дополнительной",
         "Использовать только дополнительную скидку"});
  // The box matters only when the main and additional discounts are summed, which is index 1.
  rgUseType->OnClick = [this](TObject*) { chkNoNegative->SetEnabled(rgUseType->ItemIndex() == 1); };
  chkNoNegative = Designed<TCheckBox>(this, "chkNoNegative", tsComp);
  chkNoNegative->SetCaption("Не применять дополнительную скидку, если секцией тарифа предусмотрена наценка");
  chkNoNegative->SetEnabled(false);
  radio(rgUndo, "rgUndo", tsUndo,
        {"Полная отмена компенсации", "Отмена компенсации, назначенной в ZK", "Отмена компенсации, принятой из ПЦ"});
  edpPOS->OnClick = [this](TObject*) {
    // The mode is switched before the selection opens, because PlaceChanged clears the lists. If
    // the user then cancels, the mode stays with nothing chosen, and FormCloseQuery will not
    // accept OK.
    if (rgPlace->ItemIndex() != 1) rgPlace->SetItemIndex(1), PlaceChanged();
    // The selection goes into a local list, so cancelling it leaves POSList as it was.
    TDBItemList chosen;
    if (!SelectSectionPOS(Session, Shema, chosen, SectionID)) return;
    POSList.Clear();
    std::string text;
    for (const auto& item : chosen.Items()) {
      // Element 0 is the section's own key and is not shown; 1 to 3 are issuer, branch and outlet.
      // Keys {7, 1, 2, 35} read "[1,2,35]".
      text += "[" + item->Keys.GetElement(1).AsString() + "," + item->Keys.GetElement(2).AsString() + "," +
              item->Keys.GetElement(3).AsString() + "];";
      POSList.Add(TDBItem::CreateWithName(item->Keys, item->Name));
    }
    POSList.All = chosen.All;
    edpPOS->Edit->SetText(text.empty() ? text : text.substr(0, text.size() - 1));
  };
  edpGroup->OnClick = [this](TObject*) {
    if (rgPlace->ItemIndex() != 2) rgPlace->SetItemIndex(2), PlaceChanged();
    TDBItemList chosen;
    if (!SelectSectionGroups(Session, Shema, chosen, SectionID)) return;
    GroupList.Clear();
    std::string text;
    for (const auto& item : chosen.Items()) {
      // Group keys have two elements: the section's key and the group number, of which only the
      // second is shown.
      text += "[" + item->Keys.GetElement(1).AsString() + "];";
      GroupList.Add(TDBItem::CreateWithName(item->Keys, item->Name));
    }
    GroupList.All = chosen.All;
    edpGroup->Edit->SetText(text.empty() ? text : text.substr(0, text.size() - 1));
  };
  edpService->OnClick = [this](TObject*) {
    if (rgService->ItemIndex() != 1) rgService->SetItemIndex(1), ServiceChanged();
    if (!PickerLib::GetServiceList1(Session, Shema, ServiceList)) return;
    // Choosing every service equals having no restriction. Going back to the first button lets
    // ServiceChanged mark the list All, which gives one null service instead of a row for each.
    if (ServiceList.All) {
      rgService->SetItemIndex(0);
      ServiceChanged();
      return;
    }
    std::string text;
    for (const auto& item : ServiceList.Items()) text += (text.empty() ? "" : ",") + FloatToStr(item->GetID());
    edpService->Edit->SetText(text);
  };
  for (TEditPanel* panel : {edpPOS, edpGroup, edpService})
    panel->OnDeleteClick = [this, panel](TObject*, bool&) {
      TDBItemList& list = panel == edpPOS ? POSList : panel == edpGroup ? GroupList : ServiceList;
      list.Clear();
      list.All = false;
    };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  // Marks all three lists All, so an untouched dialog describes a single row with no restriction
  // on place or service.
  PlaceChanged();
  ServiceChanged();
}

// At most one of the two place lists is open for a choice; the other is marked All and shows the
// "all" text. Both are emptied on each call, so a selection must be added after it, never before.
void TfmContentEdit::PlaceChanged() {
  const int place = rgPlace->ItemIndex();
  auto set = [](TEditPanel* Panel, TDBItemList& List, bool Chosen) {
    Panel->SetEnabled(Chosen);
    Panel->Edit->SetText(Chosen ? std::string() : TranslateAplText(rstrAll));
    List.Clear();
    List.All = !Chosen;
  };
  set(edpPOS, POSList, place == 1);
  set(edpGroup, GroupList, place == 2);
}

void TfmContentEdit::ServiceChanged() {
  const bool chosen = rgService->ItemIndex() == 1;
  edpService->SetEnabled(chosen);
  edpService->Edit->SetText(chosen ? std::string() : TranslateAplText(rstrAll));
  ServiceList.Clear();
  ServiceList.All = !chosen;
}

// A sign makes sense only for a percentage or a currency amount (1 and 2). Kind 3, not provided,
// has no value, so the field is zeroed and disabled.
void TfmContentEdit::KindChanged() {
  const int kind = rgCompType->ItemIndex();
  rgSign->SetEnabled(kind == 1 || kind == 2);
  edValue->SetEnabled(kind != 3);
  if (kind == 3) edValue->SetValue(0);
  edValue->DecimalPlaces = 2;
}

std::string TfmContentEdit::Code() const {
  return pcKind->ActivePage() == tsUndo ? CancelKindCode(rgUndo->ItemIndex()) : ItemKindCode(rgCompType->ItemIndex());
}

// The sign carries the direction: 10 as a discount is stored as -10, as a surcharge as 10. A fixed
// price ignores the sign buttons, and a cancellation stores 0.
double TfmContentEdit::SignedValue() const {
  if (pcKind->ActivePage() == tsUndo) return 0;
  const int kind = rgCompType->ItemIndex();
  if (kind == 3) return 0;
  if (kind == 0) return edValue->Value();
  return edValue->Value() * (rgSign->ItemIndex() == 1 ? -1 : 1);
}

// Reverses Code and SignedValue and rebuilds the lists from one stored row. Each radio index is
// set first, then its change method is called, and only then is the list filled, because that
// method clears it.
void TfmContentEdit::LoadFrom(TDataSet* Item) {
  InsertMode = false;
  SectionID = Item->FieldByName("ID_DTARIF_SECTION")->AsFloat();
  const double value = Item->FieldByName("CLIENT_VAL")->AsFloat();
  const std::string code = Item->FieldByName("CLIENT_TYPE_VAL")->AsString();
  // The page follows from the code; the button is found by trying each index until its code
  // matches.
  if (IsCancelCode(code)) {
    pcKind->SetActivePage(tsUndo);
    for (int i = 0; i < 3; ++i)
      if (CancelKindCode(i) == code) rgUndo->SetItemIndex(i);
  } else {
    for (int i = 0; i < 4; ++i)
      if (ItemKindCode(i) == code) rgCompType->SetItemIndex(i);
    KindChanged();
    // The field shows the magnitude and the buttons the sign: -15 becomes 15 with the discount
    // button. This follows KindChanged, which may overwrite the field with 0.
    edValue->SetValue(value < 0 ? -value : value);
    rgSign->SetItemIndex(value < 0 ? 1 : 0);
  }
  if (!Item->FieldByName("ID_SERVICE")->IsNull()) {
    rgService->SetItemIndex(1);
    ServiceChanged();
    ServiceList.Add(TDBItem::CreateWithName(VarArrayOf({Item->FieldByName("ID_SERVICE")->AsInteger()}), ""));
    edpService->Edit->SetText(Item->FieldByName("ID_SERVICE")->AsString());
  }
  // An outlet takes precedence over a group. With neither present, the place lists stay All, as
  // the constructor left them.
  if (!Item->FieldByName("ID_DTARIF_SECTION_POS")->IsNull()) {
    rgPlace->SetItemIndex(1);
    PlaceChanged();
    // The key has the same element order as one from the outlet selection, so ItemRows finds the
    // section's key in first position here too.
    POSList.Add(TDBItem::CreateWithName(
        VarArrayOf({Item->FieldByName("ID_DTARIF_SECTION_POS")->AsInteger(), Item->FieldByName("ID_POS_EMITENT")->AsInteger(),
                    Item->FieldByName("ID_POS_FILIAL")->AsInteger(), Item->FieldByName("ID_POS")->AsInteger()}),
        ""));
    edpPOS->Edit->SetText("[" + Item->FieldByName("ID_POS_EMITENT")->AsString() + "," +
                          Item->FieldByName("ID_POS_FILIAL")->AsString() + "," + Item->FieldByName("ID_POS")->AsString() +
                          "]");
  } else if (!Item->FieldByName("ID_DTARIF_SECTION_GRPOS")->IsNull()) {
    rgPlace->SetItemIndex(2);
    PlaceChanged();
    GroupList.Add(TDBItem::CreateWithName(VarArrayOf({Item->FieldByName("ID_DTARIF_SECTION_GRPOS")->AsInteger(),
                                                      Item->FieldByName("ID_POS_GR")->AsInteger()}),
                                          ""));
    edpGroup->Edit->SetText("[" + Item->FieldByName("ID_POS_GR")->AsString() + "]");
  }
  rgUseType->SetItemIndex(Item->FieldByName("USE_TYPE")->AsInteger());
  chkNoNegative->SetChecked(Item->FieldByName("NO_NEGATIVE_ADD_DISC")->AsInteger() == 1);
  chkNoNegative->SetEnabled(rgUseType->ItemIndex() == 1);
}

// The base decides first, and the checks run only for OK, so cancelling is possible with
// incomplete input. They look at the panel texts, report the first failure and keep the dialog
// open with what was entered.
void TfmContentEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  std::string refusal;
  if (rgPlace->ItemIndex() == 1 && Trim(edpPOS->Edit->Text()).empty())
    refusal = "Не выбраны ТО!";
  else if (rgPlace->ItemIndex() == 2 && Trim(edpGroup->Edit->Text()).empty())
    refusal = "Не выбраны группы ТО!";
  else if (rgService->ItemIndex() == 1 && Trim(edpService->Edit->Text()).empty())
    refusal = "Не выбраны услуги!";
  else if (Code() == "FP" && edValue->Value() <= 0)
    refusal = "Неверное значение фиксированной цены!";
  if (refusal.empty()) return;
  ShowMessageKind(TranslateAplText(refusal), mkError);
  CanClose = false;
}

namespace {

// Writes one row per combination, all with the same code, value and discount settings. It does not
// commit; the caller must hold the commit scope around it.
void InsertRows(TOraSession* Session, const std::string& Schema, const TfmContentEdit& Dialog) {
  for (const TItemRow& row : ItemRows(Dialog.POSList, Dialog.GroupList, Dialog.ServiceList)) {
    TRebateDeskCall call(Session, Schema, "INS_REBATEDESK_ITEMS");
    call.Set("P_ID_DTARIF_SECTION", Dialog.SectionID);
    call.Set("P_ID_DTARIF_SECTION_POS", row.POS);
    call.Set("P_ID_DTARIF_SECTION_GRPOS", row.Group);
    call.Set("P_ID_SERVICE", row.Service);
    call.Set("P_CLIENT_TYPE_VAL", Dialog.Code());
    call.Set("P_CLIENT_VAL", Dialog.SignedValue());
    call.Set("P_USE_TYPE", Dialog.UseType());
    call.Set("P_NO_NEGATIVE_ADD_DISC", Dialog.NoNegative());
    call.Exec();
  }
}

}  // namespace

bool AddSectionItem(TOraSession* Session, const std::string& Schema, double SectionID) {
  TFormHolder<TfmContentEdit> dialog(CreateComponent<TfmContentEdit>(Application, Session, Schema));
  dialog->SetCaption("Добавление содержания тарифа");
  // Must be set before the dialog is shown, since the outlet and group selections are opened for
  // this section.
  dialog->SectionID = SectionID;
  if (dialog->ShowModal() != mrOk) return false;
  // Opened only after OK, so the time the user spends in the dialog lies outside the scope.
  TCommitScope commit(Session);
  InsertRows(Session, Schema, *dialog);
  commit.Commit();
  return true;
}

// The old row goes and the new ones come in one transaction: a failed
// insertion keeps the old row.
bool ChangeSectionItem(TOraSession* Session, const std::string& Schema, TDataSet* Items) {
  TFormHolder<TfmContentEdit> dialog(CreateComponent<TfmContentEdit>(Application, Session, Schema));
  dialog->SetCaption("Изменение содержания тарифа");
  dialog->LoadFrom(Items);
  if (dialog->ShowModal() != mrOk) return false;
  TCommitScope commit(Session);
  // The identifier is read after the dialog closes, so Items must still stand on the row that
  // LoadFrom read. One old row may be replaced by several: picking three services for it inserts
  // three.
  RebateDeskExec(Session, Schema, "DEL_REBATEDESK_ITEMS", {Items->FieldByName("ID_DTARIF_ITEMS")->Value()});
  InsertRows(Session, Schema, *dialog);
  commit.Commit();
  return true;
}
