/*
 * Runs the window that creates postponed top-ups for clients' cards. The entry function at the end
 * has the database package collect the cards of the marked clients, opens the card query and shows
 * the window if it returned rows. Inside the window, filter and order controls reshape the list,
 * scrolling refreshes the client's balance, and the create button calls the package card by card
 * with a commit after each. The package calls share one helper that passes arguments by name.
 */
#include "uSelectCardsClient.h"

#include <set>

#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDialogKitInt.h"
#include "uItemID.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

namespace {

// Packs the channels with red in the lowest byte, as TColor expects: Rgb(182, 241, 190) is
// 0xBEF1B6.
constexpr TColor Rgb(int R, int G, int B) { return R | (G << 8) | (B << 16); }
constexpr TColor FullyCreatedColor = Rgb(182, 241, 190);
constexpr TColor NoFundsColor = Rgb(209, 205, 190);

// Indexed by rgOrder's item index, so the entries must stay in the order of that group's captions.
// ID_CLIENT leads each one, keeping a client's cards together.
const char* const OrderMacros[] = {"ID_CLIENT, SUMPRICE", "ID_CLIENT, SUMPRICE desc", "ID_CLIENT, GRAF_NUM"};

// One call of an OP_PACK routine with its arguments by name; a function's result.
Variant OpPack(TOraSession* Session, const std::string& Schema, const std::string& Routine,
               const std::vector<std::pair<const char*, Variant>>& Args) {
  auto proc = std::make_unique<TOraStoredProc>(nullptr);
  proc->SetSession(Session);
  // An empty schema leaves out the prefix and its dot: "OP_PACK.X" instead of "S.OP_PACK.X".
  proc->SetStoredProcName((Schema.empty() ? std::string() : Schema + ".") + "OP_PACK." + Routine);
  // The parameters are looked up by name just below, so the call has to be prepared first.
  proc->PrepareSQL();
  for (const auto& [name, value] : Args) proc->ParamByName(name)->SetValue(value);
  proc->ExecProc();
  // A routine without a RESULT parameter gives an empty Variant, which callers must tell apart
  // from a number.
  TOraParam* result = proc->FindParam("RESULT");
  return result ? result->Value() : Variant();
}

}  // namespace

