/*
 * Edits a comma-separated address text as a list of lines. EditEMailList hands over the limit and
 * the starting text, the list is filled when the form is shown, the action handlers change it, and
 * the text is rebuilt from the lines after OK. Adding and editing share one address dialog, which
 * FormCreate must have made first. FFull marks the limit as reached; handlers that change the
 * text's length keep it current, and ActionList1Update turns it into the state of the add action.
 */
#include "uFrmEmailList.h"

#include <algorithm>

#include "Dialogs.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"

bool EditEMailList(std::string& Addresses, const std::string& OwnerName, int MaxLength) {
  const std::string text = Trim(Addresses);
  std::unique_ptr<TFrmEmailList, void (*)(TFrmEmailList*)> dialog(CreateComponent<TFrmEmailList>(nullptr),
                                                                   [](TFrmEmailList* d) { d->Free(); });
  dialog->MaxLength = MaxLength;
  dialog->StaticText1->SetCaption(OwnerName);
  dialog->SetInitialAddresses(text);
  if (dialog->ShowModal() != mrOk) return false;
  const std::string changed = dialog->GetAddresses();
  if (changed == text) return false;
  Addresses = changed;
  return true;
}

TFrmEmailList::TFrmEmailList(TComponent* AOwner) : TDesignForm(AOwner) {
  SetCaption("Эл. адрес");
  StaticText1 = new TStaticText(this);
  StaticText1->SetName("StaticText1");
  StaticText1->SetParent(this);
  StaticText1->SetCaption("Имя клиента");
  StaticText1->Alignment = taCenter;
  StaticText1->Color = 14541798;
  lstbxEmailList = new TListBox(this);
  lstbxEmailList->SetName("lstbxEmailList");
  lstbxEmailList->SetParent(this);
  // Fixed rows of 20 pixels let LineAt find a line by plain division.
  lstbxEmailList->Style = lbOwnerDrawFixed;
  lstbxEmailList->ItemHeight = 20;
  lstbxEmailList->OnDblClick = [this](TObject* Sender) { lstbxEmailListDblClick(Sender); };
  pnlAction = new TPanel(this);
  pnlAction->SetName("pnlAction");
  pnlAction->SetParent(this);
  pnlAction->Align = alRight;
  ActionList2 = new TActionList(this);
  ActionList2->SetName("ActionList2");
  ActionList2->OnUpdate = [this](TBasicAction*, bool&) { ActionList1Update(this); };
  ImageList1 = new TImageList(this);
  ImageList1->SetName("ImageList1");

  struct TDesignedAction {
    TAction*& Action;
    TBitBtn*& Button;
    const char *ActionName, *ButtonName, *Caption;
    void (TFrmEmailList::*Execute)(TObject*);
  };
  const TDesignedAction actions[] = {
      {actAddAddr, btbtnAdd, "actAddAddr", "btbtnAdd", "Добавить", &TFrmEmailList::actAddAddrExecute},
      {actEditAddr, btbtnEdt, "actEditAddr", "btbtnEdt", "Изменить", &TFrmEmailList::actEditAddrExecute},
      {actDel, btbtnDel, "actDel", "btbtnDel", "Удалить", &TFrmEmailList::actDelExecute},
      {actClear, btbtnClear, "actClear", "btbtnClear", "Очистить", &TFrmEmailList::actClearExecute},
  };
  for (const TDesignedAction& a : actions) {
    a.Action = new TAction(this);
    a.Action->SetName(a.ActionName);
    a.Action->SetActionList(ActionList2);
    a.Action->SetCaption(a.Caption);
    // The member pointer is copied into the handler because the table is gone once the constructor
    // returns.
    a.Action->OnExecute = [this, execute = a.Execute](TObject* Sender) { (this->*execute)(Sender); };
    a.Button = new TBitBtn(this);
    a.Button->SetName(a.ButtonName);
    a.Button->SetParent(pnlAction);
    a.Button->SetAction(a.Action);
  }
}

void TFrmEmailList::FormCreate(TObject* Sender) {
  TDesignForm::FormCreate(Sender);
  FAddressDialog = CreateComponent<TFrmEditEMailItems>(this);
}

void TFrmEmailList::LoadCaptions() {
  TDesignForm::LoadCaptions();
  SetCaption(TranslateAplText(rstrElAddr));
  actEditAddr->SetCaption(TranslateAplText(rstr_to_Change));
  actAddAddr->SetCaption(TranslateAplText(rstr_to_Add));
  actDel->SetCaption(TranslateAplText(rstr_to_Delete));
  actClear->SetCaption(TranslateAplText(rstr_to_Clear));
  ExcludeSelfFromTranslation();
  for (int i = 0; i < ComponentCount(); ++i) ExcludeFromTranslation(Components(i));
}

void TFrmEmailList::SetInitialAddresses(const std::string& CommaText) { FInitial.SetCommaText(CommaText); }

std::string TFrmEmailList::GetAddresses() const { return lstbxEmailList->Items().CommaText(); }

void TFrmEmailList::FormShow(TObject* Sender) {
  TDesignForm::FormShow(Sender);
  lstbxEmailList->Clear();
  for (int i = 0; i < FInitial.Count(); ++i) lstbxEmailList->AddItem(FInitial[i]);
  // A text already at the limit leaves no room, so adding is off from the start; FFull keeps it
  // off at the next action update.
  if (GetDiffSize() == 0) {
    FFull = true;
    actAddAddr->SetEnabled(false);
  }
}

