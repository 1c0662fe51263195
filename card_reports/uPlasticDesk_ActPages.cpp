// TCards: the parameter pages of the acts and of the PIN envelopes, their
// rules, pickers and the typed values the window keeps between sessions.
#include <array>

#include "CardPickers.h"
#include "CurrEdit.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uPlasticDesk.h"
#include "uServerDate.h"

namespace {

// Goes with every key of StoredValues, so LoadPageValues, SavePageValues and the ValueExists test
// must agree on it; edProxiNum, for one, is tested for as uPlasticDesk/edProxiNum. Changing it
// would leave values that are already saved unreachable.
constexpr const char* SettingsOwner = "uPlasticDesk";
// Serves twice: as the starting text of the system name fields when the pages are built, and in
// LoadPageValues as the replacement for a blank text of kind svTextOrSystemName.
constexpr const char* DefaultSystemName = "Kalvor Vexa";
constexpr char MemoBreak = 27;  // a memo's line break as it is stored

// The default preamble of act 27 (the form's own text of memComment2).
const char* const ActComment2 =
    "%0:s, именуемое в дальнейшем \"Поставщик\", в лице специалиста %1:s, \r\n"
    "действующего на основании Доверенности № %2:s от %3:s г., с одной \r\n"
    "стороны, и %4:s , именуемое в дальнейшем \"Покупатель\", в лице %5:s, \r\n"
    "действующего на основании Доверенности № %6:s от %7:s г., с другой \r\n"
    "стороны, составили настоящий Акт о нижеследующем.";

// Builds controls under one parent. The form owns each control and the parent only places it, so
// FindComponent, and with it Part, can reach a control by name from any method. That is why names
// have to be unique across all the pages, not just within one. The helper owns nothing itself and
// can be copied freely.
class TActPage {
 public:
  TActPage(TCards* Form, TWinControl* Parent) : FForm(Form), FParent(Parent) {}
  // Keeps the owning form and changes only the parent, so p.In(p.Box(...)) creates the box on the
  // page and then puts the next controls inside it.
  TActPage In(TWinControl* Parent) const { return TActPage(FForm, Parent); }
  template <class T>
  T* Make(const std::string& Name) const {
    auto* control = new T(FForm);
    control->SetName(Name);
    control->SetParent(FParent);
    return control;
  }
  // The state is set before a handler can be attached, because callers assign OnClick to the
  // returned box. Building a ticked box therefore runs no rule, and the controls that depend on it
  // must be created in the matching state.
  TCheckBox* Check(const std::string& Name, const std::string& Caption, bool Checked = false) const {
    auto* box = Make<TCheckBox>(Name);
    box->SetCaption(Caption);
    box->SetChecked(Checked);
    return box;
  }
  TEdit* Edit(const std::string& Name, int MaxLength, const std::string& Text = {}) const {
    auto* edit = Make<TEdit>(Name);
    edit->MaxLength = MaxLength;
    edit->SetText(Text);
    return edit;
  }
  TMemo* Memo(const std::string& Name, int MaxLength) const {
    auto* memo = Make<TMemo>(Name);
    memo->MaxLength = MaxLength;
    return memo;
  }
  TDateTimePicker* Date(const std::string& Name) const { return Make<TDateTimePicker>(Name); }
  TGroupBox* Box(const std::string& Name, const std::string& Caption) const {
    auto* box = Make<TGroupBox>(Name);
    box->SetCaption(Caption);
    return box;
  }
  TLabel* Label(const std::string& Name, const std::string& Caption) const {
    auto* label = Make<TLabel>(Name);
    label->SetCaption(Caption);
    return label;
  }
  TCurrencyEdit* Cost(const std::string& Name) const {
    auto* edit = Make<TCurrencyEdit>(Name);
    edit->MaxLength = 11;
    edit->MinValue = 0;
    edit->MaxValue = 999999999;
    // Setting Key to 0 swallows the keystroke, so a minus sign cannot be typed; MinValue gives the
    // same lower bound for the value.
    edit->OnKeyPress = [](TObject*, char& Key) {
      if (Key == '-') Key = 0;  // no negative costs
    };
    return edit;
  }