TfmSelectCardsClient::TfmSelectCardsClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSelectBaseFrm(AOwner, ASession, ASchema, true) {
  SetName("fmSelectCardsClient");
  SetCaption("Формирование ОП");
  KeyFieldName = "GRAF_NUM";
  OraQuery1->SetSQLText(
      "SELECT '-' AS RCHECK, V.SUMPRICE, V.ID_CLIENT, V.GRAF_NUM, V.SUMPRICE_PC, V.SUMPRICE_ZK, V.MAKE_SUMPRICE,\n"
      "       V.ID_SHEME, V.WHO, V.IS_NULL_BLNS\n"
      "FROM &shema.V_CARDS_OP V\n"
      "ORDER BY &ORDER");
  // Matches the initial index 0 of rgOrder, which lets ApplyOrder leave an already open query
  // alone on the first show.
  OraQuery1->MacroByName("ORDER")->SetValue(OrderMacros[0]);
  OraQuery1->AfterScroll = [this](TDataSet*) { ShowBalance(); };
  grdCards = Designed<TDBGrid>(this, "grdCards", this);
  grdCards->SetDataSource(DataSource1);
  grdCards->SetHint("Карты клиентов");
  // The index is set before the caller attaches OnClick, so building a group cannot run a filter
  // or reorder while the rest of the window is still missing.
  auto radio = [this](const char* Name, const char* Caption, std::initializer_list<const char*> Items, int Index) {
    auto* group = Designed<TRadioGroup>(this, Name, this);
    group->SetCaption(Caption);
    for (const char* item : Items) group->Items().Add(item);
    group->SetItemIndex(Index);
    return group;
  };
  rgSelection = radio("rgSelection", "Выбор", {"Выделенные", "Невыделенные", "Все"}, 2);
  rgOPState = radio("rgOPState", "ОП карты", {"Сформировано", "Не сформировано", "Все"}, 2);
  rgOrder = radio("rgOrder", "В порядке", {"Увеличения суммы ОП", "Уменьшения суммы ОП ", "Гр. номера карты"}, 0);
  rgSelection->OnClick = rgOPState->OnClick = [this](TObject*) { ApplyFilter(); };
  rgOrder->OnClick = [this](TObject*) { ApplyOrder(); };
  auto* validity = Designed<TGroupBox>(this, "gbValidity", this);
  validity->SetCaption("Период действия ОП");
  dtpFrom = Designed<TDateTimePicker>(this, "dtpFrom", validity);
  dtpTo = Designed<TDateTimePicker>(this, "dtpTo", validity);
  chkCurrentOnly = Designed<TCheckBox>(this, "chkCurrentOnly", this);
  chkCurrentOnly->SetCaption("Только по текущей записи");
  pnlTop = Designed<TPanel>(this, "pnlTop", this);
  pnlTop->Align = alTop;
  pnlTop->Color = clMoneyGreen;
  lblPeriod = Designed<TLabel>(this, "lblPeriod", pnlTop);
  // This caption is put together at run time from text that is already translated.
  ExcludeFromTranslation(lblPeriod);
  // With a single card to serve the processing order means nothing, so the order group is
  // disabled. The panel colour signals the mode.
  chkCurrentOnly->OnClick = [this](TObject*) {
    rgOrder->SetEnabled(!chkCurrentOnly->Checked());
    pnlTop->Color = chkCurrentOnly->Checked() ? clGradientActiveCaption : clMoneyGreen;
  };
  auto* legend = Designed<TGroupBox>(this, "gbLegend", this);
  legend->SetCaption("Условные обозначения");
  auto square = [this, legend](const char* Name, const char* Text, TColor Color) {
    auto* panel = Designed<TPanel>(this, Name, legend);
    panel->Color = Color;
    Designed<TLabel>(this, (std::string("lbl") + Name).c_str(), legend)->SetCaption(Text);
    return panel;
  };
  // The legend squares use the same constants as CardRowColor, so legend and grid change together.
  pnlLegendCreated = square("pnlLegendCreated", "- ОП сформировано полностью", FullyCreatedColor);
  pnlLegendNoFunds = square("pnlLegendNoFunds", "- Недостаточно средств на счете", NoFundsColor);
  grdCards->OnDrawColumnCell = [this](TObject*, const TRect& Rect, int, TColumn*, TGridDrawState State) {
    DrawCardCell(Rect, State);
  };
  lblBalance = Designed<TLabel>(this, "lblBalance", this);
  lblBalance->SetCaption("Средств на счете:");
  ExcludeFromTranslation(lblBalance);
  edtBalance = Designed<TEdit>(this, "edtBalance", this);
  edtBalance->ReadOnly = true;
  edtMark = Designed<TEdit>(this, "edtMark", this);
  edtMark->OnChange = [this](TObject*) { MarkRows(edtMark->Text()); };
  btnClose = Designed<TButton>(this, "btnClose", this);
  btnClose->SetCaption("Закрыть");
  // Closing is the only button here that sets a modal result; creating leaves the window open, so
  // several creations can be run in one session.
  btnClose->OnClick = [this](TObject*) { ModalResult = mrCancel; };
  btnCreate = Designed<TButton>(this, "btnCreate", this);
  btnCreate->SetCaption("Сформировать ОП");
  btnCreate->OnClick = [this](TObject*) { CreateOP(); };
  // The base dialog's own buttons are hidden because btnClose and btnCreate replace them.
  OkBtn->SetVisible(false);
  CancelBtn->SetVisible(false);
  oqBalance = Designed<TOraQuery>(this, "oqBalance");
  oqBalance->SetSQLText("SELECT BALANCE FROM &shema.V_CLIENT_BALANCE WHERE WHO = :PWHO AND ID_CLIENT = :PID_CLIENT");
}