int TFrmEmailList::GetDiffSize() const {
  const std::string text = GetAddresses();
  return std::max(0, MaxLength - (Utf8Length(text) + (text.empty() ? 0 : 1)));
}

bool TFrmEmailList::SelectAddress(const std::string& Address) {
  const TStringList& items = lstbxEmailList->Items();
  for (int i = 0; i < items.Count(); ++i)
    if (items[i] == Address) {
      lstbxEmailList->SetItemIndex(i);
      return true;
    }
  return false;
}

void TFrmEmailList::DeleteSelected() {
  const int index = lstbxEmailList->ItemIndex();
  if (index < 0) return;
  lstbxEmailList->DeleteItem(index);
  FFull = false;
  const int count = lstbxEmailList->Items().Count();
  // The line that moves up is selected, or the new last one: deleting index 2 of three lines
  // selects min(2, 1) = 1.
  if (count > 0)
    lstbxEmailList->SetItemIndex(std::min(index, count - 1));
  else if (btbtnAdd->CanFocus())
    btbtnAdd->SetFocus();
}

bool TFrmEmailList::AskAddress(std::string& Address, bool Adding, int Room) {
  FAddressDialog->edtEMailItems->MaxLength = Room;
  FAddressDialog->SetEMail(Address);
  FAddressDialog->SetAddMode(Adding);
  if (FAddressDialog->ShowModal() != mrOk) return false;
  Address = TFrmEditEMailItems::CleanAddress(FAddressDialog->GetEMail());
  return true;
}

void TFrmEmailList::actAddAddrExecute(TObject*) {
  const int room = GetDiffSize();
  FAddressDialog->edtEMailItems->MaxLength = room;
  if (room == 0) {
    FFull = true;
    return;
  }
  std::string address;
  // Cancel, an empty answer and a duplicate all add nothing; for a duplicate, the existing line is
  // selected instead.
  if (!AskAddress(address, true, room) || address.empty() || SelectAddress(address)) return;
  lstbxEmailList->SetItemIndex(lstbxEmailList->AddItem(address));
  // The room was measured before the insertion, so an address of exactly that length uses up the
  // limit.
  FFull = room == Utf8Length(address);
}

void TFrmEmailList::actEditAddrExecute(TObject*) {
  const int index = lstbxEmailList->ItemIndex();
  if (index < 0) return;
  const std::string old = lstbxEmailList->Items()[index];
  const int room = GetDiffSize();
  std::string address = old;
  // The old address gives its characters back: with 8 left and an old address of 5, the new one
  // may have 13.
  if (!AskAddress(address, false, room + Utf8Length(old))) return;
  FFull = room + Utf8Length(old) == Utf8Length(address);
  // Also taken when the text did not change, since the old line is still in the list; a duplicate
  // of another line leaves the edited one as it was.
  if (SelectAddress(address)) return;
  if (address.empty())
    DeleteSelected();
  else
    lstbxEmailList->SetItem(index, address);
}

void TFrmEmailList::actDelExecute(TObject*) {
  const int index = lstbxEmailList->ItemIndex();
  if (index < 0) return;
  if (AskYesNo(Format(TranslateAplText(rstr_fmtcnf_DelRecord), {lstbxEmailList->Items()[index]}),
               TranslateAplText(rstr_act_DelRecord)))
    DeleteSelected();
}

void TFrmEmailList::actClearExecute(TObject*) {
  if (!AskYesNo(Format(TranslateAplText(rstr_fmtcnf_DelDataFromField), {TranslateAplText(rstrElAddr)}),
                TranslateAplText(rstr_act_Clear)))
    return;
  lstbxEmailList->Clear();
  FFull = false;
  // Brings the add action in line with the cleared FFull before CanFocus is asked, as a button
  // disabled by a full list could not take the focus.
  actAddAddr->Update();
  if (btbtnAdd->CanFocus()) btbtnAdd->SetFocus();
}

void TFrmEmailList::ActionList1Update(TObject*) {
  const bool selected = lstbxEmailList->ItemIndex() >= 0;
  actEditAddr->SetEnabled(selected);
  actDel->SetEnabled(selected);
  actAddAddr->SetEnabled(!FFull);
  actClear->SetEnabled(lstbxEmailList->Items().Count() > 0);
}

void TFrmEmailList::lstbxEmailListDblClick(TObject* Sender) { actEditAddrExecute(Sender); }

int TFrmEmailList::LineAt(int Y) const {
  const int line = Y / lstbxEmailList->ItemHeight;
  return Y >= 0 && line < lstbxEmailList->Items().Count() ? line : -1;
}

bool TFrmEmailList::lstbxEmailListDragOver(int Y) const { return LineAt(Y) >= 0; }

void TFrmEmailList::lstbxEmailListEndDrag(int Y) {
  const int from = lstbxEmailList->ItemIndex(), to = LineAt(Y);
  if (from < 0 || to < 0 || from == to) return;
  // Both texts are copied before either line is overwritten. An exchange keeps the total length,
  // so FFull stays as it is.
  const std::string moved = lstbxEmailList->Items()[from], other = lstbxEmailList->Items()[to];
  lstbxEmailList->SetItem(from, other);
  lstbxEmailList->SetItem(to, moved);
  lstbxEmailList->SetItemIndex(to);
}