 private:
  TCards* FForm;
  TWinControl* FParent;
};

// The colour follows the state so that a disabled input turns grey. Edits, cost fields and date
// pickers go through here; group boxes and labels are switched with SetEnabled alone.
void Paint(TControl* Control, bool Enabled) {
  Control->SetEnabled(Enabled);
  Control->Color = Enabled ? clWindow : clBtnFace;
}

// Folds both \r\n and a lone \n into one MemoBreak. "A\r\nB\nC" becomes A, break, B, break, C, and
// FromStored turns that into "A\r\nB\r\nC", so a lone \n comes back as \r\n. A \r without a \n
// after it is copied unchanged.
std::string ToStored(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    // The size test stands before the look at the next character, so a \r at the very end of the
    // text does not read past it.
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
      out += MemoBreak;
      // Skips the \n of the pair; otherwise the next pass would see it and add a second break.
      ++i;
    } else if (Text[i] == '\n') {
      out += MemoBreak;
    } else {
      out += Text[i];
    }
  }
  return out;
}

std::string FromStored(const std::string& Text) {
  std::string out;
  for (char c : Text) out += c == MemoBreak ? std::string("\r\n") : std::string(1, c);
  return out;
}

}  // namespace

// The helpers above are local to this file, so these two functions are how code elsewhere gets at
// the same conversion.
std::string StoredMemoText(const std::string& Text) { return ToStored(Text); }
std::string MemoTextOfStored(const std::string& Text) { return FromStored(Text); }

template <class T>
T* TCards::Part(const std::string& Name) const {
  // The cast gives null both for an unknown name and for a control of another class, so the
  // assertion covers a misspelt name as well as a wrong T.
  auto* part = dynamic_cast<T*>(FindComponent(Name));
  Assert(part != nullptr, "TCards: no control \"" + Name + "\"");
  return part;
}
// The template's body stands in this file, so other source files can link only with the types
// instantiated here. FormReport relies on that for its edits, check boxes, memos, date pickers and
// more; a Part call there with a new control class needs a new line in this list.
template TEdit* TCards::Part<TEdit>(const std::string&) const;
template TCheckBox* TCards::Part<TCheckBox>(const std::string&) const;
template TMemo* TCards::Part<TMemo>(const std::string&) const;
template TDateTimePicker* TCards::Part<TDateTimePicker>(const std::string&) const;
template TCurrencyEdit* TCards::Part<TCurrencyEdit>(const std::string&) const;
template TGroupBox* TCards::Part<TGroupBox>(const std::string&) const;
template TSpinEdit* TCards::Part<TSpinEdit>(const std::string&) const;
template TEditPanel* TCards::Part<TEditPanel>(const std::string&) const;
template TLabel* TCards::Part<TLabel>(const std::string&) const;
template TButton* TCards::Part<TButton>(const std::string&) const;