void TfmSelectCardsClient::FormShow(TObject* Sender) {
  TSelectBaseFrm::FormShow(Sender);
  if (OraQuery1->Active()) {
    // Going to the last row makes the dataset fetch up to the end; First then returns to the top.
    OraQuery1->Last();
    OraQuery1->First();
  }
  // The order comes before the filter because it may close and reopen the query.
  ApplyOrder();
  ApplyFilter();
}

// Joins the conditions of both groups with AND; the third choice of a group adds none. Selection
// index 0 with state index 1 gives "RCHECK='+' AND MAKE_SUMPRICE = 0". When both are at index 2
// the text is empty and filtering is turned off.
void TfmSelectCardsClient::ApplyFilter() {
  std::string filter;
  auto add = [&filter](const std::string& Term) {
    if (!Term.empty()) filter += (filter.empty() ? "" : " AND ") + Term;
  };
  add(rgSelection->ItemIndex() == 0 ? "RCHECK='+'" : rgSelection->ItemIndex() == 1 ? "RCHECK='-'" : "");
  add(rgOPState->ItemIndex() == 0 ? "MAKE_SUMPRICE > 0" : rgOPState->ItemIndex() == 1 ? "MAKE_SUMPRICE = 0" : "");
  OraQuery1->SetFilter(filter);
  OraQuery1->SetFiltered(!filter.empty());
}

void TfmSelectCardsClient::ApplyOrder() {
  // A group with nothing selected reports -1, which is clamped to 0 so that the array index stays
  // in range.
  const int index = std::clamp(rgOrder->ItemIndex(), 0, 2);
  // Reopening is skipped only when the wanted order is in place and the query is open; a closed
  // query is opened even if the order is unchanged.
  if (OraQuery1->MacroByName("ORDER")->AsString() == OrderMacros[index] && OraQuery1->Active()) return;
  OraQuery1->Close();
  OraQuery1->MacroByName("ORDER")->SetValue(OrderMacros[index]);
  OraQuery1->Open();
}

// The tests run in order of priority. Made 500 of 500 due is green, 600 of 500 red and 200 of 500
// the window colour. Made 0 of 0 also stays the window colour, because green requires a positive
// amount made.
TColor TfmSelectCardsClient::CardRowColor(double Made, double Due, int NoFunds) {
  if (NoFunds == 1) return NoFundsColor;
  if (Made > 0 && Made == Due) return FullyCreatedColor;
  if (Made > 0 && Made > Due) return clRed;
  return clWindow;
}

TColor TfmSelectCardsClient::BalanceColor(double Balance) {
  return Balance > 0 ? clWindow : Balance < 0 ? clRed : NoFundsColor;
}

void TfmSelectCardsClient::DrawCardCell(const TRect& Rect, TGridDrawState State) {
  // The selected row keeps its normal highlight, and with no rows there are no field values to
  // colour by.
  if (!OraQuery1->Active() || OraQuery1->IsEmpty() || (State & gdSelected)) return;
  // The brush has to be set before DefaultDrawColumnCell, which paints the cell with it.
  grdCards->Canvas.Brush.Color = CardRowColor(OraQuery1->FieldByName("MAKE_SUMPRICE")->AsFloat(),
                                              OraQuery1->FieldByName("SUMPRICE")->AsFloat(),
                                              OraQuery1->FieldByName("IS_NULL_BLNS")->AsInteger());
  grdCards->DefaultDrawColumnCell(Rect, 0, nullptr, State);
}

// Called on every scroll of the card query, so the balance is queried again only when the client
// or WHO differs from the pair remembered in FBalanceClient and FBalanceWho. To force a fresh
// read, CreateOP empties FBalanceClient first.
void TfmSelectCardsClient::ShowBalance() {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  const Variant client = OraQuery1->FieldByName("ID_CLIENT")->Value();
  const Variant who = OraQuery1->FieldByName("WHO")->Value();
  // Scrolling within one client's cards keeps its balance.
  if (oqBalance->Active() && VarToStr(client) == VarToStr(FBalanceClient) && VarToStr(who) == VarToStr(FBalanceWho))
    return;
  FBalanceClient = client;
  FBalanceWho = who;
  oqBalance->Close();
  oqBalance->ParamByName("PWHO")->SetValue(who);
  oqBalance->ParamByName("PID_CLIENT")->SetValue(client);
  oqBalance->Open();
  lblBalance->SetCaption(TranslateAplText(rdt::rstr_FundsOnClientAccounts) + " [" + VarToStr(client) + "]");
  edtBalance->SetText(oqBalance->IsEmpty() ? std::string() : oqBalance->FieldByName("BALANCE")->AsString());
  // A client without a balance row shows an empty field and is coloured as a zero balance.
  edtBalance->Color = BalanceColor(oqBalance->IsEmpty() ? 0 : oqBalance->FieldByName("BALANCE")->AsFloat());
}

// Adds marks and removes none. Empty pieces are dropped, so "101, 102,," marks cards 101 and 102.
// With a filter on, the loop visits only the rows that pass it.
void TfmSelectCardsClient::MarkRows(const std::string& Keys) {
  if (!OraQuery1->Active()) return;
  std::set<std::string> cards;
  for (const std::string& key : SplitString(Keys, ","))
    if (!Trim(key).empty()) cards.insert(Trim(key));
  const bool all = cards.count("*") > 0;
  TField* mark = OraQuery1->FieldByName(CheckFieldName);
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    if ((all || cards.count(OraQuery1->FieldByName("GRAF_NUM")->AsString())) && !GetCheckFldValue(mark))
      SetRCheck(OraQuery1);
  OraQuery1->First();
}

// Collects the card numbers first and then creates the top-ups one by one. Equal start and end
// dates are accepted; an end before the start stops the run before anything is touched.
void TfmSelectCardsClient::CreateOP() {
  if (dtpTo->Date() < dtpFrom->Date()) {
    ShowMessageBox(TranslateAplText(rdt::rstr_msg_DateBeginMustBigestDateEnd),
                   TranslateAplText(rdt::rstr_msg_ErrorParamOfReport), 2);
    if (dtpFrom->CanFocus()) dtpFrom->SetFocus();
    return;
  }
  Skipped.clear();
  const bool currentOnly = chkCurrentOnly->Checked();
  // Remembered before the loop below moves the cursor; it is the card served in single-card mode
  // and the row returned to after the refresh.
  const std::string current = OraQuery1->IsEmpty() ? std::string() : OraQuery1->FieldByName("GRAF_NUM")->AsString();
  // The cards to serve, in the grid's order, read before any creation.
  std::vector<std::string> cards;
  TField* mark = OraQuery1->FieldByName(CheckFieldName);
  // Single-card mode takes the current row without looking at its mark or amounts; the package's
  // result then decides whether it counts as skipped.
  if (currentOnly) {
    if (!current.empty()) cards.push_back(current);
  } else {
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
      const double due = OraQuery1->FieldByName("SUMPRICE")->AsFloat();
      // Only marked cards with something left to create are taken: due 500 with 200 made
      // qualifies, 500 with 500 made does not.
      if (GetCheckFldValue(mark) && due != 0 && due > OraQuery1->FieldByName("MAKE_SUMPRICE")->AsFloat())
        cards.push_back(OraQuery1->FieldByName("GRAF_NUM")->AsString());
    }
  }
  auto wait = ShowGIF(TranslateAplText(rdt::rstr_PleaseWait) + "\r" +
                      TranslateAplText(rdt::rstr_ExecuteTakeSeveralMinutes));
  try {
    for (const std::string& card : cards) {
      // Each card has its own commit scope, so if the third card fails, the first two are already
      // committed and stay created.
      TCommitScope commit(Session);
      const Variant created =
          OpPack(Session, Shema, "CREATION_OP_CARD_CLIENT",
                 {{"PGRAF_NUM", Variant(card)}, {"PDATE_START", Variant(PeriodBegin)}, {"PDATE_END", Variant(PeriodEnd)},
                  {"PREALISATION_OP_START", Variant(dtpFrom->Date())}, {"PREALISATION_OP_END", Variant(dtpTo->Date())}});
      commit.Commit();
      // An empty, null or non-positive result means nothing was created for this card; it is
      // reported at the end, and the loop goes on.
      if (created.IsEmptyOrNull() || created.AsDouble() <= 0) Skipped.push_back(card);
    }
  } catch (...) {
    // Cards committed before the failure have changed the amounts, so the list and the balance are
    // read again before the exception is passed on.
    OraQuery1->Refresh();
    FBalanceClient = Variant();
    ShowBalance();
    throw;
  }
  OraQuery1->Refresh();
  if (!current.empty()) OraQuery1->Locate("GRAF_NUM", Variant(current));
  FBalanceClient = Variant();
  ShowBalance();
  // Ends the wait display before the message box, which would otherwise open while it is still up.
  wait.reset();
  if (!Skipped.empty()) {
    std::string list;
    for (const std::string& card : Skipped) list += (list.empty() ? "" : ", ") + card;
    ShowMessageBox(Format(TranslateAplText(rdt::rstr_CardsSkipped), {list}), Caption(), 2);
  }
}