// Must run before anything that finds these controls by name: InitActDates, LoadPageValues,
// SavePageValues, the rules and FormReport. The click handlers attached here look their controls
// up when clicked, so they may mention controls that are created further down.
void TCards::CreateActPages() {
  // Sheet is a reference to the window's own member, so the lambda fills in the pointer that
  // PageOf later returns. The helper it gives back has the group box filling the sheet as its
  // parent, not the sheet itself.
  auto page = [this](TTabSheet*& Sheet, const char* Name) {
    Sheet = new TTabSheet(this);
    Sheet->SetName(Name);
    Sheet->SetPageControl(ParamPageControl);
    auto* box = new TGroupBox(this);
    box->SetName(std::string("gb") + Name);
    box->SetParent(Sheet);
    box->Align = alClient;
    return TActPage(this, box);
  };
  // Sign block n: the client's and the issuer's signing persons, and the
  // check box that switches the block.
  auto signBlock = [this](const TActPage& p, int n) {
    // The number is part of each name: 3 gives gbAct3Sign, edAct3ClientName and chbAct3Sign.
    // SignBlockRule and FormReport put the same names together, so the pattern can only be changed
    // in all of them at once.
    const std::string k = std::to_string(n);
    TGroupBox* block = p.Box("gbAct" + k + "Sign", "");
    TActPage b = p.In(block);
    TActPage client = b.In(b.Box("gbAct" + k + "Client", "Представителя клиента"));
    client.Label("lblAct" + k + "ClientName", "Ф.И.О");
    client.Edit("edAct" + k + "ClientName", 200);
    client.Label("lblAct" + k + "ClientPosition", "Должность");
    client.Edit("edAct" + k + "ClientPosition", 200);
    TActPage emitent = b.In(b.Box("gbAct" + k + "Emitent", "Представитель эмитента"));
    emitent.Label("lblAct" + k + "EmitentPosition", "Должность");
    emitent.Edit("edAct" + k + "EmitentPosition", 200);
    emitent.Label("lblAct" + k + "EmitentName", "Ф.И.О");
    emitent.Edit("edAct" + k + "EmitentName", 200);
    // The check box is placed on the page beside the block. Inside the block it would be disabled
    // along with it by SignBlockRule, and the user could not tick it again.
    TCheckBox* sign = p.Check("chbAct" + k + "Sign", "Подписывающие лица", true);
    sign->OnClick = [this, n](TObject*) { SignBlockRule(n); };
    // Handed back so that a page can add to the block; act 2 puts its proxy group there.
    return b;
  };

  TActPage p = page(TabSheet14, "TabSheet14");  // act 1
  p.Check("chkShowLimitKind1", "Выводить вид лимита");
  signBlock(p, 1);

  p = page(TabSheet15, "TabSheet15");  // act 2
  p.Check("chkCardsCount", "Отображать общее количество карт");
  p.Check("chkShowLimitKind2", "Выводить вид лимита");
  p.Check("chkShowRemainder", "Отображать остатки");
  p.Check("chkShowTotalRemainder", "Отображать итог по остаткам клиента");
  {
    TActPage block = signBlock(p, 2);
    TActPage proxy = block.In(block.Box("gbAct2Proxy", "Доверенность"));
    proxy.Label("lblProxiNum", "№");
    proxy.Edit("edProxiNum", 10);
    proxy.Label("lblProxiDate", "От");
    proxy.Date("dtpProxiDate");
    proxy.Label("lblDelivered", "Выдана");
    proxy.Edit("edDelivered", 200);
  }
  p.Check("chkShortName", "Фирма эмитента - краткое название");
  p.Check("chkShowDetails", "Отображать реквизиты сторон");
  // Starts ticked, which matches the three purse options being created enabled; PurseDetailsRule
  // is attached only after the tick is set.
  p.Check("chkPurseDetails", "Отображать детализацию по кошелькам", true)->OnClick = [this](TObject*) {
    PurseDetailsRule();
  };
  Part<TCheckBox>("chkShowTotalRemainder")->OnClick = [this](TObject*) { TotalRemainderRule(); };

  p = page(TabSheet16, "TabSheet16");  // act 3
  p.Cost("nedCartPrice");
  p.Check("chkShowLimitKind3", "Выводить вид лимита");
  signBlock(p, 3);

  p = page(TabSheet17, "TabSheet17");  // card transfer act
  p.Date("dtpDateOfReport");
  {
    TActPage proxy = p.In(p.Box("gbLetter", "Доверенность"));
    proxy.Edit("edLetterNum", 10);
    proxy.Date("dtpLetterDate");
  }
  p.In(p.Box("gbClientName", "ФИО представителя клиента")).Edit("edClientName", 122);
  p.In(p.Box("gbComment", "Комментарий")).Memo("memComment", 328);
  p.In(p.Box("gbSystemName", "Название системы")).Edit("edSystemName", 122, DefaultSystemName);
  p.Check("chkShowLimit", "Отображать лимиты для электронных кошельков");
  p.Check("chkShowBalance", "Отображать остатки", true);
  // The handler may be attached before edtCost exists, since it searches for the field only at the
  // click.
  p.Check("chkPaymenEnabled", "С оплатой")->OnClick = [this](TObject*) {
    Paint(Part<TCurrencyEdit>("edtCost"), Part<TCheckBox>("chkPaymenEnabled")->Checked());
  };
  // The payment box starts clear, so the cost field has to be disabled here; the handler sets the
  // state only after a click.
  Paint(p.Cost("edtCost"), false);

  p = page(tsDepositReceptionCards, "tsDepositReceptionCards");  // card reception act
  p.Date("dtpDateAct");
  p.Check("chkViewLimit", "Отображать лимиты для электронных кошельков");
  {
    TActPage proxy = p.In(p.Box("gbWarrant", "Доверенность"));
    proxy.Edit("edNumberWarrant", 10);
    proxy.Date("dtpDateWarrant");
  }
  p.In(p.Box("gbFIOClients", "ФИО представителя клиента")).Edit("edFIOClients", 122);
  p.In(p.Box("gbComm", "Комментарий")).Memo("memComm", 328);
  p.In(p.Box("gbNameSistem", "Название системы")).Edit("edNameSistem", 122, DefaultSystemName);
  p.Check("chkDepositReceptionCardsShowBalance", "Отображать остатки", true);

  p = page(TabSheet19, "TabSheet19");  // act 4
  p.Check("chkCardsCount4", "Отображать общее количество карт");
  signBlock(p, 4);

  p = page(TabSheet20, "TabSheet20");  // act 5
  p.Check("chkShowLimitKind5", "Выводить вид лимита");
  p.Check("chbPutIntoHeaderClientName", "Выводить название клиента в заголовке отчета");
  signBlock(p, 5);

  p = page(TabSheet23, "TabSheet23");  // act 6
  p.Label("lblCommentAct6", "Комментарий в журнал:");
  p.Memo("memCommentAct6", 500);
  {
    TActPage signs = p.In(p.Box("gbAct6Sign", "Подписывающие лица"));
    TActPage emitent = signs.In(signs.Box("gbAct6Emitent", "Представитель эмитента"));
    // Read-only because the text is derived: ShowEmployees joins it from the staff chosen in the
    // picker below.
    TEdit* position = emitent.Edit("edAct6EmitentPosition", 200);
    position->ReadOnly = true;
    position->Color = clBtnFace;
    auto* staff = emitent.Make<TEditPanel>("edpnlAct6EmployeeName");
    staff->SetCaption("Персонал");
    staff->Edit->MaxLength = 900;
    staff->OnClick = [this](TObject*) {
      // When the picker returns false the handler stops, and both fields go on showing the earlier
      // choice.
      if (!PickerLib::GetEmployee(Session, Shema, *FEmployees)) return;
      ShowEmployees();
    };
    // The position has to be cleared here too, because ShowEmployees does not run on this path and
    // the user cannot edit a read-only field.
    staff->OnDeleteClick = [this](TObject*, bool&) {
      FEmployees->Clear();
      Part<TEdit>("edAct6EmitentPosition")->SetText("");
    };
    TActPage client = signs.In(signs.Box("gbAct6Client", "Представитель клиента"));
    client.Edit("edAct6ClientName", 200);
    client.Edit("edAct6ClientPosition", 200);
  }
  auto* journal = p.Make<TButton>("btnShowJournal");
  journal->SetCaption("Журнал актов");
  journal->OnClick = [this](TObject*) { PickerLib::GetJournalAct(Session, Shema, Right(8)); };
  {
    TActPage invoice = p.In(p.Box("gbGoodsInvoice", "Товарная накладная"));
    invoice.Edit("edGoodsInvoiceNum", 20);
    // The time is part of this value: FormReport reads this picker with DateTime(), whereas the
    // dates of the other acts are read with Date().
    invoice.Date("dtpgbGoodsInvoiceDate")->Format = "dd.MM.yyyy HH:mm";
  }

  p = page(TabSheet25, "TabSheet25");  // card transfer act 2
  p.Date("dtpDateOfReport2");
  p.Edit("edSystemName2", 122, DefaultSystemName);
  // Has no click rule, unlike the payment boxes of the other two transfer acts, since this page
  // has no cost field to switch.
  p.Check("chkPaymenEnabled2", "С оплатой");
  {
    TActPage buyer = p.In(p.Box("gbLetter2", "Доверенность покупателя"));
    buyer.Edit("edLetterNum2", 10);
    buyer.Date("dtpLetterDate2");
    buyer.Edit("edClientName2", 122);
  }
  // The marks %0:s to %7:s are numbered places for values. The memo shows them unfilled, and
  // FormReport passes the text on as Preamble just as the user left it, so the user is editing a
  // template.
  p.In(p.Box("gbComment2", "Преамбула (доп.)")).Memo("memComment2", 328)->SetText(ActComment2);
  p.Check("chkShowLimit2", "Отображать лимиты для электронных кошельков");
  p.Check("chkShowBalance2", "Отображать остатки", true);
  {
    TActPage supplier = p.In(p.Box("gbSentryWarrant", "Доверенность поставщика"));
    supplier.Edit("edtSentryWarrantNumber", 10);
    supplier.Date("dtpSentryWarrantDate");
    supplier.Edit("edtSentryName", 122);
  }
  {
    TActPage pact = p.In(p.Box("gbPact", "Договор"));
    pact.Edit("edtPactNum", 10);
    pact.Date("dtpPactDate");
  }

  p = page(TabSheet28, "TabSheet28");  // PIN envelopes
  p.Check("chbSettTempl", "Настраиваемый шаблон * ");
  p.Label("lblRowUp", "Опустить на (пунктов)");
  auto* rowUp = p.Make<TSpinEdit>("speRowUp");
  rowUp->MinValue = 0;
  rowUp->MaxValue = 999;
  // The limits are set first, so the starting value of 800 already falls inside 0 to 999.
  rowUp->SetValue(800);
  p.Label("lblSettTemplNote", "* горизонтальное расположение по 3 в ряд");
  {
    TActPage show = p.In(p.Box("gbShowData", " Выводить данные "));
    show.Check("chbShow_NameClient", "Название клиента");
    show.Check("chbShow_GrNumb", "Графический номер карты", true);
    show.Check("chbShow_PIN", "PIN-код карты", true);
    show.Check("chbShow_PINOnline", "Online PIN-код");
    show.Check("chbShow_NameFirm", "Название фирмы");
  }

  p = page(tsActWithRFID, "tsActWithRFID");  // RFID act
  p.Check("chkShowPINActRFID", "Выводить атрибут карты \"Защита PIN\"", true);
  p.Check("chkShowRFIDFlag", "Выводить атрибут карты \"Запрос RFID\"", true);
  p.Check("chkShowRFIDTimeRestrict", "Выводить закрепленные за картами радиометки", true);
  // Takes number 7 because act 6 builds its signing group by hand, without a check box. There is
  // no chbAct6Sign, so SignBlockRule(6) would fail in Part.
  signBlock(p, 7);

  p = page(ts1, "ts1");  // type D act
  p.Date("dtpActDDateOfReport");
  {
    TActPage proxy = p.In(p.Box("gbActDLetter", "Доверенность"));
    proxy.Edit("edtActDLetterNum", 10);
    proxy.Date("dtpActDLetterDate");
  }
  p.In(p.Box("gbActDClientName", "ФИО представителя клиента")).Edit("edtActDClientName", 122);
  p.In(p.Box("gbActDComment", "Комментарий")).Memo("memActDComment", 328);
  p.In(p.Box("gbActDSystemName", "Название системы")).Edit("edtActDSystemName", 122, DefaultSystemName);
  p.Check("chkActDPaymenEnabled", "С оплатой")->OnClick = [this](TObject*) {
    Paint(Part<TCurrencyEdit>("edtActDCost"), Part<TCheckBox>("chkActDPaymenEnabled")->Checked());
  };
  Paint(p.Cost("edtActDCost"), false);
}

// Rule 1: the sign block works with its check box.
void TCards::SignBlockRule(int N) {
  // Only switches and recolours the controls. The names and positions stay in the fields, so
  // ticking the box again brings them back.
  const std::string k = std::to_string(N);
  const bool on = Part<TCheckBox>("chbAct" + k + "Sign")->Checked();
  for (const std::string& box : {"gbAct" + k + "Sign", "gbAct" + k + "Client", "gbAct" + k + "Emitent"})
    Part<TGroupBox>(box)->SetEnabled(on);
  for (const char* label : {"ClientName", "ClientPosition", "EmitentPosition", "EmitentName"}) {
    // A missing label is passed over, while a missing edit trips the assertion in Part.
    if (auto* l = dynamic_cast<TLabel*>(FindComponent("lblAct" + k + label))) l->SetEnabled(on);
    Paint(Part<TEdit>("edAct" + k + label), on);
  }
  // The proxy controls of act 2 carry no act number in their names, so the loop above does not
  // reach them.
  if (N == 2) {
    for (const char* label : {"lblProxiNum", "lblProxiDate", "lblDelivered"})
      dynamic_cast<TLabel*>(FindComponent(label))->SetEnabled(on);
    Paint(Part<TEdit>("edProxiNum"), on);
    Paint(Part<TDateTimePicker>("dtpProxiDate"), on);
    Paint(Part<TEdit>("edDelivered"), on);
  }
}