// The four dates share one type and each end precedes its beginning, so swapped arguments compile
// silently. Check the order at every call.
bool RunCreationOP(TOraSession* Session, const std::string& Schema, TDataSet* DataSet, const std::string& Caption,
                   TDateTime ValidTo, TDateTime ValidFrom, TDateTime PeriodEnd, TDateTime PeriodBegin, int Who) {
  TFormHolder<TfmSelectCardsClient> dialog(CreateComponent<TfmSelectCardsClient>(nullptr, Session, Schema));
  dialog->PeriodBegin = PeriodBegin;
  dialog->PeriodEnd = PeriodEnd;
  dialog->Who = Who;
  dialog->dtpFrom->SetDate(ValidFrom);
  dialog->dtpTo->SetDate(ValidTo);
  dialog->SetCaption("Формирование ОП " + Caption);
  dialog->lblPeriod->SetCaption(TranslateAplText(rdt::rstrServicePeriod) + ": " +
                                Format(rrstr_fmt_Period.Text(), {DateTimeToStr(PeriodBegin), DateTimeToStr(PeriodEnd)}));
  {
    auto wait = ShowGIF(TranslateAplText(rdt::rstr_DatePreparingUnderWay) + "...");
    // Cleared once before the per-client calls, so that the cards gathered below start from an
    // empty set.
    OpPack(Session, Schema, "CLEAR_CLIENT_CARDS", {});
    if (DataSet && DataSet->Active()) {
      // Walks the caller's dataset itself and leaves its cursor at the end. Only rows with "+" in
      // RCHECK are passed to the package; a null or closed dataset passes none.
      for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        if (DataSet->FieldByName("RCHECK")->AsString() == "+")
          OpPack(Session, Schema, "FULL_CLIENT_CARDS",
                 {{"PID_CLIENT", DataSet->FieldByName("ID")->Value()}, {"PWHO", DataSet->FieldByName("WHO")->Value()},
                  {"PDATE_START", Variant(PeriodBegin)}, {"PDATE_END", Variant(PeriodEnd)}});
    }
  }
  // Opened only after the package calls, so the query reads what they prepared.
  dialog->OraQuery1->Open();
  if (dialog->OraQuery1->IsEmpty()) return false;
  TDBItemList chosen;
  // The result and the chosen list are ignored because CreateOP does the work while the window is
  // open. The function therefore returns true even if the operator closes the window without
  // creating anything.
  dialog->GetList(&chosen);
  return true;
}