// Rule 4: purse details switch the three purse options of act 2.
void TCards::PurseDetailsRule() {
  const bool on = Part<TCheckBox>("chkPurseDetails")->Checked();
  for (const char* name : {"chkShowLimitKind2", "chkShowRemainder", "chkShowTotalRemainder"}) {
    TCheckBox* box = Part<TCheckBox>(name);
    box->SetEnabled(on);
    // Disabling alone would not do: FormReport reads Checked() of these boxes without asking
    // Enabled(), so a tick left behind would still reach act 2's module.
    if (!on) box->SetChecked(false);
  }
}

// Rule 5: the client's total of remainders needs the remainders.
void TCards::TotalRemainderRule() {
  // With purse details off, PurseDetailsRule has already disabled chkShowRemainder. If its
  // clearing of the total box fires this handler, the else branch below would enable that box
  // again; this return prevents it.
  if (!Part<TCheckBox>("chkPurseDetails")->Checked()) return;
  TCheckBox* remainder = Part<TCheckBox>("chkShowRemainder");
  if (Part<TCheckBox>("chkShowTotalRemainder")->Checked()) {
    // Ticking the total while remainders are clear ticks them and locks the box. Clearing the
    // total later unlocks the box but leaves its tick.
    remainder->SetChecked(true);
    remainder->SetEnabled(false);
  } else {
    remainder->SetEnabled(true);
  }
}

// Rule 8, on every idle update: the PIN envelopes' settable template.
void TCards::SettableTemplateRule() {
  // The ticks under the template are left as they are and only Enabled changes, which is why
  // FormReport combines each show flag with chbSettTempl.
  const bool on = Part<TCheckBox>("chbSettTempl")->Checked();
  for (const char* name : {"lblRowUp", "speRowUp", "lblSettTemplNote", "chbShow_NameClient", "chbShow_GrNumb",
                           "chbShow_PIN", "chbShow_PINOnline", "chbShow_NameFirm"})
    dynamic_cast<TControl*>(FindComponent(name))->SetEnabled(on);
}

// Rebuilds both texts from the whole list instead of adding to them. Two items with the names A
// and B and the positions x and y give "A,B" and "x,y"; an empty list gives two empty texts.
// FormReport takes the signer's name from the panel's inner edit filled here.
void TCards::ShowEmployees() {
  std::string names, positions;
  for (const auto& item : FEmployees->Items()) {
    names += (names.empty() ? "" : ",") + VarToStr(item->Keys[1]);
    positions += (positions.empty() ? "" : ",") + VarToStr(item->Keys[2]);
  }
  Part<TEditPanel>("edpnlAct6EmployeeName")->Edit->SetText(names);
  Part<TEdit>("edAct6EmitentPosition")->SetText(positions);
}

// The act and proxy dates start on the server's date.
void TCards::InitActDates() {
  // Leaves out dtpProxiDate, which LoadPageValues fills from the store, and dtpgbGoodsInvoiceDate.
  // A new date picker starts on the server's date only if its name is added here.
  for (const char* name : {"dtpDateOfReport", "dtpLetterDate", "dtpActDDateOfReport", "dtpActDLetterDate", "dtpDateAct",
                           "dtpDateWarrant", "dtpDateOfReport2", "dtpPactDate", "dtpSentryWarrantDate",
                           "dtpLetterDate2"})
    Part<TDateTimePicker>(name)->SetDateTime(GetServerCurrDate());
}

// --- Stored values -----------------------------------------------------------------------------------------

namespace {

// The kind settles which class the control is cast to, how the value is converted and what stands
// in for an absent key: the user's name for svUserName, nothing for svEmpty, the field's present
// text for svText and svTextOrSystemName.
enum TStoredKind { svText, svTextOrSystemName, svMemo, svFloat, svUserName, svEmpty, svDate, svComment };

// Key and control are kept apart because they differ in some rows: edActsEmitentName belongs to
// edAct1EmitentName. A control can thus be renamed without losing the value saved under its key.
struct TStoredValue {
  const char* Key;
  const char* Control;
  TStoredKind Kind;
};

// Loading and saving both walk this table, so one new row makes a control persistent. The kind
// must fit the control's class, because the cast pointer is used directly; a text kind for a memo
// would give a null pointer.
constexpr TStoredValue StoredValues[] = {
    {"nedCartPrice.Value", "nedCartPrice", svFloat},
    {"edSystemName.Text", "edSystemName", svTextOrSystemName},
    {"edtActDSystemName.Text", "edtActDSystemName", svTextOrSystemName},
    {"memComment.Text", "memComment", svMemo},
    {"memActDComment.Text", "memActDComment", svMemo},
    {"edActsEmitentPosition", "edAct1EmitentPosition", svEmpty},
    {"edActsEmitentName", "edAct1EmitentName", svUserName},
    {"edActsEmitentPosition2", "edAct2EmitentPosition", svEmpty},
    {"edActsEmitentPosition3", "edAct3EmitentPosition", svEmpty},
    {"edActsEmitentPosition4", "edAct4EmitentPosition", svEmpty},
    {"edActsEmitentPosition5", "edAct5EmitentPosition", svEmpty},
    {"edActsEmitentPosition7", "edAct7EmitentPosition", svEmpty},
    {"edActsEmitentName2", "edAct2EmitentName", svUserName},
    {"edActsEmitentName3", "edAct3EmitentName", svUserName},
    {"edActsEmitentName4", "edAct4EmitentName", svUserName},
    {"edActsEmitentName5", "edAct5EmitentName", svUserName},
    {"edActsEmitentName7", "edAct7EmitentName", svUserName},
    {"edClientName2", "edClientName2", svEmpty},
    {"memComment2", "memComment2", svComment},
    {"edSystemName2", "edSystemName2", svText},
    {"edtSentryName", "edtSentryName", svEmpty},
    {"edAct2ClientPosition", "edAct2ClientPosition", svEmpty},
    {"edAct2ClientName", "edAct2ClientName", svEmpty},
    {"edProxiNum", "edProxiNum", svEmpty},
    {"edDelivered", "edDelivered", svEmpty},
    {"dtpProxiDate", "dtpProxiDate", svDate},
};

}  // namespace

// The pages must already exist and hold their starting texts, since for several kinds the
// control's present content is the fall-back.
void TCards::LoadPageValues() {
  const std::string userName = opParamPack->VariableByName("USER_NAME").AsString();
  for (const TStoredValue& s : StoredValues) {
    Variant value;
    TComponent* control = FindComponent(s.Control);
    switch (s.Kind) {
      case svFloat: {
        auto* edit = dynamic_cast<TCurrencyEdit*>(control);
        GetSetting(Shema, SettingsOwner, s.Key, value, "", skFloat, Variant(edit->Value()));
        edit->SetValue(value.AsDouble());
        break;
      }
      case svMemo:
      case svComment: {
        auto* memo = dynamic_cast<TMemo*>(control);
        const std::string fallback = s.Kind == svComment ? std::string(ActComment2) : memo->Text();
        // The fall-back is encoded as well, because the result goes through FromStored whether it
        // came from the store or not.
        GetSetting(Shema, SettingsOwner, s.Key, value, "", skString, Variant(ToStored(fallback)));
        memo->SetText(FromStored(value.AsString()));
        break;
      }
      case svDate: {
        auto* picker = dynamic_cast<TDateTimePicker*>(control);
        GetSetting(Shema, SettingsOwner, s.Key, value, "", skString, Variant(""));
        TDateTime date;
        // A blank or unreadable date leaves the picker as it was.
        if (!Trim(value.AsString()).empty() && TryStrToDate(value.AsString(), date)) picker->SetDateTime(date);
        break;
      }
      default: {
        auto* edit = dynamic_cast<TEdit*>(control);
        // An absent key gives the fall-back; a stored empty text stays empty.
        const bool stored =
            GetComFormGFGIni().ValueExists(GetSettingsSection(Shema), std::string(SettingsOwner) + "/" + s.Key);
        // The empty default looks the same as a stored empty text, so only the ValueExists test
        // above can tell the two apart.
        GetSetting(Shema, SettingsOwner, s.Key, value, "", skString, Variant(""));
        std::string text = value.AsString();
        // With nothing stored, edActsEmitentName gets the user's name, edActsEmitentPosition
        // becomes empty and edSystemName2 keeps the text its page was built with.
        if (!stored) text = s.Kind == svUserName ? userName : s.Kind == svEmpty ? std::string() : edit->Text();
        // For this kind even a stored blank gives way to the default, so edSystemName never loads
        // blank, whereas edSystemName2, being svText, can.
        if (s.Kind == svTextOrSystemName && Trim(text).empty()) text = DefaultSystemName;
        edit->SetText(text);
        break;
      }
    }
  }
}

// Mirrors LoadPageValues row by row, with the same keys and conversions; a change to how one kind
// is written must be matched there. The default branch takes the four kinds held in a plain edit.
void TCards::SavePageValues() {
  for (const TStoredValue& s : StoredValues) {
    TComponent* control = FindComponent(s.Control);
    Variant value;
    switch (s.Kind) {
      case svFloat: value = Variant(dynamic_cast<TCurrencyEdit*>(control)->Value()); break;
      case svMemo:
      case svComment: value = Variant(ToStored(dynamic_cast<TMemo*>(control)->Text())); break;
      // Written as date text without the time, the form that TryStrToDate reads back on loading.
      case svDate: value = Variant(DateToStr(dynamic_cast<TDateTimePicker*>(control)->DateTime())); break;
      default: value = Variant(dynamic_cast<TEdit*>(control)->Text()); break;
    }
    SetSetting(Shema, SettingsOwner, s.Key, "", value);
  }
}
